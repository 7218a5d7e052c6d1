// SPDX-License-Identifier: MIT
#pragma once
// The application object: title, Qt's own texts in French, and the message
// loop's exception display (an error box captioned with the application title).

#include <QApplication>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <functional>

namespace torakuni {

class Application : public QApplication {
  Q_OBJECT
 public:
  Application(int& argc, char** argv);

  // Catches what a handler throws, and shows it once the event is done.
  bool notify(QObject* receiver, QEvent* event) override;

  // Shows an error box captioned with the application title. Outside event
  // delivery it shows at once; inside it is queued until notify() has returned.
  void ShowException(const QString& message);

  // The last messages shown by the exception display (for tests).
  const QStringList& ShownExceptions() const { return shown_; }

  // When set, the exception display records instead of opening a box (tests).
  void SetQuietExceptions(bool quiet) { quiet_ = quiet; }

  // Shows at once the messages still waiting for the event loop (the entry
  // point calls it once the loop has ended).
  void FlushPending();

  static Application* Instance();

  // The program's icon at every size it was rendered at; it becomes every
  // window's icon once the first window has been painted.
  static QIcon BuiltInIcon();

  // Loads Qt's own texts (context menus, standard buttons) in French from
  // `folder`; the constructor loads them from Qt's translations folder. False
  // when the catalogue is not there: Qt's texts are then English.
  bool LoadQtFrench(const QString& folder);

 protected:
  // Watches for the first painting of a widget, to give the windows their icon.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Queue(const QString& message);
  void ScheduleFlush();
  void ShowNow(const QString& message);

  QTranslator qtFrench_;
  QStringList pending_;
  QStringList shown_;
  int depth_ = 0;
  bool quiet_ = false;
  bool flushScheduled_ = false;
  bool showing_ = false;
};

// Runs the entry point's steps (creating the main window, running the loop).
// An exception that escapes them is shown by the exception display, with an
// empty message when it is not a std::exception. Returns the exit code: 0.
int RunGuarded(Application& app, const std::function<void()>& steps);

}  // namespace torakuni
