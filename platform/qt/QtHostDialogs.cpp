// Dialogs of the Qt window host: widgets built from templates, controls, modeless and modal
// dialogs whose procedures run on the thread that made them.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QWindow>
#include <algorithm>

#include "platform/host/ControlKinds.h"
#include "platform/qt/DialogUnits.h"
#include "platform/qt/GuiCall.h"
#include "platform/qt/HostRecord.h"
#include "platform/qt/QtIcons.h"
#include "platform/qt/QtWindowHost.h"
#include "platform/qt/ToolWindow.h"

namespace kivo::platform::qt {

using host::IsButtonKind;
using host::IsCheckableKind;
using host::IsRadioKind;

namespace {
const char* const kHandleProperty = "kivoHandle";

// Whether a text fits a control of the given size in the given font: labels wrap within
// their rectangle, check and radio boxes keep one line beside their indicator.
bool TextFits(const QString& text, const QFont& font, ControlKind kind, int width, int height) {
    const QFontMetrics m(font);
    if (kind == ControlKind::StaticText) {
        const QRect r = m.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
        return r.width() <= width && r.height() <= height + 2;
    }
    const int indicator = m.height() + 6;
    return m.horizontalAdvance(text) + indicator <= width;
}

// The templates' sizes were laid out for a narrower dialog font than most Linux desktops use:
// a text that would be cut short is shown in a slightly smaller font instead.
void FitTextToControl(QWidget* control, const QString& text, ControlKind kind) {
    if (text.isEmpty()) return;
    if (kind != ControlKind::StaticText && kind != ControlKind::AutoCheckBox &&
        kind != ControlKind::AutoRadioButton)
        return;
    QFont font = control->font();
    const qreal smallest = 6.0;
    for (qreal size = font.pointSizeF(); size >= smallest; size -= 0.5) {
        font.setPointSizeF(size);
        const QRect inside = control->contentsRect();
        if (TextFits(text, font, kind, inside.width(), inside.height())) {
            if (size != control->font().pointSizeF()) control->setFont(font);
            return;
        }
    }
    font.setPointSizeF(smallest);
    control->setFont(font);
}

bool TakesKeyboard(const ControlTemplate& c) {
    return host::TakesKeyboard(c.kind, c.style);
}
}  // namespace

// ---- Building -------------------------------------------------------------------------------

namespace {

// The widget of one control, made from its template (the picture frame's picture aside); icon
// is the image a static icon shows.
QWidget* MakeControlWidget(const ControlTemplate& c, const QString& text, const Rect& g,
                           QWidget* dialog, const char* icon) {
    switch (c.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto* b = new QPushButton(text, dialog);
            b->setAutoDefault(false);
            b->setDefault(c.kind == ControlKind::DefPushButton);
            return b;
        }
        case ControlKind::AutoCheckBox:
            return new QCheckBox(text, dialog);
        case ControlKind::AutoRadioButton:
            return new QRadioButton(text, dialog);
        case ControlKind::PushLikeAutoRadioButton: {
            auto* b = new QPushButton(text, dialog);
            b->setCheckable(true);
            b->setAutoDefault(false);
            return b;
        }
        case ControlKind::Edit: {
            auto* e = new QLineEdit(dialog);
            if (c.style & kDigitsOnly)
                e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), e));
            if (c.style & kCentred) e->setAlignment(Qt::AlignCenter);
            e->setFrame((c.style & kBorder) != 0);
            return e;
        }
        case ControlKind::StaticText: {
            auto* l = new QLabel(text, dialog);
            l->setWordWrap(true);
            l->setAlignment((c.style & kCentred) ? Qt::AlignHCenter | Qt::AlignTop
                                                 : Qt::AlignLeft | Qt::AlignTop);
            if (c.style & kSunken) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            return l;
        }
        case ControlKind::StaticIcon: {
            auto* l = new QLabel(dialog);
            const QPixmap pixmap = IconPixmap(icon, std::min(g.right - g.left, g.bottom - g.top));
            if (!pixmap.isNull()) l->setPixmap(pixmap);
            return l;
        }
        case ControlKind::StaticFrame: {
            auto* f = new QFrame(dialog);
            f->setFrameStyle(QFrame::Box | QFrame::Plain);
            f->setStyleSheet("color: grey");
            return f;
        }
        case ControlKind::GroupBox:
            return new QGroupBox(text, dialog);
    }
    return new QWidget(dialog);
}

}  // namespace

