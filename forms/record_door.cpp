// SPDX-License-Identifier: MIT
#include "forms/record_door.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <future>

#include "core/grade.h"
#include "core/record_fold.h"
#include "forms/progress.h"
#include "platform/dialogs.h"
#include "record/answer_recorder.h"

namespace torakuni {

namespace {

// While a notice waits for a good moment, the keeper looks again this often.
constexpr int kNoticeRetryMs = 500;

}  // namespace

// An empty list still goes through the next constructor, so this door has a fold of its own:
// Histories has nothing answered yet, and answers handed to Record are kept in memory.
RecordDoor::RecordDoor() : RecordDoor(std::vector<RecordedAnswer>{}, &torakuni::NowUtc) {}

// The two functions capture the shared pointer rather than `this`, so copies of the door work on
// one fold and stay valid after the first door is gone.
RecordDoor::RecordDoor(const std::vector<RecordedAnswer>& answers, Clock clock)
    : clock_(std::move(clock)), fold_(std::make_shared<RecordFold>(Fold(RecordFold{}, answers))) {
  histories_ = [fold = fold_] { return fold->byAlphabet; };
  // The new fold is moved back into the same object, not put in a new one, because histories_ and
  // the door's copies point at it.
  record_answers_ = [fold = fold_](const std::vector<RecordedAnswer>& more) {
    *fold = Fold(std::move(*fold), more);
  };
}

RecordDoor::RecordDoor(AlphabetHistories histories, Clock clock)
    : RecordDoor(std::vector<RecordedAnswer>{}, std::move(clock)) {
  // Only the histories are replaced; the rest of the fold stays that of an empty record.
  fold_->byAlphabet = std::move(histories);
}

// fold_ stays null here. A non-null record_ is what sends OpenProgress to the recorder instead of
// the fold.
RecordDoor::RecordDoor(AnswerRecorder& record, std::function<void()> tellNotice)
    : histories_([&record] { return record.HistoryByAlphabet(); }),
      record_answers_([&record](const std::vector<RecordedAnswer>& answers) { record.Record(answers); }),
      clock_(&torakuni::NowUtc),
      record_(&record),
      tellNotice_(std::move(tellNotice)) {}

AlphabetHistories RecordDoor::Histories() const { return histories_(); }

std::int64_t RecordDoor::NowUtc() const { return clock_(); }

void RecordDoor::Record(const std::vector<RecordedAnswer>& answers) const {
  if (record_answers_ && !answers.empty()) record_answers_(answers);
}

LocalDayNumber RecordDoor::Today() const { return LocalDay(clock_()); }

void RecordDoor::OpenProgress(QWidget* parent, std::int32_t alphabet) const {
  if (record_ != nullptr) {
    ShowProgressWindow(parent, *record_, alphabet);
    return;
  }
  ProgressWindow window(alphabet, parent);
  const std::int64_t now = NowUtc();
  // ProgressOf runs right here, while the lambda's capture is being built. The deferred future
  // starts no thread and merely hands over the finished figures when asked. The same `now` dates
  // both the figures and the window.
  window.Load(std::async(std::launch::deferred,
                         [record = ProgressOf(*fold_, {}, now)] { return record; }),
              now);
  window.exec();
}

void RecordDoor::TellNotice() const {
  if (tellNotice_) tellNotice_();
}

bool RecordDoor::Reading() const { return record_ != nullptr && record_->Reading(); }

// whenRead_ is set by RecordKeeper::Door alone, as a friend; on a door without it nothing is
// called.
void RecordDoor::WhenRead(QObject* context, std::function<void()> then) const {
  if (whenRead_) whenRead_(context, std::move(then));
}

RecordKeeper::RecordKeeper(const std::string& settingsPath, QWidget* window,
                           std::function<bool()> busy)
    : QObject(window),
      window_(window),
      busy_(std::move(busy)),
      record_(std::make_unique<AnswerRecorder>(RecordPathFor(settingsPath))) {
  retry_ = new QTimer(this);
  retry_->setObjectName(QStringLiteral("recordNoticeTimer"));
  retry_->setSingleShot(true);
  retry_->setInterval(kNoticeRetryMs);
  connect(retry_, &QTimer::timeout, this, [this] { TellNotice(); });
  // The writer's thread says a notice is ready; the keeper takes it in the
  // window's thread.
  record_->SetNoticeCallback(
      [this] { QMetaObject::invokeMethod(this, [this] { TellNotice(); }, Qt::QueuedConnection); });
  // As with the notice, the call is queued to the keeper's thread, so waitingForRead_ needs no
  // lock as long as WhenRead is also called from that thread.
  record_->SetReadCallback(
      [this] { QMetaObject::invokeMethod(this, [this] { TellRead(); }, Qt::QueuedConnection); });
}

// Defined here because the header only declares AnswerRecorder, and the unique_ptr needs the whole
// type to delete it.
RecordKeeper::~RecordKeeper() = default;

// The QPointers guard only the notice and the wait for the past. The door refers to the recorder
// itself directly, so its other calls need the keeper alive.
RecordDoor RecordKeeper::Door() {
  RecordDoor door(*record_, [keeper = QPointer<RecordKeeper>(this)] {
    // Once the caller's own work is done.
    if (keeper) QTimer::singleShot(0, keeper, [keeper] { if (keeper) keeper->TellNotice(); });
  });
  door.whenRead_ = [keeper = QPointer<RecordKeeper>(this)](QObject* context,
                                                           std::function<void()> then) {
    if (!keeper) return;
    // The context is kept as a QPointer, which turns null if the object is deleted while waiting.
    keeper->waitingForRead_.emplace_back(context, std::move(then));
    // Read meanwhile: its call may have come before this one waited.
    if (!keeper->record_->Reading())
      QMetaObject::invokeMethod(keeper, [keeper] { if (keeper) keeper->TellRead(); },
                                Qt::QueuedConnection);
  };
  return door;
}

void RecordKeeper::TellRead() {
  if (record_->Reading()) return;
  // The list is emptied before the calls, so a `then` that waits again adds to a fresh list and
  // not to the one being walked. A second TellRead finds nothing left and calls nobody twice.
  auto waiting = std::exchange(waitingForRead_, {});
  for (auto& [context, then] : waiting)
    if (context) then();
}

void RecordKeeper::Record(const std::vector<RecordedAnswer>& answers) { record_->Record(answers); }

void RecordKeeper::QuizStarted(const QuizSettings& settings, std::int32_t questions) {
  RecordedQuiz quiz;
  quiz.startUtc = NowUtc();
  quiz.mode = settings.Mode;
  quiz.sens = settings.Sens;
  quiz.alphabet = settings.Alphabet;
  quiz.pageSize = settings.Aff;
  quiz.questions = questions;
  record_->StartQuiz(quiz);
}

void RecordKeeper::QuizEnded(const QuizSettings& settings, std::int32_t score) {
  // The figures the results dialog shows.
  const std::int32_t percent = Percentage(score, settings.NbKanas);
  record_->FinishQuiz(percent, score, GradeText(percent), NowUtc());
}

void RecordKeeper::Idle() {
  record_->LeaveQuiz(NowUtc());
  TellNotice();
}

// A notice that cannot be told yet stays in the recorder: it is taken only just before it is
// shown, so a delay does not lose it.
void RecordKeeper::TellNotice() {
  if (!record_->HasNotice()) return;
  if ((busy_ && busy_()) || QApplication::activeModalWidget() != nullptr) {
    // The timer is single-shot and calls TellNotice again, which restarts it for as long as the
    // learner is busy or a modal window is open. Starting it while it runs only begins the wait
    // anew.
    retry_->start();
    return;
  }
  if (const auto notice = record_->TakeNotice())
    ShowWarningNotice(window_, QStringLiteral("Torakuni"), QString::fromStdString(*notice));
}

}  // namespace torakuni
