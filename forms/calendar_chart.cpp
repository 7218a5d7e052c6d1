// SPDX-License-Identifier: MIT
#include "forms/calendar_chart.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <map>

#include "core/contrast.h"
#include "forms/french_text.h"
#include "platform/keyboard.h"

namespace torakuni {

namespace {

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
  setMinimumSize(12 * 14 + 30, 7 * 14 + 80);
}

void CalendarChart::Show(const ProgressView& view) {
  SetDays(view.progress.calendar, view.progress.busiestDay, view.progress.run);
}

void CalendarChart::SetDays(std::vector<CalendarDay> days, std::int64_t busiest, int run) {
  days_ = std::move(days);
  busiest_ = busiest;
  run_ = run;
  Reset();
}

const CalendarChart::Layout& CalendarChart::Laid() const {
  if (!layout_) layout_ = LayOut();
  return *layout_;
}

QRectF CalendarChart::SquareAt(const Layout& layout, int week, int weekday) {
  return QRectF(layout.origin.x() + week * layout.side + 1,
                layout.origin.y() + weekday * layout.side + 1, layout.side - 2, layout.side - 2);
}

CalendarChart::Layout CalendarChart::LayOut() const {
  Layout layout;
  const QFont normal = font();
  const QFontMetricsF metrics(normal);
  const double line = metrics.height();
  double left = 0;
  for (const QString& letter : kWeekdayLetters) left = std::max(left, metrics.horizontalAdvance(letter));
  left += 2 * kSpace;
  // The run's sentence below, on as many lines as the width needs.
  const QRectF runArea(0, 0, width(), height());
  const double runHeight =
      metrics.boundingRect(runArea, Qt::AlignLeft | Qt::TextWordWrap, RunText()).height();
  const double top = line + 2;
  layout.side = std::max(kSmallestSide, std::min((width() - left - kSpace) / kCalendarWeeks,
                                                 (height() - top - runHeight - 2 * kSpace) / 7));
  layout.origin = QPointF(left, top);

  for (int weekday = 0; weekday < 7; weekday += 2) {
    layout.texts.push_back(PlacedText(kWeekdayLetters[weekday], normal,
                                      QRectF(0, top + weekday * layout.side, left - kSpace,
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
    if (months.empty() || date.day == 1) {
      months.push_back(Month{Q(FrenchShortDate(day.day)).section(QLatin1Char(' '), 1),
                             layout.origin.x() + day.week * layout.side, false});
    }
    if (day.answers > 0) months.back().practised = true;
  }
  std::vector<ChartText> named;
  double limit = width();
  for (auto month = months.rbegin(); month != months.rend(); ++month) {
    const double w = metrics.horizontalAdvance(month->name) + 1;
    const double from = std::min(month->at, limit - kSpace - w);
    const bool crowded = from < month->at && limit < width();
    if (from < 0 || (crowded && !month->practised)) continue;
    named.push_back(PlacedText(month->name, normal, QRectF(from, 0, w, line),
                               Qt::AlignLeft | Qt::AlignBottom));
    limit = named.back().box.left();
  }
  layout.texts.insert(layout.texts.end(), named.rbegin(), named.rend());
  const double runTop = layout.origin.y() + 7 * layout.side + kSpace;
  layout.texts.push_back(PlacedText(RunText(), normal,
                                    QRectF(0, runTop, width(), std::max(line, height() - runTop)),
                                    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap));
  return layout;
}

QRectF CalendarChart::DayRect(int index) const {
  const CalendarDay& day = days_[static_cast<std::size_t>(index)];
  return SquareAt(Laid(), day.week, day.weekday);
}

int CalendarChart::Level(int index) const {
  const std::int64_t answers = days_[static_cast<std::size_t>(index)].answers;
  if (answers <= 0 || busiest_ <= 0) return 0;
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
      painter.setBrush(Qt::NoBrush);
    } else {
      painter.setPen(QPen(strongest, 1));
      painter.setBrush(Blend(base, strongest, 0.25 * level));
    }
    painter.drawRect(DayRect(i));
  }
  PaintTexts(painter, Laid().texts);
  if (hasFocus() && Current() >= 0) PaintFocus(painter, DayRect(Current()));
}

}  // namespace torakuni
