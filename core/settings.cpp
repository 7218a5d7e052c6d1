// SPDX-License-Identifier: MIT
#include "core/settings.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/file_routines.h"
#include "core/file_system.h"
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
constexpr unsigned kNewFileMode = 0644;
constexpr unsigned kUserFolderMode = 0700;
// The longest path a save takes, with its terminating zero.
#ifdef PATH_MAX
constexpr std::size_t kPathMax = PATH_MAX;
#else
constexpr std::size_t kPathMax = 4096;
#endif
constexpr int kTemporaryNameAttempts = 100;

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
  const std::optional<files::Info> info = files::Status(path);
  return info && info->kind == files::Kind::kRegular;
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

// Only the keys that LoadSettings reads are kept from a file: the six
// integers and the table keys of the 16 x 8 cells, in section "Param".
bool IsReadSettingsKey(std::string_view key) {
  const auto sameLetters = [](std::string_view lower, std::string_view name) {
    return lower.size() == name.size() &&
           std::equal(lower.begin(), lower.end(), name.begin(), [](char a, char b) {
             return a == ((b >= 'A' && b <= 'Z') ? static_cast<char>(b - 'A' + 'a') : b);
           });
  };
  for (const IntegerKey& integer : kIntegerKeys) {
    if (sameLetters(key, integer.name)) return true;
  }
  constexpr std::string_view kTablePrefix = "table";
  if (key.size() != kTablePrefix.size() + 4 || !key.starts_with(kTablePrefix)) return false;
  const std::string_view digits = key.substr(kTablePrefix.size());
  if (!std::all_of(digits.begin(), digits.end(), [](char d) { return d >= '0' && d <= '9'; })) {
    return false;
  }
  const int row = (digits[0] - '0') * 10 + (digits[1] - '0');
  const int col = (digits[2] - '0') * 10 + (digits[3] - '0');
  return row < kRows && col < kCols;
}

IniFilter ReadSettingsKeysOnly() {
  return {[](std::string_view section) { return section == "param"; },
          [](std::string_view, std::string_view key) { return IsReadSettingsKey(key); }};
}

// A start cut at the size bound may end in the middle of a line: that line is
// dropped rather than read with a truncated value.
void DropCutLine(std::string& text) {
  if (text.size() < kMaxSettingsFileBytes) return;
  const std::size_t lastEnd = text.find_last_of("\r\n");
  text.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
}

// ---- the save ----

constexpr std::string_view kCaption = "Torakuni";

int CreateTemporaryDefault(const char* path, mode_t mode) {
  return files::Open(path, files::kWrite | files::kCreate | files::kExclusive, mode);
}

detail::SettingsSaveHooks DefaultHooks() {
  return {&CreateTemporaryDefault, &files::Write, &files::Flush, &files::Close, {}};
}

[[noreturn]] void RaiseWriteError(const std::string& path) {
  throw SettingsWriteError("Impossible d'écrire dans " + ReadablePath(path));
}

// Follows a chain of symbolic links to the file that a save must replace,
// under the protected-links rule; raises the write error (naming shownPath) at
// a link that must not be followed.
fs::path ResolveLinks(const fs::path& path, const std::string& shownPath) {
  const std::optional<std::string> target = FollowProtectedLinks(files::Utf8Of(path));
  if (!target) RaiseWriteError(shownPath);
  return files::PathOf(*target);
}

// The per-user folder, and its missing parents (~/.config may not exist yet),
// are created on the first save, private to the user. The message that says
// why one of them cannot be created, or nothing.
std::optional<std::string> MakeUserFolder(const fs::path& file) {
  const fs::path folder = file.parent_path();
  std::error_code error;
  if (folder.filename() != kUserFolderName) return std::nullopt;
  std::vector<fs::path> missing;
  for (fs::path p = folder; p.has_relative_path() && !fs::exists(fs::symlink_status(p, error));
       p = p.parent_path()) {
    missing.push_back(p);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const int made = files::MakeFolder(files::Utf8Of(*it), kUserFolderMode);
    if (made == 0 || made == EEXIST) continue;
    return "Impossible de créer le répertoire " + ReadablePath(files::Utf8Of(*it)) + " : " +
           SystemErrorText(made) + " !";
  }
  return std::nullopt;
}

// As MakeUserFolder; false, once a box has said why, when it fails.
bool CreateUserFolderIfMissing(const fs::path& file) {
  const std::optional<std::string> problem = MakeUserFolder(file);
  if (problem) ShowErrorBox(std::string(kCaption), *problem);
  return !problem;
}

