// SPDX-License-Identifier: MIT
#pragma once
// The results: percentage, rank by era and the rows of wrong answers.

#include <cstdint>
#include <string>
#include <vector>

namespace torakuni {

// score * 100 / nbKanas, truncating toward zero.
std::int32_t Percentage(std::int32_t score, std::int32_t nbKanas);
// "Score: 66% (2/3)"
std::string ScoreText(std::int32_t percent, std::int32_t correct, std::int32_t nbKanas);
// The rank of a percentage, "15. Epoque Jômon" to "1. Epoque Heisei" (UTF-8).
std::string GradeText(std::int32_t percent);
// The lower bound of each rank's band of percentages, lowest first: 0 for
// "15. Epoque Jômon", then every threshold of the table up to 98.
std::vector<std::int32_t> GradeLowerBounds();
// The given text padded with blanks to 4 characters, "| ", the expected text.
// Characters are counted as characters (UTF-8 aware).
std::string ResultRow(const std::string& given, const std::string& expected);
// Heading of the list of wrong answers.
inline constexpr const char* kResultsHeading = " E  |  R";

}  // namespace torakuni
