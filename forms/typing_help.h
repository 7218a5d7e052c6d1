// SPDX-License-Identifier: MIT
#pragma once
// How to type a page of answers: the typing field's placeholder and tooltip,
// and a hint, shown after a marking whose answers ran together, that the
// answers are separated by blanks.

#include "platform/caption_note.h"

class QGroupBox;
class QLineEdit;

namespace torakuni {

class RichTextDisplay;

// The placeholder shown while the field is empty, and its tooltip.
extern const char* const kTypingPlaceholder;
extern const char* const kTypingToolTip;
// The hint's text.
extern const char* const kBlankHint;

// Gives the typing field its placeholder and tooltip; its text is untouched.
void ExplainTyping(QLineEdit* field);

// The hint, written in the caption line of the typing group, right of its
// caption: it takes no focus and no click, and it goes when `page` shows
// another page or is emptied.
class BlankHint : public CaptionNote {
  Q_OBJECT
 public:
  BlankHint(QGroupBox* group, RichTextDisplay* page);
  // After a marking: shown when its answers ran together, hidden otherwise.
  void AfterMarking(bool answersRanTogether);
};

}  // namespace torakuni
