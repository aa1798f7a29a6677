// The program's resource tables as the window host looks them up: the game menu, the
// accelerator table and the dialog templates.
#pragma once

#include "platform/host/Templates.h"
#include "resources/Resources.h"

namespace kivo {

inline platform::ResourceTables ProgramResources() {
    platform::ResourceTables tables;
    tables.dialog = resources::FindDialog;
    tables.menu = resources::FindMenu;
    tables.accelerators = resources::FindAccelerators;
    return tables;
}

}  // namespace kivo
