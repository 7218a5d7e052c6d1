// SPDX-License-Identifier: MIT
#include "record/answer_recorder.h"

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <utility>

#include "core/file_routines.h"
#include "core/file_system.h"
#include "core/quiz_settings.h"
#include "core/settings.h"
#include "record/record_store.h"

namespace torakuni {

namespace {

using Clock = std::chrono::steady_clock;

// After a fault the writer is woken again at once by a new marking; at the
// end of the program it tries again this soon.
constexpr std::chrono::milliseconds kExitRetryDelay{50};
// A damaged or replaced file is reopened at once, at most this many times in
// a row.
constexpr int kImmediateRetries = 3;
// The file's past is read this many rows at a time (some tens of
// milliseconds), the answers waiting to be written in between: they never
// wait for more than one part.
constexpr std::int64_t kRowsAtATime = 20000;
// The fold's state kept in the file is looked for as many rows at a time,
// from the last one down: a step reads as many pages as a part of the reading.
constexpr std::int64_t kRowsSearched = kRowsAtATime;
// The fold's state is kept again once it covers this many rows more than the
// one kept (a start then folds at most about as many, a millisecond's work).
constexpr std::int64_t kKeepEvery = 1000;

bool SameAnswersGiven(const std::vector<RecordedAnswer>& a, const std::vector<RecordedAnswer>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    RecordedAnswer left = a[i];
    left.timeUtc = b[i].timeUtc;
    if (!(left == b[i])) return false;
  }
  return true;
}

// Faults that last: the file is not taken again in this run.
bool ForTheRun(RecordFault fault) {
  return fault == RecordFault::kNotRegular || fault == RecordFault::kForeign ||
         fault == RecordFault::kLinkRefused || fault == RecordFault::kNotOwned ||
         fault == RecordFault::kNewer;
}

constexpr const char* kNoPlaceNotice =
    "L'historique des réponses ne peut pas être enregistré : aucun emplacement connu (ni le "
    "dossier du programme ni le dossier personnel). Torakuni continue ; les réponses de cette "
    "séance restent en mémoire.";

constexpr const char* kKeptInMemory =
    " Torakuni continue ; les réponses de cette séance restent en mémoire jusqu'à ce que le "
    "fichier puisse être écrit.";
constexpr const char* kKeptForTheRun =
    " Torakuni continue ; les réponses de cette séance restent en mémoire.";

// The answers of one marking, or a quiz's start or end, numbered in the
// order they were handed over.
struct Batch {
  std::uint64_t number = 0;
  std::vector<RecordedAnswer> answers;
  std::int64_t quizNumber = 0;       // with `quiz`: the quiz's number in the run
  std::optional<RecordedQuiz> quiz;  // running: its start; otherwise its end
};

}  // namespace

struct AnswerRecorder::Shared {
  explicit Shared(std::string recordPath) : path(std::move(recordPath)) {}

  const std::string path;
  mutable std::mutex mutex;
  std::condition_variable wake;     // the writer has something to do
  std::condition_variable settled;  // the writer finished a pass

  // Everything below is guarded by `mutex`.
  std::deque<Batch> queue;          // handed over, not written yet, oldest first
  RecordStore::RunQuizzes quizzes;  // this run's quizzes as the window knows them
  std::size_t queued = 0;           // answers in the queue
  std::uint64_t nextBatch = 1;
  // The fold of the file's answers, with what this run wrote.
  RecordFold base;
  // The store it was read from (its number among the stores opened): only
  // then can it be carried on from its last row; kAnyStore when it holds no
  // answer at all.
  std::uint64_t baseStore = 0;
  bool loaded = false;  // the file was read (or found absent)
  bool failed = false;  // the last pass met a fault
  bool refresh = false;
  bool refused = false;         // a lasting fault: the file is not taken again
  std::uint64_t requested = 0;  // work handed over...
  std::uint64_t tried = 0;      // ...and tried by the writer
  bool busy = false;
  bool stopping = false;
  bool abandoned = false;
  bool finished = false;
  Clock::time_point retryAt{};
  std::optional<std::string> notice;
  bool noticed = false;

