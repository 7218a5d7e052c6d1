// SPDX-License-Identifier: MIT
// Helper of make-clips. Without arguments: one line per kana of the grid,
// "<clip file> <text for the synthesiser> <phonemes expected>" (phonemes
// joined by '_'). With a trace file: the start and end of its sound in
// seconds, and its phonemes joined by '_'; exits 1 when it has none.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/kana_table.h"
#include "core/voice.h"

namespace {

std::string Joined(const std::vector<std::string>& phonemes) {
  std::string text;
  for (const std::string& p : phonemes) text += (text.empty() ? "" : "_") + p;
  return text;
}

int ListCells() {
  for (int row = 0; row < torakuni::kRows; ++row) {
    for (int col = 0; col < torakuni::kCols; ++col) {
      const std::string name = torakuni::ClipFileName(row, col);
      if (name.empty()) continue;
      std::cout << name << ' ' << torakuni::SynthesisText(row, col) << ' '
                << Joined(torakuni::ExpectedPhonemes(name.substr(0, name.size() - 4))) << '\n';
    }
  }
  return 0;
}

int ShowSpan(const char* path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  const auto labels = torakuni::ReadTrace(text.str());
  const auto span = torakuni::SpokenSpan(labels);
  if (!span) return 1;
  constexpr double kUnitsPerSecond = 1e7;
  std::printf("%.4f %.4f %s\n", static_cast<double>(span->start) / kUnitsPerSecond,
              static_cast<double>(span->end) / kUnitsPerSecond, Joined(torakuni::SpokenPhonemes(labels)).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return argc > 1 ? ShowSpan(argv[1]) : ListCells(); }
