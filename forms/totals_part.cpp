// SPDX-License-Identifier: MIT
#include "forms/totals_part.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <algorithm>

#include "forms/french_text.h"

namespace torakuni {

// Shows the learner's totals as lines of a caption with its value beneath. Show passes the totals
// to SetTotals, which rebuilds lines_; drawing, hit testing and keyboard steps then work from that
// list. LineRect is the one place that maps an index to pixels, so what is painted and what the
// pointer finds agree.
TotalsPart::TotalsPart(QWidget* parent) : ChartPart(QStringLiteral("Totaux"), parent) {
  setObjectName(QStringLiteral("TotalsPart"));
}

QSize TotalsPart::minimumSizeHint() const {
  // A line holds its caption and, under it, its value at least as large
  // (and bold):
  // a larger desktop font makes the part taller.
  const double texts = QFontMetricsF(font()).height() + QFontMetricsF(Scaled(1.0, true)).height();
  // Texts 37.2 high need 38 + 4 = 42, so 44 stands; texts 45.1 high need 46 + 4 = 50, and the line
  // grows to 50.
  const int line = std::max(kLineHeight, qCeil(texts) + 4);  // LineRect's margin
  return QSize(200, line * Lines());
}

void TotalsPart::Show(const ProgressView& view) { SetTotals(view.progress.totals); }

void TotalsPart::SetTotals(const ProgressTotals& totals) {
  lines_.clear();
  lines_.emplace_back(QStringLiteral("Réponses données"), FrenchNumber(totals.answers));
  // A dash stands for the share while there are no answers, which also avoids dividing by zero; 3
  // right out of 4 passes 0.75 on.
  lines_.emplace_back(QStringLiteral("Part de justes"),
                      totals.answers > 0 ? FrenchPercent(static_cast<double>(totals.right) /
                                                         static_cast<double>(totals.answers))
                                         : QStringLiteral("–"));
  lines_.emplace_back(QStringLiteral("Temps passé en quiz"),
                      QString::fromStdString(FrenchDuration(totals.quizSeconds)));
  lines_.emplace_back(QStringLiteral("Examens terminés"), FrenchNumber(totals.examsFinished));
  // Told apart once the learner has drawn: the line and its room come then.
  if (totals.written > 0) {
    lines_.emplace_back(QStringLiteral("Kanas écrits"),
                        FrenchNumber(totals.written) + QStringLiteral(" (") +
                            FrenchPercent(static_cast<double>(totals.writtenRight) /
                                          static_cast<double>(totals.written)) +
                            QStringLiteral(" justes)"));
  }
  // minimumSizeHint depends on the number of lines, so the layout has to ask for it again.
  updateGeometry();  // a line more or less
  Reset();
}

QString TotalsPart::ItemText(int index) const {
  // Any index outside the list, -1 for no item included, gives an empty text.
  if (index < 0 || index >= Count()) return {};
  const auto& [caption, value] = lines_[static_cast<std::size_t>(index)];
  return caption + QStringLiteral(" : ") + value;
}

QRectF TotalsPart::LineRect(int index) const {
  const double h = height() / static_cast<double>(Lines());
  return QRectF(4, index * h + 2, width() - 8, h - 4);
}

int TotalsPart::ItemAt(QPointF pos) const {
  // The 4 pixels between two neighbouring lines belong to neither, so a point there gives -1.
  for (int i = 0; i < Count(); ++i)
    if (LineRect(i).contains(pos)) return i;
  return -1;
}

int TotalsPart::Step(int index, int key) const { return StepAlong(index, key, Count()); }

std::vector<ChartText> TotalsPart::ItemTexts() const {
  // The values large, as large as each line leaves room for under its caption.
  const double room = LineRect(0).height() - QFontMetricsF(font()).height();
  // Shrinks the value's font by a tenth at a time until it fits, and gives up near the normal
  // size, for which minimumSizeHint keeps room.
  double share = 1.6;
  while (share > 1.0 && QFontMetricsF(Scaled(share, true)).height() > room) share -= 0.1;
  const QFont big = Scaled(share, true);
  std::vector<ChartText> texts;
  for (int i = 0; i < Count(); ++i) {
    const QRectF line = LineRect(i).adjusted(2, 0, -2, 0);
    const auto& [caption, value] = lines_[static_cast<std::size_t>(i)];
    // Caption and value share one rectangle, one held to its top and the other to its bottom; they
    // stay apart because the loop above took the caption's height off the room.
    texts.push_back(PlacedText(caption, font(), line, Qt::AlignLeft | Qt::AlignTop));
    texts.push_back(PlacedText(value, big, line, Qt::AlignLeft | Qt::AlignBottom));
  }
  return texts;
}

void TotalsPart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!PaintBase(painter)) return;
  PaintTexts(painter, ItemTexts());
  if (hasFocus() && Current() >= 0) PaintFocus(painter, LineRect(Current()));
}

}  // namespace torakuni
