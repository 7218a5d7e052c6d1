// SPDX-License-Identifier: MIT
// The file-system unit on Windows: UTF-16 names, C runtime descriptors in
// binary mode over the system's handles.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first.
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <utility>

#include "core/file_system.h"

namespace torakuni::files {
namespace {

// Gives the same file, lock, process and clock operations over the Windows API, with errno values
// for errors. Names go in through Wide and come back through Narrow, while system errors pass
// through ErrnoOf, so callers see the codes they would get on POSIX. Open wraps a system handle in
// a C runtime descriptor; reads, writes and seeks use the descriptor, and SystemHandle gets the
// system handle back for status and locks. InfoOfHandle builds the description of a file whether
// it was reached by name or by handle. Owners and permission bits have no real counterpart here,
// so the functions about them give fixed answers.
std::wstring Wide(const std::string& utf8) {
  const std::u16string wide = Utf8ToUtf16(utf8);
  return std::wstring(wide.begin(), wide.end());
}

// The size is passed in, so the text needs no terminator.
std::string Narrow(const wchar_t* wide, std::size_t size) {
  return Utf16ToUtf8(std::u16string(wide, wide + size));
}

// Codes not listed become EIO, 0 included, so this is to be called only after a failure. Read
// GetLastError before any other system call can replace it.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    // Another program has the file open in a way that forbids this (SQLite
    // opens a record without FILE_SHARE_DELETE), or holds a lock on it: in
    // use, not forbidden.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DIRECTORY: return ENOTDIR;
    default: return EIO;
  }
}

std::int64_t Join(DWORD high, DWORD low) {
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // High 1 and low 0 give 4294967296.
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) | low);
}

// What the system says of an open handle.
std::optional<Info> InfoOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION data{};
  if (!GetFileInformationByHandle(handle, &data)) return std::nullopt;
  Info info;
  const DWORD attributes = data.dwFileAttributes;
  // Tested before the folder attribute, because a link to a folder carries both. The attribute
  // shows up when the link itself was opened; a handle opened through the link describes its
  // target.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    info.kind = Kind::kLink;
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    info.kind = Kind::kFolder;
  } else {
    info.kind = GetFileType(handle) == FILE_TYPE_DISK ? Kind::kRegular : Kind::kOther;
  }
  info.size = Join(data.nFileSizeHigh, data.nFileSizeLow);
  info.writeProtected = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  // The mode is made up from the read-only attribute alone and never has the sticky or set-id
  // bits. Owner and group are not filled in.
  info.mode = info.writeProtected ? 0444u : 0666u;
  // The file index is unique only within a volume, so the serial number goes with it.
  info.identity = {data.dwVolumeSerialNumber,
                   static_cast<std::uint64_t>(Join(data.nFileIndexHigh, data.nFileIndexLow))};
  return info;
}

std::optional<Info> InfoOfName(const std::string& path, bool followLinks) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder can't be opened at all.
  // FILE_FLAG_OPEN_REPARSE_POINT stops at the link instead of going on to its target.
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  // Asking for the attributes alone, and sharing everything, lets the query work on files that
  // other programs have open.
  HANDLE handle = CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ErrnoOf(GetLastError());
    return std::nullopt;
  }
  std::optional<Info> info = InfoOfHandle(handle);
  CloseHandle(handle);
  return info;
}

// The result is borrowed: the descriptor still owns it, so it is released through Close and not
// with CloseHandle.
HANDLE SystemHandle(Handle handle) { return reinterpret_cast<HANDLE>(_get_osfhandle(handle)); }

}  // namespace

std::filesystem::path PathOf(const std::string& utf8) { return Wide(utf8); }

// 0 means success and is kept apart, since ErrnoOf would turn it into EIO.
int ErrnoOfSystemError(int error) { return error == 0 ? 0 : ErrnoOf(static_cast<DWORD>(error)); }
std::string Utf8Of(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  return Narrow(wide.data(), wide.size());
}

