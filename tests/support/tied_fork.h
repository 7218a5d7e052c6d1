// SPDX-License-Identifier: MIT
#pragma once
// Child processes of a test that die with it. Were the test to crash, or to
// be stopped at its time limit, no child would live on holding a lock, or
// the test's output, whose end ctest waits for before it can say the test
// ended.

#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

namespace torakuni::testing {

// In a child: killed as soon as `parent` is gone (also when it already is).
// Changing user clears this: call it again afterwards.
inline void DieWithParent(pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(99);
}

// fork(), the child tied to this process.
inline pid_t ForkTied() {
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) DieWithParent(parent);
  return pid;
}

}  // namespace torakuni::testing
