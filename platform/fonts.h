// SPDX-License-Identifier: MIT
#pragma once
// Substitutes for the Windows font names the windows and documents use.

#include <QFont>
#include <QString>

class QWidget;

namespace torakuni {

// "MS Gothic" -> IPAGothic, "MS Mincho" -> IPAMincho (then any Japanese CJK
// face), "MS Sans Serif" and "Microsoft Sans Serif" -> the system sans face,
// "Courier New" -> a fixed-pitch face.
void InstallFontSubstitutions();

// The family a font named `name` is drawn in: `name` itself when it is
// installed, otherwise its first installed substitute (`name` when none is).
// Fonts built on it skip the search through every installed face that an
// absent family name costs each time a size or weight of it is first used.
QString InstalledFamily(const QString& name);
// "MS Sans Serif" at `points`, the windows' font, in the installed face that
// stands for it.
QFont SansSerifFont(int points);
// Gives a widget whose own font names an absent family that family's first
// installed substitute, the face it would be drawn in anyway.
void UseInstalledFamily(QWidget* widget);

// Empty when the faces that "MS Gothic" and "MS Mincho" resolve to show every
// kana of the table, hiragana and katakana; otherwise a French message naming
// the packages to install. Checks once, on the first call (after start-up).
QString KanaFontProblem();
// The same check on two given fonts standing for "MS Gothic" and "MS Mincho",
// done at every call.
QString KanaFontProblem(const QFont& gothic, const QFont& mincho);

// The kana of the table (hiragana and katakana) that the face `font` resolves
// to cannot show, in table order; empty when it shows them all.
QString MissingKana(const QFont& font);

// Draws each text in `font` where no one sees it, so that the face, its
// glyphs and their shaping are ready before a window first shows them (as a
// window's own painting draws them: each text whole, from a whole pixel).
void WarmGlyphs(const QFont& font, const QStringList& texts);

// While it lives, the application's default font is `font` (over the default
// for what `font` leaves unset), and then the default it replaced again. A
// window's controls built meanwhile lay out their first text in the window's
// own face: a line edit measures its empty line in the default font before it
// takes its own, which would otherwise load a face the window never shows.
class DefaultFontWhileBuilding {
 public:
  explicit DefaultFontWhileBuilding(const QFont& font);
  ~DefaultFontWhileBuilding();
  DefaultFontWhileBuilding(const DefaultFontWhileBuilding&) = delete;
  DefaultFontWhileBuilding& operator=(const DefaultFontWhileBuilding&) = delete;

 private:
  QFont saved_;
};

// Gives a widget its own font at a height in pixels (the windows size their
// large labels in pixels, as their design does).
void SetPixelFont(QWidget* widget, int pixels);

}  // namespace torakuni