// Translates the flags to CreateFileW, then wraps the handle in a descriptor. The mode is ignored,
// and kNonBlocking has no effect here.
Handle Open(const std::string& path, unsigned flags, unsigned) {
  if ((flags & kFolder) != 0) {
    errno = EISDIR;  // Windows opens no folder as a file
    return kNoHandle;
  }
  const bool read = (flags & kRead) != 0;
  const bool write = (flags & kWrite) != 0;
  DWORD access = 0;
  // With neither kRead nor kWrite the file is opened for reading, as on POSIX.
  if (read || !write) access |= GENERIC_READ;
  if (write) access |= GENERIC_WRITE;
  DWORD disposition = OPEN_EXISTING;
  // kExclusive counts only together with kCreate, and then wins over kTruncate, as a new file is
  // empty anyway. kCreate alone opens an existing file as it is, and kTruncate alone fails if
  // there is none.
  if ((flags & kCreate) != 0) {
    if ((flags & kExclusive) != 0) {
      disposition = CREATE_NEW;
    } else {
      disposition = (flags & kTruncate) != 0 ? CREATE_ALWAYS : OPEN_ALWAYS;
    }
  } else if ((flags & kTruncate) != 0) {
    disposition = TRUNCATE_EXISTING;
  }
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if ((flags & kNoFollow) != 0) attributes |= FILE_FLAG_OPEN_REPARSE_POINT;
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};  // not inherited
  HANDLE handle = CreateFileW(Wide(path).c_str(), access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &security,
                              disposition, attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = ErrnoOf(GetLastError());
    return kNoHandle;
  }
  // The flag above made the system open a link itself rather than fail, so the refusal is made
  // here, with the ELOOP that O_NOFOLLOW gives.
  if ((flags & kNoFollow) != 0) {
    const std::optional<Info> info = InfoOfHandle(handle);
    if (info && info->kind == Kind::kLink) {
      CloseHandle(handle);
      errno = ELOOP;
      return kNoHandle;
    }
  }
  int crt = _O_BINARY | _O_NOINHERIT;
  crt |= read && write ? _O_RDWR : (write ? _O_WRONLY : _O_RDONLY);
  // On success the descriptor owns the handle, and closing the descriptor closes both. On failure
  // the handle is still ours and must be closed here.
  const Handle descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), crt);
  if (descriptor < 0) {
    CloseHandle(handle);
    errno = EMFILE;
  }
  return descriptor;
}

ssize_t Read(Handle handle, void* data, std::size_t size) {
  // _read takes an unsigned count but returns an int, so a call is held to 1 GiB. A request for 3
  // GiB returns at most 1 GiB, and the caller has to ask again for the rest.
  const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
  return _read(handle, data, chunk);
}
ssize_t ReadAt(Handle handle, void* data, std::size_t size, std::int64_t offset) {
  // Unlike pread, this moves the descriptor's position: a later Read goes on from where this one
  // ended, and threads sharing a handle must take turns. WriteAt does the same.
  if (_lseeki64(handle, offset, SEEK_SET) < 0) return -1;
  return Read(handle, data, size);
}
ssize_t Write(Handle handle, const void* data, std::size_t size) {
  const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
  return _write(handle, data, chunk);
}
ssize_t WriteAt(Handle handle, const void* data, std::size_t size, std::int64_t offset) {
  if (_lseeki64(handle, offset, SEEK_SET) < 0) return -1;
  return Write(handle, data, size);
}
int Flush(Handle handle) { return _commit(handle); }
int Close(Handle handle) { return _close(handle); }
int Resize(Handle handle, std::int64_t size) {
  // _chsize_s returns the error code itself; it is put into errno to keep the -1 convention of the
  // other handle functions.
  const errno_t error = _chsize_s(handle, size);
  if (error == 0) return 0;
  errno = error;
  return -1;
}
int SeekToStart(Handle handle) { return _lseeki64(handle, 0, SEEK_SET) == 0 ? 0 : -1; }

std::optional<Info> Status(const std::string& path) { return InfoOfName(path, true); }
std::optional<Info> LinkStatus(const std::string& path) { return InfoOfName(path, false); }
std::optional<Info> HandleStatus(Handle handle) { return InfoOfHandle(SystemHandle(handle)); }

bool MayWrite(const std::string& path) { return _waccess(Wide(path).c_str(), 2) == 0; }

bool KeepOwnerAndMode(Handle handle, const Info& old) {
  // The rights come from the folder, as the old file's did; the read-only
  // attribute never reaches here (a protected file is not replaced).
  (void)handle;
  (void)old;
  return true;
}

bool MayFollowLink(const std::string&, const Info&) { return true; }

bool SharedFolder(const Info&) { return false; }

// No user is looked up, and InfoOfHandle sets no owner, so these numbers can't tell users apart.
std::uint64_t CurrentUser() { return 0; }

namespace {
// The system says ERROR_PATH_NOT_FOUND both when a folder on the way to path
// is missing and when a file stands where one should be: the second is told
// apart, as POSIX systems do (ENOTDIR), by the nearest name on the way that exists.
int ErrnoOfPathNotFound(const std::string& path) {
  std::string on = ParentFolder(path, PathStyle::kWindows);
  // Climbs until some name can be examined. The walk ends when a parent equals its own child, as
  // at a root, and the count bounds it in any case. For C:/a/b/c with b missing, C:/a is found to
  // be a folder and the answer is ENOENT; if b is a file, it is ENOTDIR.
  for (int depth = 0; depth < 1000; ++depth) {
    if (const std::optional<Info> info = InfoOfName(on, true)) {
      return info->kind == Kind::kFolder ? ENOENT : ENOTDIR;
    }
    std::string next = ParentFolder(on, PathStyle::kWindows);
    if (next == on) break;
    on = std::move(next);
  }
  return ENOENT;
}
}  // namespace

