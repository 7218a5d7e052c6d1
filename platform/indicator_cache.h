// SPDX-License-Identifier: MIT
#pragma once
// Check boxes and radio buttons drawn from small pictures: the application
// style draws each look of an indicator (checked or not, enabled, focused,
// under the mouse, at a size and palette) once into Qt's pixmap cache, and
// every box of that look is stamped from it. The kana selection dialog's
// hundred boxes then cost a few looks, not a hundred drawings. What is drawn
// is the style's own; nothing moves.

class QApplication;

namespace torakuni {

// Wraps the application's style; the application owns it.
void CacheIndicatorPictures(QApplication& app);

}  // namespace torakuni
