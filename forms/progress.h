// SPDX-License-Identifier: MIT
#pragma once
// The "Progrès" window: how far the learner has come, in four parts (the
// exams over time, the 104 kana, the calendar, the totals). It reads the
// record on a thread of its own and shows the figures when they come; the
// window itself never waits for the file.

#include <QDialog>
#include <cstdint>
#include <future>
#include <optional>

#include "core/progress.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace torakuni {

class AnswerRecorder;
class ExamChart;
class KanaChart;
class CalendarChart;
class TotalsPart;

// The main window's shortcut to the progress window, when no quiz runs.
inline constexpr const char* kProgressShortcut = "Ctrl+P";

class ProgressWindow : public QDialog {
  Q_OBJECT
 public:
  explicit ProgressWindow(QWidget* parent = nullptr);

  // Shows the record as of `nowUtc` once `reading` (AnswerRecorder::AskProgress)
  // has it: waited for and turned into figures on another thread.
  void Load(std::future<ProgressRecord> reading, std::int64_t nowUtc);
  // Shows figures already computed.
  void ShowProgress(const Progress& progress);
  // A read that failed: the message in place of the figures.
  void ShowFailure(const QString& message);

  ExamChart* Exams() const { return exams_; }
  KanaChart* Kana() const { return kana_; }
  CalendarChart* Calendar() const { return calendar_; }
  TotalsPart* Totals() const { return totals_; }
  QLabel* Message() const { return message_; }
  bool Loaded() const { return loaded_; }

 signals:
  void ProgressShown();

 private:
  void BuildParts();
  QStackedWidget* stack_ = nullptr;
  QLabel* message_ = nullptr;
  ExamChart* exams_ = nullptr;
  KanaChart* kana_ = nullptr;
  CalendarChart* calendar_ = nullptr;
  TotalsPart* totals_ = nullptr;
  QPushButton* close_ = nullptr;
  bool loaded_ = false;
};

// Opens the progress window over `parent` (modal) on the record's figures as
// of now.
void ShowProgressWindow(QWidget* parent, const AnswerRecorder& record);

// The words of the empty window: what to do to fill it.
extern const char* const kNothingRecorded;

}  // namespace torakuni
