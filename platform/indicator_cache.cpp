// SPDX-License-Identifier: MIT
#include "platform/indicator_cache.h"

#include <QApplication>
#include <QHashFunctions>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <cstddef>
#include <optional>

namespace torakuni {

namespace {

// Room around the indicator's rectangle, for a style that draws past it.
constexpr int kMargin = 2;

// The colours an indicator may be drawn with, folded into a number; nothing
// when a brush is more than a colour (a gradient or a texture), which is then
// drawn as it is. Two palettes of the same colours (every tinted box of the
// selection grid has a palette of its own) share their pictures.
std::optional<std::size_t> ColourKey(const QPalette& palette) {
  std::size_t key = qHash(static_cast<int>(palette.currentColorGroup()));
  for (int role = 0; role < QPalette::NColorRoles; ++role) {
    const QBrush& brush = palette.brush(static_cast<QPalette::ColorRole>(role));
    if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush) return std::nullopt;
    key = qHashMulti(key, brush.color().rgba(), static_cast<int>(brush.style()));
  }
  return key;
}

class IndicatorCacheStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    const bool indicator = element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton;
    const std::optional<std::size_t> colours =
        indicator && option != nullptr ? ColourKey(option->palette) : std::nullopt;
    // Only where a picture lands pixel for pixel: no scaling or rotation.
    if (!colours || painter->device() == nullptr ||
        painter->transform().type() > QTransform::TxTranslate || option->rect.isEmpty()) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    const qreal ratio = painter->device()->devicePixelRatio();
    const QString key = QString::asprintf(
        "torakuni-indicator-%d-%u-%dx%d-%g-%d-%zx", static_cast<int>(element),
        static_cast<uint>(option->state), option->rect.width(), option->rect.height(), ratio,
        static_cast<int>(option->direction), *colours);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
      const QSize size = option->rect.size() + QSize(2 * kMargin, 2 * kMargin);
      picture = QPixmap(size * ratio);
      picture.setDevicePixelRatio(ratio);
      picture.fill(Qt::transparent);
      // The option as it is (a style may read its check box or radio button
      // fields): the picture's painter is moved under its rectangle instead.
      QPainter on(&picture);
      on.setRenderHints(painter->renderHints());
      on.translate(QPoint(kMargin, kMargin) - option->rect.topLeft());
      QProxyStyle::drawPrimitive(element, option, &on, widget);
      on.end();
      QPixmapCache::insert(key, picture);
    }
    painter->drawPixmap(option->rect.topLeft() - QPoint(kMargin, kMargin), picture);
  }
};

}  // namespace

void CacheIndicatorPictures(QApplication& app) {
  // Over the style in force, the one the user chose (-style, QT_STYLE_OVERRIDE)
  // included; the desktop's own when that one cannot be made again by name.
  QStyle* chosen = QStyleFactory::create(QApplication::style()->name());
  app.setStyle(new IndicatorCacheStyle(chosen));
}

}  // namespace torakuni
