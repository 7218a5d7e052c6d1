// SPDX-License-Identifier: MIT
#pragma once
// The "Écrire" window: the kana of a selection asked one at a time, in
// random order, by their roumaji; the learner draws each on a square canvas,
// "Vérifier" marks the drawing (read by the handwriting recogniser on its
// own thread) and shows the kana with its numbered strokes, "Suivant" goes
// on, and the end shows the score. Whoever opens it hands it its data.

#include <QDialog>
#include <QImage>
#include <QThreadPool>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/kana_table.h"
#include "core/kana_writing.h"

class QLabel;
class QPushButton;

namespace torakuni {

namespace handwriting {
class KanaRecognizer;
}

// The main window's shortcut to the writing window, when no quiz waits.
inline constexpr const char* kWritingShortcut = "Ctrl+E";

// What the writing window is handed.
struct WritingSession {
  std::vector<GridCell> cells;            // the selection's kana
  std::int32_t alphabet = 0;              // kHiragana, kKatakana or kBothAlphabets
  std::uint32_t seed = 0;                 // the order of the questions
  std::function<void(GridCell)> say;      // says a kana (nothing: silent)
  std::vector<std::string> models;        // the kana model files to try
  // Each marked drawing: the kana asked, its alphabet, the marking.
  std::function<void(GridCell, bool katakana, const WritingAnswer&)> marked;
};

// The square on which the learner draws: a faint guide grid (two boxes for
// a combined kana), the strokes drawn smoothly as they are made, with the
// mouse, a pen or a finger (Qt turns the last two into mouse events).
class InkCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit InkCanvas(QWidget* parent = nullptr);

  const InkDrawing& Drawing() const { return drawing_; }
  // Two boxes, side by side, for a combined kana.
  void SetBoxes(int boxes);
  int Boxes() const { return boxes_; }
  void TakeBackLastStroke();
  void Clear();
  // Ink is refused while a drawing is being marked, and after it is.
  void SetLocked(bool locked);

 signals:
  void DrawingChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  InkDrawing drawing_;
  bool drawing_stroke_ = false;
  bool locked_ = false;
  int boxes_ = 1;
};

class WritingWindow : public QDialog {
  Q_OBJECT
 public:
  explicit WritingWindow(WritingSession session, QWidget* parent = nullptr);
  ~WritingWindow() override;

  InkCanvas* Canvas() const { return canvas_; }
  // The question on screen (0-based) and how many there are.
  int Question() const { return question_; }
  int Questions() const { return static_cast<int>(order_.size()); }
  int Score() const { return score_; }
  // The kana asked now, in its alphabet.
  GridCell Asked() const;
  bool AskedKatakana() const;
  // The last marking, once shown.
  const WritingAnswer& LastAnswer() const { return answer_; }
  QLabel* Verdict() const { return verdict_; }
  // The expected kana with its numbered strokes, as drawn after a marking.
  QImage StrokeOrderPicture() const { return picture_; }

  // Marks the drawing on the canvas ("Vérifier", Enter): the recogniser
  // reads it on its thread and the marking shows when it comes back.
  void Check();
  // The next question ("Suivant"), or the score after the last.
  void Next();

 signals:
  // A marking is on screen.
  void Marked();

 protected:
  // Backspace takes the last stroke back, Escape clears (closes when there
  // is nothing to clear), Enter checks or goes on.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Ask();
  void ShowMarking(const std::vector<std::vector<WritingCandidate>>& candidates, const std::string& problem);
  void ShowEnd();
  void RenderPicture();

  WritingSession session_;
  std::vector<std::pair<GridCell, bool>> order_;  // kana and whether in katakana
  int question_ = 0;
  int score_ = 0;
  bool waiting_ = false;    // a drawing is with the recogniser
  bool marked_ = false;     // the drawing on screen has its mark
  std::uint64_t request_ = 0;
  WritingAnswer answer_;
  QImage picture_;
  std::unique_ptr<handwriting::KanaRecognizer> recognizer_;
  QThreadPool painter_;   // draws the stroke order pictures off the GUI thread
  QImage pendingPicture_;  // the next question's picture, once drawn
  std::uint64_t pictureFor_ = 0;

  QLabel* prompt_ = nullptr;
  QLabel* count_ = nullptr;
  InkCanvas* canvas_ = nullptr;
  QLabel* model_ = nullptr;
  QLabel* verdict_ = nullptr;
  QPushButton* undo_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* check_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* close_ = nullptr;
};

// The face that draws each kana with its numbered strokes, when installed
// (Debian fonts-kanjistrokeorders); empty otherwise.
QString StrokeOrderFamily();

class RecordDoor;

// Where the kana model lies for the program at `program` (UTF-8, as
// RunningExecutablePath gives it): beside it, then under its share/torakuni.
std::vector<std::string> KanaModelsFor(const std::string& program);

// A session on `cells` (those without kana left out) in `alphabet`, as the
// main window and the selection dialog open it: the kana said when the
// learner lets them be heard, the kana model beside the program (or under
// its share/torakuni), the order drawn at random, each marked drawing handed
// to the learning record behind `door` (which its copy in the session keeps).
WritingSession WritingSessionFor(const std::vector<GridCell>& cells, std::int32_t alphabet,
                                 const RecordDoor& door);

// Opens the writing window over `parent`, modal, on `session`.
void OpenWriting(QWidget* parent, WritingSession session);

}  // namespace torakuni
