// The program's ids by name: its resources, the commands of the game menu (and the thread
// commands), and the controls of each dialog. The resource tables, the game and the tests use
// these names; no other file spells the numbers.
//
// Command ids are plain int constants rather than an enum class: they travel as ints through the
// window host (menu items, accelerators, the low word of WM_COMMAND's wParam), and the quick-load
// and example entries are ranges computed from them, so an enum would need a cast at every table
// row, switch and post.
#pragma once

namespace kivo {

// Resource ids: menus, accelerator tables, dialog templates and icons.
namespace resources {
inline constexpr int kProgramIcon = 101;
inline constexpr int kGameMenu = 102;
inline constexpr int kAboutDialog = 103;
inline constexpr int kAccelerators = 105;
inline constexpr int kCountDialog = 106;
inline constexpr int kCalibrationNotice = 107;
inline constexpr int kToolboxDialog = 111;
inline constexpr int kLinkIcon = 115;
inline constexpr int kLinkCursor = 116;
inline constexpr int kInstallDialog = 117;
inline constexpr int kColoursDialog = 118;
}  // namespace resources

// Controls, per dialog. kOk and kCancel are the window host's IDOK and IDCANCEL.
namespace control {
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;

namespace about {
inline constexpr int kOk = control::kOk;
inline constexpr int kVersionText = 1001;
inline constexpr int kDateText = 1002;
inline constexpr int kHelpButton = 1005;
inline constexpr int kLinkIcon = 1030;
inline constexpr int kLinkText = 1031;
}  // namespace about

namespace count {
inline constexpr int kNumberEdit = 1006;
inline constexpr int kCalibrateBox = 1007;
inline constexpr int kOk = 1008;
inline constexpr int kCancel = control::kCancel;
inline constexpr int kNumberLabel = 1009;
inline constexpr int kNormalRadio = 1035;
inline constexpr int kLightRadio = 1036;
inline constexpr int kMixedRadio = 1037;
inline constexpr int kKindLabel = 1038;
}  // namespace count

namespace toolbox {
inline constexpr int kSizeBox = 1012;
inline constexpr int kCap = 1014;
inline constexpr int kLeftPump = 1015;
inline constexpr int kRightPump = 1016;
inline constexpr int kUpPump = 1017;
inline constexpr int kLine = 1018;
inline constexpr int kFilter = 1019;
inline constexpr int kNormalFilter = 1020;
inline constexpr int kLightFilter = 1021;
inline constexpr int kDensBox = 1039;
inline constexpr int kFilterBox = 1040;
inline constexpr int kPauseBox = 1045;
inline constexpr int kPour = 1046;
inline constexpr int kDrain = 1047;
}  // namespace toolbox

namespace install {
inline constexpr int kOk = control::kOk;
inline constexpr int kCancel = control::kCancel;
inline constexpr int kStartMenuBox = 1032;
inline constexpr int kDesktopBox = 1033;
inline constexpr int kPlayNowBox = 1034;
}  // namespace install

namespace colours {
inline constexpr int kNormalRadio = 1040;
inline constexpr int kLightRadio = 1041;
inline constexpr int kPictureFrame = 1042;
inline constexpr int kOk = 1043;
inline constexpr int kCancel = control::kCancel;
inline constexpr int kDefaultButton = 1044;
}  // namespace colours
}  // namespace control

// Commands: the items of the game menu (File, Edit, Options, Preferences, Help), which the
// accelerators and the context menu send too, and the commands posted to the game thread.
namespace command {
// File
inline constexpr int kNewGame = 40016;
inline constexpr int kLoadGame = 40012;  // also the thread command that loads the start file
inline constexpr int kSaveGame = 40013;
inline constexpr int kExportPicture = 40041;
inline constexpr int kCloseGame = 40019;
inline constexpr int kQuickLoad = 40023;  // the item whose submenu lists the game files
inline constexpr int kExamples = 40032;   // the item whose submenu lists the example games
inline constexpr int kQuit = 40001;
// Edit
inline constexpr int kUndo = 40050;
inline constexpr int kRedo = 40051;
// Options
inline constexpr int kPauseGame = 40018;
inline constexpr int kStepOneFrame = 40040;
inline constexpr int kDoubleSize = 40003;
inline constexpr int kFullScreen = 40010;
inline constexpr int kLiquidDensities = 40011;
inline constexpr int kFilter = 40024;
inline constexpr int kExpandTo800x600 = 40007;  // "Expand screen area to ..."
inline constexpr int kExpandTo1024x768 = 40008;
inline constexpr int kExpandTo1280x1024 = 40017;
inline constexpr int kExpandTo1600x1200 = 40015;
inline constexpr int kChangeMoleculeCount = 40020;
// Preferences
inline constexpr int kMoleculeColours = 40025;
inline constexpr int kGdiBlittingOnly = 40027;
// Help
inline constexpr int kHelpContents = 40014;
inline constexpr int kAbout = 40002;

// The entries of the quick-load submenu count down from kFirstQuickLoad (every id at or below
// it is one); those of the examples submenu count up from kFirstExample, at most kMaxExamples.
inline constexpr int kFirstQuickLoad = 39999;
inline constexpr int kFirstExample = 40100;
inline constexpr int kMaxExamples = 100;

// Thread commands posted by the modeless dialogs when they close (the id of their OK button;
// lParam 1 for OK in the count dialog, the chosen colour indices in the colours dialog).
inline constexpr int kCountDialogClosed = control::count::kOk;
inline constexpr int kColoursDialogClosed = control::colours::kOk;
}  // namespace command

}  // namespace kivo
