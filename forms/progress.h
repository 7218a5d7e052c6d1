// SPDX-License-Identifier: MIT
#pragma once
// The "Progrès" window: how far the learner has come, in parts (the exams
// over time, the 104 kana, the calendar, the totals), each a unit of its own
// added as one row of the window's list of parts. It reads the record on a
// thread of its own and shows the figures when they come; the window itself
// never waits for the file.

#include <QDialog>
#include <cstdint>
#include <future>
#include <vector>

#include "core/progress.h"
#include "core/quiz_settings.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace torakuni {

class AnswerRecorder;
class ChartPart;
class ExamChart;
class KanaChart;
class CalendarChart;
class TotalsPart;

// The main window's shortcut to the progress window, when no quiz runs.
inline constexpr const char* kProgressShortcut = "Ctrl+P";

class ProgressWindow : public QDialog {
  Q_OBJECT
 public:
  // The window of a learner practising `alphabet` (kHiragana, kKatakana or
  // kBothAlphabets): the kana part shows that alphabet's kana.
  explicit ProgressWindow(std::int32_t alphabet = kHiragana, QWidget* parent = nullptr);

  // Shows the record as of `nowUtc` once `reading` (AnswerRecorder::AskProgress)
  // has it: waited for and turned into figures on another thread.
  void Load(std::future<ProgressRecord> reading, std::int64_t nowUtc);
  // Shows figures already computed.
  void ShowProgress(const Progress& progress);
  // A read that failed: the message in place of the figures.
  void ShowFailure(const QString& message);

  // The parts, in the order Tab reaches them.
  const std::vector<ChartPart*>& Parts() const { return parts_; }
  ExamChart* Exams() const;
  KanaChart* Kana() const;
  CalendarChart* Calendar() const;
  TotalsPart* Totals() const;
  QLabel* Message() const { return message_; }
  bool Loaded() const { return loaded_; }

 signals:
  void ProgressShown();

 private:
  void BuildParts();
  std::int32_t alphabet_;
  QStackedWidget* stack_ = nullptr;
  QLabel* message_ = nullptr;
  std::vector<ChartPart*> parts_;
  QPushButton* close_ = nullptr;
  bool loaded_ = false;
};

// Opens the progress window over `parent` (modal) on the record's figures as
// of now, for a learner practising `alphabet`.
void ShowProgressWindow(QWidget* parent, const AnswerRecorder& record, std::int32_t alphabet);

// The words of the empty window: what to do to fill it.
extern const char* const kNothingRecorded;

}  // namespace torakuni
