// Menus of the Qt window host: the menu model shown as QMenuBar and QMenu.
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "platform/qt/GuiCall.h"
#include "platform/qt/HostRecord.h"
#include "platform/qt/QtWindowHost.h"

namespace kivo::platform::qt {

// ---- Showing menus (GUI thread) ---------------------------------------------------------------

namespace {

QString ItemText(const MenuItemInfo& item) {
    return QString::fromLocal8Bit(item.text.c_str());
}

// What a menu shows, apart from check and enable states.
QString Signature(const MenuModel::Menu& m) {
    QString s;
    for (const MenuItemInfo& i : m.items)
        s += QString::number(i.flags & (MF_SEPARATOR | MF_POPUP)) + ':' + QString::number(i.id) +
             ':' + QString::number(static_cast<qulonglong>(i.submenu)) + ':' + ItemText(i) + '\n';
    return s;
}

}  // namespace

QMenu* QtWindowHost::QtMenuOf(MenuHandle menu) {
    auto it = qmenus_.find(menu);
    if (it != qmenus_.end() && it->second) return it->second;
    if (!menus_.Exists(menu)) return nullptr;
    auto* qm = new QMenu;
    qm->setProperty("kivoMenu", static_cast<qulonglong>(menu));
    qmenus_[menu] = qm;
    SyncMenu(menu);
    return qm;
}

void QtWindowHost::SyncMenu(MenuHandle menu) {
    auto it = qmenus_.find(menu);
    if (it == qmenus_.end()) return;
    QMenu* qm = it->second;
    if (!qm) {
        qmenus_.erase(it);
        return;
    }
    MenuModel::Menu m;
    if (!menus_.Snapshot(menu, &m)) {
        qmenus_.erase(it);
        qm->deleteLater();
        return;
    }
    const QString signature = Signature(m);
    const bool sameItems = qm->property("kivoSignature").toString() == signature &&
                           qm->actions().size() == static_cast<qsizetype>(m.items.size());
    if (!sameItems) {
        qm->clear();
        // The connections that tell the window about a submenu opening from this menu live as
        // long as its present items.
        delete qm->findChild<QObject*>("kivoSubmenuHooks", Qt::FindDirectChildrenOnly);
        auto* hooks = new QObject(qm);
        hooks->setObjectName("kivoSubmenuHooks");
        int position = 0;
        for (const MenuItemInfo& item : m.items) {
            const int here = position++;
            if (item.flags & MF_SEPARATOR) {
                qm->addSeparator();
            } else if (item.submenu) {
                QMenu* sub = QtMenuOf(item.submenu);
                if (!sub) {
                    qm->addAction(ItemText(item))->setEnabled(false);
                    continue;
                }
                sub->setTitle(ItemText(item));
                qm->addMenu(sub);
                // Opening from this menu (not from a menu bar that shows the same submenu): the
                // window whose menu is open learns of it before the submenu shows; what it changes
                // in the submenu then shows in place. The GUI thread only posts.
                const MenuHandle subHandle = item.submenu;
                QObject::connect(sub, &QMenu::aboutToShow, hooks,
                                 [this, parent = QPointer<QMenu>(qm), subHandle, here] {
                                     if (!parent || !parent->isVisible()) return;
                                     UserMenuOpened(menuTarget_, 0, subHandle, here);
                                 });
            } else {
                QAction* a = qm->addAction(ItemText(item));
                a->setData(item.id);
                // The command goes to the window whose menu is open: the bar's window, or the
                // window TrackPopupMenu was given.
                const int id = item.id;
                QObject::connect(a, &QAction::triggered, a,
                                 [this, id] { UserMenuCommand(menuTarget_, id, true); });
            }
        }
        qm->setProperty("kivoSignature", signature);
    }
    const QList<QAction*> actions = qm->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const MenuItemInfo& item = m.items[static_cast<std::size_t>(i)];
        QAction* a = actions[i];
        const bool checked = (item.flags & MF_CHECKED) != 0;
        if (!item.submenu && !(item.flags & MF_SEPARATOR)) {
            a->setCheckable(checked);
            a->setChecked(checked);
        }
        a->setEnabled(!(item.flags & MF_GRAYED));
    }
}

QMenuBar* QtWindowHost::QtMenuBarOf(WindowHandle window) {
    auto r = Find(window);
    auto* top = r ? qobject_cast<QMainWindow*>(Gui(r).widget.data()) : nullptr;
    return top ? top->menuBar() : nullptr;
}

void QtWindowHost::ApplyMenuBar(WindowHandle window) {
    auto r = Find(window);
    auto* top = r ? qobject_cast<QMainWindow*>(Gui(r).widget.data()) : nullptr;
    if (!top) return;
    QMenuBar* bar = top->menuBar();
    for (auto& c : barConnections_[window]) QObject::disconnect(c);
    barConnections_[window].clear();
    const MenuHandle menu = r->menu;
    MenuModel::Menu m;
    if (!menu || !menus_.Snapshot(menu, &m)) {
        bar->clear();
        bar->setVisible(false);
        return;
    }
    bar->clear();
    int position = 0;
    for (const MenuItemInfo& item : m.items) {
        const int here = position++;
        if (item.flags & MF_SEPARATOR) {
            bar->addSeparator();
        } else if (QMenu* sub = item.submenu ? QtMenuOf(item.submenu) : nullptr) {
            sub->setTitle(ItemText(item));
            bar->addMenu(sub);
            const MenuHandle subHandle = item.submenu;
            barConnections_[window].push_back(QObject::connect(
                sub, &QMenu::aboutToShow, bar, [this, window, menu, subHandle, here] {
                    menuTarget_ = window;
                    UserMenuOpened(window, menu, subHandle, here);
                }));
        } else {
            QAction* a = bar->addAction(ItemText(item));
            a->setEnabled(!(item.flags & MF_GRAYED) && !item.submenu);
            const int id = item.id;
            if (!item.submenu)
                QObject::connect(a, &QAction::triggered, a,
                                 [this, window, id] { UserMenuCommand(window, id, true); });
        }
    }
    bar->setVisible(true);
}

void QtWindowHost::ShowPopup(MenuHandle menu, std::uint32_t flags, QPoint at, WindowHandle window) {
    QMenu* qm = QtMenuOf(menu);
    if (!qm) return;
    menuTarget_ = window;
    const int width = qm->sizeHint().width();
    if (flags & TPM_CENTERALIGN)
        at.rx() -= width / 2;
    else if (flags & TPM_RIGHTALIGN)
        at.rx() -= width;
    qm->popup(at);
}

void QtHostView::PopupShown(MenuHandle menu, Point at, WindowHandle window, std::uint32_t flags) {
    PostToGui([this, menu, flags, at, window] {
        host_.ShowPopup(menu, flags, QPoint(at.x, at.y), window);
    });
}

}  // namespace kivo::platform::qt
