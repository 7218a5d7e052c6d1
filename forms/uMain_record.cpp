// SPDX-License-Identifier: MIT
// The main window's side of the learning record: each marking hands its
// answers over and returns, and a fault of the record is told when it
// disturbs nothing.

#include <QApplication>
#include <QMetaObject>
#include <QTimer>

#include "core/answer_history.h"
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
  record_->StartQuiz();
  TellRecordNotice();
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
