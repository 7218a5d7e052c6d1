#pragma once
// The main window: current configuration, quiz display, input of each
// direction, command buttons; the quiz handlers live here too.

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "core/kana_table.h"
#include "core/quiz.h"
#include "core/quiz_settings.h"
#include "ui_uMain.h"  // generated from uMain.ui: the 31 widget controls

namespace torakuni {
class RichTextDisplay;
class RandomSource;
}  // namespace torakuni

class QPushButton;

class TFrmMain : public QWidget, public Ui::FrmMain {
  Q_OBJECT
 public:
  using table = torakuni::KanaCell;     // one cell of the kana table
  using suivi = torakuni::AnswerRecord; // the answer record of one question

  // Builds the controls, the kana table (seeding the generator, loading the
  // settings from settingsPath) and puts the window in its idle state.
  explicit TFrmMain(const std::string& settingsPath, QWidget* parent = nullptr);
  ~TFrmMain() override;

  // The exam clock (not a widget, so not in the form description).
  QTimer* TimExam = nullptr;

  // Quiz state.
  std::vector<torakuni::QuizItem> Items;  // empty when no quiz
  bool HasItems = false;                  // "Items is held"
  std::int32_t PageStart = 0;
  std::int32_t Position = 0;
  std::int32_t PageCorrect = 0;
  std::int32_t Correct = 0;
  std::int32_t ChronoScore = 0;
  std::int32_t Remaining = 0;
  torakuni::QuizSettings QuizSettings;
  torakuni::KanaGrid KanaTable;
  std::vector<suivi> Answers;             // empty when no quiz
  bool HasAnswers = false;
  std::int32_t ItemSeconds = 0;
  std::int32_t ItemWeight = 0;

  const std::string& SettingsPath() const { return settingsPath_; }
  // The random source of the draw (tests put a scripted one in).
  void SetRandomSource(torakuni::RandomSource* random);

  // Idle state, default button.
  void ResetDisplay();
  void SetDefaultButton(QPushButton* button);
  QPushButton* DefaultButton() const;

  // Text of question i as question (selector 0) or expected answer (other).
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
  void ChooseAnswer(std::uint8_t slot);
  // Loads the settings into QuizSettings and the selected flags, or saves them.
  int LoadSettings();
  int SaveSettings();

 protected:
  void closeEvent(QCloseEvent* event) override;  // runs FormClose
  void keyPressEvent(QKeyEvent* event) override; // Enter presses the default button

 private:
  void FormClose();
  void BuildKanaTable();
  void EndQuiz(std::int32_t score);

  std::string settingsPath_;
  torakuni::RandomSource* random_ = nullptr;
};

// The main window, for the whole run.
extern TFrmMain* FrmMain;