  // Readings for the progress window, done by the writer between two writes.
  std::vector<std::pair<std::int64_t, std::promise<ProgressRecord>>> readings;

  std::mutex callbackMutex;  // held while calling or changing the callbacks
  std::function<void()> onNotice;
  std::function<void()> onRead;

  // The writer's own: the file's past as read so far, from the store of that
  // number (while `loaded` is false).
  RecordFold reading;
  std::uint64_t readingStore = 0;
  std::int64_t searchBelow = 0;  // where the search for a kept state goes on
  std::int64_t keptRow = 0;      // the row of the newest state kept in the file
  std::vector<std::int64_t> staleStates;  // rows of states kept there but not believed

  // The writer's own.
  std::unique_ptr<RecordStore> store;
  std::uint64_t storeNumber = 0;  // stores opened so far
  RecordStore::RunQuizzes written;  // this run's quizzes as handed to the file
  bool folderTried = false;
  // An older record that could not be brought up to date for lack of space:
  // the free space left then, and when it is tried again whatever it is.
  std::optional<std::uint64_t> stalledFree;
  Clock::time_point stalledUntil{};

  void Note(const std::string& text) {
    {
      const std::lock_guard lock(mutex);
      if (noticed) return;  // once per run
      noticed = true;
      notice = text;
    }
    const std::lock_guard lock(callbackMutex);
    if (onNotice) onNotice();
  }

  // The past is read (or will not be): `loaded` was just set.
  void TellRead() {
    const std::lock_guard lock(callbackMutex);
    if (onRead) onRead();
  }

  void NoteFault(const RecordError& error) {
    const RecordFault fault = error.fault();
    if (fault == RecordFault::kNewer) {
      Note("L'historique des réponses " + ReadablePath(path) +
           " a été écrit par une version plus récente de Torakuni : il est montré tel qu'il est, "
           "sans que rien n'y soit écrit." + kKeptForTheRun);
      return;
    }
    Note("L'historique des réponses " + ReadablePath(path) + " n'est pas disponible : " +
         error.Text() + "." + (ForTheRun(fault) ? kKeptForTheRun : kKeptInMemory));
  }

  // Drops the oldest answers beyond kMaxPending; the quizzes' starts and
  // ends stay.
  void Trim() {
    for (auto batch = queue.begin(); queued > kMaxPending && batch != queue.end();) {
      std::vector<RecordedAnswer>& oldest = batch->answers;
      const std::size_t drop = std::min(queued - kMaxPending, oldest.size());
      oldest.erase(oldest.begin(), oldest.begin() + static_cast<std::ptrdiff_t>(drop));
      queued -= drop;
      batch = oldest.empty() && !batch->quiz ? queue.erase(batch) : std::next(batch);
    }
  }

  // Hands one batch to the writer (`mutex` held).
  void Hand(Batch batch) {
    batch.number = nextBatch++;
    queued += batch.answers.size();
    queue.push_back(std::move(batch));
    Trim();
    ++requested;
    retryAt = {};  // new work tries the file again at once
  }

  bool HasWork() const { return !refused && (!loaded || !queue.empty() || refresh); }

  static constexpr std::uint64_t kAnyStore = ~std::uint64_t{0};
  // The open store's rows after `base`'s last are exactly what `base` lacks.
  bool BaseCarriesOn() const {
    return store && (baseStore == storeNumber || baseStore == kAnyStore);
  }
};

