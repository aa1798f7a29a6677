#include "platform/host/HostCommon.h"

#include "platform/host/DialogUnits.h"
#include "platform/host/WindowModel.h"

namespace kivo::platform::host {

// ---- Resources ------------------------------------------------------------------------------

void HostCommon::SetResources(const ResourceTables& tables) {
    {
        std::lock_guard lock(mutex_);
        tables_ = tables;
    }
    menus_.SetTemplates(tables.menu);
}

void HostCommon::AddDialogTemplate(const DialogTemplate* t) {
    std::lock_guard lock(mutex_);
    if (t) extraTemplates_[t->id] = t;
}

const DialogTemplate* HostCommon::DialogTemplateFor(int templateId) {
    std::lock_guard lock(mutex_);
    auto it = extraTemplates_.find(templateId);
    if (it != extraTemplates_.end()) return it->second;
    return tables_.dialog ? tables_.dialog(templateId) : nullptr;
}

AcceleratorHandle HostCommon::LoadAccelerators(int resourceId) {
    std::lock_guard lock(mutex_);
    const AcceleratorTable* t = tables_.accelerators ? tables_.accelerators(resourceId) : nullptr;
    if (!t) return 0;
    const AcceleratorHandle h = 0x20000 + static_cast<AcceleratorHandle>(resourceId);
    accelerators_[h].assign(t->entries.begin(), t->entries.end());
    return h;
}

bool HostCommon::IsAcceleratorTable(AcceleratorHandle table) {
    std::lock_guard lock(mutex_);
    return accelerators_.count(table) != 0;
}

int HostCommon::AcceleratorCommand(AcceleratorHandle table, std::uint32_t vk,
                                   std::uint32_t modifiers) {
    std::lock_guard lock(mutex_);
    auto it = accelerators_.find(table);
    return it == accelerators_.end() ? -1 : FindAccelerator(it->second, vk, modifiers);
}

// ---- Menus ----------------------------------------------------------------------------------

MenuHandle HostCommon::LoadMenu(int resourceId) {
    return menus_.Load(resourceId);
}
MenuHandle HostCommon::CreateMenu() {
    return menus_.Create(true);
}
MenuHandle HostCommon::CreatePopupMenu() {
    return menus_.Create(false);
}
bool HostCommon::DestroyMenu(MenuHandle menu) {
    return menus_.Destroy(menu);
}
bool HostCommon::IsMenu(MenuHandle menu) {
    return menus_.Exists(menu);
}
int HostCommon::GetMenuItemCount(MenuHandle menu) {
    return menus_.Count(menu);
}
bool HostCommon::GetMenuItemInfo(MenuHandle menu, int position, MenuItemInfo* item) {
    return menus_.ItemAt(menu, position, item);
}
bool HostCommon::InsertMenuItem(MenuHandle menu, int position, const MenuItemInfo& item) {
    return menus_.Insert(menu, position, item);
}

bool HostCommon::AppendMenu(MenuHandle menu, std::uint32_t flags, int idOrSubmenu,
                            const char* text) {
    MenuItemInfo item;
    item.flags = flags & (MF_SEPARATOR | MF_CHECKED | MF_GRAYED | MF_POPUP);
    if (flags & MF_POPUP)
        item.submenu = static_cast<MenuHandle>(idOrSubmenu);
    else
        item.id = idOrSubmenu;
    item.text = text ? text : "";
    return menus_.Insert(menu, -1, item);
}

bool HostCommon::RemoveMenu(MenuHandle menu, int item, std::uint32_t flags) {
    return menus_.Remove(menu, item, (flags & MF_BYPOSITION) != 0);
}
MenuHandle HostCommon::GetSubMenu(MenuHandle menu, int position) {
    return menus_.SubMenu(menu, position);
}
int HostCommon::GetMenuItemID(MenuHandle menu, int position) {
    return menus_.ItemId(menu, position);
}
int HostCommon::CheckMenuItem(MenuHandle menu, int item, std::uint32_t flags) {
    return menus_.Check(menu, item, (flags & MF_BYPOSITION) != 0, (flags & MF_CHECKED) != 0);
}
int HostCommon::EnableMenuItem(MenuHandle menu, int item, std::uint32_t flags) {
    return menus_.Grey(menu, item, (flags & MF_BYPOSITION) != 0, (flags & MF_GRAYED) != 0);
}
bool HostCommon::GetMenuString(MenuHandle menu, int item, std::uint32_t flags, std::string* text) {
    return menus_.Text(menu, item, (flags & MF_BYPOSITION) != 0, text);
}
bool HostCommon::SetMenuItemSubMenu(MenuHandle menu, int commandId, MenuHandle submenu) {
    return menus_.SetSubMenu(menu, commandId, submenu);
}

// ---- Dialog numbers -------------------------------------------------------------------------

std::int32_t HostCommon::GetDlgItemInt(WindowHandle dialog, int id, bool* ok, bool isSigned) {
    std::string text;
    if (!GetDlgItemText(dialog, id, &text)) {
        if (ok) *ok = false;
        return 0;
    }
    return ParseDialogInt(text, isSigned, ok);
}

bool HostCommon::SetDlgItemInt(WindowHandle dialog, int id, std::int32_t value, bool isSigned) {
    const std::string text =
        isSigned ? std::to_string(value) : std::to_string(static_cast<std::uint32_t>(value));
    return SetDlgItemText(dialog, id, text.c_str());
}

// ---- Drops and the cursor -------------------------------------------------------------------

DropHandle HostCommon::AddDrop(std::vector<std::string> paths) {
    std::lock_guard lock(mutex_);
    const DropHandle handle = nextDrop_++;
    drops_[handle] = std::move(paths);
    return handle;
}

int HostCommon::DragQueryFileCount(DropHandle drop) {
    std::lock_guard lock(mutex_);
    auto it = drops_.find(drop);
    return it == drops_.end() ? 0 : static_cast<int>(it->second.size());
}

bool HostCommon::DragQueryFile(DropHandle drop, int index, std::string* path) {
    std::lock_guard lock(mutex_);
    auto it = drops_.find(drop);
    if (it == drops_.end() || index < 0 || index >= static_cast<int>(it->second.size()))
        return false;
    if (path) *path = it->second[static_cast<std::size_t>(index)];
    return true;
}

void HostCommon::DragFinish(DropHandle drop) {
    std::lock_guard lock(mutex_);
    drops_.erase(drop);
}

bool HostCommon::ClipCursor(const Rect* rect) {
    std::lock_guard lock(mutex_);
    if (rect && rect->right > rect->left && rect->bottom > rect->top)
        clip_ = *rect;
    else
        clip_.reset();
    return true;
}

std::optional<Rect> HostCommon::CursorClip() {
    std::lock_guard lock(mutex_);
    return clip_;
}

CursorHandle HostCommon::LoadCursor(int resourceId) {
    if (resourceId == IDC_ARROW) return kArrowCursor;
    if (resourceId <= 0 || resourceId > 0xFFFF) return 0;
    std::lock_guard lock(mutex_);
    if (!tables_.cursor || !tables_.cursor(resourceId)) return 0;
    return kFirstResourceCursor + static_cast<CursorHandle>(resourceId);
}

const CursorImage* HostCommon::CursorImageOf(CursorHandle cursor) {
    if (cursor <= kFirstResourceCursor) return nullptr;
    std::lock_guard lock(mutex_);
    return tables_.cursor ? tables_.cursor(static_cast<int>(cursor - kFirstResourceCursor))
                          : nullptr;
}

const char* HostCommon::IconImage(int resourceId) {
    std::lock_guard lock(mutex_);
    return tables_.icon ? tables_.icon(resourceId) : nullptr;
}

int HostCommon::ProgramIcon() {
    std::lock_guard lock(mutex_);
    return tables_.programIcon;
}

}  // namespace kivo::platform::host
