// SPDX-License-Identifier: MIT
// How long the GUI thread spends on the learning record: the real main window
// (offscreen) marks typed lines in free mode, and the real selection dialog is
// opened and closed, beside a record in FOLDER. Each marking is timed from the
// call into the window's handler until the events it posted have run; each
// opening from the dialog's construction until it is shown and its events
// have run. Prints one line per measure:
//   <marking|history|selection> <wall milliseconds> <GUI thread CPU milliseconds>
// ("history" is the record's part of an opening: the histories the dialog
// reads, alone.)
//   torakuni_record_stall FOLDER free|locked MARKINGS OPENINGS
// FOLDER holds (or gets) torakuni.ini and torakuni.sqlite; a record of 10,000
// answers is made there first when missing. "locked": another process holds
// the record in SQLite's exclusive locking mode for the whole run, as a
// second program in the middle of a long write or a backup tool would.

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/answer_history.h"
#include "core/file_routines.h"
#include "forms/table.h"
#include "forms/uMain.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "record/answer_recorder.h"
#include "record/record_store.h"

namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void WriteSettings(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "[Param]\r\nAlphabet=72\r\nMode=30\r\nAff=1\r\nNiveau=6\r\nPolice=20\r\nSens=11\r\n";
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 5; ++col) out << "Table0" << row << "0" << col << "=x\r\n";
}

void SeedRecord(const std::string& path) {
  if (std::filesystem::exists(path)) return;
  std::mt19937 engine(7);
  std::vector<torakuni::RecordedAnswer> answers;
  for (int i = 0; i < 10000; ++i) {
    torakuni::RecordedAnswer a;
    a.timeUtc = 1'765'000'000 + i;
    a.row = static_cast<std::uint8_t>(engine() % 5);
    a.col = static_cast<std::uint8_t>(engine() % 5);
    a.alphabet = torakuni::kHiragana;
    a.sens = torakuni::kKanaToRoumaji;
    a.mode = torakuni::kFreeMode;
    a.given = "ka";
    a.right = engine() % 3 != 0;
    answers.push_back(a);
  }
  torakuni::RecordStore(path).Append(answers);
}

// A process that holds the record in exclusive locking mode until killed;
// returns once the lock is held.
pid_t HoldLocked(const std::string& path) {
  int ready[2];
  if (::pipe(ready) != 0) std::exit(1);
  const pid_t pid = ::fork();
  if (pid == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const int rc = sqlite3_exec(db,
                                "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                                "SELECT count(*) FROM answers;",
                                nullptr, nullptr, nullptr);
    const char byte = rc == SQLITE_OK ? 'y' : 'n';
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    for (;;) ::pause();
  }
  char byte = 0;
  if (::read(ready[0], &byte, 1) != 1 || byte != 'y') {
    std::fprintf(stderr, "record_stall: the other process could not lock the record\n");
    std::exit(1);
  }
  return pid;
}

template <class Work>
void Measure(const char* what, Work&& work) {
  const double cpu = ThreadCpuMs();
  const auto wall = Clock::now();
  work();
  QCoreApplication::processEvents();
  const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - wall).count();
  std::printf("%s %.3f %.3f\n", what, wallMs, ThreadCpuMs() - cpu);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: torakuni_record_stall FOLDER free|locked MARKINGS OPENINGS\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string condition = argv[2];
  const int markings = std::atoi(argv[3]);
  const int openings = std::atoi(argv[4]);
  const std::string settings = folder + "/torakuni.ini";
  WriteSettings(settings);
  SeedRecord(torakuni::RecordPathFor(settings));
  const pid_t holder = condition == "locked" ? HoldLocked(torakuni::RecordPathFor(settings)) : 0;

  qputenv("QT_QPA_PLATFORM", "offscreen");
  torakuni::Application app(argc, argv);
  torakuni::SetErrorBoxHandler([](const std::string&, const std::string&) {});
  torakuni::SetWarningNoticeDisplay([](QWidget*, const QString&, const QString&) {});
  int status = 0;
  {
    TFrmMain window(settings);
    FrmMain = &window;
    window.show();
    QCoreApplication::processEvents();
    window.BtnLancerClick();
    window.TimExam->stop();
    for (int i = 0; i < markings; ++i) {
      // Alternately right and wrong, so that no marking repeats the one before.
      window.EdSaisie->setText(i % 2 == 0 ? QStringLiteral("zz") : QStringLiteral("qq"));
      Measure("marking", [&window] { window.BtnVerifClick(); });
    }
    for (int i = 0; i < openings; ++i) {
      // The record's part of an opening: the histories the dialog reads.
      Measure("history", [&window] { window.LearningRecord().History(); });
      Measure("selection", [&window] {
        Tfrm_table dialog(window.Door());
        dialog.show();
        QCoreApplication::processEvents();
        dialog.close();
      });
    }
    if (holder != 0) {
      ::kill(holder, SIGKILL);
      ::waitpid(holder, &status, 0);
    }
    FrmMain = nullptr;
  }
  return 0;
}
