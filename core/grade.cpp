// SPDX-License-Identifier: MIT
#include "core/grade.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

namespace torakuni {
namespace {

// Turns a score into a percentage, a rank and the texts of the results. GradeText and
// GradeLowerBounds both read kGrades, whose thresholds must stay in ascending order: the first
// relies on the last match being the highest, the second returns them as they stand.
constexpr std::int32_t kPercent = 100;
constexpr std::size_t kGivenWidth = 4;
constexpr std::string_view kLowestGrade = "15. Epoque Jômon";

struct Grade {
  std::int32_t threshold;
  std::string_view text;
};

// Each row replaces the rank when the percentage reaches its threshold.
constexpr std::array<Grade, 14> kGrades = {{
    {7, "14. Epoque Yayoi"},
    {14, "13. Epoque Asuka"},
    {21, "12. Epoque Hakuhô"},
    {28, "11. Epoque Nara"},
    {35, "10. Epoque Heian"},
    {42, "9. Epoque Kamakura"},
    {49, "8. Epoque Dynasties"},
    {56, "7. Epoque Muromachi"},
    {63, "6. Epoque Momoyama"},
    {70, "5. Epoque Edo"},
    {77, "4. Epoque Meiji"},
    {84, "3. Epoque Taichô"},
    {91, "2. Epoque Shôwa"},
    {98, "1. Epoque Heisei"},
}};

// Characters of a UTF-8 text: every byte that does not continue a sequence.
std::size_t CharacterCount(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

std::int32_t Percentage(std::int32_t score, std::int32_t nbKanas) {
  if (nbKanas <= 0) return 0;
  // Multiplied in 64 bits, since a score above about 21 million times 100 would overflow 32 bits.
  // 2 of 3 gives 200 / 3 = 66.
  const std::int64_t percent = std::int64_t{score} * kPercent / nbKanas;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      percent, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::string ScoreText(std::int32_t percent, std::int32_t correct, std::int32_t nbKanas) {
  return "Score: " + std::to_string(percent) + "% (" + std::to_string(correct) + "/" +
         std::to_string(nbKanas) + ")";
}

std::string GradeText(std::int32_t percent) {
  std::string_view grade = kLowestGrade;
  for (const Grade& g : kGrades) {
    // No early exit, so the last threshold reached wins: 50 passes 7 up to 49 and ends at "8.
    // Epoque Dynasties". Below 7, negative values included, the lowest grade stays.
    if (percent >= g.threshold) grade = g.text;
  }
  return std::string(grade);
}

std::vector<std::int32_t> GradeLowerBounds() {
  std::vector<std::int32_t> bounds{0};
  for (const Grade& g : kGrades) bounds.push_back(g.threshold);
  return bounds;
}

std::string ResultRow(const std::string& given, const std::string& expected) {
  std::string row = given;
  const std::size_t count = CharacterCount(given);
  // The test also guards the unsigned subtraction, which would wrap for a text longer than four
  // characters. "shi" gets one blank.
  if (count < kGivenWidth) row.append(kGivenWidth - count, ' ');
  row += "| ";
  row += expected;
  return row;
}

}  // namespace torakuni
