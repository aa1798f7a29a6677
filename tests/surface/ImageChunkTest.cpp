// The image chunk: its byte layout, the run encoding, reading it back into the same surface
// object, and every failure with its text.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/Error.h"
#include "platform/File.h"
#include "surface/PixelSurface.h"

namespace kivo {
namespace {

using Bytes = std::vector<std::uint8_t>;

void PutU32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t U32At(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

struct RunRecord {
    std::uint8_t length;
    std::uint32_t value;
};

// A chunk as a file holds it; bpp decides the width of each run's value.
Bytes Chunk(std::uint32_t width, std::uint32_t height, std::uint32_t bpp,
            const std::vector<RunRecord>& runs, const char* tag = "BMAP",
            std::uint32_t version = 90) {
    Bytes b(tag, tag + 4);
    PutU32(b, version);
    PutU32(b, width);
    PutU32(b, height);
    PutU32(b, bpp);
    PutU32(b, static_cast<std::uint32_t>(runs.size()));
    const std::uint32_t valueBytes = bpp == 16 ? 2 : bpp == 32 ? 4 : 1;
    for (const RunRecord& r : runs) {
        b.push_back(r.length);
        for (std::uint32_t i = 0; i < valueBytes; ++i) {
            b.push_back(static_cast<std::uint8_t>(r.value >> (8 * i)));
        }
    }
    return b;
}

Bytes Write(PixelSurface& surface) {
    platform::MemoryFile file;
    surface.Lock();
    surface.WriteImage(file);
    surface.Unlock();
    return file.Bytes();
}

void Fill(PixelSurface& surface, std::uint32_t (*value)(std::uint32_t index)) {
    surface.Lock();
    for (std::uint32_t i = 0; i < surface.Width * surface.Height; ++i) {
        surface.SetPixelValue(i, value(i));
    }
    surface.Unlock();
}

std::vector<std::uint32_t> PixelsOf(PixelSurface& surface) {
    std::vector<std::uint32_t> v(static_cast<std::size_t>(surface.Width) * surface.Height);
    surface.Lock();
    for (std::uint32_t i = 0; i < v.size(); ++i) v[i] = surface.GetPixelValue(i);
    surface.Unlock();
    return v;
}

// Reads bytes into surface and returns the message of the Error raised ("" if none).
std::string ReadError(PixelSurface& surface, const Bytes& bytes) {
    platform::MemoryFile file(bytes);
    try {
        surface.ReadImage(file);
    } catch (const Error& e) {
        EXPECT_STREQ(e.SourceFile, "win32Bitmap");
        return e.Message;
    }
    return "";
}

constexpr const char* kBadTag = "This file does not contain Kivo bitmap information";
constexpr const char* kBadVersion = "This file is in an incompatible version";
constexpr const char* kBadBpp = "Unknown image bpp in input file";
constexpr const char* kCorrupted = "Corrupted or invalid image data";
constexpr const char* kIncomplete = "This file is damaged: its picture is incomplete";

TEST(ImageChunkWrite, EmptyNewGameSurfaceIs1205RunsIn2434Bytes) {
    PixelSurface8 surface(platform::kNoWindow, 640, 480);
    const Bytes b = Write(surface);
    ASSERT_EQ(b.size(), 2434u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "BMAP");
    EXPECT_EQ(U32At(b, 4), 90u);
    EXPECT_EQ(U32At(b, 8), 640u);
    EXPECT_EQ(U32At(b, 12), 480u);
    EXPECT_EQ(U32At(b, 16), 8u);
    EXPECT_EQ(U32At(b, 20), 1205u);
    for (std::size_t r = 0; r < 1204; ++r) {
        ASSERT_EQ(b[24 + 2 * r], 255) << "run " << r;
        ASSERT_EQ(b[25 + 2 * r], 0) << "run " << r;
    }
    EXPECT_EQ(b[24 + 2 * 1204], 180);
    EXPECT_EQ(b[25 + 2 * 1204], 0);
}

TEST(ImageChunkWrite, LongStretchSplitsAt255AndRunsCrossRowEnds) {
    // 40 x 20: the first 600 pixels are 7 (15 rows), then 200 zeros.
    PixelSurface8 surface(platform::kNoWindow, 40, 20);
    Fill(surface, [](std::uint32_t i) -> std::uint32_t { return i < 600 ? 7 : 0; });
    const Bytes b = Write(surface);
    ASSERT_EQ(U32At(b, 20), 4u);
    const Bytes runs(b.begin() + 24, b.end());
    EXPECT_EQ(runs, (Bytes{255, 7, 255, 7, 90, 7, 200, 0}));
}

TEST(ImageChunkWrite, RunContinuesFromLastPixelOfARowIntoTheNext) {
    // 4 x 3: (3, 0) and (0, 1) share value 5; everything else differs from its neighbours.
    PixelSurface8 surface(platform::kNoWindow, 4, 3);
    Fill(surface, [](std::uint32_t i) -> std::uint32_t { return i == 3 || i == 4 ? 5 : i + 10; });
    const Bytes b = Write(surface);
    const Bytes runs(b.begin() + 24, b.end());
    EXPECT_EQ(runs,
              (Bytes{1, 10, 1, 11, 1, 12, 2, 5, 1, 15, 1, 16, 1, 17, 1, 18, 1, 19, 1, 20, 1, 21}));
}

TEST(ImageChunkWrite, RecordWidthFollowsTheDepth) {
    PixelSurface16 s16(platform::kNoWindow, 3, 1);
    Fill(s16, [](std::uint32_t i) -> std::uint32_t { return i < 2 ? 0xBEEF : 0x1234; });
    EXPECT_EQ(Write(s16), Chunk(3, 1, 16, {{2, 0xBEEF}, {1, 0x1234}}));

    PixelSurface32 s32(platform::kNoWindow, 2, 2);
    Fill(s32, [](std::uint32_t) -> std::uint32_t { return 0xFFEEDDCC; });
    EXPECT_EQ(Write(s32), Chunk(2, 2, 32, {{4, 0xFFEEDDCC}}));
}

TEST(ImageChunkWrite, UnknownDepthIsRefusedBeforeAnythingIsWritten) {
    PixelSurface8 surface(platform::kNoWindow, 4, 4);
    platform::MemoryFile file;
    surface.Lock();
    surface.Bpp = 24;
    try {
        surface.WriteImage(file);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.Message, "Unknown bpp");
        EXPECT_FALSE(e.External);
    }
    surface.Bpp = 8;
    surface.Unlock();
    EXPECT_TRUE(file.Bytes().empty());
}

TEST(ImageChunkWrite, FailedWritesCarryTheSystemError) {
    for (std::size_t allowed :
         {std::size_t{0}, std::size_t{10}, std::size_t{24}, std::size_t{25}}) {
        PixelSurface8 surface(platform::kNoWindow, 640, 480);
        platform::MemoryFile file;
        file.FailAfter(allowed, ENOSPC);
        surface.Lock();
        try {
            surface.WriteImage(file);
            ADD_FAILURE() << "no error after " << allowed << " bytes";
        } catch (const Error& e) {
            EXPECT_TRUE(e.External);
            EXPECT_EQ(e.Code, static_cast<std::uint32_t>(ENOSPC));
            EXPECT_STREQ(e.SourceFile, "win32Bitmap");
        }
        surface.Unlock();
    }
}

struct DepthCase {
    int bpp;
    std::uint32_t (*value)(std::uint32_t);
};

class ImageChunkRoundTrip : public ::testing::TestWithParam<DepthCase> {};

std::unique_ptr<PixelSurface> MakeSurface(int bpp, std::uint32_t w, std::uint32_t h) {
    if (bpp == 16) return std::make_unique<PixelSurface16>(platform::kNoWindow, w, h);
    if (bpp == 32) return std::make_unique<PixelSurface32>(platform::kNoWindow, w, h);
    return std::make_unique<PixelSurface8>(platform::kNoWindow, w, h);
}

TEST_P(ImageChunkRoundTrip, ReadingWhatWasWrittenGivesTheSamePicture) {
    const DepthCase c = GetParam();
    auto source = MakeSurface(c.bpp, 37, 23);
    Fill(*source, c.value);
    const Bytes chunk = Write(*source);

    PixelSurface8 target(platform::kNoWindow, 640, 480);
    PixelSurface* const identity = &target;
    platform::MemoryFile file(chunk);
    target.ReadImage(file);
    EXPECT_EQ(&target, identity);
    EXPECT_EQ(target.Bpp, c.bpp);
    EXPECT_EQ(target.Width, 37u);
    EXPECT_EQ(target.Height, 23u);
    EXPECT_EQ(target.Pixels, nullptr);
    EXPECT_EQ(file.Position(), chunk.size());
    EXPECT_EQ(PixelsOf(target), PixelsOf(*source));
    EXPECT_EQ(Write(target), chunk);
}

INSTANTIATE_TEST_SUITE_P(
    Depths, ImageChunkRoundTrip,
    ::testing::Values(
        DepthCase{8, [](std::uint32_t i) -> std::uint32_t { return (i / 3) % 256; }},
        DepthCase{16, [](std::uint32_t i) -> std::uint32_t { return (i * 2654435761u) >> 16; }},
        DepthCase{32,
                  [](std::uint32_t i) -> std::uint32_t { return i % 5 ? 0x80000000u | i : 0; }}),
    [](const ::testing::TestParamInfo<DepthCase>& p) {
        return "Bpp" + std::to_string(p.param.bpp);
    });

TEST(ImageChunkRead, SixteenBitChunkMakesAnEightBitSurfaceSixteenBit) {
    PixelSurface8 surface(platform::kNoWindow, 640, 480);
    platform::MemoryFile file(Chunk(5, 4, 16, {{20, 0xF81F}}));
    surface.ReadImage(file);
    EXPECT_EQ(surface.Bpp, 16);
    EXPECT_EQ(surface.Width, 5u);
    EXPECT_EQ(surface.Height, 4u);
    surface.Lock();
    EXPECT_EQ(surface.GetPixelValue(19), 0xF81Fu);
    // The object now stores pixels as a 16-bit surface does.
    surface.SetPixelValue(3, 0x1ABCD);
    EXPECT_EQ(surface.GetPixelValue(3), 0xABCDu);
    EXPECT_EQ(surface.GetPixelValue(4), 0xF81Fu);
    surface.Unlock();
}

TEST(ImageChunkRead, RunsShortOfThePictureLeaveTheRestEmpty) {
    PixelSurface8 surface(platform::kNoWindow, 8, 8);
    Fill(surface, [](std::uint32_t) -> std::uint32_t { return 9; });
    ASSERT_EQ(ReadError(surface, Chunk(4, 3, 8, {{5, 200}, {0, 77}, {2, 100}})), "");
    std::vector<std::uint32_t> expected(12, 0);
    for (int i = 0; i < 5; ++i) expected[i] = 200;
    expected[5] = expected[6] = 100;  // the zero-length run set nothing
    EXPECT_EQ(PixelsOf(surface), expected);
}

TEST(ImageChunkRead, RunsEndingWithTheFileKeepWhatWasRead) {
    // The header promises 3 runs; the file holds 1 and a half.
    Bytes b = Chunk(4, 1, 8, {{2, 50}, {1, 60}, {1, 70}});
    b.resize(b.size() - 3);
    PixelSurface8 surface(platform::kNoWindow, 8, 8);
    ASSERT_EQ(ReadError(surface, b), "");
    EXPECT_EQ(PixelsOf(surface), (std::vector<std::uint32_t>{50, 50, 0, 0}));
}

TEST(ImageChunkRead, OnePixelTooManyIsCorruptAndChangesNothing) {
    PixelSurface8 surface(platform::kNoWindow, 6, 5);
    Fill(surface, [](std::uint32_t i) -> std::uint32_t { return i; });
    const auto before = PixelsOf(surface);
    EXPECT_EQ(ReadError(surface, Chunk(4, 3, 8, {{12, 1}, {1, 2}})), kCorrupted);
    EXPECT_EQ(ReadError(surface, Chunk(4, 3, 16, {{255, 1}})), kCorrupted);
    EXPECT_EQ(surface.Bpp, 8);
    EXPECT_EQ(surface.Width, 6u);
    EXPECT_EQ(surface.Height, 5u);
    EXPECT_EQ(PixelsOf(surface), before);
}

TEST(ImageChunkRead, HeaderChecksInTheirOrder) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* text;
    };
    const std::vector<RunRecord> one{{1, 1}};
    const Case cases[] = {
        {"tag byte 0", Chunk(1, 1, 8, one, "bMAP"), kBadTag},
        {"tag byte 1", Chunk(1, 1, 8, one, "BmAP"), kBadTag},
        {"tag byte 2", Chunk(1, 1, 8, one, "BMaP"), kBadTag},
        {"tag byte 3", Chunk(1, 1, 8, one, "BMAQ"), kBadTag},
        {"tag before version", Chunk(1, 1, 8, one, "XXXX", 91), kBadTag},
        {"version 89", Chunk(1, 1, 8, one, "BMAP", 89), kBadVersion},
        {"version 91", Chunk(1, 1, 8, one, "BMAP", 91), kBadVersion},
        {"version before depth", Chunk(1, 1, 24, one, "BMAP", 0), kBadVersion},
        {"depth 0", Chunk(1, 1, 0, one), kBadBpp},
        {"depth 1", Chunk(1, 1, 1, one), kBadBpp},
        {"depth 24", Chunk(1, 1, 24, one), kBadBpp},
        {"depth 64", Chunk(1, 1, 64, one), kBadBpp},
        {"depth all ones", Chunk(1, 1, 0xFFFFFFFF, one), kBadBpp},
        {"depth before size", Chunk(0, 0, 7, one), kBadBpp},
        {"empty file", Bytes{}, kBadTag},
        {"cut in the tag", Bytes{'B', 'M'}, kBadTag},
    };
    for (const Case& c : cases) {
        PixelSurface8 surface(platform::kNoWindow, 3, 3);
        EXPECT_EQ(ReadError(surface, c.bytes), c.text) << c.name;
        EXPECT_EQ(surface.Width, 3u) << c.name;
    }
}

