// SPDX-License-Identifier: MIT
#include "forms/french_text.h"

#include <cmath>

#include "core/grade.h"
#include "core/quiz_settings.h"

namespace torakuni {

// The sign is set aside first, so that the grouping below counts digits alone: -123 gets no
// separator.
QString FrenchNumber(std::int64_t n) {
  QString digits = QString::number(n < 0 ? -n : n);
  // Runs from the right, so an insertion never shifts the positions still to come: 1234567 is cut
  // at 4, then at 1. Three digits or fewer start at 0 or below and stay whole.
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QChar(0x202F));
  return n < 0 ? QLatin1Char('-') + digits : digits;
}

// Rounds to the nearest whole percentage, halves away from zero: 0.875 gives 88.
QString FrenchPercent(double share) { return FrenchWholePercent(std::lround(share * 100)); }

QString FrenchWholePercent(std::int64_t percent) {
  return QString::number(percent) + QStringLiteral("\u00a0%");
}

QString FrenchCount(std::int64_t n, const QString& one, const QString& many) {
  return FrenchNumber(n) + QLatin1Char(' ') + (n <= 1 ? one : many);
}

namespace {

// ", aucune fausse", ", dont 3 fausses".
QString WrongOf(std::int64_t wrong) {
  // Zero has its own wording, so FrenchCount only supplies the counted forms here.
  return wrong == 0 ? QStringLiteral(", aucune fausse")
                    : QStringLiteral(", dont ") +
                          FrenchCount(wrong, QStringLiteral("fausse"), QStringLiteral("fausses"));
}

}  // namespace

QString AnswersAndWrong(std::int64_t answers, std::int64_t wrong) {
  return FrenchCount(answers, QStringLiteral("réponse"), QStringLiteral("réponses")) + WrongOf(wrong);
}

QString WrittenLine(std::int64_t written, std::int64_t wrong) {
  // The empty string is a signal: the kana tooltip tests for it and leaves the line out.
  if (written <= 0) return {};
  return QStringLiteral("Écrites : ") + FrenchNumber(written) + WrongOf(wrong);
}

QString ReadingTheRecord() { return QStringLiteral("Lecture de l'historique…"); }

QString ExamModeName(std::int32_t mode) {
  return mode == kTimedExamMode ? QStringLiteral("examen chronométré") : QStringLiteral("examen");
}

QString DirectionName(std::int32_t sens) {
  if (sens == kWritten) return QStringLiteral("écrit");
  // Any value other than the two tested reads as kanas → roumajis.
  return sens == kRoumajiToKana ? QStringLiteral("roumajis → kanas")
                                : QStringLiteral("kanas → roumajis");
}

QString AlphabetName(std::int32_t alphabet) {
  switch (alphabet) {
    case kHiragana:
      return QStringLiteral("hiragana");
    case kKatakana:
      return QStringLiteral("katakana");
    default:
      return QStringLiteral("hiragana et katakana");
  }
}

QString EraName(std::int32_t lowerBound) {
  const QString grade = QString::fromStdString(GradeText(lowerBound));
  // Keeps what follows the last space: in "5. Epoque Edo" that is position 9, so the text from 10
  // on, "Edo". Without a space the whole grade is returned.
  const qsizetype space = grade.lastIndexOf(QLatin1Char(' '));
  return space < 0 ? grade : grade.mid(space + 1);
}

}  // namespace torakuni
