// SPDX-License-Identifier: MIT
#include "tests/support/child_process.h"

#include "tests/support/windows_api.h"
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

namespace torakuni::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Being a function's own static, the map is built at the first call, so the registrations that run
// before main, from any source file, find it ready whatever their order.
std::map<std::string, ChildBody>& Bodies() {
  static std::map<std::string, ChildBody> bodies;
  return bodies;
}

// Never negative: poll takes a negative timeout as "wait for ever". Part of a millisecond is
// dropped, so 0.9 ms left gives 0.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

#ifdef _WIN32
// The exit code TerminateProcess gives a child this helper kills.
constexpr UINT kKilledCode = 137;

std::wstring Wide(const std::string& utf8) {
  const std::u16string wide = files::Utf8ToUtf16(utf8);
  return std::wstring(wide.begin(), wide.end());
}

// One argument as the C runtime's command-line parser reads it back.
std::wstring Quoted(const std::wstring& argument) {
  // An empty argument needs its quotes too, or it would vanish from the command line.
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    return argument;
  }
  std::wstring quoted = L"\"";
  for (auto it = argument.begin();; ++it) {
    // Backslashes are special to the parser only in front of a quote, so each run is counted first
    // and written once the character after it is known.
    std::size_t backslashes = 0;
    while (it != argument.end() && *it == L'\\') {
      ++it;
      ++backslashes;
    }
    if (it == argument.end()) {
      quoted.append(backslashes * 2, L'\\');
      break;
    }
    if (*it == L'"') {
      // Doubled for the run itself, plus one to escape the quote: one backslash and a quote come
      // out as three backslashes and a quote.
      quoted.append(backslashes * 2 + 1, L'\\');
    } else {
      quoted.append(backslashes, L'\\');
    }
    quoted.push_back(*it);
  }
  quoted.push_back(L'"');
  return quoted;
}

// The job every child joins: its processes end when the test's last handle
// to it closes, that is when the test ends, however it ends.
HANDLE ChildrenJob() {
  // Made once, at the first start, and its handle is never closed here, so the system closes it
  // with the test process. Null when it could not be made; Start then goes on without it.
  static HANDLE job = [] {
    HANDLE made = CreateJobObjectW(nullptr, nullptr);
    if (made != nullptr) {
      JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
      limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
      SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }
    return made;
  }();
  return job;
}

// Reads the thread's last error, so call it before any other Windows call, CloseHandle included,
// can change it.
std::string SystemMessage(const char* what) {
  return std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")";
}
#endif

}  // namespace

ChildProcess::~ChildProcess() {
  // Kill comes first: it needs the process handle that CloseEnds gives up on Windows, and it
  // collects the child's status.
  Kill();
  CloseEnds();
}

bool ChildProcess::StartChild(const std::string& name, const std::vector<std::string>& arguments) {
  // StartChild("HoldTheRecord", {"x"}) runs this program with the arguments --torakuni-child
  // HoldTheRecord x.
  std::vector<std::string> all = {"--torakuni-child", name};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const std::string self = files::ExecutablePath();
  if (self.empty()) {
    why_ = "this program's own path is unknown";
    return false;
  }
  return Start(self, all);
}