namespace {

using Shared = AnswerRecorder::Shared;

// Room for new data on the disk that holds the record's folder.
std::uint64_t FreeBytes(const std::string& path) {
  return files::FreeBytes(files::ParentFolder(path)).value_or(0);
}

// Space the disk must have gained before a failed upgrade is tried again early.
constexpr std::uint64_t kSpaceMargin = std::uint64_t{1} << 20;

// Opens the record (with kExisting: only when it is there). An older record
// whose upgrade failed for lack of space is tried again only once the disk
// has more room, or after kUpgradeRetryDelay: each try writes the whole file
// again.
void OpenStore(Shared& shared, RecordStore::Opening opening) {
  if (shared.store) return;
  if (opening == RecordStore::Opening::kCreate && !shared.folderTried) {
    // Answers can come before the first save of the settings has made their folder.
    shared.folderTried = true;
    if (const auto problem = CreateUserFolderFor(shared.path)) {
      shared.Note("L'historique des réponses " + ReadablePath(shared.path) +
                  " n'est pas disponible : " + *problem + kKeptForTheRun);
    }
  }
  if (shared.stalledFree && Clock::now() < shared.stalledUntil &&
      FreeBytes(shared.path) <= *shared.stalledFree + kSpaceMargin) {
    // Bringing the file up to date again would fill the disk again.
    throw RecordError(RecordFault::kNoSpace, ENOSPC, "waiting for space", shared.path, true);
  }
  try {
    shared.store = std::make_unique<RecordStore>(shared.path, opening);
    ++shared.storeNumber;
    shared.stalledFree.reset();
  } catch (const RecordError& error) {
    if (!error.Upgrading() || error.fault() != RecordFault::kNoSpace) throw;
    // Measured once SQLite has let go of what the attempt wrote.
    shared.stalledFree = FreeBytes(shared.path);
    shared.stalledUntil = Clock::now() + AnswerRecorder::kUpgradeRetryDelay;
    throw;
  }
}

// Faults that keep a file from being written (or, for an older one, from
// being brought up to date) but may leave it readable.
bool ReadableAsItIs(RecordFault fault) {
  return fault == RecordFault::kNoSpace || fault == RecordFault::kPermission ||
         fault == RecordFault::kReadOnly || fault == RecordFault::kLocked ||
         fault == RecordFault::kNewer;
}

// The histories read from the file as it is, through a connection that
// changes nothing; left as they were when even that fails.
void ReadAsItIs(Shared& shared) {
  try {
    RecordStore store(shared.path, RecordStore::Opening::kRead);
    RecordFold fold = store.FoldFrom(store.KeptFold());
    {
      const std::lock_guard lock(shared.mutex);
      shared.base = std::move(fold);
      shared.baseStore = 0;  // not the writer's
      shared.loaded = true;
    }
    shared.TellRead();
  } catch (...) {
  }
}

// Keeps the fold's state in the file once it covers kKeepEvery rows more than
// the state kept there, when it was carried on from that file. Only the
// writer changes `base`: it reads it here without the lock. A state that
// cannot be kept now is kept later; the answers are written all the same.
void KeepIfDue(Shared& shared) {
  if (!shared.loaded || !shared.BaseCarriesOn() ||
      shared.base.lastRow - shared.keptRow < kKeepEvery)
    return;
  try {
    shared.store->KeepFold(shared.base, shared.keptRow, shared.staleStates);
    shared.keptRow = shared.base.lastRow;
    shared.staleStates.clear();
  } catch (const RecordError&) {
  }
}

// The histories as the file holds them, read once, kRowsAtATime rows per
// call: the window shows this run's answers meanwhile, and they are written
// between two parts. The rows this run writes meanwhile come after those
// already read, and are read with the rest.
void ReadSome(Shared& shared) {
  {
    const std::lock_guard lock(shared.mutex);
    if (shared.loaded) return;
  }
  try {
    OpenStore(shared, RecordStore::Opening::kExisting);
  } catch (const RecordError& error) {
    if (error.fault() != RecordFault::kAbsent) throw;
    {
      const std::lock_guard lock(shared.mutex);
      shared.base = {};  // nothing recorded yet
      shared.baseStore = Shared::kAnyStore;
      shared.loaded = true;
    }
    shared.TellRead();
    return;
  }
  if (shared.readingStore != shared.storeNumber) {
    // Another file than the one being read: from its start, or from the
    // state of the fold it keeps.
    shared.reading = {};
    shared.readingStore = shared.storeNumber;
    shared.searchBelow = shared.store->LastRow();
    shared.keptRow = 0;
    shared.staleStates.clear();
  }
  if (shared.searchBelow > 0) {
    if (auto kept =
            shared.store->FindKeptFold(shared.searchBelow, kRowsSearched, &shared.staleStates)) {
      shared.reading = std::move(*kept);
      shared.keptRow = shared.reading.lastRow;
    }
    return;
  }
  if (shared.store->FoldSome(shared.reading, kRowsAtATime) == kRowsAtATime) return;
  {
    const std::lock_guard lock(shared.mutex);
    shared.base = std::exchange(shared.reading, {});
    shared.baseStore = shared.storeNumber;
    shared.loaded = true;
  }
  shared.TellRead();
  KeepIfDue(shared);
}

// A quiz's start is kept for its first answers, which make its row; its end
// is written when its row exists.
void WriteQuizEvent(Shared& shared, std::int64_t number, const RecordedQuiz& quiz) {
  RecordedQuiz& kept = shared.written[number];
  const std::int64_t id = kept.id;
  kept = quiz;
  kept.id = id;
  if (id == 0 || quiz.outcome == QuizOutcome::kRunning) return;
  OpenStore(shared, RecordStore::Opening::kCreate);
  shared.store->EndQuiz(kept);
}

// Writes the oldest waiting marking or quiz event, if any; false when there
// was none.
bool WriteOldest(Shared& shared) {
  Batch batch;
  {
    const std::lock_guard lock(shared.mutex);
    if (shared.queue.empty()) return false;
    batch = shared.queue.front();
  }
  std::optional<RecordStore::Rows> rows;
  std::optional<RecordFold> reread;
  if (batch.quiz) {
    WriteQuizEvent(shared, batch.quizNumber, *batch.quiz);
  } else {
    OpenStore(shared, RecordStore::Opening::kCreate);
    shared.store->Append(batch.answers, &shared.written);
    if (!shared.loaded) {
      // The file's past is still being read: its reading reaches these rows.
    } else if (shared.BaseCarriesOn()) {
      // The rows since the last folded: these answers, and any another
      // program wrote meanwhile, in the order they were written.
      rows = shared.store->AnswersAfter(shared.base.lastRow);
    } else if (shared.store->ChangedElsewhere()) {
      reread = shared.store->FoldFrom(shared.store->KeptFold());  // another file than the one read
    }
  }
  std::unique_lock lock(shared.mutex);
  if (rows) {
    for (const RecordedAnswer& answer : rows->answers)
      FoldRecordedAnswer(shared.base, answer, NowUtc());
    shared.base.lastRow = rows->lastRow;
    shared.baseStore = shared.storeNumber;
  } else if (reread) {
    shared.base = std::move(*reread);
    shared.baseStore = shared.storeNumber;
  } else if (!batch.quiz) {
    shared.base = Fold(std::move(shared.base), batch.answers);
  }
  for (const RecordedAnswer& answer : batch.answers) {
    const auto quiz = shared.written.find(answer.quiz);
    if (answer.quiz != 0 && quiz != shared.written.end())
      shared.quizzes[answer.quiz].id = quiz->second.id;
  }
  if (!shared.queue.empty() && shared.queue.front().number == batch.number) {
    shared.queued -= shared.queue.front().answers.size();
    shared.queue.pop_front();
  }
  lock.unlock();
  KeepIfDue(shared);
  return true;
}

void Refresh(Shared& shared) {
  {
    const std::lock_guard lock(shared.mutex);
    if (!shared.refresh) return;
    shared.refresh = false;
  }
  if (!shared.store || !shared.store->ChangedElsewhere()) return;
  if (shared.BaseCarriesOn()) {
    RecordStore::Rows rows = shared.store->AnswersAfter(shared.base.lastRow);
    const std::lock_guard lock(shared.mutex);
    for (const RecordedAnswer& answer : rows.answers)
      FoldRecordedAnswer(shared.base, answer, NowUtc());
    shared.base.lastRow = rows.lastRow;
    return;
  }
  RecordFold fold = shared.store->FoldFrom(shared.store->KeptFold());
  const std::lock_guard lock(shared.mutex);
  shared.base = std::move(fold);
  shared.baseStore = shared.storeNumber;
}

// The quizzes' rows are made again, in the next file, with their next answers.
void ForgetQuizRows(Shared& shared) {
  for (auto& [number, quiz] : shared.written) quiz.id = 0;
  const std::lock_guard lock(shared.mutex);
  for (auto& [number, quiz] : shared.quizzes) quiz.id = 0;
}

// A damaged file: moved aside when it is still the one found damaged.
void PutDamagedAside(Shared& shared) {
  const std::string resolved =
      shared.store ? shared.store->ResolvedPath() : RecordStore::Locate(shared.path);
  const std::optional<FileIdentity> found =
      shared.store ? std::optional<FileIdentity>(shared.store->Identity()) : IdentityAt(resolved);
  shared.store.reset();
  if (!found) return;
  if (const auto aside = MoveRecordAside(resolved, *found, NowUtc())) {
    shared.Note("L'historique des réponses " + ReadablePath(shared.path) +
                " était endommagé : il a été mis de côté sous le nom " + ReadablePath(*aside) +
                " et un nouvel historique commence.");
  }
}

// One pass over the file: read it if it was not yet, write what waits, in
// order. False after a fault (already noted).
bool Pass(Shared& shared) {
  for (int attempt = 0;; ++attempt) {
    try {
      // What waits is written first: reading the past never holds it back.
      while (WriteOldest(shared)) {
        const std::lock_guard lock(shared.mutex);
        if (shared.abandoned) return false;
      }
      {
        const std::lock_guard lock(shared.mutex);
        if (shared.stopping) return true;  // the end of the program waits for writing only
      }
      ReadSome(shared);
      Refresh(shared);
      return true;
    } catch (const RecordError& error) {
      const RecordFault fault = error.fault();
      bool unread = false;
      {
        const std::lock_guard lock(shared.mutex);
        unread = !shared.loaded;
      }
      // A file that cannot be written may still be read, as it is.
      if (unread && ReadableAsItIs(fault)) ReadAsItIs(shared);
      if (fault == RecordFault::kReplaced || fault == RecordFault::kDamaged) {
        if (shared.store) shared.store->Abandon();
        ForgetQuizRows(shared);  // rows of the file left behind
      }
      if (fault != RecordFault::kLocked && fault != RecordFault::kDamaged) shared.store.reset();
      const bool again = attempt < kImmediateRetries;
      if (fault == RecordFault::kReplaced && again) {
        continue;  // reopened by name; the histories shown keep this run's answers
      }
      if (fault == RecordFault::kDamaged && again) {
        try {
          PutDamagedAside(shared);
          continue;
        } catch (const RecordError& moveError) {
          shared.NoteFault(moveError);
          return false;
        }
      }
      if (fault == RecordFault::kDamaged) shared.store.reset();
      if (ForTheRun(fault)) {
        bool wasRead = false;
        {
          const std::lock_guard lock(shared.mutex);
          shared.refused = true;
          wasRead = std::exchange(shared.loaded, true);
        }
        if (!wasRead) shared.TellRead();
      }
      shared.NoteFault(error);
      return false;
    } catch (const std::exception&) {
      shared.store.reset();
      shared.Note("L'historique des réponses " + ReadablePath(shared.path) +
                  " n'a pas pu être écrit : mémoire insuffisante.");
      return false;
    }
  }
}

// What waits to be written (`shared.mutex` held).
AnswerRecorder::ProgressSnapshot SnapshotOf(const Shared& shared) {
  AnswerRecorder::ProgressSnapshot snapshot;
  snapshot.path = shared.path;
  std::vector<std::int64_t> endsPending;
  for (const Batch& batch : shared.queue) {
    snapshot.pending.insert(snapshot.pending.end(), batch.answers.begin(), batch.answers.end());
    if (batch.quiz && batch.quiz->outcome != QuizOutcome::kRunning)
      endsPending.push_back(batch.quizNumber);
  }
  for (const auto& [number, quiz] : shared.quizzes) {
    RecordedQuiz copy = quiz;
    for (const RecordedAnswer& answer : snapshot.pending)
      if (answer.quiz == number) copy.lastAnswerUtc = std::max(copy.lastAnswerUtc, answer.timeUtc);
    const bool endPending =
        std::find(endsPending.begin(), endsPending.end(), number) != endsPending.end();
    // Quizzes whose row is still to be made with their answers, or whose end
    // is still to be written.
    const bool hasRow = quiz.id != 0 || copy.lastAnswerUtc != 0;
    if ((quiz.id == 0 && copy.lastAnswerUtc != 0) || (endPending && hasRow))
      snapshot.unwritten.push_back(copy);
  }
  for (RecordedAnswer& answer : snapshot.pending) answer.quiz = 0;  // numbers of this run only
  return snapshot;
}

// Serves the readings asked for (`lock` held on entry and on return): the
// snapshot is taken here, where no write is under way.
void ReadForProgress(Shared& shared, std::unique_lock<std::mutex>& lock) {
  auto readings = std::move(shared.readings);
  shared.readings.clear();
  const AnswerRecorder::ProgressSnapshot snapshot = SnapshotOf(shared);
  // The fold already made, carried on over what others wrote since. Only the
  // writer, whose thread this is, changes it: it is read without the lock.
  const bool carriedOn = shared.loaded && shared.BaseCarriesOn();
  lock.unlock();
  for (auto& [nowUtc, promise] : readings) {
    try {
      if (carriedOn) {
        RecordStore::Contents contents = shared.store->ReadFrom(shared.base);
        promise.set_value(ProgressWithWaiting(std::move(contents.quizzes),
                                              std::move(contents.fold), snapshot, nowUtc));
        continue;
      }
      promise.set_value(ReadProgress(snapshot, nowUtc));
    } catch (...) {
      promise.set_exception(std::current_exception());
    }
  }
  lock.lock();
}

void RunWriter(const std::shared_ptr<Shared>& shared) {
  std::unique_lock lock(shared->mutex);
  // The progress window is served once the past is read (it carries on from
  // that), or from a reading of its own when the file is at fault.
  const auto canServe = [&] {
    return !shared->readings.empty() && (shared->loaded || shared->failed || shared->stopping);
  };
  for (;;) {
    shared->wake.wait(lock, [&] {
      return shared->abandoned || shared->HasWork() || shared->stopping || canServe();
    });
    if (canServe()) {
      ReadForProgress(*shared, lock);
      continue;
    }
    if (shared->abandoned || (shared->stopping && (shared->queue.empty() || shared->refused)))
      break;
    if (!shared->HasWork()) continue;
    if (Clock::now() < shared->retryAt) {
      shared->wake.wait_until(lock, shared->retryAt);
      if (Clock::now() < shared->retryAt && !shared->abandoned) continue;
    }
    shared->busy = true;
    const std::uint64_t seen = shared->requested;
    lock.unlock();
    const bool done = Pass(*shared);
    lock.lock();
    shared->busy = false;
    shared->failed = !done;
    // With nothing left to do, whatever was asked meanwhile was done too.
    shared->tried = shared->HasWork() ? seen : shared->requested;
    if (!done)
      shared->retryAt =
          Clock::now() + (shared->stopping ? kExitRetryDelay : AnswerRecorder::kRetryDelay);
    shared->settled.notify_all();
  }
  shared->store.reset();
  shared->finished = true;
  shared->settled.notify_all();
}

}  // namespace

