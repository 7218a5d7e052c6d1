#pragma once
// Substitutes for the Windows font names the windows and documents use.

#include <QString>

namespace torakuni {

// "MS Gothic" -> IPAGothic, "MS Mincho" -> IPAMincho (then any Japanese CJK
// face), "MS Sans Serif" and "Microsoft Sans Serif" -> the system sans face,
// "Courier New" -> a fixed-pitch face.
void InstallFontSubstitutions();

}  // namespace torakuni
