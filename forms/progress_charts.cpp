// SPDX-License-Identifier: MIT
#include "forms/progress_charts.h"

#include <QAccessible>
#include <QDateTime>
#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/contrast.h"
#include "core/grade.h"
#include "core/kana_table.h"
#include "core/quiz_settings.h"
#include "forms/record_look.h"
#include "platform/keyboard.h"

namespace torakuni {

namespace {

// Drops any alpha: the contrast helpers work on opaque colours. QColor gives each channel as 0 to
// 255, so the casts lose nothing.
Rgb ToRgb(const QColor& colour) {
  return Rgb{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
             static_cast<std::uint8_t>(colour.blue())};
}
QColor ToColor(Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

// Moves each channel from `base` towards `tint`: a share of 0 gives `base`, 1 gives `tint`. The
// 0.5 makes the cast round to nearest: from 255 towards 0 with a share of 0.25, 191.25 + 0.5 is
// cut to 191. Shares are expected between 0 and 1, so that the channels stay in range.
QColor Blend(const QColor& base, const QColor& tint, double share) {
  const auto mix = [share](int a, int b) { return static_cast<int>(a + (b - a) * share + 0.5); };
  return QColor(mix(base.red(), tint.red()), mix(base.green(), tint.green()),
                mix(base.blue(), tint.blue()));
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString ModeName(std::int32_t mode) {
  return mode == kTimedExamMode ? QStringLiteral("examen chronométré") : QStringLiteral("examen");
}
QString SensName(std::int32_t sens) {
  return sens == kRoumajiToKana ? QStringLiteral("roumajis → kanas")
                                : QStringLiteral("kanas → roumajis");
}
QString AlphabetName(std::int32_t alphabet) {
  switch (alphabet) {
    case kHiragana:
      return QStringLiteral("hiragana");
    case kKatakana:
      return QStringLiteral("katakana");
    default:
      return QStringLiteral("hiragana et katakana");
  }
}

// "5. Epoque Edo" -> "Edo"
QString EraName(std::int32_t lowerBound) {
  const QString grade = Q(GradeText(lowerBound));
  const qsizetype space = grade.lastIndexOf(QLatin1Char(' '));
  return space < 0 ? grade : grade.mid(space + 1);
}

constexpr double kMarkRadius = 4.0;
// Wider than the mark itself, so that pointing just beside a mark still finds it.
constexpr double kHitRadius = 7.0;

// The item an arrow, Home or End leads to among `count` items in a line:
// Left and Up go back one, Right and Down forward one, stopping at the ends.
int StepAlong(int index, int key, int count) {
  // Without this, an empty line would call std::clamp with an upper bound of -1 below its lower
  // bound of 0, which is undefined.
  if (count <= 0) return index;
  if (key == Qt::Key_Home) return 0;
  if (key == Qt::Key_End) return count - 1;
  const std::optional<GridStep> step = ArrowStep(key);
  if (!step) return index;
  // Rows and columns can be added because the items form a single line. At index 0, Left gives -1,
  // which is clamped back to 0.
  return std::clamp(index + step->rows + step->cols, 0, count - 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// What every part shares

ChartPart::ChartPart(const QString& title, QWidget* parent) : QWidget(parent), title_(title) {
  // Focus comes by Tab as well as by click, which the arrow keys in keyPressEvent depend on.
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(title_);
  // No tracking is needed: tooltips arrive as events of their own in event(), and the current item
  // changes on a press, not on a move.
  setMouseTracking(false);
}

void ChartPart::SetEmptyText(const QString& text) {
  emptyText_ = text;
  update();
}

// Called by the parts' setters once their new data is in place, because Count(), DefaultItem() and
// ItemText() read that data. It also drops an index that may lie beyond the end of the new data;
// -1 stands for no item.
void ChartPart::Reset() {
  current_ = Count() > 0 ? DefaultItem() : -1;
  Tell();
  update();
}

void ChartPart::SetCurrent(int index) {
  // An index out of range or equal to the current one changes nothing and sends nothing. A Step()
  // that cannot move can therefore just return the index it was given.
  if (index < 0 || index >= Count() || index == current_) return;
  current_ = index;
  Tell();
  update();
}

void ChartPart::Tell() {
  const QString item = current_ >= 0 ? ItemText(current_) : emptyText_;
  // The name stays the part's; the description is the current item, and a
  // change of it is sent to assistive technologies as an event.
  setAccessibleDescription(item);
  // This explicit event goes out only from the part that has the focus. focusInEvent calls Tell()
  // too, so it is sent on arrival even when the current item is the same as before.
  if (hasFocus()) {
    QAccessibleEvent changed(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
  }
}

bool ChartPart::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // The tip is worked out from the point under the mouse, so one widget can give a different
    // text for each item it paints.
    const int index = ItemAt(help->pos());
    if (index >= 0) {
      QToolTip::showText(help->globalPos(), ItemText(index), this);
    } else {
      // Between items, a tip left from the last one is closed, and the event is ignored as Qt
      // expects of a widget with nothing to show there.
      QToolTip::hideText();
      event->ignore();
    }
    return true;
  }
  return QWidget::event(event);
}

void ChartPart::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
      // current_ is -1 when the part is empty, and Step() implementations use the index to look
      // into their data, so they must not be called then.
      if (current_ >= 0) SetCurrent(Step(current_, event->key()));
      // Accepted even when nothing moved, so that an arrow pressed at the end of a chart does not
      // travel on to the parent widget.
      event->accept();
      return;
    default:
      // The base class ignores keys it has no use for, which lets Escape, for one, reach the
      // dialog.
      QWidget::keyPressEvent(event);
  }
}

void ChartPart::mousePressEvent(QMouseEvent* event) {
  // Focus is asked for before the item changes, so that Tell(), called from SetCurrent(), can find
  // the part focused. A press between items takes the focus but keeps the current item.
  setFocus(Qt::MouseFocusReason);
  const int index = ItemAt(event->position());
  if (index >= 0) SetCurrent(index);
}

void ChartPart::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  Tell();
  // The focus ring is painted only while the part has the focus, so gaining it calls for a
  // repaint, as losing it does below.
  update();
}

void ChartPart::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

// Returns true when it has painted the message, and the caller must then stop, as its own drawing
// may count on at least one item. The background has to be filled beforehand.
bool ChartPart::PaintEmpty(QPainter& painter) {
  if (Count() > 0) return false;
  painter.setPen(Ink());
  painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
  // With no item to frame, the ring goes around the whole part, so that the keyboard user still
  // sees where the focus is.
  if (hasFocus()) PaintFocus(painter, QRectF(rect()).adjusted(1, 1, -1, -1));
  return true;
}

void ChartPart::PaintFocus(QPainter& painter, const QRectF& item) {
  // Saved and restored so that the caller's pen and brush survive the ring.
  painter.save();
  QPen pen(Accent(kGraphicContrast), 2);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // The ring's line runs 1.5 pixels outside the item and is 2 wide, so it covers 0.5 to 2.5 pixels
  // beyond the edge and leaves the item's own outline visible.
  painter.drawRect(item.adjusted(-1.5, -1.5, 1.5, 1.5));
  painter.restore();
}

// The palette's text colour, passed through ContrastingOn against the base colour that the charts
// fill their background with.
QColor ChartPart::Ink() const {
  const QColor base = palette().color(QPalette::Base);
  return ToColor(
      ContrastingOn(ToRgb(palette().color(QPalette::Text)), ToRgb(base), kReadableContrast));
}

// A share of 0 is the background and 1 the text colour, so faint shades follow light and dark
// palettes alike. No contrast ratio is applied here: use it for decoration, not for words.
QColor ChartPart::Faint(double share) const {
  return Blend(palette().color(QPalette::Base), palette().color(QPalette::Text), share);
}

QColor ChartPart::Accent(double ratio) const {
  return ToColor(ContrastingOn(ToRgb(palette().color(QPalette::Highlight)),
                               ToRgb(palette().color(QPalette::Base)), ratio));
}

// ---------------------------------------------------------------------------
// 1. Exams

ExamChart::ExamChart(QWidget* parent) : ChartPart(QStringLiteral("Examens"), parent) {
  setObjectName(QStringLiteral("ExamChart"));
  setMinimumSize(320, 180);
}

void ExamChart::SetExams(std::vector<ExamPoint> exams) {
  // The exams must come oldest first. Nothing is sorted here, yet the first and last entries give
  // the time range that MapToWidget() scales by, and the trend line is drawn in this order.
  exams_ = std::move(exams);
  first_ = exams_.empty() ? 0 : exams_.front().timeUtc;
  last_ = exams_.empty() ? 0 : exams_.back().timeUtc;
  Reset();
}

QRectF ExamChart::PlotRect() const {
  // Room for the percentages at the left, the rank names at the right, the legend above and the
  // dates below. At the minimum size of 320 by 180 the plot is 206 by 138. The floor of 10 keeps
  // its size positive in a smaller widget.
  constexpr double kLeft = 40, kRight = 74, kTop = 22, kBottom = 20;
  return QRectF(kLeft, kTop, std::max(10.0, width() - kLeft - kRight),
                std::max(10.0, height() - kTop - kBottom));
}

QPointF ExamChart::MapToWidget(std::int64_t timeUtc, double percent) const {
  // Pulled in by 6 pixels at each side so that the marks of the first and last exams do not cross
  // the plot's edges.
  const QRectF plot = PlotRect().adjusted(kMarkRadius + 2, 0, -kMarkRadius - 2, 0);
  const double span = static_cast<double>(last_ - first_);
  // A single exam, or several at the same second, gives a span of 0: they go in the centre instead
  // of dividing by zero. Otherwise, at the minimum width, the scale runs from 46 over 194 pixels,
  // and an exam halfway through the period lands at 143.
  const double x = span <= 0
                       ? plot.center().x()
                       : plot.left() + plot.width() * static_cast<double>(timeUtc - first_) / span;
  // Widget y grows downwards, so the percentage is taken off the bottom. At the minimum height, 50
  // gives 160 - 69 = 91.
  const double y = plot.bottom() - plot.height() * std::clamp(percent, 0.0, 100.0) / 100.0;
  return QPointF(x, y);
}

QString ExamChart::ItemText(int index) const {
  if (index < 0 || index >= Count()) return {};
  const ExamPoint& p = exams_[static_cast<std::size_t>(index)];
  const QString time =
      QDateTime::fromSecsSinceEpoch(p.timeUtc).toLocalTime().toString(QStringLiteral("HH:mm"));
  QString text = Q(FrenchLongDate(p.day)) + QStringLiteral(" à ") + time + QStringLiteral(" : ") +
                 ModeName(p.mode) + QStringLiteral(", ") + SensName(p.sens) + QStringLiteral(", ") +
                 AlphabetName(p.alphabet);
  text += QStringLiteral("\nScore : ") + QString::number(p.percent) + QStringLiteral("\u00a0% (") +
          FrenchCount(p.points, QStringLiteral("point"), QStringLiteral("points")) +
          QStringLiteral(" sur ") +
          FrenchCount(p.questions, QStringLiteral("question"), QStringLiteral("questions")) +
          QStringLiteral("), ") + Q(p.grade);
  // Early exams have fewer predecessors than the trend's window, so the text names the smaller
  // number: the first exam says 1, and the number grows by one per exam until it reaches
  // kTrendWindow.
  text +=
      QStringLiteral("\nTendance (moyenne des ") +
      QString::number(std::min<std::size_t>(static_cast<std::size_t>(index) + 1, kTrendWindow)) +
      QStringLiteral(" derniers examens) : ") + QString::number(p.trend, 'f', 0) +
      QStringLiteral("\u00a0%");
  return text;
}

int ExamChart::ItemAt(QPointF pos) const {
  int best = -1;
  // Distances are compared squared, which spares a square root per exam; the search starts at the
  // limit, 7 * 7 = 49, so anything farther is never taken.
  double bestDistance = kHitRadius * kHitRadius;
  for (int i = 0; i < Count(); ++i) {
    const ExamPoint& p = exams_[static_cast<std::size_t>(i)];
    const QPointF d = MapToWidget(p.timeUtc, p.percent) - pos;
    const double distance = d.x() * d.x() + d.y() * d.y();
    // With "or equal", the later of two marks at the same spot wins, which is also the one
    // paintEvent() draws on top.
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

void ExamChart::PaintBands(QPainter& painter, const QRectF& plot) const {
  // The results dialog's ranks as faint bands, named at the right.
  const std::vector<std::int32_t> bounds = GradeLowerBounds();
  QFont small = font();
  small.setPointSizeF(std::max(6.0, font().pointSizeF() * 0.8));
  painter.setFont(small);
  const double bandHeight = plot.height() * 7.0 / 100.0;
  // When a band of seven percent is too low for a line of text, every other rank is named instead.
  // At the minimum height such a band is only 9.66 pixels high.
  const bool everyName = bandHeight >= QFontMetricsF(small).height() * 0.9;
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    const double low = bounds[i];
    // Each band ends where the next begins and the last one runs to 100, so the bounds have to be
    // in ascending order.
    const double high = i + 1 < bounds.size() ? bounds[i + 1] : 100.0;
    // Only the y is used here; first_ merely serves as a valid time.
    const double top = MapToWidget(first_, high).y();
    const double bottom = MapToWidget(first_, low).y();
    const QRectF band(plot.left(), top, plot.width(), bottom - top);
    painter.fillRect(band, Faint(i % 2 == 0 ? 0.04 : 0.09));
    if (everyName || i % 2 == 0) {
      painter.setPen(Ink());
      // The text box reaches 20 pixels above and below the band, so that a name centred on a low
      // band is not cut off.
      painter.drawText(QRectF(plot.right() + 4, top - 20, 70, bottom - top + 40),
                       Qt::AlignLeft | Qt::AlignVCenter, EraName(bounds[i]));
    }
  }
  // The axes and the legend measure and draw with the painter's font, so the small one must not
  // stay set.
  painter.setFont(font());
}

void ExamChart::PaintAxes(QPainter& painter, const QRectF& plot) const {
  painter.setPen(Ink());
  for (int percent : {0, 50, 100}) {
    const double y = MapToWidget(first_, percent).y();
    painter.drawText(QRectF(0, y - 10, plot.left() - 4, 20), Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(percent) + QStringLiteral("\u00a0%"));
  }
  painter.drawLine(plot.bottomLeft(), plot.bottomRight());
  // Past this point index 0 is read, which needs at least one exam.
  if (exams_.empty()) return;
  // Dates under the first, the middle and the last exam when there is room.
  std::vector<std::size_t> shown{0};
  // The middle is taken by count, not by date: five exams give indices 0, 2 and 4, two give 0 and
  // 1, and one gives 0 alone, so no date is listed twice.
  if (exams_.size() > 2) shown.push_back(exams_.size() / 2);
  if (exams_.size() > 1) shown.push_back(exams_.size() - 1);
  double lastRight = -1e9;
  for (std::size_t i : shown) {
    const double x = MapToWidget(exams_[i].timeUtc, 0).x();
    const QString text = Q(FrenchShortDate(exams_[i].day));
    const double w = painter.fontMetrics().horizontalAdvance(text) + 6.0;
    // Centred under its exam, then pushed inwards if it would stick out of the widget at either
    // side.
    const double left = std::clamp(x - w / 2, 0.0, width() - w);
    // A date that would run into the one before is left out. The 6 pixels added to each width keep
    // neighbouring dates apart.
    if (left < lastRight) continue;
    painter.drawText(QRectF(left, plot.bottom() + 2, w, 18), Qt::AlignCenter, text);
    lastRight = left + w;
  }
}

void ExamChart::PaintLegend(QPainter& painter) const {
  const QColor ink = Ink();
  painter.setPen(QPen(ink, 1.5));
  // x is a running position that each call of `item` moves on, so the order of the calls is the
  // order from left to right.
  double x = PlotRect().left();
  const double y = 10;
  const auto item = [&](bool filled, bool square, const QString& text) {
    painter.setBrush(filled ? QBrush(ink) : Qt::NoBrush);
    const QRectF mark(x, y - kMarkRadius, 2 * kMarkRadius, 2 * kMarkRadius);
    square ? painter.drawRect(mark) : painter.drawEllipse(mark);
    x += 2 * kMarkRadius + 4;
    const double w = painter.fontMetrics().horizontalAdvance(text) + 12.0;
    painter.drawText(QRectF(x, 0, w, 20), Qt::AlignLeft | Qt::AlignVCenter, text);
    x += w;
  };
  item(false, false, QStringLiteral("examen"));
  item(true, false, QStringLiteral("chronométré"));
  item(false, true, QStringLiteral("roumajis → kanas (carré)"));
  painter.setPen(QPen(Accent(kGraphicContrast), 2));
  painter.drawLine(QPointF(x, y), QPointF(x + 16, y));
  painter.setPen(ink);
  painter.drawText(QRectF(x + 20, 0, 120, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("tendance"));
}

namespace {

// A line through `points` (left to right) that keeps, of the points falling
// in one pixel column, the first, the lowest, the highest and the last, in
// their order: drawn, it covers the same pixels as the whole line.
QPolygonF ThroughEachColumn(const std::vector<QPointF>& points) {
  QPolygonF kept;
  std::size_t first = 0;
  while (first < points.size()) {
    const double column = std::floor(points[first].x());
    std::size_t end = first, low = first, high = first;
    // The point at `first` matches its own column, so `end` moves at least one on: the outer loop
    // advances and end - 1 is a valid index. Points must come with x never decreasing, or a column
    // would be split into several groups.
    for (; end < points.size() && std::floor(points[end].x()) == column; ++end) {
      // `low` is the smallest y, which is the highest point on screen. The strict comparisons keep
      // the first of equal points.
      if (points[end].y() < points[low].y()) low = end;
      if (points[end].y() > points[high].y()) high = end;
    }
    // Taking the smaller index first keeps the points in drawing order. For y values 5, 6, 9, 2,
    // 4, 3 in one column, low is index 3 and high index 2, so indices 0, 2, 3 and 5 are kept.
    // Where these roles fall on one point, the check against the last kept point drops the repeat.
    for (const std::size_t i : {first, std::min(low, high), std::max(low, high), end - 1})
      if (kept.isEmpty() || kept.back() != points[i]) kept << points[i];
    first = end;
  }
  return kept;
}

// An exam's mark (a square for roumaji to kana, a circle for kana to roumaji;
// filled for a timed exam), drawn once per painting into a small picture.
class MarkStamps {
 public:
  // Colours and pixel ratio are fixed here, so the stamps are to be made anew for each painting to
  // follow a changed palette or screen. An unfilled mark is filled with the base colour rather
  // than left hollow, and so covers the trend line beneath it.
  MarkStamps(const QColor& ink, const QColor& base, qreal ratio) {
    for (int square = 0; square < 2; ++square)
      for (int filled = 0; filled < 2; ++filled)
        stamps_[square][filled] = Draw(square != 0, filled ? ink : base, ink, ratio);
  }
  const QPixmap& For(bool square, bool filled) const { return stamps_[square][filled]; }
  // The mark's centre in its picture, in widget pixels.
  static QPointF Centre() { return {kSide / 2.0, kSide / 2.0}; }

 private:
  // Comes to 12, with the centre at 6: the mark's 8 pixels plus 2 on each side, enough for the
  // outer half of the 1.5 pixel pen.
  static constexpr int kSide = static_cast<int>(2 * kMarkRadius) + 4;  // with the pen's width
  static QPixmap Draw(bool square, const QColor& fill, const QColor& ink, qreal ratio) {
    // Sized in device pixels: a ratio of 2 makes a picture of 24 by 24. Setting the ratio before
    // the painter opens lets the drawing below use widget pixels and stay sharp.
    QPixmap stamp(QSize(kSide, kSide) * ratio);
    stamp.setDevicePixelRatio(ratio);
    // A new QPixmap holds undefined pixels, so it must be cleared before anything is drawn.
    stamp.fill(Qt::transparent);
    QPainter painter(&stamp);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1.5));
    painter.setBrush(fill);
    const QRectF mark(Centre().x() - kMarkRadius, Centre().y() - kMarkRadius, 2 * kMarkRadius,
                      2 * kMarkRadius);
    square ? painter.drawRect(mark) : painter.drawEllipse(mark);
    return stamp;
  }
  QPixmap stamps_[2][2];
};

}  // namespace

// Painted from back to front: bands, axes and legend, trend line, marks, then the focus ring, so
// that the marks stay readable over the line.
void ExamChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  if (PaintEmpty(painter)) return;
  const QRectF plot = PlotRect();
  PaintBands(painter, plot);
  PaintAxes(painter, plot);
  PaintLegend(painter);

