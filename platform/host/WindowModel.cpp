// The window model: the window table, message routing, windows, menus, accelerators, input.
#include "platform/host/WindowModel.h"

#include <algorithm>
#include <chrono>

#include "platform/host/WindowRecord.h"

namespace kivo::platform::host {

int FindAccelerator(const std::vector<Accelerator>& table, std::uint32_t vk,
                    std::uint32_t modifiers) {
    if (!vk) return -1;
    for (const Accelerator& a : table)
        if (a.key == vk && a.modifiers == modifiers) return a.command;
    return -1;
}

int DefaultBoxAnswer(std::uint32_t style) {
    switch (style & 0xF) {
        case 0:
            return IDOK;
        case MB_YESNO:
            return IDNO;
        default:
            return IDCANCEL;
    }
}

// ---- Construction and the table ------------------------------------------------------------

WindowModel::WindowModel(HostView& view) : view_(view), mainThread_(CurrentThreadId()) {
    MessageQueue::Current();  // the main thread's messages wait here until it serves them
    menus_.SetChangeHandler([this](MenuHandle menu) {
        view_.MenuChanged(menu);
        std::vector<WindowHandle> bars;
        {
            std::lock_guard lock(mutex_);
            for (auto& [h, r] : windows_)
                if (r->kind == Kind::Top && r->menu == menu) bars.push_back(h);
        }
        for (WindowHandle h : bars) view_.MenuBarChanged(h, menu);
    });
}

WindowModel::~WindowModel() {
    menus_.SetChangeHandler(nullptr);
    std::lock_guard lock(mutex_);
    windows_.clear();
}

std::shared_ptr<WindowModel::Record> WindowModel::Find(WindowHandle window) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : it->second;
}

std::shared_ptr<WindowModel::Record> WindowModel::FindControl(WindowHandle dialog, int id) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(dialog);
    if (it == windows_.end() || it->second->kind != Kind::Dialog) return nullptr;
    for (WindowHandle c : it->second->controls) {
        auto ct = windows_.find(c);
        if (ct != windows_.end() && ct->second->id == id) return ct->second;
    }
    return nullptr;
}

std::shared_ptr<WindowModel::Record> WindowModel::TopOf(const std::shared_ptr<Record>& r) {
    if (!r) return nullptr;
    return r->kind == Kind::Control ? Find(r->parent) : r;
}

std::vector<std::shared_ptr<WindowModel::Record>> WindowModel::Records() {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Record>> records;
    records.reserve(windows_.size());
    for (auto& [h, r] : windows_) records.push_back(r);
    return records;
}

bool WindowModel::PostInput(WindowHandle window, std::uint32_t id, std::uintptr_t wParam,
                            std::intptr_t lParam) {
    auto r = Find(window);
    if (!r || r->destroying) return false;
    return PostToThread(r->owner, Message{window, id, wParam, lParam});
}

// ---- Messages -------------------------------------------------------------------------------

bool WindowModel::PostMessage(WindowHandle window, std::uint32_t id, std::uintptr_t wParam,
                              std::intptr_t lParam) {
    if (window == kNoWindow)
        return PostToThread(CurrentThreadId(), Message{kNoWindow, id, wParam, lParam});
    return PostInput(window, id, wParam, lParam);
}

std::intptr_t WindowModel::SendMessage(WindowHandle window, std::uint32_t id, std::uintptr_t wParam,
                                       std::intptr_t lParam) {
    auto r = Find(window);
    if (!r) return 0;
    if (r->owner != CurrentThreadId()) {
        // Another thread's window: delivered through its queue; nobody waits for the answer.
        PostInput(window, id, wParam, lParam);
        return 0;
    }
    return CallProcedure(r, id, wParam, lParam);
}

void WindowModel::PostQuitMessage(int code) {
    MessageQueue::Current().PostQuit(code);
}

std::intptr_t WindowModel::CallProcedure(const std::shared_ptr<Record>& r, std::uint32_t id,
                                         std::uintptr_t wParam, std::intptr_t lParam) {
    switch (r->kind) {
        case Kind::Top:
            if (id == WM_PAINT) r->paintPending = false;
            return r->proc ? r->proc(r->handle, id, wParam, lParam)
                           : DefWindowProc(r->handle, id, wParam, lParam);
        case Kind::Dialog: {
            if (id == WM_PAINT) r->paintPending = false;
            const std::intptr_t handled = r->proc ? r->proc(r->handle, id, wParam, lParam) : 0;
            if (handled) return handled;
            return DialogDefault(r, id);
        }
        case Kind::Control:
            return ControlMessage(r, id, wParam, lParam);
    }
    return 0;
}

