// The About box, modal. It ends with the way out the player took: IDOK (OK, Enter), IDCANCEL
// (Escape, close box), its Help button's id, or its link icon's id for the link to the home page
// (the icon or the text beside it). The game window acts on the result.
#include "core/Error.h"
#include "game/Game.h"
#include "resources/Ids.h"

namespace kivo {

namespace {

constexpr const char* kSource = "Game";

using platform::Host;
using platform::WindowHandle;
using namespace control::about;

constexpr const char* kVersion = "v1.11";
constexpr const char* kBuildDate = "Wed Oct 11 18:21:42 2006";

bool IsLink(int id) {
    return id == kLinkIcon || id == kLinkText;
}

// The link controls let the mouse through to the dialog: over them the pointer is the link
// cursor, and a press follows the link.
std::intptr_t Mouse(WindowHandle dialog, std::uint32_t message, std::intptr_t lParam) {
    auto& host = Host();
    const platform::Point at{platform::LoSigned(lParam), platform::HiSigned(lParam)};
    const WindowHandle child = host.ChildWindowFromPoint(dialog, at);
    if (child == platform::kNoWindow || child == dialog || !IsLink(host.GetDlgCtrlID(child)))
        return 0;  // the normal cursor handling applies
    host.SetCursor(host.LoadCursor(resources::kLinkCursor));
    if (message == platform::WM_LBUTTONDOWN)
        host.PostMessage(dialog, platform::WM_COMMAND, kLinkIcon, 0);
    return 1;
}

}  // namespace

std::intptr_t Game::AboutDialogProc(platform::WindowHandle dialog, std::uint32_t message,
                                    std::uintptr_t wParam, std::intptr_t lParam) {
    auto& host = Host();
    switch (message) {
        case platform::WM_INITDIALOG:
            if (!host.SetDlgItemText(dialog, kVersionText, kVersion))
                throw Error(kSource, __LINE__, nullptr);
            if (!host.SetDlgItemText(dialog, kDateText, kBuildDate))
                throw Error(kSource, __LINE__, nullptr);
            return 1;
        case platform::WM_COMMAND: {
            const int id = platform::LoWord(wParam);
            switch (id) {
                case platform::IDOK:
                case platform::IDCANCEL:
                case kHelpButton:
                case kLinkIcon:
                    host.EndDialog(dialog, id);
                    return 1;
                case kLinkText:
                    host.EndDialog(dialog, kLinkIcon);
                    return 1;
                default:
                    return 0;
            }
        }
        case platform::WM_MOUSEMOVE:
        case platform::WM_LBUTTONDOWN:
            return Mouse(dialog, message, lParam);
        default:
            return 0;
    }
}

}  // namespace kivo
