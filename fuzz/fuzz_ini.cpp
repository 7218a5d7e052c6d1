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

// LoadSettings on the text written to a temporary file: the path start-up takes.
void LoadFromFile(std::string_view text) {
  static const std::string path = [] {
    char name[] = "/tmp/torakuni-fuzz-XXXXXX";
    const int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    return std::string(name);
  }();
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  torakuni::QuizSettings settings;
  torakuni::KanaGrid grid;
  torakuni::FillKanaTexts(grid);
  if (torakuni::LoadSettings(path, settings, grid) != 0) std::abort();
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