std::intptr_t WindowModel::DialogDefault(const std::shared_ptr<Record>& dialog, std::uint32_t id) {
    if (id == WM_CLOSE) {
        // The close box acts as Cancel.
        auto cancel = FindControl(dialog->handle, IDCANCEL);
        CallProcedure(dialog, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED),
                      static_cast<std::intptr_t>(cancel ? cancel->handle : kNoWindow));
    }
    return 0;
}

std::intptr_t WindowModel::DispatchMessage(const Message& m) {
    auto r = Find(m.window);
    if (!r) return 0;
    if (m.id == kUserMovedMsg) {
        // A move by the user: ask the procedure (WM_WINDOWPOSCHANGING) and go where it says. A
        // move a desktop made stands unless the procedure changed it; a move only proposed (a
        // drag of the window's own caption), or made where no desktop moves windows, is made here.
        const std::int32_t x = LoSigned(m.lParam), y = HiSigned(m.lParam);
        const WindowPos pos = UserMoveProposal(r, m.lParam);
        if (!view_.ReportsFrames() || m.wParam == kProposedMove || pos.x != x || pos.y != y)
            MoveTo(r, pos.x, pos.y);
        return 0;
    }
    return CallProcedure(r, m.id, m.wParam, m.lParam);
}

WindowPos WindowModel::UserMoveProposal(const std::shared_ptr<Record>& r, std::intptr_t lParam) {
    const Rect current = GetWindowRect(r->handle);
    WindowPos pos{r->handle,
                  kNoWindow,
                  LoSigned(lParam),
                  HiSigned(lParam),
                  current.right - current.left,
                  current.bottom - current.top,
                  SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE};
    CallProcedure(r, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<std::intptr_t>(&pos));
    return pos;
}

std::intptr_t WindowModel::DefWindowProc(WindowHandle window, std::uint32_t id, std::uintptr_t,
                                         std::intptr_t) {
    if (id == WM_CLOSE) DestroyWindow(window);
    return 0;
}

bool WindowModel::IsDialogMessage(WindowHandle dialog, const Message& m) {
    if (m.window == kNoWindow) return false;
    auto r = Find(m.window);
    if (!r) return false;
    const WindowHandle root = r->kind == Kind::Control ? r->parent : r->handle;
    if (root != dialog) return false;
    auto d = Find(dialog);
    if (!d || d->kind != Kind::Dialog) return false;
    Message routed = m;
    routed.window = dialog;
    DispatchMessage(routed);
    return true;
}

// ---- The main thread's loop -----------------------------------------------------------------

void WindowModel::SetThreadMessageHandler(std::function<void(const Message&)> handler) {
    std::lock_guard lock(mutex_);
    threadHandler_ = std::move(handler);
}

bool WindowModel::RouteOnMain(const Message& m) {
    if (m.window == kNoWindow) {
        std::function<void(const Message&)> handler;
        {
            std::lock_guard lock(mutex_);
            handler = threadHandler_;
        }
        if (!handler) return false;
        handler(m);
        return true;
    }
    auto r = Find(m.window);
    auto dialog = TopOf(r);
    if (dialog && dialog->kind == Kind::Dialog)
        IsDialogMessage(dialog->handle, m);
    else
        DispatchMessage(m);
    return true;
}

namespace {

// Thread messages no handler took, put back at the head of the queue in their order when the
// serving ends (by an exception too), so that they wait for a handler.
class KeptMessages {
  public:
    explicit KeptMessages(MessageQueue& queue) : queue_(queue) {}
    ~KeptMessages() { queue_.PostFront(kept_); }
    KeptMessages(const KeptMessages&) = delete;
    KeptMessages& operator=(const KeptMessages&) = delete;
    void Keep(const Message& m) { kept_.push_back(m); }

  private:
    MessageQueue& queue_;
    std::vector<Message> kept_;
};

}  // namespace

bool WindowModel::ServeUntil(const std::function<bool()>& done, std::uint32_t timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    MessageQueue& queue = MessageQueue::Current();
    KeptMessages kept(queue);
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return done();
        Message m;
        if (queue.Peek(m, true)) {
            if (!RouteOnMain(m)) kept.Keep(m);
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        // Wakes for every post; the bound lets done() be asked again about what changed
        // elsewhere.
        queue.WaitFor(static_cast<std::uint32_t>(std::clamp<long long>(left, 1, 5)));
    }
    return true;
}

void WindowModel::ServePending(std::size_t* budget) {
    MessageQueue& queue = MessageQueue::Current();
    KeptMessages kept(queue);
    // Only what is there now (and a quit request after it): what the procedures post meanwhile
    // waits for the next serving, so that a procedure posting to itself cannot hold the loop.
    std::size_t left = queue.Size() + 1;
    Message m;
    while (left-- > 0 && queue.Peek(m, false)) {
        if (left == 0 && m.id != WM_QUIT) break;  // the one after the count: a quit request only
        bool waits;
        {
            std::lock_guard lock(mutex_);
            waits = m.window == kNoWindow && !threadHandler_;
        }
        // A message that waits for a handler costs nothing of the budget.
        if (!waits && budget) {
            if (*budget == 0) break;
            --*budget;
        }
        queue.Peek(m, true);
        if (!RouteOnMain(m)) kept.Keep(m);
    }
}

