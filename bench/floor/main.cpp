// SPDX-License-Identifier: MIT
// A bare Qt 6 Widgets window with one push button: the start-up floor that
// Torakuni's own start-up is measured against.
#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Plancher Qt"));
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QPushButton(QStringLiteral("&Lancer!"), &window));
  window.show();
  return app.exec();
}
