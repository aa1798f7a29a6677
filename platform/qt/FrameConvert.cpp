// Surface pixels to 32-bit picture frames.
#include "platform/qt/FrameConvert.h"

#include <string>

#include "platform/DisplayDriver.h"
#include "platform/qt/WindowPicture.h"

namespace kivo::platform::qt {

namespace {

// Twice the largest surface side: the largest frame a scale-2 copy makes.
constexpr std::int64_t kMaxFrameSide = 2 * std::int64_t{kMaxSurfaceSide};

}  // namespace

bool ConvertToFrame(const PixelSource& source, std::int32_t sx, std::int32_t sy, std::int32_t w,
                    std::int32_t h, int scale, QImage* frame) {
    if (!frame || frame->isNull() || frame->format() != QImage::Format_RGB32) return false;
    // bits() detaches once, before any row is written.
    const FrameBuffer buffer{reinterpret_cast<std::uint32_t*>(frame->bits()), frame->width(),
                             frame->height(), static_cast<std::size_t>(frame->bytesPerLine())};
    return ConvertPixels(source, sx, sy, w, h, scale, buffer);
}

SubmitResult SubmitConverted(FrameSink& sink, const PixelSource& source, std::int32_t sx,
                             std::int32_t sy, std::int32_t w, std::int32_t h, int scale,
                             QPoint clientPos) {
    if (w <= 0 || h <= 0 || (scale != 1 && scale != 2)) return SubmitResult::BadRequest;
    if (std::int64_t{w} * scale > kMaxFrameSide || std::int64_t{h} * scale > kMaxFrameSide)
        return SubmitResult::BadRequest;
    QImage frame = sink.TakeBuffer(QSize(w * scale, h * scale));
    if (frame.isNull()) return SubmitResult::OutOfMemory;
    if (!ConvertToFrame(source, sx, sy, w, h, scale, &frame)) return SubmitResult::BadRequest;
    // A copy of the whole playfield shows the picture's hint over it, in the frame alone.
    if (sx == 0 && sy == 0 && w == source.width && h == source.height) {
        const std::string hint = sink.Hint();
        if (!hint.empty()) DrawHint(&frame, scale, hint);
    }
    sink.Submit(std::move(frame), clientPos);
    return SubmitResult::Ok;
}

}  // namespace kivo::platform::qt
