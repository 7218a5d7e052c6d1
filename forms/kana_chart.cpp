// SPDX-License-Identifier: MIT
#include "forms/kana_chart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <QPolygonF>
#include <algorithm>

#include "core/alphabet_view.h"
#include "core/kana_table.h"
#include "core/quiz_settings.h"
#include "forms/french_text.h"
#include "forms/record_look.h"
#include "platform/keyboard.h"

namespace torakuni {

namespace {

constexpr int kUpperRows = 11;   // rows 0-10 above the gap, as in the selection dialog
constexpr int kLeftColumns = 5;  // columns 0-4 left of the gap
constexpr double kGap = 6;
constexpr double kInside = 3;     // between a tile's edge and its texts
constexpr double kMarkRoom = 9;   // the ▲ ▼ at a tile's right
constexpr double kRoumajiShare = 0.72;
constexpr double kSmallest = 6;   // points

QString Roumaji(int row, int col) { return QString::fromStdString(SelectionCaption(row, col)); }

QString ChangeLine(const KanaProgress& k) {
  switch (k.change) {
    case KanaChange::kBetter:
      return QStringLiteral("\nEn progrès : ") + FrenchPercent(*k.accuracyBefore) +
             QStringLiteral(" il y a deux semaines");
    case KanaChange::kWorse:
      return QStringLiteral("\nEn recul : ") + FrenchPercent(*k.accuracyBefore) +
             QStringLiteral(" il y a deux semaines");
    case KanaChange::kSame:
      return QStringLiteral("\nComme il y a deux semaines");
    case KanaChange::kNew:
      return QStringLiteral("\nPas de réponse il y a deux semaines");
    case KanaChange::kNone:
      break;
  }
  return {};
}

// One kana's figures in words.
QString FiguresOf(const KanaProgress& k) {
  if (k.answers == 0) return QStringLiteral("aucune réponse enregistrée");
  QString text = AnswersAndWrong(k.answers, k.wrong);
  const QString written = WrittenLine(k.written, k.writtenWrong);
  if (!written.isEmpty()) text += u'\n' + written;
  if (k.accuracy) {
    text += QStringLiteral("\nDernières réponses : ") + FrenchPercent(*k.accuracy) +
            QStringLiteral(" justes");
  }
  return text + ChangeLine(k);
}

}  // namespace

KanaChart::KanaChart(QWidget* parent) : ChartPart(QStringLiteral("Les 104 kanas"), parent) {
  setObjectName(QStringLiteral("KanaChart"));
  KanaGrid grid;
  FillKanaTexts(grid);
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col)
      if (CellAt(grid, row, col).HasKana()) cells_.emplace_back(row, col);
}

void KanaChart::Show(const ProgressView& view) { SetKana(view.progress.kana, view.alphabet); }

void KanaChart::SetKana(const std::array<KanaProgressGrid, 2>& kana, std::int32_t alphabet) {
  kana_ = kana;
  alphabet_ = alphabet;
  updateGeometry();  // a line per alphabet: the smallest size follows
  Reset();
}

