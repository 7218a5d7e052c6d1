// SPDX-License-Identifier: MIT
#pragma once
// The progress window's fourth part: the totals, one line each.

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "forms/chart_part.h"

namespace torakuni {

class TotalsPart : public ChartPart {
  Q_OBJECT
 public:
  explicit TotalsPart(QWidget* parent);
  void Show(const ProgressView& view) override;
  QSize minimumSizeHint() const override;
  void SetTotals(const ProgressTotals& totals);

  int Count() const override { return static_cast<int>(lines_.size()); }
  QString ItemText(int index) const override;
  int ItemAt(QPointF pos) const override;

 protected:
  std::vector<ChartText> ItemTexts() const override;
  int Step(int index, int key) const override;
  int DefaultItem() const override { return Count() > 0 ? 0 : -1; }
  void paintEvent(QPaintEvent* event) override;

 private:
  // At least this high per line, four lines at least.
  static constexpr int kLineHeight = 44;
  int Lines() const { return std::max(4, Count()); }
  // The part's map: where a line stands.
  QRectF LineRect(int index) const;
  std::vector<std::pair<QString, QString>> lines_;  // caption, value
};

}  // namespace torakuni
