// SPDX-License-Identifier: MIT
// The file-system unit on POSIX systems: the system calls themselves.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "core/file_system.h"

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#elif defined(__FreeBSD__)
#include <sys/sysctl.h>
#endif

namespace torakuni::files {
namespace {

// Carries out file, folder, lock, process and clock requests with POSIX calls and turns their
// results into the program's own types. The status functions each fill a struct stat and hand it
// to InfoOf, which asks KindOf for the type. Failures are told in several ways: -1 with errno set
// for reads, writes and the like on a handle, the errno value itself as the result for Lock and
// for changes to folders and names, and an empty optional, false or an empty string for questions.
// Handles given out stay open until the caller passes them to Close.
Kind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return Kind::kRegular;
  if (S_ISDIR(mode)) return Kind::kFolder;
  if (S_ISLNK(mode)) return Kind::kLink;
  return Kind::kOther;
}

// Status, LinkStatus and HandleStatus all pass through here, so their answers for one file can be
// compared field by field.
Info InfoOf(const struct stat& info) {
  Info out;
  out.kind = KindOf(info.st_mode);
  out.size = static_cast<std::int64_t>(info.st_size);
  // The mask drops the type bits and keeps the permissions with set-id and sticky: 0100644 becomes
  // 0644. SharedFolder needs the sticky bit to survive here.
  out.mode = static_cast<unsigned>(info.st_mode & 07777);
  // Protected means that nobody has a write bit: 0444 is protected, 0644 is not. It says nothing
  // of whether the current user may write.
  out.writeProtected = (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  out.owner = info.st_uid;
  out.group = info.st_gid;
  // An inode number is unique only within its device, so both are needed to tell whether two names
  // lead to the same file.
  out.identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return out;
}

#if defined(__linux__)
constexpr std::string_view kDeletedSuffix = " (deleted)";
constexpr std::size_t kLongestLinkRead = 1 << 16;

// The target of /proc/self/exe, grown until it fits.
std::string ReadSelfLink() {
  std::string buffer(256, '\0');
  // The buffer doubles from 256 bytes up to and including 65536, nine tries in all; a longer
  // target gives an empty string.
  while (buffer.size() <= kLongestLinkRead) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    // readlink cuts a long target without an error and adds no terminator. A length equal to the
    // buffer may therefore be a cut one, and only a shorter one is known to be whole.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
  return {};
}
#endif

}  // namespace

std::filesystem::path PathOf(const std::string& utf8) { return utf8; }

// System error numbers are errno values already on POSIX, so nothing is converted.
int ErrnoOfSystemError(int error) { return error; }
std::string Utf8Of(const std::filesystem::path& path) { return path.string(); }

// kFolder wins over the read and write flags, and with neither of those the file is opened for
// reading. The mode counts only when the call creates a file, and the process umask still takes
// bits away from it.
Handle Open(const std::string& path, unsigned flags, unsigned mode) {
  // Programs started later by exec do not inherit the descriptor.
  int system = O_CLOEXEC;
  if ((flags & kFolder) != 0) {
    system |= O_RDONLY | O_DIRECTORY;
  } else if ((flags & kRead) != 0 && (flags & kWrite) != 0) {
    system |= O_RDWR;
  } else {
    system |= (flags & kWrite) != 0 ? O_WRONLY : O_RDONLY;
  }
  if ((flags & kCreate) != 0) system |= O_CREAT;
  if ((flags & kExclusive) != 0) system |= O_EXCL;
  if ((flags & kTruncate) != 0) system |= O_TRUNC;
  if ((flags & kNoFollow) != 0) system |= O_NOFOLLOW;
  if ((flags & kNonBlocking) != 0) system |= O_NONBLOCK;
  return ::open(path.c_str(), system, static_cast<mode_t>(mode));
}

ssize_t Read(Handle handle, void* data, std::size_t size) { return ::read(handle, data, size); }
ssize_t ReadAt(Handle handle, void* data, std::size_t size, std::int64_t offset) {
  return ::pread(handle, data, size, static_cast<off_t>(offset));
}
ssize_t Write(Handle handle, const void* data, std::size_t size) {
  return ::write(handle, data, size);
}
ssize_t WriteAt(Handle handle, const void* data, std::size_t size, std::int64_t offset) {
  return ::pwrite(handle, data, size, static_cast<off_t>(offset));
}
int Flush(Handle handle) { return ::fsync(handle); }
int Close(Handle handle) { return ::close(handle); }
int Resize(Handle handle, std::int64_t size) { return ::ftruncate(handle, static_cast<off_t>(size)); }
int SeekToStart(Handle handle) { return ::lseek(handle, 0, SEEK_SET) == 0 ? 0 : -1; }

// Follows links, so the answer describes the target and a dangling link gives nullopt. LinkStatus
// describes the link itself.
std::optional<Info> Status(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return InfoOf(info);
}

std::optional<Info> LinkStatus(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return InfoOf(info);
}

std::optional<Info> HandleStatus(Handle handle) {
  struct stat info {};
  if (::fstat(handle, &info) != 0) return std::nullopt;
  return InfoOf(info);
}

bool MayWrite(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

// Gives a newly created file the owner, group and mode of the one described by old. False means
// that they could not all be carried over.
bool KeepOwnerAndMode(Handle handle, const Info& old) {
  struct stat created {};
  if (::fstat(handle, &created) != 0) return false;
  const auto uid = static_cast<uid_t>(old.owner);
  const auto gid = static_cast<gid_t>(old.group);
  // The owner is changed only if it differs, so an ordinary user whose file already matches needs
  // no right to change it. This comes before fchmod because a change of owner can clear the set-id
  // bits.
  if ((created.st_uid != uid || created.st_gid != gid) && ::fchown(handle, uid, gid) != 0) {
    return false;
  }
  return ::fchmod(handle, static_cast<mode_t>(old.mode)) == 0;
}

// In a sticky folder that everyone can write to, such as /tmp, a link is followed only if it
// belongs to the current effective user or to the folder's owner. Elsewhere the answer is true,
// and it is false if the folder can't be examined.
bool MayFollowLink(const std::string& link, const Info& linkInfo) {
  struct stat folder {};
  const std::filesystem::path at = link;
  // A bare name has no parent part, so its folder is the current one.
  const std::filesystem::path parent = at.has_parent_path() ? at.parent_path() : ".";
  if (::stat(parent.c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || linkInfo.owner == ::geteuid() || linkInfo.owner == folder.st_uid;
}

bool SharedFolder(const Info& folder) {
  return (folder.mode & S_ISVTX) != 0 && (folder.mode & S_IWOTH) != 0;
}

std::uint64_t CurrentUser() { return ::geteuid(); }

// Returns 0 or the errno value itself, not -1, as do the next three functions.
int MakeFolder(const std::string& path, unsigned mode) {
  return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}
int RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }
int ChangeFolder(const std::string& path) { return ::chdir(path.c_str()) == 0 ? 0 : errno; }
int ReplaceByRename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Syncing the folder makes a rename or a new name in it last through a power cut. It is done as
// far as possible: no failure is reported.
void FlushFolder(const std::string& folder) {
  const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return;
  ::fsync(handle);
  ::close(handle);
}

// The lock belongs to the open file, so the caller must keep the handle for as long as the lock is
// needed. The file is created if missing and is not removed afterwards.
Handle LockFile(const std::string& path, bool exclusive) {
  const int handle = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (handle < 0) return kNoHandle;
  int result = 0;
  do {
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting.
    result = ::flock(handle, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) return handle;
  // close may overwrite errno, and the caller needs the reason the lock failed.
  const int error = errno;
  ::close(handle);
  errno = error;
  return kNoHandle;
}

int Lock(Handle handle, bool exclusive) {
  if (handle == kNoHandle) return EBADF;
  return ::flock(handle, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0 ? 0 : errno;
}

void Unlock(Handle handle) {
  if (handle != kNoHandle) ::flock(handle, LOCK_UN);
}

bool ReadOnlyVolume(const std::string& folder) {
  struct statvfs volume {};
  return ::statvfs(folder.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0;
}

// f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
// bytes give 4096000. The cast comes first so that the product is computed in 64 bits.
std::optional<std::uint64_t> FreeBytes(const std::string& folder) {
  struct statvfs volume {};
  if (::statvfs(folder.c_str(), &volume) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(volume.f_bavail) * volume.f_frsize;
}

void* OpenLibrary(const std::string& name, std::string& why) {
  // RTLD_NOW resolves every symbol at once, so a missing one fails here and not at a later call.
  void* library = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* error = ::dlerror();
    why = error != nullptr ? error : "";
  }
  return library;
}

void* LibraryFunction(void* library, const char* name) { return ::dlsym(library, name); }

ProcessId CurrentProcess() { return ::getpid(); }
bool ProcessRuns(ProcessId process) {
  // Signal 0 is not delivered; it only checks the target. EPERM means that the process exists but
  // belongs to someone else.
  return ::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
}

std::string ExecutablePath() {
#if defined(__linux__)
  std::string path = ReadSelfLink();
  // An executable replaced while it runs reads "<path> (deleted)"; its path is
  // still the place the program was started from.
  struct stat info {};
  // The suffix, ten characters long, is cut only if no file has the full name, so a program really
  // called "tool (deleted)" keeps its name. Otherwise "/opt/app (deleted)" becomes "/opt/app".
  if (path.size() > kDeletedSuffix.size() && path.ends_with(kDeletedSuffix) &&
      ::stat(path.c_str(), &info) != 0) {
    path.resize(path.size() - kDeletedSuffix.size());
  }
  return path;
#elif defined(__APPLE__)
  std::uint32_t size = 0;
  // The first call, with no room, only stores the needed size, terminator included; the second
  // fills the buffer.
  _NSGetExecutablePath(nullptr, &size);
  std::string raw(size, '\0');
  if (_NSGetExecutablePath(raw.data(), &size) != 0) return {};
  char resolved[PATH_MAX];
  return ::realpath(raw.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
#elif defined(__FreeBSD__)
  // The -1 asks for the calling process.
  int query[] = {CTL_KERN, KERN_PROC, KERN_PROC_PATHNAME, -1};
  char path[PATH_MAX];
  std::size_t size = sizeof path;
  return ::sysctl(query, 4, path, &size, nullptr, 0) == 0 ? std::string(path) : std::string();
#else
  return {};
#endif
}

std::string UserConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored and HOME is used: /home/user gives /home/user/.config.
  // With neither, the result is empty.
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return {};
  return (std::filesystem::path(home) / ".config").string();
}

bool PrintToStandardOutput(std::string_view text) {
  // The flush brings out write errors, such as a full disk, that buffering would hide.
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

bool SystemLocalTime(std::int64_t timeUtc, std::tm& parts) {
  const auto seconds = static_cast<std::time_t>(timeUtc);
  return localtime_r(&seconds, &parts) != nullptr;
}

bool UtcTime(std::int64_t timeUtc, std::tm& parts) {
  const auto seconds = static_cast<std::time_t>(timeUtc);
  return gmtime_r(&seconds, &parts) != nullptr;
}

}  // namespace torakuni::files
