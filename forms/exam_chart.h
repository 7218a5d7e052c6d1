// SPDX-License-Identifier: MIT
#pragma once
// The progress window's first part: the finished exams over time, each a
// mark at its score, with the trend and the results dialog's ranks as bands.

#include <optional>
#include <vector>

#include "forms/chart_part.h"

namespace torakuni {

class ExamChart : public ChartPart {
  Q_OBJECT
 public:
  explicit ExamChart(QWidget* parent);
  void Show(const ProgressView& view) override;
  void SetExams(std::vector<ExamPoint> exams);
  const std::vector<ExamPoint>& Exams() const { return exams_; }

  int Count() const override { return static_cast<int>(exams_.size()); }
  QString ItemText(int index) const override;
  int ItemAt(QPointF pos) const override;
  // Where a time and a percentage fall in the widget: the part's one map
  // from figures to pixels.
  QPointF MapToWidget(std::int64_t timeUtc, double percent) const;
  QRectF PlotRect() const;

 protected:
  std::vector<ChartText> ItemTexts() const override;
  int Step(int index, int key) const override;
  void paintEvent(QPaintEvent* event) override;
  void Relayout() override { layout_.reset(); }

 private:
  enum class Mark { kCircle, kDisc, kSquare, kTrend };
  struct LegendMark {
    Mark mark;
    QPointF centre;
  };
  // Where everything stands at the present size and font.
  struct Layout {
    QRectF plot;
    std::vector<ChartText> texts;
    std::vector<LegendMark> legend;
  };
  const Layout& Laid() const;
  QPointF Map(const QRectF& plot, std::int64_t timeUtc, double percent) const;
  Layout LayOut() const;
  std::vector<ExamPoint> exams_;
  std::int64_t first_ = 0;
  std::int64_t last_ = 0;
  mutable std::optional<Layout> layout_;
};

}  // namespace torakuni
