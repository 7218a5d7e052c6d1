// SPDX-License-Identifier: MIT
// What reading the learning record costs at start, after another instance's
// write and for the progress window, on a record of a million answers (another
// size with --answers N), built at once in a temporary folder (--folder F),
// then deleted. CPU time of the whole process (the record's thread included)
// and wall time, median of --rounds R (5), each figure against its baseline
// measured in the same run: the whole fold of every row, as a start cost
// before the fold's state was kept in the file.

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "record/answer_recorder.h"
#include "record/record_store.h"
#include "tests/support/big_record.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuMs() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct Cost {
  double cpu = 0;
  double wall = 0;
};

// The median of `rounds` runs of `step` (whose `prepare` part is not counted).
Cost Measure(int rounds, const std::function<void()>& prepare, const std::function<void()>& step) {
  std::vector<double> cpu, wall;
  for (int round = 0; round < rounds; ++round) {
    if (prepare) prepare();
    const double cpuStart = CpuMs();
    const auto wallStart = Clock::now();
    step();
    cpu.push_back(CpuMs() - cpuStart);
    wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - wallStart).count());
  }
  std::sort(cpu.begin(), cpu.end());
  std::sort(wall.begin(), wall.end());
  return {cpu[cpu.size() / 2], wall[wall.size() / 2]};
}

void Print(const char* what, const Cost& cost, const char* goal = nullptr) {
  std::printf("  %-62s CPU %9.2f ms  wall %9.2f ms%s%s\n", what, cost.cpu, cost.wall,
              goal != nullptr ? "  goal " : "", goal != nullptr ? goal : "");
}

// The size of the fold's state kept in the record.
std::int64_t KeptBytes(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_stmt* size = nullptr;
  std::int64_t bytes = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT sum(length(fold_state)) FROM answers", -1, &size,
                         nullptr) == SQLITE_OK &&
      sqlite3_step(size) == SQLITE_ROW)
    bytes = sqlite3_column_int64(size, 0);
  sqlite3_finalize(size);
  sqlite3_close_v2(db);
  return bytes;
}

// Waits until the recorder has read the record.
void UntilRead(torakuni::AnswerRecorder& recorder) {
  while (recorder.Reading()) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

}  // namespace

int main(int argc, char** argv) {
  std::int64_t answers = 1'000'000;
  int rounds = 5;
  std::string base = "/tmp";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--answers") == 0) answers = std::strtoll(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--folder") == 0) base = argv[i + 1];
  }
  std::string pattern = base + "/torakuni-record-start-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const std::string folder = pattern;
  const std::string path = folder + "/torakuni.sqlite";
  int status = 0;
  try {
    const auto built = Clock::now();
    torakuni::RecordStore{path};
    // Every answer in the past, 20 s apart, the last a day ago.
    const std::string failure =
        torakuni::testing::FillRecord(path, answers, torakuni::NowUtc() - 20 * answers - 86400);
    if (!failure.empty()) throw std::runtime_error(failure);
    std::printf("record of %lld answers built in %.1f s (%.0f MB)\n",
                static_cast<long long>(answers),
                std::chrono::duration<double>(Clock::now() - built).count(),
                static_cast<double>(std::filesystem::file_size(path)) / 1e6);
    const std::int64_t now = torakuni::NowUtc();

    std::printf("baseline: every row folded (what each start cost before):\n");
    Print("open + fold of every answer", Measure(rounds, {}, [&] {
            torakuni::RecordStore store(path, torakuni::RecordStore::Opening::kExisting);
            store.FoldFrom({});
          }));
    Print("progress window's reading of every row (read-only)", Measure(rounds, {}, [&] {
            torakuni::RecordStore store(path, torakuni::RecordStore::Opening::kRead);
            store.ReadFrom({});
          }));

    std::printf("with the fold's state kept in the file:\n");
    Print("first start (no state yet: every row, then the state kept)", Measure(1, {}, [&] {
            torakuni::AnswerRecorder recorder(path);
            UntilRead(recorder);
            recorder.Settle();
          }));
    std::printf("  state kept: %lld bytes\n", static_cast<long long>(KeptBytes(path)));
    Print("start: history ready", Measure(rounds, {}, [&] {
            torakuni::AnswerRecorder recorder(path);
            UntilRead(recorder);
          }), "100 ms");
    {
      torakuni::AnswerRecorder recorder(path);
      UntilRead(recorder);
      recorder.Settle();
      std::int64_t written = 0;
      Print("after another instance's write: its row folded", Measure(rounds, [&] {
              torakuni::RecordStore other(path, torakuni::RecordStore::Opening::kExisting);
              torakuni::RecordedAnswer answer;
              answer.timeUtc = now + ++written;
              answer.row = 2;
              answer.alphabet = torakuni::kKatakana;
              answer.given = "sa";
              answer.right = true;
              other.Append({answer});
            }, [&] {
              recorder.History();  // the window looks: the writer reads what is new
              recorder.Settle();
            }), "10 ms");
      Print("progress window's data (asked of the running record)", Measure(rounds, {}, [&] {
              recorder.AskProgress(now).get();
            }), "100 ms");
    }
    Print("start + progress window's data at once", Measure(rounds, {}, [&] {
            torakuni::AnswerRecorder recorder(path);
            recorder.AskProgress(now).get();
          }), "100 ms");
    Print("progress window's reading (read-only, from the kept state)", Measure(rounds, {}, [&] {
            torakuni::RecordStore store(path, torakuni::RecordStore::Opening::kRead);
            store.ReadFrom(store.KeptFold());
          }), "100 ms");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "record_start: %s\n", error.what());
    status = 2;
  }
  std::filesystem::remove_all(folder);
  return status;
}
