// SPDX-License-Identifier: MIT
#include "forms/record_look.h"

#include <QDateTime>
#include <algorithm>
#include <cstdint>

#include "core/contrast.h"
#include "core/memory_model.h"
#include "forms/french_text.h"

namespace torakuni {

namespace {

// Hues in degrees on the HSV wheel. Going from 0 to 120 passes through yellow at 60, so a share of
// 0.5 gives yellow.
constexpr int kRedHue = 0;
constexpr int kGreenHue = 120;
// Share of the scale's colour in the blend: light enough for dark text on a
// light window, dark enough for light text on a dark one.
constexpr double kLightShare = 0.50;
constexpr double kDarkShare = 0.45;
// Out of 255, the value used on a light window.
constexpr int kDarkValue = 170;  // the scale's colours are dimmed on a dark window

// The cast cuts off the fraction, so adding 0.5 rounds to the nearest: base 240 and tint 255 at a
// share of 0.5 give 247.5, then 248. With channels from 0 to 255 and a share from 0 to 1, the
// result stays in that range.
int Blend(int base, int tint, double share) {
  return static_cast<int>(base + (tint - base) * share + 0.5);
}

}  // namespace

// On a light window of 240, 240, 240, an accuracy of 1 gives hue 120, pure green 0, 255, 0, and a
// blend of 120, 248, 120.
QColor RecordTint(double accuracy, const QPalette& palette) {
  // Keeps the hue between 0 and 120 whatever share is passed in.
  const double share = std::clamp(accuracy, 0.0, 1.0);
  const QColor base = palette.color(QPalette::Window);
  const bool dark = IsDarkBackground(Rgb{static_cast<std::uint8_t>(base.red()),
                                         static_cast<std::uint8_t>(base.green()),
                                         static_cast<std::uint8_t>(base.blue())});
  const int hue = static_cast<int>(kRedHue + (kGreenHue - kRedHue) * share + 0.5);
  // On a dark window whose green is 30, full accuracy has a pure green of 170, and the 0.45 share
  // brings the channel to 93.
  const QColor pure = QColor::fromHsv(hue, 255, dark ? kDarkValue : 255);
  const double weight = dark ? kDarkShare : kLightShare;
  return QColor(Blend(base.red(), pure.red(), weight), Blend(base.green(), pure.green(), weight),
                Blend(base.blue(), pure.blue(), weight));
}

QString RecordToolTip(const KanaHistory& history, bool reading) {
  // Returns before the date and the latest answers are read, since they mean nothing for a kana
  // without answers.
  if (!history.Answered())
    return reading ? ReadingTheRecord() : QStringLiteral("Aucune réponse enregistrée");
  QString text = AnswersAndWrong(history.answers, history.wrong);
  const QString written = WrittenLine(history.written, history.writtenWrong);
  if (!written.isEmpty()) text += u'\n' + written;
  // The time is stored in UTC seconds and shown as the learner's local day and hour.
  const QDateTime last = QDateTime::fromSecsSinceEpoch(history.lastTimeUtc).toLocalTime();
  text += QStringLiteral("\nDernière le ") + last.toString(QStringLiteral("dd/MM/yyyy")) +
          QStringLiteral(" à ") + last.toString(QStringLiteral("HH:mm"));
  // `recent` holds true for a right answer: true, true, false, true counts 3 out of 4.
  const auto right = std::count(history.recent.begin(), history.recent.end(), true);
  text += QStringLiteral("\nDernières réponses : ") +
          FrenchCount(right, QStringLiteral("juste"), QStringLiteral("justes")) +
          QStringLiteral(" sur ") + FrenchNumber(static_cast<std::int64_t>(history.recent.size()));
  // Only this run's answers are known yet.
  if (reading) text += u'\n' + ReadingTheRecord();
  return text;
}

namespace {

// What the record says of one kana: its figures, when it is next due and the
// look-alike it was last confused with, one line each.
QString KanaLines(const KanaHistory& history, LocalDayNumber today, bool reading = false) {
  QString text = RecordToolTip(history, reading);
  // The due day is worked out from the history's days at each call, so the line depends on the
  // `today` passed in. An empty text adds no line.
  const std::string due = DueText(MemoryOf(history.days), today);
  if (!due.empty()) text += u'\n' + QString::fromStdString(due);
  if (history.lastSlip) {
    const LookAlikeSlip& slip = *history.lastSlip;
    // The look-alike is written in the alphabet recorded with the slip, not in the one whose
    // figures are listed.
    const QString kana = QString::fromStdString(
        KanaUtf8(slip.takenFor.row, slip.takenFor.col, slip.alphabet == kKatakana));
    const QString roumaji = QString::fromStdString(SelectionCaption(slip.takenFor.row, slip.takenFor.col));
    // "fois" is the same in the singular and the plural, hence passed twice.
    text += u'\n' + QStringLiteral("Confondu avec un sosie : ") +
            FrenchCount(history.slips, QStringLiteral("fois"), QStringLiteral("fois")) +
            QStringLiteral(", la dernière avec ") + kana + QStringLiteral(" (") + roumaji + u')';
  }
  return text;
}

QString BothKana(GridCell cell) {
  return QString::fromStdString(KanaUtf8(cell.row, cell.col, false)) + u' ' +
         QString::fromStdString(KanaUtf8(cell.row, cell.col, true));
}

}  // namespace

// Takes a single history for the box and leaves `reading` at false, so it never says that the past
// is still being read.
QString KanaToolTip(GridCell cell, const KanaHistory& history, LocalDayNumber today) {
  return BothKana(cell) + u'\n' + KanaLines(history, today);
}

QString KanaToolTip(GridCell cell, const AlphabetHistories& histories, std::int32_t alphabet,
                    LocalDayNumber today, bool reading) {
  QString text = BothKana(cell);
  // Anything but katakana, the code for both alphabets included, puts hiragana first. The loop
  // then adds the other one, so both are listed whatever was chosen.
  const std::int32_t first = alphabet == kKatakana ? kKatakana : kHiragana;
  for (const std::int32_t code : {first, first == kHiragana ? kKatakana : kHiragana}) {
    text += QStringLiteral("\n\n") + QString::fromStdString(KanaUtf8(cell.row, cell.col, code == kKatakana)) +
            QStringLiteral(" : ") + KanaLines(HistoryOf(histories, code, cell), today, reading);
  }
  return text;
}

// Begins with the full stop and line break that end the caller's own sentence, so that text must
// come without a final stop.
QString UndoPresetHint() {
  return QStringLiteral(".\nCtrl+Z, ou la flèche « Annuler » en bas à gauche, rétablit la "
                        "sélection d'avant.");
}

}  // namespace torakuni
