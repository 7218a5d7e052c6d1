// SPDX-License-Identifier: MIT
#pragma once
// The look the program's fixed-size windows share: their border, their place
// on the screen, their font width and the background of their displays.

#include <QPalette>
#include <Qt>

class QWidget;

namespace torakuni {

// Fixed single border with the system menu, a minimise and a close box, no
// maximise: the dialogs' window flags.
inline constexpr Qt::WindowFlags kFixedDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

// Moves a window so that its frame stands in the middle of the primary
// screen's available area; does nothing without a screen.
void CentreOnScreen(QWidget* window);

// The system sans stands in for a narrow bitmap face: its semi-condensed width
// keeps captions inside the places a window's design gives them.
void UseSemiCondensedFont(QWidget* window);

// Paints a widget's background (its base colour) in the colour its palette
// gives `role`, such as the button face or the window colour.
void PaintBackground(QWidget* widget, QPalette::ColorRole role);

}  // namespace torakuni
