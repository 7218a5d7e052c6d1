// SPDX-License-Identifier: MIT
#pragma once
// The windows' door to the learning record. `RecordDoor` is what a window may
// know of it: the kana's histories, today, a way to open the progress window,
// to hand it answers given outside a quiz (drawings) and to have a fault's
// notice told. Whoever opens a window hands it one; the
// windows that take it never see the record's file or its writer.
//
// `RecordKeeper` is the main window's hand on the record: it opens it beside
// the settings file, hands it each marking's answers and each quiz's start and
// end, tells the record's notice when that disturbs nothing, and makes the
// doors.

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/alphabet_view.h"
#include "core/answer_history.h"
#include "core/quiz_settings.h"

class QTimer;
class QWidget;

namespace torakuni {

class AnswerRecorder;
struct RecordFold;

class RecordDoor {
 public:
  // Seconds since 1970-01-01 00:00 UTC, now.
  using Clock = std::function<std::int64_t()>;

  // No record: nothing answered, the system's clock.
  RecordDoor();
  // The record of `answers`, in the order given, read on the day `clock`
  // says; answers handed to the door (and its copies) are folded on after.
  RecordDoor(const std::vector<RecordedAnswer>& answers, Clock clock);
  // Histories given whole, read on the day `clock` says; answers handed to
  // the door are folded on after.
  RecordDoor(AlphabetHistories histories, Clock clock);
  // The record behind `record` (which must outlive the door), on the system's
  // clock; `tellNotice` tells its notice, if it has one, when it disturbs
  // nothing.
  RecordDoor(AnswerRecorder& record, std::function<void()> tellNotice);

  // Every kana's history, per kana and alphabet; never waits on the file.
  AlphabetHistories Histories() const;
  std::int64_t NowUtc() const;
  // Hands the record answers given outside a quiz, newer than those it has.
  void Record(const std::vector<RecordedAnswer>& answers) const;
  // The learner's day now, in local time.
  LocalDayNumber Today() const;
  // The progress window over `parent`, modal, on the record as of now, for
  // a learner practising `alphabet`.
  void OpenProgress(QWidget* parent, std::int32_t alphabet) const;
  // Has the record's notice told, if there is one, when it disturbs nothing.
  void TellNotice() const;
  // Whether the record's past is still being read: the histories then hold
  // only what this run answered.
  bool Reading() const;
  // Calls `then` in `context`'s thread once the past is read (soon, if it
  // already is), unless `context` is gone by then.
  void WhenRead(QObject* context, std::function<void()> then) const;

  // How a keeper tells that the past is read.
  using ReadWaiter = std::function<void(QObject* context, std::function<void()> then)>;

 private:
  friend class RecordKeeper;

  std::function<AlphabetHistories()> histories_;
  std::function<void(const std::vector<RecordedAnswer>&)> record_answers_;
  Clock clock_;
  // The answers of a door without a record, shared by its copies.
  std::shared_ptr<RecordFold> fold_;
  AnswerRecorder* record_ = nullptr;
  std::function<void()> tellNotice_;
  ReadWaiter whenRead_;
};

class RecordKeeper : public QObject {
 public:
  // The record beside the settings file at `settingsPath`; its notices are
  // told over `window`, never while `busy` says the learner must not be
  // disturbed (a timed exam) nor over a modal window: a little later then.
  RecordKeeper(const std::string& settingsPath, QWidget* window, std::function<bool()> busy);
  ~RecordKeeper() override;

  AnswerRecorder& Recorder() const { return *record_; }
  RecordDoor Door();

  // The answers of one marking.
  void Record(const std::vector<RecordedAnswer>& answers);
  // A quiz of `questions` questions was drawn with `settings`.
  void QuizStarted(const QuizSettings& settings, std::int32_t questions);
  // The exam reached its results: `score` points of `settings.NbKanas`.
  void QuizEnded(const QuizSettings& settings, std::int32_t score);
  // The window is idle: a quiz still running is kept as abandoned, and a
  // fault of the record can be told now.
  void Idle();
  // Shows the record's notice, if there is one, when it disturbs nothing.
  void TellNotice();

 private:
  // Calls those waiting for the past to be read, once it is.
  void TellRead();

  QWidget* window_;
  std::function<bool()> busy_;
  std::unique_ptr<AnswerRecorder> record_;
  QTimer* retry_ = nullptr;
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waitingForRead_;
};

}  // namespace torakuni