bool WindowModel::WaitWhileServing(const std::function<bool()>& done, std::uint32_t timeoutMs) {
    if (CurrentThreadId() != mainThread_) return WindowHost::WaitWhileServing(done, timeoutMs);
    return ServeUntil(done, timeoutMs);
}

// ---- Window classes and windows -------------------------------------------------------------

bool WindowModel::RegisterClass(const WindowClass& windowClass) {
    if (windowClass.name.empty()) return false;
    std::lock_guard lock(mutex_);
    classes_[windowClass.name] = windowClass;
    return true;
}

WindowHandle WindowModel::CreateWindowEx(const CreateParams& p) {
    WindowClass cls;
    {
        std::lock_guard lock(mutex_);
        auto it = classes_.find(p.className);
        if (it == classes_.end()) return kNoWindow;
        cls = it->second;
    }
    auto r = std::make_shared<Record>();
    r->kind = Kind::Top;
    r->owner = CurrentThreadId();
    r->parent = p.owner;
    r->proc = cls.proc;
    r->style = p.style;
    r->exStyle = p.exStyle;
    r->topmost = (p.exStyle & WS_EX_TOPMOST) != 0;
    r->text = p.title;
    MenuHandle menu = p.menu;
    if (!menu && cls.menuResource) menu = LoadMenu(cls.menuResource);
    r->menu = menu;
    r->iconResource = cls.iconResource;
    r->placed = p.x != CW_USEDEFAULT && p.y != CW_USEDEFAULT;
    const std::int32_t cx = p.width == CW_USEDEFAULT ? 100 : p.width;
    const std::int32_t cy = p.height == CW_USEDEFAULT ? 100 : p.height;
    const std::int32_t x = p.x == CW_USEDEFAULT ? 0 : p.x;
    const std::int32_t y = p.y == CW_USEDEFAULT ? 0 : p.y;
    r->frame = Rect{x, y, x + std::max(1, cx), y + std::max(1, cy)};
    r->client = r->frame;     // until the view says where its frame is
    MessageQueue::Current();  // messages need somewhere to go
    {
        std::lock_guard lock(mutex_);
        r->handle = NewHandleLocked();
        windows_[r->handle] = r;
        order_.push_back(r->handle);
    }
    view_.Created(r->handle, r->frame);  // with its menu bar
    return r->handle;
}

bool WindowModel::DestroyWindow(WindowHandle window) {
    auto r = Find(window);
    if (!r || r->destroying.exchange(true)) return false;
    // Owned windows and dialogs go first, then the window itself.
    std::vector<WindowHandle> owned;
    {
        std::lock_guard lock(mutex_);
        for (WindowHandle h : order_) {
            auto it = windows_.find(h);
            if (it != windows_.end() && it->second->parent == window && h != window)
                owned.push_back(h);
        }
    }
    for (WindowHandle h : owned) DestroyWindow(h);
    if (r->owner == CurrentThreadId() && r->kind != Kind::Control) {
        try {
            CallProcedure(r, WM_DESTROY, 0, 0);
        } catch (...) {
            ForgetWindow(r);
            throw;
        }
    }
    ForgetWindow(r);
    return true;
}

void WindowModel::ForgetWindow(const std::shared_ptr<Record>& r) {
    {
        std::lock_guard lock(mutex_);
        for (WindowHandle c : r->controls) windows_.erase(c);
        windows_.erase(r->handle);
        std::erase(order_, r->handle);
        if (focus_ == r->handle ||
            std::find(r->controls.begin(), r->controls.end(), focus_) != r->controls.end())
            focus_ = kNoWindow;
        if (popup_ && popup_->window == r->handle) popup_.reset();
    }
    r->ended = true;
    r->visible = false;
    if (r->kind == Kind::Top) {
        if (MenuHandle m = r->menu.exchange(0)) menus_.Destroy(m);
    }
    view_.Destroyed(r->handle);
}

bool WindowModel::IsWindow(WindowHandle window) {
    return Find(window) != nullptr;
}

bool WindowModel::ShowWindow(WindowHandle window, int command) {
    auto r = Find(window);
    if (!r) return false;
    const bool was = r->visible.exchange(command != SW_HIDE);
    if (r->kind == Kind::Control) r->hidden = command == SW_HIDE;
    view_.Shown(window, command);
    return was;
}

bool WindowModel::UpdateWindow(WindowHandle window) {
    auto r = Find(window);
    if (!r) return false;
    if (r->owner == CurrentThreadId()) {
        CallProcedure(r, WM_PAINT, 0, 0);
        return true;
    }
    return InvalidateRect(window, nullptr, false);
}

