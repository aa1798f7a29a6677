// The dialog manager of the window model: dialogs from templates, their controls and state,
// modeless and modal dialogs whose procedures run on the thread that made them, and what the
// user does in them.
#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/host/WindowModel.h"
#include "platform/host/WindowRecord.h"

namespace kivo::platform::host {

// ---- Building -------------------------------------------------------------------------------

namespace {

std::uint32_t DialogStyle(const DialogTemplate& t) {
    std::uint32_t style = WS_POPUP;
    if (t.style & kDlgCaption) style |= WS_CAPTION;
    if (t.style & kDlgSysMenu) style |= WS_SYSMENU;
    if (t.style & kDlgThinBorder) style |= WS_BORDER;
    if (t.style & kDlgVisible) style |= WS_VISIBLE;
    return style;
}

}  // namespace

std::shared_ptr<WindowModel::Record> WindowModel::BuildDialog(int templateId, WindowHandle owner,
                                                              DialogProc proc, bool modal) {
    const DialogTemplate* t = DialogTemplateFor(templateId);
    if (!t) return nullptr;
    auto d = std::make_shared<Record>();
    d->kind = Kind::Dialog;
    d->owner = CurrentThreadId();
    d->parent = IsWindow(owner) ? owner : kNoWindow;
    d->templateId = templateId;
    d->proc = std::move(proc);
    d->modal = modal;
    d->foreground = (t->style & kDlgForeground) != 0;
    d->style = DialogStyle(*t);
    d->exStyle = (t->style & kDlgToolWindow) ? WS_EX_TOOLWINDOW : 0;
    d->noActivate = !modal && std::none_of(t->controls.begin(), t->controls.end(),
                                           [](const ControlTemplate& c) {
                                               return TakesKeyboard(c.kind, c.style);
                                           });
    d->text = t->caption ? t->caption : "";
    const DialogBaseUnits base = view_.BaseUnits(*t);
    const Rect size = DialogUnitsToPixels(base, 0, 0, t->cx, t->cy);
    d->frame = PlaceCentred(d->parent, d->owner, size.right, size.bottom);
    d->client = d->frame;  // until the view says where its frame is
    MessageQueue::Current();
    AddControls(d, *t, base);  // published whole: the dialog with its controls
    view_.Created(d->handle, d->frame);
    return d;
}

void WindowModel::AddControls(const std::shared_ptr<Record>& d, const DialogTemplate& t,
                              DialogBaseUnits base) {
    bool haveDefault = false;
    int group = 0, groups = 0;
    ControlKind groupKind = ControlKind::StaticText;
    std::lock_guard lock(mutex_);
    d->handle = NewHandleLocked();
    for (const ControlTemplate& c : t.controls) {
        auto r = std::make_shared<Record>();
        r->handle = NewHandleLocked();
        r->kind = Kind::Control;
        r->owner = d->owner;
        r->parent = d->handle;
        r->id = c.id;
        r->controlKind = c.kind;
        r->controlStyle = c.style;
        r->text = c.text ? c.text : "";
        r->frame = DialogUnitsToPixels(base, c.x, c.y, c.cx, c.cy);
        if (c.kind == ControlKind::DefPushButton && !haveDefault) {
            d->defaultId = c.id;
            haveDefault = true;
        }
        // Radio buttons of one kind from a group start (or after anything else) form a group.
        if (IsRadioKind(c.kind)) {
            if (!group || groupKind != c.kind || (c.style & kGroupStart)) {
                group = ++groups;
                groupKind = c.kind;
            }
            r->radioGroup = group;
        } else {
            group = 0;
        }
        d->controls.push_back(r->handle);
        windows_[r->handle] = std::move(r);
    }
    windows_[d->handle] = d;
    order_.push_back(d->handle);
}

Rect WindowModel::PlaceCentred(WindowHandle owner, ThreadId thread, std::int32_t cx,
                               std::int32_t cy) {
    // The game window to centre over: the owner's (a control's dialog), else the thread's first
    // visible window.
    WindowHandle game = kNoWindow;
    if (auto r = TopOf(Find(owner))) {
        game = r->handle;
    } else {
        std::lock_guard lock(mutex_);
        for (WindowHandle h : order_) {  // oldest first
            auto w = windows_.find(h);
            if (w != windows_.end() && w->second->kind == Kind::Top && w->second->owner == thread &&
                w->second->visible) {
                game = h;
                break;
            }
        }
    }
    // Where it is now (a window the view has not made yet has no frame: the screen instead).
    std::optional<Rect> area;
    if (game != kNoWindow) {
        const Rect frame = GetWindowRect(game);
        if (frame.left || frame.top || frame.right || frame.bottom) area = frame;
    }
    // The centre of the area, its middle pixel rounded towards the top-left.
    const auto centre = [](const Rect& r) {
        return Point{static_cast<std::int32_t>((std::int64_t{r.left} + r.right - 1) / 2),
                     static_cast<std::int32_t>((std::int64_t{r.top} + r.bottom - 1) / 2)};
    };
    const Rect work = view_.WorkArea(area ? std::optional<Point>(centre(*area)) : std::nullopt);
    const Point middle = centre(area.value_or(work));
    std::int32_t x = middle.x - cx / 2, y = middle.y - cy / 2;
    // Kept on the work area of the screen it is on, its top-left corner first.
    if (work.right > work.left && work.bottom > work.top) {
        x = std::max(work.left, std::min(x, work.right - cx));
        y = std::max(work.top, std::min(y, work.bottom - cy));
    }
    return Rect{x, y, x + cx, y + cy};
}

void WindowModel::InitDialog(const std::shared_ptr<Record>& d, std::intptr_t param) {
    WindowHandle focus = kNoWindow;
    for (WindowHandle c : d->controls) {
        auto r = Find(c);
        if (r && TakesKeyboard(r->controlKind, r->controlStyle)) {
            focus = c;
            break;
        }
    }
    std::intptr_t setFocus = 1;
    if (d->proc) {
        try {
            setFocus = d->proc(d->handle, WM_INITDIALOG, static_cast<std::uintptr_t>(focus), param);
        } catch (...) {
            DestroyWindow(d->handle);
            throw;
        }
    }
    if (!IsWindow(d->handle)) return;
    if (setFocus && focus) SetFocus(focus);
    if ((d->style & WS_VISIBLE) || d->modal) ShowWindow(d->handle, SW_SHOW);
    if (d->foreground) SetForegroundWindow(d->handle);
}

WindowHandle WindowModel::CreateDialogParam(int templateId, WindowHandle owner, DialogProc proc,
                                            std::intptr_t param) {
    auto d = BuildDialog(templateId, owner, std::move(proc), false);
    if (!d) return kNoWindow;
    InitDialog(d, param);
    return IsWindow(d->handle) ? d->handle : kNoWindow;
}

std::intptr_t WindowModel::DialogBoxParam(int templateId, WindowHandle owner, DialogProc proc,
                                          std::intptr_t param) {
    auto d = BuildDialog(templateId, owner, std::move(proc), true);
    if (!d) return -1;
    const WindowHandle dialog = d->handle;
    const bool ownerWasEnabled = owner && IsWindow(owner) && !EnableWindow(owner, false);
    struct Cleanup {
        WindowModel* model;
        WindowHandle dialog, owner;
        bool reenable;
        ~Cleanup() {
            if (reenable && model->IsWindow(owner)) model->EnableWindow(owner, true);
            if (model->IsWindow(dialog)) model->DestroyWindow(dialog);
            if (owner && model->IsWindow(owner)) model->SetForegroundWindow(owner);
        }
    } cleanup{this, dialog, owner, ownerWasEnabled};

    InitDialog(d, param);
    const AutoAnswers::Asked asked{AutoAnswers::Asked::Kind::Dialog, std::to_string(templateId), "",
                                   0, owner};
    if (auto click = Answers().TakeDialogClick(templateId, asked)) {
        auto ctl = FindControl(dialog, *click);
        PostInput(dialog, WM_COMMAND, MakeWParam(static_cast<std::uint32_t>(*click), BN_CLICKED),
                  static_cast<std::intptr_t>(ctl ? ctl->handle : kNoWindow));
    }
    return RunModalLoop(d);
}

std::intptr_t WindowModel::RunModalLoop(const std::shared_ptr<Record>& d) {
    // A nested loop on this thread: the dialog's messages go to its procedure, other windows'
    // messages to theirs; thread messages wait until the dialog has ended.
    const WindowHandle dialog = d->handle;
    MessageQueue& queue = MessageQueue::Current();
    std::vector<Message> deferred;
    std::optional<int> quit;
    while (!d->ended && IsWindow(dialog)) {
        Message m;
        if (!queue.Get(m)) {
            quit = static_cast<int>(m.wParam);
            break;
        }
        if (m.window == kNoWindow) {
            if (m.id != WM_NULL) deferred.push_back(m);
            continue;
        }
        if (!IsDialogMessage(dialog, m)) DispatchMessage(m);
    }
    queue.PostFront(deferred);
    if (quit) queue.PostQuit(*quit);
    return d->ended && !quit ? d->result.load() : 0;
}

bool WindowModel::EndDialog(WindowHandle dialog, std::intptr_t result) {
    auto d = Find(dialog);
    if (!d || d->kind != Kind::Dialog) return false;
    d->result = result;
    d->ended = true;
    d->visible = false;
    view_.Shown(dialog, SW_HIDE);
    if (d->owner != CurrentThreadId()) PostToThread(d->owner, Message{});  // wakes its loop
    return true;
}

// ---- Controls -------------------------------------------------------------------------------

WindowHandle WindowModel::GetDlgItem(WindowHandle dialog, int id) {
    auto r = FindControl(dialog, id);
    return r ? r->handle : kNoWindow;
}

int WindowModel::GetDlgCtrlID(WindowHandle control) {
    auto r = Find(control);
    return r && r->kind == Kind::Control ? r->id : 0;
}

bool WindowModel::GetDlgItemText(WindowHandle dialog, int id, std::string* text) {
    auto r = FindControl(dialog, id);
    if (!r) return false;
    std::lock_guard lock(mutex_);
    if (text) *text = r->text;
    return true;
}

bool WindowModel::SetDlgItemText(WindowHandle dialog, int id, const char* text) {
    auto r = FindControl(dialog, id);
    if (!r) return false;
    {
        std::lock_guard lock(mutex_);
        r->text = text ? text : "";
    }
    view_.ControlChanged(r->handle);
    return true;
}

void WindowModel::NoteControlText(WindowHandle control, const std::string& text) {
    auto r = Find(control);
    if (!r || r->kind != Kind::Control) return;
    std::lock_guard lock(mutex_);
    r->text = text;
}

void WindowModel::NoteControlCheck(WindowHandle control, bool checked) {
    auto r = Find(control);
    if (!r || r->kind != Kind::Control || !IsCheckableKind(r->controlKind)) return;
    std::lock_guard lock(mutex_);
    SetCheckLocked(*r, checked);  // a radio button checked clears its group
}

void WindowModel::NoteFocus(WindowHandle control) {
    std::lock_guard lock(mutex_);
    focus_ = control;
}

void WindowModel::SetCheckLocked(Record& control, bool checked) {
    control.checked = checked;
    if (!checked || !control.radioGroup) return;
    // One radio button of a group is checked at a time.
    auto d = windows_.find(control.parent);
    if (d == windows_.end()) return;
    for (WindowHandle c : d->second->controls) {
        auto other = windows_.find(c);
        if (other != windows_.end() && other->second.get() != &control &&
            other->second->radioGroup == control.radioGroup)
            other->second->checked = false;
    }
}

bool WindowModel::CheckDlgButton(WindowHandle dialog, int id, std::uint32_t state) {
    auto r = FindControl(dialog, id);
    if (!r || !IsCheckableKind(r->controlKind)) return false;
    {
        std::lock_guard lock(mutex_);
        SetCheckLocked(*r, state == BST_CHECKED);
    }
    view_.ControlChanged(r->handle);
    return true;
}

std::uint32_t WindowModel::IsDlgButtonChecked(WindowHandle dialog, int id) {
    auto r = FindControl(dialog, id);
    if (!r) return BST_UNCHECKED;
    std::lock_guard lock(mutex_);
    return r->checked ? BST_CHECKED : BST_UNCHECKED;
}

bool WindowModel::CheckRadioButton(WindowHandle dialog, int first, int last, int check) {
    if (!FindControl(dialog, check)) return false;
    std::vector<std::shared_ptr<Record>> range;
    for (int id = first; id <= last; ++id)
        if (auto r = FindControl(dialog, id)) range.push_back(std::move(r));
    {
        std::lock_guard lock(mutex_);
        for (const auto& r : range)
            if (IsCheckableKind(r->controlKind)) r->checked = r->id == check;
    }
    for (const auto& r : range) view_.ControlChanged(r->handle);
    return true;
}

std::intptr_t WindowModel::ControlMessage(const std::shared_ptr<Record>& r, std::uint32_t id,
                                          std::uintptr_t wParam, std::intptr_t lParam) {
    switch (id) {
        case BM_GETCHECK:
            return static_cast<std::intptr_t>(IsDlgButtonChecked(r->parent, r->id));
        case BM_SETCHECK:
            CheckDlgButton(r->parent, r->id, static_cast<std::uint32_t>(wParam));
            return 0;
        case WM_SETTEXT:
            return SetDlgItemText(r->parent, r->id, reinterpret_cast<const char*>(lParam)) ? 1 : 0;
        case WM_GETTEXTLENGTH: {
            std::string text;
            GetDlgItemText(r->parent, r->id, &text);
            return static_cast<std::intptr_t>(text.size());
        }
        default:
            return 0;
    }
}

std::intptr_t WindowModel::SendDlgItemMessage(WindowHandle dialog, int id, std::uint32_t message,
                                              std::uintptr_t wParam, std::intptr_t lParam) {
    auto r = FindControl(dialog, id);
    return r ? ControlMessage(r, message, wParam, lParam) : 0;
}

WindowHandle WindowModel::ChildWindowFromPoint(WindowHandle dialog, Point client) {
    auto d = Find(dialog);
    if (!d) return kNoWindow;
    std::lock_guard lock(mutex_);
    const std::int32_t w = d->client.right - d->client.left, h = d->client.bottom - d->client.top;
    if (client.x < 0 || client.y < 0 || client.x >= w || client.y >= h) return kNoWindow;
    // The shown control whose rectangle holds the point, in template order.
    for (WindowHandle c : d->controls) {
        auto it = windows_.find(c);
        if (it == windows_.end() || it->second->hidden) continue;
        const Rect& g = it->second->frame;
        if (client.x >= g.left && client.x < g.right && client.y >= g.top && client.y < g.bottom)
            return c;
    }
    return dialog;
}

// ---- What the user does in dialogs ----------------------------------------------------------

bool WindowModel::UserClick(WindowHandle control) {
    auto r = Find(control);
    if (!r || r->kind != Kind::Control) return false;
    auto d = Find(r->parent);
    if (!d || d->destroying || !d->enabled || !r->enabled) return false;
    if (IsStaticKind(r->controlKind)) {
        if (!(r->controlStyle & kNotify)) return false;
        return PostInput(d->handle, WM_COMMAND,
                         MakeWParam(static_cast<std::uint32_t>(r->id), STN_CLICKED),
                         static_cast<std::intptr_t>(r->handle));
    }
    if (!IsButtonKind(r->controlKind)) return false;
    {
        std::lock_guard lock(mutex_);
        if (r->controlKind == ControlKind::AutoCheckBox)
            r->checked = !r->checked;
        else if (IsRadioKind(r->controlKind))
            SetCheckLocked(*r, true);
        focus_ = r->handle;
    }
    view_.ControlChanged(r->handle);
    return PostInput(d->handle, WM_COMMAND,
                     MakeWParam(static_cast<std::uint32_t>(r->id), BN_CLICKED),
                     static_cast<std::intptr_t>(r->handle));
}

bool WindowModel::UserEdit(WindowHandle control, const std::string& text) {
    auto r = Find(control);
    if (!r || r->kind != Kind::Control || r->controlKind != ControlKind::Edit) return false;
    auto d = Find(r->parent);
    if (!d || d->destroying || !d->enabled || !r->enabled) return false;
    std::string typed = text;
    if (r->controlStyle & kDigitsOnly)
        std::erase_if(typed, [](char c) { return !std::isdigit(static_cast<unsigned char>(c)); });
    {
        std::lock_guard lock(mutex_);
        r->text = typed;
        focus_ = r->handle;
    }
    view_.ControlChanged(r->handle);
    return PostInput(d->handle, WM_COMMAND,
                     MakeWParam(static_cast<std::uint32_t>(r->id), EN_CHANGE),
                     static_cast<std::intptr_t>(r->handle));
}

bool WindowModel::UserDialogKey(const std::shared_ptr<Record>& d, std::uint32_t vk,
                                std::uint32_t modifiers) {
    if (modifiers & ~kAccelShift) return false;
    WindowHandle focus = Focus();
    auto focused = Find(focus);
    if (focused && focused->parent != d->handle) focused.reset();
    if (vk == VK_TAB) {
        // The next (Shift: previous) enabled control that takes the keyboard.
        const std::vector<WindowHandle>& controls = d->controls;
        const int n = static_cast<int>(controls.size());
        if (n == 0) return false;
        int at = focused ? static_cast<int>(std::find(controls.begin(), controls.end(), focus) -
                                            controls.begin())
                         : -1;
        const int step = (modifiers & kAccelShift) ? -1 : 1;
        for (int i = 0; i < n; ++i) {
            at = ((at + step) % n + n) % n;
            auto c = Find(controls[static_cast<std::size_t>(at)]);
            if (c && c->enabled && TakesKeyboard(c->controlKind, c->controlStyle))
                return SetFocus(c->handle);
        }
        return false;
    }
    if (vk == VK_SPACE && focused && IsButtonKind(focused->controlKind))
        return UserClick(focused->handle);
    int id = 0;
    if (vk == VK_RETURN) {
        // The focused push button, else the default one.
        id = d->defaultId;
        if (focused && (focused->controlKind == ControlKind::PushButton ||
                        focused->controlKind == ControlKind::DefPushButton))
            id = focused->id;
    } else if (vk == VK_ESCAPE) {
        id = IDCANCEL;
    } else {
        return false;
    }
    auto control = FindControl(d->handle, id);
    return PostInput(d->handle, WM_COMMAND, MakeWParam(static_cast<std::uint32_t>(id), BN_CLICKED),
                     static_cast<std::intptr_t>(control ? control->handle : kNoWindow));
}

}  // namespace kivo::platform::host
