// The memory window host: the window model with a view that shows nothing. Windows and dialogs
// exist as records, messages are delivered by the model, what a window's drawing context
// receives lands in a picture in memory, and boxes, file dialogs and modal dialogs take the
// answers given in advance (an unanswered box gets the answer of closing it, and is recorded).
// As a windowing system does, it asks a window that is shown, moved or resized to paint itself
// (WM_PAINT), and it counts the frames presented into each window at its current size.
// Tests drive it with the user's input calls of the model and the helpers below. Chosen
// explicitly (tests, the headless runner); no other backend falls back to it.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/WindowModel.h"

namespace kivo::platform {

// A window's picture as it was at one moment: its client size, its pixels (0x00BBGGRR, row by
// row) and how many frames have been presented into it at this size.
struct MemoryPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint64_t frames = 0;
    std::vector<Colour> pixels;
};

namespace detail {

// What the memory host's windows show: pictures, the questions nobody answered.
class MemoryView final : public host::HostView {
  public:
    struct Question {
        enum class Kind { MessageBox, OpenFile, SaveFile, ShellOpen } kind;
        WindowHandle owner = kNoWindow;
        std::string caption;  // box caption or file dialog title
        std::string text;     // box text, proposed file name or shell target
        std::uint32_t style = 0;
        int answer = 0;  // the box's answer
    };

    MemoryView(int screenWidth, int screenHeight) : screen_{screenWidth, screenHeight} {}

    void Created(WindowHandle window, Rect frame) override;
    void Destroyed(WindowHandle window) override;
    void Moved(WindowHandle window, Rect frame) override;
    int MessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                   std::uint32_t style) override;
    std::string FileDialog(const FileDialogRequest& request, bool save) override;
    bool ShellOpen(WindowHandle owner, const std::string& target) override;
    DrawingContext* WindowDc(WindowHandle window) override;
    void ReleaseWindowDc(WindowHandle window, DrawingContext* dc) override;
    DialogBaseUnits BaseUnits(const DialogTemplate& dialog) override;
    int SystemMetric(int index) override;
    // The whole screen: it has no panels.
    Rect WorkArea(std::optional<Point> at) override;

    // The colour (0x00BBGGRR) at a client point of a window's picture; CLR_INVALID outside.
    Colour PixelAt(WindowHandle window, std::int32_t x, std::int32_t y);
    // The whole picture, taken under one lock; an empty one for a window without a picture.
    MemoryPicture PictureOf(WindowHandle window);
    // Every release of a window's drawing context ends a frame; a new size starts the count anew.
    std::uint64_t FramesShown(WindowHandle window);
    // Stores a copy into the window's picture (clipped); false when the window has none.
    bool Store(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
               const std::function<Colour(std::int32_t, std::int32_t)>& at);
    std::vector<Question> Questions();
    void ClearQuestions();

  private:
    void ResizeLocked(WindowHandle window, Rect frame);

    const struct { int width, height; } screen_;
    std::mutex mutex_;
    std::map<WindowHandle, MemoryPicture> pictures_;
    std::vector<Question> questions_;
};

// Keeps the view alive before the model that uses it is made.
struct MemoryViewHolder {
    MemoryViewHolder(int w, int h) : view(w, h) {}
    MemoryView view;
};

}  // namespace detail

class MemoryWindowHost : private detail::MemoryViewHolder, public host::WindowModel {
  public:
    using Question = detail::MemoryView::Question;

    // On the main thread. A screen of the given size; the tables are the program's resources.
    explicit MemoryWindowHost(const ResourceTables& tables = {}, int screenWidth = 1920,
                              int screenHeight = 1080);

    // ---- What a windowing system adds: a window shown, moved or resized is painted again ----
    bool ShowWindow(WindowHandle window, int command) override;
    bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, std::int32_t x, std::int32_t y,
                      std::int32_t cx, std::int32_t cy, std::uint32_t flags) override;

    // ---- Input as a user gives it (any thread) ----
    bool ClickControl(WindowHandle dialog, int id) { return UserClick(GetDlgItem(dialog, id)); }
    bool TypeInto(WindowHandle dialog, int id, const std::string& text) {
        return UserEdit(GetDlgItem(dialog, id), text);
    }
    // A key pressed and released.
    bool PressKey(WindowHandle window, std::uint32_t vk, std::uint32_t modifiers = 0);
    bool ChooseMenuCommand(WindowHandle window, int command) {
        return UserMenuCommand(window, command);
    }
    bool CloseWindow(WindowHandle window) { return UserClose(window); }

    // ---- What is there ----
    // The newest dialog of that template still open, or kNoWindow.
    WindowHandle FindDialog(int templateId);
    // The newest top-level window or dialog with that title, or kNoWindow.
    WindowHandle FindWindow(const std::string& title);
    Colour PixelAt(WindowHandle window, std::int32_t x, std::int32_t y) {
        return view.PixelAt(window, x, y);
    }
    MemoryPicture PictureOf(WindowHandle window) { return view.PictureOf(window); }
    // The frames presented into a window at its current size.
    std::uint64_t FramesShown(WindowHandle window) { return view.FramesShown(window); }
    // Boxes, file dialogs and shell opens that no answer given in advance took, in order.
    std::vector<Question> Unanswered() { return view.Questions(); }
    void ClearUnanswered() { view.ClearQuestions(); }
};

}  // namespace kivo::platform
