// SPDX-License-Identifier: MIT
#pragma once
// The one place that touches files, folders, processes and the clock's time
// zone. Two back ends: file_system_posix.cpp and file_system_win32.cpp (chosen
// by CMake). Paths are UTF-8 everywhere in the program; the Windows back end
// turns them into UTF-16 at its calls and back, nowhere else. Files are always
// opened in binary mode and never inherited by a child process. Failures come
// back as the C library's error numbers (errno), as on POSIX.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace torakuni::files {

// ---- paths ----

// The separators a path may use: '/' alone on POSIX; '/', '\' and the drive's
// ':' on Windows, where Qt hands out '/' and the system '\'.
enum class PathStyle { kPosix, kWindows };
#ifdef _WIN32
inline constexpr PathStyle kNativeStyle = PathStyle::kWindows;
#else
inline constexpr PathStyle kNativeStyle = PathStyle::kPosix;
#endif

// The position of the last separator in path, npos when there is none.
std::size_t LastSeparator(std::string_view path, PathStyle style = kNativeStyle);

// The folder that holds path: "." for a bare name, the root for a name at
// the root ("/", and on Windows "C:/" or "C:\" as written, or "C:" for a
// name relative to a drive).
std::string ParentFolder(std::string_view path, PathStyle style = kNativeStyle);

// Length of the UTF-8 sequence that starts text, 0 when it is not a valid one
// (overlong forms, surrogates and values past U+10FFFF are not).
std::size_t Utf8SequenceLength(std::string_view text);

// Appends a code point to UTF-8 text.
void AppendUtf8(std::string& text, char32_t value);

// UTF-8 and UTF-16, converted at the system's boundary. An invalid UTF-8 byte
// becomes U+FFFD, as does a lone surrogate on the way back.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

// A UTF-8 path as std::filesystem wants it (on Windows std::string would be
// read in the ANSI code page), and back.
std::filesystem::path PathOf(const std::string& utf8);
std::string Utf8Of(const std::filesystem::path& path);

// The C library's error number (errno) for an error number a system call
// gave outside the C library: SQLite's sqlite3_system_errno, GetLastError on
// Windows. On POSIX they are the same numbers.
int ErrnoOfSystemError(int error);

// ---- open files: C runtime descriptors on every system ----

using Handle = int;
inline constexpr Handle kNoHandle = -1;

enum OpenFlag : unsigned {
  kRead = 1u << 0,
  kWrite = 1u << 1,
  kCreate = 1u << 2,
  kExclusive = 1u << 3,  // with kCreate: fails (EEXIST) when the name exists
  kTruncate = 1u << 4,
  kNoFollow = 1u << 5,     // a symbolic link at the name is not opened (ELOOP)
  kNonBlocking = 1u << 6,  // a FIFO or a device does not make the opening wait
  kFolder = 1u << 7,       // a folder, opened only to flush or lock it (POSIX)
};

// Permission bits given to a file the call creates (POSIX; ignored on Windows).
Handle Open(const std::string& path, unsigned flags, unsigned mode = 0644);
ssize_t Read(Handle handle, void* data, std::size_t size);
ssize_t ReadAt(Handle handle, void* data, std::size_t size, std::int64_t offset);
ssize_t Write(Handle handle, const void* data, std::size_t size);
ssize_t WriteAt(Handle handle, const void* data, std::size_t size, std::int64_t offset);
int Flush(Handle handle);  // to the disk: fsync, _commit
int Close(Handle handle);
int Resize(Handle handle, std::int64_t size);
int SeekToStart(Handle handle);

// ---- what a name or an open file is ----

enum class Kind { kRegular, kFolder, kLink, kOther };

// Volume serial and file index on Windows, device and inode on POSIX.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct Info {
  Kind kind = Kind::kOther;
  std::int64_t size = 0;
  unsigned mode = 0;            // permission bits (POSIX); 0444 or 0666 on Windows
  bool writeProtected = false;  // no write bit for anyone; the read-only attribute
  std::uint64_t owner = 0;      // user and group ids (POSIX; 0 on Windows)
  std::uint64_t group = 0;
  FileIdentity identity;
};

std::optional<Info> Status(const std::string& path);      // follows links
std::optional<Info> LinkStatus(const std::string& path);  // the link itself
std::optional<Info> HandleStatus(Handle handle);

// This process may write to path (access(W_OK)).
bool MayWrite(const std::string& path);