std::int64_t NowUtc() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

AnswerRecorder::AnswerRecorder(std::string path)
    : path_(std::move(path)), shared_(std::make_shared<Shared>(path_)) {
  if (path_.empty()) {
    shared_->loaded = true;  // nothing to read, nowhere to write
    shared_->refused = true;
    return;
  }
  writer_ = std::thread([shared = shared_] { RunWriter(shared); });
}

AnswerRecorder::~AnswerRecorder() {
  {
    const std::lock_guard lock(shared_->callbackMutex);
    shared_->onNotice = nullptr;
    shared_->onRead = nullptr;
  }
  if (!writer_.joinable()) return;
  std::unique_lock lock(shared_->mutex);
  shared_->stopping = true;
  shared_->retryAt = {};
  shared_->wake.notify_all();
  const bool finished =
      shared_->settled.wait_for(lock, kExitBound, [this] { return shared_->finished; });
  if (!finished) {
    // Still held: what waits is lost. The writer ends after its current try.
    shared_->abandoned = true;
    shared_->wake.notify_all();
    lock.unlock();
    writer_.detach();
    return;
  }
  lock.unlock();
  writer_.join();
}

void AnswerRecorder::Record(const std::vector<RecordedAnswer>& answers) noexcept {
  try {
    std::vector<RecordedAnswer> seen;
    std::copy_if(answers.begin(), answers.end(), std::back_inserter(seen), AboutASeenKana);
    if (seen.empty() || SameAnswersGiven(seen, previous_)) return;
    previous_ = seen;
    for (RecordedAnswer& answer : seen) answer.quiz = current_;
    if (current_ != 0) currentAnswers_ += static_cast<std::int64_t>(seen.size());
    {
      const std::lock_guard lock(shared_->mutex);
      shared_->Hand(Batch{0, std::move(seen), 0, std::nullopt});
    }
    shared_->wake.notify_all();
    // Neither the program's folder nor a personal folder is known: the
    // answers stay in memory for this run, and no file is made elsewhere.
    if (path_.empty()) shared_->Note(kNoPlaceNotice);
  } catch (...) {
    // No memory left for a copy: these answers are not kept.
  }
}