TEST(ImageChunkRead, SizesTheDisplayCannotMakeFailBeforeTheSurfaceChanges) {
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
    };
    const Case cases[] = {{0, 10},    {10, 0},       {16385, 1},
                          {1, 16385}, {16384, 4097}, {0xFFFFFFFF, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        PixelSurface8 surface(platform::kNoWindow, 7, 5);
        Fill(surface, [](std::uint32_t i) -> std::uint32_t { return i + 1; });
        const auto before = PixelsOf(surface);
        // A large picture needs runs enough to cover it before the display is asked.
        const std::uint64_t pixels = static_cast<std::uint64_t>(c.width) * c.height;
        const bool large = pixels > 1600 * 1200;
        const bool coverable = pixels < 100000000;
        std::vector<RunRecord> runs(large && coverable ? pixels / 255 + 1 : 1, RunRecord{255, 3});
        platform::MemoryFile file(Chunk(c.width, c.height, 8, runs));
        try {
            surface.ReadImage(file);
            ADD_FAILURE() << c.width << " x " << c.height << " was accepted";
        } catch (const Error& e) {
            if (large && !coverable) {
                EXPECT_STREQ(e.Message, kIncomplete);
            } else {
                EXPECT_TRUE(e.External) << c.width << " x " << c.height;
                EXPECT_STRNE(e.Message, "") << c.width << " x " << c.height;
            }
        }
        EXPECT_EQ(surface.Bpp, 8);
        EXPECT_EQ(surface.Width, 7u);
        EXPECT_EQ(surface.Height, 5u);
        EXPECT_EQ(PixelsOf(surface), before);
    }
}

