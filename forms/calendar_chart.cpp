// SPDX-License-Identifier: MIT
#include "forms/calendar_chart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <map>

#include "core/contrast.h"
#include "forms/french_text.h"
#include "platform/keyboard.h"

namespace torakuni {

namespace {

// Draws the practice calendar: a column for each week, a row for each weekday, month names above
// and the current run's sentence below. SetDays stores the data; LayOut turns it and the widget's
// size into squares and placed texts, which Laid keeps for painting, hit-testing and ItemTexts
// alike. The minimum size and the layout share Framed, RunHeight and DaysHeight, so a change to
// the spacing must keep them in step.
constexpr double kSpace = 4;
constexpr double kSmallestSide = 6;
const QString kWeekdayLetters[] = {QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("M"),
                                   QStringLiteral("J"), QStringLiteral("V"), QStringLiteral("S"),
                                   QStringLiteral("D")};

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CalendarChart::CalendarChart(QWidget* parent)
    : ChartPart(QStringLiteral("Calendrier des douze dernières semaines"), parent) {
  setObjectName(QStringLiteral("CalendarChart"));
}

QSize CalendarChart::minimumSizeHint() const {
  // Small enough for a small screen, and never so small that the days at
  // their smallest, the weekday letters and the run's sentence under them
  // would run into each other: a larger desktop font makes the part larger.
  const QSize floor(12 * 14 + 30, 7 * 14 + 80);
  const Frame frame = Framed();
  // The width is settled first because the height depends on it: a narrower part wraps the run's
  // sentence onto more lines.
  const double width =
      std::max<double>(floor.width(), frame.left + kSpace + kCalendarWeeks * kSmallestSide);
  const double height = frame.line + 2 + DaysHeight(kSmallestSide, frame.line) + 2 * kSpace +
                        RunHeight(width);
  return QSize(qCeil(width), qCeil(height)).expandedTo(floor);
}

// The left margin is the widest weekday letter plus a space on each side, measured in the current
// font.
CalendarChart::Frame CalendarChart::Framed() const {
  const QFontMetricsF metrics(font());
  Frame frame{metrics.height(), 0};
  for (const QString& letter : kWeekdayLetters)
    frame.left = std::max(frame.left, metrics.horizontalAdvance(letter));
  frame.left += 2 * kSpace;
  return frame;
}

// The height of 1e6 is only a bound that text will not reach, so the width alone decides the
// wrapping.
double CalendarChart::RunHeight(double width) const {
  // The run's sentence, on as many lines as the width needs.
  return QFontMetricsF(font())
      .boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignLeft | Qt::TextWordWrap, RunText())
      .height();
}

double CalendarChart::LetterOverhang(double side, double line) {
  // The weekday letters are centred on their rows: the first reaches above
  // the days and the last below them when the font is taller than a day.
  return std::max(0.0, (line - side) / 2);
}

// With days of 6 and a line of 16 the overhang is 5 at each end, so the height is 42 + 10 = 52.
double CalendarChart::DaysHeight(double side, double line) {
  return 7 * side + 2 * LetterOverhang(side, line);
}

void CalendarChart::Show(const ProgressView& view) {
  SetDays(view.progress.calendar, view.progress.busiestDay, view.progress.run);
}

// The three values belong together: Level measures the days against busiest_, and RunText reads
// run_.
void CalendarChart::SetDays(std::vector<CalendarDay> days, std::int64_t busiest, int run) {
  days_ = std::move(days);
  busiest_ = busiest;
  run_ = run;
  updateGeometry();  // the run's sentence may take another line
  Reset();
}

// Laid out on first need, then reused, so what is drawn and what the mouse hits come from the same
// rectangles. The reference is good only while layout_ keeps its value.
const CalendarChart::Layout& CalendarChart::Laid() const {
  if (!layout_) layout_ = LayOut();
  return *layout_;
}

// Each square is inset by 1 on every side, which leaves a gap of 2 between neighbours: a side of
// 14 draws 12.
QRectF CalendarChart::SquareAt(const Layout& layout, int week, int weekday) {
  return QRectF(layout.origin.x() + week * layout.side + 1,
                layout.origin.y() + weekday * layout.side + 1, layout.side - 2, layout.side - 2);
}

CalendarChart::Layout CalendarChart::LayOut() const {
  Layout layout;
  const QFont normal = font();
  const QFontMetricsF metrics(normal);
  const auto [line, left] = Framed();
  // The run's sentence below.
  const double runHeight = RunHeight(width());
  const double top = line + 2;
  const double rows = height() - top - runHeight - 2 * kSpace;  // what the days may take
  // The side obeys three limits: the width, seven rows of days, and the rows with their overhang,
  // which take 6 * side + line once the font is taller than a day. With rows = 106 and line = 16,
  // the second gives 15.1 and the third 15, and 6 * 15 + 16 fills 106 exactly. The smallest side
  // wins over all three.
  layout.side = std::max(kSmallestSide, std::min({(width() - left - kSpace) / kCalendarWeeks,
                                                  rows / 7, (rows - line) / 6}));
  layout.origin = QPointF(left, top + LetterOverhang(layout.side, line));

  // Every other row gets its letter: L, M, V and D.
  for (int weekday = 0; weekday < 7; weekday += 2) {
    layout.texts.push_back(PlacedText(kWeekdayLetters[weekday], normal,
                                      QRectF(0, layout.origin.y() + weekday * layout.side, left - kSpace,
                                             layout.side),
                                      Qt::AlignRight | Qt::AlignVCenter));
  }
  // A month's name above the week holding its first day (the first month's
  // above the first week). Where two would touch, a month without answers
  // gives way; one with answers slides left into the margin.
  struct Month {
    QString name;
    double at = 0;
    bool practised = false;
  };
  std::vector<Month> months;
  for (const CalendarDay& day : days_) {
    const CivilDate date = CivilFromDays(day.day);
    // The days must be in date order: a month's entry opens at its first day, and the days after
    // it count towards the last entry. Without the empty() test, a calendar starting in mid-month
    // would have no entry to mark.
    if (months.empty() || date.day == 1) {
      months.push_back(Month{Q(FrenchShortDate(day.day)).section(QLatin1Char(' '), 1),
                             layout.origin.x() + day.week * layout.side, false});
    }
    if (day.answers > 0) months.back().practised = true;
  }
  std::vector<ChartText> named;
  double limit = width();
  // Goes from right to left, with limit at the left edge of the last name kept. For a name at 40,
  // 30 wide, and a limit of 60, from is 60 - 4 - 30 = 26: it moves there if practised, and is
  // dropped if not.
  for (auto month = months.rbegin(); month != months.rend(); ++month) {
    const double w = metrics.horizontalAdvance(month->name) + 1;
    const double from = std::min(month->at, limit - kSpace - w);
    // limit < width() says that a name is already placed. Before that, a name is only pulled in
    // from the widget's right edge, which does not count as crowding, so it stays even without
    // answers.
    const bool crowded = from < month->at && limit < width();
    if (from < 0 || (crowded && !month->practised)) continue;
    named.push_back(PlacedText(month->name, normal, QRectF(from, 0, w, line),
                               Qt::AlignLeft | Qt::AlignBottom));
    // Only a name that was kept moves the limit; a dropped one leaves its room to the month before
    // it.
    limit = named.back().box.left();
  }
  // The names were gathered from right to left; the reverse iterators put them back in date order.
  layout.texts.insert(layout.texts.end(), named.rbegin(), named.rend());
  const double runTop = top + DaysHeight(layout.side, line) + kSpace;
  layout.texts.push_back(PlacedText(RunText(), normal,
                                    QRectF(0, runTop, width(), std::max(line, height() - runTop)),
                                    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap));
  return layout;
}

// The index is not checked here: callers must pass that of an existing day.
QRectF CalendarChart::DayRect(int index) const {
  const CalendarDay& day = days_[static_cast<std::size_t>(index)];
  return SquareAt(Laid(), day.week, day.weekday);
}

int CalendarChart::Level(int index) const {
  const std::int64_t answers = days_[static_cast<std::size_t>(index)].answers;
  if (answers <= 0 || busiest_ <= 0) return 0;
  // Rounds up, so a single answer already shows. With a busiest day of 10, 1 answer gives level 1,
  // 5 give 2, 6 give 3 and 10 give 4. The clamp holds the result at 4 should a day exceed
  // busiest_.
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
  // Returning here also keeps the percentage below from dividing by zero.
  if (day.answers == 0) return text + QStringLiteral("aucune réponse");
  return text + FrenchCount(day.answers, QStringLiteral("réponse"), QStringLiteral("réponses")) +
         QStringLiteral(", dont ") +
         FrenchCount(day.right, QStringLiteral("juste"), QStringLiteral("justes")) +
         QStringLiteral(" (") +
         FrenchPercent(static_cast<double>(day.right) / static_cast<double>(day.answers)) +
         QLatin1Char(')');
}

// The gaps between squares belong to no day, so a point there gives -1.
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
  // Counts on one entry per consecutive day, so a column is 7 entries: a week on from 10 is 17. A
  // step that would leave the calendar is refused, not shortened: a week back from 3 would be -4,
  // so the index stays 3.
  const int next = step ? index + step->rows + 7 * step->cols : index;
  return next >= 0 && next < Count() ? next : index;
}

std::vector<ChartText> CalendarChart::ItemTexts() const { return Laid().texts; }

void CalendarChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!PaintBase(painter)) return;
  const QColor strongest = Accent(kGraphicContrast);
  const QColor base = palette().color(QPalette::Base);
  for (int i = 0; i < Count(); ++i) {
    const int level = Level(i);
    if (level == 0) {
      painter.setPen(QPen(Faint(0.3), 1));
      // The brush has to be cleared because the painter keeps the one set for an earlier day.
      painter.setBrush(Qt::NoBrush);
    } else {
      painter.setPen(QPen(strongest, 1));
      // Each level adds a quarter of the accent colour, from 0.25 at level 1 to the full colour at
      // level 4.
      painter.setBrush(Blend(base, strongest, 0.25 * level));
    }
    painter.drawRect(DayRect(i));
  }
  PaintTexts(painter, Laid().texts);
  // Painted last so that no square or text covers the focus mark.
  if (hasFocus() && Current() >= 0) PaintFocus(painter, DayRect(Current()));
}

}  // namespace torakuni
