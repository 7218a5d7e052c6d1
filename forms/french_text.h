// SPDX-License-Identifier: MIT
#pragma once
// How the windows write numbers and the record's words in French, in one
// place: thousands apart by a narrow no-break space ("12 345"), a no-break
// space before "%", the plural from 2 on ("1 réponse", "0 réponse",
// "2 réponses"), and the names of a quiz's mode, direction and alphabet.

#include <QString>
#include <cstdint>

namespace torakuni {

// "1 234" with a narrow no-break space between thousands.
QString FrenchNumber(std::int64_t n);
// "87 %", from a share between 0 and 1.
QString FrenchPercent(double share);
// "12 345 réponses", "1 fausse".
QString FrenchCount(std::int64_t n, const QString& one, const QString& many);
// "5 %" (a whole percentage).
QString FrenchWholePercent(std::int64_t percent);

// "12 réponses, dont 3 fausses", "1 réponse, aucune fausse".
QString AnswersAndWrong(std::int64_t answers, std::int64_t wrong);
// Of a kana's answers, those drawn in the writing window: "Écrites : 4, dont
// 1 fausse"; empty when there are none.
QString WrittenLine(std::int64_t written, std::int64_t wrong);

// "Lecture de l'historique…": what the windows say while the record's past is read.
QString ReadingTheRecord();

// "examen", "examen chronométré".
QString ExamModeName(std::int32_t mode);
// "roumajis → kanas", "kanas → roumajis", "écrit" (a kana drawn).
QString DirectionName(std::int32_t sens);
// "hiragana", "katakana", "hiragana et katakana".
QString AlphabetName(std::int32_t alphabet);
// The era of a rank, by its lower bound: "Edo" for "5. Epoque Edo".
QString EraName(std::int32_t lowerBound);

}  // namespace torakuni
