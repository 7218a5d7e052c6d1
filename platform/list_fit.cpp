// SPDX-License-Identifier: MIT
#include "platform/list_fit.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QStyle>
#include <algorithm>

namespace torakuni {

namespace {

// The width the rows' text has inside the list.
int TextRoom(const QListWidget& list) {
  const QStyle* style = list.style();
  // Room around the text of an item, on each side.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
  // Row 0 stands for the height of every row, and an empty list gets no scroll bar. With 20 rows
  // of 18 pixels, 360 against a contents height of 300 takes the bar's width off the room.
  const int rowHeight = list.count() > 0 ? list.sizeHintForRow(0) : 0;
  const bool scrolls = rowHeight * list.count() > list.contentsRect().height();
  const int scrollBar = scrolls ? style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list) : 0;
  return list.contentsRect().width() - scrollBar - 2 * margin;
}

int WidestRow(const QListWidget& list) {
  const QFontMetrics metrics(list.font());
  // Stays 0 for an empty list, which then fits at the first size tried unless the room is
  // negative.
  int widest = 0;
  for (int row = 0; row < list.count(); ++row) {
    widest = std::max(widest, metrics.horizontalAdvance(list.item(row)->text()));
  }
  return widest;
}

}  // namespace

bool ListRowsFit(const QListWidget& list) { return WidestRow(list) <= TextRoom(list); }

int FitListRows(QListWidget* list, int pixels, int floorPixels) {
  QFont font = list->font();
  int size = pixels;
  for (; size >= floorPixels; --size) {
    font.setPixelSize(size);
    // Set before measuring, because ListRowsFit reads the font and the row height from the list
    // itself.
    list->setFont(font);
    if (ListRowsFit(*list)) break;
  }
  // True only when no size fitted: the loop left floorPixels - 1, or `pixels` itself if that was
  // already below the floor.
  if (size < floorPixels) {
    size = floorPixels;
    font.setPixelSize(size);
    list->setFont(font);
    // Such a row is given the list's width, in which its text is shortened.
    list->setTextElideMode(Qt::ElideMiddle);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QFontMetrics metrics(font);
    const int room = TextRoom(*list);
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    for (int row = 0; row < list->count(); ++row) {
      QListWidgetItem* item = list->item(row);
      if (metrics.horizontalAdvance(item->text()) <= room) continue;
      item->setToolTip(item->text());
      // Puts back the two margins TextRoom took off, so the row spans the contents width less any
      // scroll bar.
      item->setSizeHint(QSize(room + 2 * margin, list->sizeHintForRow(row)));
    }
  }
  return size;
}

}  // namespace torakuni
