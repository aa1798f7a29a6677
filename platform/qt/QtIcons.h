// The program's icons and cursors by resource id, from the images embedded in the program:
// icon 101 is the program's icon, icon 115 the link icon (also the game file's icon), cursor 116
// the link cursor. GUI thread only (QIcon, QPixmap and QCursor belong to it).
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <optional>

namespace kivo::platform::qt {

inline constexpr int kProgramIconResource = 101;
inline constexpr int kLinkIconResource = 115;
inline constexpr int kLinkCursorId = 116;
// The link cursor's hot spot: the tip of its pointing finger.
inline constexpr int kLinkCursorHotX = 1;
inline constexpr int kLinkCursorHotY = 1;

// Every size of an icon resource; a null icon for an id the program does not have.
QIcon IconForResource(int resourceId);
// The icon at size × size pixels (the nearest image scaled); a null pixmap for an unknown id.
QPixmap IconPixmap(int resourceId, int size);
// The icon resource named by a static-icon control's text ("101"); nothing when the text is not
// a known icon id.
std::optional<int> IconResourceFromText(const char* text);
// A cursor resource; nothing for an id the program does not have.
std::optional<QCursor> CursorForResource(int resourceId);

}  // namespace kivo::platform::qt
