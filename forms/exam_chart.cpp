// SPDX-License-Identifier: MIT
#include "forms/exam_chart.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "core/contrast.h"
#include "core/grade.h"
#include "core/quiz_settings.h"
#include "forms/french_text.h"

namespace torakuni {

namespace {

// Plots exams as marks placed by time and percentage, with a trend line, bands for the ranks and a
// legend. SetExams stores the points and resets the part; LayOut then computes the plot rectangle
// and the texts on demand, and Laid keeps the result. Map is the one conversion from time and
// percentage to pixels, shared by layout, hit test and painting, so a mark is found where it is
// drawn. LayOut must hand Map its own rectangle: MapToWidget asks Laid for one and would start
// LayOut again.
constexpr double kMarkRadius = 4.0;
// Wider than the mark's radius, so that a pointer just beside a mark still reaches it.
constexpr double kHitRadius = 7.0;
constexpr double kMarkWidth = 2 * kMarkRadius + 4;  // a legend's mark and the space after it
// The 16 matches the 8 pixels paintEvent draws on each side of the centre; the 4 is the space
// before the text, as in kMarkWidth.
constexpr double kTrendWidth = 16 + 4;
constexpr double kSpace = 4;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A line through `points` (left to right) that keeps, of the points falling
// in one pixel column, the first, the lowest, the highest and the last, in
// their order: drawn, it covers the same pixels as the whole line.
QPolygonF ThroughEachColumn(const std::vector<QPointF>& points) {
  QPolygonF kept;
  std::size_t first = 0;
  while (first < points.size()) {
    const double column = std::floor(points[first].x());
    std::size_t end = first, low = first, high = first;
    // The first point matches its own column, so end moves at least one past first: end - 1 is
    // valid and the outer loop advances.
    for (; end < points.size() && std::floor(points[end].x()) == column; ++end) {
      if (points[end].y() < points[low].y()) low = end;
      if (points[end].y() > points[high].y()) high = end;
    }
    // Taking the smaller index of low and high first keeps the points in time order. Heights 5, 9,
    // 2, 7, 6 in one column keep 5, 9, 2, 6. The comparison with the last kept point drops
    // repeats, so a column with one point adds it once.
    for (const std::size_t i : {first, std::min(low, high), std::max(low, high), end - 1})
      if (kept.isEmpty() || kept.back() != points[i]) kept << points[i];
    first = end;
  }
  return kept;
}

// Uses the pen and brush the caller has set, so the legend and the stamps share one shape.
void DrawMark(QPainter& painter, bool square, const QPointF& centre) {
  const QRectF mark(centre.x() - kMarkRadius, centre.y() - kMarkRadius, 2 * kMarkRadius,
                    2 * kMarkRadius);
  square ? painter.drawRect(mark) : painter.drawEllipse(mark);
}

// An exam's mark (a square for roumaji to kana, a circle for kana to roumaji;
// filled for a timed exam), drawn once per painting into a small picture.
class MarkStamps {
 public:
  MarkStamps(const QColor& ink, const QColor& base, qreal ratio) {
    // A hollow mark is filled with the base colour, not left open, so the trend line and earlier
    // marks do not show through it.
    for (int square = 0; square < 2; ++square)
      for (int filled = 0; filled < 2; ++filled)
        stamps_[square][filled] = Draw(square != 0, filled ? ink : base, ink, ratio);
  }
  const QPixmap& For(bool square, bool filled) const { return stamps_[square][filled]; }
  // The mark's centre in its picture, in widget pixels.
  static QPointF Centre() { return {kSide / 2.0, kSide / 2.0}; }

 private:
  // 12 pixels for a mark 8 wide: 2 are left on each side, and the 1.5 pen reaches 0.75 beyond the
  // radius.
  static constexpr int kSide = static_cast<int>(2 * kMarkRadius) + 4;  // with the pen's width
  static QPixmap Draw(bool square, const QColor& fill, const QColor& ink, qreal ratio) {
    // At a ratio of 2 the picture has 24 by 24 device pixels. Setting the ratio before the painter
    // opens lets the drawing keep widget pixels and stay sharp.
    QPixmap stamp(QSize(kSide, kSide) * ratio);
    stamp.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined until it is filled.
    stamp.fill(Qt::transparent);
    QPainter painter(&stamp);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1.5));
    painter.setBrush(fill);
    DrawMark(painter, square, Centre());
    return stamp;
  }
  QPixmap stamps_[2][2];
};

}  // namespace