// Write-protected: no write bit for anyone (so even root is refused), or no
// write access for this process.
bool WriteProtected(const files::Info& info, const std::string& path) {
  return info.writeProtected || !files::MayWrite(path);
}

// Refusals that mean "this folder does not take new files for us": the save
// then writes nothing and says nothing, like a write-protected file.
bool IsRefusal(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// ".<name>." for the temporary files of a save of target. Appended piece by
// piece: GCC 12 gives a false -Wrestrict on "." + string.
std::string TemporaryPrefix(const fs::path& target) {
  std::string prefix = ".";
  prefix.append(files::Utf8Of(target.filename())).append(".");
  return prefix;
}

std::string TemporaryName(const fs::path& target, unsigned counter) {
  std::string name = TemporaryPrefix(target);
  name.append(std::to_string(files::CurrentProcess())).append("-").append(std::to_string(counter)).append(".tmp");
  return name;
}

// The process id in the name of a temporary file of a save of `target`
// (".<name>.<pid>-<n>.tmp"), or 0 for any other name.
files::ProcessId TemporaryOwner(const std::string& name, const fs::path& target) {
  const std::string prefix = TemporaryPrefix(target);
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() <= prefix.size() + kSuffix.size() || !name.starts_with(prefix) ||
      !name.ends_with(kSuffix)) {
    return 0;
  }
  const std::string_view middle = std::string_view(name).substr(
      prefix.size(), name.size() - prefix.size() - kSuffix.size());
  const std::size_t dash = middle.find('-');
  const auto allDigits = [](std::string_view t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char d) { return d >= '0' && d <= '9'; });
  };
  if (dash == std::string_view::npos || !allDigits(middle.substr(0, dash)) ||
      !allDigits(middle.substr(dash + 1))) {
    return 0;
  }
  // Process ids are 32 bits on POSIX systems and on Windows alike.
  std::int64_t pid = 0;
  const auto [end, result] = std::from_chars(middle.data(), middle.data() + dash, pid);
  if (result != std::errc() || pid <= 0 || pid > std::numeric_limits<std::int32_t>::max()) return 0;
  return pid;
}

// A save killed between creating its temporary file and renaming it leaves
// the file behind. Those of processes that no longer run (and earlier ones of
// this process, whose saves are over) are removed; a running instance's are not.
void RemoveDeadTemporaries(const fs::path& target) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(target.parent_path(), error)) {
    const files::ProcessId owner = TemporaryOwner(files::Utf8Of(entry.path().filename()), target);
    if (owner == 0 || (owner != files::CurrentProcess() && files::ProcessRuns(owner))) continue;
    files::RemoveFile(files::Utf8Of(entry.path()));
  }
}

// Creates a temporary file beside the target; kInvalidHandle, with the
// system's error number in `error`, when the folder does not allow it.
FileHandle CreateTemporary(const fs::path& target, unsigned mode, std::string& temporaryPath,
                           int& error) {
  static unsigned counter = 0;
  error = EEXIST;
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    temporaryPath = files::Utf8Of(target.parent_path() / files::PathOf(TemporaryName(target, counter++)));
    errno = 0;
    const int handle =
        detail::SaveHooks().createTemporary(temporaryPath.c_str(), static_cast<mode_t>(mode));
    if (handle >= 0) return handle;
    error = errno;
    if (error != EEXIST) return kInvalidHandle;
  }
  return kInvalidHandle;
}

