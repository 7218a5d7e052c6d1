// SPDX-License-Identifier: MIT
// The main window's side of the learning record: each marking hands its
// answers over, and a fault of the record is told when it disturbs nothing.

#include <QTimer>

#include "core/file_routines.h"
#include "forms/uMain.h"
#include "record/answer_recorder.h"

void TFrmMain::RecordAnswers(const std::vector<torakuni::RecordedAnswer>& answers) {
  record_->Record(answers);
  // After the marking's handler has run to its end, never inside it.
  QTimer::singleShot(0, this, &TFrmMain::TellRecordNotice);
}

void TFrmMain::RecordIdle() {
  record_->StartQuiz();
  TellRecordNotice();
}

void TFrmMain::TellRecordNotice() {
  if (TimExam->isActive() && QuizSettings.Mode == torakuni::kTimedExamMode) return;
  if (const auto notice = record_->TakeNotice()) torakuni::ShowErrorBox("Torakuni", *notice);
}