void AnswerRecorder::StartQuiz(const RecordedQuiz& quiz) noexcept {
  previous_.clear();
  try {
    LeaveQuiz(quiz.startUtc);
    RecordedQuiz kept = quiz;
    kept.id = 0;
    kept.outcome = QuizOutcome::kRunning;
    {
      const std::lock_guard lock(shared_->mutex);
      current_ = shared_->quizzes.empty() ? 1 : shared_->quizzes.rbegin()->first + 1;
      shared_->quizzes[current_] = kept;
      shared_->Hand(Batch{0, {}, current_, kept});
    }
    shared_->wake.notify_all();
    currentAnswers_ = 0;
  } catch (...) {
    current_ = 0;  // no memory: its answers belong to no quiz
  }
}

// The running quiz's end goes to the writer after its answers (`mutex` held).
void AnswerRecorder::EndCurrent(QuizOutcome outcome, std::int64_t timeUtc) {
  RecordedQuiz& quiz = shared_->quizzes[current_];
  quiz.outcome = outcome;
  quiz.endUtc = timeUtc;
  shared_->Hand(Batch{0, {}, std::exchange(current_, 0), quiz});
}

void AnswerRecorder::FinishQuiz(std::int32_t percent, std::int32_t points, const std::string& grade,
                                std::int64_t timeUtc) noexcept {
  if (current_ == 0) return;
  try {
    {
      const std::lock_guard lock(shared_->mutex);
      RecordedQuiz& quiz = shared_->quizzes[current_];
      quiz.percent = percent;
      quiz.points = points;
      quiz.grade = grade;
      EndCurrent(QuizOutcome::kFinished, timeUtc);
    }
    shared_->wake.notify_all();
  } catch (...) {
  }
}

