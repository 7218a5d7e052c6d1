// SPDX-License-Identifier: MIT
#pragma once
// What assistive technology (screen readers, magnifiers that follow text, UI
// automation) learns of a rich-text display through Qt's accessibility
// interface: a static text, or a button for a pressable display, named by
// the widget's accessible name, whose value and text are what it shows.

namespace torakuni {

// Makes Qt build that interface for every RichTextDisplay; the displays call
// it, and only the first call does anything.
void InstallRichTextAccessibility();

}  // namespace torakuni
