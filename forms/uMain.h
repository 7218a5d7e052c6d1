// SPDX-License-Identifier: MIT
#pragma once
// The main window: current configuration, quiz display, input of each
// direction, command buttons; the quiz handlers live here too.

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/answer_history.h"
#include "core/kana_table.h"
#include "core/quiz.h"
#include "core/quiz_settings.h"
#include "platform/keyboard.h"
#include "ui_uMain.h"  // generated from uMain.ui: the 31 widget controls

namespace torakuni {
class AnswerRecorder;
class BlankHint;
class CaptionNote;
class RecordDoor;
class RecordKeeper;
class RichTextDisplay;
class RandomSource;
}  // namespace torakuni

class QPushButton;

class TFrmMain : public torakuni::KeyboardWindow<QWidget>, public Ui::FrmMain {
  Q_OBJECT
 public:
  using table = torakuni::KanaCell;     // one cell of the kana table
  using suivi = torakuni::AnswerRecord; // the answer record of one question

  // ChooseAnswer's slot when the clock ran out before any choice was made.
  static constexpr std::uint8_t kNoChoice = 99;

  // Builds the controls, the kana table (seeding the generator, loading the
  // settings from settingsPath) and puts the window in its idle state.
  explicit TFrmMain(const std::string& settingsPath, QWidget* parent = nullptr);
  ~TFrmMain() override;

  // The exam clock (not a widget, so not in the form description).
  QTimer* TimExam = nullptr;

  // Quiz state. Items and Answers are empty when no quiz is held.
  std::vector<torakuni::QuizItem> Items;
  std::int32_t PageStart = 0;
  std::int32_t Position = 0;
  std::int32_t PageCorrect = 0;
  std::int32_t Correct = 0;
  std::int32_t ChronoScore = 0;
  std::int32_t Remaining = 0;
  torakuni::QuizSettings QuizSettings;
  torakuni::KanaGrid KanaTable;
  std::vector<suivi> Answers;
  std::int32_t ItemSeconds = 0;
  std::int32_t ItemWeight = 0;

  const std::string& SettingsPath() const { return settingsPath_; }
  // What went wrong reading the settings file at start-up (empty when nothing
  // did); said once, in a box, just after the window first shows.
  const std::string& SettingsProblem() const { return settingsProblem_; }
  // The random source of the draw (tests put a scripted one in); nullptr goes
  // back to the program's generator. The window does not own it.
  void SetRandomSource(torakuni::RandomSource* random);

  // Idle state, default button.
  void ResetDisplay();
  void SetDefaultButton(QPushButton* button);
  // The button carrying the default flag, or nullptr.
  QPushButton* DefaultButton() const;

  // Text of question i as question (kQuestionSide) or expected answer (other);
  // empty for an index outside the running quiz.
  std::string AnswerText(std::int32_t i, std::uint8_t selector) const;
  // Loads the program's RTF document for `text` into a rich-text display.
  void ShowRtf(torakuni::RichTextDisplay* display, const std::string& text,
               std::int32_t selector, std::int32_t size) const;

 public slots:
  void BtnExitClick();
  void BtnConfigClick();
  void BtnLancerClick();
  void BtnNextClick();
  void BtnPrevClick();
  void BtnRepClick();
  void BtnVerifClick();
  void LblRepK1MouseDown();
  void LblRepK2MouseDown();
  void LblRepK3MouseDown();
  void LblRepK4MouseDown();
  void TimExamTimer();

 public:
  // Marks the choice in slot 0 to 3 of the question on screen; kNoChoice (or
  // any slot from 4 on) records the question as unanswered.
  void ChooseAnswer(std::uint8_t slot);
  // Loads the settings into QuizSettings and the selected flags, or saves them.
  int LoadSettings();
  int SaveSettings();

  // The learning record, in the file beside the settings file.
  torakuni::AnswerRecorder& LearningRecord() const;
  // What the windows opened from this one may know of the record. Its notice
  // is told when it disturbs nothing: not during a timed exam, not over the
  // results dialog or any other modal window (then a little later).
  torakuni::RecordDoor Door() const;

 signals:
  // The Japanese face of the quiz is ready: the window's own warming is done
  // and the event loop is idle for others'.
  void KanaFaceWarmed();

 protected:
  void closeEvent(QCloseEvent* event) override;  // runs FormClose
  void showEvent(QShowEvent* event) override;  // tells a settings problem once
  // Enter presses the focused button or the default one; keys 1 to 4 answer
  // with the four choices.
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;  // a new palette recolours the score
  void paintEvent(QPaintEvent* event) override;  // the first one starts the warming

 private:
  void FormClose();
  void BuildKanaTable();
  void ConnectHandlers();
  void SetUpLook();
  // The page score's green, readable on the window's colour.
  void ColourScore();
  void EndQuiz(std::int32_t score);
  // Runs the mouse-down handler of the choice that `key` names (1 to 4), when
  // that choice could be clicked; false for any other key.
  bool AnswerWithKey(const QKeyEvent& event);
  bool QuizHeld() const { return !Items.empty(); }
  torakuni::RandomSource& Random() const;
  // The progress window's keyboard shortcut (kProgressShortcut): it opens the
  // window whenever no page waits for an answer, and the note in the page's
  // caption line names it, or says why it waits.
  void AddProgressShortcut();
  // Why the progress window cannot open now; empty when it can.
  QString ProgressRefusal() const;
  // The writing window's shortcut (kWritingShortcut), on the same terms,
  // named in the caption line of the current configuration.
  void AddWritingShortcut();
  // The selection's kana, row by row.
  std::vector<torakuni::GridCell> SelectedCells() const;
  // The note names the shortcut when it can open the window, else nothing.
  void ShowProgressWay();
  // Once the first frame is on screen, and whenever the configuration
  // chooses another face: loads the chosen Japanese face in the sizes and
  // with the glyphs of the displays' documents, one step per pass of the
  // event loop, so that the first page shows as fast as the next ones.
  void StartWarmingKanaFace();
  void WarmKanaFace(std::int32_t police, std::size_t step);

  std::string settingsPath_;
  std::string settingsProblem_;
  bool settingsProblemTold_ = false;
  torakuni::RandomSource* random_ = nullptr;
  torakuni::RecordKeeper* record_ = nullptr;  // a child of the window
  bool firstFrameShown_ = false;
  std::int32_t warmedPolice_ = 0;  // the face last warmed, 0 before the first
  torakuni::BlankHint* blankHint_ = nullptr;  // answers are separated by blanks
  torakuni::CaptionNote* progressNote_ = nullptr;  // the way to the progress window
  torakuni::CaptionNote* writingNote_ = nullptr;   // the way to the writing window
  // Free practice: the page on screen has been answered (marked, or its
  // question clicked) since it was shown.
  bool pageAnswered_ = false;
};

// The main window, for the whole run.
extern TFrmMain* FrmMain;