QWidget* QtWindowHost::MakeDialogWidget(const std::shared_ptr<Record>& d, const DialogTemplate& t,
                                        const QFont& font, const Rect& size) {
    auto ownerRecord = Find(d->parent);
    QWidget* ownerWidget = ownerRecord ? Gui(ownerRecord).widget.data() : nullptr;
    if (ownerWidget) ownerWidget = ownerWidget->window();
    auto* w = new QWidget(ownerWidget, Qt::Dialog);
    if (d->modal) w->setWindowModality(d->parent ? Qt::WindowModal : Qt::ApplicationModal);
    w->setProperty(kHandleProperty, static_cast<qulonglong>(d->handle));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setMouseTracking(true);
    auto widgets = std::make_unique<Widgets>();
    widgets->widget = w;
    for (WindowHandle c : d->controls) widgets->controls.push_back(c);
    gui_[d->handle] = std::move(widgets);
    topWidgets_.push_back(w);
    w->setFont(font);
    const QString caption = QString::fromLocal8Bit(t.caption ? t.caption : "");
    w->setWindowTitle(caption);
    if (d->noActivate) {
        w->setAttribute(Qt::WA_ShowWithoutActivating, true);
        w->setFocusPolicy(Qt::NoFocus);
    }
    if (HasOwnCaption(d)) {
        // The caption strip sits above the client area; dragging it proposes moves.
        const int top = ToolCaption::HeightFor(font);
        auto* strip = new ToolCaption(
            caption, w,
            [this, d](QPoint at) {
                PostInput(d->handle, kUserMovedMsg, kProposedMove, MakeLParam(at.x(), at.y()));
            },
            [this, d] {
                return Gui(d).ownMoves.Place().value_or(Gui(d).widget ? Gui(d).widget->pos()
                                                                      : QPoint());
            });
        strip->setGeometry(0, 0, size.right, top);
        Gui(d).clientTop = top;
    }
    const int top = Gui(d).clientTop;
    w->setFixedSize(size.right, size.bottom + top);
    ApplyWindowFlags(d);
    if (((t.style & kDlgThinBorder) && !(t.style & kDlgCaption)) || top > 0) {
        auto* border = new QFrame(w);
        border->setFrameShape(QFrame::Box);
        border->setGeometry(0, 0, size.right, size.bottom + top);
        border->lower();
    }
    return w;
}

void QtWindowHost::WireControl(const std::shared_ptr<Record>& d, const std::shared_ptr<Record>& r,
                               const ControlTemplate& c, QWidget* cw, const Rect& g) {
    const int top = Gui(d).clientTop;
    const QString text = QString::fromLocal8Bit(c.text ? c.text : "");
    if (c.kind == ControlKind::StaticFrame && !Gui(d).picture) {
        // The inside of the first frame shows the dialog's presented picture.
        auto* picture = new PictureWidget(Gui(d).widget);
        picture->setGeometry(g.left + 1, g.top + top + 1, g.right - g.left - 2,
                             g.bottom - g.top - 2);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        Gui(d).picture = picture;
        RegisterPicture(d->handle, picture);
    }
    if (auto* e = qobject_cast<QLineEdit*>(cw)) {
        // What the edit shows is the record's text; what the user types also posts EN_CHANGE.
        QObject::connect(e, &QLineEdit::textChanged, e, [this, r](const QString& now) {
            if (!showingState_) NoteControlText(r->handle, now.toLocal8Bit().toStdString());
        });
        QObject::connect(e, &QLineEdit::textEdited, e, [this, r](const QString& now) {
            NoteControlText(r->handle, now.toLocal8Bit().toStdString());
            PostInput(r->parent, WM_COMMAND,
                      MakeWParam(static_cast<std::uint32_t>(r->id), EN_CHANGE),
                      static_cast<std::intptr_t>(r->handle));
        });
    }
    cw->setGeometry(g.left, g.top + top, g.right - g.left, g.bottom - g.top);
    if (cw->font().pointSizeF() > 0) FitTextToControl(cw, text, c.kind);
    cw->setProperty(kHandleProperty, static_cast<qulonglong>(r->handle));
    cw->setFocusPolicy(TakesKeyboard(c) ? Qt::StrongFocus : Qt::NoFocus);
    if (c.kind == ControlKind::StaticText || c.kind == ControlKind::StaticIcon ||
        c.kind == ControlKind::StaticFrame)
        cw->setMouseTracking(true);
    gui_[r->handle] = std::make_unique<Widgets>();
    Gui(r).widget = cw;
    if (auto* b = qobject_cast<QAbstractButton*>(cw)) {
        // A check box's or radio button's state is the record's (a group clears the others).
        QObject::connect(b, &QAbstractButton::toggled, b, [this, r](bool checked) {
            if (!showingState_) NoteControlCheck(r->handle, checked);
        });
        QObject::connect(b, &QAbstractButton::clicked, b, [this, r, b] {
            if (b->isCheckable()) NoteControlCheck(r->handle, b->isChecked());
            PostInput(r->parent, WM_COMMAND,
                      MakeWParam(static_cast<std::uint32_t>(r->id), BN_CLICKED),
                      static_cast<std::intptr_t>(r->handle));
        });
    }
}