int MakeFolder(const std::string& path, unsigned) {
  if (CreateDirectoryW(Wide(path).c_str(), nullptr)) return 0;
  // Kept at once, because the walk in ErrnoOfPathNotFound makes system calls of its own that
  // replace the last error.
  const DWORD error = GetLastError();
  return error == ERROR_PATH_NOT_FOUND ? ErrnoOfPathNotFound(path) : ErrnoOf(error);
}

int RemoveFile(const std::string& path) {
  if (DeleteFileW(Wide(path).c_str())) return 0;
  return ErrnoOf(GetLastError());
}

int ChangeFolder(const std::string& path) {
  if (SetCurrentDirectoryW(Wide(path).c_str())) return 0;
  return ErrnoOf(GetLastError());
}

int ReplaceByRename(const std::string& from, const std::string& to) {
  if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  return ErrnoOf(GetLastError());
}

// Nothing to do: ReplaceByRename already asks for a write-through move.
void FlushFolder(const std::string&) {}

Handle LockFile(const std::string& path, bool exclusive) {
  const Handle handle = Open(path, kRead | kWrite | kCreate | kNoFollow);
  if (handle == kNoHandle) return kNoHandle;
  OVERLAPPED start{};
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  // The range starts at 0 and has the greatest possible length, so it covers the whole file, even
  // an empty one or one that grows later.
  if (LockFileEx(SystemHandle(handle), flags, 0, MAXDWORD, MAXDWORD, &start)) return handle;
  // Read before Close, which may change it.
  const DWORD error = GetLastError();
  Close(handle);
  // A lock held elsewhere must read as EWOULDBLOCK, as flock reports it; ErrnoOf alone would say
  // EBUSY.
  errno = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK : ErrnoOf(error);
  return kNoHandle;
}

// Returns the error as its result and leaves the handle open whatever happens, unlike LockFile,
// which closes its own on failure.
int Lock(Handle handle, bool exclusive) {
  if (handle == kNoHandle) return EBADF;
  OVERLAPPED start{};
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (LockFileEx(SystemHandle(handle), flags, 0, MAXDWORD, MAXDWORD, &start)) return 0;
  const DWORD error = GetLastError();
  return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK : ErrnoOf(error);
}

void Unlock(Handle handle) {
  if (handle == kNoHandle) return;
  OVERLAPPED start{};
  // The range must be exactly the one that was locked, or the system refuses to release it.
  UnlockFileEx(SystemHandle(handle), 0, MAXDWORD, MAXDWORD, &start);
}

namespace {
std::wstring VolumeRoot(const std::string& folder) {
  wchar_t root[MAX_PATH + 1] = {};
  if (!GetVolumePathNameW(Wide(folder).c_str(), root, MAX_PATH)) return {};
  return root;
}
}  // namespace

bool ReadOnlyVolume(const std::string& folder) {
  const std::wstring root = VolumeRoot(folder);
  DWORD flags = 0;
  return !root.empty() &&
         GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
         (flags & FILE_READ_ONLY_VOLUME) != 0;
}

