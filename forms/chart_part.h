// SPDX-License-Identifier: MIT
#pragma once
// What every part of the progress window shares. A part is a widget of our
// own that only paints figures computed in core/progress: it lays out its
// texts and marks from its size, its font and the figures (one map from the
// figures to pixels per part) and paints that layout, nothing else. Each has
// items (points, kana, days, lines) that the mouse and the arrow keys reach;
// the item under the cursor gives the tooltip, and the current one is told
// through the accessibility interface as the part's description.

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "core/progress.h"

class QPainter;

namespace torakuni {

// A text a part paints: where it stands whole, in what font.
struct ChartText {
  QString text;
  QRectF box;  // the text's own extent, as its font measures it
  QFont font;
  int flags = Qt::AlignLeft | Qt::AlignVCenter;
};

// What the parts show: the record's figures and the alphabet the learner
// practises (kHiragana, kKatakana or kBothAlphabets).
struct ProgressView {
  const Progress& progress;
  std::int32_t alphabet;
};

class ChartPart : public QWidget {
  Q_OBJECT
 public:
  ChartPart(const QString& title, QWidget* parent);

  // Takes its figures from what the window shows.
  virtual void Show(const ProgressView& view) = 0;
  virtual int Count() const = 0;
  // What item `index` shows, in words: its tooltip and what is told of it.
  virtual QString ItemText(int index) const = 0;
  // The item under a point of the widget, or -1.
  virtual int ItemAt(QPointF pos) const = 0;
  // Every text the part paints at its present size, where it paints it.
  std::vector<ChartText> Texts() const;

  int Current() const { return current_; }
  void SetCurrent(int index);
  const QString& Title() const { return title_; }
  // Said when the part has nothing to show.
  void SetEmptyText(const QString& text);

 protected:
  // The texts of a part that has items.
  virtual std::vector<ChartText> ItemTexts() const = 0;
  // The item an arrow (or Home, End) leads to from `index`; `index` itself
  // when none.
  virtual int Step(int index, int key) const = 0;
  // The item first made current when the figures come: the latest one.
  virtual int DefaultItem() const { return Count() - 1; }
  void Reset();  // the figures changed: current item, layout and what is told
  // The size, the font or the figures changed: what was laid out is stale.
  virtual void Relayout() {}

  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // Starts a painting on the base colour; false, with the empty text
  // painted, when there is no item.
  bool PaintBase(QPainter& painter);
  void PaintTexts(QPainter& painter, const std::vector<ChartText>& texts) const;
  void PaintFocus(QPainter& painter, const QRectF& item);
  // Colours that read on the palette's base: text, faint fills, an accent.
  QColor Ink() const;
  QColor Faint(double share) const;
  QColor Accent(double ratio) const;
  // The size of the part's font in points, whichever way it was given.
  double PointSize() const;
  // The part's font at `share` of its size (never under 6 points).
  QFont Scaled(double share, bool bold = false) const;

 private:
  void Tell();
  QString title_;
  QString emptyText_;
  int current_ = -1;
};

// `text` in `font` placed in `area` as `flags` say, its box its own extent.
ChartText PlacedText(const QString& text, const QFont& font, const QRectF& area, int flags);

// The item an arrow, Home or End leads to among `count` items in a line:
// Left and Up go back one, Right and Down forward one, stopping at the ends.
int StepAlong(int index, int key, int count);

// `base` moved towards `tint` by `share` (0 to 1).
QColor Blend(const QColor& base, const QColor& tint, double share);

}  // namespace torakuni