// Gives a file the owner, group and permission bits of `old`; false when
// they cannot be kept (only root may give a file away). Windows keeps a
// replaced file's rights by itself: true there.
bool KeepOwnerAndMode(Handle handle, const Info& old);

// The protected-links rule: in a folder that anyone may write to and that is
// sticky (/tmp), a link is followed only when it belongs to this user or to
// the folder's owner. Windows has no sticky folders and only administrators
// (or developer mode) make links: every link is followed there.
bool MayFollowLink(const std::string& link, const Info& linkInfo);

// A folder anyone may write to and that is sticky, such as /tmp: there a
// file is trusted only when it is this user's or the folder owner's. Never
// on Windows, which has no sticky folders.
bool SharedFolder(const Info& folder);
// The user this process acts as, as Info::owner tells it (the effective user
// id; 0 on Windows, like every owner there).
std::uint64_t CurrentUser();

// ---- changing names and folders: 0 or an error number ----

int MakeFolder(const std::string& path, unsigned mode);
int RemoveFile(const std::string& path);
int ChangeFolder(const std::string& path);
// Puts `from` in the place of `to`, replacing a file that is there, at once
// and on the disk when the call returns (rename; MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
int ReplaceByRename(const std::string& from, const std::string& to);
// Best effort: the folder's entries reach the disk (POSIX; Windows has no such call).
void FlushFolder(const std::string& folder);

// ---- locks ----

// Opens (creating it when missing) the lock file at path and locks it, shared
// or exclusive, without waiting: flock on POSIX, LockFileEx on Windows. The
// lock lasts until the handle is closed. kNoHandle with errno EWOULDBLOCK
// when another holder's lock stands in the way.
Handle LockFile(const std::string& path, bool exclusive);

// Locks an open handle, shared or exclusive, without waiting: 0, EWOULDBLOCK
// when another handle's lock stands in the way, or the system's error number
// (EBADF for kNoHandle). flock on POSIX, where the handle may be a folder's
// (kFolder); LockFileEx on Windows. The lock is another handle's concern, not
// another thread's of the same handle. Unlock frees it.
int Lock(Handle handle, bool exclusive);
void Unlock(Handle handle);

// ---- volumes ----

bool ReadOnlyVolume(const std::string& folder);
// The bytes this user may still write on the folder's volume; nothing when unknown.
std::optional<std::uint64_t> FreeBytes(const std::string& folder);

// ---- processes ----

using ProcessId = std::int64_t;
ProcessId CurrentProcess();
bool ProcessRuns(ProcessId process);

// ---- libraries opened at run time ----

// Opens a shared library by its file name or path, kept loaded until the
// program ends (dlopen with RTLD_NOW | RTLD_LOCAL; on Windows a bare name
// only beside the program or in the system's folder, never the current
// folder's); nullptr when it cannot be, with the system's reason in `why`.
void* OpenLibrary(const std::string& name, std::string& why);
// A function of a library OpenLibrary opened; nullptr when it has none.
void* LibraryFunction(void* library, const char* name);

// ---- where the program lives and keeps its settings ----

// The running program's own path, UTF-8 (on Linux the bytes of
// /proc/self/exe's target); empty when the system cannot tell it.
std::string ExecutablePath();
// The folder under which per-user settings folders live: $XDG_CONFIG_HOME when
// absolute, else $HOME/.config (Linux); %APPDATA% (Windows). Empty when unknown.
std::string UserConfigFolder();

// ---- the terminal ----

// Writes UTF-8 text on standard output, whole; false when it could not. On
// Windows a windowed program has no console of its own: started from a
// console it writes into that one (as UTF-16, whatever its code page), and
// into a file or pipe as the UTF-8 bytes.
bool PrintToStandardOutput(std::string_view text);

// ---- time ----

// The calendar parts of a time in the local zone and in UTC; false when the
// system cannot tell them. LocalTime goes through the conversion in place:
// the system's own (SystemLocalTime) unless a test has put another.
bool LocalTime(std::int64_t timeUtc, std::tm& parts);
bool SystemLocalTime(std::int64_t timeUtc, std::tm& parts);
bool UtcTime(std::int64_t timeUtc, std::tm& parts);

// Puts `conversion` in the place of the system's for LocalTime; nullptr puts
// the system's back. For tests on a system whose zone a test cannot set
// (Windows' C library reads no zone names from TZ, and its zone is the
// machine's).
using LocalTimeConversion = bool (*)(std::int64_t timeUtc, std::tm& parts);
void SetLocalTimeConversion(LocalTimeConversion conversion);

}  // namespace torakuni::files
