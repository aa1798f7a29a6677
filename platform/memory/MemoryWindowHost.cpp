#include "platform/memory/MemoryWindowHost.h"

#include <algorithm>
#include <cerrno>

#include "platform/Gdi.h"

namespace kivo::platform {

namespace detail {
namespace {

// The drawing context of a memory window: copies from a raster context land in the window's
// picture, converted to colours; nothing else can be drawn on it.
class MemoryWindowDc final : public DrawingContext {
  public:
    MemoryWindowDc(MemoryView& view, WindowHandle window) : view_(view), window_(window) {}

    bool LineTo(std::int32_t, std::int32_t) override { return false; }
    Colour GetPixel(std::int32_t x, std::int32_t y) override {
        return view_.PixelAt(window_, x, y);
    }
    Colour SetPixel(std::int32_t, std::int32_t, Colour) override { return CLR_INVALID; }
    bool TextOutA(std::int32_t, std::int32_t, const char*, int) override { return false; }
    bool BitBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                DrawingContext* source, std::int32_t sx, std::int32_t sy,
                std::uint32_t rop) override {
        return Copy(x, y, source, sx, sy, w, h, 1, rop);
    }
    // Only the same size, or exactly twice in both directions.
    bool StretchBlt(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                    DrawingContext* source, std::int32_t sx, std::int32_t sy, std::int32_t sw,
                    std::int32_t sh, std::uint32_t rop) override {
        int scale = 0;
        if (w == sw && h == sh)
            scale = 1;
        else if (w == 2 * sw && h == 2 * sh)
            scale = 2;
        if (!scale) {
            errno = EINVAL;
            return false;
        }
        return Copy(x, y, source, sx, sy, sw, sh, scale, rop);
    }
    int GetDeviceCaps(int index) override { return index == BITSPIXEL ? 32 : 0; }

  private:
    bool Copy(std::int32_t x, std::int32_t y, DrawingContext* source, std::int32_t sx,
              std::int32_t sy, std::int32_t sw, std::int32_t sh, int scale, std::uint32_t rop) {
        auto* raster = dynamic_cast<RasterContext*>(source);
        if (!raster || rop != SRCCOPY || sw < 0 || sh < 0 || sx < 0 || sy < 0 ||
            sx + sw > raster->Width() || sy + sh > raster->Height()) {
            errno = EINVAL;
            return false;
        }
        const int bpp = raster->Bpp();
        const PaletteEntry* palette = raster->Palette();
        const bool stored = view_.Store(
            window_, x, y, sw * scale, sh * scale, [&](std::int32_t dx, std::int32_t dy) {
                return ValueToColour(raster->ValueAt(sx + dx / scale, sy + dy / scale), bpp,
                                     palette);
            });
        if (!stored) errno = EBADF;
        return stored;
    }

    MemoryView& view_;
    WindowHandle window_;
};

}  // namespace

void MemoryView::ResizeLocked(WindowHandle window, Rect frame) {
    MemoryPicture& p = pictures_[window];
    const std::int32_t w = std::max(0, frame.right - frame.left);
    const std::int32_t h = std::max(0, frame.bottom - frame.top);
    if (p.width == w && p.height == h) return;
    // The picture starts anew at its new size: no frame of it is shown yet.
    p.width = w;
    p.height = h;
    p.frames = 0;
    p.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
}

void MemoryView::Created(WindowHandle window, Rect frame) {
    std::lock_guard lock(mutex_);
    ResizeLocked(window, frame);
}

void MemoryView::Destroyed(WindowHandle window) {
    std::lock_guard lock(mutex_);
    pictures_.erase(window);
}

void MemoryView::Moved(WindowHandle window, Rect frame) {
    std::lock_guard lock(mutex_);
    if (pictures_.count(window)) ResizeLocked(window, frame);
}

int MemoryView::MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                           std::uint32_t style) {
    const int answer = host::DefaultBoxAnswer(style);
    std::lock_guard lock(mutex_);
    questions_.push_back(Question{Question::Kind::MessageBox, owner, caption, text, style, answer});
    return answer;
}

std::string MemoryView::FileDialog(const FileDialogRequest& request, bool save) {
    std::lock_guard lock(mutex_);
    questions_.push_back(Question{save ? Question::Kind::SaveFile : Question::Kind::OpenFile,
                                  request.owner, request.title, request.fileName, request.flags,
                                  0});
    return {};  // closed without a file
}