void AnswerRecorder::LeaveQuiz(std::int64_t timeUtc) noexcept {
  previous_.clear();
  if (current_ == 0) return;
  try {
    {
      const std::lock_guard lock(shared_->mutex);
      const RecordedQuiz& quiz = shared_->quizzes[current_];
      const bool answeredToTheEnd =
          quiz.mode == kFreeMode && quiz.questions > 0 && currentAnswers_ >= quiz.questions;
      EndCurrent(answeredToTheEnd ? QuizOutcome::kFinished : QuizOutcome::kAbandoned, timeUtc);
    }
    shared_->wake.notify_all();
  } catch (...) {
  }
}

AnswerRecorder::ProgressSnapshot AnswerRecorder::Snapshot() const {
  const std::lock_guard lock(shared_->mutex);
  return SnapshotOf(*shared_);
}

std::future<ProgressRecord> AnswerRecorder::AskProgress(std::int64_t nowUtc) const {
  const std::lock_guard lock(shared_->mutex);
  if (!writer_.joinable() || shared_->finished) {
    // Nothing is being written: the snapshot and the file agree as they are.
    return ReadProgressLater(SnapshotOf(*shared_), nowUtc);
  }
  std::promise<ProgressRecord> promise;
  std::future<ProgressRecord> future = promise.get_future();
  shared_->readings.emplace_back(nowUtc, std::move(promise));
  shared_->wake.notify_all();
  return future;
}

