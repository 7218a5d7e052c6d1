// SPDX-License-Identifier: MIT
#include "forms/speech.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "core/file_routines.h"
#include "core/file_system.h"
#include "core/voice.h"
#include "forms/uMain.h"
#include "sound/kana_voice.h"

namespace torakuni::speech {
namespace {

// The check box's place in the configuration dialog: under the display
// group, in the strip that the fixed 376 x 159 dialog leaves free.
constexpr int kBoxLeft = 12;
// The box ends at 145 + 14 = 159, exactly the dialog's height, so a larger top or height would cut
// it off.
constexpr int kBoxTop = 145;
constexpr int kBoxWidth = 213;
constexpr int kBoxHeight = 14;

struct State {
  std::once_flag started;
  std::string optionPath;
  std::string clipFolder;                 // set by tests
  // Atomic because ReadChoice sets it on the file thread while Enabled and SetEnabled use it from
  // the windows' handlers.
  std::atomic<int> choice{-1};            // -1: not read yet (on); 0 off; 1 on
  // Reads and writes the option file, in order. Never deleted: the exit
  // never waits on it, whatever the file system does.
  QThreadPool* fileThread = nullptr;
};

State& Shared() {
  static State state;
  return state;
}

// One worker runs the tasks in the order they were queued, so of two quick changes the later one
// stays in the file. The pool is made on first use without a lock, so callers must share one
// thread.
QThreadPool& FileThread() {
  State& state = Shared();
  if (!state.fileThread) {
    state.fileThread = new QThreadPool;
    state.fileThread->setMaxThreadCount(1);
  }
  return *state.fileThread;
}

// A test's folder replaces the usual ones. Otherwise a program at /opt/t/bin/x gives
// /opt/t/bin/voice, then /opt/t/share/torakuni/voice; an unknown program path gives no folder.
std::vector<std::string> ClipFolders() {
  if (!Shared().clipFolder.empty()) return {Shared().clipFolder};
  const std::filesystem::path program = files::PathOf(RunningExecutablePath());
  if (program.empty()) return {};
  const std::filesystem::path bin = program.parent_path();
  return {files::Utf8Of(bin / "voice"), files::Utf8Of(bin.parent_path() / "share/torakuni/voice")};
}

// Runs on the file thread. When the file yields no choice the value stays -1, which Enabled counts
// as on.
void ReadChoice(const std::string& path) {
  if (const auto speak = LoadVoiceOption(path)) {
    int unread = -1;  // a choice made meanwhile wins
    Shared().choice.compare_exchange_strong(unread, *speak ? 1 : 0);
  }
}

// An empty list stops here because Voice().Say takes one as the order to fall silent, which
// SetEnabled uses; a page with nothing to say must not cut off the sound.
void Say(const std::vector<VoiceCell>& cells) {
  if (cells.empty() || !Enabled()) return;
  Voice().Say(cells);
}

// Says a selection box's kana on a right click or the menu key.
class GridListener : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const bool menuKey = event->type() == QEvent::KeyPress &&
                         static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10 &&
                         static_cast<QKeyEvent*>(event)->modifiers() == Qt::ShiftModifier;
    if (event->type() != QEvent::ContextMenu && !menuKey) return false;
    int row = 0;
    int col = 0;
    // The names count from 1 and the voice from 0, so "cb3_2" says cell (2, 1). A name without two
    // numbers lets the event go on to the box.
    if (std::sscanf(watched->objectName().toLatin1().constData(), "cb%d_%d", &row, &col) != 2) return false;
    Say({{row - 1, col - 1}});
    return true;
  }
};

}  // namespace

const char* const kHearKanaHint =
    "Clic droit, ou la touche Menu, sur une case de la sélection : son kana se fait entendre";

sound::KanaVoice& Voice() {
  static sound::KanaVoice voice;
  return voice;
}

void UseClipFolder(const std::string& folder) { Shared().clipFolder = folder; }

void Start(const std::string& settingsPath) {
  std::call_once(Shared().started, [&settingsPath] {
    Shared().optionPath = VoiceOptionPath(settingsPath);
    // Once the frame being drawn is on screen.
    QTimer::singleShot(0, [] {
      Voice().Start(ClipFolders());
      const std::string path = Shared().optionPath;
      if (!path.empty()) FileThread().start([path] { ReadChoice(path); });
    });
  });
}

bool Enabled() { return Shared().choice.load() != 0; }

void SetEnabled(bool speak) {
  // Storing the value already held writes nothing. Going from -1 to on does write, although
  // Enabled answers true both before and after.
  if (Shared().choice.exchange(speak ? 1 : 0) == (speak ? 1 : 0)) return;
  if (!speak) Voice().Say({});  // silence at once
  const std::string path = Shared().optionPath;
  if (!path.empty()) FileThread().start([path, speak] { SaveVoiceOption(path, speak); });
}

void SayCell(int row, int col) { Say({{row, col}}); }

void SayPage(const TFrmMain& window) { Say(PageVoice(window.Items, window.QuizSettings, window.Position)); }

void SayChoice(const TFrmMain& window, std::uint8_t slot) {
  // A negative PageStart would become a huge unsigned number here, so the one comparison below
  // rejects it too.
  const auto question = static_cast<std::size_t>(window.PageStart);
  if (question >= window.Items.size()) return;
  Say(ChoiceVoice(window.Items[question], window.QuizSettings, slot));
}

void SayQuestion(const TFrmMain& window, std::int32_t index) {
  if (index < 0 || static_cast<std::size_t>(index) >= window.Items.size()) return;
  const QuizItem& item = window.Items[static_cast<std::size_t>(index)];
  Say({{item.row, item.col}});
}

// Finds only the boxes that exist at the time of the call, so the dialog must be built first. The
// dialog owns the listener.
void LetGridSpeak(QDialog& dialog) {
  auto* listener = new GridListener(&dialog);
  for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
    if (box->objectName().startsWith(QLatin1String("cb"))) box->installEventFilter(listener);
}

void AddConfigCheckBox(QDialog& dialog) {
  auto* box = new QCheckBox(QStringLiteral("Prononcer les kanas"), &dialog);
  box->setObjectName(QStringLiteral("CbPrononcer"));
  box->setGeometry(kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight);
  const bool unavailable = Voice().Available() == sound::KanaVoice::Availability::Unavailable;
  box->setChecked(Enabled() && !unavailable);
  if (unavailable) {
    box->setEnabled(false);
    box->setToolTip(QStringLiteral("Aucun son ne peut être joué : %1.").arg(QString::fromStdString(Voice().Problem())));
  } else {
    box->setToolTip(QStringLiteral("Fait entendre les kanas hors des examens ; le choix est gardé à part "
                                   "des réglages.\n") +
                    QString::fromUtf8(kHearKanaHint) + u'.');
  }
  // Connected after setChecked, so that showing the box unticked for want of sound doesn't save
  // "off" as the learner's choice.
  QObject::connect(box, &QCheckBox::toggled, &dialog, [](bool speak) { SetEnabled(speak); });
}

}  // namespace torakuni::speech