const KanaProgress& KanaChart::KanaAt(int index, std::int32_t alphabet) const {
  const auto& [row, col] = cells_[static_cast<std::size_t>(index)];
  return kana_[AlphabetIndex(alphabet)][static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

const KanaProgress& KanaChart::Shown(int index) const {
  return KanaAt(index, WeakerAlphabet(alphabet_, [&](std::int32_t alphabet) {
                  return KanaAt(index, alphabet).accuracy;
                }));
}

QString KanaChart::Caption(int index) const {  // for the tooltip
  const auto& [row, col] = cells_[static_cast<std::size_t>(index)];
  QString caption;
  for (const std::int32_t alphabet : AlphabetsAsked(alphabet_)) {
    if (!caption.isEmpty()) caption += u' ';
    caption += QString::fromStdString(KanaUtf8(row, col, alphabet == kKatakana));
  }
  return caption;
}

QRectF KanaChart::CellRect(int row, int col) const {
  const double w = (width() - 2.0 - kGap) / kCols;
  const double h = (height() - 2.0 - kGap) / kRows;
  const double x = 1 + col * w + (col >= kLeftColumns ? kGap : 0);
  const double y = 1 + row * h + (row >= kUpperRows ? kGap : 0);
  return QRectF(x + 1, y + 1, w - 2, h - 2);
}

int KanaChart::IndexOf(int row, int col) const {
  const auto found = std::find(cells_.begin(), cells_.end(), std::make_pair(row, col));
  return found == cells_.end() ? -1 : static_cast<int>(found - cells_.begin());
}

QString KanaChart::ItemText(int index) const {
  if (index < 0 || index >= Count()) return {};
  const auto& [row, col] = cells_[static_cast<std::size_t>(index)];
  QString text = Caption(index) + QStringLiteral(" (") + Roumaji(row, col) + u')';
  const std::vector<std::int32_t> asked = AlphabetsAsked(alphabet_);
  if (asked.size() == 1) return text + QStringLiteral(" : ") + FiguresOf(KanaAt(index, asked[0]));
  for (const std::int32_t alphabet : asked) {
    text += QStringLiteral("\n\n") + QString::fromStdString(KanaUtf8(row, col, alphabet == kKatakana)) +
            QStringLiteral(" : ") + FiguresOf(KanaAt(index, alphabet));
  }
  return text;
}

int KanaChart::ItemAt(QPointF pos) const {
  for (int i = 0; i < Count(); ++i) {
    const auto& [row, col] = cells_[static_cast<std::size_t>(i)];
    if (CellRect(row, col).contains(pos)) return i;
  }
  return -1;
}

int KanaChart::Step(int index, int key) const {
  if (key == Qt::Key_Home) return 0;
  if (key == Qt::Key_End) return Count() - 1;
  const std::optional<GridStep> step = ArrowStep(key);
  if (!step) return index;
  auto [row, col] = cells_[static_cast<std::size_t>(index)];
  // Across the empty cells of the grid, to the next kana that way.
  for (row += step->rows, col += step->cols; row >= 0 && row < kRows && col >= 0 && col < kCols;
       row += step->rows, col += step->cols) {
    const int next = IndexOf(row, col);
    if (next >= 0) return next;
  }
  return index;
}

const std::vector<ChartText>& KanaChart::Laid() const {
  if (!texts_) texts_ = LayOut();
  return *texts_;
}

std::pair<QFont, QFont> KanaChart::TileFonts(double points) const {
  QFont kanaFont = font();
  QFont roumajiFont = font();
  kanaFont.setPointSizeF(points);
  roumajiFont.setPointSizeF(std::max(kSmallest, points * kRoumajiShare));
  return {kanaFont, roumajiFont};
}

QSizeF KanaChart::TileRoom(double points, bool below) const {
  // The widest texts of any tile and the height of its lines, with the
  // tile's own margins: what one tile needs, every tile being as large.
  const std::vector<std::int32_t> alphabets = AlphabetsAsked(alphabet_);
  const auto lines = static_cast<double>(alphabets.size());
  const auto [kanaFont, roumajiFont] = TileFonts(points);
  const QFontMetricsF kanaMetrics(kanaFont);
  const QFontMetricsF roumajiMetrics(roumajiFont);
  double width = 0;
  for (const auto& [row, col] : cells_) {
    double widest = 0;
    for (const std::int32_t alphabet : alphabets)
      widest = std::max(widest, kanaMetrics.horizontalAdvance(QString::fromStdString(
                                    KanaUtf8(row, col, alphabet == kKatakana))));
    const double roumaji = roumajiMetrics.horizontalAdvance(Roumaji(row, col));
    width = std::max(width, below ? std::max(widest, roumaji) : widest + kInside + roumaji);
  }
  const double height = lines * kanaMetrics.height() + (below ? roumajiMetrics.height() : 0.0);
  return {width + 2 * kInside + kMarkRoom, height};
}

QSize KanaChart::minimumSizeHint() const {
  // Small enough for a small screen, and never so small that the tiles
  // cannot hold their texts whole at the smallest size, in whichever
  // arrangement takes less room: a taller or wider desktop font makes the
  // part, and so the window, larger.
  const QSizeF beside = TileRoom(kSmallest, false);
  const QSizeF below = TileRoom(kSmallest, true);
  const QSizeF tile = beside.width() * beside.height() <= below.width() * below.height() ? beside : below;
  // A tile stands one pixel inside its cell (CellRect).
  const QSize needed(qCeil((tile.width() + 2) * kCols + 2 + kGap),
                     qCeil((tile.height() + 2) * kRows + 2 + kGap));
  return needed.expandedTo(QSize(8 * 36 + 10, 16 * 18 + 10));
}

std::vector<ChartText> KanaChart::LayOut() const {
  // A tile holds its kana, one line per alphabet practised, and the roumaji,
  // smaller, at their right or under them: whichever lets the kana be
  // larger. One size for every tile: the largest, from a little above the
  // window's own, at which each tile holds them whole.
  const std::vector<std::int32_t> alphabets = AlphabetsAsked(alphabet_);
  const auto lines = static_cast<double>(alphabets.size());
  const QSizeF cell = CellRect(0, 0).size();  // every tile is as large
  const auto fits = [&](double points, bool below) {
    const QSizeF room = TileRoom(points, below);
    return room.width() <= cell.width() && room.height() <= cell.height();
  };
  const auto largest = [&](bool below) {
    double points = PointSize() * 1.3;
    while (points > kSmallest && !fits(points, below)) points -= 0.5;
    return std::max(points, kSmallest);
  };
  const double beside = largest(false);
  const double under = largest(true);
  // At the smallest size the arrangement that fits, when only one does.
  const bool below = under > beside || (under == beside && !fits(beside, false) && fits(under, true));
  const auto [kanaFont, roumajiFont] = TileFonts(below ? under : beside);

  const double lineHeight = QFontMetricsF(kanaFont).height();
  const double roumajiHeight = below ? QFontMetricsF(roumajiFont).height() : 0.0;
  std::vector<ChartText> texts;
  for (int i = 0; i < Count(); ++i) {
    const auto& [row, col] = cells_[static_cast<std::size_t>(i)];
    const QRectF area = CellRect(row, col).adjusted(kInside, 0, -kInside - kMarkRoom, 0);
    double top = area.center().y() - (lines * lineHeight + roumajiHeight) / 2;
    for (const std::int32_t alphabet : alphabets) {
      texts.push_back(PlacedText(QString::fromStdString(KanaUtf8(row, col, alphabet == kKatakana)),
                                 kanaFont, QRectF(area.left(), top, area.width(), lineHeight),
                                 Qt::AlignLeft | Qt::AlignVCenter));
      top += lineHeight;
    }
    texts.push_back(
        below ? PlacedText(Roumaji(row, col), roumajiFont,
                           QRectF(area.left(), top, area.width(), roumajiHeight),
                           Qt::AlignLeft | Qt::AlignVCenter)
              : PlacedText(Roumaji(row, col), roumajiFont, area, Qt::AlignRight | Qt::AlignVCenter));
  }
  return texts;
}

std::vector<ChartText> KanaChart::ItemTexts() const { return Laid(); }

void KanaChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!PaintBase(painter)) return;
  const QColor ink = Ink();
  const QPalette window = palette();
  for (int i = 0; i < Count(); ++i) {
    const auto& [row, col] = cells_[static_cast<std::size_t>(i)];
    const QRectF cell = CellRect(row, col);
    const KanaProgress& k = Shown(i);
    // The selection grid's scale, on the same window colour.
    if (k.accuracy) painter.fillRect(cell, RecordTint(*k.accuracy, window));
    painter.setPen(QPen(Faint(0.35), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cell);
    if (k.change == KanaChange::kBetter || k.change == KanaChange::kWorse) {
      // A small triangle at the right: up when better, down when worse.
      const double s = std::min(6.0, cell.height() / 2.5);
      const double x = cell.right() - s - 2;
      const double top = cell.top() + (cell.height() - s) / 2;
      QPolygonF mark;
      if (k.change == KanaChange::kBetter) {
        mark << QPointF(x, top + s) << QPointF(x + s, top + s) << QPointF(x + s / 2, top);
      } else {
        mark << QPointF(x, top) << QPointF(x + s, top) << QPointF(x + s / 2, top + s);
      }
      painter.setBrush(ink);
      painter.setPen(Qt::NoPen);
      painter.drawPolygon(mark);
    }
  }
  PaintTexts(painter, Laid());
  if (hasFocus() && Current() >= 0) {
    const auto& [row, col] = cells_[static_cast<std::size_t>(Current())];
    PaintFocus(painter, CellRect(row, col));
  }
}

}  // namespace torakuni
