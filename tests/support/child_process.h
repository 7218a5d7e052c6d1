// SPDX-License-Identifier: MIT
#pragma once
// Programs a test starts and waits for or kills, on every system: a
// program of its own (a probe), or this test program itself in the role of
// a child body (TORAKUNI_CHILD), such as a second instance that holds a
// record, or a save stopped half-way. Its standard input and output are
// pipes to the test; its standard error is the test's. A child dies with the
// test (PR_SET_PDEATHSIG on Linux; on Windows a job object whose processes
// end when it closes), and is killed when its object goes. Arguments and
// paths are UTF-8 on every system.
//
// Cases that need fork's own semantics (a child that becomes another user
// with the test's state in hand) keep tied_fork.h, on POSIX systems only.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_system.h"

namespace torakuni::testing {

// How long a test waits for a child's word before it takes the child for lost.
inline constexpr std::chrono::milliseconds kChildPatience{60000};

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `program` with `arguments`, in `workingFolder` when one is given.
  // False, with the reason in why(), when it cannot be started.
  bool Start(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& workingFolder = {});
  // Starts this test program as the child body `name` (TORAKUNI_CHILD).
  bool StartChild(const std::string& name, const std::vector<std::string>& arguments = {});

  files::ProcessId id() const { return id_; }
  const std::string& why() const { return why_; }

  // Writes to its standard input; false when it has gone.
  bool Send(std::string_view bytes);
  // The next byte of its output: '\0' when it ended, or wrote nothing within `patience`.
  char Receive(std::chrono::milliseconds patience = kChildPatience);
  // Its output up to the next '\n' (not included); nothing when it ended or
  // fell silent first.
  std::optional<std::string> ReceiveLine(std::chrono::milliseconds patience = kChildPatience);
  // All it writes until it ends (it has `patience` to end).
  std::string ReadAll(std::chrono::milliseconds patience = kChildPatience);

  // Waits for its end: its exit status, -1 when it was killed or crashed.
  int Wait();
  // Whether it has ended, without waiting.
  bool Ended();
  // Kills it at once (kill -9; TerminateProcess) and waits for its end.
  void Kill();
  // It ended by Kill (SIGKILL; this helper's TerminateProcess), not by an
  // exit, an abort or a crash of its own.
  bool EndedByKill();

 private:
  bool Running() const;
  void CloseEnds();
#ifndef _WIN32
  void TakeStatus(int status);
#endif

  files::ProcessId id_ = 0;
  std::string why_;
  bool ended_ = false;
  bool killed_ = false;
  bool endedByKill_ = false;
  int status_ = -1;
#ifdef _WIN32
  void* process_ = nullptr;  // HANDLE
  void* input_ = nullptr;
  void* output_ = nullptr;
#else
  int input_ = -1;
  int output_ = -1;
#endif
};

// ---- in a child ----

using ChildBody = int (*)(const std::vector<std::string>& arguments);
// Makes `body` startable by name (through the macro below).
bool RegisterChild(const char* name, ChildBody body);
// The body registered under `name`, nullptr when none is.
ChildBody FindChild(const std::string& name);

// Writes to the test that started this child (its standard output, flushed).
void TellParent(std::string_view text);
// The next byte the test sends; '\0' once the test has closed its end (or ended).
char HearFromParent();
// Waits until the test kills this child (or ends).
[[noreturn]] void WaitToBeKilled();

}  // namespace torakuni::testing

// A child body: `TORAKUNI_CHILD(HoldTheRecord) { … return 0; }`, with its
// arguments in `arguments`; its return value is the child's exit status.
#define TORAKUNI_CHILD(name)                                                                 \
  static int TorakuniChild_##name(const std::vector<std::string>& arguments);               \
  [[maybe_unused]] static const bool kTorakuniChildRegistered_##name =                       \
      ::torakuni::testing::RegisterChild(#name, &TorakuniChild_##name);                      \
  static int TorakuniChild_##name([[maybe_unused]] const std::vector<std::string>& arguments)
