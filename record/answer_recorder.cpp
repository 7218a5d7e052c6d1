// SPDX-License-Identifier: MIT
#include "record/answer_recorder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include "core/file_routines.h"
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
    case RecordFault::kMissingFolder:
      return "son dossier n'existe pas";
    case RecordFault::kNoSpace:
      return "le disque est plein ou n'a plus d'inode libre";
    case RecordFault::kPermission:
      return "le fichier ou son dossier est protégé en écriture (permission refusée)";
    case RecordFault::kReadOnly:
      return "le système de fichiers est en lecture seule";
    case RecordFault::kNotRegular:
      return "ce n'est pas un fichier ordinaire (répertoire, périphérique, tube ou socket) : "
             "il n'est pas utilisé";
    case RecordFault::kForeign:
      return "ce fichier n'est pas un historique de Torakuni : il n'est pas modifié";
    case RecordFault::kLinkRefused:
      return "c'est un lien symbolique posé par un autre utilisateur dans un dossier partagé : "
             "il n'est pas suivi";
    case RecordFault::kLocked:
      return "un autre programme le garde verrouillé";
    case RecordFault::kDamaged:
      return "le fichier est endommagé";
    case RecordFault::kReplaced:
    case RecordFault::kAbsent:
    case RecordFault::kOther:
      break;
  }
  return "erreur de lecture ou d'écriture";
}

// Faults that last: the file is not taken again in this run.
bool ForTheRun(RecordFault fault) {
  return fault == RecordFault::kNotRegular || fault == RecordFault::kForeign ||
         fault == RecordFault::kLinkRefused;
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

// The answers of one marking, numbered in the order they were handed over.
struct Batch {
  std::uint64_t number = 0;
  std::vector<RecordedAnswer> answers;
};

}  // namespace

struct AnswerRecorder::Shared {
  explicit Shared(std::string recordPath) : path(std::move(recordPath)) {}

  const std::string path;
  mutable std::mutex mutex;
  std::condition_variable wake;     // the writer has something to do
  std::condition_variable settled;  // the writer finished a pass

  // Everything below is guarded by `mutex`.
  std::deque<Batch> queue;  // handed over, not written yet, oldest first
  std::size_t queued = 0;   // answers in the queue
  std::uint64_t nextBatch = 1;
  HistoryGrid base;     // the file's histories, with what this run wrote
  bool loaded = false;  // the file was read (or found absent)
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

  std::mutex callbackMutex;  // held while calling or changing the callback
  std::function<void()> onNotice;

  // The writer's own.
  std::unique_ptr<RecordStore> store;
  bool folderTried = false;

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

  void NoteFault(RecordFault fault) {
    Note("L'historique des réponses " + ReadablePath(path) + " n'est pas disponible : " +
         Reason(fault) + "." + (ForTheRun(fault) ? kKeptForTheRun : kKeptInMemory));
  }

  // Drops the oldest answers beyond kMaxPending.
  void Trim() {
    while (queued > kMaxPending && !queue.empty()) {
      std::vector<RecordedAnswer>& oldest = queue.front().answers;
      const std::size_t drop = std::min(queued - kMaxPending, oldest.size());
      oldest.erase(oldest.begin(), oldest.begin() + static_cast<std::ptrdiff_t>(drop));
      queued -= drop;
      if (oldest.empty()) queue.pop_front();
    }
  }

  bool HasWork() const { return !refused && (!loaded || !queue.empty() || refresh); }
};

namespace {

using Shared = AnswerRecorder::Shared;

// Opens the record (with kExisting: only when it is there).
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
  shared.store = std::make_unique<RecordStore>(shared.path, opening);
}

// The histories as the file holds them, once the first time.
void Load(Shared& shared) {
  {
    const std::lock_guard lock(shared.mutex);
    if (shared.loaded) return;
  }
  HistoryGrid grid;
  try {
    OpenStore(shared, RecordStore::Opening::kExisting);
    grid = shared.store->LoadHistory();
  } catch (const RecordError& error) {
    if (error.fault() != RecordFault::kAbsent) throw;
  }
  const std::lock_guard lock(shared.mutex);
  shared.base = std::move(grid);
  shared.loaded = true;
}

// Writes the oldest waiting marking, if any; false when there was none.
bool WriteOldest(Shared& shared) {
  Batch batch;
  {
    const std::lock_guard lock(shared.mutex);
    if (shared.queue.empty()) return false;
    batch = shared.queue.front();
  }
  OpenStore(shared, RecordStore::Opening::kCreate);
  shared.store->Append(batch.answers);
  // Another program's answers since the last reading: the whole file again.
  std::optional<HistoryGrid> reread;
  if (shared.store->ChangedElsewhere()) reread = shared.store->LoadHistory();
  const std::lock_guard lock(shared.mutex);
  shared.base = reread ? std::move(*reread) : FoldAnswers(batch.answers, std::move(shared.base));
  if (!shared.queue.empty() && shared.queue.front().number == batch.number) {
    shared.queued -= shared.queue.front().answers.size();
    shared.queue.pop_front();
  }
  return true;
}

void Refresh(Shared& shared) {
  {
    const std::lock_guard lock(shared.mutex);
    if (!shared.refresh) return;
    shared.refresh = false;
  }
  if (!shared.store || !shared.store->ChangedElsewhere()) return;
  HistoryGrid grid = shared.store->LoadHistory();
  const std::lock_guard lock(shared.mutex);
  shared.base = std::move(grid);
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
      Load(shared);
      while (WriteOldest(shared)) {
        const std::lock_guard lock(shared.mutex);
        if (shared.abandoned) return false;
      }
      Refresh(shared);
      return true;
    } catch (const RecordError& error) {
      const RecordFault fault = error.fault();
      if (shared.store && (fault == RecordFault::kReplaced || fault == RecordFault::kDamaged))
        shared.store->Abandon();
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
          shared.NoteFault(moveError.fault());
          return false;
        }
      }
      if (fault == RecordFault::kDamaged) shared.store.reset();
      if (ForTheRun(fault)) {
        const std::lock_guard lock(shared.mutex);
        shared.refused = true;
        shared.loaded = true;
      }
      shared.NoteFault(fault);
      return false;
    } catch (const std::exception&) {
      shared.store.reset();
      shared.Note("L'historique des réponses " + ReadablePath(shared.path) +
                  " n'a pas pu être écrit : mémoire insuffisante.");
      return false;
    }
  }
}

void RunWriter(const std::shared_ptr<Shared>& shared) {
  std::unique_lock lock(shared->mutex);
  for (;;) {
    shared->wake.wait(lock,
                      [&] { return shared->abandoned || shared->HasWork() || shared->stopping; });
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
    {
      const std::lock_guard lock(shared_->mutex);
      shared_->queued += seen.size();
      shared_->queue.push_back(Batch{shared_->nextBatch++, std::move(seen)});
      shared_->Trim();
      ++shared_->requested;
      shared_->retryAt = {};  // a new marking tries the file again at once
    }
    shared_->wake.notify_all();
    // Neither the program's folder nor a personal folder is known: the
    // answers stay in memory for this run, and no file is made elsewhere.
    if (path_.empty()) shared_->Note(kNoPlaceNotice);
  } catch (...) {
    // No memory left for a copy: these answers are not kept.
  }
}

HistoryGrid AnswerRecorder::History() noexcept {
  try {
    std::unique_lock lock(shared_->mutex);
    HistoryGrid grid = shared_->base;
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
