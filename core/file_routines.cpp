// SPDX-License-Identifier: MIT
#include "core/file_routines.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <utility>

#include "core/file_system.h"

namespace torakuni {
namespace {

constexpr std::uint8_t kDirectoryPart = 1;
constexpr std::uint8_t kStemPart = 2;
constexpr std::uint8_t kNamePart = 3;
constexpr std::uint8_t kExtensionPart = 4;
constexpr std::uint8_t kCreateMode = 2;
// Bounds the walk in FollowProtectedLinks, which a loop of links would otherwise keep going for
// ever.
constexpr int kSymlinkHopLimit = 40;


ErrorBoxHandler& CurrentHandler() {
  static ErrorBoxHandler handler;
  return handler;
}

// A file whose permission bits grant no write access to anyone counts as
// write-protected even for root, like a read-only file on other systems.
bool ExistsWriteProtected(const std::string& name) {
  // A missing name or a folder gives false here, which leaves the refusal to files::Open.
  const std::optional<files::Info> info = files::Status(name);
  return info && info->kind == files::Kind::kRegular && info->writeProtected;
}

}  // namespace

std::string RunningExecutablePath() { return files::ExecutablePath(); }

std::string ReadablePath(std::string_view path) {
  std::string shown;
  shown.reserve(path.size());
  while (!path.empty()) {
    const std::size_t length = files::Utf8SequenceLength(path);
    const auto lead = static_cast<unsigned char>(path.front());
    // An invalid byte is escaped alone and decoding resumes at the next one, so one bad byte does
    // not hide the valid text after it. A newline becomes \x0A, which keeps the message on one
    // line.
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
    // Guarded because not every C library defines EDQUOT.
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
    case EBUSY: return "fichier utilisé par un autre programme";
    default: return "erreur système " + std::to_string(error);
  }
}

// Walks the chain one link at a time, so that each link is checked before its target is used. Only
// the last part of the path is examined; links among its folders are left to the system.
std::optional<std::string> FollowProtectedLinks(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path current = files::PathOf(path);
  for (int hop = 0; hop < kSymlinkHopLimit; ++hop) {
    const std::string name = files::Utf8Of(current);
    const std::optional<files::Info> info = files::LinkStatus(name);
    // A name that does not exist ends the walk like an ordinary file, so the result may designate
    // a file still to be created.
    if (!info || info->kind != files::Kind::kLink) break;
    if (!files::MayFollowLink(name, *info)) return std::nullopt;
    std::error_code error;
    const fs::path target = fs::read_symlink(current, error);
    if (error) break;
    // A relative target counts from the folder of the link, not from the current directory: /a/b
    // pointing to c leads to /a/c.
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return files::Utf8Of(current);
}

int ReadFileStart(const std::string& path, std::size_t maxBytes, std::string& text) {
  text.clear();
  // A link another user put in a shared folder is not followed; a FIFO or a
  // device is not read, and opening one never waits for a writer.
  const std::optional<std::string> target = FollowProtectedLinks(path);
  if (!target) return EACCES;
  // The chain is already resolved, so kNoFollow only matters if a link has taken the name since,
  // or if the hop limit left one at the end; the opening then fails instead of following it.
  const files::Handle handle =
      files::Open(*target, files::kRead | files::kNonBlocking | files::kNoFollow);
  if (handle < 0) return errno;
  // Asks the open handle and not the path, so that what is checked is what will be read, even if
  // the name is replaced meanwhile.
  const std::optional<files::Info> info = files::HandleStatus(handle);
  if (!info || info->kind != files::Kind::kRegular) {
    files::Close(handle);
    return info && info->kind == files::Kind::kFolder ? EISDIR : ENXIO;
  }
  constexpr std::size_t kChunk = 1 << 16;
  int error = 0;
  while (text.size() < maxBytes) {
    // The text grows by at most 64 KiB a round, so a large maxBytes costs no memory for a small
    // file. With maxBytes 100000 the rounds ask for 65536 and then 34464 bytes.
    const std::size_t want = std::min(kChunk, maxBytes - text.size());
    const std::size_t had = text.size();
    text.resize(had + want);
    const ssize_t got = files::Read(handle, text.data() + had, want);
    // The read was interrupted before it gave anything: the growth is undone before trying again,
    // or zero bytes would stay in the text.
    if (got < 0 && errno == EINTR) {
      text.resize(had);
      continue;
    }
    // Cuts the text back to what really arrived. A short read is not the end of the file; only 0
    // bytes or an error stops the loop.
    text.resize(had + (got > 0 ? static_cast<std::size_t>(got) : 0));
    // Saved at once, because closing the handle may change errno.
    if (got < 0) error = errno;
    if (got <= 0) break;
  }
  files::Close(handle);
  // On failure the caller gets an empty text, never a part of the file.
  if (error != 0) text.clear();
  return error;
}

ErrorBoxHandler SetErrorBoxHandler(ErrorBoxHandler handler) {
  return std::exchange(CurrentHandler(), std::move(handler));
}

void ShowErrorBox(const std::string& caption, const std::string& message) {
  // An empty std::function tests false, so without a handler the message goes to standard error
  // and is not lost.
  if (const ErrorBoxHandler& handler = CurrentHandler()) {
    handler(caption, message);
    return;
  }
  std::cerr << caption << ": " << message << '\n';
}

std::string SplitFileName(const std::string& path, std::uint8_t part, files::PathStyle style) {
  const std::size_t lastDelimiter = files::LastSeparator(path, style);
  const std::string name =
      lastDelimiter == std::string::npos ? path : path.substr(lastDelimiter + 1);
  // Searched in the name alone, so a dot in a folder is not taken for an extension. The last dot
  // counts: "a.tar.gz" has the stem "a.tar" and the extension ".gz".
  const std::size_t lastDot = name.rfind('.');
  switch (part) {
    case kDirectoryPart:
      // The folder ends with its own separator ('/' or '\\', or the drive's
      // ':'); without one, the folder is the root, as a lone separator names it.
      if (lastDelimiter == std::string::npos) {
        return style == files::PathStyle::kWindows ? "\\" : "/";
      }
      return path.substr(0, lastDelimiter + 1);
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
  const std::optional<files::Info> info = files::Status(folder);
  // The order matters: the folder is changed only once it is known to be one, and any failure
  // along the way leads to the same message.
  const bool changed =
      info && info->kind == files::Kind::kFolder && files::ChangeFolder(folder) == 0;
  if (!changed) ShowErrorBox("SetCurrentDirFromPath", ReadablePath(folder) + " n'est pas un répertoire valide !");
  return changed;
}

FileHandle OpenCheckedFile(const std::string& path, std::uint8_t mode,
                           const std::string& caption) {
  // The current directory stays changed after the call, even when the opening then fails. A bad
  // folder shows its own box whether or not there is a caption.
  if (!SetCurrentDirFromPath(path)) return kInvalidHandle;
  // The folder is now current: the file is opened by its bare name.
  const std::string name = SplitFileName(path, kNamePart);
  const bool create = mode == kCreateMode;
  FileHandle handle = kInvalidHandle;
  // Tested before opening, since kTruncate would empty a protected file when the program runs as
  // root.
  if (!ExistsWriteProtected(name)) {
    const unsigned flags =
        files::kRead | files::kWrite | (create ? files::kCreate | files::kTruncate : 0u);
    handle = files::Open(name, flags, 0666);
  }
  if (handle == kInvalidHandle && !caption.empty()) {
    const std::string what =
        create ? "Impossible de créer le fichier " : "Impossible d'ouvrir le fichier ";
    ShowErrorBox(caption, what + ReadablePath(path) + "!");
  }
  return handle;
}

void CloseFileHandle(FileHandle handle) {
  // Accepts kInvalidHandle, so a failed OpenCheckedFile needs no test before this call.
  if (handle != kInvalidHandle) files::Close(handle);
}

std::string PathBesideSettings(const std::string& settingsPath, std::string_view extension) {
  if (settingsPath.empty()) return {};  // no known place: no file in the current folder
  const std::size_t slash = files::LastSeparator(settingsPath);
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = settingsPath.find_last_of('.');
  // The dot must come after the name's first character. In "/x.d/conf" it belongs to the folder
  // and in "/x/.conf" it starts the name, so in both the extension is appended; "/x/torakuni.ini"
  // becomes "/x/torakuni.sqlite".
  const bool hasExtension = dot != std::string::npos && dot > nameStart;
  return (hasExtension ? settingsPath.substr(0, dot) : settingsPath) + std::string(extension);
}

}  // namespace torakuni
