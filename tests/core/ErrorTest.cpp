#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/Error.h"
#include "platform/ConsoleHost.h"

namespace kivo {
namespace {

// Records message boxes instead of showing them.
class RecordingHost final : public platform::ConsoleHost {
public:
    struct Box {
        platform::WindowHandle owner;
        std::string text, caption;
        std::uint32_t style;
    };
    int MessageBox(platform::WindowHandle owner, const char* text, const char* caption,
                   std::uint32_t style) override {
        boxes.push_back({owner, text, caption, style});
        return platform::IDOK;
    }
    std::vector<Box> boxes;
};

std::string Full(const Error& e) {
    char buffer[256];
    e.ToString(buffer, sizeof buffer);
    return buffer;
}

TEST(Error, ProgramMessageTextAndBox) {
    Error e("MelveEngine", 268, "Not implemented yet");
    EXPECT_FALSE(e.External);
    EXPECT_EQ(Full(e), "Error: Not implemented yet- thrown at line 268 in file MelveEngine");

    RecordingHost host;
    platform::InstallHost(&host);
    e.ShowMessage();
    platform::InstallHost(nullptr);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Not implemented yet");
    EXPECT_EQ(host.boxes[0].caption, "Message from Kivo");
    EXPECT_EQ(host.boxes[0].owner, platform::kNoWindow);
    EXPECT_EQ(host.boxes[0].style, platform::MB_OK);
}

TEST(Error, SystemErrorCarriesCodeAndText) {
    errno = ENOENT;  // what a failed open of a missing file leaves
    Error e("Game", 12, nullptr);
    EXPECT_TRUE(e.External);
    EXPECT_EQ(e.Code, 2u);
    std::string text = std::string(std::strerror(ENOENT)) + "\n";
    EXPECT_EQ(std::string(e.Message), text);
    EXPECT_EQ(Full(e), "External error: " + text + "(win32 code 0x2) - thrown at line 12 in file Game");
}

TEST(Error, ExplicitCodeIsHexLowerCase) {
    Error e("win32Bitmap", 7, 0x887601C2u, "Lost.");
    EXPECT_EQ(Full(e), "External error: Lost.(win32 code 0x887601c2) - thrown at line 7 in file win32Bitmap");
}

TEST(Error, LongMessagesAreCutAndOverflowIsFatal) {
    std::string m255(255, 'm');
    Error e("Game", 1, m255.c_str());
    EXPECT_EQ(std::string(e.Message), m255);

    std::string m300(300, 'x');
    Error cut("Game", 1, m300.c_str());
    EXPECT_EQ(std::strlen(cut.Message), 255u);

    // The full text does not fit; nothing may be written past the buffer.
    char buffer[260];
    std::memset(buffer, '#', sizeof buffer);
    try {
        e.ToString(buffer, 256);
        FAIL() << "no overflow raised";
    } catch (const char* text) {
        EXPECT_STREQ(text, kFatalOverflowText);
    }
    for (int i = 256; i < 260; ++i) EXPECT_EQ(buffer[i], '#');
}

TEST(Error, TextExactlyAtTheLimitIsFatal) {
    Error e("G", 1, "abc");
    std::string full = "Error: abc- thrown at line 1 in file G";
    char buffer[64];
    EXPECT_THROW(e.ToString(buffer, full.size()), const char*);
    e.ToString(buffer, full.size() + 1);
    EXPECT_EQ(full, buffer);
}

}  // namespace
}  // namespace kivo
