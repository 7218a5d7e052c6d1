// SPDX-License-Identifier: MIT
#pragma once
// How the windows write numbers in French, in one place: thousands apart by
// a narrow no-break space ("12 345"), a no-break space before "%", and the
// plural from 2 on ("1 réponse", "0 réponse", "2 réponses").

#include <QString>
#include <cstdint>

namespace torakuni {

// "1 234" with a narrow no-break space between thousands.
QString FrenchNumber(std::int64_t n);
// "87 %", from a share between 0 and 1.
QString FrenchPercent(double share);
// "12 345 réponses", "1 fausse".
QString FrenchCount(std::int64_t n, const QString& one, const QString& many);

}  // namespace torakuni
