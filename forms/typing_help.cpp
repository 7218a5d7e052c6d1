// SPDX-License-Identifier: MIT
#include "forms/typing_help.h"

#include <QGroupBox>
#include <QLineEdit>

#include "platform/richtext.h"

namespace torakuni {

// Gives the typing field its help texts and runs the hint about blanks, which a marking shows or
// clears and a replaced page hides.
const char* const kTypingPlaceholder = "ka ki ku… (séparés par des espaces)";
const char* const kTypingToolTip =
    "Tapez le roumaji de chaque kana de la page, dans l'ordre,\n"
    "séparés par des espaces, puis Entrée : ka ki ku.\n"
    "En minuscules, écrits comme dans le tableau :\n"
    "shi, chi, tsu, fu, ji, ja, ju, jo, di, du, wo, n.";
const char* const kBlankHint = "Séparez les réponses par des espaces";

void ExplainTyping(QLineEdit* field) {
  field->setPlaceholderText(QString::fromUtf8(kTypingPlaceholder));
  field->setToolTip(QString::fromUtf8(kTypingToolTip));
}

BlankHint::BlankHint(QGroupBox* group, RichTextDisplay* page)
    : CaptionNote(group, QStringLiteral("BlankHint")) {
  // The text is set before hide(), so the hint starts out hidden.
  Say(QString::fromUtf8(kBlankHint));
  hide();
  connect(page, &RichTextDisplay::contentReplaced, this, &QWidget::hide);
}

void BlankHint::AfterMarking(bool answersRanTogether) {
  // An empty text clears a hint left from an earlier marking.
  Say(answersRanTogether ? QString::fromUtf8(kBlankHint) : QString());
}

}  // namespace torakuni
