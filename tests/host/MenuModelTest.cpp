// The menu model: the game menu, check marks by command, the context copy sharing its popups
// and the quick-load list.
#include <gtest/gtest.h>

#include "platform/host/MenuModel.h"
#include "resources/Resources.h"

namespace kivo::platform::host {
namespace {

// The context menu as the game builds it: every top-level item copied by position.
MenuHandle CopySharing(MenuModel& model, MenuHandle bar) {
    const MenuHandle copy = model.Create(false);
    for (int i = 0; i < model.Count(bar); ++i) {
        MenuItemInfo item;
        EXPECT_TRUE(model.ItemAt(bar, i, &item));
        EXPECT_TRUE(model.Insert(copy, i, item));
    }
    return copy;
}

TEST(MenuModel, GameMenuHasFivePopupsAndChecksFindItemsInSubmenus) {
    MenuModel model(resources::FindMenu);
    const MenuHandle bar = model.Load(102);
    ASSERT_NE(bar, 0u);
    EXPECT_EQ(model.Load(9999), 0u);
    ASSERT_EQ(model.Count(bar), 5);
    std::string text;
    const char* names[] = {"File", "Edit", "Options", "Preferences", "Help"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NE(model.SubMenu(bar, i), 0u);
        EXPECT_TRUE(model.Text(bar, i, true, &text));
        EXPECT_EQ(text, names[i]);
    }
    EXPECT_EQ(model.Check(bar, 40018, false, true), static_cast<int>(MF_UNCHECKED));
    EXPECT_EQ(model.Check(bar, 40018, false, true), static_cast<int>(MF_CHECKED));
    EXPECT_EQ(model.Check(bar, 40018, false, false), static_cast<int>(MF_CHECKED));
    // Two levels down: "800x600" under "Expand screen area to ...".
    EXPECT_EQ(model.Check(bar, 40007, false, true), static_cast<int>(MF_UNCHECKED));
    EXPECT_EQ(model.Check(bar, 12345, false, true), -1);
    EXPECT_EQ(model.Check(bar, 9, true, true), -1);  // no such position
}

TEST(MenuModel, ContextCopySharesPopupsAndOutlivesTheBar) {
    MenuModel model(resources::FindMenu);
    const MenuHandle bar = model.Load(102);
    const MenuHandle context = CopySharing(model, bar);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(model.SubMenu(context, i), model.SubMenu(bar, i));

    // A check made through the bar shows in the copy.
    model.Check(bar, 40024, false, true);
    MenuItemInfo item;
    const MenuHandle options = model.SubMenu(context, 2);
    bool found = false;
    for (int i = 0; i < model.Count(options); ++i) {
        ASSERT_TRUE(model.ItemAt(options, i, &item));
        if (item.id == 40024) found = (item.flags & MF_CHECKED) != 0;
    }
    EXPECT_TRUE(found);

    // The bar goes first (its window is destroyed); the shared popups stay for the copy.
    EXPECT_TRUE(model.Destroy(bar));
    EXPECT_FALSE(model.Exists(bar));
    EXPECT_TRUE(model.Exists(options));
    EXPECT_EQ(model.Check(context, 40024, false, false), static_cast<int>(MF_CHECKED));
    EXPECT_TRUE(model.Destroy(context));
    EXPECT_FALSE(model.Exists(options));
    EXPECT_FALSE(model.Destroy(context));
}

TEST(MenuModel, QuickLoadListIsTheSubmenuOfItsItemInBothMenus) {
    MenuModel model(resources::FindMenu);
    const MenuHandle bar = model.Load(102);
    const MenuHandle context = CopySharing(model, bar);
    const MenuHandle quick = model.Create(false);
    const char* files[] = {"a.kivogame", "b.kivogame", "c.kivogame"};
    for (int i = 0; i < 3; ++i) {
        MenuItemInfo item;
        item.id = 39999 - i;
        item.text = files[i];
        ASSERT_TRUE(model.Insert(quick, -1, item));
    }
    ASSERT_TRUE(model.SetSubMenu(bar, 40023, quick));
    EXPECT_FALSE(model.SetSubMenu(bar, 40099, quick));
    EXPECT_FALSE(model.SetSubMenu(bar, 40023, 0x7777));  // not a menu

    // The list is reachable from the copy too, and texts are found by command id.
    std::string text;
    EXPECT_TRUE(model.Text(context, 39998, false, &text));
    EXPECT_EQ(text, "b.kivogame");
    EXPECT_EQ(model.ItemId(quick, 2), 39997);

    EXPECT_TRUE(model.Remove(context, 39998, false));
    EXPECT_FALSE(model.Text(bar, 39998, false, &text));
    EXPECT_EQ(model.Count(quick), 2);
    EXPECT_TRUE(model.Remove(quick, 0, true));
    EXPECT_EQ(model.ItemId(quick, 0), 39997);
}

TEST(MenuModel, ChangesAreReportedForTheMenuThatChanged) {
    MenuModel model(resources::FindMenu);
    std::vector<MenuHandle> changed;
    model.SetChangeHandler([&](MenuHandle m) { changed.push_back(m); });
    const MenuHandle bar = model.Load(102);
    const MenuHandle file = model.SubMenu(bar, 0);
    changed.clear();
    model.Check(bar, 40016, false, true);
    model.Check(bar, 40016, false, true);  // no change, no report
    EXPECT_EQ(changed, (std::vector<MenuHandle>{file}));
}

TEST(MenuModel, RefusesSelfContainingMenus) {
    MenuModel model(resources::FindMenu);
    const MenuHandle a = model.Create(false);
    MenuItemInfo self;
    self.submenu = a;
    EXPECT_FALSE(model.Insert(a, 0, self));
    MenuItemInfo cmd;
    cmd.id = 5;
    ASSERT_TRUE(model.Insert(a, 0, cmd));
    EXPECT_FALSE(model.SetSubMenu(a, 5, a));
}

TEST(MenuModel, GreyingReachesSubmenusOfBothMenusAndKeepsTheCheck) {
    MenuModel model(resources::FindMenu);
    std::vector<MenuHandle> changed;
    model.SetChangeHandler([&](MenuHandle m) { changed.push_back(m); });
    const MenuHandle bar = model.Load(102);
    const MenuHandle context = CopySharing(model, bar);
    model.Check(bar, 40007, false, true);
    changed.clear();
    // "800x600", two levels down; greyed through the bar, seen through the context copy.
    EXPECT_EQ(model.Grey(bar, 40007, false, true), static_cast<int>(MF_ENABLED));
    EXPECT_EQ(model.Grey(bar, 40007, false, true), static_cast<int>(MF_GRAYED));  // no report
    ASSERT_EQ(changed.size(), 1u);
    MenuItemInfo item;
    ASSERT_TRUE(model.ItemAt(changed[0], 0, &item));
    EXPECT_EQ(item.id, 40007);
    EXPECT_EQ(item.flags & (MF_GRAYED | MF_CHECKED), MF_GRAYED | MF_CHECKED);
    EXPECT_EQ(model.Grey(context, 40007, false, false), static_cast<int>(MF_GRAYED));
    ASSERT_TRUE(model.ItemAt(changed[0], 0, &item));
    EXPECT_EQ(item.flags & (MF_GRAYED | MF_CHECKED), MF_CHECKED);
    EXPECT_EQ(model.Grey(bar, 12345, false, true), -1);
    EXPECT_EQ(model.Grey(bar, 9, true, true), -1);  // no such position
}

}  // namespace
}  // namespace kivo::platform::host
