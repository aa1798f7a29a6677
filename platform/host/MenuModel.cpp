#include "platform/host/MenuModel.h"

namespace kivo::platform::host {
namespace {

constexpr int kMaxDepth = 16;  // menus nest a few levels; a cycle stops here

MenuItemInfo FromResource(const MenuItem& r) {
    MenuItemInfo item;
    item.text = r.text ? r.text : "";
    item.id = r.id;
    if (r.flags & kMenuSeparator) item.flags |= MF_SEPARATOR;
    if (r.flags & kMenuChecked) item.flags |= MF_CHECKED;
    if (r.flags & kMenuGrayed) item.flags |= MF_GRAYED;
    return item;
}

}  // namespace

MenuModel::MenuModel(std::function<const MenuTemplate*(int)> templates)
    : templates_(std::move(templates)) {}

void MenuModel::SetTemplates(std::function<const MenuTemplate*(int)> templates) {
    std::lock_guard lock(mutex_);
    templates_ = std::move(templates);
}

void MenuModel::SetChangeHandler(std::function<void(MenuHandle)> handler) {
    std::lock_guard lock(mutex_);
    onChange_ = std::move(handler);
}

void MenuModel::Changed(MenuHandle menu) {
    std::function<void(MenuHandle)> handler;
    {
        std::lock_guard lock(mutex_);
        handler = onChange_;
    }
    if (handler) handler(menu);
}

MenuHandle MenuModel::Create(bool bar) {
    std::lock_guard lock(mutex_);
    const MenuHandle h = next_++;
    menus_[h].bar = bar;
    return h;
}

MenuHandle MenuModel::Load(int resourceId) {
    std::function<const MenuTemplate*(int)> templates;
    {
        std::lock_guard lock(mutex_);
        templates = templates_;
    }
    const MenuTemplate* t = templates ? templates(resourceId) : nullptr;
    if (!t) return 0;
    std::function<MenuHandle(std::span<const MenuItem>, bool, int)> build =
        [&](std::span<const MenuItem> items, bool bar, int depth) -> MenuHandle {
        const MenuHandle h = Create(bar);
        for (const MenuItem& r : items) {
            MenuItemInfo item = FromResource(r);
            if (!r.popup.empty() && depth < kMaxDepth) {
                item.flags |= MF_POPUP;
                item.submenu = build(r.popup, false, depth + 1);
            }
            std::lock_guard lock(mutex_);
            menus_[h].items.push_back(std::move(item));
        }
        return h;
    };
    return build(t->items, true, 0);
}

bool MenuModel::ReferencedLocked(MenuHandle submenu) const {
    for (const auto& [h, m] : menus_)
        for (const MenuItemInfo& item : m.items)
            if (item.submenu == submenu) return true;
    return false;
}

void MenuModel::DestroyLocked(MenuHandle menu, std::vector<MenuHandle>* gone) {
    auto it = menus_.find(menu);
    if (it == menus_.end()) return;
    std::vector<MenuHandle> subs;
    for (const MenuItemInfo& item : it->second.items)
        if (item.submenu) subs.push_back(item.submenu);
    menus_.erase(it);
    gone->push_back(menu);
    for (MenuHandle sub : subs)
        if (!ReferencedLocked(sub)) DestroyLocked(sub, gone);
}

bool MenuModel::Destroy(MenuHandle menu) {
    std::vector<MenuHandle> gone;
    {
        std::lock_guard lock(mutex_);
        if (!menus_.count(menu)) return false;
        DestroyLocked(menu, &gone);
    }
    for (MenuHandle h : gone) Changed(h);
    return true;
}

bool MenuModel::Exists(MenuHandle menu) const {
    std::lock_guard lock(mutex_);
    return menus_.count(menu) != 0;
}

int MenuModel::Count(MenuHandle menu) const {
    std::lock_guard lock(mutex_);
    auto it = menus_.find(menu);
    return it == menus_.end() ? -1 : static_cast<int>(it->second.items.size());
}

bool MenuModel::ItemAt(MenuHandle menu, int position, MenuItemInfo* item) const {
    std::lock_guard lock(mutex_);
    const MenuItemInfo* found = FindLocked(menu, position, true);
    if (!found) return false;
    if (item) *item = *found;
    return true;
}

bool MenuModel::Insert(MenuHandle menu, int position, const MenuItemInfo& item) {
    {
        std::lock_guard lock(mutex_);
        auto it = menus_.find(menu);
        if (it == menus_.end()) return false;
        if (item.submenu && (item.submenu == menu || !menus_.count(item.submenu))) return false;
        auto& items = it->second.items;
        MenuItemInfo copy = item;
        if (copy.submenu) copy.flags |= MF_POPUP;
        if (position < 0 || position >= static_cast<int>(items.size()))
            items.push_back(std::move(copy));
        else
            items.insert(items.begin() + position, std::move(copy));
    }
    Changed(menu);
    return true;
}

MenuItemInfo* MenuModel::FindLocked(MenuHandle menu, int item, bool byPosition, MenuHandle* owner) {
    std::function<MenuItemInfo*(MenuHandle, int)> search = [&](MenuHandle h,
                                                               int depth) -> MenuItemInfo* {
        auto it = menus_.find(h);
        if (it == menus_.end() || depth > kMaxDepth) return nullptr;
        auto& items = it->second.items;
        if (byPosition) {
            if (item < 0 || item >= static_cast<int>(items.size())) return nullptr;
            if (owner) *owner = h;
            return &items[static_cast<std::size_t>(item)];
        }
        for (MenuItemInfo& i : items) {
            if (!(i.flags & MF_SEPARATOR) && !i.submenu && i.id == item) {
                if (owner) *owner = h;
                return &i;
            }
        }
        // Items that own a submenu also match their id, after the plain commands.
        for (MenuItemInfo& i : items) {
            if (i.submenu && i.id == item && item != 0) {
                if (owner) *owner = h;
                return &i;
            }
        }
        for (MenuItemInfo& i : items) {
            if (i.submenu)
                if (MenuItemInfo* found = search(i.submenu, depth + 1)) return found;
        }
        return nullptr;
    };
    return search(menu, 0);
}

const MenuItemInfo* MenuModel::FindLocked(MenuHandle menu, int item, bool byPosition) const {
    return const_cast<MenuModel*>(this)->FindLocked(menu, item, byPosition, nullptr);
}

bool MenuModel::Remove(MenuHandle menu, int item, bool byPosition) {
    MenuHandle owner = 0;
    {
        std::lock_guard lock(mutex_);
        MenuItemInfo* found = FindLocked(menu, item, byPosition, &owner);
        if (!found) return false;
        auto& items = menus_[owner].items;
        items.erase(items.begin() + (found - items.data()));
    }
    Changed(owner);
    return true;
}

MenuHandle MenuModel::SubMenu(MenuHandle menu, int position) const {
    std::lock_guard lock(mutex_);
    const MenuItemInfo* found = FindLocked(menu, position, true);
    return found ? found->submenu : 0;
}

int MenuModel::ItemId(MenuHandle menu, int position) const {
    std::lock_guard lock(mutex_);
    const MenuItemInfo* found = FindLocked(menu, position, true);
    if (!found) return -1;
    return found->submenu ? -1 : found->id;
}

int MenuModel::Check(MenuHandle menu, int item, bool byPosition, bool checked) {
    MenuHandle owner = 0;
    int previous;
    {
        std::lock_guard lock(mutex_);
        MenuItemInfo* found = FindLocked(menu, item, byPosition, &owner);
        if (!found) return -1;
        previous = (found->flags & MF_CHECKED) ? static_cast<int>(MF_CHECKED)
                                               : static_cast<int>(MF_UNCHECKED);
        if (checked)
            found->flags |= MF_CHECKED;
        else
            found->flags &= ~MF_CHECKED;
        if ((previous != 0) == checked) return previous;
    }
    Changed(owner);
    return previous;
}

int MenuModel::Grey(MenuHandle menu, int item, bool byPosition, bool grayed) {
    MenuHandle owner = 0;
    int previous;
    {
        std::lock_guard lock(mutex_);
        MenuItemInfo* found = FindLocked(menu, item, byPosition, &owner);
        if (!found) return -1;
        previous =
            (found->flags & MF_GRAYED) ? static_cast<int>(MF_GRAYED) : static_cast<int>(MF_ENABLED);
        if (grayed)
            found->flags |= MF_GRAYED;
        else
            found->flags &= ~MF_GRAYED;
        if ((previous != 0) == grayed) return previous;
    }
    Changed(owner);
    return previous;
}

bool MenuModel::Text(MenuHandle menu, int item, bool byPosition, std::string* text) const {
    std::lock_guard lock(mutex_);
    const MenuItemInfo* found = FindLocked(menu, item, byPosition);
    if (!found) return false;
    if (text) *text = found->text;
    return true;
}

bool MenuModel::SetSubMenu(MenuHandle menu, int commandId, MenuHandle submenu) {
    MenuHandle owner = 0;
    {
        std::lock_guard lock(mutex_);
        if (submenu && !menus_.count(submenu)) return false;
        MenuItemInfo* found = FindLocked(menu, commandId, false, &owner);
        if (!found || owner == submenu) return false;
        found->submenu = submenu;
        if (submenu)
            found->flags |= MF_POPUP;
        else
            found->flags &= ~MF_POPUP;
    }
    Changed(owner);
    return true;
}

bool MenuModel::Snapshot(MenuHandle menu, Menu* out) const {
    std::lock_guard lock(mutex_);
    auto it = menus_.find(menu);
    if (it == menus_.end()) return false;
    *out = it->second;
    return true;
}

}  // namespace kivo::platform::host
