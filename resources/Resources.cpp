// The game menu, its accelerator table and the dialog templates (the About box, the molecule
// count, the calibration notice, the toolbox, the installation and the molecule colours).
// Positions and sizes are dialog units; controls are listed in template order.
#include "resources/Resources.h"

#include <array>

#include "resources/Ids.h"

namespace kivo::resources {
namespace {

using CK = ControlKind;

// ---- The game menu ------------------------------------------------------------------------------

constexpr MenuItem kSeparator{"", 0, kMenuSeparator, {}};

constexpr MenuItem kFileItems[] = {
    {"New Game\tCtrl+N", command::kNewGame, 0, {}},
    {"Load Game\tCtrl+L", command::kLoadGame, 0, {}},
    {"Save Game\tCtrl+S", command::kSaveGame, 0, {}},
    {"Export Picture ...\tCtrl+E", command::kExportPicture, 0, {}},
    {"Close Game\tCtrl+X", command::kCloseGame, 0, {}},
    kSeparator,
    // The game makes its list of game files the submenu of this item when it starts.
    {"Quick load", command::kQuickLoad, 0, {}},
    // ... and the list of example games, found beside the program, the submenu of this one.
    {"Examples", command::kExamples, 0, {}},
    {"Quit\tCtrl+Q", command::kQuit, 0, {}},
};

constexpr MenuItem kExpandItems[] = {
    {"800x600", command::kExpandTo800x600, 0, {}},
    {"1024x768", command::kExpandTo1024x768, 0, {}},
    {"1280x1024", command::kExpandTo1280x1024, 0, {}},
    {"1600x1200", command::kExpandTo1600x1200, 0, {}},
};

constexpr MenuItem kEditItems[] = {
    {"Undo\tCtrl+Z", command::kUndo, 0, {}},
    {"Redo\tCtrl+Y", command::kRedo, 0, {}},
};

constexpr MenuItem kOptionsItems[] = {
    {"Pause Game\tP", command::kPauseGame, 0, {}},
    {"Step One Frame\t.", command::kStepOneFrame, 0, {}},
    {"Double Size\tD", command::kDoubleSize, 0, {}},
    {"Full Screen\tAlt+Enter", command::kFullScreen, 0, {}},
    {"Liquid Densities\tL", command::kLiquidDensities, 0, {}},
    {"Filter\tSpace", command::kFilter, 0, {}},
    kSeparator,
    {"Expand screen area to ...", 0, 0, kExpandItems},
    {"Change no of molecules ...\tCtrl+M", command::kChangeMoleculeCount, 0, {}},
};

constexpr MenuItem kPreferencesItems[] = {
    {"Molecule colours ...\tCtrl-P", command::kMoleculeColours, 0, {}},
    {"Use GDI Blitting only", command::kGdiBlittingOnly, 0, {}},
};

constexpr MenuItem kHelpItems[] = {
    {"Contents\tF1", command::kHelpContents, 0, {}},
    kSeparator,
    {"About Kivo ...", command::kAbout, 0, {}},
};

constexpr MenuItem kGameMenuBar[] = {
    {"File", 0, 0, kFileItems},       {"Edit", 0, 0, kEditItems},
    {"Options", 0, 0, kOptionsItems}, {"Preferences", 0, 0, kPreferencesItems},
    {"Help", 0, 0, kHelpItems},
};

constexpr MenuTemplate kGameMenuTemplate{resources::kGameMenu, kGameMenuBar};

// ---- Its accelerators (by virtual key; none highlights the menu) --------------------------------

constexpr std::uint32_t kVkReturn = 0x0D;
constexpr std::uint32_t kVkSpace = 0x20;
constexpr std::uint32_t kVkF1 = 0x70;
constexpr std::uint32_t kVkPeriod = 0xBE;  // the "." key

constexpr Accelerator kGameAccelEntries[] = {
    {'D', 0, command::kDoubleSize},
    {'E', kAccelControl, command::kExportPicture},
    {'L', 0, command::kLiquidDensities},
    {'L', kAccelControl, command::kLoadGame},
    {'M', kAccelControl, command::kChangeMoleculeCount},
    {'N', kAccelControl, command::kNewGame},
    {'P', 0, command::kPauseGame},
    {'P', kAccelControl, command::kMoleculeColours},
    {'Q', kAccelControl, command::kQuit},
    {'S', kAccelControl, command::kSaveGame},
    {kVkF1, 0, command::kHelpContents},
    {kVkReturn, kAccelAlt, command::kFullScreen},
    {kVkSpace, 0, command::kFilter},
    {kVkPeriod, 0, command::kStepOneFrame},
    {'X', kAccelControl, command::kCloseGame},
    {'Y', kAccelControl, command::kRedo},
    {'Z', kAccelControl, command::kUndo},
    {'Z', kAccelControl | kAccelShift, command::kRedo},
};

constexpr AcceleratorTable kGameAccelerators{resources::kAccelerators, kGameAccelEntries};

// ---- Dialogs ------------------------------------------------------------------------------------

// Each dialog's controls by the names of resources/Ids.h.
namespace about = control::about;
namespace count = control::count;
namespace toolbox = control::toolbox;
namespace install = control::install;
namespace colours = control::colours;

constexpr const char* kSansSerif = "MS Sans Serif";
constexpr std::uint32_t kCaptionedDialog = kDlgCaption | kDlgSysMenu | kDlgModalFrame;

// About box.
constexpr ControlTemplate kAboutControls[] = {
    {about::kOk, CK::DefPushButton, "OK", 138, 7, 50, 14, 0},
    {about::kHelpButton, CK::PushButton, "Help", 138, 24, 50, 14, 0},
    {kNoControlId, CK::StaticIcon, "101", 7, 7, 20, 20, kRealSizeImage},
    {kNoControlId, CK::StaticText, "Name:", 32, 7, 30, 8, kRightAligned},
    {kNoControlId, CK::StaticText, "Purpose:", 32, 17, 30, 8, kRightAligned},
    {kNoControlId, CK::StaticText, "Version:", 32, 63, 30, 8, kRightAligned},
    {kNoControlId, CK::StaticText, "Date:", 32, 84, 30, 8, kRightAligned},
    {kNoControlId, CK::StaticText, "Kivo", 64, 7, 70, 9, kSunken | kCentred},
    {kNoControlId, CK::StaticText, "Game based on a cellularly automated fluid", 64, 17, 70, 26,
     kSunken | kCentred},
    {about::kVersionText, CK::StaticText, "", 64, 63, 70, 9, kSunken | kCentred},
    {about::kDateText, CK::StaticText, "", 64, 83, 70, 9, kSunken | kCentred},
    // The two link controls let the mouse through: the dialog itself tracks them.
    {about::kLinkIcon, CK::StaticIcon, "115", 151, 53, 20, 20, 0},
    {about::kLinkText, CK::StaticText, "Click to visit Kivo's website", 140, 74, 45, 17, kCentred},
};

constexpr DialogTemplate kAboutTemplate{
    resources::kAboutDialog, "About Kivo ...", 195, 99,
    kCaptionedDialog,        kSansSerif,       8,   kAboutControls};

// Molecule count.
constexpr ControlTemplate kCountControls[] = {
    {count::kOk, CK::DefPushButton, "OK", 101, 7, 50, 14, kTabStop},
    {count::kCancel, CK::PushButton, "Cancel", 101, 24, 50, 14, kTabStop},
    {count::kNumberLabel, CK::StaticText, "Change the number of molecules to:", 7, 7, 87, 16, 0},
    {count::kNumberEdit, CK::Edit, "", 7, 24, 40, 14,
     kDigitsOnly | kAutoHScroll | kBorder | kTabStop},
    {count::kCalibrateBox, CK::AutoCheckBox, "Choose value based on this system", 7, 40, 127, 10,
     kTabStop},
    {count::kNormalRadio, CK::AutoRadioButton, "Normal", 61, 64, 38, 10, kGroupStart},
    {count::kLightRadio, CK::AutoRadioButton, "Light", 120, 64, 31, 10, 0},
    {count::kMixedRadio, CK::AutoRadioButton, "Mixed", 7, 64, 35, 10, 0},
    {count::kKindLabel, CK::StaticText, "Colour of molecules to add (if any):", 7, 54, 109, 8,
     kGroupStart},
};

constexpr DialogTemplate kCountTemplate{resources::kCountDialog,
                                        "Set Number of Molecules ...",
                                        157,
                                        76,
                                        kCaptionedDialog,
                                        kSansSerif,
                                        8,
                                        kCountControls};

// Calibration notice.
constexpr ControlTemplate kCalibrationControls[] = {
    {kNoControlId, CK::StaticText,
     "Please wait and do not disturb the machine while the game calibrates itself for this "
     "specific system configuration and screen resolution ...",
     7, 7, 172, 25, kCentred},
};

constexpr DialogTemplate kCalibrationTemplate{
    resources::kCalibrationNotice,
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
    {toolbox::kSizeBox, CK::Edit, "", 1, 83, 32, 12, kDigitsOnly | kCentred | kBorder | kTabStop},
    {toolbox::kCap, CK::PushLikeAutoRadioButton, "Cap", 17, 1, 16, 16, kToolButton | kGroupStart},
    {toolbox::kLeftPump, CK::PushLikeAutoRadioButton, "LP", 17, 33, 16, 16, kToolButton},
    {toolbox::kRightPump, CK::PushLikeAutoRadioButton, "RP", 17, 49, 16, 16, kToolButton},
    {toolbox::kUpPump, CK::PushLikeAutoRadioButton, "UP", 17, 17, 16, 16, kToolButton},
    {toolbox::kLine, CK::PushLikeAutoRadioButton, "Line", 1, 1, 16, 16, kToolButton},
    {toolbox::kFilter, CK::PushLikeAutoRadioButton, "Filt", 1, 17, 16, 16, kToolButton},
    {toolbox::kNormalFilter, CK::PushLikeAutoRadioButton, "NF", 1, 33, 16, 16, kToolButton},
    {toolbox::kLightFilter, CK::PushLikeAutoRadioButton, "LF", 1, 49, 16, 16, kToolButton},
    {toolbox::kPour, CK::PushLikeAutoRadioButton, "Pour", 1, 65, 16, 16, kToolButton},
    {toolbox::kDrain, CK::PushLikeAutoRadioButton, "Drain", 17, 65, 16, 16, kToolButton},
    {toolbox::kDensBox, CK::AutoCheckBox, "Dens", 1, 108, 32, 10, kTabStop | kGroupStart},
    {toolbox::kFilterBox, CK::AutoCheckBox, "Filter", 1, 117, 31, 10, kTabStop},
    {toolbox::kPauseBox, CK::AutoCheckBox, "Pause", 1, 99, 33, 10, kTabStop},
};

constexpr DialogTemplate kToolboxTemplate{resources::kToolboxDialog,
                                          "Toolbox",
                                          35,
                                          127,
                                          kDlgVisible | kDlgCaption | kDlgToolWindow,
                                          kSansSerif,
                                          8,
                                          kToolboxControls};

// Installation.
constexpr ControlTemplate kInstallControls[] = {
    {install::kOk, CK::DefPushButton, "OK", 112, 7, 50, 14, 0},
    {install::kCancel, CK::PushButton, "Cancel", 112, 24, 50, 14, 0},
    {kNoControlId, CK::StaticText, "Kivo is installed. Please choose what you want to do now:", 7,
     7, 103, 21, 0},
    {install::kStartMenuBox, CK::AutoCheckBox, "Add shortcut to Start Menu", 7, 31, 101, 10, 0},
    {install::kDesktopBox, CK::AutoCheckBox, "Add shortcut to Desktop", 7, 42, 93, 10, 0},
    {install::kPlayNowBox, CK::AutoCheckBox, "Play game now!", 7, 53, 66, 10, 0},
};

constexpr DialogTemplate kInstallTemplate{resources::kInstallDialog,
                                          "Installation complete!",
                                          169,
                                          70,
                                          kCaptionedDialog | kDlgCentred,
                                          kSansSerif,
                                          8,
                                          kInstallControls};

// Molecule colours.
constexpr ControlTemplate kColoursControls[] = {
    {colours::kOk, CK::DefPushButton, "OK", 118, 7, 50, 14, kTabStop},
    {colours::kCancel, CK::PushButton, "Cancel", 118, 24, 50, 14, kTabStop},
    {kNoControlId, CK::StaticText, "Set default creation colour for:", 7, 7, 97, 8, 0},
    {colours::kNormalRadio, CK::AutoRadioButton, "Normal", 15, 17, 38, 10, kGroupStart},
    {colours::kLightRadio, CK::AutoRadioButton, "Light", 77, 17, 31, 10, 0},
    {colours::kPictureFrame, CK::StaticFrame, "", 7, 27, 108, 99, kNotify | kGroupStart},
    {colours::kDefaultButton, CK::PushButton, "Default", 118, 114, 50, 14, kTabStop},
    {kNoControlId, CK::StaticText,
     "NOTE: This only affects newly added molecules - existing ones retain their current colour",
     119, 44, 49, 60, kCentred},
};

constexpr DialogTemplate kColoursTemplate{resources::kColoursDialog,
                                          "Set Molecule colours ...",
                                          175,
                                          135,
                                          kCaptionedDialog,
                                          kSansSerif,
                                          8,
                                          kColoursControls};

constexpr std::array<const DialogTemplate*, 6> kDialogs = {
    &kAboutTemplate,   &kCountTemplate,   &kCalibrationTemplate,
    &kToolboxTemplate, &kInstallTemplate, &kColoursTemplate,
};

}  // namespace

const DialogTemplate* FindDialog(int id) {
    for (const DialogTemplate* dialog : kDialogs) {
        if (dialog->id == id) return dialog;
    }
    return nullptr;
}

const MenuTemplate* FindMenu(int id) {
    return id == kGameMenuTemplate.id ? &kGameMenuTemplate : nullptr;
}

const AcceleratorTable* FindAccelerators(int id) {
    return id == kGameAccelerators.id ? &kGameAccelerators : nullptr;
}

const char* FindIcon(int id) {
    switch (id) {
        case resources::kProgramIcon:
            return "kivo";
        case resources::kLinkIcon:  // also the game file's icon
            return "kivo-file";
        default:
            return nullptr;
    }
}

const platform::CursorImage* FindCursor(int id) {
    // The link cursor's hot spot is the tip of its pointing finger.
    static constexpr platform::CursorImage kLinkCursor{"link-cursor", 1, 1};
    return id == resources::kLinkCursor ? &kLinkCursor : nullptr;
}

}  // namespace kivo::resources
