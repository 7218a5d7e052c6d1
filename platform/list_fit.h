// SPDX-License-Identifier: MIT
#pragma once
// A list whose rows are all shown whole: its font is made as small as needed
// for the widest row to fit the width inside the list.

class QListWidget;

namespace torakuni {

// Gives the list's font the largest pixel size, from `pixels` down to
// `floorPixels`, at which every row fits inside the list, with the room of
// the vertical scroll bar when the rows need one; a row still too wide at
// the floor is shortened in the middle on screen and has its whole text as
// tooltip. Returns the pixel size chosen.
int FitListRows(QListWidget* list, int pixels, int floorPixels);

// True when every row of the list fits, as FitListRows measures it.
bool ListRowsFit(const QListWidget& list);

}  // namespace torakuni
