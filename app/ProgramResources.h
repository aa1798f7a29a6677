// The program's resource tables as the window host looks them up: the game menu, the
// accelerator table, the dialog templates, the icons and the cursor.
#pragma once

#include "platform/host/Templates.h"
#include "resources/Ids.h"
#include "resources/Resources.h"

namespace kivo {

inline platform::ResourceTables ProgramResources() {
    platform::ResourceTables tables;
    tables.dialog = resources::FindDialog;
    tables.menu = resources::FindMenu;
    tables.accelerators = resources::FindAccelerators;
    tables.icon = resources::FindIcon;
    tables.cursor = resources::FindCursor;
    tables.programIcon = resources::kProgramIcon;
    return tables;
}

}  // namespace kivo
