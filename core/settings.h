#pragma once
// The settings file: section "Param", six integers and one "TableRRCC" key
// per selected cell.

#include <stdexcept>
#include <string>

#include "core/kana_table.h"
#include "core/quiz_settings.h"

namespace torakuni {

// The executable's path with its extension replaced by ".ini" (appended when
// the file name has no '.').
std::string SettingsPathFor(const std::string& executablePath);

// 0 when the file was read, -1 when there was none and the defaults were applied.
int LoadSettings(const std::string& path, QuizSettings& settings, KanaGrid& grid);

// The exact text that a save writes.
std::string SettingsFileText(const QuizSettings& settings, const KanaGrid& grid);

// Raised when writing the new file fails part-way ("Impossible d'écrire dans <path>").
class SettingsWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// 0 when written; -2 with no message when the file (write-protected: no write
// bit at all, even for root) or its folder cannot be written. The file's folder
// becomes the current directory first; when it cannot, its error box is shown
// and the result is -2. A missing folder named "torakuni" (the per-user
// location, see ResolveSettingsPath) is created before that. The old file is
// replaced only once the new one is complete: a failed save leaves it byte for
// byte as it was. A symbolic link is kept: the file it points to is replaced.
int SaveSettings(const std::string& path, const QuizSettings& settings, const KanaGrid& grid);

// Where the settings live: the file beside the executable (SettingsPathFor)
// when it exists or when its folder is writable (portable use), unless the
// executable is installed in a prefix (<prefix>/bin with
// <prefix>/share/applications/torakuni.desktop); otherwise
// <xdgConfigHome, or home/.config>/torakuni/torakuni.ini. An empty or relative
// xdgConfigHome is ignored; with neither usable, the file beside the executable.
std::string ResolveSettingsPath(const std::string& executablePath,
                                const std::string& xdgConfigHome, const std::string& home);

}  // namespace torakuni
