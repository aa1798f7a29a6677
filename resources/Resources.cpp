// The game menu 102, the accelerator table 105 and the dialog templates 103, 106, 107, 111, 117
// and 118. Positions and sizes are dialog units; controls are listed in template order.
#include "resources/Resources.h"

#include <array>

namespace kivo::resources {
namespace {

using CK = ControlKind;

// ---- Menu 102 -----------------------------------------------------------------------------

constexpr MenuItem kSeparator{"", 0, kMenuSeparator, {}};

constexpr MenuItem kFileItems[] = {
    {"New Game\tCtrl+N", 40016, 0, {}},
    {"Load Game\tCtrl+L", 40012, 0, {}},
    {"Save Game\tCtrl+S", 40013, 0, {}},
    {"Export Picture ...\tCtrl+E", 40041, 0, {}},
    {"Close Game\tCtrl+X", 40019, 0, {}},
    kSeparator,
    // The game makes its list of game files the submenu of this item when it starts.
    {"Quick load", 40023, 0, {}},
    // ... and the list of example games, found beside the program, the submenu of this one.
    {"Examples", 40032, 0, {}},
    {"Quit\tCtrl+Q", 40001, 0, {}},
};

constexpr MenuItem kExpandItems[] = {
    {"800x600", 40007, 0, {}},
    {"1024x768", 40008, 0, {}},
    {"1280x1024", 40017, 0, {}},
    {"1600x1200", 40015, 0, {}},
};

constexpr MenuItem kEditItems[] = {
    {"Undo\tCtrl+Z", 40050, 0, {}},
    {"Redo\tCtrl+Y", 40051, 0, {}},
};

constexpr MenuItem kOptionsItems[] = {
    {"Pause Game\tP", 40018, 0, {}},
    {"Step One Frame\t.", 40040, 0, {}},
    {"Double Size\tD", 40003, 0, {}},
    {"Full Screen\tAlt+Enter", 40010, 0, {}},
    {"Liquid Densities\tL", 40011, 0, {}},
    {"Filter\tSpace", 40024, 0, {}},
    kSeparator,
    {"Expand screen area to ...", 0, 0, kExpandItems},
    {"Change no of molecules ...\tCtrl+M", 40020, 0, {}},
};

constexpr MenuItem kPreferencesItems[] = {
    {"Molecule colours ...\tCtrl-P", 40025, 0, {}},
    {"Use GDI Blitting only", 40027, 0, {}},
};

constexpr MenuItem kHelpItems[] = {
    {"Contents\tF1", 40014, 0, {}},
    kSeparator,
    {"About Kivo ...", 40002, 0, {}},
};

constexpr MenuItem kGameMenuBar[] = {
    {"File", 0, 0, kFileItems},       {"Edit", 0, 0, kEditItems},
    {"Options", 0, 0, kOptionsItems}, {"Preferences", 0, 0, kPreferencesItems},
    {"Help", 0, 0, kHelpItems},
};

constexpr MenuTemplate kGameMenu{102, kGameMenuBar};

// ---- Accelerators 105 (by virtual key; none highlights the menu) --------------------------

constexpr std::uint32_t kVkReturn = 0x0D;
constexpr std::uint32_t kVkSpace = 0x20;
constexpr std::uint32_t kVkF1 = 0x70;
constexpr std::uint32_t kVkPeriod = 0xBE;  // the "." key

constexpr Accelerator kGameAccelEntries[] = {
    {'D', 0, 40003},
    {'E', kAccelControl, 40041},
    {'L', 0, 40011},
    {'L', kAccelControl, 40012},
    {'M', kAccelControl, 40020},
    {'N', kAccelControl, 40016},
    {'P', 0, 40018},
    {'P', kAccelControl, 40025},
    {'Q', kAccelControl, 40001},
    {'S', kAccelControl, 40013},
    {kVkF1, 0, 40014},
    {kVkReturn, kAccelAlt, 40010},
    {kVkSpace, 0, 40024},
    {kVkPeriod, 0, 40040},
    {'X', kAccelControl, 40019},
    {'Y', kAccelControl, 40051},
    {'Z', kAccelControl, 40050},
    {'Z', kAccelControl | kAccelShift, 40051},
};

constexpr AcceleratorTable kGameAccelerators{105, kGameAccelEntries};

// ---- Dialogs --------------------------------------------------------------------------------

constexpr const char* kSansSerif = "MS Sans Serif";
constexpr std::uint32_t kCaptionedDialog = kDlgCaption | kDlgSysMenu | kDlgModalFrame;

// About box.
constexpr ControlTemplate kAboutControls[] = {
    {1, CK::DefPushButton, "OK", 138, 7, 50, 14, 0},
    {1005, CK::PushButton, "Help", 138, 24, 50, 14, 0},
    {kNoControlId, CK::StaticIcon, "101", 7, 7, 20, 20, kRealSizeImage},
    {kNoControlId, CK::StaticText, "Name:", 32, 7, 30, 8, kRightAligned},
    {kNoControlId, CK::StaticText, "Purpose:", 32, 17, 30, 8, kRightAligned},
    {kNoControlId, CK::StaticText, "Version:", 32, 63, 30, 8, kRightAligned},
    {kNoControlId, CK::StaticText, "Date:", 32, 84, 30, 8, kRightAligned},
    {kNoControlId, CK::StaticText, "Kivo", 64, 7, 70, 9, kSunken | kCentred},
    {kNoControlId, CK::StaticText, "Game based on a cellularly automated fluid", 64, 17, 70, 26,
     kSunken | kCentred},
    {1001, CK::StaticText, "", 64, 63, 70, 9, kSunken | kCentred},
    {1002, CK::StaticText, "", 64, 83, 70, 9, kSunken | kCentred},
    // The two link controls let the mouse through: the dialog itself tracks them.
    {1030, CK::StaticIcon, "115", 151, 53, 20, 20, 0},
    {1031, CK::StaticText, "Click to visit Kivo's website", 140, 74, 45, 17, kCentred},
};

constexpr DialogTemplate kAboutDialog{103, "About Kivo ...", 195, 99, kCaptionedDialog, kSansSerif,
                                      8,   kAboutControls};

// Molecule count.
constexpr ControlTemplate kCountControls[] = {
    {1008, CK::DefPushButton, "OK", 101, 7, 50, 14, kTabStop},
    {2, CK::PushButton, "Cancel", 101, 24, 50, 14, kTabStop},
    {1009, CK::StaticText, "Change the number of molecules to:", 7, 7, 87, 16, 0},
    {1006, CK::Edit, "", 7, 24, 40, 14, kDigitsOnly | kAutoHScroll | kBorder | kTabStop},
    {1007, CK::AutoCheckBox, "Choose value based on this system", 7, 40, 127, 10, kTabStop},
    {1035, CK::AutoRadioButton, "Normal", 61, 64, 38, 10, kGroupStart},
    {1036, CK::AutoRadioButton, "Light", 120, 64, 31, 10, 0},
    {1037, CK::AutoRadioButton, "Mixed", 7, 64, 35, 10, 0},
    {1038, CK::StaticText, "Colour of molecules to add (if any):", 7, 54, 109, 8, kGroupStart},
};

constexpr DialogTemplate kCountDialog{
    106, "Set Number of Molecules ...", 157, 76, kCaptionedDialog, kSansSerif, 8, kCountControls};

// Calibration notice.
constexpr ControlTemplate kCalibrationControls[] = {
    {kNoControlId, CK::StaticText,
     "Please wait and do not disturb the machine while the game calibrates itself for this "
     "specific system configuration and screen resolution ...",
     7, 7, 172, 25, kCentred},
};

constexpr DialogTemplate kCalibrationDialog{
    107,
    "",
    186,
    39,
    kDlgVisible | kDlgThinBorder | kDlgCentred | kDlgForeground,
    "Arial",
    12,
    kCalibrationControls};

// Toolbox: the eight tool buttons and Pour and Drain below them are one radio group.
constexpr std::uint32_t kToolButton = kCentred;

constexpr ControlTemplate kToolboxControls[] = {
    {1012, CK::Edit, "", 1, 83, 32, 12, kDigitsOnly | kCentred | kBorder | kTabStop},
    {1014, CK::PushLikeAutoRadioButton, "Cap", 17, 1, 16, 16, kToolButton | kGroupStart},
    {1015, CK::PushLikeAutoRadioButton, "LP", 17, 33, 16, 16, kToolButton},
    {1016, CK::PushLikeAutoRadioButton, "RP", 17, 49, 16, 16, kToolButton},
    {1017, CK::PushLikeAutoRadioButton, "UP", 17, 17, 16, 16, kToolButton},
    {1018, CK::PushLikeAutoRadioButton, "Line", 1, 1, 16, 16, kToolButton},
    {1019, CK::PushLikeAutoRadioButton, "Filt", 1, 17, 16, 16, kToolButton},
    {1020, CK::PushLikeAutoRadioButton, "NF", 1, 33, 16, 16, kToolButton},
    {1021, CK::PushLikeAutoRadioButton, "LF", 1, 49, 16, 16, kToolButton},
    {1046, CK::PushLikeAutoRadioButton, "Pour", 1, 65, 16, 16, kToolButton},
    {1047, CK::PushLikeAutoRadioButton, "Drain", 17, 65, 16, 16, kToolButton},
    {1039, CK::AutoCheckBox, "Dens", 1, 108, 32, 10, kTabStop | kGroupStart},
    {1040, CK::AutoCheckBox, "Filter", 1, 117, 31, 10, kTabStop},
    {1045, CK::AutoCheckBox, "Pause", 1, 99, 33, 10, kTabStop},
};

constexpr DialogTemplate kToolboxDialog{
    111, "Toolbox",       35, 127, kDlgVisible | kDlgCaption | kDlgToolWindow, kSansSerif,
    8,   kToolboxControls};

// Installation.
constexpr ControlTemplate kInstallControls[] = {
    {1, CK::DefPushButton, "OK", 112, 7, 50, 14, 0},
    {2, CK::PushButton, "Cancel", 112, 24, 50, 14, 0},
    {kNoControlId, CK::StaticText, "Kivo is installed. Please choose what you want to do now:", 7,
     7, 103, 21, 0},
    {1032, CK::AutoCheckBox, "Add shortcut to Start Menu", 7, 31, 101, 10, 0},
    {1033, CK::AutoCheckBox, "Add shortcut to Desktop", 7, 42, 93, 10, 0},
    {1034, CK::AutoCheckBox, "Play game now!", 7, 53, 66, 10, 0},
};

constexpr DialogTemplate kInstallDialog{
    117, "Installation complete!", 169, 70, kCaptionedDialog | kDlgCentred, kSansSerif,
    8,   kInstallControls};

// Molecule colours.
constexpr ControlTemplate kColoursControls[] = {
    {1043, CK::DefPushButton, "OK", 118, 7, 50, 14, kTabStop},
    {2, CK::PushButton, "Cancel", 118, 24, 50, 14, kTabStop},
    {kNoControlId, CK::StaticText, "Set default creation colour for:", 7, 7, 97, 8, 0},
    {1040, CK::AutoRadioButton, "Normal", 15, 17, 38, 10, kGroupStart},
    {1041, CK::AutoRadioButton, "Light", 77, 17, 31, 10, 0},
    {1042, CK::StaticFrame, "", 7, 27, 108, 99, kNotify | kGroupStart},
    {1044, CK::PushButton, "Default", 118, 114, 50, 14, kTabStop},
    {kNoControlId, CK::StaticText,
     "NOTE: This only affects newly added molecules - existing ones retain their current colour",
     119, 44, 49, 60, kCentred},
};

constexpr DialogTemplate kColoursDialog{
    118, "Set Molecule colours ...", 175, 135, kCaptionedDialog, kSansSerif, 8, kColoursControls};

constexpr std::array<const DialogTemplate*, 6> kDialogs = {
    &kAboutDialog,   &kCountDialog,   &kCalibrationDialog,
    &kToolboxDialog, &kInstallDialog, &kColoursDialog,
};

}  // namespace

const DialogTemplate* FindDialog(int id) {
    for (const DialogTemplate* dialog : kDialogs) {
        if (dialog->id == id) return dialog;
    }
    return nullptr;
}

const MenuTemplate* FindMenu(int id) {
    return id == kGameMenu.id ? &kGameMenu : nullptr;
}

const AcceleratorTable* FindAccelerators(int id) {
    return id == kGameAccelerators.id ? &kGameAccelerators : nullptr;
}

}  // namespace kivo::resources
