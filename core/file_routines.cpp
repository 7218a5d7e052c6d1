#include "core/file_routines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iostream>
#include <string_view>
#include <utility>

namespace torakuni {
namespace {

constexpr std::uint8_t kDirectoryPart = 1;
constexpr std::uint8_t kStemPart = 2;
constexpr std::uint8_t kNamePart = 3;
constexpr std::uint8_t kExtensionPart = 4;
constexpr std::uint8_t kCreateMode = 2;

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

}  // namespace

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
  if (!changed) ShowErrorBox("SetCurrentDirFromPath", folder + " n'est pas un répertoire valide !");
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
    ShowErrorBox(caption, what + path + "!");
  }
  return handle;
}

void CloseFileHandle(FileHandle handle) {
  if (handle != kInvalidHandle) ::close(handle);
}

}  // namespace torakuni
