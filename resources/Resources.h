// The program's resources as data: the game menu, the accelerator table and the dialog templates.
// The window host builds real menus and dialogs from these tables.
#pragma once

#include "platform/host/Templates.h"

namespace kivo::resources {

// The shapes of the tables are the platform's (platform/host/Templates.h).
using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;
using platform::MenuItem;
using platform::MenuTemplate;
using platform::Accelerator;
using platform::AcceleratorTable;
using platform::kTabStop;
using platform::kDigitsOnly;
using platform::kCentred;
using platform::kBorder;
using platform::kAutoHScroll;
using platform::kGroupStart;
using platform::kNotify;
using platform::kSunken;
using platform::kRightAligned;
using platform::kRealSizeImage;
using platform::kDlgVisible;
using platform::kDlgCaption;
using platform::kDlgSysMenu;
using platform::kDlgModalFrame;
using platform::kDlgToolWindow;
using platform::kDlgCentred;
using platform::kDlgThinBorder;
using platform::kDlgForeground;
using platform::kMenuSeparator;
using platform::kMenuChecked;
using platform::kMenuGrayed;
using platform::kAccelControl;
using platform::kAccelShift;
using platform::kAccelAlt;
using platform::kNoControlId;

// Null when the program has no resource of that id.
const DialogTemplate* FindDialog(int id);
const MenuTemplate* FindMenu(int id);
const AcceleratorTable* FindAccelerators(int id);

}  // namespace kivo::resources
