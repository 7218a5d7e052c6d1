// SPDX-License-Identifier: MIT
#include "forms/uMain.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QPalette>
#include <QShowEvent>
#include <algorithm>
#include <array>
#include <memory>

#include "core/config_check.h"
#include "core/contrast.h"
#include "core/file_routines.h"
#include "core/marking.h"
#include "core/paging.h"
#include "core/random.h"
#include "core/rtf.h"
#include "core/settings.h"
#include "forms/config.h"
#include "forms/results.h"
#include "forms/speech.h"
#include "forms/progress.h"
#include "forms/record_door.h"
#include "forms/typing_help.h"
#include "forms/writing.h"
#include "platform/dialogs.h"
#include "platform/fixed_window.h"
#include "platform/fonts.h"
#include "platform/caption_note.h"
#include "platform/group_frame.h"
#include "platform/richtext.h"
#include "record/answer_recorder.h"

// Runs the main window and its quiz. BtnLancerClick draws the questions into Items and
// BtnNextClick shows them page by page; typed pages are marked by BtnVerifClick, four-choice
// questions by ChooseAnswer, and in the exam modes both go on to the next page or to EndQuiz.
// PageStart and Position bound the page shown as indexes into Items, and Answers runs parallel to
// it. An active TimExam stands for a quiz in progress in every mode, and an enabled BtnNext for
// pages still to come. ResetDisplay returns all this state to idle and must run before a new quiz
// is drawn.
TFrmMain* FrmMain = nullptr;

namespace {

using namespace torakuni;

const std::string kProgramCaption = "Torakuni";
constexpr int kClientWidth = 384;
constexpr int kClientHeight = 296;
// One second, so that Remaining, which loses one per tick, counts seconds.
constexpr int kTickMs = 1000;
constexpr int kBigLabelPixels = 19;

// Sizes (half-points) of the display documents.
constexpr std::int32_t kPageSize = 40;
// Half-points allow sizes between whole points: 35 is 17.5 points, and the 25 below is 12.5.
constexpr std::int32_t kChoiceSize = 35;
constexpr std::int32_t kAnswersSize = 25;
// The arrays of choice fields and handlers, and the digit keys from 1 up, all follow this count.
constexpr int kChoiceCount = 4;

// Only the first window of the process seeds the generator.
bool generatorSeeded = false;

QString Decimal(std::int32_t value) { return QString::number(value); }

// A modal dialog created on demand, known through its global reference while
// it lives, freed when the scope ends (also when an exception passes).
template <class Dialog>
class ScopedDialog {
 public:
  // `global` is a reference to the pointer itself, so the constructor can publish the dialog and
  // the destructor withdraw it. The dialog gets no parent, which leaves the unique_ptr as its one
  // owner; application modality blocks the other windows all the same.
  explicit ScopedDialog(Dialog*& global)
      : global_(global), dialog_(std::make_unique<Dialog>(nullptr)) {
    dialog_->setWindowModality(Qt::ApplicationModal);
    global_ = dialog_.get();
  }
  // This body runs before dialog_ is destroyed, so the global never points at a freed dialog. If
  // it names another dialog by then, it is left alone.
  ~ScopedDialog() {
    if (global_ == dialog_.get()) global_ = nullptr;
  }
  ScopedDialog(const ScopedDialog&) = delete;
  ScopedDialog& operator=(const ScopedDialog&) = delete;
  Dialog* operator->() const { return dialog_.get(); }

 private:
  Dialog*& global_;
  std::unique_ptr<Dialog> dialog_;
};

}  // namespace

TFrmMain::TFrmMain(const std::string& settingsPath, QWidget* parent)
    : KeyboardWindow<QWidget>(parent), settingsPath_(settingsPath) {
  // The window font, "MS Sans Serif" 8 points made semi-condensed, before the
  // controls that inherit it exist: each face they lay out text in is loaded
  // once, not first without the narrow width, and in the installed face that
  // stands for the design's name.
  setFont(SansSerifFont(8));
  UseSemiCondensedFont(this);
  {
    // The braces end this guard's life as soon as setupUi has built the controls.
    const DefaultFontWhileBuilding defaultFont(font());
    setupUi(this);
  }
  TimExam = new QTimer(this);
  TimExam->setInterval(kTickMs);
  TimExam->start();  // runs until the first ResetDisplay stops it
  ::FrmMain = this;
  SetUpLook();
  ConnectHandlers();
  AddProgressShortcut();
  AddWritingShortcut();
  BuildKanaTable();
  // The keeper gets a way to ask whether a timed exam is running. The function reads TimExam and
  // QuizSettings when it is called, so it follows their current state; TimExam already exists
  // here.
  record_ = new RecordKeeper(settingsPath_, this, [this] {
    return TimExam->isActive() && QuizSettings.Mode == kTimedExamMode;
  });
  Items.clear();
  Answers.clear();
  // Has to come last: it reads the settings that BuildKanaTable loaded and calls record_->Idle(),
  // so the keeper must exist.
  ResetDisplay();
}