bool MemoryView::ShellOpen(WindowHandle owner, const std::string& target) {
    std::lock_guard lock(mutex_);
    questions_.push_back(Question{Question::Kind::ShellOpen, owner, "", target, 0, 0});
    return false;  // no desktop to open anything with
}

DrawingContext* MemoryView::WindowDc(WindowHandle window) {
    return new MemoryWindowDc(*this, window);
}

void MemoryView::ReleaseWindowDc(WindowHandle window, DrawingContext* dc) {
    delete dc;
    std::lock_guard lock(mutex_);
    auto it = pictures_.find(window);
    if (it != pictures_.end()) ++it->second.frames;
}

DialogBaseUnits MemoryView::BaseUnits(const DialogTemplate&) {
    return DialogBaseUnits{};
}

int MemoryView::SystemMetric(int index) {
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXFULLSCREEN:
            return screen_.width;
        case SM_CYSCREEN:
        case SM_CYFULLSCREEN:
            return screen_.height;
        default:
            return 0;
    }
}

Rect MemoryView::WorkArea(std::optional<Point>) {
    return Rect{0, 0, screen_.width, screen_.height};
}

Colour MemoryView::PixelAt(WindowHandle window, std::int32_t x, std::int32_t y) {
    std::lock_guard lock(mutex_);
    auto it = pictures_.find(window);
    if (it == pictures_.end()) return CLR_INVALID;
    const MemoryPicture& p = it->second;
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return CLR_INVALID;
    return p.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                    static_cast<std::size_t>(x)];
}

bool MemoryView::Store(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t w,
                       std::int32_t h,
                       const std::function<Colour(std::int32_t, std::int32_t)>& at) {
    std::lock_guard lock(mutex_);
    auto it = pictures_.find(window);
    if (it == pictures_.end()) return false;
    MemoryPicture& p = it->second;
    for (std::int32_t dy = std::max(0, -y); dy < h && y + dy < p.height; ++dy)
        for (std::int32_t dx = std::max(0, -x); dx < w && x + dx < p.width; ++dx)
            p.pixels[static_cast<std::size_t>(y + dy) * static_cast<std::size_t>(p.width) +
                     static_cast<std::size_t>(x + dx)] = at(dx, dy);
    return true;
}

MemoryPicture MemoryView::PictureOf(WindowHandle window) {
    std::lock_guard lock(mutex_);
    auto it = pictures_.find(window);
    return it == pictures_.end() ? MemoryPicture{} : it->second;
}

std::uint64_t MemoryView::FramesShown(WindowHandle window) {
    std::lock_guard lock(mutex_);
    auto it = pictures_.find(window);
    return it == pictures_.end() ? 0 : it->second.frames;
}

std::vector<MemoryView::Question> MemoryView::Questions() {
    std::lock_guard lock(mutex_);
    return questions_;
}

void MemoryView::ClearQuestions() {
    std::lock_guard lock(mutex_);
    questions_.clear();
}

}  // namespace detail

MemoryWindowHost::MemoryWindowHost(const ResourceTables& tables, int screenWidth, int screenHeight)
    : detail::MemoryViewHolder(screenWidth, screenHeight), host::WindowModel(view) {
    SetResources(tables);
}

bool MemoryWindowHost::ShowWindow(WindowHandle window, int command) {
    const bool was = WindowModel::ShowWindow(window, command);
    if (command != SW_HIDE) InvalidateRect(window, nullptr, false);
    return was;
}

bool MemoryWindowHost::SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x,
                                    std::int32_t y, std::int32_t cx, std::int32_t cy,
                                    std::uint32_t flags) {
    if (!WindowModel::SetWindowPos(window, insertAfter, x, y, cx, cy, flags)) return false;
    // A frame on its way while the window moved lands where the window was: painted again.
    if (IsVisible(window)) InvalidateRect(window, nullptr, false);
    return true;
}

bool MemoryWindowHost::PressKey(WindowHandle window, std::uint32_t vk, std::uint32_t modifiers) {
    const bool down = UserKey(window, vk, modifiers, false);
    UserKey(window, vk, modifiers, true);
    return down;
}

WindowHandle MemoryWindowHost::FindDialog(int templateId) {
    const std::vector<WindowHandle> windows = Windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (KindOf(*it) == Kind::Dialog && TemplateOf(*it) == templateId) return *it;
    return kNoWindow;
}

WindowHandle MemoryWindowHost::FindWindow(const std::string& title) {
    const std::vector<WindowHandle> windows = Windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (GetWindowText(*it) == title) return *it;
    return kNoWindow;
}

}  // namespace kivo::platform
