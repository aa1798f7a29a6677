// A presented frame as the tests look at it, without any toolkit: its size and its pixels as
// 0xRRGGBB, row by row.
#pragma once

#include <cstdint>
#include <vector>

namespace kivo::test {

struct PictureSize {
    int w = 0;
    int h = 0;
    int width() const { return w; }
    int height() const { return h; }
    bool operator==(const PictureSize&) const = default;
};

struct Picture {
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> pixels;

    bool isNull() const { return w == 0 || h == 0; }
    int width() const { return w; }
    int height() const { return h; }
    PictureSize size() const { return {w, h}; }
    // The pixel at (x, y); 0 outside the picture.
    std::uint32_t pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                      static_cast<std::size_t>(x)] &
               0xFFFFFFu;
    }
    // The part of the picture at (x, y) of that size; a null picture when it does not fit.
    Picture Cropped(int x, int y, int width, int height) const {
        Picture part;
        if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > w || y + height > h)
            return part;
        part.w = width;
        part.h = height;
        part.pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int row = y; row < y + height; ++row)
            for (int col = x; col < x + width; ++col) part.pixels.push_back(pixel(col, row));
        return part;
    }
    bool operator==(const Picture&) const = default;
};

}  // namespace kivo::test
