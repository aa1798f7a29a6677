#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/DisplayDriver.h"
#include "surface/DisplayResultText.h"

namespace kivo {
namespace {

using platform::Result;

TEST(DisplayResultText, KnownCodesGiveTheirTexts) {
    struct Case {
        std::uint32_t code;
        const char* text;
    };
    const Case cases[] = {
        {0x00000000u, "No error."},
        {0x80004001u, "Action not supported."},
        {0x887601C2u,
         "Access to this surface is being refused because the surface memory is gone. The "
         "DirectDrawSurface object representing this surface should have Restore called on it."},
        {0x88760249u, "Windows can not create any more DCs."},
        {0x887601EAu, "Width requested by DirectDraw is too large."},
        {0x887601D6u, "Height requested by DirectDraw is too large."},
        {0x887601E0u,
         "Size requested by DirectDraw is too large, but the individual height and width are OK."},
        // The typing errors are the interface's own.
        {0x887600B4u,
         "Operation could not be carried out because there is no alpha accleration hardware "
         "present or available."},
        {0x88760180u, "Can only have ony color key active at one time for overlays."},
        {0x8876021Cu,
         "Informs DirectDraw that the previous Blt which is transfering information to or from "
         "this Surface is incomplete."},
        {0x887600D7u, "Surface doesn't currently have a color key"},
        {0x88760248u,
         "Surface was not locked.  An attempt to unlock a surface that was not locked at all, or "
         "by this process, has been attempted."},
        // The first and last rows of the table.
        {0x8876024Du, "The surface being used is not a palette-based surface."},
        {0x88760005u, "This object is already initialized."},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(DisplayResultText(Result(c.code)), c.text) << std::hex << c.code;
    }
}

TEST(DisplayResultText, OutOfMemoryCodesShareOneText) {
    EXPECT_STREQ(DisplayResultText(Result(0x8007000Eu)), DisplayResultText(Result(0x8876017Cu)));
    EXPECT_STREQ(DisplayResultText(Result(0x8007000Eu)),
                 "DirectDraw does not have enough memory to perform the operation.");
}

TEST(DisplayResultText, UnknownCodesGiveTheDefault) {
    for (std::uint32_t code : {0x887601B3u, 0x00000001u, 0xFFFFFFFFu, 0x88760000u, 0x8876024Eu,
                               0x80004002u, 0x7FFFFFFFu, 0x80000000u}) {
        EXPECT_STREQ(DisplayResultText(Result(code)), "Unrecognized error value.")
            << std::hex << code;
    }
}

// Every row of the table has a text of its own except the one shared pair, and every text
// fits an error record's message.
TEST(DisplayResultText, TableHasNinetyOneRows) {
    const std::string fallback = "Unrecognized error value.";
    int rows = 0;
    std::set<std::string> texts;
    auto probe = [&](std::uint32_t code) {
        const char* text = DisplayResultText(Result(code));
        ASSERT_NE(text, nullptr);
        if (fallback == text) return;
        ++rows;
        texts.insert(text);
        EXPECT_LE(std::strlen(text), 255u) << std::hex << code;
    };
    for (std::uint32_t low = 0; low <= 0x300; ++low) probe(0x88760000u | low);
    for (std::uint32_t code : {0x0u, 0x80004001u, 0x80004005u, 0x8007000Eu, 0x80070057u})
        probe(code);
    EXPECT_EQ(rows, 91);
    EXPECT_EQ(texts.size(), 90u);
}

}  // namespace
}  // namespace kivo