ExamChart::ExamChart(QWidget* parent) : ChartPart(QStringLiteral("Examens"), parent) {
  setObjectName(QStringLiteral("ExamChart"));
  setMinimumSize(320, 180);
}

void ExamChart::Show(const ProgressView& view) { SetExams(view.progress.exams); }

void ExamChart::SetExams(std::vector<ExamPoint> exams) {
  exams_ = std::move(exams);
  // The list's ends are taken as the ends of the time axis, so the exams must come in time order.
  // An empty list gives 0 for both, a zero span that Map handles.
  first_ = exams_.empty() ? 0 : exams_.front().timeUtc;
  last_ = exams_.empty() ? 0 : exams_.back().timeUtc;
  // Comes last, because it picks and describes the current item from the new exams.
  Reset();
}

// The reference points into layout_, so it must not be kept once layout_ is emptied or replaced.
const ExamChart::Layout& ExamChart::Laid() const {
  if (!layout_) layout_ = LayOut();
  return *layout_;
}

QRectF ExamChart::PlotRect() const { return Laid().plot; }

// Works from the outside in: the legend's lines fix the top, the widest percentage and era the
// sides, one line of dates the bottom, and the plot takes what remains. The scale's texts are then
// placed by mapping into that plot.
ExamChart::Layout ExamChart::LayOut() const {
  Layout layout;
  const QFont normal = font();
  const QFont small = Scaled(0.8);
  const QFontMetricsF metrics(normal);
  const QFontMetricsF smallMetrics(small);
  const double line = metrics.height();

  // The legend along the top, on as many lines as the width needs.
  const struct {
    Mark mark;
    QString text;
  } legend[] = {{Mark::kCircle, QStringLiteral("examen")},
                {Mark::kDisc, QStringLiteral("chronométré")},
                {Mark::kSquare, QStringLiteral("roumajis → kanas (carré)")},
                {Mark::kTrend, QStringLiteral("tendance")}};
  double x = kSpace;
  double y = 2;
  for (const auto& item : legend) {
    const double markWidth = item.mark == Mark::kTrend ? kTrendWidth : kMarkWidth;
    const double width = markWidth + metrics.horizontalAdvance(item.text);
    // The first test keeps an entry wider than the widget on its line; without it, such an entry
    // at the start of a line would leave an empty line above.
    if (x > kSpace && x + width > this->width() - kSpace) {
      x = kSpace;
      y += line;
    }
    // Takes off the 4 pixels of space, so the centre is that of the mark alone: x + 4 for a shape,
    // x + 8 for the trend's dash.
    layout.legend.push_back(LegendMark{item.mark, QPointF(x + (markWidth - 4) / 2, y + line / 2)});
    layout.texts.push_back(PlacedText(item.text, normal, QRectF(x + markWidth, y, width, line),
                                      Qt::AlignLeft | Qt::AlignVCenter));
    x += width + 3 * kSpace;
  }
  const double legendBottom = y + line;

  // Percentages at the left, the ranks' eras at the right, dates below.
  double left = metrics.horizontalAdvance(FrenchWholePercent(100)) + 2 * kSpace;
  double right = 0;
  const std::vector<std::int32_t> bounds = GradeLowerBounds();
  for (const std::int32_t bound : bounds)
    right = std::max(right, smallMetrics.horizontalAdvance(EraName(bound)));
  right += 2 * kSpace;
  // The label for 100 is centred on the plot's top edge, so half a line must stay free between it
  // and the legend.
  const double top = legendBottom + line / 2 + 2;
  const double bottom = line + kSpace;
  // The floor of 10 keeps the plot's size positive in a very small widget.
  layout.plot = QRectF(left, top, std::max(10.0, width() - left - right),
                       std::max(10.0, height() - top - bottom));
  const QRectF plot = layout.plot;

  for (int percent : {0, 50, 100}) {
    // Only the height is used here; first_ merely fills the time argument.
    const double at = Map(plot, first_, percent).y();
    layout.texts.push_back(PlacedText(FrenchWholePercent(percent), normal,
                                      QRectF(0, at - line / 2, left - kSpace, line),
                                      Qt::AlignRight | Qt::AlignVCenter));
  }
  // The eras from the best down, each where it leaves the one above whole,
  // and above the dates, which may reach under them.
  double freeFrom = 0;
  const double datesTop = exams_.empty() ? height() : plot.bottom() + 2;
  for (auto bound = bounds.rbegin(); bound != bounds.rend(); ++bound) {
    // In a reverse walk, bound - 1 is the next higher bound, the top of this band. Bounds 0, 50
    // and 80 would put the eras at 90, 65 and 25.
    const double high = bound == bounds.rbegin() ? 100.0 : *(bound - 1);
    const double middle = (Map(plot, first_, high).y() + Map(plot, first_, *bound).y()) / 2;
    const double h = smallMetrics.height();
    // An era that does not fit is left out, not moved. freeFrom then stays as it was, so a lower
    // era can still find room.
    if (middle - h / 2 < freeFrom || middle + h / 2 > datesTop) continue;
    const ChartText era = PlacedText(EraName(*bound), small,
                                     QRectF(plot.right() + kSpace, middle - h / 2, right, h),
                                     Qt::AlignLeft | Qt::AlignVCenter);
    freeFrom = era.box.bottom() + 1;
    layout.texts.push_back(era);
  }
  // Dates under the first, the middle and the last exam when there is room.
  if (!exams_.empty()) {
    std::vector<std::size_t> shown{0};
    // The size tests keep an index from appearing twice: five exams give 0, 2 and 4, two give 0
    // and 1, one gives 0.
    if (exams_.size() > 2) shown.push_back(exams_.size() / 2);
    if (exams_.size() > 1) shown.push_back(exams_.size() - 1);
    double lastRight = -1e9;
    for (std::size_t i : shown) {
      const double at = Map(plot, exams_[i].timeUtc, 0).x();
      const QString text = Q(FrenchShortDate(exams_[i].day));
      const double w = metrics.horizontalAdvance(text) + 2;
      // Centres the date under its mark but holds it between the plot's left edge and the widget's
      // right edge. The inner max keeps the upper bound from falling below the lower one, which
      // std::clamp requires.
      const double from = std::clamp(at - w / 2, plot.left(), std::max(plot.left(), width() - w));
      // Dates are placed from left to right, so when room is short the later one gives way.
      if (from < lastRight + kSpace) continue;
      layout.texts.push_back(PlacedText(text, normal, QRectF(from, plot.bottom() + 2, w, line),
                                        Qt::AlignCenter));
      lastRight = from + w;
    }
  }
  return layout;
}

