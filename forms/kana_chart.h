// SPDX-License-Identifier: MIT
#pragma once
// The progress window's second part: the 104 kana laid out as in the
// selection dialog, each tile showing the kana of the alphabet practised
// (both, one above the other, when both are) with its roumaji smaller, tinted with its
// recent accuracy, marked ▲ or ▼ when it moved in two weeks.

#include <optional>
#include <utility>
#include <vector>

#include "forms/chart_part.h"

namespace torakuni {

class KanaChart : public ChartPart {
  Q_OBJECT
 public:
  explicit KanaChart(QWidget* parent);
  void Show(const ProgressView& view) override;
  // Each kana's figures, per alphabet, shown for `alphabet`.
  void SetKana(const std::array<KanaProgressGrid, 2>& kana, std::int32_t alphabet);

  int Count() const override { return static_cast<int>(cells_.size()); }
  QString ItemText(int index) const override;
  int ItemAt(QPointF pos) const override;
  // The part's map: where the tile of a cell stands.
  QRectF CellRect(int row, int col) const;
  // The item of a cell (row, column from 0), or -1 when it has no kana.
  int IndexOf(int row, int col) const;
  // The figures of the item's kana in `alphabet` (kHiragana or kKatakana).
  const KanaProgress& KanaAt(int index, std::int32_t alphabet) const;
  // What the tile shows (tint, ▲ ▼): its kana's figures, or with both
  // alphabets the weaker kana's.
  const KanaProgress& Shown(int index) const;
  QSize minimumSizeHint() const override;

 protected:
  std::vector<ChartText> ItemTexts() const override;
  int Step(int index, int key) const override;
  int DefaultItem() const override { return Count() > 0 ? 0 : -1; }
  void paintEvent(QPaintEvent* event) override;
  void Relayout() override { texts_.reset(); }

 private:
  QString Caption(int index) const;  // "か", "カ" or "か カ": how a tooltip begins
  // The kana's and the roumaji's fonts at `points` for the kana.
  std::pair<QFont, QFont> TileFonts(double points) const;
  // What a tile needs to hold its texts whole at `points`, the roumaji beside
  // the kana or below them: the widest tile's width and the lines' height.
  QSizeF TileRoom(double points, bool below) const;
  const std::vector<ChartText>& Laid() const;
  std::vector<ChartText> LayOut() const;
  std::array<KanaProgressGrid, 2> kana_{};
  std::int32_t alphabet_ = kHiragana;
  std::vector<std::pair<int, int>> cells_;  // the cells with a kana, row by row
  mutable std::optional<std::vector<ChartText>> texts_;
};

}  // namespace torakuni
