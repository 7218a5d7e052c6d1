// SPDX-License-Identifier: MIT
#pragma once
// What a rich-text display really paints, and where: the laid-out glyphs in
// widget coordinates, and the ink of its grabbed picture.

#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVector>
#include <cstdlib>

#include "platform/richtext.h"

namespace torakuni::testing {

struct PaintedText {
  QString problem;       // empty when every check held
  int glyphs = 0;        // glyphs with a visible shape
  QRect glyphBounds;     // the union of their boxes, widget coordinates
};

// Checks the display's picture against its layout:
//  - every glyph's box lies inside the display's area (inside its frame);
//  - every glyph with a shape leaves ink inside its box;
//  - no ink lies outside the glyphs' boxes (nothing else is drawn, nothing
//    spills over);
//  - the glyphs with a shape are as many as the shown characters that are not
//    blanks (nothing of the text is left out).
// The display must be shown. Works at any device pixel ratio.
inline PaintedText CheckPaintedText(RichTextDisplay& display) {
  PaintedText result;
  const QImage picture = display.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const qreal ratio = picture.devicePixelRatio();
  const QRect area = display.contentsRect();
  const QRgb background = display.palette().color(QPalette::Base).rgb();
  const QPoint origin = display.DocumentOrigin();

  // The blanks of the text: Windows's font engine gives a space a box of one
  // pixel, so they are told by their glyphs, not by an empty box alone.
  QString blanks;
  for (const QChar c : display.PlainText()) {
    if (c.isSpace() && !blanks.contains(c)) blanks.append(c);
  }
  QVector<QRectF> boxes;
  for (QTextBlock block = display.document()->begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
      for (const QGlyphRun& run : layout->lineAt(i).glyphRuns()) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        QList<quint32> blankGlyphs = run.rawFont().glyphIndexesForString(blanks);
        blankGlyphs.removeAll(0);  // a blank the face lacks: its missing-glyph box shows
        for (qsizetype g = 0; g < indexes.size(); ++g) {
          const QRectF shape = run.rawFont().boundingRect(indexes[g]);
          if (shape.isEmpty() || blankGlyphs.contains(indexes[g])) continue;  // a blank
          boxes << shape.translated(positions[g] + layout->position() + QPointF(origin));
        }
      }
    }
  }
  result.glyphs = static_cast<int>(boxes.size());
  int shown = 0;
  for (const QChar c : display.PlainText()) shown += c.isSpace() ? 0 : 1;
  if (result.glyphs != shown) {
    result.problem = QStringLiteral("%1 glyphs for %2 characters").arg(result.glyphs).arg(shown);
    return result;
  }

  // Ink: a pixel clearly unlike the background.
  const auto ink = [&](int x, int y) {
    const QRgb p = picture.pixel(x, y);
    return std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
               std::abs(qBlue(p) - qBlue(background)) > 96;
  };
  // Device pixels of a box, one logical pixel of antialiasing around it.
  const auto devicePixels = [&](const QRectF& box) {
    const QRectF grown = box.adjusted(-1, -1, 1, 1);
    return QRect(QPoint(qFloor(grown.left() * ratio), qFloor(grown.top() * ratio)),
                 QPoint(qCeil(grown.right() * ratio) - 1, qCeil(grown.bottom() * ratio) - 1)) &
           picture.rect();
  };
  for (const QRectF& box : boxes) {
    result.glyphBounds |= box.toAlignedRect();
    if (!QRectF(area).contains(box)) {
      result.problem = QStringLiteral("a glyph at (%1, %2, %3 x %4) leaves the area")
                           .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height());
      return result;
    }
    const QRect pixels = devicePixels(box);
    bool inked = false;
    for (int y = pixels.top(); y <= pixels.bottom() && !inked; ++y) {
      for (int x = pixels.left(); x <= pixels.right() && !inked; ++x) inked = ink(x, y);
    }
    if (!inked) {
      result.problem = QStringLiteral("nothing drawn at (%1, %2)").arg(box.x()).arg(box.y());
      return result;
    }
  }
  QImage allowed(picture.size(), QImage::Format_Mono);
  allowed.fill(0);
  QVector<QRectF> drawn = boxes;
  // The corner mark, a small digit in the top left corner.
  if (!display.CornerMark().isEmpty()) drawn << QRectF(area.topLeft(), QSizeF(10, 12));
  for (const QRectF& box : drawn) {
    const QRect pixels = devicePixels(box);
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
      for (int x = pixels.left(); x <= pixels.right(); ++x) allowed.setPixel(x, y, 1);
    }
  }
  const QRect inside(QPoint(qCeil(area.left() * ratio), qCeil(area.top() * ratio)),
                     QPoint(qFloor((area.right() + 1) * ratio) - 1,
                            qFloor((area.bottom() + 1) * ratio) - 1));
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (ink(x, y) && allowed.pixelIndex(x, y) == 0) {
        result.problem = QStringLiteral("ink outside the glyphs at device pixel (%1, %2)").arg(x).arg(y);
        return result;
      }
    }
  }
  return result;
}

}  // namespace torakuni::testing