void QtWindowHost::BuildDialogWidgets(const std::shared_ptr<Record>& d, const DialogTemplate& t,
                                      const std::vector<std::shared_ptr<Record>>& controls) {
    QFont font = QApplication::font();
    if (t.pointSize > 0) font.setPointSize(t.pointSize);
    const DialogBaseUnits base = BaseUnitsOf(font);
    const Rect size = DialogUnitsToPixels(base, 0, 0, t.cx, t.cy);
    QWidget* w = MakeDialogWidget(d, t, font, size);
    QButtonGroup* group = nullptr;
    ControlKind groupKind = ControlKind::StaticText;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const auto& r = controls[i];
        const ControlTemplate& c = t.controls[i];
        const Rect g = DialogUnitsToPixels(base, c.x, c.y, c.cx, c.cy);
        const std::optional<int> iconId =
            c.kind == ControlKind::StaticIcon ? IconIdFromText(c.text) : std::nullopt;
        QWidget* cw = MakeControlWidget(c, QString::fromLocal8Bit(c.text ? c.text : ""), g, w,
                                        iconId ? IconImage(*iconId) : nullptr);
        WireControl(d, r, c, cw, g);
        // Radio buttons of one kind from a group start (or after anything else) form a group.
        if (IsRadioKind(c.kind)) {
            if (!group || groupKind != c.kind || (c.style & kGroupStart)) {
                group = new QButtonGroup(w);
                group->setExclusive(true);
                groupKind = c.kind;
            }
            group->addButton(static_cast<QAbstractButton*>(cw));
            Gui(r).group = group;
        } else {
            group = nullptr;
        }
    }
    if (Gui(d).picture) Gui(d).picture->raise();
    w->winId();
    if (QWindow* win = w->windowHandle())
        win->setProperty(kHandleProperty, static_cast<qulonglong>(d->handle));
    // Where the model places it, for the size the widget has (with its own caption).
    const Rect place = PlaceCentred(d->parent, d->owner, w->width(), w->height());
    const QPoint at(place.left, place.top);
    Gui(d).ownMoves.Add(at);
    w->move(at);
}

std::intptr_t QtWindowHost::RunModalLoop(const std::shared_ptr<Record>& d) {
    if (!OnGuiThread()) return WindowModel::RunModalLoop(d);
    const WindowHandle dialog = d->handle;
    PumpGuiUntil([&] {
        if (d->ended || !IsWindow(dialog)) return true;
        std::lock_guard lock(threadMutex_);
        return guiError_ != nullptr;
    });
    std::exception_ptr error;
    {
        std::lock_guard lock(threadMutex_);
        std::swap(error, guiError_);
    }
    if (error) std::rethrow_exception(error);
    return d->ended ? d->result.load() : 0;
}

// ---- Controls -------------------------------------------------------------------------------

void QtWindowHost::SetTextOnGui(const std::shared_ptr<Record>& r, const QString& text) {
    QWidget* w = Gui(r).widget;
    if (!w) return;
    if (w->isWindow())
        w->setWindowTitle(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
        if (l->pixmap().isNull()) FitTextToControl(l, text, ControlKind::StaticText);
    } else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
}

void QtWindowHost::ShowControlState(const std::shared_ptr<Record>& r) {
    QWidget* w = Gui(r).widget;
    if (!w) return;
    const QString text = QString::fromLocal8Bit(WindowModel::GetWindowText(r->handle).c_str());
    const bool checked = WindowModel::IsDlgButtonChecked(r->parent, r->id) == BST_CHECKED;
    showingState_ = true;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->text() != text) e->setText(text);  // the caret stays where the user types
    } else {
        SetTextOnGui(r, text);
    }
    if (IsCheckableKind(r->controlKind)) SetCheckOnGui(r, checked);
    showingState_ = false;
}

void QtWindowHost::SetCheckOnGui(const std::shared_ptr<Record>& r, bool checked) {
    auto* b = qobject_cast<QAbstractButton*>(Gui(r).widget.data());
    if (!b || !b->isCheckable()) return;
    QButtonGroup* g = Gui(r).group;
    // An exclusive group refuses to clear its checked button.
    const bool exclusive = g && g->exclusive();
    if (exclusive && !checked) g->setExclusive(false);
    b->setChecked(checked);
    if (exclusive && !checked) g->setExclusive(true);
}

std::string QtWindowHost::GetWindowText(WindowHandle window) {
    return CallOnGui([&] { return WindowModel::GetWindowText(window); });
}

bool QtWindowHost::GetDlgItemText(WindowHandle dialog, int id, std::string* text) {
    return CallOnGui([&] { return WindowModel::GetDlgItemText(dialog, id, text); });
}

std::uint32_t QtWindowHost::IsDlgButtonChecked(WindowHandle dialog, int id) {
    return CallOnGui([&] { return WindowModel::IsDlgButtonChecked(dialog, id); });
}

WindowHandle QtWindowHost::ChildWindowFromPoint(WindowHandle dialog, Point client) {
    // The model's control rectangles are the widgets' (both in dialog units of the dialog font).
    return CallOnGui([&] { return WindowModel::ChildWindowFromPoint(dialog, client); });
}

}  // namespace kivo::platform::qt