TFrmMain::~TFrmMain() {
  // The record ends (writing what waits) while the window is still whole.
  delete record_;
  record_ = nullptr;
  // Clears the global only if it still names this window, so that a window created later keeps its
  // place.
  if (::FrmMain == this) ::FrmMain = nullptr;
}

AnswerRecorder& TFrmMain::LearningRecord() const { return record_->Recorder(); }

RecordDoor TFrmMain::Door() const { return record_->Door(); }

void TFrmMain::AddProgressShortcut() {
  progressNote_ = new CaptionNote(GpbAff, QStringLiteral("ProgressNote"));
  auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(kProgressShortcut)), this);
  shortcut->setObjectName(QStringLiteral("ProgressShortcut"));
  connect(shortcut, &QShortcut::activated, this, [this] {
    // Never over a page that waits for an answer: its clock and its page stay
    // as they are, and the note says when the window can open.
    const QString refusal = ProgressRefusal();
    if (!refusal.isEmpty()) {
      progressNote_->Say(refusal);
      return;
    }
    Door().OpenProgress(this, QuizSettings.Alphabet);
  });
}

void TFrmMain::AddWritingShortcut() {
  writingNote_ = new CaptionNote(GroupBox1, QStringLiteral("WritingNote"));
  auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(kWritingShortcut)), this);
  shortcut->setObjectName(QStringLiteral("WritingShortcut"));
  connect(shortcut, &QShortcut::activated, this, [this] {
    // As the progress window: never over a page that waits for an answer.
    if (!ProgressRefusal().isEmpty()) {
      writingNote_->Say(QStringLiteral("Écrire (%1) : %2")
                            .arg(QString::fromLatin1(kWritingShortcut),
                                 QuizSettings.Mode == kFreeMode ? QStringLiteral("répondez d'abord à cette page")
                                                                : QStringLiteral("à la fin de l'examen")));
      return;
    }
    OpenWriting(this, WritingSessionFor(SelectedCells(), QuizSettings.Alphabet, Door()));
  });
}

// Gives 0-based cells in row order. A cell marked selected but without a kana is left out.
std::vector<GridCell> TFrmMain::SelectedCells() const {
  std::vector<GridCell> cells;
  for (int row = 0; row < kRows; ++row)
    for (int col = 0; col < kCols; ++col)
      if (const KanaCell& cell = CellAt(KanaTable, row, col); cell.selected != 0 && cell.HasKana())
        cells.push_back({row, col});
  return cells;
}

// An empty text means that the progress window may open; otherwise the text is the reason to show.
// The writing shortcut tests only whether it is empty and words its own reason.
QString TFrmMain::ProgressRefusal() const {
  if (!TimExam->isActive()) return {};  // idle, or the exam has ended
  if (QuizSettings.Mode == kFreeMode) {
    if (pageAnswered_) return {};
    return QStringLiteral("Progrès (%1) : répondez d'abord à cette page")
        .arg(QString::fromLatin1(kProgressShortcut));
  }
  return QStringLiteral("Progrès (%1) : à la fin de l'examen")
      .arg(QString::fromLatin1(kProgressShortcut));
}

// Both notes depend on the timer, the mode and pageAnswered_, so this is called after each change
// of state that could open or close the way: a new page, a marking, the end of a quiz, a reset.
void TFrmMain::ShowProgressWay() {
  progressNote_->Say(ProgressRefusal().isEmpty()
                         ? QStringLiteral("%1 : vos progrès").arg(QString::fromLatin1(kProgressShortcut))
                         : QString());
  writingNote_->Say(ProgressRefusal().isEmpty()
                        ? QStringLiteral("%1 : écrire").arg(QString::fromLatin1(kWritingShortcut))
                        : QString());
}

