// The eight drawing tools that paint walls, caps, pumps and filters onto the playfield.
// A tool paints only through the drawing context in `Dc`; the caller fills the fields before
// every operation (see ToolDriver) and reads them back after it.
#pragma once

#include <cstdint>

#include "platform/Gdi.h"
#include "platform/Types.h"

namespace kivo {

// Bits of Tool::Flags: the mouse keys held at the event.
inline constexpr std::int32_t ToolErase = 1 << 0;       // right button: paint black
inline constexpr std::int32_t ToolLeftButton = 1 << 2;  // left button
inline constexpr std::int32_t ToolFine = 1 << 3;        // Shift: line family draws width 1

// The size bounds of the cap and the pumps; the line family has only the lower one.
inline constexpr std::int32_t MinToolSize = 1;
inline constexpr std::int32_t MaxDotToolSize = 4096;

class Tool {
  public:
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    // The button went down: creates the pens, clamps Size, may set a lock, paints the first mark.
    virtual void Begin() = 0;
    // The mouse moved with a button held: paints from (X1, Y1) towards (X2, Y2).
    virtual void Draw() = 0;
    // The button went up: releases the pens and clears the lock Begin set. Paints nothing.
    virtual void End() = 0;

    platform::DrawingContext* Dc = nullptr;  // set by the caller around every operation
    std::int32_t X1 = 0;
    std::int32_t Y1 = 0;
    std::int32_t X2 = 0;
    std::int32_t Y2 = 0;
    std::int32_t Flags = 0;
    std::int32_t Size = 0;  // pen width (line family), segment length or dot count (others)
    bool LockX = false;     // the caller keeps the cursor column fixed during a drag
    bool LockY = false;     // the caller keeps the cursor row fixed during a drag
    platform::GdiHandle Pen = nullptr;
    platform::GdiHandle InnerPen = nullptr;  // pumps only

  protected:
    explicit Tool(std::int32_t size) : Size(size) {}
    // Releases any pen still held; never raises, a pen that fails to delete is left.
    ~Tool();

    // Creates a solid pen; null on failure (the caller raises after its own bookkeeping).
    static platform::GdiHandle MakePen(std::int32_t width, platform::Colour colour);
    // Deletes a held pen and nulls the field; raises if the deletion fails.
    static void ReleasePen(platform::GdiHandle& pen);
    void SelectPen(platform::GdiHandle pen);
    // A line from (x1, y1) to (x2, y2) with the selected pen, (x2, y2) excluded.
    void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    // Deletes Pen, then InnerPen, nulling each; raises at the first that fails. Begin calls it
    // too, for the pens of a Begin without End (the other button pressed mid-drag).
    void ReleasePens();
    bool Erasing() const { return (Flags & ToolErase) != 0; }
    // Clamps Size to MinToolSize..MaxDotToolSize (cap and pumps).
    void ClampDotSize();

    // Shared by the three pumps: white Pen and InnerPen of the pump colour (both black when
    // erasing), and the two segment shapes.
    void CreatePumpPens(platform::Colour inner);
    void DrawHorizontalSegments();
    void DrawVerticalSegments();
    // Shared by the vertical pumps: Begin with the given inner colour.
    void BeginVerticalPump(platform::Colour inner);
};

// A free polyline following the cursor; white, or the filter colour of a derived class.
class LineTool : public Tool {
  public:
    LineTool() : Tool(3) {}

    void Begin() override;
    void Draw() override;
    void End() override;
    // The colour of the line.
    virtual platform::Colour Colour();
};

// Rows of white dots on every second column, stacked vertically by a drag.
class CapTool final : public Tool {
  public:
    CapTool() : Tool(10) {}

    void Begin() override;
    void Draw() override;
    void End() override;
};

// Horizontal segments with white ends, stacked vertically by a drag.
class UpPumpTool final : public Tool {
  public:
    UpPumpTool() : Tool(10) {}

    void Begin() override;
    void Draw() override;
    void End() override;
};

// Vertical segments with white ends rising from the cursor row, placed side by side by a drag.
class LeftPumpTool final : public Tool {
  public:
    LeftPumpTool() : Tool(10) {}

    void Begin() override;
    void Draw() override;
    void End() override;
};

// As LeftPumpTool, with the inner colour of the right pump.
class RightPumpTool final : public Tool {
  public:
    RightPumpTool() : Tool(10) {}

    void Begin() override;
    void Draw() override;
    void End() override;
};

class FilterTool final : public LineTool {
  public:
    platform::Colour Colour() override;
};

class LightFilterTool final : public LineTool {
  public:
    platform::Colour Colour() override;
};

class NormalFilterTool final : public LineTool {
  public:
    platform::Colour Colour() override;
};

}  // namespace kivo