// Gives the new file the old one's owner, group and mode; false when the
// owner or group cannot be kept (only root may give a file away).
bool WriteAll(FileHandle handle, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = detail::SaveHooks().write(handle, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

[[noreturn]] void FailWrite(const std::string& path, const std::string& temporaryPath) {
  files::RemoveFile(temporaryPath);
  RaiseWriteError(path);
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

// ---- writing in place, when no new file can replace the old one ----

// The first `size` bytes of an open file; nullopt when they cannot be read.
std::optional<std::string> ReadStart(FileHandle handle, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got =
        files::ReadAt(handle, bytes.data() + done, size - done, static_cast<std::int64_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

// Puts the old bytes back at the start of the file and gives it its old size.
// Only the first kMaxSettingsFileBytes were kept: the rest of a larger file
// (which no load reads) survives unless it had already been cut off.
void PutBack(const std::string& target, std::string_view oldBytes, std::int64_t oldSize) {
  const int handle = files::Open(target, files::kWrite | files::kNoFollow);
  if (handle < 0) return;
  std::size_t done = 0;
  while (done < oldBytes.size()) {
    const ssize_t put = files::WriteAt(handle, oldBytes.data() + done, oldBytes.size() - done,
                                       static_cast<std::int64_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  if (files::Resize(handle, oldSize) == 0) files::Flush(handle);
  files::Close(handle);
}

// Rewrites an existing file in place: its old bytes are kept in memory, the
// new text is written over them, cut to length and flushed; if anything fails
// the old bytes go back and the write error is raised.
void WriteInPlace(const std::string& target, std::string_view text, const std::string& path) {
  const detail::SettingsSaveHooks& hooks = detail::SaveHooks();
  const int handle = files::Open(target, files::kRead | files::kWrite | files::kNoFollow);
  if (handle < 0) RaiseWriteError(path);
  const std::optional<files::Info> info = files::HandleStatus(handle);
  std::optional<std::string> oldBytes;
  if (info && info->kind == files::Kind::kRegular) {
    oldBytes = ReadStart(handle, std::min(static_cast<std::size_t>(info->size), kMaxSettingsFileBytes));
  }
  if (!oldBytes) {
    files::Close(handle);
    RaiseWriteError(path);
  }
  const bool written = files::SeekToStart(handle) == 0 && WriteAll(handle, text) &&
                       files::Resize(handle, static_cast<std::int64_t>(text.size())) == 0 &&
                       hooks.fsync(handle) == 0;
  const bool closed = hooks.close(handle) == 0;
  if (written && closed) return;
  PutBack(target, *oldBytes, info->size);
  RaiseWriteError(path);
}

// Creates a missing file itself when no temporary file could be made beside
// it (a name too long for one, say). -2 when the folder refuses it.
int CreateInPlace(const std::string& target, std::string_view text, const std::string& path) {
  const detail::SettingsSaveHooks& hooks = detail::SaveHooks();
  const int handle = files::Open(
      target, files::kWrite | files::kCreate | files::kExclusive | files::kNoFollow, kNewFileMode);
  if (handle < 0) {
    if (IsRefusal(errno)) return kNothingWritten;
    RaiseWriteError(path);
  }
  const bool written = WriteAll(handle, text) && hooks.fsync(handle) == 0;
  if (hooks.close(handle) == 0 && written) return kSaved;
  files::RemoveFile(target);
  RaiseWriteError(path);
}

// An executable in <prefix>/bin beside <prefix>/share/applications/torakuni.desktop
// was installed (by the package or cmake --install): even when its folder is
// writable (root), the settings belong to the user, not beside the programs.
bool InstalledInPrefix(const fs::path& folder) {
  std::error_code error;
  return folder.filename() == "bin" &&
         fs::exists(folder.parent_path() / kInstalledMenuEntry, error);
}

// Replaces the file at fullPath (absolute) with text by the settings' rule:
// links followed under the protected-links rule, only a regular file
// replaced, a new file made beside it under a unique name (O_EXCL) and renamed
// over it. path, as given, names it in the write error.
int ReplaceFile(const fs::path& fullPath, std::string_view text, const std::string& path) {
  const fs::path target = ResolveLinks(fullPath, path);
  const std::string targetName = files::Utf8Of(target);
  const std::optional<files::Info> old = files::Status(targetName);
  const bool exists = old.has_value();
  if (exists && (old->kind != files::Kind::kRegular || WriteProtected(*old, targetName))) {
    return kNothingWritten;
  }
  RemoveDeadTemporaries(target);

  std::string temporaryPath;
  int createError = 0;
  const FileHandle handle = CreateTemporary(target, kNewFileMode, temporaryPath, createError);
  if (handle == kInvalidHandle) {
    // No file can be made beside it (a folder closed to us, no free inode, a
    // name too long): the file itself is written, as a plain save would.
    if (!exists) return CreateInPlace(targetName, text, path);
    WriteInPlace(targetName, text, path);
    return kSaved;
  }
  if (exists && !files::KeepOwnerAndMode(handle, *old)) {
    // Replacing it would give another user's file to this one.
    detail::SaveHooks().close(handle);
    files::RemoveFile(temporaryPath);
    WriteInPlace(targetName, text, path);
    return kSaved;
  }
  WriteAndClose(handle, text, path, temporaryPath);

  const detail::SettingsSaveHooks& hooks = detail::SaveHooks();
  if (hooks.beforeRename && !hooks.beforeRename(temporaryPath)) return kNothingWritten;
  // On Windows too the new file replaces the old one: rename alone refuses there.
  if (files::ReplaceByRename(temporaryPath, targetName) != 0) FailWrite(path, temporaryPath);
  files::FlushFolder(files::Utf8Of(target.parent_path()));  // best effort: the file is in place
  return kSaved;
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
  const std::size_t lastDelimiter = files::LastSeparator(executablePath);
  const std::size_t nameStart = lastDelimiter == std::string::npos ? 0 : lastDelimiter + 1;
  const std::size_t lastDot = executablePath.rfind('.');
  const std::string stem = lastDot != std::string::npos && lastDot >= nameStart
                               ? executablePath.substr(0, lastDot)
                               : executablePath;
  return stem + std::string(kSettingsExtension);
}

int LoadSettings(const std::string& path, QuizSettings& settings, KanaGrid& grid,
                 std::string* problem) {
  if (problem != nullptr) problem->clear();
  if (!IsRegularFile(path)) {
    ApplyDefaults(settings, grid);
    return kDefaultsApplied;
  }
  // A file that exists but cannot be read counts as an empty one.
  std::string text;
  const int error = ReadFileStart(path, kMaxSettingsFileBytes, text);
  if (error != 0 && problem != nullptr) {
    *problem = "Impossible de lire le fichier " + ReadablePath(path) + " : " +
               SystemErrorText(error) + " !";
  }
  DropCutLine(text);
  const IniFile file = IniFile::Parse(text, ReadSettingsKeysOnly());
  std::string().swap(text);  // nothing read is kept once the keys are out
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
  if (path.empty()) {
    ShowErrorBox(std::string(kCaption),
                 "Impossible d'enregistrer la configuration : aucun emplacement connu pour le "
                 "fichier (ni le chemin du programme ni le répertoire personnel) !");
    return kNothingWritten;
  }
  std::error_code error;
  // Made absolute first: the folder becomes the current directory below.
  const fs::path fullPath = fs::absolute(files::PathOf(path), error);
  if (error) return kNothingWritten;
  const std::string fullName = files::Utf8Of(fullPath);
  if (fullName.size() >= kPathMax) {
    ShowErrorBox(std::string(kCaption),
                 "Impossible d'enregistrer la configuration : le chemin du fichier " +
                     ReadablePath(files::Utf8Of(fullPath.filename())) + " dépasse " +
                     std::to_string(kPathMax - 1) + " octets !");
    return kNothingWritten;
  }
  if (!CreateUserFolderIfMissing(fullPath)) return kNothingWritten;
  if (!SetCurrentDirFromPath(fullName)) return kNothingWritten;

  return ReplaceFile(fullPath, SettingsFileText(settings, grid), path);
}

int SaveFileText(const std::string& path, std::string_view text) {
  std::error_code error;
  const fs::path fullPath = fs::absolute(files::PathOf(path), error);
  if (error || files::Utf8Of(fullPath).size() >= kPathMax) RaiseWriteError(path);
  return ReplaceFile(fullPath, text, path);
}

std::optional<std::string> CreateUserFolderFor(const std::string& file) {
  return MakeUserFolder(files::PathOf(file));
}

std::string ResolveSettingsPath(const std::string& executablePath,
                                const std::string& xdgConfigHome, const std::string& home) {
  std::string portable;
  if (!executablePath.empty() && files::PathOf(executablePath).is_absolute()) {
    portable = SettingsPathFor(executablePath);
    std::error_code error;
    if (portable.size() < kPathMax) {
      if (fs::exists(fs::symlink_status(files::PathOf(portable), error))) return portable;
      const fs::path folder = files::PathOf(portable).parent_path();
      if (fs::is_directory(folder, error) && files::MayWrite(files::Utf8Of(folder)) &&
          !InstalledInPrefix(folder)) {
        return portable;
      }
    }
  }

  fs::path base;
  if (!xdgConfigHome.empty() && files::PathOf(xdgConfigHome).is_absolute()) {
    base = files::PathOf(xdgConfigHome);
  } else if (!home.empty()) {
    base = files::PathOf(home) / ".config";
  } else {
    return portable;
  }
  return files::Utf8Of(base / kUserFolderName / kUserFileName);
}

}  // namespace torakuni