bool WindowModel::InvalidateRect(WindowHandle window, const Rect*, bool) {
    auto r = TopOf(Find(window));
    if (!r) return false;
    if (!r->paintPending.exchange(true)) PostInput(r->handle, WM_PAINT, 0, 0);
    return true;
}

bool WindowModel::SetWindowText(WindowHandle window, const char* text) {
    auto r = Find(window);
    if (!r) return false;
    {
        std::lock_guard lock(mutex_);
        r->text = text ? text : "";
    }
    if (r->kind == Kind::Control)
        view_.ControlChanged(window);
    else
        view_.Retitled(window, text ? text : "");
    return true;
}

std::string WindowModel::GetWindowText(WindowHandle window) {
    auto r = Find(window);
    if (!r) return {};
    std::lock_guard lock(mutex_);
    return r->text;
}

Rect WindowModel::GetClientRect(WindowHandle window) {
    auto r = Find(window);
    if (!r) return {};
    std::lock_guard lock(mutex_);
    const Rect& area = r->kind == Kind::Control ? r->frame : r->client;
    return Rect{0, 0, area.right - area.left, area.bottom - area.top};
}

Point WindowModel::ClientToScreen(WindowHandle window, Point client) {
    auto r = Find(window);
    if (!r) return client;
    std::lock_guard lock(mutex_);
    Point origin{r->client.left, r->client.top};
    if (r->kind == Kind::Control) {
        origin = Point{r->frame.left, r->frame.top};
        auto d = windows_.find(r->parent);
        if (d != windows_.end()) {
            origin.x += d->second->client.left;
            origin.y += d->second->client.top;
        }
    }
    return Point{client.x + origin.x, client.y + origin.y};
}

Point WindowModel::ScreenToClient(WindowHandle window, Point screen) {
    const Point origin = ClientToScreen(window, Point{0, 0});
    if (!IsWindow(window)) return screen;
    return Point{screen.x - origin.x, screen.y - origin.y};
}

Rect WindowModel::GetWindowRect(WindowHandle window) {
    auto r = Find(window);
    if (!r) return {};
    if (r->kind == Kind::Control) {
        const Point at = ClientToScreen(window, Point{0, 0});
        std::lock_guard lock(mutex_);
        return Rect{at.x, at.y, at.x + r->frame.right - r->frame.left,
                    at.y + r->frame.bottom - r->frame.top};
    }
    std::lock_guard lock(mutex_);
    return r->frame;
}

void WindowModel::MoveTo(const std::shared_ptr<Record>& r, std::int32_t x, std::int32_t y) {
    Rect frame;
    {
        std::lock_guard lock(mutex_);
        const std::int32_t w = r->frame.right - r->frame.left, h = r->frame.bottom - r->frame.top;
        r->frame = Rect{x, y, x + w, y + h};
        frame = r->frame;
    }
    view_.Moved(r->handle, frame);
    if (!view_.ReportsFrames()) UserFrameChanged(r->handle, frame, frame, kFrameMoved);
}

bool WindowModel::UserFrameChanged(WindowHandle window, Rect frame, Rect client, unsigned changes) {
    auto r = Find(window);
    if (!r) return false;
    {
        std::lock_guard lock(mutex_);
        r->frame = frame;
        r->client = client;
    }
    bool posted = true;
    if ((changes & kClientResized) && r->kind == Kind::Top)
        posted = PostInput(window, WM_SIZE, 0,
                           MakeLParam(client.right - client.left, client.bottom - client.top));
    if (changes & kFrameMoved)
        posted = PostInput(window, WM_MOVE, 0, MakeLParam(client.left, client.top)) && posted;
    return posted;
}

WindowPos WindowModel::ProposedPosition(const std::shared_ptr<Record>& r, WindowHandle insertAfter,
                                        std::int32_t x, std::int32_t y, std::int32_t cx,
                                        std::int32_t cy, std::uint32_t flags,
                                        bool* topmostChanged) {
    WindowPos pos{r->handle, insertAfter, x, y, cx, cy, flags};
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) &&
        r->kind != Kind::Control && r->owner == CurrentThreadId()) {
        const Rect current = GetWindowRect(r->handle);
        if (flags & SWP_NOMOVE) {
            pos.x = current.left;
            pos.y = current.top;
        }
        if (flags & SWP_NOSIZE) {
            pos.cx = current.right - current.left;
            pos.cy = current.bottom - current.top;
        }
        CallProcedure(r, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<std::intptr_t>(&pos));
    }
    *topmostChanged = false;
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
        r->topmost = insertAfter == HWND_TOPMOST;
        *topmostChanged = true;
    }
    return pos;
}

