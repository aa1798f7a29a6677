// A small playfield that the tools paint on through a ToolDriver, read back as a picture of
// letters: '.' empty, 'W' white, 'U' up pump, 'L' left pump, 'R' right pump, 'F' filter,
// 'f' light filter, 'n' normal filter, '?' anything else.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/SpecialColours.h"
#include "surface/PixelSurface.h"
#include "tools/ToolDriver.h"
#include "tools/Tools.h"

namespace kivo::tooltest {

using Picture = std::vector<std::string>;

// The eight tools of a game, in the game's order.
struct ToolSet {
    LineTool line;
    CapTool cap;
    UpPumpTool up;
    LeftPumpTool left;
    RightPumpTool right;
    FilterTool filter;
    LightFilterTool lightFilter;
    NormalFilterTool normalFilter;

    Tool& operator[](int i) {
        Tool* all[] = {&line, &cap, &up, &left, &right, &filter, &lightFilter, &normalFilter};
        return *all[i];
    }
};
inline constexpr int kToolCount = 8;
inline const char* const kToolNames[] = {"Line", "Cap", "UP", "LP", "RP", "Filt", "LF", "NF"};
inline bool IsLineFamily(int i) {
    return i == 0 || i >= 5;
}
inline bool IsPump(int i) {
    return i >= 2 && i <= 4;
}

class Playfield {
  public:
    Playfield(std::uint32_t width, std::uint32_t height)
        : surface(platform::kNoWindow, width, height) {
        const std::pair<char, platform::Colour> colours[] = {
            {'.', EmptyCol},     {'W', WallCol},   {'U', UpPumpCol},      {'L', LeftPumpCol},
            {'R', RightPumpCol}, {'F', FilterCol}, {'f', LightFilterCol}, {'n', NormalFilterCol}};
        for (const auto& [letter, colour] : colours) {
            const std::uint32_t value = surface.ColourToPixel(colour);
            for (const auto& [known, other] : legend_) {
                EXPECT_NE(value, other)
                    << "'" << letter << "' and '" << known << "' map to the same pixel value";
            }
            legend_.emplace_back(letter, value);
        }
    }

    std::uint32_t ValueOf(char letter) const {
        for (const auto& [l, value] : legend_) {
            if (l == letter) return value;
        }
        return 0;
    }

    // The whole surface, one string per row.
    Picture Read() {
        surface.Lock();
        Picture rows;
        for (std::uint32_t y = 0; y < surface.Height; ++y) {
            std::string row;
            for (std::uint32_t x = 0; x < surface.Width; ++x) {
                const std::uint32_t value = surface.GetPixelValue(y * surface.Width + x);
                char letter = '?';
                for (const auto& [l, v] : legend_) {
                    if (v == value) {
                        letter = l;
                        break;
                    }
                }
                row += letter;
            }
            rows.push_back(row);
        }
        surface.Unlock();
        return rows;
    }

    // Fills the whole surface with one colour of the legend (to watch erasing).
    void Fill(char letter) {
        const std::uint32_t value = ValueOf(letter);
        surface.Lock();
        for (std::uint32_t i = 0; i < surface.Width * surface.Height; ++i) {
            surface.SetPixelValue(i, value);
        }
        surface.Unlock();
    }

    // The mouse as the window hands it over; `box` plays the toolbox's size box and receives
    // every write-back.
    void Press(Tool& tool, std::int32_t x, std::int32_t y, std::int32_t flags = ToolLeftButton) {
        Take(driver.Press(&tool, surface, x, y, flags, box));
    }
    void Move(Tool& tool, std::int32_t x, std::int32_t y, std::int32_t flags = ToolLeftButton) {
        Take(driver.Move(&tool, surface, x, y, flags, box));
    }
    void Release(Tool& tool, std::int32_t flags = 0) { driver.Release(&tool, surface, flags, box); }
    // A click without moving.
    void Click(Tool& tool, std::int32_t x, std::int32_t y, std::int32_t flags = ToolLeftButton) {
        Press(tool, x, y, flags);
        Release(tool);
    }

    PixelSurface8 surface;
    ToolDriver driver;
    std::int32_t box = 0;
    std::vector<std::int32_t> writeBacks;

  private:
    void Take(std::optional<std::int32_t> writeBack) {
        if (!writeBack) return;
        writeBacks.push_back(*writeBack);
        box = *writeBack;
    }

    std::vector<std::pair<char, std::uint32_t>> legend_;
};

}  // namespace kivo::tooltest