void TFrmMain::SetUpLook() {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(kClientWidth, kClientHeight);
  CentreOnScreen(this);

  for (QWidget* label : {static_cast<QWidget*>(LblInfo), static_cast<QWidget*>(LblChrono),
                         static_cast<QWidget*>(LblScore)}) {
    UseInstalledFamily(label);
    SetPixelFont(label, kBigLabelPixels);
  }
  ColourScore();

  // The page and the answers take the colour of the window behind them.
  PaintBackground(LblAff, QPalette::Window);
  PaintBackground(LblRep, QPalette::Window);
  int number = 1;
  for (RichTextDisplay* choice : {LblRepK1, LblRepK2, LblRepK3, LblRepK4}) {
    // The viewport covers the text area and is the widget under the pointer, so the cursor is set
    // there and not on the display.
    choice->viewport()->setCursor(Qt::PointingHandCursor);
    choice->SetPressable(true);
    // The key that answers with this choice.
    choice->SetCornerMark(QString::number(number++));
  }
  DrawGroupFramesThroughCaption(this);
  // Roumaji only: a Japanese input method must not turn the typing into kana.
  EdSaisie->setAttribute(Qt::WA_InputMethodEnabled, false);
  ExplainTyping(EdSaisie);
  blankHint_ = new BlankHint(GpbSaisie, LblAff);
}

// Works the green out from the window's present background. The palette is set on the label alone,
// so this window receives no PaletteChange from it and changeEvent does not set itself off again.
void TFrmMain::ColourScore() {
  const QColor window = palette().color(QPalette::Window);
  const Rgb green = ScoreGreenOn(Rgb{static_cast<std::uint8_t>(window.red()),
                                     static_cast<std::uint8_t>(window.green()),
                                     static_cast<std::uint8_t>(window.blue())});
  QPalette scorePalette = LblScore->palette();
  scorePalette.setColor(QPalette::WindowText, QColor(green.r, green.g, green.b));
  LblScore->setPalette(scorePalette);
}

void TFrmMain::changeEvent(QEvent* event) {
  // A light or dark theme chosen while the program runs.
  if (event->type() == QEvent::PaletteChange) ColourScore();
  QWidget::changeEvent(event);
}

void TFrmMain::ConnectHandlers() {
  connect(BtnExit, &QPushButton::clicked, this, &TFrmMain::BtnExitClick);
  connect(BtnConfig, &QPushButton::clicked, this, &TFrmMain::BtnConfigClick);
  connect(BtnLancer, &QPushButton::clicked, this, &TFrmMain::BtnLancerClick);
  connect(BtnNext, &QPushButton::clicked, this, &TFrmMain::BtnNextClick);
  connect(BtnPrev, &QPushButton::clicked, this, &TFrmMain::BtnPrevClick);
  connect(BtnRep, &QPushButton::clicked, this, &TFrmMain::BtnRepClick);
  connect(BtnVerif, &QPushButton::clicked, this, &TFrmMain::BtnVerifClick);
  connect(LblRepK1, &RichTextDisplay::mouseDown, this, &TFrmMain::LblRepK1MouseDown);
  connect(LblRepK2, &RichTextDisplay::mouseDown, this, &TFrmMain::LblRepK2MouseDown);
  connect(LblRepK3, &RichTextDisplay::mouseDown, this, &TFrmMain::LblRepK3MouseDown);
  connect(LblRepK4, &RichTextDisplay::mouseDown, this, &TFrmMain::LblRepK4MouseDown);
  connect(TimExam, &QTimer::timeout, this, &TFrmMain::TimExamTimer);
}

void TFrmMain::BuildKanaTable() {
  if (!generatorSeeded) {
    SeedRandom();
    generatorSeeded = true;
  }
  FillKanaTexts(KanaTable);
  LoadSettings();
}

int TFrmMain::LoadSettings() {
  // The constructor gets here before the window is on screen, so a problem is only kept in
  // settingsProblem_; showEvent tells it.
  return torakuni::LoadSettings(settingsPath_, QuizSettings, KanaTable, &settingsProblem_);
}

void TFrmMain::showEvent(QShowEvent* event) {
  KeyboardWindow<QWidget>::showEvent(event);
  if (settingsProblem_.empty() || settingsProblemTold_) return;
  // Set before the box is queued, since a window can be shown several times and a later show event
  // must not queue a second box.
  settingsProblemTold_ = true;
  // Once the window is on screen, so that the box has the window behind it.
  QTimer::singleShot(0, this, [this] { ShowErrorBox(kProgramCaption, settingsProblem_); });
}

int TFrmMain::SaveSettings() { return torakuni::SaveSettings(settingsPath_, QuizSettings, KanaTable); }

void TFrmMain::SetRandomSource(RandomSource* random) { random_ = random; }

// Draws from the source given to SetRandomSource, or from the program's own generator when none is
// set or nullptr was given.
RandomSource& TFrmMain::Random() const {
  return random_ != nullptr ? *random_ : static_cast<RandomSource&>(ProgramRandom());
}

// ---------------------------------------------------------------------------
// Idle state and default button