bool WindowModel::SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x,
                               std::int32_t y, std::int32_t cx, std::int32_t cy,
                               std::uint32_t flags) {
    auto r = Find(window);
    if (!r) return false;
    bool topmostChanged = false;
    const WindowPos pos = ProposedPosition(r, insertAfter, x, y, cx, cy, flags, &topmostChanged);
    if (topmostChanged) view_.StyleChanged(window);
    const bool move = !(pos.flags & SWP_NOMOVE), size = !(pos.flags & SWP_NOSIZE);
    if (move || size) {
        Rect frame;
        {
            std::lock_guard lock(mutex_);
            if (move) {
                const std::int32_t w = r->frame.right - r->frame.left,
                                   h = r->frame.bottom - r->frame.top;
                r->frame = Rect{pos.x, pos.y, pos.x + w, pos.y + h};
            }
            if (size) {
                r->frame.right = r->frame.left + std::max(1, pos.cx);
                r->frame.bottom = r->frame.top + std::max(1, pos.cy);
            }
            frame = r->frame;
        }
        if (move) view_.Moved(window, frame);
        if (size) view_.Resized(window, frame);
        if (!view_.ReportsFrames())
            UserFrameChanged(window, frame, frame,
                             (size ? kClientResized : 0u) | (move ? kFrameMoved : 0u));
    }
    if (!(flags & SWP_NOACTIVATE) && !(flags & SWP_NOZORDER)) view_.Raised(window, false);
    return true;
}

