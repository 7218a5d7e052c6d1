// SPDX-License-Identifier: MIT
#include "platform/fixed_window.h"

#include <QFont>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace torakuni {

// Changes widgets from outside: each function takes a copy of a Qt property, edits it and sets it
// back.
void CentreOnScreen(QWidget* window) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
  }
}

void UseSemiCondensedFont(QWidget* window) {
  QFont narrow = window->font();
  narrow.setStretch(QFont::SemiCondensed);
  window->setFont(narrow);
}

void PaintBackground(QWidget* widget, QPalette::ColorRole role) {
  QPalette palette = widget->palette();
  // Reads the colour of the palette's current group but sets Base for all groups, so a disabled
  // widget keeps it too.
  palette.setColor(QPalette::Base, palette.color(role));
  widget->setPalette(palette);
}

}  // namespace torakuni
