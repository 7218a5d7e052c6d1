#include "core/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/file_routines.h"
#include "core/ini_file.h"
#include "core/settings_detail.h"

namespace torakuni {
namespace {

namespace fs = std::filesystem;

constexpr int kLoaded = 0;
constexpr int kDefaultsApplied = -1;
constexpr int kSaved = 0;
constexpr int kNothingWritten = -2;

constexpr std::string_view kSection = "Param";
constexpr std::string_view kSettingsExtension = ".ini";
constexpr std::string_view kUserFolderName = "torakuni";
constexpr std::string_view kUserFileName = "torakuni.ini";
constexpr std::string_view kInstalledMenuEntry = "share/applications/torakuni.desktop";
constexpr mode_t kNewFileMode = 0644;
constexpr mode_t kUserFolderMode = 0700;
constexpr int kSymlinkHopLimit = 40;
constexpr int kTemporaryNameAttempts = 100;

#ifdef _WIN32
constexpr std::string_view kDelimiters = "/\\:";
#else
constexpr std::string_view kDelimiters = "/";
#endif

// The six stored integers, in the order they are read and written, with the
// value used when a key is missing or unreadable.
struct IntegerKey {
  std::string_view name;
  std::int32_t QuizSettings::*field;
  std::int32_t fallback;
};
constexpr std::array<IntegerKey, 6> kIntegerKeys = {{
    {"Alphabet", &QuizSettings::Alphabet, kHiragana},
    {"Mode", &QuizSettings::Mode, kFreeMode},
    {"Aff", &QuizSettings::Aff, 5},
    {"Niveau", &QuizSettings::Niveau, kHard},
    {"Police", &QuizSettings::Police, kGothic},
    {"Sens", &QuizSettings::Sens, kKanaToRoumaji},
}};

std::string TableKey(int row, int col) {
  char key[16];
  std::snprintf(key, sizeof key, "Table%02d%02d", row, col);
  return key;
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void ApplyDefaults(QuizSettings& settings, KanaGrid& grid) {
  for (const IntegerKey& key : kIntegerKeys) settings.*key.field = key.fallback;
  settings.NbKanas = 0;
  for (auto& row : grid)
    for (KanaCell& cell : row)
      if (cell.HasKana()) {
        cell.selected = 1;
        ++settings.NbKanas;
      }
}

// ---- the save ----

int CreateTemporaryDefault(const char* path, mode_t mode) {
  return ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}

detail::SettingsSaveHooks DefaultHooks() {
  return {&CreateTemporaryDefault, &::write, &::fsync, &::close, {}};
}

// Follows a chain of symbolic links to the file that a save must replace.
fs::path ResolveLinks(fs::path path) {
  for (int hop = 0; hop < kSymlinkHopLimit; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) break;
    const fs::path target = fs::read_symlink(path, error);
    if (error) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

// The per-user folder, and its missing parents (~/.config may not exist yet),
// are created on the first save, private to the user.
void CreateUserFolderIfMissing(const fs::path& file) {
  const fs::path folder = file.parent_path();
  std::error_code error;
  if (folder.filename() != kUserFolderName) return;
  std::vector<fs::path> missing;
  for (fs::path p = folder; p.has_relative_path() && !fs::exists(fs::symlink_status(p, error));
       p = p.parent_path()) {
    missing.push_back(p);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) ::mkdir(it->c_str(), kUserFolderMode);
}

// Write-protected: no write bit for anyone (so even root is refused), or no
// write access for this process.
bool WriteProtected(const struct stat& info, const std::string& path) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// Creates a temporary file beside the target; kInvalidHandle when the folder
// does not allow it.
FileHandle CreateTemporary(const fs::path& target, mode_t mode, std::string& temporaryPath) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    // Appended piece by piece: GCC 12 gives a false -Wrestrict on "." + string.
    std::string name = ".";
    name.append(target.filename().string()).append(".").append(std::to_string(::getpid()));
    name.append("-").append(std::to_string(counter++)).append(".tmp");
    temporaryPath = (target.parent_path() / name).string();
    errno = 0;
    const int handle = detail::SaveHooks().createTemporary(temporaryPath.c_str(), mode);
    if (handle >= 0 || errno != EEXIST) return handle < 0 ? kInvalidHandle : handle;
  }
  return kInvalidHandle;
}

bool WriteAll(FileHandle handle, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = detail::SaveHooks().write(handle, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void SyncFolder(const fs::path& folder) {
  const int handle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return;
  ::fsync(handle);  // best effort: the new file is already in place
  ::close(handle);
}

[[noreturn]] void FailWrite(const std::string& path, const std::string& temporaryPath) {
  ::unlink(temporaryPath.c_str());
  throw SettingsWriteError("Impossible d'écrire dans " + path);
}

// Writes the whole text to the temporary file, flushes it to the disk and
// closes it; on any failure removes it and raises the write error.
void WriteAndClose(FileHandle handle, std::string_view text, const std::string& path,
                   const std::string& temporaryPath) {
  const detail::SettingsSaveHooks& hooks = detail::SaveHooks();
  if (!WriteAll(handle, text) || hooks.fsync(handle) != 0) {
    hooks.close(handle);
    FailWrite(path, temporaryPath);
  }
  if (hooks.close(handle) != 0) FailWrite(path, temporaryPath);
}

// An executable in <prefix>/bin beside <prefix>/share/applications/torakuni.desktop
// was installed (by the package or cmake --install): even when its folder is
// writable (root), the settings belong to the user, not beside the programs.
bool InstalledInPrefix(const fs::path& folder) {
  std::error_code error;
  return folder.filename() == "bin" &&
         fs::exists(folder.parent_path() / kInstalledMenuEntry, error);
}

}  // namespace

namespace detail {

SettingsSaveHooks& SaveHooks() {
  static SettingsSaveHooks hooks = DefaultHooks();
  return hooks;
}

void RestoreDefaultSaveHooks() { SaveHooks() = DefaultHooks(); }

}  // namespace detail

std::string SettingsPathFor(const std::string& executablePath) {
  const std::size_t lastDelimiter = executablePath.find_last_of(kDelimiters);
  const std::size_t nameStart = lastDelimiter == std::string::npos ? 0 : lastDelimiter + 1;
  const std::size_t lastDot = executablePath.rfind('.');
  const std::string stem = lastDot != std::string::npos && lastDot >= nameStart
                               ? executablePath.substr(0, lastDot)
                               : executablePath;
  return stem + std::string(kSettingsExtension);
}

int LoadSettings(const std::string& path, QuizSettings& settings, KanaGrid& grid) {
  if (!IsRegularFile(path)) {
    ApplyDefaults(settings, grid);
    return kDefaultsApplied;
  }
  // A file that exists but cannot be read counts as an empty one.
  const IniFile file = IniFile::Load(path).value_or(IniFile::Parse(""));
  for (const IntegerKey& key : kIntegerKeys) {
    settings.*key.field = file.ReadInteger(kSection, key.name, key.fallback);
  }
  settings.NbKanas = 0;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      if (file.ReadString(kSection, TableKey(r, c), "").empty()) continue;
      CellAt(grid, r, c).selected = 1;
      ++settings.NbKanas;
    }
  }
  return kLoaded;
}

std::string SettingsFileText(const QuizSettings& settings, const KanaGrid& grid) {
  IniWriter writer;
  for (const IntegerKey& key : kIntegerKeys) {
    writer.WriteInteger(kSection, key.name, settings.*key.field);
  }
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      const KanaCell& cell = CellAt(grid, r, c);
      if (cell.selected != 0) writer.WriteString(kSection, TableKey(r, c), cell.roumaji);
    }
  }
  return writer.Text();
}

