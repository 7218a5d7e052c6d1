// SPDX-License-Identifier: MIT
#pragma once
// Runs a piece of a test in a child process, as this user or as the second
// user (nobody), for the cases that folder and file permissions decide: root
// passes every permission check, so as root those cases run as nobody.

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>

#include "tests/support/tied_fork.h"

namespace torakuni::testing {

// The second user: nobody.
inline constexpr uid_t kOtherUser = 65534;
inline constexpr gid_t kOtherGroup = 65534;

inline bool RunningAsRoot() { return ::geteuid() == 0; }

// Exit status of a child whose body threw.
inline constexpr int kChildThrew = 122;

struct ChildResult {
  int status = -1;   // exit status, -1 when it did not exit normally
  std::string text;  // what the child wrote to its pipe
};

// Runs `body` in a child process, as another user when uid is not ours; the
// child's output reaches the parent through a pipe. The child never returns
// into the test, so its checks are reported through the pipe, not by gtest.
inline ChildResult RunInChild(uid_t uid, gid_t gid, const std::function<int(int out)>& body) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeEnds[0]);
    if (uid != ::geteuid() && (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 ||
                               ::setresuid(uid, uid, uid) != 0)) {
      ::_exit(120);
    }
    DieWithParent(parent);  // after the change of user, which forgets it
    int status = kChildThrew;
    try {
      status = body(pipeEnds[1]);
    } catch (...) {  // an exception must not run the rest of the tests in here
    }
    ::_exit(status);
  }
  ::close(pipeEnds[1]);
  ChildResult result;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
    result.text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    result.status = WEXITSTATUS(status);
  }
  return result;
}

// Runs `body` as a user whom folder permissions stop: this user, or nobody
// when this is root.
inline ChildResult RunAsUnprivileged(const std::function<int(int out)>& body) {
  return RunningAsRoot() ? RunInChild(kOtherUser, kOtherGroup, body)
                         : RunInChild(::geteuid(), ::getegid(), body);
}

inline void Say(int out, const std::string& text) {
  if (::write(out, text.data(), text.size()) < 0) ::_exit(121);
}

}  // namespace torakuni::testing
