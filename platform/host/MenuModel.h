// The menus as data, shared by every thread: game threads change them, the GUI thread shows
// them. A menu can be the submenu of several items (the context menu shares the bar's popups).
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/WindowHost.h"
#include "platform/host/Templates.h"

namespace kivo::platform::host {

class MenuModel {
  public:
    // templates finds the menu resources Load builds from (none: Load finds nothing).
    explicit MenuModel(std::function<const MenuTemplate*(int)> templates = {});
    void SetTemplates(std::function<const MenuTemplate*(int)> templates);

    struct Menu {
        bool bar = false;
        std::vector<MenuItemInfo> items;
    };

    // Called after every change with the menu changed (outside the lock).
    void SetChangeHandler(std::function<void(MenuHandle)> handler);

    MenuHandle Create(bool bar);
    // From a menu resource: a bar whose popups are new menus. 0 when there is no such resource.
    MenuHandle Load(int resourceId);
    // Destroys the menu and, recursively, the submenus no other live menu refers to.
    bool Destroy(MenuHandle menu);
    bool Exists(MenuHandle menu) const;

    int Count(MenuHandle menu) const;
    bool ItemAt(MenuHandle menu, int position, MenuItemInfo* item) const;
    bool Insert(MenuHandle menu, int position, const MenuItemInfo& item);  // -1 appends
    bool Remove(MenuHandle menu, int item, bool byPosition);
    MenuHandle SubMenu(MenuHandle menu, int position) const;
    int ItemId(MenuHandle menu, int position) const;
    // Previous check state (MF_CHECKED/MF_UNCHECKED) or -1.
    int Check(MenuHandle menu, int item, bool byPosition, bool checked);
    // Previous state (MF_GRAYED/MF_ENABLED) or -1.
    int Grey(MenuHandle menu, int item, bool byPosition, bool grayed);
    bool Text(MenuHandle menu, int item, bool byPosition, std::string* text) const;
    bool SetSubMenu(MenuHandle menu, int commandId, MenuHandle submenu);

    // A copy of a menu for showing it.
    bool Snapshot(MenuHandle menu, Menu* out) const;

  private:
    // The item by command id (depth first through submenus) or by position; the lock is held.
    MenuItemInfo* FindLocked(MenuHandle menu, int item, bool byPosition, MenuHandle* owner);
    const MenuItemInfo* FindLocked(MenuHandle menu, int item, bool byPosition) const;
    bool ReferencedLocked(MenuHandle submenu) const;
    void DestroyLocked(MenuHandle menu, std::vector<MenuHandle>* gone);
    void Changed(MenuHandle menu);

    mutable std::mutex mutex_;
    std::unordered_map<MenuHandle, Menu> menus_;
    MenuHandle next_ = 0x1000;
    std::function<void(MenuHandle)> onChange_;
    std::function<const MenuTemplate*(int)> templates_;
};

}  // namespace kivo::platform::host
