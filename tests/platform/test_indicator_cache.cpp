// SPDX-License-Identifier: MIT
// Check boxes and radio buttons stamped from pictures look as the style draws
// them, in every state (each state a picture of its own), at 1x and 2x.

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPixmapCache>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/indicator_cache.h"

namespace {

// A row of indicators in the states a form shows: unticked, ticked, disabled
// ticked, partly ticked, unticked on a tinted ground (as the selection grid
// tints a kana by its record) whose indicator's own ground is tinted too, so
// that it needs a picture of its own, and a radio button of each kind.
QImage PaintRow(QStyle* style) {
  QWidget row;
  row.resize(7 * 60, 24);
  row.setStyle(style);
  int x = 0;
  const auto place = [&](QAbstractButton* button) {
    button->setStyle(style);
    button->setGeometry(x, 2, 56, 20);
    x += 60;
  };
  auto* off = new QCheckBox(QStringLiteral("ka"), &row);
  auto* on = new QCheckBox(QStringLiteral("ki"), &row);
  on->setChecked(true);
  auto* disabled = new QCheckBox(QStringLiteral("ku"), &row);
  disabled->setChecked(true);
  disabled->setEnabled(false);
  auto* tristate = new QCheckBox(QStringLiteral("ke"), &row);
  tristate->setTristate(true);
  tristate->setCheckState(Qt::PartiallyChecked);
  auto* tinted = new QCheckBox(QStringLiteral("ko"), &row);
  QPalette tint = tinted->palette();
  tint.setColor(tinted->backgroundRole(), QColor(235, 140, 120));
  tint.setColor(QPalette::Base, QColor(255, 250, 205));  // the indicator's own ground
  tinted->setPalette(tint);
  tinted->setAutoFillBackground(true);
  auto* radioOff = new QRadioButton(QStringLiteral("a"), &row);
  auto* radioOn = new QRadioButton(QStringLiteral("b"), &row);
  radioOn->setChecked(true);
  for (QAbstractButton* button :
       {static_cast<QAbstractButton*>(off), static_cast<QAbstractButton*>(on),
        static_cast<QAbstractButton*>(disabled), static_cast<QAbstractButton*>(tristate),
        static_cast<QAbstractButton*>(tinted), static_cast<QAbstractButton*>(radioOff),
        static_cast<QAbstractButton*>(radioOn)})
    place(button);
  // At the screen's scale, as the window's back buffer would be.
  const qreal ratio = row.devicePixelRatioF();
  QImage image(row.size() * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  row.render(&image);
  return image;
}

}  // namespace

class TestIndicatorCache : public QObject {
  Q_OBJECT
 private slots:
  void stampsWhatTheStyleDraws() {
    // A fresh copy of the style in force: Fusion here, windowsvista on Windows.
    std::unique_ptr<QStyle> plain(QStyleFactory::create(QApplication::style()->name()));
    QVERIFY(plain != nullptr);
    const QImage drawn = PaintRow(plain.get());

    torakuni::CacheIndicatorPictures(*qApp);
    QStyle* cached = QApplication::style();
    QPixmapCache::clear();
    // Twice: once drawing the pictures, once stamping them from the cache.
    for (int pass = 0; pass < 2; ++pass) {
      const QImage stamped = PaintRow(cached);
      QCOMPARE(stamped.size(), drawn.size());
      // Laying a picture over the ground may round an edge's blend by one
      // level of 255; nothing more.
      int worst = 0;
      for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
          const QRgb a = drawn.pixel(x, y), b = stamped.pixel(x, y);
          worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                            std::abs(qBlue(a) - qBlue(b))});
        }
      }
      QVERIFY2(worst <= 1,
               qPrintable(QStringLiteral("pass %1: a pixel differs by %2").arg(pass).arg(worst)));
    }
  }

  // A style the user chose (-style, QT_STYLE_OVERRIDE) stays the one drawn.
  void keepsTheStyleInForce() {
    QApplication::setStyle(QStringLiteral("Windows"));
    torakuni::CacheIndicatorPictures(*qApp);
    const auto* proxy = qobject_cast<QProxyStyle*>(QApplication::style());
    QVERIFY(proxy != nullptr);
    QCOMPARE(proxy->baseStyle()->name().toLower(), QStringLiteral("windows"));
  }
};

QTEST_MAIN(TestIndicatorCache)
#include "test_indicator_cache.moc"