std::future<ProgressRecord> ReadProgressLater(AnswerRecorder::ProgressSnapshot snapshot,
                                              std::int64_t nowUtc) {
  return std::async(std::launch::deferred, [snapshot = std::move(snapshot), nowUtc] {
    return ReadProgress(snapshot, nowUtc);
  });
}

HistoryGrid AnswerRecorder::History() noexcept {
  try {
    std::unique_lock lock(shared_->mutex);
    HistoryGrid grid = shared_->base.kana;
    for (const Batch& batch : shared_->queue) grid = FoldAnswers(batch.answers, std::move(grid));
    if (!shared_->refresh && shared_->loaded && !shared_->refused) {
      // Another program may have written since: the writer looks, later.
      shared_->refresh = true;
      ++shared_->requested;
      lock.unlock();
      shared_->wake.notify_all();
    }
    return grid;
  } catch (...) {
    return {};
  }
}

AlphabetHistories AnswerRecorder::HistoryByAlphabet() noexcept {
  try {
    AlphabetHistories grids;
    {
      const std::lock_guard lock(shared_->mutex);
      grids = shared_->base.byAlphabet;
      for (const Batch& batch : shared_->queue) {
        for (const std::int32_t code : {kHiragana, kKatakana}) {
          std::vector<RecordedAnswer> asked;
          std::copy_if(batch.answers.begin(), batch.answers.end(), std::back_inserter(asked),
                       [code](const RecordedAnswer& a) { return a.alphabet == code; });
          HistoryGrid& grid = grids[AlphabetIndex(code)];
          grid = FoldAnswers(asked, std::move(grid));
        }
      }
    }
    History();  // asks the writer to look for another program's answers, as History does
    return grids;
  } catch (...) {
    return {};
  }
}

std::optional<std::string> AnswerRecorder::TakeNotice() {
  const std::lock_guard lock(shared_->mutex);
  return std::exchange(shared_->notice, std::nullopt);
}

bool AnswerRecorder::HasNotice() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->notice.has_value();
}

void AnswerRecorder::SetNoticeCallback(std::function<void()> callback) {
  const std::lock_guard lock(shared_->callbackMutex);
  shared_->onNotice = std::move(callback);
}

bool AnswerRecorder::Reading() const {
  const std::lock_guard lock(shared_->mutex);
  return !shared_->loaded;
}

void AnswerRecorder::SetReadCallback(std::function<void()> callback) {
  const std::lock_guard lock(shared_->callbackMutex);
  shared_->onRead = std::move(callback);
}

bool AnswerRecorder::Settle(std::chrono::milliseconds bound) {
  std::unique_lock lock(shared_->mutex);
  return shared_->settled.wait_for(lock, bound, [this] {
    return shared_->finished || !writer_.joinable() ||
           (!shared_->busy && (shared_->tried == shared_->requested || shared_->refused) &&
            (shared_->loaded || shared_->retryAt != Clock::time_point{}));
  });
}

std::size_t AnswerRecorder::Waiting() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->queued;
}

}  // namespace torakuni
