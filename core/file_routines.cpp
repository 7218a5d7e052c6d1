// SPDX-License-Identifier: MIT
#include "core/file_routines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <utility>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#elif defined(__FreeBSD__)
#include <sys/sysctl.h>
#endif

namespace torakuni {
namespace {

constexpr std::uint8_t kDirectoryPart = 1;
constexpr std::uint8_t kStemPart = 2;
constexpr std::uint8_t kNamePart = 3;
constexpr std::uint8_t kExtensionPart = 4;
constexpr std::uint8_t kCreateMode = 2;
constexpr int kSymlinkHopLimit = 40;

#ifdef _WIN32
constexpr std::string_view kDelimiters = "/\\:";
constexpr char kDirectoryEnd = '\\';
#else
constexpr std::string_view kDelimiters = "/";
constexpr char kDirectoryEnd = '/';
#endif

ErrorBoxHandler& CurrentHandler() {
  static ErrorBoxHandler handler;
  return handler;
}

// A file whose permission bits grant no write access to anyone counts as
// write-protected even for root, like a read-only file on other systems.
bool ExistsWriteProtected(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Length of the UTF-8 sequence that starts text, 0 when it is not a valid one
// (overlong forms, surrogates and values past U+10FFFF are not).
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t value = 0;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return 0;
    value = (value << 6) | (byte(i) & 0x3Fu);
  }
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (overlong || surrogate || value > 0x10FFFF) return 0;
  return length;
}

#if defined(__linux__)
constexpr std::string_view kDeletedSuffix = " (deleted)";
constexpr std::size_t kLongestLinkRead = 1 << 16;

// The target of /proc/self/exe, grown until it fits.
std::string ReadSelfLink() {
  std::string buffer(256, '\0');
  while (buffer.size() <= kLongestLinkRead) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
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

std::string RunningExecutablePath() {
#if defined(__linux__)
  std::string path = ReadSelfLink();
  // An executable replaced while it runs reads "<path> (deleted)"; its path is
  // still the place the program was started from.
  struct stat info {};
  if (path.size() > kDeletedSuffix.size() && path.ends_with(kDeletedSuffix) &&
      ::stat(path.c_str(), &info) != 0) {
    path.resize(path.size() - kDeletedSuffix.size());
  }
  return path;
#elif defined(__APPLE__)
  std::uint32_t size = 0;
  _NSGetExecutablePath(nullptr, &size);
  std::string raw(size, '\0');
  if (_NSGetExecutablePath(raw.data(), &size) != 0) return {};
  char resolved[PATH_MAX];
  return ::realpath(raw.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
#elif defined(__FreeBSD__)
  int query[] = {CTL_KERN, KERN_PROC, KERN_PROC_PATHNAME, -1};
  char path[PATH_MAX];
  std::size_t size = sizeof path;
  return ::sysctl(query, 4, path, &size, nullptr, 0) == 0 ? std::string(path) : std::string();
#else
  return {};
#endif
}

std::string ReadablePath(std::string_view path) {
  std::string shown;
  shown.reserve(path.size());
  while (!path.empty()) {
    const std::size_t length = Utf8SequenceLength(path);
    const auto lead = static_cast<unsigned char>(path.front());
    if (length == 0 || lead < 0x20 || lead == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(lead));
      shown += escaped;
      path.remove_prefix(1);
      continue;
    }
    shown.append(path.substr(0, length));
    path.remove_prefix(length);
  }
  return shown;
}

std::string SystemErrorText(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return "permission refusée";
    case EROFS: return "système de fichiers en lecture seule";
    case ENOSPC: return "plus de place sur le disque";
#ifdef EDQUOT
    case EDQUOT: return "quota disque dépassé";
#endif
    case ENOTDIR: return "un élément du chemin n'est pas un répertoire";
    case ENOENT: return "fichier ou répertoire introuvable";
    case ENAMETOOLONG: return "chemin trop long";
    case ELOOP: return "trop de liens symboliques";
    case EIO: return "erreur d'entrée-sortie";
    case EEXIST: return "un fichier de ce nom existe déjà";
    case EISDIR: return "c'est un répertoire";
    case ENXIO: return "ce n'est pas un fichier ordinaire";
    default: return "erreur système " + std::to_string(error);
  }
}

namespace {

// A link in a sticky folder that anyone may write to is followed only when it
// belongs to this user or to the folder's owner.
bool MayFollowLink(const std::filesystem::path& link, const struct stat& linkInfo) {
  struct stat folder {};
  const std::filesystem::path parent = link.has_parent_path() ? link.parent_path() : ".";
  if (::stat(parent.c_str(), &folder) != 0) return false;
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  return !shared || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == folder.st_uid;
}

}  // namespace

std::optional<std::string> FollowProtectedLinks(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path current = path;
  for (int hop = 0; hop < kSymlinkHopLimit; ++hop) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    if (!MayFollowLink(current, info)) return std::nullopt;
    std::error_code error;
    const fs::path target = fs::read_symlink(current, error);
    if (error) break;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return current.string();
}

int ReadFileStart(const std::string& path, std::size_t maxBytes, std::string& text) {
  text.clear();
  // A link another user put in a shared folder is not followed; a FIFO or a
  // device is not read, and opening one never waits for a writer.
  const std::optional<std::string> target = FollowProtectedLinks(path);
  if (!target) return EACCES;
  const int handle = ::open(target->c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (handle < 0) return errno;
  struct stat info {};
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(handle);
    return S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
  }
  constexpr std::size_t kChunk = 1 << 16;
  int error = 0;
  while (text.size() < maxBytes) {
    const std::size_t want = std::min(kChunk, maxBytes - text.size());
    const std::size_t had = text.size();
    text.resize(had + want);
    const ssize_t got = ::read(handle, text.data() + had, want);
    if (got < 0 && errno == EINTR) {
      text.resize(had);
      continue;
    }
    text.resize(had + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got < 0) error = errno;
    if (got <= 0) break;
  }
  ::close(handle);
  if (error != 0) text.clear();
  return error;
}

ErrorBoxHandler SetErrorBoxHandler(ErrorBoxHandler handler) {
  return std::exchange(CurrentHandler(), std::move(handler));
}

void ShowErrorBox(const std::string& caption, const std::string& message) {
  if (const ErrorBoxHandler& handler = CurrentHandler()) {
    handler(caption, message);
    return;
  }
  std::cerr << caption << ": " << message << '\n';
}

std::string SplitFileName(const std::string& path, std::uint8_t part) {
  const std::size_t lastDelimiter = path.find_last_of(kDelimiters);
  const std::string name =
      lastDelimiter == std::string::npos ? path : path.substr(lastDelimiter + 1);
  const std::size_t lastDot = name.rfind('.');
  switch (part) {
    case kDirectoryPart: {
      // Without a delimiter the folder is the root, as a lone delimiter names it.
      if (lastDelimiter == std::string::npos) return std::string(1, kDirectoryEnd);
      std::string folder = path.substr(0, lastDelimiter + 1);
      if (folder.back() != kDirectoryEnd) folder += kDirectoryEnd;
      return folder;
    }
    case kStemPart:
      return lastDot == std::string::npos ? std::string() : name.substr(0, lastDot);
    case kNamePart:
      return name;
    case kExtensionPart:
      return lastDot == std::string::npos ? std::string() : name.substr(lastDot);
    default:
      return path;
  }
}

bool SetCurrentDirFromPath(const std::string& path) {
  const std::string folder = SplitFileName(path, kDirectoryPart);
  struct stat info {};
  const bool changed = ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
                       ::chdir(folder.c_str()) == 0;
  if (!changed) ShowErrorBox("SetCurrentDirFromPath", ReadablePath(folder) + " n'est pas un répertoire valide !");
  return changed;
}

FileHandle OpenCheckedFile(const std::string& path, std::uint8_t mode,
                           const std::string& caption) {
  if (!SetCurrentDirFromPath(path)) return kInvalidHandle;
  // The folder is now current: the file is opened by its bare name.
  const std::string name = SplitFileName(path, kNamePart);
  const bool create = mode == kCreateMode;
  FileHandle handle = kInvalidHandle;
  if (!ExistsWriteProtected(name)) {
    const int flags = O_RDWR | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0);
    handle = ::open(name.c_str(), flags, 0666);
  }
  if (handle == kInvalidHandle && !caption.empty()) {
    const std::string what =
        create ? "Impossible de créer le fichier " : "Impossible d'ouvrir le fichier ";
    ShowErrorBox(caption, what + ReadablePath(path) + "!");
  }
  return handle;
}

void CloseFileHandle(FileHandle handle) {
  if (handle != kInvalidHandle) ::close(handle);
}

std::string PathBesideSettings(const std::string& settingsPath, std::string_view extension) {
  if (settingsPath.empty()) return {};  // no known place: no file in the current folder
  const std::size_t slash = settingsPath.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = settingsPath.find_last_of('.');
  const bool hasExtension = dot != std::string::npos && dot > nameStart;
  return (hasExtension ? settingsPath.substr(0, dot) : settingsPath) + std::string(extension);
}

}  // namespace torakuni