QPointF ExamChart::MapToWidget(std::int64_t timeUtc, double percent) const {
  return Map(PlotRect(), timeUtc, percent);
}

QPointF ExamChart::Map(const QRectF& area, std::int64_t timeUtc, double percent) const {
  // Insets the time axis by 6 pixels at each end, so the first and last marks stay whole inside
  // the plot.
  const QRectF plot = area.adjusted(kMarkRadius + 2, 0, -kMarkRadius - 2, 0);
  const double span = static_cast<double>(last_ - first_);
  // One exam, or several in the same second, gives no span to divide by; they stand in the middle.
  const double x = span <= 0
                       ? plot.center().x()
                       : plot.left() + plot.width() * static_cast<double>(timeUtc - first_) / span;
  // Widget heights grow downwards, hence the subtraction: in a plot 200 high with its bottom at
  // 300, 75 percent lies at 150. Values outside 0 to 100 land on the nearer edge.
  const double y = plot.bottom() - plot.height() * std::clamp(percent, 0.0, 100.0) / 100.0;
  return QPointF(x, y);
}

std::vector<ChartText> ExamChart::ItemTexts() const { return Laid().texts; }

QString ExamChart::ItemText(int index) const {
  if (index < 0 || index >= Count()) return {};
  const ExamPoint& p = exams_[static_cast<std::size_t>(index)];
  // The day is the one stored with the exam; only the hour is converted here, to the computer's
  // local time.
  const QString time =
      QDateTime::fromSecsSinceEpoch(p.timeUtc).toLocalTime().toString(QStringLiteral("HH:mm"));
  QString text = Q(FrenchLongDate(p.day)) + QStringLiteral(" à ") + time + QStringLiteral(" : ") +
                 ExamModeName(p.mode) + QStringLiteral(", ") + DirectionName(p.sens) +
                 QStringLiteral(", ") + AlphabetName(p.alphabet);
  text += QStringLiteral("\nScore : ") + FrenchWholePercent(p.percent) + QStringLiteral(" (") +
          FrenchCount(p.points, QStringLiteral("point"), QStringLiteral("points")) +
          QStringLiteral(" sur ") +
          FrenchCount(p.questions, QStringLiteral("question"), QStringLiteral("questions")) +
          QStringLiteral("), ") + Q(p.grade);
  // Early exams have fewer results behind them than the window holds: the third one names 3, or
  // kTrendWindow if that is smaller.
  text += QStringLiteral("\nTendance (moyenne des ") +
          QString::number(std::min<std::size_t>(static_cast<std::size_t>(index) + 1, kTrendWindow)) +
          QStringLiteral(" derniers examens) : ") + FrenchWholePercent(std::lround(p.trend));
  return text;
}