std::optional<std::uint64_t> FreeBytes(const std::string& folder) {
  ULARGE_INTEGER available{};
  // The first figure is what the calling user may still use, so a disk quota is taken into
  // account.
  if (!GetDiskFreeSpaceExW(Wide(folder).c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

void* OpenLibrary(const std::string& name, std::string& why) {
  // A bare name is looked for beside the program and in the system's folder
  // only: never in the current folder or on PATH, where anyone may have put a
  // library of that name. What the library needs is looked for the same way.
  HMODULE library = LoadLibraryExW(Wide(name).c_str(), nullptr,
                                   LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  // The reason holds just the system's number, such as "erreur 126" for a module that was not
  // found.
  if (library == nullptr) why = "erreur " + std::to_string(GetLastError());
  return reinterpret_cast<void*>(library);
}

void* LibraryFunction(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

ProcessId CurrentProcess() { return static_cast<ProcessId>(GetCurrentProcessId()); }

bool ProcessRuns(ProcessId process) {
  // The cast to DWORD below would wrap a larger number onto some other process: 4294967297 would
  // become 1.
  if (process <= 0 || process > 0xFFFFFFFFll) return false;
  HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(process));
  if (handle == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;  // another user's
  DWORD code = 0;
  // A finished process can still be opened while someone holds a handle to it, so opening it is
  // not proof that it runs.
  const bool running = GetExitCodeProcess(handle, &code) && code == STILL_ACTIVE;
  CloseHandle(handle);
  return running;
}

std::string ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  // The buffer goes from 260 characters to 33280 on the eighth try, beyond the longest path
  // Windows allows.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A length equal to the buffer size means that the path was cut, so the buffer is doubled and
    // the call repeated.
    if (length < buffer.size()) {
      std::string path = Narrow(buffer.data(), length);
      for (char& c : path) {
        if (c == '\\') c = '/';  // as Qt writes it
      }
      return path;
    }
    buffer.resize(buffer.size() * 2);
  }
  return {};
}

std::string UserConfigFolder() {
  const wchar_t* appData = _wgetenv(L"APPDATA");
  if (appData == nullptr || appData[0] == L'\0') return {};
  std::string folder = Narrow(appData, std::wcslen(appData));
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  return folder;
}

bool PrintToStandardOutput(std::string_view text) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE borrowed = INVALID_HANDLE_VALUE;
  if (out == nullptr || out == INVALID_HANDLE_VALUE) {
    // A windowed program has no console: it writes into the one it was
    // started from, if any (the prompt may already be back by then).
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    borrowed = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (borrowed == INVALID_HANDLE_VALUE) return false;
    out = borrowed;
  }
  bool whole = true;
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console. Output sent to a file or a pipe takes the other
  // branch and gets the UTF-8 bytes unchanged.
  if (GetConsoleMode(out, &mode)) {
    // A console shows UTF-16 whatever its code page.
    const std::u16string wide = Utf8ToUtf16(text);
    for (std::size_t at = 0; whole && at < wide.size();) {
      DWORD written = 0;
      // Long text goes out in parts: 40000 units are written as 16384, 16384 and 7232. A call may
      // also write less than asked, so the position moves on by what was really written.
      const auto part = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 16384));
      whole = WriteConsoleW(out, wide.data() + at, part, &written, nullptr) && written > 0;
      at += written;
    }
  } else {
    for (std::size_t at = 0; whole && at < text.size();) {
      DWORD written = 0;
      const auto part = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, 1 << 20));
      // A call that succeeds but writes nothing counts as a failure; otherwise the loop would
      // never end.
      whole = WriteFile(out, text.data() + at, part, &written, nullptr) && written > 0;
      at += written;
    }
  }
  // Only the console opened here is closed. The standard output handle belongs to the whole
  // process.
  if (borrowed != INVALID_HANDLE_VALUE) CloseHandle(borrowed);
  return whole;
}

namespace {
// Windows counts time in 100 ns steps since 1601.
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;

// Expects a valid date, since the month indexes the table below. The result is always true so that
// callers can return it directly.
bool ToParts(const SYSTEMTIME& time, std::tm& parts) {
  parts = std::tm{};
  parts.tm_year = time.wYear - 1900;
  parts.tm_mon = time.wMonth - 1;
  parts.tm_mday = time.wDay;
  parts.tm_hour = time.wHour;
  parts.tm_min = time.wMinute;
  parts.tm_sec = time.wSecond;
  parts.tm_wday = time.wDayOfWeek;
  static constexpr int kDaysBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const int year = time.wYear;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // Days count from 0, and the leap day is added from March on. 1 March 2024 gives 59 + 1 - 1 + 1
  // = 60; in 2023 it gives 59.
  parts.tm_yday = kDaysBefore[parts.tm_mon] + parts.tm_mday - 1 + (leap && parts.tm_mon > 1 ? 1 : 0);
  // Negative means that it is not known whether summer time applies.
  parts.tm_isdst = -1;
  return true;
}

bool UtcSystemTime(std::int64_t timeUtc, SYSTEMTIME& time) {
  // The lower bound keeps the sum below from going negative before it becomes unsigned. The upper
  // one keeps the ticks under 2 to the power 63, beyond which FileTimeToSystemTime fails.
  if (timeUtc < -kSecondsFrom1601To1970 || timeUtc > 900000000000ll) return false;
  const auto ticks = static_cast<std::uint64_t>(timeUtc + kSecondsFrom1601To1970) * 10000000ull;
  // FILETIME takes the low half first. Time 0 gives 116444736000000000 ticks, split into two
  // 32-bit halves.
  FILETIME file{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
  return FileTimeToSystemTime(&file, &time) != 0;
}
}  // namespace

// localtime_s refuses times before 1970 and msvcrt reads no IANA zone names
// from TZ: the system's own conversion covers 1601 on, in its own zone.
bool SystemLocalTime(std::int64_t timeUtc, std::tm& parts) {
  SYSTEMTIME utc{};
  SYSTEMTIME local{};
  // A null zone means the one set on this machine. If either step fails, parts is left as it was.
  if (!UtcSystemTime(timeUtc, utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    return false;
  }
  return ToParts(local, parts);
}

bool UtcTime(std::int64_t timeUtc, std::tm& parts) {
  SYSTEMTIME utc{};
  return UtcSystemTime(timeUtc, utc) && ToParts(utc, parts);
}

}  // namespace torakuni::files
