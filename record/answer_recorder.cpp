// SPDX-License-Identifier: MIT
#include "record/answer_recorder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

#include "core/file_routines.h"
#include "core/quiz_settings.h"
#include "core/settings.h"
#include "record/record_store.h"

namespace torakuni {

namespace {

bool SameAnswersGiven(const std::vector<RecordedAnswer>& a, const std::vector<RecordedAnswer>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    RecordedAnswer left = a[i];
    left.timeUtc = b[i].timeUtc;
    if (!(left == b[i])) return false;
  }
  return true;
}

std::string Reason(RecordFault fault) {
  switch (fault) {
    case RecordFault::kCannotOpen:
      return "le fichier ne peut être ni ouvert ni créé (dossier absent ou inaccessible)";
    case RecordFault::kReadOnly:
      return "le fichier ou son dossier est protégé en écriture";
    case RecordFault::kDiskFull:
      return "le disque est plein";
    case RecordFault::kLocked:
      return "une autre instance de Torakuni le garde verrouillé trop longtemps";
    case RecordFault::kDamaged:
      return "le fichier est endommagé";
    case RecordFault::kOther:
      break;
  }
  return "erreur de lecture ou d'écriture";
}

constexpr const char* kNoPlaceNotice =
    "L'historique des réponses ne peut pas être enregistré : aucun emplacement connu (ni le "
    "dossier du programme ni le dossier personnel). Torakuni continue ; les réponses de cette "
    "séance restent en mémoire.";

}  // namespace

std::int64_t NowUtc() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

AnswerRecorder::AnswerRecorder(std::string path) : path_(std::move(path)) {}

AnswerRecorder::~AnswerRecorder() = default;

RecordStore* AnswerRecorder::Store() {
  if (!store_) store_ = std::make_unique<RecordStore>(path_);
  return store_.get();
}

template <class Work>
bool AnswerRecorder::Guarded(Work&& work) noexcept {
  try {
    try {
      work(*Store());
      store_->SetBusyTimeout(RecordStore::kBusyTimeoutMs);
      return true;
    } catch (const RecordError& error) {
      if (error.fault() != RecordFault::kDamaged) throw;
      store_.reset();
      const std::string aside = MoveRecordAside(path_, NowUtc());
      Note("L'historique des réponses " + ReadablePath(path_) +
           " était endommagé : il a été mis de côté sous le nom " + ReadablePath(aside) +
           " et un nouvel historique commence.");
      work(*Store());
      return true;
    }
  } catch (const RecordError& error) {
    if (error.fault() == RecordFault::kLocked && store_) {
      // Another program holds it: the next tries wait less, the quiz must not.
      store_->SetBusyTimeout(RecordStore::kShortBusyTimeoutMs);
    } else {
      store_.reset();  // opened again at the next answer
    }
    Note(error);
  } catch (const std::exception&) {
    store_.reset();
    Note("L'historique des réponses " + ReadablePath(path_) +
         " n'a pas pu être écrit : mémoire insuffisante.");
  }
  return false;
}

void AnswerRecorder::Record(const std::vector<RecordedAnswer>& answers) noexcept {
  if (answers.empty()) return;
  try {
    if (SameAnswersGiven(answers, previous_)) return;
    previous_ = answers;
    pending_.insert(pending_.end(), answers.begin(), answers.end());
    for (auto it = pending_.end() - static_cast<std::ptrdiff_t>(answers.size()); it != pending_.end();
         ++it)
      it->quiz = current_;
    if (current_ != 0) currentAnswers_ += static_cast<std::int64_t>(answers.size());
    if (pending_.size() > kMaxPending)
      pending_.erase(pending_.begin(),
                     pending_.begin() + static_cast<std::ptrdiff_t>(pending_.size() - kMaxPending));
    if (path_.empty()) {
      // Neither the program's folder nor a personal folder is known: the
      // answers stay in memory for this run, and no file is made elsewhere.
      Note(kNoPlaceNotice);
      return;
    }
    WritePending();
  } catch (...) {
    // No memory left for a copy: these answers are not kept.
  }
}

bool AnswerRecorder::WritePending() {
  if (path_.empty()) return false;
  // Answers can come before the first save of the settings has made their folder.
  if (!store_) CreateUserFolderFor(path_);
  if (!pending_.empty() &&
      !Guarded([this](RecordStore& store) { store.Append(pending_, &quizzes_); }))
    return false;
  pending_.clear();
  while (!endsPending_.empty()) {
    const RecordedQuiz& quiz = quizzes_[endsPending_.back()];
    if (!Guarded([&quiz](RecordStore& store) { store.EndQuiz(quiz); })) return false;
    endsPending_.pop_back();
  }
  return true;
}

