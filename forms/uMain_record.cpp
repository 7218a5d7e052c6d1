// SPDX-License-Identifier: MIT
// The main window's side of the learning record: each marking hands its
// answers over, each quiz its start and end, and a fault of the record is
// told when it disturbs nothing. The progress window opens from here too.

#include <QKeySequence>
#include <QShortcut>
#include <QTimer>

#include "core/file_routines.h"
#include "core/grade.h"
#include "forms/progress.h"
#include "forms/uMain.h"
#include "record/answer_recorder.h"

void TFrmMain::RecordAnswers(const std::vector<torakuni::RecordedAnswer>& answers) {
  record_->Record(answers);
  // After the marking's handler has run to its end, never inside it.
  QTimer::singleShot(0, this, &TFrmMain::TellRecordNotice);
}

void TFrmMain::RecordIdle() {
  record_->LeaveQuiz(torakuni::NowUtc());
  TellRecordNotice();
}

void TFrmMain::RecordQuizStart() {
  torakuni::RecordedQuiz quiz;
  quiz.startUtc = torakuni::NowUtc();
  quiz.mode = QuizSettings.Mode;
  quiz.sens = QuizSettings.Sens;
  quiz.alphabet = QuizSettings.Alphabet;
  quiz.pageSize = QuizSettings.Aff;
  quiz.questions = static_cast<std::int32_t>(Items.size());
  record_->StartQuiz(quiz);
}

void TFrmMain::RecordQuizEnd(std::int32_t score) {
  // The figures the results dialog shows.
  const std::int32_t percent = torakuni::Percentage(score, QuizSettings.NbKanas);
  record_->FinishQuiz(percent, score, torakuni::GradeText(percent), torakuni::NowUtc());
}

void TFrmMain::AddProgressShortcut() {
  auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(torakuni::kProgressShortcut)), this);
  shortcut->setObjectName(QStringLiteral("ProgressShortcut"));
  connect(shortcut, &QShortcut::activated, this, [this] {
    // Never over a running quiz: its clock and its page stay as they are.
    if (TimExam->isActive()) return;
    torakuni::ShowProgressWindow(this, *record_);
  });
}

void TFrmMain::TellRecordNotice() {
  if (TimExam->isActive() && QuizSettings.Mode == torakuni::kTimedExamMode) return;
  if (const auto notice = record_->TakeNotice()) torakuni::ShowErrorBox("Torakuni", *notice);
}
