#include "platform/Png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/File.h"

namespace kivo::platform {

namespace {

// What the libpng callbacks share with the writer. Trivially destructible: libpng leaves
// its error handler with longjmp, which must not skip a destructor.
struct PngContext {
    File* file;
    int savedErrno;
    char reason[256];
};

void SetReason(PngContext* context, const char* text) {
    if (context->reason[0] == '\0')
        std::snprintf(context->reason, sizeof context->reason, "%s", text);
}

void OnError(png_structp png, png_const_charp message) {
    auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
    SetReason(context, message ? message : "PNG error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    std::size_t done = 0;
    if (!context->file->WriteFile(data, length, &done) || done != length) {
        context->savedErrno = errno ? errno : EIO;
        char text[128];
        std::snprintf(text, sizeof text, "cannot write the picture: %s",
                      std::strerror(context->savedErrno));
        SetReason(context, text);
        png_error(png, context->reason);
    }
}

void OnFlush(png_structp) {}

// The libpng calls. Everything here is plain data, so that a longjmp from libpng back to the
// setjmp below leaves nothing undestroyed; rows is a buffer of 3 * width bytes from the caller.
bool WriteWithLibpng(PngContext* context, const std::uint32_t* pixels, std::uint32_t width,
                     std::uint32_t height, png_bytep rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, context, OnError, OnWarning);
    if (!png) {
        SetReason(context, "out of memory for the PNG writer");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        SetReason(context, "out of memory for the PNG writer");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, context, OnWrite, OnFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * width;
        for (std::uint32_t x = 0; x < width; ++x) {
            rows[3 * x] = static_cast<png_byte>((row[x] >> 16) & 0xFF);
            rows[3 * x + 1] = static_cast<png_byte>((row[x] >> 8) & 0xFF);
            rows[3 * x + 2] = static_cast<png_byte>(row[x] & 0xFF);
        }
        png_write_row(png, rows);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

void Tell(std::string* reason, const char* text) {
    if (reason) *reason = text;
}

}  // namespace

bool WritePng(File& file, const std::uint32_t* pixels, std::uint32_t width, std::uint32_t height,
              std::string* reason) {
    // PNG's own limit is 2^31 - 1 per side; libpng's default user limit is 1,000,000.
    if (!pixels || width == 0 || height == 0 || width > 1000000 || height > 1000000) {
        Tell(reason, "the picture has no pixels or is too large for a PNG file");
        return false;
    }
    std::vector<png_byte> rows;
    try {
        rows.resize(static_cast<std::size_t>(width) * 3);
    } catch (const std::bad_alloc&) {
        Tell(reason, "out of memory for the PNG writer");
        return false;
    }
    PngContext context{&file, 0, {}};
    bool ok = WriteWithLibpng(&context, pixels, width, height, rows.data());
    if (!ok) {
        Tell(reason, context.reason[0] ? context.reason : "PNG error");
        if (context.savedErrno) errno = context.savedErrno;
    }
    return ok;
}

bool WritePngFile(const std::string& path, const std::uint32_t* pixels, std::uint32_t width,
                  std::uint32_t height, std::string* reason) {
    auto out = ReplacingFile::Create(path);
    if (!out) {
        if (reason)
            *reason =
                std::string("cannot create a file beside ") + path + ": " + std::strerror(errno);
        return false;
    }
    if (!WritePng(out->file(), pixels, width, height, reason)) return false;
    if (!out->Commit()) {
        if (reason) *reason = std::string("cannot write ") + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace kivo::platform
