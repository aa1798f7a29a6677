#include "tools/Tools.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include "core/Error.h"
#include "core/SpecialColours.h"

namespace kivo {

namespace {

constexpr const char* kSource = "Tools";

// The step from a towards b: +1, -1 or 0.
std::int32_t StepTowards(std::int32_t a, std::int32_t b) {
    return a < b ? 1 : (a > b ? -1 : 0);
}

// a + b, held to the int32 range. Coordinates that far out lie off every surface, and the
// shapes are horizontal or vertical lines, so holding an end at the range's edge changes no
// pixel that can be painted.
std::int32_t Offset(std::int32_t a, std::int64_t b) {
    const std::int64_t sum = std::int64_t{a} + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

Tool::~Tool() {
    for (platform::GdiHandle* pen : {&Pen, &InnerPen}) {
        if (!*pen) continue;
        try {
            if (platform::DeleteObject(*pen)) *pen = nullptr;
        } catch (...) {
            // A destructor never raises; the pen is left.
        }
    }
}

platform::GdiHandle Tool::MakePen(std::int32_t width, platform::Colour colour) {
    return platform::CreatePen(platform::PS_SOLID, width, colour);
}

void Tool::ReleasePen(platform::GdiHandle& pen) {
    if (!pen) return;
    if (!platform::DeleteObject(pen)) KIVO_THROW(kSource, nullptr);
    pen = nullptr;
}

void Tool::SelectPen(platform::GdiHandle pen) {
    // The result of the selection is of no interest.
    if (pen && Dc) Dc->SelectObject(pen);
}

void Tool::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    if (!Dc) {
        // No context to draw into fails as a call on an invalid handle would.
        errno = EBADF;
        KIVO_THROW(kSource, nullptr);
    }
    if (!Dc->MoveToEx(x1, y1, nullptr)) KIVO_THROW(kSource, nullptr);
    if (!Dc->LineTo(x2, y2)) KIVO_THROW(kSource, nullptr);
}

void Tool::ReleasePens() {
    ReleasePen(Pen);
    ReleasePen(InnerPen);
}

void Tool::ClampDotSize() {
    if (Size < MinToolSize) Size = MinToolSize;
    if (Size > MaxDotToolSize) Size = MaxDotToolSize;
}

void Tool::CreatePumpPens(platform::Colour inner) {
    // Both are created before either is tested; a created pen stays in its field.
    Pen = MakePen(1, Erasing() ? EmptyCol : WallCol);
    InnerPen = MakePen(1, Erasing() ? EmptyCol : inner);
    if (!Pen || !InnerPen) KIVO_THROW(kSource, nullptr);
}

void Tool::DrawHorizontalSegments() {
    // Draw may be handed a size typed mid-drag; keep the segment within its bounds.
    ClampDotSize();
    X1 &= ~std::int32_t{1};
    const std::int32_t step = StepTowards(Y1, Y2);
    for (std::int32_t y = Y1; y != Y2; y += step) {
        SelectPen(Pen);
        Line(X1, y, Offset(X1, Size), y);
        SelectPen(InnerPen);
        Line(Offset(X1, 1), y, Offset(X1, std::int64_t{Size} - 1), y);
    }
}

void Tool::DrawVerticalSegments() {
    ClampDotSize();
    const std::int32_t step = StepTowards(X1, X2);
    for (std::int32_t x = X1; x != X2; x += step) {
        SelectPen(Pen);
        Line(x, Y1, x, Offset(Y1, -std::int64_t{Size}));
        SelectPen(InnerPen);
        Line(x, Offset(Y1, -1), x, Offset(Y1, 1 - std::int64_t{Size}));
    }
}

void Tool::BeginVerticalPump(platform::Colour inner) {
    ReleasePens();
    CreatePumpPens(inner);
    LockY = true;
    ClampDotSize();
    X2 = Offset(X1, 1);
    Y2 = Y1;
    Draw();
}

// --- Line family ---

void LineTool::Begin() {
    ReleasePens();
    if (Size < MinToolSize) Size = MinToolSize;
    std::int32_t width = (Flags & ToolFine) ? 1 : Size;
    platform::Colour colour;
    if (Erasing()) {
        colour = EmptyCol;
        // Erasing is one pixel wider than drawing; a width of 1 stays 1.
        if (width > 1 && width < std::numeric_limits<std::int32_t>::max()) ++width;
    } else {
        colour = Colour();
    }
    Pen = MakePen(width, colour);
    if (!Pen) KIVO_THROW(kSource, nullptr);
    // A dot of the pen at the press point; the caller's current point stays there.
    X2 = Offset(X1, 1);
    Y2 = Y1;
    Draw();
    X2 = X1;
}

void LineTool::Draw() {
    SelectPen(Pen);
    Line(X1, Y1, X2, Y2);
}

void LineTool::End() {
    ReleasePens();
}

platform::Colour LineTool::Colour() {
    return WallCol;
}
platform::Colour FilterTool::Colour() {
    return FilterCol;
}
platform::Colour LightFilterTool::Colour() {
    return LightFilterCol;
}
platform::Colour NormalFilterTool::Colour() {
    return NormalFilterCol;
}

// --- Cap ---

void CapTool::Begin() {
    ReleasePens();
    Pen = MakePen(1, Erasing() ? EmptyCol : WallCol);
    if (!Pen) KIVO_THROW(kSource, nullptr);
    LockX = true;
    ClampDotSize();
    X2 = X1;
    Y2 = Offset(Y1, 1);
    Draw();
}

void CapTool::Draw() {
    ClampDotSize();
    SelectPen(Pen);
    X1 &= ~std::int32_t{1};
    const std::int32_t step = StepTowards(Y1, Y2);
    for (std::int32_t y = Y1; y != Y2; y += step) {
        for (std::int32_t k = 0; k < Size; ++k) {
            Line(Offset(X1, 2 * std::int64_t{k}), y, Offset(X1, 2 * std::int64_t{k} + 1), y);
        }
    }
}

void CapTool::End() {
    ReleasePen(Pen);
    LockX = false;
}

// --- Pumps ---

void UpPumpTool::Begin() {
    ReleasePens();
    CreatePumpPens(UpPumpCol);
    LockX = true;
    ClampDotSize();
    X2 = X1;
    Y2 = Offset(Y1, 1);
    Draw();
}

void UpPumpTool::Draw() {
    DrawHorizontalSegments();
}

void UpPumpTool::End() {
    ReleasePens();
    LockX = false;
}

void LeftPumpTool::Begin() {
    BeginVerticalPump(LeftPumpCol);
}
void LeftPumpTool::Draw() {
    DrawVerticalSegments();
}
void LeftPumpTool::End() {
    ReleasePens();
    LockY = false;
}

void RightPumpTool::Begin() {
    BeginVerticalPump(RightPumpCol);
}
void RightPumpTool::Draw() {
    DrawVerticalSegments();
}
void RightPumpTool::End() {
    ReleasePens();
    LockY = false;
}

}  // namespace kivo
