// The program's resources as data: the game menu, the accelerator table and the dialog templates.
// The window host builds real menus and dialogs from these tables.
#pragma once

#include "platform/host/Templates.h"

namespace kivo::resources {

// The shapes of the tables are the platform's (platform/host/Templates.h).
using platform::Accelerator;
using platform::AcceleratorTable;
using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;
using platform::kAccelAlt;
using platform::kAccelControl;
using platform::kAccelShift;
using platform::kAutoHScroll;
using platform::kBorder;
using platform::kCentred;
using platform::kDigitsOnly;
using platform::kDlgCaption;
using platform::kDlgCentred;
using platform::kDlgForeground;
using platform::kDlgModalFrame;
using platform::kDlgSysMenu;
using platform::kDlgThinBorder;
using platform::kDlgToolWindow;
using platform::kDlgVisible;
using platform::kGroupStart;
using platform::kMenuChecked;
using platform::kMenuGrayed;
using platform::kMenuSeparator;
using platform::kNoControlId;
using platform::kNotify;
using platform::kRealSizeImage;
using platform::kRightAligned;
using platform::kSunken;
using platform::kTabStop;
using platform::MenuItem;
using platform::MenuTemplate;

// Null when the program has no resource of that id.
const DialogTemplate* FindDialog(int id);
const MenuTemplate* FindMenu(int id);
const AcceleratorTable* FindAccelerators(int id);
// The base name of an icon's images, and a cursor's image with its hot spot.
const char* FindIcon(int id);
const platform::CursorImage* FindCursor(int id);

}  // namespace kivo::resources