int SaveSettings(const std::string& path, const QuizSettings& settings, const KanaGrid& grid) {
  if (path.empty()) return kNothingWritten;
  std::error_code error;
  // Made absolute first: the folder becomes the current directory below.
  const fs::path fullPath = fs::absolute(path, error);
  if (error) return kNothingWritten;
  CreateUserFolderIfMissing(fullPath);
  if (!SetCurrentDirFromPath(fullPath.string())) return kNothingWritten;

  const fs::path target = ResolveLinks(fullPath);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && (!S_ISREG(old.st_mode) || WriteProtected(old, target.string()))) {
    return kNothingWritten;
  }

  std::string temporaryPath;
  const FileHandle handle = CreateTemporary(target, kNewFileMode, temporaryPath);
  if (handle == kInvalidHandle) return kNothingWritten;
  if (exists) ::fchmod(handle, old.st_mode & 07777);
  WriteAndClose(handle, SettingsFileText(settings, grid), path, temporaryPath);

  const detail::SettingsSaveHooks& hooks = detail::SaveHooks();
  if (hooks.beforeRename && !hooks.beforeRename(temporaryPath)) return kNothingWritten;
  if (::rename(temporaryPath.c_str(), target.c_str()) != 0) FailWrite(path, temporaryPath);
  SyncFolder(target.parent_path());
  return kSaved;
}

std::string ResolveSettingsPath(const std::string& executablePath,
                                const std::string& xdgConfigHome, const std::string& home) {
  const std::string portable = SettingsPathFor(executablePath);
  std::error_code error;
  if (fs::exists(fs::symlink_status(portable, error))) return portable;
  fs::path folder = fs::path(portable).parent_path();
  if (folder.empty()) folder = ".";
  if (fs::is_directory(folder, error) && ::access(folder.c_str(), W_OK) == 0 &&
      !InstalledInPrefix(folder)) {
    return portable;
  }

  fs::path base;
  if (!xdgConfigHome.empty() && fs::path(xdgConfigHome).is_absolute()) {
    base = xdgConfigHome;
  } else if (!home.empty()) {
    base = fs::path(home) / ".config";
  } else {
    return portable;
  }
  return (base / kUserFolderName / kUserFileName).string();
}

}  // namespace torakuni
