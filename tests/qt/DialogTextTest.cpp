// Reading numbers from dialog texts and converting dialog units.
#include <gtest/gtest.h>

#include "platform/WindowHost.h"
#include "platform/host/DialogUnits.h"

namespace kivo::platform {
namespace {

struct IntCase {
    const char* text;
    bool isSigned;
    bool ok;
    std::int32_t value;
};

TEST(ParseDialogInt, AcceptsOnlyWholeNumbersInRange) {
    const IntCase cases[] = {
        {"", false, false, 0},
        {"   ", true, false, 0},
        {"3", true, true, 3},
        {"  42 ", false, true, 42},
        {"-5", true, true, -5},
        {"-5", false, false, 0},  // unsigned reading refuses the sign
        {"+5", true, false, 0},
        {"12abc", false, false, 0},
        {"1 2", false, false, 0},
        {"-", true, false, 0},
        {"2147483647", true, true, 2147483647},
        {"2147483648", true, false, 0},
        {"-2147483648", true, true, INT32_MIN},
        {"-2147483649", true, false, 0},
        {"4294967295", false, true, -1},  // all 32 bits, as the unsigned value
        {"4294967296", false, false, 0},
        {"99999999999999999999", false, false, 0},
    };
    for (const IntCase& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(ParseDialogInt(c.text, c.isSigned, &ok), c.value) << '"' << c.text << '"';
        EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
    }
}

TEST(DialogUnits, ScaleByAQuarterCharacterAndAnEighthLineRounded) {
    const DialogBaseUnits base{6, 13};
    const Rect r = DialogUnitsToPixels(base, 7, 7, 50, 14);
    EXPECT_EQ(r.left, 11);  // 7 * 6 / 4 = 10.5
    EXPECT_EQ(r.top, 11);   // 7 * 13 / 8 = 11.375
    EXPECT_EQ(r.right, 11 + 75);
    EXPECT_EQ(r.bottom, 11 + 23);  // 14 * 13 / 8 = 22.75
    const Rect zero = DialogUnitsToPixels(base, 0, 0, 0, 0);
    EXPECT_EQ(zero.right, 0);
    EXPECT_EQ(zero.bottom, 0);
}

}  // namespace
}  // namespace kivo::platform
