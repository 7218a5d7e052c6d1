// SPDX-License-Identifier: MIT
#include "forms/typing_help.h"

#include <QFontMetrics>
#include <algorithm>
#include <QGroupBox>
#include <QLineEdit>
#include <QPalette>

#include "platform/richtext.h"

namespace torakuni {

const char* const kTypingPlaceholder = "ka ki ku… (séparés par des espaces)";
const char* const kTypingToolTip =
    "Tapez le roumaji de chaque kana de la page, dans l'ordre,\n"
    "séparés par des espaces, puis Entrée : ka ki ku.\n"
    "En minuscules, écrits comme dans le tableau :\n"
    "shi, chi, tsu, fu, ji, ja, ju, jo, di, du, wo, n.";
const char* const kBlankHint = "Séparez les réponses par des espaces";

namespace {

// Where the group's caption starts, and the room left after it.
constexpr int kCaptionLeft = 8;
constexpr int kGap = 8;

}  // namespace

void ExplainTyping(QLineEdit* field) {
  field->setPlaceholderText(QString::fromUtf8(kTypingPlaceholder));
  field->setToolTip(QString::fromUtf8(kTypingToolTip));
}

BlankHint::BlankHint(QGroupBox* group, RichTextDisplay* page)
    : QLabel(QString::fromUtf8(kBlankHint), group) {
  setObjectName(QStringLiteral("BlankHint"));
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Over the frame's top line, which it interrupts as the caption does.
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  setForegroundRole(QPalette::Link);
  const QFontMetrics metrics(group->font());
  const int left = kCaptionLeft + metrics.horizontalAdvance(group->title()) + kGap;
  const int width = std::min(fontMetrics().horizontalAdvance(text()) + 2,
                             group->width() - kCaptionLeft - left);
  setGeometry(left, 0, width, metrics.height());
  hide();
  connect(page, &RichTextDisplay::contentReplaced, this, &QWidget::hide);
}

void BlankHint::AfterMarking(bool answersRanTogether) { setVisible(answersRanTogether); }

}  // namespace torakuni
