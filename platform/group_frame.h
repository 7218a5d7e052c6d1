// SPDX-License-Identifier: MIT
#pragma once
// Group boxes drawn as the program's forms were designed for: the frame's top
// line runs through the middle of the caption (which interrupts it), so that
// controls placed a few pixels below the group's top edge sit inside the
// frame. Only the drawing changes; no control moves.

class QWidget;

namespace torakuni {

// Gives every group box inside `window` that drawing.
void DrawGroupFramesThroughCaption(QWidget* window);

}  // namespace torakuni
