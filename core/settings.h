// SPDX-License-Identifier: MIT
#pragma once
// The settings file: section "Param", six integers and one "TableRRCC" key
// per selected cell.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/kana_table.h"
#include "core/quiz_settings.h"

namespace torakuni {

// The executable's path with its extension replaced by ".ini" (appended when
// the file name has no '.').
std::string SettingsPathFor(const std::string& executablePath);

// A real settings file is a few kilobytes: only this much of the start of a
// file is read, whatever its size; the rest is ignored.
inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{1} << 20;

// 0 when the file was read, -1 when there was none and the defaults were applied.
// A file that exists but cannot be read counts as an empty one; `problem`, when
// given, then receives the message that says so, naming the file (otherwise
// it is emptied).
int LoadSettings(const std::string& path, QuizSettings& settings, KanaGrid& grid,
                 std::string* problem = nullptr);

// The exact text that a save writes.
std::string SettingsFileText(const QuizSettings& settings, const KanaGrid& grid);

// Raised when writing the new file fails part-way ("Impossible d'écrire dans <path>").
class SettingsWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// 0 when written; -2 with no message when the file is write-protected (no
// write bit at all, even for root, or no write access for this process), or
// when it does not exist and its folder refuses new files. The file's folder
// becomes the current directory first; when it cannot, its error box is shown
// and the result is -2. A missing folder named "torakuni" (the per-user
// location, see ResolveSettingsPath) is created before that; when it cannot be,
// a box says why and the result is -2; so does a path too long for the system.
//
// The new file is written beside the old one and replaces it only once it is
// complete, with the old file's owner, group and mode. When no file can be
// created beside it, or the owner or group cannot be kept, the file is
// rewritten in place; if that fails its old bytes are put back. Any failure
// after the file was found writable raises SettingsWriteError: a save never
// fails silently except in the write-protected cases above.
//
// A symbolic link is kept: the file it points to is replaced. In a sticky
// folder that anyone may write to (such as /tmp), a link is followed only when
// it belongs to the saving user or to the folder's owner; another one raises
// SettingsWriteError and nothing is written. Temporary files left by saves of
// processes that no longer run are removed.
int SaveSettings(const std::string& path, const QuizSettings& settings, const KanaGrid& grid);

// Writes text as the whole of another file of ours (the voice option) by the
// rule SaveSettings follows from its paragraph "The new file is written
// beside the old one": links, owner and mode, a unique temporary name made
// with O_EXCL, only a regular file replaced. Shows no box and leaves the
// current directory as it is. 0 when written; -2 when the file is not a
// regular one or is write-protected, or the folder refuses a new file; raises
// SettingsWriteError otherwise.
int SaveFileText(const std::string& path, std::string_view text);

// Creates the per-user folder that holds `file` (a folder named "torakuni")
// with its missing parents, private to the user, as the first save does; a
// file in any other folder changes nothing. Shows no box: returns the message
// that says why a folder cannot be created ("Impossible de créer le
// répertoire <folder> : <cause> !"), or nothing.
std::optional<std::string> CreateUserFolderFor(const std::string& file);

// Where the settings live: the file beside the executable (SettingsPathFor)
// when it exists or when its folder is writable (portable use), unless the
// executable is installed in a prefix (<prefix>/bin with
// <prefix>/share/applications/torakuni.desktop); otherwise
// <xdgConfigHome, or home/.config>/torakuni/torakuni.ini. An empty or relative
// xdgConfigHome is ignored. An empty or relative executable path (the system
// could not tell it) never gives a settings path: the per-user file is used.
// With neither usable: the file beside a known executable, else the empty
// text (no settings file: the defaults, and a save says it has nowhere to go).
// This is the one place that decides where the file is. The program passes
// files::UserConfigFolder() as xdgConfigHome (%APPDATA% on Windows) and no home.
std::string ResolveSettingsPath(const std::string& executablePath,
                                const std::string& xdgConfigHome, const std::string& home);

}  // namespace torakuni