#ifdef _WIN32

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingFolder) {
  // Makes all four pipe ends inheritable; the test's two lose that below. A child holding a copy
  // of inWrite would keep its own input open and never see it end.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE inRead = nullptr;
  HANDLE inWrite = nullptr;
  HANDLE outRead = nullptr;
  HANDLE outWrite = nullptr;
  if (!CreatePipe(&inRead, &inWrite, &inherited, 0)) {
    why_ = SystemMessage("CreatePipe");
    return false;
  }
  if (!CreatePipe(&outRead, &outWrite, &inherited, 0)) {
    why_ = SystemMessage("CreatePipe");
    CloseHandle(inRead);
    CloseHandle(inWrite);
    return false;
  }
  // The test's own ends stay with the test.
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  HANDLE errors = nullptr;
  const HANDLE ownErrors = GetStdHandle(STD_ERROR_HANDLE);
  if (ownErrors != nullptr && ownErrors != INVALID_HANDLE_VALUE) {
    // The test's own error handle may not be inheritable, so the child gets a duplicate that is.
    DuplicateHandle(GetCurrentProcess(), ownErrors, GetCurrentProcess(), &errors, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = errors;
  std::wstring commandLine = Quoted(Wide(program));
  for (const std::string& argument : arguments) commandLine += L" " + Quoted(Wide(argument));
  const std::wstring folder = Wide(workingFolder);
  PROCESS_INFORMATION started{};
  // CreateProcessW may write into the command line, hence a buffer of its own. The child starts
  // suspended so that it is in the job before it runs any code or starts processes itself.
  const BOOL made = CreateProcessW(Wide(program).c_str(), commandLine.data(), nullptr, nullptr,
                                   TRUE, CREATE_SUSPENDED, nullptr,
                                   workingFolder.empty() ? nullptr : folder.c_str(), &startup,
                                   &started);
  if (!made) why_ = SystemMessage("CreateProcessW");
  // The child has its own copies now. If the test kept outWrite open, the output pipe would never
  // break and Receive could not see that the child ended.
  CloseHandle(inRead);
  CloseHandle(outWrite);
  if (errors != nullptr) CloseHandle(errors);
  if (!made) {
    CloseHandle(inWrite);
    CloseHandle(outRead);
    return false;
  }
  if (HANDLE job = ChildrenJob()) AssignProcessToJobObject(job, started.hProcess);
  ResumeThread(started.hThread);
  CloseHandle(started.hThread);
  // From here the object owns these three handles, and CloseEnds releases them.
  process_ = started.hProcess;
  input_ = inWrite;
  output_ = outRead;
  id_ = static_cast<files::ProcessId>(started.dwProcessId);
  ended_ = false;
  killed_ = false;
  return true;
}

bool ChildProcess::Send(std::string_view bytes) {
  if (input_ == nullptr) return false;
  // One write may take only part of the bytes, so go on with the rest.
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(input_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

char ChildProcess::Receive(std::chrono::milliseconds patience) {
  if (output_ == nullptr) return '\0';
  const Clock::time_point deadline = Clock::now() + patience;
  for (;;) {
    DWORD available = 0;
    // Peeking first keeps the patience: ReadFile on an empty pipe would block with no limit. The
    // peek fails once the child's end is closed and the pipe is drained.
    if (!PeekNamedPipe(output_, nullptr, 0, nullptr, &available, nullptr)) return '\0';
    if (available > 0) {
      char byte = 0;
      DWORD got = 0;
      return ReadFile(output_, &byte, 1, &got, nullptr) && got == 1 ? byte : '\0';
    }
    if (MillisecondsLeft(deadline) == 0) return '\0';
    Sleep(5);
  }
}

bool ChildProcess::Running() const {
  return process_ != nullptr && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

int ChildProcess::Wait() {
  if (process_ == nullptr) return status_;
  if (!ended_) {
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    const bool exited = GetExitCodeProcess(process_, &code) != 0;
    // The code is checked as well as the flag: a child that ended by itself just before
    // TerminateProcess has its own code, and does not count as killed.
    endedByKill_ = killed_ && exited && code == kKilledCode;
    status_ = !killed_ && exited ? static_cast<int>(code) : -1;
    ended_ = true;
  }
  return status_;
}

bool ChildProcess::Ended() {
  if (process_ == nullptr || ended_) return true;
  if (Running()) return false;
  // The process has ended, so this returns at once; it is called to record the status.
  Wait();
  return true;
}

void ChildProcess::Kill() {
  if (process_ == nullptr || ended_) return;
  if (Running()) {
    // Set only for a child still running, so one that had already ended keeps its real exit
    // status.
    killed_ = true;
    TerminateProcess(process_, kKilledCode);
  }
  Wait();
}

void ChildProcess::CloseEnds() {
  // Cleared after closing, so a second call does nothing and Send and Receive fail at once.
  for (void** handle : {&process_, &input_, &output_}) {
    if (*handle != nullptr) CloseHandle(*handle);
    *handle = nullptr;
  }
}

#else  // POSIX

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingFolder) {
  // argv points into these strings, so they must not change before exec. All is built before the
  // fork because allocating memory in the child is not safe when the test has other threads.
  std::vector<std::string> all = {program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int in[2];
  int out[2];
  // Close-on-exec keeps the pipe ends out of other programs the test starts. The copies dup2 makes
  // on 0 and 1 do not carry the flag, so they survive exec.
  if (::pipe2(in, O_CLOEXEC) != 0) {
    why_ = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  if (::pipe2(out, O_CLOEXEC) != 0) {
    why_ = std::string("pipe: ") + std::strerror(errno);
    ::close(in[0]);
    ::close(in[1]);
    return false;
  }
  // Taken before the fork, for the child to compare with its own parent.
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only calls that are safe between fork and exec.
    if (::dup2(in[0], STDIN_FILENO) < 0 || ::dup2(out[1], STDOUT_FILENO) < 0) ::_exit(126);
#ifdef __linux__
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    // If the test died before prctl took effect, no death signal will come; the child sees that
    // its parent has changed and leaves.
    if (::getppid() != parent) ::_exit(99);
    // Failures from here on show only as exit status 126, or 127 when exec fails: Start has
    // returned true by then. The folder changes before exec, so a relative program path is read
    // from the new folder.
    if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) ::_exit(126);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  // The child's two ends are closed by now, fork or no fork, so only the test's own two remain to
  // close.
  if (pid < 0) {
    why_ = std::string("fork: ") + std::strerror(errno);
    ::close(in[1]);
    ::close(out[0]);
    return false;
  }
  input_ = in[1];
  output_ = out[0];
  id_ = pid;
  ended_ = false;
  killed_ = false;
  return true;
}

bool ChildProcess::Send(std::string_view bytes) {
  if (input_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t written = ::write(input_, bytes.data(), bytes.size());  // SIGPIPE is ignored
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

char ChildProcess::Receive(std::chrono::milliseconds patience) {
  if (output_ < 0) return '\0';
  const Clock::time_point deadline = Clock::now() + patience;
  for (;;) {
    // Each retry after a signal asks only for the time left, so interruptions do not lengthen the
    // wait.
    pollfd ready{output_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, MillisecondsLeft(deadline));
    if (polled < 0 && errno == EINTR) continue;
    if (polled != 1) return '\0';
    char byte = 0;
    // When the child closes its output, poll reports that as ready too, and read then gives 0
    // bytes, hence '\0'.
    const ssize_t got = ::read(output_, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    return got == 1 ? byte : '\0';
  }
}

bool ChildProcess::Running() const { return id_ > 0 && !ended_; }

void ChildProcess::TakeStatus(int status) {
  // An exit with 3 gives 3; an end by any signal gives -1.
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  endedByKill_ = killed_ && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  // Stops all later waitpid and kill calls: once the child is collected, the system may give its
  // id to another process.
  ended_ = true;
}

int ChildProcess::Wait() {
  if (id_ <= 0 || ended_) return status_;
  int status = 0;
  while (::waitpid(static_cast<pid_t>(id_), &status, 0) < 0 && errno == EINTR) {
  }
  TakeStatus(status);
  return status_;
}

bool ChildProcess::Ended() {
  if (id_ <= 0 || ended_) return true;
  int status = 0;
  // WNOHANG makes waitpid return 0 while the child still runs.
  if (::waitpid(static_cast<pid_t>(id_), &status, WNOHANG) != static_cast<pid_t>(id_)) return false;
  TakeStatus(status);
  return true;
}

void ChildProcess::Kill() {
  if (id_ <= 0 || ended_) return;
  // Set even if the child has just ended by itself. Its id stays reserved until Wait collects it,
  // so the signal cannot reach another process, and TakeStatus still records the real exit.
  killed_ = true;
  ::kill(static_cast<pid_t>(id_), SIGKILL);
  Wait();
}

void ChildProcess::CloseEnds() {
  for (int* end : {&input_, &output_}) {
    if (*end >= 0) ::close(*end);
    *end = -1;
  }
}

#endif

bool ChildProcess::EndedByKill() {
  // Blocks until the child ends, as the answer is known only then.
  Wait();
  return endedByKill_;
}

std::optional<std::string> ChildProcess::ReceiveLine(std::chrono::milliseconds patience) {
  const Clock::time_point deadline = Clock::now() + patience;
  std::string line;
  for (;;) {
    // One deadline covers the whole line: with 1000 ms, a first byte after 400 leaves 600 for the
    // rest. A line cut short is dropped.
    const char byte = Receive(std::chrono::milliseconds(MillisecondsLeft(deadline)));
    if (byte == '\n') return line;
    if (byte == '\0') return std::nullopt;
    line.push_back(byte);
  }
}

std::string ChildProcess::ReadAll(std::chrono::milliseconds patience) {
  const Clock::time_point deadline = Clock::now() + patience;
  std::string text;
  // Stops at the child's end or at the deadline, and returns what came so far in both cases.
  for (char byte; (byte = Receive(std::chrono::milliseconds(MillisecondsLeft(deadline)))) != '\0';) {
    text.push_back(byte);
  }
  return text;
}

bool RegisterChild(const char* name, ChildBody body) {
  // The first body under a name stays; a second one is refused with false.
  return Bodies().emplace(name, body).second;
}

ChildBody FindChild(const std::string& name) {
  const auto found = Bodies().find(name);
  return found == Bodies().end() ? nullptr : found->second;
}

void TellParent(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Output to a pipe is buffered in blocks, so without the flush the test could wait for text
  // still held in the child.
  std::fflush(stdout);
}

char HearFromParent() {
  const int byte = std::fgetc(stdin);
  return byte == EOF ? '\0' : static_cast<char>(byte);
}

void WaitToBeKilled() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace torakuni::testing
