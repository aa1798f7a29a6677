#include "platform/qt/ToolWindow.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kivo::platform::qt {

ToolCaption::ToolCaption(const QString& title, QWidget* window, std::function<void(QPoint)> drag,
                         std::function<QPoint()> place)
    : QWidget(window), title_(title), drag_(std::move(drag)), place_(std::move(place)) {
    setCursor(Qt::SizeAllCursor);
    setFocusPolicy(Qt::NoFocus);
}

int ToolCaption::HeightFor(const QFont& font) {
    QFont bold = font;
    bold.setBold(true);
    return QFontMetrics(bold).height() + 4;
}

void ToolCaption::SetTitle(const QString& title) {
    title_ = title;
    update();
}

void ToolCaption::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Highlight));
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(palette().color(QPalette::HighlightedText));
    p.drawText(rect().adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               QFontMetrics(bold).elidedText(title_, Qt::ElideRight, width() - 6));
}

void ToolCaption::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint corner = place_ ? place_() : window()->frameGeometry().topLeft();
    grab_ = event->globalPosition().toPoint() - corner;
    dragging_ = true;
}

void ToolCaption::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton) && drag_)
        drag_(event->globalPosition().toPoint() - grab_);
}

void ToolCaption::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
}

namespace {
xcb_atom_t Intern(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}
}  // namespace

namespace {
xcb_connection_t* Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}
}  // namespace

void RenewTransientFor(QWidget* window, QWidget* owner) {
    xcb_connection_t* c = window && owner ? Connection() : nullptr;
    if (!c || !window->windowHandle() || !owner->windowHandle()) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const auto ownerId = static_cast<xcb_window_t>(owner->winId());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW,
                        32, 1, &ownerId);
    xcb_flush(c);
}

void MarkSkipTaskbar(QWidget* window) {
    xcb_connection_t* c = window ? Connection() : nullptr;
    if (!c) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t state = Intern(c, "_NET_WM_STATE");
    const xcb_atom_t marks[] = {Intern(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                Intern(c, "_NET_WM_STATE_SKIP_PAGER")};
    if (state == XCB_ATOM_NONE) return;
    // Qt keeps what the property holds when it adds its own states at the mapping.
    std::vector<xcb_atom_t> atoms;
    if (xcb_get_property_reply_t* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr)) {
        if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            atoms.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
    }
    bool changed = false;
    for (xcb_atom_t mark : marks) {
        if (mark == XCB_ATOM_NONE) continue;
        bool present = false;
        for (xcb_atom_t a : atoms) present = present || a == mark;
        if (!present) {
            atoms.push_back(mark);
            changed = true;
        }
    }
    if (changed)
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(atoms.size()), atoms.data());
    xcb_flush(c);
}

}  // namespace kivo::platform::qt