void TFrmMain::ResetDisplay() {
  Items.clear();
  Items.shrink_to_fit();
  Answers.clear();
  Answers.shrink_to_fit();

  // Both answer groups are hidden and disabled, then the one for the quiz's direction is shown
  // below. It stays disabled until BtnLancerClick enables it, so the digit keys answer nothing
  // while idle.
  GpbSaisieK->hide();
  GpbSaisieK->setEnabled(false);
  GpbSaisie->hide();
  GpbSaisie->setEnabled(false);

  switch (QuizSettings.Alphabet) {
    case kHiragana: LblAlphabet->setText(QStringLiteral("Hiragana")); break;
    case kKatakana: LblAlphabet->setText(QStringLiteral("Katakana")); break;
    case kBothAlphabets: LblAlphabet->setText(QStringLiteral("Hira+Kata")); break;
    default: break;  // an unknown code leaves the label as it was
  }
  if (QuizSettings.Sens == kRoumajiToKana) {
    LblSens->setText(QStringLiteral("Roumajis --> Kanas"));
    GpbSaisieK->show();
  } else if (QuizSettings.Sens == kKanaToRoumaji) {
    LblSens->setText(QStringLiteral("Kanas --> Roumajis"));
    GpbSaisie->show();
  }
  LblNbCarAff->setText(Decimal(QuizSettings.Aff));
  LblPolice->setText(QuizSettings.Police == kGothic ? QStringLiteral("Gothic")
                                                    : QStringLiteral("Mincho"));
  switch (QuizSettings.Mode) {
    case kFreeMode: LblCtrl->setText(QStringLiteral("Libre")); break;
    case kExamMode: LblCtrl->setText(QStringLiteral("Examen")); break;
    case kTimedExamMode: LblCtrl->setText(QStringLiteral("Examen chronom.")); break;
    default: break;
  }

  for (RichTextDisplay* display : {LblAff, LblRep, LblRepK1, LblRepK2, LblRepK3, LblRepK4}) {
    display->ClearLines();
  }
  LblChrono->setText(QStringLiteral("-"));
  LblInfo->setText(QStringLiteral("0/") + Decimal(QuizSettings.NbKanas));
  EdSaisie->clear();
  LblScore->setText(QStringLiteral("-"));

  for (QPushButton* button : {BtnLancer, BtnNext, BtnPrev, BtnVerif}) button->setEnabled(false);
  // Stays enabled while idle in this direction; BtnVerifClick returns at once when the page is
  // empty.
  if (QuizSettings.Sens == kKanaToRoumaji) BtnVerif->setEnabled(true);

  // In an exam these controls are only hidden. BtnNext still has its enabled state read by the
  // marking code to tell whether pages remain, so hiding must not be replaced by disabling.
  const bool exam = QuizSettings.Mode == kExamMode || QuizSettings.Mode == kTimedExamMode;
  for (QWidget* widget : {static_cast<QWidget*>(BtnNext), static_cast<QWidget*>(BtnPrev),
                          static_cast<QWidget*>(BtnRep), static_cast<QWidget*>(LblScore)}) {
    widget->setVisible(!exam);
  }

  BtnLancer->setEnabled(true);
  BtnLancer->setDefault(true);

  PageStart = 0;
  Position = 0;
  PageCorrect = 0;
  Correct = 0;
  ChronoScore = 0;

  // Uses ItemSeconds as it stands, so a caller that changes the settings for a new quiz sets it
  // before calling ResetDisplay.
  Remaining = PageClock(QuizSettings.Aff, ItemSeconds);
  if (QuizSettings.Mode == kTimedExamMode) LblChrono->setText(Decimal(Remaining));

  TimExam->setInterval(kTickMs);
  // The timer stops and pageAnswered_ is cleared before ShowProgressWay, which reads both.
  TimExam->stop();
  pageAnswered_ = false;
  ShowProgressWay();
  record_->Idle();
}

// This window is a QWidget and not a QDialog, so Qt does not keep a single default button for it;
// the others are cleared by hand. nullptr leaves none.
void TFrmMain::SetDefaultButton(QPushButton* button) {
  for (QPushButton* candidate : {BtnLancer, BtnNext, BtnPrev, BtnVerif, BtnRep}) {
    candidate->setDefault(false);
  }
  if (button != nullptr) button->setDefault(true);
}

// BtnLancer is looked at first, so ResetDisplay need only mark it: it wins even if BtnVerif still
// carries the mark from the last quiz.
QPushButton* TFrmMain::DefaultButton() const {
  for (QPushButton* candidate : {BtnLancer, BtnNext, BtnPrev, BtnVerif, BtnRep}) {
    if (candidate->isDefault()) return candidate;
  }
  return nullptr;
}

