// SPDX-License-Identifier: MIT
#pragma once
// A short note written in a group box's caption line, right of its caption,
// over the frame's top line as the caption is: it takes no focus, no click
// and no room from any control.

#include <QLabel>

class QGroupBox;

namespace torakuni {

class CaptionNote : public QLabel {
  Q_OBJECT
 public:
  CaptionNote(QGroupBox* group, const QString& objectName);
  // Shows `text`, cut to the room the caption leaves; hides the note when empty.
  void Say(const QString& text);

 private:
  QGroupBox* group_;
};

}  // namespace torakuni