void AnswerRecorder::StartQuiz(const RecordedQuiz& quiz) noexcept {
  previous_.clear();
  try {
    LeaveQuiz(quiz.startUtc);
    current_ = quizzes_.empty() ? 1 : quizzes_.rbegin()->first + 1;
    RecordedQuiz& kept = quizzes_[current_];
    kept = quiz;
    kept.id = 0;
    kept.outcome = QuizOutcome::kRunning;
    currentAnswers_ = 0;
  } catch (...) {
    current_ = 0;  // no memory: its answers belong to no quiz
  }
}

void AnswerRecorder::EndCurrent(QuizOutcome outcome, std::int64_t timeUtc) {
  if (current_ == 0) return;
  RecordedQuiz& quiz = quizzes_[current_];
  quiz.outcome = outcome;
  quiz.endUtc = timeUtc;
  const std::int64_t number = std::exchange(current_, 0);
  // A quiz without a row gets its end with its first answers written; one
  // without answers leaves none.
  if (quiz.id == 0) return;
  endsPending_.push_back(number);
  WritePending();
}

void AnswerRecorder::FinishQuiz(std::int32_t percent, std::int32_t points,
                                const std::string& grade, std::int64_t timeUtc) noexcept {
  if (current_ == 0) return;
  try {
    RecordedQuiz& quiz = quizzes_[current_];
    quiz.percent = percent;
    quiz.points = points;
    quiz.grade = grade;
    EndCurrent(QuizOutcome::kFinished, timeUtc);
  } catch (...) {
  }
}

void AnswerRecorder::LeaveQuiz(std::int64_t timeUtc) noexcept {
  previous_.clear();
  if (current_ == 0) return;
  try {
    const RecordedQuiz& quiz = quizzes_[current_];
    const bool answeredToTheEnd =
        quiz.mode == kFreeMode && quiz.questions > 0 && currentAnswers_ >= quiz.questions;
    EndCurrent(answeredToTheEnd ? QuizOutcome::kFinished : QuizOutcome::kAbandoned, timeUtc);
  } catch (...) {
  }
}

AnswerRecorder::ProgressSnapshot AnswerRecorder::Snapshot() const {
  ProgressSnapshot snapshot;
  snapshot.path = path_;
  snapshot.pending = pending_;
  for (const auto& [number, quiz] : quizzes_) {
    RecordedQuiz copy = quiz;
    for (const RecordedAnswer& answer : pending_)
      if (answer.quiz == number) copy.lastAnswerUtc = std::max(copy.lastAnswerUtc, answer.timeUtc);
    const bool endPending =
        std::find(endsPending_.begin(), endsPending_.end(), number) != endsPending_.end();
    // Quizzes whose row is still to be made with their answers, or whose end
    // is still to be written.
    if ((quiz.id == 0 && copy.lastAnswerUtc != 0) || endPending) snapshot.unwritten.push_back(copy);
  }
  for (RecordedAnswer& answer : snapshot.pending) answer.quiz = 0;  // numbers of this run only
  return snapshot;
}

HistoryGrid AnswerRecorder::History() noexcept {
  HistoryGrid grid;
  struct stat info {};
  // Nothing answered yet: no file is made just to be read.
  if (!path_.empty() && (store_ || ::stat(path_.c_str(), &info) == 0 || errno != ENOENT) &&
      !Guarded([&grid](RecordStore& store) { grid = store.LoadHistory(); })) {
    // It cannot be written (an older file that a full disk keeps from being
    // brought up to date, say): it may still be read as it is.
    try {
      grid = RecordStore(path_, RecordStore::Access::kRead).LoadHistory();
    } catch (...) {
      grid = {};
    }
  }
  try {
    return FoldAnswers(pending_, std::move(grid));
  } catch (...) {
    return {};
  }
}

std::optional<std::string> AnswerRecorder::TakeNotice() {
  return std::exchange(notice_, std::nullopt);
}

void AnswerRecorder::Note(const RecordError& error) {
  Note("L'historique des réponses " + ReadablePath(path_) + " n'est pas disponible : " +
       Reason(error.fault()) +
       ". Torakuni continue ; les réponses de cette séance restent en mémoire jusqu'à ce que le "
       "fichier puisse être écrit.");
}

void AnswerRecorder::Note(const std::string& notice) {
  if (noticed_) return;  // once per run
  noticed_ = true;
  notice_ = notice;
}

}  // namespace torakuni
