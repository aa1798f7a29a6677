// What every window host backend does alike: the program's resource tables (dialog templates,
// menus, accelerator tables), the menu model and the menu calls on it, dropped files, the cursor
// clip and the cursor handles, and dialog numbers read and written through a backend's control
// text.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/WindowHost.h"
#include "platform/host/MenuModel.h"

namespace kivo::platform::host {

class HostCommon : public WindowHost {
  public:
    void SetResources(const ResourceTables& tables) override;
    // A dialog template found before the program's own (kept by the caller for the host's life).
    void AddDialogTemplate(const DialogTemplate* dialogTemplate);
    AcceleratorHandle LoadAccelerators(int resourceId) override;

    MenuHandle LoadMenu(int resourceId) override;
    MenuHandle CreateMenu() override;
    MenuHandle CreatePopupMenu() override;
    bool DestroyMenu(MenuHandle menu) override;
    bool IsMenu(MenuHandle menu) override;
    int GetMenuItemCount(MenuHandle menu) override;
    bool GetMenuItemInfo(MenuHandle menu, int position, MenuItemInfo* item) override;
    bool InsertMenuItem(MenuHandle menu, int position, const MenuItemInfo& item) override;
    bool AppendMenu(MenuHandle menu, std::uint32_t flags, int idOrSubmenu,
                    const char* text) override;
    bool RemoveMenu(MenuHandle menu, int item, std::uint32_t flags) override;
    MenuHandle GetSubMenu(MenuHandle menu, int position) override;
    int GetMenuItemID(MenuHandle menu, int position) override;
    int CheckMenuItem(MenuHandle menu, int item, std::uint32_t flags) override;
    int EnableMenuItem(MenuHandle menu, int item, std::uint32_t flags) override;
    bool GetMenuString(MenuHandle menu, int item, std::uint32_t flags, std::string* text) override;
    bool SetMenuItemSubMenu(MenuHandle menu, int commandId, MenuHandle submenu) override;

    std::int32_t GetDlgItemInt(WindowHandle dialog, int id, bool* ok, bool isSigned) override;
    bool SetDlgItemInt(WindowHandle dialog, int id, std::int32_t value, bool isSigned) override;

    int DragQueryFileCount(DropHandle drop) override;
    bool DragQueryFile(DropHandle drop, int index, std::string* path) override;
    void DragFinish(DropHandle drop) override;

    bool ClipCursor(const Rect* rect) override;
    // The screen rectangle the pointer is confined to, if any.
    std::optional<Rect> CursorClip();
    CursorHandle LoadCursor(int resourceId) override;

    // The base name of an icon resource's images, or null; the program's own icon (0: none).
    const char* IconImage(int resourceId);
    int ProgramIcon();
    // The image of a cursor LoadCursor made from a resource; null for the arrow or no cursor.
    const CursorImage* CursorImageOf(CursorHandle cursor);

  protected:
    // The template of a dialog, or null.
    const DialogTemplate* DialogTemplateFor(int templateId);
    bool IsAcceleratorTable(AcceleratorHandle table);
    // The command of a key with modifiers (kAccelControl ...) in a loaded table, or -1.
    int AcceleratorCommand(AcceleratorHandle table, std::uint32_t vk, std::uint32_t modifiers);

    static constexpr CursorHandle kArrowCursor = 1;
    // A cursor resource's handle is its id above this.
    static constexpr CursorHandle kFirstResourceCursor = 0x100;

    // Keeps dropped files for DragQueryFile until DragFinish; the drop's handle.
    DropHandle AddDrop(std::vector<std::string> paths);

    MenuModel menus_;

  private:
    std::mutex mutex_;  // guards the tables below
    ResourceTables tables_;
    std::unordered_map<int, const DialogTemplate*> extraTemplates_;
    std::unordered_map<AcceleratorHandle, std::vector<Accelerator>> accelerators_;
    std::unordered_map<DropHandle, std::vector<std::string>> drops_;
    DropHandle nextDrop_ = 1;
    std::optional<Rect> clip_;
};

}  // namespace kivo::platform::host
