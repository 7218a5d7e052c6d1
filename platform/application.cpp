// SPDX-License-Identifier: MIT
#include "platform/application.h"

#include <QDirIterator>
#include <QIcon>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <exception>

#include "platform/indicator_cache.h"

namespace torakuni {

namespace {

const QString kApplicationTitle = QStringLiteral("Torakuni");
// Qt's own texts, from the Qt translations folder (Debian: qt6-translations-l10n).
const QString kQtFrenchCatalogue = QStringLiteral("qtbase_fr");
// The icon at every size rendered at build time, carried as resources.
const QString kIconFolder = QStringLiteral(":/icons");
constexpr int kLargestWindowIcon = 128;
// Keeps the record of shown messages from growing without end.
constexpr qsizetype kShownKept = 100;
// A handler that throws on every event must not bury the learner under boxes.
constexpr qsizetype kPendingKept = 20;

// Counts how deep the loop is inside event delivery, also when unwinding.
class DepthGuard {
 public:
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  int& depth_;
};

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // Only the name: an explicit display name would be appended to every
  // window title by the window system.
  setApplicationName(kApplicationTitle);
  // The interface is French whatever the system's language. Without the
  // catalogue Qt's texts stay English and the program runs all the same.
  LoadQtFrench(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  // Every window, also when run from the build tree, shows the program's icon:
  // given once the first window has been drawn, since reading and handing
  // every size to the window system costs as much as a tenth of the start-up.
  installEventFilter(this);
  CacheIndicatorPictures(*this);
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && watched->isWidgetType()) {
    removeEventFilter(this);
    // Queued: the frame being drawn goes to the screen first.
    QMetaObject::invokeMethod(
        this, [] { setWindowIcon(BuiltInIcon()); }, Qt::QueuedConnection);
  }
  return QApplication::eventFilter(watched, event);
}

QIcon Application::BuiltInIcon() {
  QIcon icon;
  QDirIterator png(kIconFolder, {QStringLiteral("*.png")}, QDir::Files,
                   QDirIterator::Subdirectories);
  // Up to kLargestWindowIcon: the window system gets every size a window's
  // icon has, at each window's creation, and a larger one only costs time;
  // launchers take the installed theme's icons.
  while (png.hasNext()) {
    const QString file = png.next();
    // "<n>x<n>/apps/torakuni.png": the folder names the size.
    const int side = file.section(QLatin1Char('/'), -3, -3).section(QLatin1Char('x'), 0, 0).toInt();
    if (side <= kLargestWindowIcon) icon.addFile(file, QSize(side, side));
  }
  return icon;
}

bool Application::LoadQtFrench(const QString& folder) {
  removeTranslator(&qtFrench_);
  return qtFrench_.load(kQtFrenchCatalogue, folder) && installTranslator(&qtFrench_);
}

Application* Application::Instance() {
  return qobject_cast<Application*>(QCoreApplication::instance());
}

bool Application::notify(QObject* receiver, QEvent* event) {
  const DepthGuard guard(depth_);
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    Queue(QString::fromUtf8(error.what()));
  } catch (...) {
    Queue(QString());
  }
  return false;
}

void Application::ShowException(const QString& message) {
  if (depth_ > 0) {
    Queue(message);
  } else {
    ShowNow(message);
  }
}

void Application::Queue(const QString& message) {
  // The same message already waiting is shown once.
  if (pending_.size() >= kPendingKept || pending_.contains(message)) return;
  pending_.append(message);
  // While a box is open, the messages wait for it to close: boxes never pile up.
  if (!showing_) ScheduleFlush();
}

void Application::ScheduleFlush() {
  if (flushScheduled_) return;
  flushScheduled_ = true;
  QTimer::singleShot(0, this, [this] {
    flushScheduled_ = false;
    FlushPending();
  });
}

void Application::FlushPending() {
  // Called from inside an open box's loop: that box shows the rest once closed.
  if (showing_) return;
  while (!pending_.isEmpty()) {
    ShowNow(pending_.takeFirst());
  }
}

void Application::ShowNow(const QString& message) {
  shown_.append(message);
  if (shown_.size() > kShownKept) shown_.removeFirst();
  if (quiet_) return;
  showing_ = true;
  try {
    QMessageBox box(QMessageBox::Critical, applicationName(), message, QMessageBox::Ok,
                    activeWindow());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.exec();
  } catch (...) {
    // The box itself failed: nothing more can be shown; never loop on it.
    qCritical("%s: %s", qUtf8Printable(applicationName()), qUtf8Printable(message));
  }
  showing_ = false;
  if (!pending_.isEmpty()) ScheduleFlush();
}

int RunGuarded(Application& app, const std::function<void()>& steps) {
  try {
    steps();
  } catch (const std::exception& error) {
    app.ShowException(QString::fromUtf8(error.what()));
  } catch (...) {
    app.ShowException(QString());
  }
  // Messages queued by the last events of the loop are shown too.
  app.FlushPending();
  return 0;
}

}  // namespace torakuni
