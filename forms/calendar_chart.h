// SPDX-License-Identifier: MIT
#pragma once
// The progress window's third part: the last twelve weeks, one square a day
// shaded by its answers, and the current run of days practised.

#include <optional>
#include <vector>

#include "forms/chart_part.h"

namespace torakuni {

class CalendarChart : public ChartPart {
  Q_OBJECT
 public:
  explicit CalendarChart(QWidget* parent);
  void Show(const ProgressView& view) override;
  QSize minimumSizeHint() const override;
  void SetDays(std::vector<CalendarDay> days, std::int64_t busiest, int run);

  int Count() const override { return static_cast<int>(days_.size()); }
  QString ItemText(int index) const override;
  int ItemAt(QPointF pos) const override;
  // The part's map: where a day's square stands.
  QRectF DayRect(int index) const;
  // 0 for a day without answers, else 1 to 4 with the share of the busiest day.
  int Level(int index) const;
  QString RunText() const;

 protected:
  std::vector<ChartText> ItemTexts() const override;
  int Step(int index, int key) const override;
  void paintEvent(QPaintEvent* event) override;
  void Relayout() override { layout_.reset(); }

 private:
  // The squares' grid at the present size and font, and the texts around it.
  struct Layout {
    QPointF origin;  // the top left corner of the first week's Monday
    double side = 0;
    std::vector<ChartText> texts;
  };
  // The weekday letters' column and the height of a line, from the font.
  struct Frame {
    double line;
    double left;
  };
  Frame Framed() const;
  // The height of the run's sentence wrapped to `width`.
  double RunHeight(double width) const;
  // How far the weekday letters reach beyond the days, above and below; the
  // height the seven rows of days take with their letters.
  static double LetterOverhang(double side, double line);
  static double DaysHeight(double side, double line);
  const Layout& Laid() const;
  Layout LayOut() const;
  static QRectF SquareAt(const Layout& layout, int week, int weekday);
  std::vector<CalendarDay> days_;
  std::int64_t busiest_ = 0;
  int run_ = 0;
  mutable std::optional<Layout> layout_;
};

}  // namespace torakuni
