// SPDX-License-Identifier: MIT
// The writing window's latency (bench/run_writing runs it): the window
// offscreen on the kana model, each of the 104 hiragana and katakana drawn
// on its canvas, "Vérifier" pressed, and the time until the marking is on
// screen (the Marked signal, after the label's repaint is scheduled): wall
// time, and the GUI thread's CPU time in the same span, against the
// recogniser's own classify call of the same drawing in the same run. Also
// the GUI thread's CPU time for opening the window (the model loads on the
// recogniser's thread).
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/quiz_settings.h"
#include "forms/writing.h"
#include "handwriting/kana_recognizer.h"
#include "tests/qt_support/ink.h"

namespace {

using namespace torakuni;

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void Send(QWidget* canvas, QEvent::Type type, QPointF at) {
  QMouseEvent event(type, at, canvas->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(canvas, &event);
}

double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<GridCell> cells;
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < 5; ++col)
      if (!KanaUtf8(row, col, false).empty()) cells.push_back({row, col});
  std::vector<double> wall, gui, classify;
  double openCpu = 0;
  handwriting::KanaRecognizer reference({TORAKUNI_KANA_MODEL});
  for (std::int32_t alphabet : {kHiragana, kKatakana}) {
    WritingSession session;
    session.cells = cells;
    session.alphabet = alphabet;
    session.models = {TORAKUNI_KANA_MODEL};
    const double openStart = CpuMs();
    WritingWindow window(session);
    window.show();
    openCpu = std::max(openCpu, CpuMs() - openStart);
    QCoreApplication::processEvents();
    for (int i = 0; i < window.Questions(); ++i) {
      const std::string kana = KanaUtf8(window.Asked().row, window.Asked().col, window.AskedKatakana());
      for (const QVector<QPointF>& stroke : testing::CanvasStrokes(kana, window.Canvas()->width())) {
        Send(window.Canvas(), QEvent::MouseButtonPress, stroke.front());
        for (const QPointF& point : stroke) Send(window.Canvas(), QEvent::MouseMove, point);
        Send(window.Canvas(), QEvent::MouseButtonRelease, stroke.back());
      }
      bool marked = false;
      const QMetaObject::Connection connection =
          QObject::connect(&window, &WritingWindow::Marked, [&marked] { marked = true; });
      QElapsedTimer clock;
      const double cpuStart = CpuMs();
      clock.start();
      window.Check();
      while (!marked) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
      wall.push_back(static_cast<double>(clock.nsecsElapsed()) * 1e-6);
      gui.push_back(CpuMs() - cpuStart);
      QObject::disconnect(connection);
      const double classifyStart = CpuMs();
      reference.ClassifyNow(window.Canvas()->Drawing());
      classify.push_back(CpuMs() - classifyStart);
      window.Next();
    }
  }
  std::printf("opening the window: %.2f ms CPU on the GUI thread (the model loads on the recogniser's)\n", openCpu);
  std::printf("Vérifier to marking on screen, %zu drawings: wall median %.2f ms, 95th %.2f ms, max %.2f ms; "
              "GUI thread CPU median %.2f ms, max %.2f ms; zinnia's classify alone median %.2f ms CPU\n",
              wall.size(), Percentile(wall, 0.5), Percentile(wall, 0.95), Percentile(wall, 1.0),
              Percentile(gui, 0.5), Percentile(gui, 1.0), Percentile(classify, 0.5));
  return 0;
}