  // Years of exams put thousands of points on a few hundred pixels: the trend
  // is drawn through each pixel column's first, lowest, highest and last
  // point, and each mark is stamped from one of four pictures drawn once, so
  // that the part paints in milliseconds however long the record.
  std::vector<QPointF> line;
  line.reserve(exams_.size());
  for (const ExamPoint& p : exams_) line.push_back(MapToWidget(p.timeUtc, p.trend));
  QPainterPath trend;
  trend.addPolygon(ThroughEachColumn(line));
  painter.setPen(QPen(Accent(kGraphicContrast), 2));
  // drawPath() also fills, and a brush would colour the area between the trend line and the
  // straight line joining its ends.
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(trend);

  const MarkStamps stamps(Ink(), palette().color(QPalette::Base), devicePixelRatioF());
  for (const ExamPoint& p : exams_) {
    const QPixmap& stamp = stamps.For(p.sens == kRoumajiToKana, p.mode == kTimedExamMode);
    // drawPixmap() takes the top left corner, so the stamp is moved back by its centre to sit on
    // the exam's point.
    painter.drawPixmap(MapToWidget(p.timeUtc, p.percent) - MarkStamps::Centre(), stamp);
  }
  if (hasFocus() && Current() >= 0) {
    const ExamPoint& p = exams_[static_cast<std::size_t>(Current())];
    const QPointF at = MapToWidget(p.timeUtc, p.percent);
    PaintFocus(painter, QRectF(at.x() - kMarkRadius - 2, at.y() - kMarkRadius - 2,
                               2 * kMarkRadius + 4, 2 * kMarkRadius + 4));
  }
}

// ---------------------------------------------------------------------------
// 2. The 104 kana

namespace {
constexpr int kUpperRows = 11;   // rows 0-10 above the gap, as in the selection dialog
constexpr int kLeftColumns = 5;  // columns 0-4 left of the gap
constexpr double kGap = 6;
}  // namespace

KanaChart::KanaChart(QWidget* parent) : ChartPart(QStringLiteral("Les 104 kanas"), parent) {
  setObjectName(QStringLiteral("KanaChart"));
  setMinimumSize(8 * 30 + 10, 16 * 16 + 10);
  // The grid is filled only to learn which cells hold a kana. Scanning row by row puts cells_ in
  // reading order, and that order is what an item's index means throughout this part. SetKana()
  // changes the figures, never the cells.
  KanaGrid grid;
  FillKanaTexts(grid);
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col)
      if (CellAt(grid, row, col).HasKana()) cells_.emplace_back(row, col);
}

