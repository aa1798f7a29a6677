#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Switches.h"

namespace kivo {
namespace {

Switches Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "kivo");
    return ParseSwitches(static_cast<int>(args.size()), args.data());
}

TEST(Switches, EachSwitchAnywhere) {
    Switches s = Parse({"-gdi", "x", "-debug", "-nogame", "-uninstall"});
    EXPECT_TRUE(s.gdi);
    EXPECT_TRUE(s.debug);
    EXPECT_TRUE(s.noGame);
    EXPECT_TRUE(s.uninstall);
    EXPECT_EQ(s.load, "x");  // the bare file
    EXPECT_FALSE(Parse({}).load.has_value());
}

TEST(Switches, LoadTakesTheNextArgumentWhole) {
    EXPECT_EQ(Parse({"-load", "/home/a b/my game.kivogame"}).load, "/home/a b/my game.kivogame");
    // The path may look like a switch; it is still the path.
    Switches s = Parse({"-load", "-debug"});
    EXPECT_EQ(s.load, "-debug");
    EXPECT_FALSE(s.debug);
    EXPECT_FALSE(Parse({"-load"}).load.has_value());
    EXPECT_EQ(Parse({"-load", "a", "b"}).load, "a");
    EXPECT_EQ(Parse({"first", "-load", "second"}).load, "first");
}

TEST(Switches, APathTooLongForTheGameNameIsNotLoaded) {
    // A name holds 1023 characters and the closing NUL.
    const std::string fits(1023, 'p');
    const std::string over(1024, 'p');
    for (const bool bare : {false, true}) {
        SCOPED_TRACE(bare ? "a bare file" : "-load");
        auto parse = [&](const std::string& path) {
            return bare ? Parse({path.c_str()}) : Parse({"-load", path.c_str()});
        };
        Switches s = parse(fits);
        EXPECT_EQ(s.load, fits);
        EXPECT_FALSE(s.loadTooLong);
        s = parse(over);
        EXPECT_FALSE(s.load.has_value());
        EXPECT_TRUE(s.loadTooLong);
    }
}

TEST(Switches, SubstringsAreNotSwitches) {
    Switches s = Parse({"--debugger", "-gdix"});
    EXPECT_FALSE(s.debug);
    EXPECT_FALSE(s.gdi);
    EXPECT_FALSE(s.load.has_value());
}

}  // namespace
}  // namespace kivo