int ExamChart::ItemAt(QPointF pos) const {
  int best = -1;
  double bestDistance = kHitRadius * kHitRadius;
  for (int i = 0; i < Count(); ++i) {
    const ExamPoint& p = exams_[static_cast<std::size_t>(i)];
    const QPointF d = MapToWidget(p.timeUtc, p.percent) - pos;
    const double distance = d.x() * d.x() + d.y() * d.y();
    // Compares squared distances, which spares the root. On a tie the later exam wins, and that is
    // the mark painted on top.
    if (distance <= bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

int ExamChart::Step(int index, int key) const {
  // Up and Down would leave the time line: they move nothing.
  return key == Qt::Key_Up || key == Qt::Key_Down ? index : StepAlong(index, key, Count());
}

void ExamChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!PaintBase(painter)) return;
  const Layout& layout = Laid();
  const QRectF& plot = layout.plot;
  // The results dialog's ranks as faint bands.
  const std::vector<std::int32_t> bounds = GradeLowerBounds();
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    // The bounds rise, so each band ends where the next begins and the last one ends at 100.
    const double high = i + 1 < bounds.size() ? bounds[i + 1] : 100.0;
    const double top = MapToWidget(first_, high).y();
    const double bottom = MapToWidget(first_, bounds[i]).y();
    painter.fillRect(QRectF(plot.left(), top, plot.width(), bottom - top),
                     Faint(i % 2 == 0 ? 0.04 : 0.09));
  }
  const QColor ink = Ink();
  const QColor trendColour = Accent(kGraphicContrast);
  painter.setPen(ink);
  painter.drawLine(plot.bottomLeft(), plot.bottomRight());
  for (const LegendMark& item : layout.legend) {
    if (item.mark == Mark::kTrend) {
      painter.setPen(QPen(trendColour, 2));
      painter.drawLine(item.centre - QPointF(8, 0), item.centre + QPointF(8, 0));
      continue;
    }
    painter.setPen(QPen(ink, 1.5));
    painter.setBrush(item.mark == Mark::kDisc ? QBrush(ink) : Qt::NoBrush);
    DrawMark(painter, item.mark == Mark::kSquare, item.centre);
  }
  PaintTexts(painter, layout.texts);

  // Years of exams put thousands of points on a few hundred pixels: the trend
  // is drawn through each pixel column's first, lowest, highest and last
  // point, and each mark is stamped from one of four pictures drawn once, so
  // that the part paints in milliseconds however long the record.
  std::vector<QPointF> line;
  line.reserve(exams_.size());
  for (const ExamPoint& p : exams_) line.push_back(MapToWidget(p.timeUtc, p.trend));
  QPainterPath trend;
  trend.addPolygon(ThroughEachColumn(line));
  painter.setPen(QPen(trendColour, 2));
  // drawPath also fills with the current brush, so a brush left set would colour the area enclosed
  // by the trend.
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(trend);

  // Made anew for each painting, since the palette and the screen's pixel ratio can change between
  // two.
  const MarkStamps stamps(ink, palette().color(QPalette::Base), devicePixelRatioF());
  for (const ExamPoint& p : exams_) {
    const QPixmap& stamp = stamps.For(p.sens == kRoumajiToKana, p.mode == kTimedExamMode);
    // drawPixmap places the top left corner, so the centre's offset of 6 is taken off to put the
    // mark itself on the point.
    painter.drawPixmap(MapToWidget(p.timeUtc, p.percent) - MarkStamps::Centre(), stamp);
  }
  if (hasFocus() && Current() >= 0) {
    const ExamPoint& p = exams_[static_cast<std::size_t>(Current())];
    const QPointF at = MapToWidget(p.timeUtc, p.percent);
    PaintFocus(painter, QRectF(at.x() - kMarkRadius - 2, at.y() - kMarkRadius - 2,
                               2 * kMarkRadius + 4, 2 * kMarkRadius + 4));
  }
}

}  // namespace torakuni