TEST(ImageChunkRead, LargePicturesTheFileCannotCoverAreRefusedBeforeAnythingChanges) {
    // 1601 x 1200 = 1,921,200 pixels: 7534 runs of 255 and one of 30 cover it exactly.
    constexpr std::uint32_t kW = 1601, kH = 1200;
    std::vector<RunRecord> exact(7534, RunRecord{255, 4});
    exact.push_back({30, 5});
    std::vector<RunRecord> short1(exact.begin(), exact.end() - 1);
    auto withCount = [](Bytes b, std::uint32_t count) {
        for (int i = 0; i < 4; ++i) b[20 + i] = static_cast<std::uint8_t>(count >> (8 * i));
        return b;
    };
    auto cut = [](Bytes b, std::size_t n) {
        b.resize(b.size() - n);
        return b;
    };
    constexpr std::uint32_t kRefused = 0;
    struct Case {
        const char* name;
        Bytes bytes;
        const char* text;
        std::uint32_t pixels;  // of the picture read, kRefused when it was refused
    };
    const Case cases[] = {
        {"covered exactly", Chunk(kW, kH, 8, exact), "", kW * kH},
        {"one run short", Chunk(kW, kH, 8, short1), kIncomplete, kRefused},
        {"the last record missing from the file", cut(Chunk(kW, kH, 8, exact), 2), kIncomplete,
         kRefused},
        {"the last record cut short", cut(Chunk(kW, kH, 8, exact), 1), kIncomplete, kRefused},
        {"at 32 bits, the last record cut short", cut(Chunk(kW, kH, 32, exact), 1), kIncomplete,
         kRefused},
        {"at 32 bits, covered", Chunk(kW, kH, 32, exact), "", kW * kH},
        // Runs past the picture's end count for the bound, then fail as corrupt.
        {"more runs than the picture", Chunk(kW, kH, 8, std::vector<RunRecord>(7536, {255, 1})),
         kCorrupted, kRefused},
        {"a huge count and no records", withCount(Chunk(16384, 4096, 8, {}), 0xFFFFFFFF),
         kIncomplete, kRefused},
        {"a huge count, 16-bit", withCount(Chunk(16384, 4096, 16, {{255, 1}}), 0x7FFFFFFF),
         kIncomplete, kRefused},
        // Up to 1600 x 1200 a picture still loads as far as its runs go.
        {"1600 x 1200 without runs", Chunk(1600, 1200, 8, {}), "", 1600 * 1200},
        {"1200 x 1600 with a huge count", withCount(Chunk(1200, 1600, 8, {}), 0xFFFFFFFF), "",
         1600 * 1200},
    };
    for (const Case& c : cases) {
        PixelSurface8 surface(platform::kNoWindow, 7, 5);
        Fill(surface, [](std::uint32_t i) -> std::uint32_t { return i + 1; });
        const auto before = PixelsOf(surface);
        EXPECT_EQ(ReadError(surface, c.bytes), c.text) << c.name;
        if (c.pixels == kRefused) {
            EXPECT_EQ(surface.Width, 7u) << c.name;
            EXPECT_EQ(PixelsOf(surface), before) << c.name;
        } else {
            EXPECT_EQ(surface.Width * surface.Height, c.pixels) << c.name;
        }
    }
}

