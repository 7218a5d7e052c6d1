// SPDX-License-Identifier: MIT
#include "forms/french_text.h"

#include <cmath>

namespace torakuni {

QString FrenchNumber(std::int64_t n) {
  QString digits = QString::number(n < 0 ? -n : n);
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QChar(0x202F));
  return n < 0 ? QLatin1Char('-') + digits : digits;
}

QString FrenchPercent(double share) {
  return QString::number(static_cast<int>(std::lround(share * 100))) + QStringLiteral("\u00a0%");
}

QString FrenchCount(std::int64_t n, const QString& one, const QString& many) {
  return FrenchNumber(n) + QLatin1Char(' ') + (n <= 1 ? one : many);
}

}  // namespace torakuni
