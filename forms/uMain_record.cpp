// SPDX-License-Identifier: MIT
// The main window's side of the learning record: each marking hands its
// answers over and returns, each quiz its start and end, and a fault of the
// record is told when it disturbs nothing. The progress window opens from
// here too.

#include <QApplication>
#include <QKeySequence>
#include <QMetaObject>
#include <QShortcut>
#include <QTimer>

#include "core/answer_history.h"
#include "core/grade.h"
#include "forms/progress.h"
#include "forms/uMain.h"
#include "platform/dialogs.h"
#include "record/answer_recorder.h"

namespace {

// While a notice waits for a good moment, the window looks again this often.
constexpr int kNoticeRetryMs = 500;
const QString kNoticeTimer = QStringLiteral("recordNoticeTimer");

}  // namespace

void TFrmMain::OpenLearningRecord() {
  record_ = std::make_unique<torakuni::AnswerRecorder>(torakuni::RecordPathFor(settingsPath_));
  auto* retry = new QTimer(this);
  retry->setObjectName(kNoticeTimer);
  retry->setSingleShot(true);
  retry->setInterval(kNoticeRetryMs);
  connect(retry, &QTimer::timeout, this, &TFrmMain::TellRecordNotice);
  // The writer's thread says a notice is ready; the window takes it in its own.
  record_->SetNoticeCallback([this] {
    QMetaObject::invokeMethod(this, &TFrmMain::TellRecordNotice, Qt::QueuedConnection);
  });
}

void TFrmMain::RecordAnswers(const std::vector<torakuni::RecordedAnswer>& answers) {
  record_->Record(answers);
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
  if (!record_->HasNotice()) return;
  const bool timedExam = TimExam->isActive() && QuizSettings.Mode == torakuni::kTimedExamMode;
  if (timedExam || QApplication::activeModalWidget() != nullptr) {
    if (auto* retry = findChild<QTimer*>(kNoticeTimer, Qt::FindDirectChildrenOnly)) retry->start();
    return;
  }
  if (const auto notice = record_->TakeNotice())
    torakuni::ShowWarningNotice(this, QStringLiteral("Torakuni"), QString::fromStdString(*notice));
}