bool WindowModel::MoveWindow(WindowHandle window, std::int32_t x, std::int32_t y) {
    return SetWindowPos(window, kNoWindow, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Rect WindowModel::AdjustWindowRect(WindowHandle window, Rect client, bool withMenu) {
    auto r = Find(window);
    if (!r) return client;
    // The view's frame around the client, and above it the menu bar when asked for.
    const FrameMetrics m = view_.FrameOf(window, client.right - client.left, withMenu);
    const std::int32_t menu = withMenu ? m.menuBar : 0;
    const Rect outer{client.left - m.left, client.top - m.top - menu, client.right + m.right,
                     client.bottom + m.bottom};
    std::lock_guard lock(mutex_);
    r->adjusted.emplace(Point{outer.right - outer.left, outer.bottom - outer.top}, m);
    return outer;
}

std::optional<FrameMetrics> WindowModel::AdjustedFrame(WindowHandle window, std::int32_t cx,
                                                       std::int32_t cy) {
    auto r = Find(window);
    if (!r) return std::nullopt;
    std::lock_guard lock(mutex_);
    if (!r->adjusted || r->adjusted->first.x != cx || r->adjusted->first.y != cy)
        return std::nullopt;
    return r->adjusted->second;
}

bool WindowModel::EnableWindow(WindowHandle window, bool enable) {
    auto r = Find(window);
    if (!r) return false;
    const bool wasDisabled = !r->enabled.exchange(enable);
    view_.EnabledChanged(window, enable);
    return wasDisabled;
}

bool WindowModel::IsWindowEnabled(WindowHandle window) {
    auto r = Find(window);
    return r && r->enabled;
}

bool WindowModel::SetForegroundWindow(WindowHandle window) {
    if (!Find(window)) return false;
    view_.Raised(window, true);
    return true;
}

bool WindowModel::SetFocus(WindowHandle window) {
    if (!Find(window)) return false;
    {
        std::lock_guard lock(mutex_);
        focus_ = window;
    }
    view_.Focused(window);
    return true;
}

std::intptr_t WindowModel::GetWindowLongPtr(WindowHandle window, int index) {
    auto r = Find(window);
    if (!r) return 0;
    switch (index) {
        case GWLP_USERDATA0:
            return r->slot0;
        case DWLP_USER:
            return r->user;
        default:
            return 0;
    }
}

std::intptr_t WindowModel::SetWindowLongPtr(WindowHandle window, int index, std::intptr_t value) {
    auto r = Find(window);
    if (!r) return 0;
    switch (index) {
        case GWLP_USERDATA0:
            return r->slot0.exchange(value);
        case DWLP_USER:
            return r->user.exchange(value);
        default:
            return 0;
    }
}

std::int32_t WindowModel::GetWindowStyle(WindowHandle window, int index) {
    auto r = Find(window);
    if (!r) return 0;
    return static_cast<std::int32_t>(index == GWL_EXSTYLE ? r->exStyle.load() : r->style.load());
}

std::int32_t WindowModel::SetWindowStyle(WindowHandle window, int index, std::int32_t value) {
    auto r = Find(window);
    if (!r) return 0;
    const auto v = static_cast<std::uint32_t>(value);
    std::uint32_t old;
    if (index == GWL_EXSTYLE) {
        old = r->exStyle.exchange(v);
        r->topmost = (v & WS_EX_TOPMOST) != 0;
    } else {
        old = r->style.exchange(v);
    }
    view_.StyleChanged(window);
    return static_cast<std::int32_t>(old);
}

int WindowModel::GetSystemMetrics(int index) {
    return view_.SystemMetric(index);
}

// ---- Menus ----------------------------------------------------------------------------------

MenuHandle WindowModel::GetMenu(WindowHandle window) {
    auto r = Find(window);
    return r ? r->menu.load() : 0;
}

bool WindowModel::SetMenu(WindowHandle window, MenuHandle menu) {
    auto r = Find(window);
    if (!r || r->kind != Kind::Top || (menu && !menus_.Exists(menu))) return false;
    r->menu = menu;
    view_.MenuBarChanged(window, menu);
    return true;
}

bool WindowModel::DrawMenuBar(WindowHandle window) {
    auto r = Find(window);
    if (!r || r->kind != Kind::Top) return false;
    view_.MenuBarChanged(window, r->menu);
    return true;
}

bool WindowModel::TrackPopupMenu(MenuHandle menu, std::uint32_t flags, std::int32_t x,
                                 std::int32_t y, WindowHandle window) {
    if (!menus_.Exists(menu) || !Find(window)) return false;
    PostInput(window, WM_INITMENU, static_cast<std::uintptr_t>(menu), 0);
    PostInput(window, WM_INITMENUPOPUP, static_cast<std::uintptr_t>(menu), 0);
    {
        std::lock_guard lock(mutex_);
        popup_ = Popup{menu, window, Point{x, y}};
    }
    view_.PopupShown(menu, Point{x, y}, window, flags);
    return true;
}

std::optional<WindowModel::Popup> WindowModel::LastPopup() {
    std::lock_guard lock(mutex_);
    return popup_;
}

// ---- Accelerators ---------------------------------------------------------------------------

bool WindowModel::UseAccelerators(WindowHandle window, AcceleratorHandle table) {
    auto r = Find(window);
    if (!r || r->kind == Kind::Control) return false;
    if (table && !IsAcceleratorTable(table)) return false;
    r->accel = table;
    return true;
}

bool WindowModel::TranslateAccelerator(WindowHandle window, AcceleratorHandle table,
                                       const Message& m) {
    if (m.id != WM_COMMAND || m.window == kNoWindow || HiWord(m.wParam) != kAcceleratorNotification)
        return false;
    auto target = Find(window);
    if (!target || target->kind == Kind::Control || target->accel != table || !table) return false;
    auto from = Find(m.window);
    if (!from) return false;
    const WindowHandle root = from->kind == Kind::Control ? from->parent : from->handle;
    if (root != window) return false;
    CallProcedure(target, WM_COMMAND, m.wParam, m.lParam);
    return true;
}

// ---- Boxes, file dialogs, the shell ---------------------------------------------------------

int WindowModel::MessageBox(WindowHandle owner, const char* text, const char* caption,
                            std::uint32_t style) {
    const AutoAnswers::Asked asked{AutoAnswers::Asked::Kind::MessageBox, caption ? caption : "",
                                   text ? text : "", style, owner};
    if (auto answer = Answers().TakeBox(asked)) return *answer;
    return view_.MessageBox(owner, text ? text : "", caption ? caption : "", style);
}

FileDialogResult WindowModel::GetOpenFileName(const FileDialogRequest& request) {
    return FileDialog(request, false);
}

FileDialogResult WindowModel::GetSaveFileName(const FileDialogRequest& request) {
    return FileDialog(request, true);
}

FileDialogResult WindowModel::FileDialog(const FileDialogRequest& request, bool save) {
    const AutoAnswers::Asked asked{
        save ? AutoAnswers::Asked::Kind::SaveFile : AutoAnswers::Asked::Kind::OpenFile,
        request.title, request.fileName, request.flags, request.owner};
    const std::optional<std::string> answer = Answers().TakeFile(asked);
    const std::string path = answer ? *answer : view_.FileDialog(request, save);
    FileDialogResult result;
    if (path.empty()) return result;
    if (path.size() + 1 > request.maxPath) {
        result.error = true;  // the path does not fit the caller's buffer
        return result;
    }
    result.chosen = true;
    result.path = path;
    return result;
}

bool WindowModel::ShellOpen(WindowHandle owner, const std::string& target) {
    const AutoAnswers::Asked asked{AutoAnswers::Asked::Kind::ShellOpen, "", target, 0, owner};
    if (auto answer = Answers().TakeShell(asked)) return *answer;
    if (target.empty()) return false;
    return view_.ShellOpen(owner, target);
}

// ---- Drops and the cursor -------------------------------------------------------------------

bool WindowModel::DragAcceptFiles(WindowHandle window, bool accept) {
    auto r = Find(window);
    if (!r || r->kind == Kind::Control) return false;
    if (accept)
        r->exStyle |= WS_EX_ACCEPTFILES;
    else
        r->exStyle &= ~WS_EX_ACCEPTFILES;
    view_.StyleChanged(window);
    return true;
}

Point WindowModel::GetCursorPos() {
    std::lock_guard lock(mutex_);
    return cursorPos_;
}

CursorHandle WindowModel::SetCursor(CursorHandle cursor) {
    CursorHandle previous;
    {
        std::lock_guard lock(mutex_);
        previous = cursor_;
        cursor_ = cursor;
    }
    view_.CursorChanged(cursor);
    return previous;
}

DrawingContext* WindowModel::GetWindowDc(WindowHandle window) {
    if (!Find(window)) return nullptr;
    return view_.WindowDc(window);
}

void WindowModel::ReleaseWindowDc(WindowHandle window, DrawingContext* dc) {
    view_.ReleaseWindowDc(window, dc);
}

// ---- What the user did ----------------------------------------------------------------------

bool WindowModel::UserKey(WindowHandle window, std::uint32_t vk, std::uint32_t modifiers, bool up,
                          bool repeat) {
    auto top = TopOf(Find(window));
    if (!top || top->destroying || !top->enabled || !vk) return false;
    int command = -1;
    if (const AcceleratorHandle table = top->accel)
        command = AcceleratorCommand(table, vk, modifiers);
    if (command >= 0) {
        if (up) return true;
        return PostInput(top->handle, WM_COMMAND,
                         MakeWParam(static_cast<std::uint32_t>(command), kAcceleratorNotification),
                         0);
    }
    if (top->kind == Kind::Top) {
        if (up) return PostInput(top->handle, WM_KEYUP, vk, 1 | kKeyRepeatBit | kKeyUpBit);
        return PostInput(top->handle, WM_KEYDOWN, vk, 1 | (repeat ? kKeyRepeatBit : 0));
    }
    if (up) return false;
    return UserDialogKey(top, vk, modifiers);
}

bool WindowModel::IsAcceleratorKey(WindowHandle window, std::uint32_t vk, std::uint32_t modifiers) {
    auto top = TopOf(Find(window));
    if (!top || !vk) return false;
    const AcceleratorHandle table = top->accel;
    return table && AcceleratorCommand(table, vk, modifiers) >= 0;
}

bool WindowModel::UserMenuOpened(WindowHandle window, MenuHandle bar, MenuHandle popup,
                                 int position) {
    if (bar && !PostInput(window, WM_INITMENU, static_cast<std::uintptr_t>(bar), 0)) return false;
    return PostInput(window, WM_INITMENUPOPUP, static_cast<std::uintptr_t>(popup),
                     static_cast<std::intptr_t>(position));
}

bool WindowModel::UserMenuCommand(WindowHandle window, int command, bool menuOpen) {
    auto top = Find(window);
    if (!top || top->destroying || !top->enabled) return false;
    if (menuOpen)
        return PostInput(window, WM_COMMAND, MakeWParam(static_cast<std::uint32_t>(command), 0), 0);
    // The popup last shown for the window, else its menu bar.
    MenuHandle menu = top->menu;
    bool fromPopup = false;
    if (auto popup = LastPopup(); popup && popup->window == window) {
        std::string text;
        if (menus_.Text(popup->menu, command, false, &text)) {
            menu = popup->menu;
            fromPopup = true;
        }
    }
    if (!menu) return false;
    // Find the item and the popup of the bar it is in: enabled all the way down.
    MenuHandle barPopup = 0;
    int barPosition = -1;
    std::function<bool(MenuHandle, int)> reach = [&](MenuHandle m, int depth) -> bool {
        if (depth > 16) return false;
        for (int i = 0; i < menus_.Count(m); ++i) {
            MenuItemInfo item;
            if (!menus_.ItemAt(m, i, &item) || (item.flags & (MF_GRAYED | MF_SEPARATOR))) continue;
            if (item.submenu) {
                if (reach(item.submenu, depth + 1)) {
                    if (depth == 0) {
                        barPopup = item.submenu;
                        barPosition = i;
                    }
                    return true;
                }
            } else if (item.id == command) {
                return true;
            }
        }
        return false;
    };
    if (!reach(menu, 0)) return false;
    if (!fromPopup) {
        if (barPopup)
            UserMenuOpened(window, menu, barPopup, barPosition);
        else
            PostInput(window, WM_INITMENU, static_cast<std::uintptr_t>(menu), 0);
    } else {
        std::lock_guard lock(mutex_);
        popup_.reset();
    }
    return PostInput(window, WM_COMMAND, MakeWParam(static_cast<std::uint32_t>(command), 0), 0);
}

bool WindowModel::UserMouse(WindowHandle window, std::uint32_t message, std::uintptr_t keys,
                            Point client, Point* posted) {
    auto r = Find(window);
    auto top = TopOf(r);
    if (!top || top->destroying || !top->enabled) return false;
    Point p = client;
    if (r->kind == Kind::Control) {
        if (!IsStaticKind(r->controlKind)) return false;
        Rect at;
        {
            std::lock_guard lock(mutex_);
            at = r->frame;
        }
        if (r->controlStyle & kNotify) {
            if (message != WM_LBUTTONDOWN) return true;
            return PostInput(top->handle, WM_COMMAND,
                             MakeWParam(static_cast<std::uint32_t>(r->id), STN_CLICKED),
                             static_cast<std::intptr_t>(r->handle));
        }
        p = Point{client.x + at.left, client.y + at.top};  // passed to the dialog
    }
    if (const std::optional<Rect> clip = CursorClip(); clip && top->kind == Kind::Top) {
        // The clip's corners in the window's client coordinates, as the backend maps them.
        const Point lo = ScreenToClient(top->handle, Point{clip->left, clip->top});
        const Point hi = ScreenToClient(top->handle, Point{clip->right - 1, clip->bottom - 1});
        p.x = std::clamp(p.x, lo.x, std::max(lo.x, hi.x));
        p.y = std::clamp(p.y, lo.y, std::max(lo.y, hi.y));
    }
    const Point screen = ClientToScreen(top->handle, p);
    {
        std::lock_guard lock(mutex_);
        cursorPos_ = screen;
    }
    if (posted) *posted = p;
    return PostInput(top->handle, message, keys, MakeLParam(p.x, p.y));
}

bool WindowModel::UserWheel(WindowHandle window, std::uintptr_t keys, int delta, Point screen) {
    auto r = Find(window);
    if (!r || r->kind != Kind::Top || r->destroying || !r->enabled) return false;
    return PostInput(
        window, WM_MOUSEWHEEL,
        MakeWParam(static_cast<std::uint32_t>(keys), static_cast<std::uint32_t>(delta)),
        MakeLParam(screen.x, screen.y));
}

bool WindowModel::UserClose(WindowHandle window) {
    auto r = Find(window);
    if (!r || r->kind == Kind::Control) return false;
    return PostInput(window, WM_CLOSE, 0, 0);
}

bool WindowModel::UserMove(WindowHandle window, std::int32_t x, std::int32_t y) {
    auto r = Find(window);
    if (!r || r->kind == Kind::Control) return false;
    return PostInput(window, kUserMovedMsg, 0, MakeLParam(x, y));
}

bool WindowModel::UserDrop(WindowHandle window, const std::vector<std::string>& paths) {
    auto r = Find(window);
    if (!r || r->kind == Kind::Control || !(r->exStyle & WS_EX_ACCEPTFILES) || paths.empty())
        return false;
    const DropHandle handle = AddDrop(paths);
    if (PostInput(window, WM_DROPFILES, handle, 0)) return true;
    DragFinish(handle);
    return false;
}

// ---- What the model holds -------------------------------------------------------------------

WindowModel::Kind WindowModel::KindOf(WindowHandle window) {
    auto r = Find(window);
    return r ? r->kind : Kind::Top;
}

WindowHandle WindowModel::ParentOf(WindowHandle window) {
    auto r = Find(window);
    return r ? r->parent : kNoWindow;
}

ControlKind WindowModel::ControlKindOf(WindowHandle control) {
    auto r = Find(control);
    return r ? r->controlKind : ControlKind::StaticText;
}

bool WindowModel::IsVisible(WindowHandle window) {
    auto r = Find(window);
    return r && r->visible;
}

std::vector<WindowHandle> WindowModel::Windows() {
    std::lock_guard lock(mutex_);
    return order_;
}

std::vector<WindowHandle> WindowModel::Controls(WindowHandle dialog) {
    auto r = Find(dialog);
    return r ? r->controls : std::vector<WindowHandle>{};
}

int WindowModel::TemplateOf(WindowHandle dialog) {
    auto r = Find(dialog);
    return r ? r->templateId : 0;
}

Rect WindowModel::ControlRect(WindowHandle control) {
    auto r = Find(control);
    if (!r || r->kind != Kind::Control) return {};
    std::lock_guard lock(mutex_);
    return r->frame;
}

WindowHandle WindowModel::Focus() {
    std::lock_guard lock(mutex_);
    return focus_;
}

std::string WindowModel::ToolTipOf(WindowHandle window) {
    auto r = Find(window);
    if (!r) return {};
    std::lock_guard lock(mutex_);
    return r->toolTip;
}

bool WindowModel::SetToolTip(WindowHandle window, const char* text) {
    auto r = Find(window);
    if (!r) return false;
    {
        std::lock_guard lock(mutex_);
        r->toolTip = text ? text : "";
    }
    view_.ToolTipChanged(window, text ? text : "");
    return true;
}

}  // namespace kivo::platform::host