TEST(ImageChunkRead, FailedReadsCarryTheSystemErrorAndChangeNothing) {
    const Bytes chunk = Chunk(4, 4, 32, {{3, 1}, {3, 2}, {3, 3}});
    // Failing in the header, in the first record and in the last one.
    for (std::size_t allowed :
         {std::size_t{0}, std::size_t{23}, std::size_t{24}, std::size_t{30}}) {
        PixelSurface8 surface(platform::kNoWindow, 5, 5);
        Fill(surface, [](std::uint32_t i) -> std::uint32_t { return 255 - i; });
        const auto before = PixelsOf(surface);
        platform::MemoryFile file(chunk);
        file.FailAfter(allowed, EIO);
        try {
            surface.ReadImage(file);
            ADD_FAILURE() << "no error after " << allowed << " bytes";
        } catch (const Error& e) {
            EXPECT_TRUE(e.External);
            EXPECT_EQ(e.Code, static_cast<std::uint32_t>(EIO));
            EXPECT_STREQ(e.SourceFile, "win32Bitmap");
        }
        EXPECT_EQ(surface.Bpp, 8);
        EXPECT_EQ(surface.Width, 5u);
        EXPECT_EQ(PixelsOf(surface), before);
    }
}

TEST(ImageChunkRead, StopsRightAfterTheLastRunRecord) {
    // More records than fit in one read, followed by the rest of a game file.
    std::vector<RunRecord> runs;
    for (int i = 0; i < 10000; ++i) runs.push_back({1, static_cast<std::uint32_t>(i & 0xFF)});
    Bytes b = Chunk(100, 100, 8, runs);
    const std::size_t end = b.size();
    b.insert(b.end(), {'M', 'O', 'L', 'S'});
    PixelSurface8 surface(platform::kNoWindow, 8, 8);
    platform::MemoryFile file(b);
    surface.ReadImage(file);
    EXPECT_EQ(file.Position(), end);
    surface.Lock();
    EXPECT_EQ(surface.GetPixelValue(9999), 9999u & 0xFF);
    surface.Unlock();
}

}  // namespace
}  // namespace kivo
