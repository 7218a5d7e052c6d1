// SPDX-License-Identifier: MIT
// Feeds arbitrary text to the settings file reader, then makes the reads that
// start-up makes: the six integers with their defaults and the 128 table keys.
// Every few inputs the text also goes through LoadSettings from a real file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/ini_file.h"
#include "core/kana_table.h"
#include "core/quiz_settings.h"
#include "core/settings.h"

namespace {

using torakuni::IniFile;

struct IntegerKey {
  const char* name;
  std::int32_t fallback;
};
constexpr IntegerKey kIntegerKeys[] = {
    {"Alphabet", torakuni::kHiragana}, {"Mode", torakuni::kFreeMode},
    {"Aff", 5},                        {"Niveau", torakuni::kHard},
    {"Police", torakuni::kGothic},     {"Sens", torakuni::kKanaToRoumaji},
};

std::string TableKey(int row, int col) {
  char key[16];
  std::snprintf(key, sizeof key, "Table%02d%02d", row, col);
  return key;
}

void ReadLikeStartUp(const IniFile& ini) {
  for (const auto& k : kIntegerKeys) {
    const std::int32_t value = ini.ReadInteger("Param", k.name, k.fallback);
    // ReadInteger must agree with the integer parser on the raw value.
    const auto raw = ini.Value("Param", k.name);
    const auto parsed = raw ? torakuni::ParseProfileInteger(*raw) : std::nullopt;
    if (value != parsed.value_or(k.fallback)) std::abort();
  }
  for (int r = 0; r < torakuni::kRows; ++r) {
    for (int c = 0; c < torakuni::kCols; ++c) {
      const std::string key = TableKey(r, c);
      const std::string value = ini.ReadString("Param", key, "");
      if (!ini.Value("Param", key) && !value.empty()) std::abort();
    }
  }
}

// LoadSettings on the text written to a temporary file: the path start-up
// takes. The file is made in $TMPDIR (else /tmp) and removed after each input.
void LoadFromFile(std::string_view text) {
  const char* folder = std::getenv("TMPDIR");
  std::string name = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                     "/torakuni-fuzz-XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return;
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  torakuni::QuizSettings settings;
  torakuni::KanaGrid grid;
  torakuni::FillKanaTexts(grid);
  const int result = written ? torakuni::LoadSettings(name, settings, grid) : 0;
  unlink(name.c_str());
  if (result != 0) std::abort();
  if (settings.NbKanas != torakuni::CountSelected(grid)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadLikeStartUp(IniFile::Parse(text));
  (void)torakuni::ParseProfileInteger(text);
  // One input in 32, chosen by its length so that a crash reproduces.
  if (size % 32 == 7) LoadFromFile(text);
  return 0;
}
