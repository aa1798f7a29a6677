// Frames of a window's picture as Qt images: the conversion of platform/host/FrameConvert.h into
// a QImage (Format_RGB32), and its hand-over to the picture.
#pragma once

#include <QImage>
#include <QPoint>
#include <cstdint>

#include "platform/Types.h"
#include "platform/host/FrameConvert.h"

namespace kivo::platform::qt {

class FrameSink;

using platform::DisplayPixel;
using platform::PixelSource;

// Converts the source rectangle (sx, sy, w, h), which must lie inside the source, into the
// top-left (w × scale) × (h × scale) pixels of frame (Format_RGB32, at least that large).
// False for a bad depth, a missing palette at 8 bits, a scale other than 1 or 2, a rectangle
// outside the source or a frame too small; the frame is then untouched.
bool ConvertToFrame(const PixelSource& source, std::int32_t sx, std::int32_t sy, std::int32_t w,
                    std::int32_t h, int scale, QImage* frame);

enum class SubmitResult { Ok, BadRequest, OutOfMemory };
// Converts the rectangle as ConvertToFrame does, into a buffer of the sink (reused from frame to
// frame), and submits it with its top-left pixel at clientPos. A copy of the whole source gets
// the sink's hint drawn over it (DrawHint).
SubmitResult SubmitConverted(FrameSink& sink, const PixelSource& source, std::int32_t sx,
                             std::int32_t sy, std::int32_t w, std::int32_t h, int scale,
                             QPoint clientPos);

}  // namespace kivo::platform::qt
