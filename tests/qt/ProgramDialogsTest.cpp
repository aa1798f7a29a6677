// The program's own dialog templates build into working dialogs.
#include <QAbstractButton>
#include <QTest>

#include "HostTestSupport.h"
#include "resources/Ids.h"

namespace kivo::platform::qt::test {
namespace {

using ProgramDialogs = HostTest;

TEST_F(ProgramDialogs, EveryTemplateBuildsWithAllItsControls) {
    GameThread game(*host_);
    const WindowHandle owner = MakeWindow(game);
    for (int id : {103, 106, 107, 111, 117, 118}) {
        const resources::DialogTemplate* t = resources::FindDialog(id);
        ASSERT_NE(t, nullptr) << id;
        const WindowHandle d =
            game.Run([&] { return host_->CreateDialogParam(id, owner, DialogProc(), 0); });
        ASSERT_NE(d, kNoWindow) << id;
        for (const resources::ControlTemplate& c : t->controls) {
            if (c.id <= 0 || c.id == 0xFFFF) continue;
            EXPECT_NE(host_->GetDlgItem(d, c.id), kNoWindow) << id << " control " << c.id;
        }
        const Rect r = game.Run([&] { return host_->GetClientRect(d); });
        EXPECT_GT(r.right, t->cx) << id;  // dialog units are more than a pixel each
        EXPECT_GT(r.bottom, t->cy) << id;
        game.Run([&] { return host_->DestroyWindow(d); });
    }
}

TEST_F(ProgramDialogs, ToolButtonsFormOneGroupAndTheCountKindsAnother) {
    GameThread game(*host_);
    const WindowHandle owner = MakeWindow(game);
    const WindowHandle tools = game.Run([&] {
        return host_->CreateDialogParam(resources::kToolboxDialog, owner, DialogProc(), 0);
    });
    game.AddDialog(tools);
    // Written from the game thread, then read back: the write has reached the GUI.
    EXPECT_EQ(game.Run([&] {
        host_->CheckDlgButton(tools, control::toolbox::kLine, BST_CHECKED);
        return host_->IsDlgButtonChecked(tools, control::toolbox::kLine);
    }),
              BST_CHECKED);
    auto* cap = qobject_cast<QAbstractButton*>(
        host_->WidgetOf(host_->GetDlgItem(tools, control::toolbox::kCap)));
    ASSERT_NE(cap, nullptr);
    EXPECT_TRUE(cap->isCheckable());  // drawn as a push button, checked like a radio button
    ASSERT_TRUE(SpinUntil([&] { return cap->isVisible(); }));
    QTest::mouseClick(cap, Qt::LeftButton);
    const auto [line, capChecked] = game.Run([&] {
        return std::pair(host_->IsDlgButtonChecked(tools, control::toolbox::kLine),
                         host_->IsDlgButtonChecked(tools, control::toolbox::kCap));
    });
    EXPECT_EQ(line, BST_UNCHECKED);
    EXPECT_EQ(capChecked, BST_CHECKED);

    const WindowHandle count = game.Run(
        [&] { return host_->CreateDialogParam(resources::kCountDialog, owner, DialogProc(), 0); });
    const auto states = game.Run([&] {
        host_->CheckRadioButton(count, control::count::kNormalRadio, control::count::kMixedRadio,
                                control::count::kMixedRadio);
        std::vector<std::uint32_t> r;
        for (int id : {control::count::kNormalRadio, control::count::kLightRadio,
                       control::count::kMixedRadio})
            r.push_back(host_->IsDlgButtonChecked(count, id));
        // The tool group is not touched by the count dialog's.
        r.push_back(host_->IsDlgButtonChecked(tools, control::toolbox::kCap));
        return r;
    });
    EXPECT_EQ(states, (std::vector<std::uint32_t>{0, 0, 1, 1}));
}

}  // namespace
}  // namespace kivo::platform::qt::test
