// SPDX-License-Identifier: MIT
#pragma once
// General file routines: open or create a file once its folder exists and has
// become the current directory, cut a path into parts, and show error boxes
// through a seam that the application fills (tests fill it with a recorder).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/file_system.h"

namespace torakuni {

using ErrorBoxHandler =
    std::function<void(const std::string& caption, const std::string& message)>;

// Installs the function that shows error boxes; returns the previous one.
ErrorBoxHandler SetErrorBoxHandler(ErrorBoxHandler handler);
// Shows a task-modal error box (caption, message) and returns once dismissed.
void ShowErrorBox(const std::string& caption, const std::string& message);

using FileHandle = int;
inline constexpr FileHandle kInvalidHandle = -1;

// Mode 2 creates the file or empties an existing one; any other mode opens an
// existing file. Open for reading and writing. Returns kInvalidHandle on
// failure, with "Impossible de créer le fichier <path>!" or
// "Impossible d'ouvrir le fichier <path>!" unless the caption is empty.
// Nothing in the program calls OpenCheckedFile or CloseFileHandle: they
// complete the set of file routines, and only their tests use them (the
// settings file is written through a temporary file by SaveSettings).
FileHandle OpenCheckedFile(const std::string& path, std::uint8_t mode,
                           const std::string& caption);
void CloseFileHandle(FileHandle handle);

// Makes the path's folder the current directory; on failure shows
// "<folder> n'est pas un répertoire valide !" captioned "SetCurrentDirFromPath".
bool SetCurrentDirFromPath(const std::string& path);

// Part 1: folder with its trailing separator; 2: name without extension;
// 3: file name; 4: extension with its '.'; other: the path unchanged. The
// separators are those of `style` (on Windows '/', '\\' and ':').
std::string SplitFileName(const std::string& path, std::uint8_t part,
                          files::PathStyle style = files::kNativeStyle);

// The running program's own path, as the file system's bytes (on Linux the
// target of /proc/self/exe); empty when the system cannot tell it, as when the
// path is longer than the system can report.
std::string RunningExecutablePath();

// A file of ours beside the settings file: its path with the extension
// replaced by `extension` (".sqlite"; appended when its name has none);
// empty when the settings have no known place.
std::string PathBesideSettings(const std::string& settingsPath, std::string_view extension);

// A path as a message shows it: valid UTF-8 kept as it is, any other byte and
// control characters written as \xHH, so that a message never shows garbage.
std::string ReadablePath(std::string_view path);

// What a system error number means, in French ("permission refusée").
std::string SystemErrorText(int error);

// The kernel's rule for protected symbolic links, applied wherever this
// program resolves links itself (the settings file and the learning record):
// in a sticky folder that anyone may write to (such as /tmp), a link is
// followed only when it belongs to this user or to the folder's owner.
// Follows the chain of links at `path` to the path it finally designates (a
// path that is no link comes back as it is); nothing when a link of the chain
// must not be followed.
std::optional<std::string> FollowProtectedLinks(const std::string& path);

// Reads at most maxBytes from the start of a file into text; 0, or the
// system's error number when the file cannot be opened or read. Its links are
// followed under the protected-links rule (EACCES for one that must not be);
// only a regular file is read, and the opening never blocks (ENXIO for a FIFO,
// a device or a socket, EISDIR for a folder).
int ReadFileStart(const std::string& path, std::size_t maxBytes, std::string& text);

}  // namespace torakuni