void TFrmMain::keyPressEvent(QKeyEvent* event) {
  // Digits are tried first, so a digit that answers a question goes no further.
  if (AnswerWithKey(*event)) {
    event->accept();
    return;
  }
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Enter with Shift, Ctrl or Alt is left to Qt. The keypad modifier is let through, because the
  // keypad's Enter carries it.
  if (!enter || event->modifiers() & ~Qt::KeypadModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  // A focused button takes Enter itself; otherwise the default button does.
  auto* target = qobject_cast<QPushButton*>(focusWidget());
  if (target == nullptr || !isAncestorOf(target)) target = DefaultButton();
  // click() runs the same handler as the mouse. A disabled or hidden target does nothing, yet the
  // key still counts as handled.
  if (target != nullptr && target->isEnabled() && target->isVisibleTo(this)) {
    target->click();
  }
  event->accept();
}

bool TFrmMain::AnswerWithKey(const QKeyEvent& event) {
  // The main row's digits and the keypad's alike; a held key does not repeat
  // the answer, as a held mouse button does not.
  if (event.modifiers() & ~Qt::KeypadModifier) return false;
  // Qt's digit key codes follow one another, so key 3 gives index 2, the third field; key 5 gives
  // 4 and is refused below.
  const int index = event.key() - Qt::Key_1;
  if (index < 0 || index >= kChoiceCount) return false;
  // Returning true swallows the repeat without answering, so a held key cannot run through several
  // questions.
  if (event.isAutoRepeat()) return true;
  const std::array<RichTextDisplay*, kChoiceCount> fields{LblRepK1, LblRepK2, LblRepK3, LblRepK4};
  // Only when the field could take a mouse-down: shown, in an enabled group.
  if (!fields[static_cast<std::size_t>(index)]->isEnabled() ||
      !fields[static_cast<std::size_t>(index)]->isVisibleTo(this)) {
    return false;
  }
  // The key calls the same handlers as a press on the field, so both kinds of answer take one
  // path.
  const std::array<void (TFrmMain::*)(), kChoiceCount> handlers{
      &TFrmMain::LblRepK1MouseDown, &TFrmMain::LblRepK2MouseDown, &TFrmMain::LblRepK3MouseDown,
      &TFrmMain::LblRepK4MouseDown};
  (this->*handlers[static_cast<std::size_t>(index)])();
  return true;
}

// ---------------------------------------------------------------------------
// Warming the Japanese faces while the window is idle

void TFrmMain::paintEvent(QPaintEvent* event) {
  KeyboardWindow<QWidget>::paintEvent(event);
  if (firstFrameShown_) return;
  // Must be set before the next call, which returns at once while it is false.
  firstFrameShown_ = true;
  StartWarmingKanaFace();
  torakuni::speech::Start(settingsPath_);
}

void TFrmMain::StartWarmingKanaFace() {
  const std::int32_t police = QuizSettings.Police == kMincho ? kMincho : kGothic;
  // Only the last face warmed is remembered: choosing the same one again costs nothing, while
  // changing to the other and back warms anew.
  if (!firstFrameShown_ || police == warmedPolice_) return;
  warmedPolice_ = police;
  // Once the frame being drawn is on screen.
  QTimer::singleShot(0, this, [this, police] { WarmKanaFace(police, 0); });
}

void TFrmMain::WarmKanaFace(std::int32_t police, std::size_t step) {
  // Size, then the hiragana, the katakana and the roumaji of the table: each
  // step takes a few milliseconds, so a click waits little for it.
  constexpr std::size_t kParts = 3;
  // Three sizes by three parts make steps 0 to 8. Step 5, for instance, has 5 / 3 = 1, the
  // choices' size, and 5 % 3 = 2, the roumaji; step 9 ends the chain.
  const std::array<std::int32_t, 3> sizes{kPageSize, kChoiceSize, kAnswersSize};
  if (step >= sizes.size() * kParts) {
    emit KanaFaceWarmed();
    return;
  }
  const std::size_t part = step % kParts;
  std::string text;
  for (const auto& row : KanaTable) {
    for (const table& cell : row) {
      text += part == 0 ? cell.hiragana : part == 1 ? cell.katakana : cell.roumaji + ' ';
    }
  }
  // The text goes through BuildRtfDocument like the pages of a quiz, with the same face, sizes and
  // Japanese selector.
  PrepareRtf(BuildRtfDocument(police, text, kJapaneseCharsetSelector, sizes[step / kParts]),
             LblAff->width());
  // Each step queues the next instead of looping, so waiting clicks and keys are served in
  // between. With `this` as context, the chain ends if the window is destroyed.
  QTimer::singleShot(0, this, [this, police, step] { WarmKanaFace(police, step + 1); });
}

// ---------------------------------------------------------------------------
// Closing

void TFrmMain::FormClose() { ResetDisplay(); }

// The reset stops the clock and tells the record that the program is idle, so a quiz left open
// does not run on behind a closed window.
void TFrmMain::closeEvent(QCloseEvent* event) {
  FormClose();
  event->accept();
}

// Goes through closeEvent, so the button and the title bar's cross end a quiz in the same way.
void TFrmMain::BtnExitClick() { close(); }

// ---------------------------------------------------------------------------
// Configuration

void TFrmMain::BtnConfigClick() {
  // The clock must not tick under the dialog. The quiz in progress is not resumed: both ways out
  // of this method reset the display.
  TimExam->stop();
  {
    ScopedDialog<Tfrm_config> dialog(frm_config);
    // The dialog works on a copy, which is taken back whichever way it was closed, as the result
    // of exec() is not read. The inner scope frees the dialog before the settings are saved.
    dialog->QuizSettings = QuizSettings;
    dialog->exec();
    QuizSettings = dialog->QuizSettings;
  }
  StartWarmingKanaFace();  // a newly chosen face, once the window is idle
  try {
    SaveSettings();
  } catch (...) {
    // The new settings stay in force even though the file could not take them.
    ResetDisplay();
    BtnLancer->setFocus();
    // Passed on only after the window is idle again, so whoever reports the failure finds it in a
    // usable state.
    throw;
  }
  ResetDisplay();
  BtnLancer->setFocus();
}

// ---------------------------------------------------------------------------
// Quiz start

void TFrmMain::BtnLancerClick() {
  // Set before ResetDisplay, which works out the first page's clock from it.
  ItemSeconds = ItemSecondsFor(QuizSettings);
  ItemWeight = 1;
  ResetDisplay();

  // The reset has already run, so a refusal leaves an idle window and not half of a quiz.
  if (const auto refusal = CheckQuizStart(QuizSettings, KanaTable)) {
    ShowErrorDialog(this, QString::fromStdString(*refusal));
    return;
  }
  // A selected cell without kana (hand-edited file) is not asked.
  QuizSettings.NbKanas = CountEligible(KanaTable);

  Items = DrawQuiz(KanaTable, QuizSettings, Random());
  record_->QuizStarted(QuizSettings, static_cast<std::int32_t>(Items.size()));
  // One empty entry per question, at the same index as in Items.
  Answers.assign(Items.size(), suivi{});
  Position = 0;

  if (QuizSettings.Sens == kRoumajiToKana) {
    GpbSaisieK->setEnabled(true);
  } else if (QuizSettings.Sens == kKanaToRoumaji) {
    GpbSaisie->setEnabled(true);
    SetDefaultButton(BtnVerif);
  }
  // Started in every mode, free mode included, because an active timer is how the rest of the code
  // knows that a quiz is running; TimExamTimer counts down only in the timed exam.
  TimExam->start();
  // Must precede BtnNextClick, which hands this state to NextPage as the sign that there are pages
  // to show.
  BtnNext->setEnabled(true);
  BtnNextClick();
}

// ---------------------------------------------------------------------------
// Pages

std::string TFrmMain::AnswerText(std::int32_t i, std::uint8_t selector) const {
  // An index outside the quiz gives an empty text instead of reading past Items.
  if (i < 0 || static_cast<std::size_t>(i) >= Items.size()) return {};
  return torakuni::AnswerText(KanaTable, QuizSettings, Items[static_cast<std::size_t>(i)], selector);
}

void TFrmMain::ShowRtf(RichTextDisplay* display, const std::string& text, std::int32_t selector,
                       std::int32_t size) const {
  display->LoadRtf(BuildRtfDocument(QuizSettings.Police, text, selector, size));
}

void TFrmMain::BtnNextClick() {
  if (!QuizHeld()) return;
  pageAnswered_ = false;
  ShowProgressWay();
  // Keeps the old end as the new start before Position moves on; the marking later takes Position
  // - PageStart as the number of questions on the page.
  PageStart = Position;
  LblRep->ClearLines();

  const bool wasEnabled = BtnNext->isEnabled();
  const PageStep page = NextPage(Items, KanaTable, QuizSettings, Position, wasEnabled);
  Position = page.position;
  // The last page has been reached. With four choices, Enter then goes to BtnLancer; when typing,
  // BtnVerif stays the default because this page is still to be marked.
  if (wasEnabled && !page.nextEnabled) {
    BtnNext->setEnabled(false);
    if (QuizSettings.Sens == kRoumajiToKana) SetDefaultButton(BtnLancer);
  }

  if (QuizSettings.Sens == kKanaToRoumaji) {
    ShowRtf(LblAff, page.text, kJapaneseCharsetSelector, kPageSize);
    EdSaisie->clear();
    EdSaisie->setFocus();
  } else {
    ShowRtf(LblAff, page.text, kNoCharsetSelector, kPageSize);
    // This direction asks one question at a time, the one at PageStart. The test keeps the fields
    // as they are if the page starts past the end.
    if (static_cast<std::size_t>(PageStart) < Items.size()) {
      const QuizItem& item = Items[static_cast<std::size_t>(PageStart)];
      const std::array<RichTextDisplay*, kChoiceCount> fields{LblRepK1, LblRepK2, LblRepK3, LblRepK4};
      for (int c = 0; c < kChoiceCount; ++c) {
        ShowRtf(fields[static_cast<std::size_t>(c)], ChoiceText(KanaTable, item, c),
                kJapaneseCharsetSelector, kChoiceSize);
      }
    }
  }

  LblInfo->setText(Decimal(Position) + QLatin1Char('/') + Decimal(QuizSettings.NbKanas));
  // With five kana a page, Position is 5 after the first page and the button stays as it was;
  // after the second it is above 5 and there is a page to go back to.
  if (Position > QuizSettings.Aff) BtnPrev->setEnabled(true);
}

void TFrmMain::BtnPrevClick() {
  if (!QuizHeld()) return;
  LblRep->ClearLines();
  // Position becomes the start of the page to show again, and BtnNextClick draws from there. With
  // five a page, a start of 0 is below 5 and disables BtnPrev, while 5 leaves it enabled.
  Position = PreviousPagePosition(Position, QuizSettings.NbKanas, QuizSettings.Aff);
  // The last page disabled it; BtnNextClick needs it enabled to treat the page as one with others
  // after it.
  BtnNext->setEnabled(true);
  if (Position < QuizSettings.Aff) BtnPrev->setEnabled(false);
  BtnNextClick();
}

void TFrmMain::BtnRepClick() {
  LblRep->ClearLines();
  // Position is 0 until a page has been shown, so there is nothing to answer yet.
  if (Position <= 0 || !QuizHeld()) return;
  const std::string answers = PageAnswersText(Items, KanaTable, QuizSettings, Position);
  ShowRtf(LblRep, answers,
          QuizSettings.Sens == kRoumajiToKana ? kJapaneseCharsetSelector : kNoCharsetSelector,
          kAnswersSize);
  torakuni::speech::SayPage(*this);
}

// ---------------------------------------------------------------------------
// Marking and the exam clock

void TFrmMain::BtnVerifClick() {
  // Read first, since BtnNextClick empties the field further down.
  const std::string line = EdSaisie->text().toStdString();
  if (LblAff->PlainText().isEmpty() || !QuizHeld()) return;

  const TypedMarking marking = MarkTypedLine(line, Items, KanaTable, PageStart);
  const bool ranTogether = AnswersRunTogether(marking.words, Position - PageStart);
  // Recorded before the page moves on, while PageStart and Position still bound the questions that
  // were answered.
  record_->Record(TypedPageAnswers(Items, KanaTable, QuizSettings, PageStart, Position,
                                 marking.words, NowUtc()));
  PageCorrect = marking.pageCorrect;
  if (QuizSettings.Mode != kFreeMode) {
    const std::size_t first = static_cast<std::size_t>(PageStart);
    // Words beyond the last question are dropped: 7 words on a page starting at 10 of 12 fill
    // min(7, 12 - 10) = 2 entries. The inner min keeps the unsigned subtraction from wrapping if
    // the page started past the end.
    const std::size_t count = std::min(marking.words.size(), Answers.size() - std::min(first, Answers.size()));
    for (std::size_t k = 0; k < count; ++k) {
      const auto i = static_cast<std::int32_t>(first + k);
      Answers[first + k].given = marking.words[k];
      Answers[first + k].expected = AnswerText(i, kAnswerSide);
    }
  }
  Correct += PageCorrect;
  LblScore->setText(Decimal(PageCorrect));
  if (QuizSettings.Mode == kFreeMode) {
    blankHint_->AfterMarking(ranTogether);
    pageAnswered_ = true;
    ShowProgressWay();
    return;
  }

  if (QuizSettings.Mode == kTimedExamMode) {
    const std::int32_t onPage = QuestionsOnPage(Position, QuizSettings.Aff);
    // The points depend on the seconds left on this page, so they are counted before Remaining is
    // set for the next one.
    ChronoScore += ChronoPagePoints(Remaining, onPage, ItemSeconds, ItemWeight, PageCorrect);
    Remaining = NextPageClock(QuizSettings.NbKanas, Position, QuizSettings.Aff, ItemSeconds);
    LblChrono->setText(Decimal(Remaining));
  }
  // The hint is set after BtnNextClick, because replacing the page hides it; in the other order it
  // would be gone before it was read.
  if (BtnNext->isEnabled()) {
    BtnNextClick();
    blankHint_->AfterMarking(ranTogether);  // stays on the next page
  } else {
    EndQuiz(QuizSettings.Mode == kTimedExamMode ? ChronoScore : Correct);
  }
}

// `slot` is 0 to 3 for a field, or kNoChoice when the clock ran out. An answer in free mode is
// recorded too, but fills no entry in Answers.
void TFrmMain::ChooseAnswer(std::uint8_t slot) {
  if (!QuizHeld() || static_cast<std::size_t>(PageStart) >= Items.size()) return;
  const auto question = static_cast<std::size_t>(PageStart);
  record_->Record({ChoiceAnswer(Items[question], KanaTable, QuizSettings, slot, NowUtc())});
  torakuni::speech::SayChoice(*this, slot);

  if (QuizSettings.Mode != kFreeMode) {
    const QuizItem& item = Items[question];
    std::string given;
    // Without a choice `given` stays empty, so it matches no roumaji below and the question counts
    // as missed.
    if (slot < kChoiceCount) {
      const auto& pair = item.choices[slot];
      given = KanaTable[pair[0]][pair[1]].roumaji;
    }
    Answers[question].given = given;
    Answers[question].expected = AnswerText(PageStart, kQuestionSide);
    // Compares the roumaji and not the cells, so a choice from another cell with the same reading
    // counts as right.
    if (given == KanaTable[item.row][item.col].roumaji) ++Correct;
    if (QuizSettings.Mode == kTimedExamMode) {
      // Each question starts with its full time; seconds left over are not carried on.
      Remaining = ItemSeconds;
      LblChrono->setText(Decimal(Remaining));
    }
    // No page is left, so the exam ends here. The score is the number of right answers, in the
    // timed exam too: ChronoScore grows only with typed pages.
    if (!BtnNext->isEnabled()) {
      EndQuiz(Correct);
      return;
    }
  } else {
    pageAnswered_ = true;  // the next page, if any, clears it
    ShowProgressWay();
  }
  // After the last question of a free quiz the button is disabled, and the page simply stays on
  // screen.
  if (BtnNext->isEnabled()) BtnNextClick();
}

void TFrmMain::LblRepK1MouseDown() { ChooseAnswer(0); }
void TFrmMain::LblRepK2MouseDown() { ChooseAnswer(1); }
void TFrmMain::LblRepK3MouseDown() { ChooseAnswer(2); }
void TFrmMain::LblRepK4MouseDown() { ChooseAnswer(3); }

void TFrmMain::TimExamTimer() {
  // The timer also runs in the other modes, where a tick changes nothing.
  if (QuizSettings.Mode != kTimedExamMode) return;
  --Remaining;
  LblChrono->setText(Decimal(Remaining));
  if (Remaining > 0) return;
  // Time is up: a four-choice question is given no answer, while a typed page is marked with
  // whatever the field holds. Both set the clock anew or end the quiz, which stops the timer.
  if (QuizSettings.Sens == kRoumajiToKana) {
    ChooseAnswer(kNoChoice);
  } else {
    BtnVerifClick();
  }
}

void TFrmMain::EndQuiz(std::int32_t score) {
  // Comes first, because exec() below runs its own event loop, in which the clock would go on
  // ticking and could mark the page again.
  TimExam->stop();
  // Told to the record before the results appear, since the progress window can be opened from
  // them.
  record_->QuizEnded(QuizSettings, score);
  ShowProgressWay();
  {
    ScopedDialog<TFrmResults> results(FrmResults);
    results->Correct = Correct;
    results->Score = score;
    results->NbKanas = QuizSettings.NbKanas;
    const RecordDoor door = Door();
    // Holds copies of the door and the alphabet, so the callback does not depend on locals of this
    // method.
    results->OpenProgress = [door, alphabet = QuizSettings.Alphabet](QWidget* over) {
      door.OpenProgress(over, alphabet);
    };
    results->exec();
  }
  // The last page is still on screen; disabling the button keeps it from being marked a second
  // time, and Enter now goes to BtnLancer.
  BtnVerif->setEnabled(false);
  SetDefaultButton(BtnLancer);
}
