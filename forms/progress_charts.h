// SPDX-License-Identifier: MIT
#pragma once
// The progress window's four parts, each a widget of our own that only
// paints figures computed in core/progress: the exams over time, the 104 kana,
// the calendar and the totals. Each has items (points, kana, days, lines)
// that the mouse and the arrow keys reach; the item under the cursor gives
// the tooltip, and the current one is told through the accessibility
// interface as the part's description.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <vector>

#include "core/progress.h"
#include "forms/french_text.h"

namespace torakuni {

class ChartPart : public QWidget {
  Q_OBJECT
 public:
  ChartPart(const QString& title, QWidget* parent);

  virtual int Count() const = 0;
  // What item `index` shows, in words: its tooltip and what is told of it.
  virtual QString ItemText(int index) const = 0;
  // The item under a point of the widget, or -1.
  virtual int ItemAt(QPointF pos) const = 0;

  int Current() const { return current_; }
  void SetCurrent(int index);
  const QString& Title() const { return title_; }
  // Said when the part has nothing to show.
  void SetEmptyText(const QString& text);

 protected:
  // The item an arrow (or Home, End) leads to from `index`; `index` itself
  // when none.
  virtual int Step(int index, int key) const = 0;
  // The item first made current when the figures come: the latest one.
  virtual int DefaultItem() const { return Count() - 1; }
  void Reset();  // the figures changed: current item and what is told

  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // Paints the empty text and returns true when there is no item.
  bool PaintEmpty(QPainter& painter);
  void PaintFocus(QPainter& painter, const QRectF& item);
  // Colours that read on the palette's base: text, faint fills, an accent.
  QColor Ink() const;
  QColor Faint(double share) const;
  QColor Accent(double ratio) const;

 private:
  void Tell();
  QString title_;
  QString emptyText_;
  int current_ = -1;
};

// 1. The finished exams over time.
class ExamChart : public ChartPart {
  Q_OBJECT
 public:
  explicit ExamChart(QWidget* parent);
  void SetExams(std::vector<ExamPoint> exams);
  const std::vector<ExamPoint>& Exams() const { return exams_; }

  int Count() const override { return static_cast<int>(exams_.size()); }
  QString ItemText(int index) const override;
  int ItemAt(QPointF pos) const override;
  // Where a time and a percentage fall in the widget.
  QPointF MapToWidget(std::int64_t timeUtc, double percent) const;
  QRectF PlotRect() const;

 protected:
  int Step(int index, int key) const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void PaintBands(QPainter& painter, const QRectF& plot) const;
  void PaintAxes(QPainter& painter, const QRectF& plot) const;
  void PaintLegend(QPainter& painter) const;
  std::vector<ExamPoint> exams_;
  std::int64_t first_ = 0;
  std::int64_t last_ = 0;
};

// 2. The 104 kana, laid out as in the selection dialog.
class KanaChart : public ChartPart {
  Q_OBJECT
 public:
  explicit KanaChart(QWidget* parent);
  void SetKana(const std::array<std::array<KanaProgress, kCols>, kRows>& kana);

  int Count() const override { return static_cast<int>(cells_.size()); }
  QString ItemText(int index) const override;
  int ItemAt(QPointF pos) const override;
  QRectF CellRect(int row, int col) const;
  // The item of a cell (row, column from 0), or -1 when it has no kana.
  int IndexOf(int row, int col) const;
  const KanaProgress& KanaAt(int index) const;

 protected:
  int Step(int index, int key) const override;
  int DefaultItem() const override { return Count() > 0 ? 0 : -1; }
  void paintEvent(QPaintEvent* event) override;

 private:
  std::array<std::array<KanaProgress, kCols>, kRows> kana_{};
  std::vector<std::pair<int, int>> cells_;  // the cells with a kana, row by row
};

// 3. The last twelve weeks, one square a day, and the current run.
class CalendarChart : public ChartPart {
  Q_OBJECT
 public:
  explicit CalendarChart(QWidget* parent);
  void SetDays(std::vector<CalendarDay> days, std::int64_t busiest, int run);

  int Count() const override { return static_cast<int>(days_.size()); }
  QString ItemText(int index) const override;
  int ItemAt(QPointF pos) const override;
  QRectF DayRect(int index) const;
  // 0 for a day without answers, else 1 to 4 with the share of the busiest day.
  int Level(int index) const;
  QString RunText() const;

 protected:
  int Step(int index, int key) const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  double Side() const;
  std::vector<CalendarDay> days_;
  std::int64_t busiest_ = 0;
  int run_ = 0;
};

// 4. The totals, one line each.
class TotalsPart : public ChartPart {
  Q_OBJECT
 public:
  explicit TotalsPart(QWidget* parent);
  void SetTotals(const ProgressTotals& totals);

  int Count() const override { return static_cast<int>(lines_.size()); }
  QString ItemText(int index) const override;
  int ItemAt(QPointF pos) const override;

 protected:
  int Step(int index, int key) const override;
  int DefaultItem() const override { return Count() > 0 ? 0 : -1; }
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF LineRect(int index) const;
  std::vector<std::pair<QString, QString>> lines_;  // caption, value
};


}  // namespace torakuni