void KanaChart::SetKana(const std::array<std::array<KanaProgress, kCols>, kRows>& kana) {
  kana_ = kana;
  Reset();
}

const KanaProgress& KanaChart::KanaAt(int index) const {
  // The index is not checked: callers pass one that is within cells_.
  const auto& [row, col] = cells_[static_cast<std::size_t>(index)];
  return kana_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

QRectF KanaChart::CellRect(int row, int col) const {
  // The outer margin and the gap are taken off before the width is shared out. Columns from
  // kLeftColumns on are then moved right by the gap, and rows from kUpperRows on are moved down in
  // the same way.
  const double w = (width() - 2.0 - kGap) / kCols;
  const double h = (height() - 2.0 - kGap) / kRows;
  const double x = 1 + col * w + (col >= kLeftColumns ? kGap : 0);
  const double y = 1 + row * h + (row >= kUpperRows ? kGap : 0);
  // One pixel off each side leaves 2 between neighbours; a point there belongs to no cell.
  return QRectF(x + 1, y + 1, w - 2, h - 2);
}

int KanaChart::IndexOf(int row, int col) const {
  const auto found = std::find(cells_.begin(), cells_.end(), std::make_pair(row, col));
  return found == cells_.end() ? -1 : static_cast<int>(found - cells_.begin());
}

QString KanaChart::ItemText(int index) const {
  if (index < 0 || index >= Count()) return {};
  const auto& [row, col] = cells_[static_cast<std::size_t>(index)];
  const KanaProgress& k = KanaAt(index);
  QString text = Q(SelectionCaption(row, col)) + QStringLiteral(" : ");
  // Without answers there is no share to report, so the text ends here.
  if (k.answers == 0) return text + QStringLiteral("aucune réponse enregistrée");
  text += FrenchCount(k.answers, QStringLiteral("réponse"), QStringLiteral("réponses"));
  text += k.wrong == 0 ? QStringLiteral(", aucune fausse")
                       : QStringLiteral(", dont ") +
                             FrenchCount(k.wrong, QStringLiteral("fausse"), QStringLiteral("fausses"));
  if (k.accuracy) {
    text += QStringLiteral("\nDernières réponses : ") + FrenchPercent(*k.accuracy) +
            QStringLiteral(" justes");
  }
  switch (k.change) {
    case KanaChange::kBetter:
      // Whoever fills in the figures must set accuracyBefore whenever the change is kBetter or
      // kWorse: it is read here, and in the next case, without a check.
      text += QStringLiteral("\nEn progrès : ") + FrenchPercent(*k.accuracyBefore) +
              QStringLiteral(" il y a deux semaines");
      break;
    case KanaChange::kWorse:
      text += QStringLiteral("\nEn recul : ") + FrenchPercent(*k.accuracyBefore) +
              QStringLiteral(" il y a deux semaines");
      break;
    case KanaChange::kSame:
      text += QStringLiteral("\nComme il y a deux semaines");
      break;
    case KanaChange::kNew:
      text += QStringLiteral("\nNouveau depuis deux semaines");
      break;
    case KanaChange::kNone:
      break;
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
  // `auto` without a reference copies the pair, so walking over the grid leaves cells_ untouched.
  auto [row, col] = cells_[static_cast<std::size_t>(index)];
  // Across the empty cells of the grid, to the next kana that way.
  for (row += step->rows, col += step->cols; row >= 0 && row < kRows && col >= 0 && col < kCols;
       row += step->rows, col += step->cols) {
    const int next = IndexOf(row, col);
    if (next >= 0) return next;
  }
  // No kana lies that way before the edge: the same index comes back, and SetCurrent() takes it as
  // no move.
  return index;
}

void KanaChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  const QColor ink = Ink();
  QPalette window = palette();
  for (int i = 0; i < Count(); ++i) {
    const auto& [row, col] = cells_[static_cast<std::size_t>(i)];
    const QRectF cell = CellRect(row, col);
    const KanaProgress& k = KanaAt(i);
    // The selection grid's scale, on the same window colour.
    if (k.accuracy) painter.fillRect(cell, RecordTint(*k.accuracy, window));
    painter.setPen(QPen(Faint(0.35), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cell);
    painter.setPen(ink);
    // The 8 pixels kept free at the right are the triangle's place.
    painter.drawText(cell.adjusted(3, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     Q(SelectionCaption(row, col)));
    if (k.change == KanaChange::kBetter || k.change == KanaChange::kWorse) {
      // A small triangle in the corner: up when better, down when worse.
      const double s = std::min(6.0, cell.height() / 2.5);
      const double x = cell.right() - s - 2;
      const double top = cell.top() + (cell.height() - s) / 2;
      QPolygonF mark;
      if (k.change == KanaChange::kBetter) {
        // y grows downwards, so the base lies at top + s and the tip at `top`.
        mark << QPointF(x, top + s) << QPointF(x + s, top + s) << QPointF(x + s / 2, top);
      } else {
        mark << QPointF(x, top) << QPointF(x + s, top) << QPointF(x + s / 2, top + s);
      }
      painter.setBrush(ink);
      // The pen and brush set for the triangle do no harm to the next cell, which sets its own
      // before drawing.
      painter.setPen(Qt::NoPen);
      painter.drawPolygon(mark);
    }
  }
  if (hasFocus() && Current() >= 0) {
    const auto& [row, col] = cells_[static_cast<std::size_t>(Current())];
    PaintFocus(painter, CellRect(row, col));
  }
}

// ---------------------------------------------------------------------------
// 3. Calendar

namespace {
constexpr double kCalendarLeft = 22;
constexpr double kCalendarTop = 18;
constexpr double kRunLine = 22;
const QString kWeekdayLetters[] = {QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("M"),
                                   QStringLiteral("J"), QStringLiteral("V"), QStringLiteral("S"),
                                   QStringLiteral("D")};
}  // namespace

CalendarChart::CalendarChart(QWidget* parent)
    : ChartPart(QStringLiteral("Calendrier des douze dernières semaines"), parent) {
  setObjectName(QStringLiteral("CalendarChart"));
  // 194 by 142 pixels. At that height Side() has (142 - 18 - 22 - 4) / 7 = 14 pixels to give each
  // day.
  setMinimumSize(static_cast<int>(kCalendarLeft) + 12 * 14 + 4,
                 static_cast<int>(kCalendarTop + kRunLine) + 7 * 14 + 4);
}

void CalendarChart::SetDays(std::vector<CalendarDay> days, std::int64_t busiest, int run) {
  // The days are expected oldest first and without holes, since Step() takes seven places in the
  // list for a week. Reset() comes last because the item's text is read from the new days.
  days_ = std::move(days);
  busiest_ = busiest;
  run_ = run;
  Reset();
}

double CalendarChart::Side() const {
  const double w = (width() - kCalendarLeft - 4) / kCalendarWeeks;
  const double h = (height() - kCalendarTop - kRunLine - 4) / 7;
  // The smaller of the two keeps the days square and the whole grid within the widget; below 6
  // pixels they would no longer be readable.
  return std::max(6.0, std::min(w, h));
}

QRectF CalendarChart::DayRect(int index) const {
  const CalendarDay& day = days_[static_cast<std::size_t>(index)];
  const double side = Side();
  return QRectF(kCalendarLeft + day.week * side + 1, kCalendarTop + day.weekday * side + 1,
                side - 2, side - 2);
}

int CalendarChart::Level(int index) const {
  const std::int64_t answers = days_[static_cast<std::size_t>(index)].answers;
  // Also keeps the division below from meeting a busiest day of 0.
  if (answers <= 0 || busiest_ <= 0) return 0;
  // Quarters of the busiest day, rounded up so that even one answer shows. With a busiest day of
  // 10, 1 answer gives 13 / 10 = 1, 3 give 21 / 10 = 2 and 10 give 49 / 10 = 4. The clamp holds a
  // day above `busiest_` at 4.
  return static_cast<int>(std::clamp<std::int64_t>((answers * 4 + busiest_ - 1) / busiest_, 1, 4));
}

QString CalendarChart::RunText() const {
  if (run_ == 0)
    return QStringLiteral("Pas de série en cours : un quiz aujourd'hui en commence une");
  return QStringLiteral("Série en cours : ") +
         FrenchCount(run_, QStringLiteral("jour"), QStringLiteral("jours d'affilée"));
}

QString CalendarChart::ItemText(int index) const {
  if (index < 0 || index >= Count()) return {};
  const CalendarDay& day = days_[static_cast<std::size_t>(index)];
  QString text = Q(FrenchLongDate(day.day)) + QStringLiteral(" : ");
  // Returning here also keeps the share below from dividing by zero.
  if (day.answers == 0) return text + QStringLiteral("aucune réponse");
  return text + FrenchCount(day.answers, QStringLiteral("réponse"), QStringLiteral("réponses")) +
         QStringLiteral(", dont ") +
         FrenchCount(day.right, QStringLiteral("juste"), QStringLiteral("justes")) +
         QStringLiteral(" (") +
         FrenchPercent(static_cast<double>(day.right) / static_cast<double>(day.answers)) +
         QLatin1Char(')');
}

int CalendarChart::ItemAt(QPointF pos) const {
  for (int i = 0; i < Count(); ++i)
    if (DayRect(i).contains(pos)) return i;
  return -1;
}

int CalendarChart::Step(int index, int key) const {
  if (key == Qt::Key_Home) return 0;
  if (key == Qt::Key_End) return Count() - 1;
  // A column a week: Up and Down go a day, Left and Right a week.
  const std::optional<GridStep> step = ArrowStep(key);
  const int next = step ? index + step->rows + 7 * step->cols : index;
  // A move off either end is refused rather than clamped, because clamping would land on another
  // weekday: Left from index 3 gives -4, so the item stays at 3.
  return next >= 0 && next < Count() ? next : index;
}

void CalendarChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  if (PaintEmpty(painter)) return;
  const QColor ink = Ink();
  const double side = Side();
  painter.setPen(ink);
  // Every other row is lettered, L, M, V and D, to leave air between the letters when the squares
  // are small.
  for (int weekday = 0; weekday < 7; weekday += 2) {
    painter.drawText(QRectF(0, kCalendarTop + weekday * side, kCalendarLeft - 4, side),
                     Qt::AlignRight | Qt::AlignVCenter, kWeekdayLetters[weekday]);
  }
  // The month's name above the week holding its first day (or the first week).
  double lastRight = -1e9;
  for (int i = 0; i < Count(); ++i) {
    const CalendarDay& day = days_[static_cast<std::size_t>(i)];
    const CivilDate date = CivilFromDays(day.day);
    if (i != 0 && date.day != 1) continue;
    // Keeps what follows the first space of the short date, dropping the day's number.
    const QString month = Q(FrenchShortDate(day.day)).section(QLatin1Char(' '), 1);
    const double x = kCalendarLeft + day.week * side;
    // A name that would run into the previous one is skipped. This happens when the calendar opens
    // near the end of a month and the next month begins a column or so later.
    if (x < lastRight) continue;
    painter.drawText(QRectF(x, 0, 60, kCalendarTop - 2), Qt::AlignLeft | Qt::AlignBottom, month);
    lastRight = x + painter.fontMetrics().horizontalAdvance(month) + 6;
  }
  const QColor strongest = Accent(kGraphicContrast);
  const QColor base = palette().color(QPalette::Base);
  for (int i = 0; i < Count(); ++i) {
    const QRectF square = DayRect(i);
    const int level = Level(i);
    if (level == 0) {
      painter.setPen(QPen(Faint(0.3), 1));
      painter.setBrush(Qt::NoBrush);
    } else {
      painter.setPen(QPen(strongest, 1));
      // Levels 1 to 4 become shares of 0.25, 0.5, 0.75 and 1 of the accent colour. The outline is
      // in the full accent, so a light day still stands out from an empty one.
      painter.setBrush(Blend(base, strongest, 0.25 * level));
    }
    painter.drawRect(square);
  }
  // The squares leave their own pen set, so the ink has to be put back for the text.
  painter.setPen(ink);
  painter.drawText(QRectF(0, kCalendarTop + 7 * side + 2, width(), kRunLine),
                   Qt::AlignLeft | Qt::AlignVCenter, RunText());
  if (hasFocus() && Current() >= 0) PaintFocus(painter, DayRect(Current()));
}

// ---------------------------------------------------------------------------
// 4. Totals

TotalsPart::TotalsPart(QWidget* parent) : ChartPart(QStringLiteral("Totaux"), parent) {
  setObjectName(QStringLiteral("TotalsPart"));
  setMinimumSize(200, 4 * 40);
}

void TotalsPart::SetTotals(const ProgressTotals& totals) {
  // The four lines are rebuilt each time, and LineRect() counts on there being exactly four: a
  // line added here needs its divisor and the minimum height changed too.
  lines_.clear();
  lines_.emplace_back(QStringLiteral("Réponses données"), FrenchNumber(totals.answers));
  // Without answers there is no share to compute; the dash stands in and the division by zero is
  // avoided.
  lines_.emplace_back(QStringLiteral("Part de justes"),
                      totals.answers > 0 ? FrenchPercent(static_cast<double>(totals.right) /
                                                         static_cast<double>(totals.answers))
                                         : QStringLiteral("–"));
  lines_.emplace_back(QStringLiteral("Temps passé en quiz"), Q(FrenchDuration(totals.quizSeconds)));
  lines_.emplace_back(QStringLiteral("Examens terminés"), FrenchNumber(totals.examsFinished));
  Reset();
}

QString TotalsPart::ItemText(int index) const {
  if (index < 0 || index >= Count()) return {};
  const auto& [caption, value] = lines_[static_cast<std::size_t>(index)];
  return caption + QStringLiteral(" : ") + value;
}

QRectF TotalsPart::LineRect(int index) const {
  // At the minimum height of 160 each line gets 40 pixels, of which the rectangle takes 36,
  // leaving 4 between lines for the focus ring.
  const double h = height() / 4.0;
  return QRectF(4, index * h + 2, width() - 8, h - 4);
}

int TotalsPart::ItemAt(QPointF pos) const {
  for (int i = 0; i < Count(); ++i)
    if (LineRect(i).contains(pos)) return i;
  return -1;
}

// The lines form a single column, yet Left and Right move as well, in the same way as Up and Down.
int TotalsPart::Step(int index, int key) const { return StepAlong(index, key, Count()); }

void TotalsPart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  const QColor ink = Ink();
  QFont big = font();
  big.setPointSizeF(font().pointSizeF() * 1.6);
  big.setBold(true);
  for (int i = 0; i < Count(); ++i) {
    const QRectF line = LineRect(i);
    const auto& [caption, value] = lines_[static_cast<std::size_t>(i)];
    painter.setPen(ink);
    painter.setFont(font());
    // The caption and the value share one rectangle, the first held to its top and the second to
    // its bottom, so the line's height is what keeps them apart.
    painter.drawText(line, Qt::AlignLeft | Qt::AlignTop, caption);
    painter.setFont(big);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignBottom, value);
  }
  painter.setFont(font());
  if (hasFocus() && Current() >= 0) PaintFocus(painter, LineRect(Current()));
}

}  // namespace torakuni
