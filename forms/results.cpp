// SPDX-License-Identifier: MIT
// The results dialog of an exam: percentage, rank by era, wrong answers.

#include "forms/results.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <algorithm>
#include <cstddef>

#include "core/grade.h"
#include "core/quiz.h"
#include "core/quiz_settings.h"
#include "core/rtf.h"
#include "forms/progress.h"
#include "forms/speech.h"
#include "forms/uMain.h"
#include "platform/fixed_window.h"
#include "platform/fonts.h"
#include "platform/list_fit.h"
#include "platform/richtext.h"

TFrmResults* FrmResults = nullptr;

using torakuni::SetPixelFont;

namespace {

// Pixel heights of the dialog's large and fixed-pitch texts.
constexpr int kScorePixels = 29;
constexpr int kGradePixels = 19;
constexpr int kListPixels = 13;
// The smallest the list's rows get so that each shows whole.
constexpr int kListFloorPixels = 9;
// Thickness of the rule under the score (a sunken line drawn at the top).
constexpr int kBevelLine = 2;
// "&Progrès": left of "&Fermer", on its line and of its size.
const QRect kProgressButton(8, 120, 73, 25);
// The kana of the selected wrong answer: centred document, 15 points.
constexpr std::int32_t kKanaSize = 30;

// A fixed-pitch face for the list and its heading, so the bars line up.
void SetFixedPitchFont(QWidget* widget, int pixels) {
  QFont font = widget->font();
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(pixels);
  widget->setFont(font);
}

// Lowers the label's pixel size until its text fits its width (never above
// `pixels`), so a long score is shown whole.
void FitText(QLabel* label, const QString& text, int pixels) {
  QFont font = label->font();
  const int available = label->contentsRect().width();
  for (int size = pixels; size > 6; --size) {
    font.setPixelSize(size);
    if (QFontMetrics(font).horizontalAdvance(text) <= available) break;
  }
  label->setFont(font);
  label->setText(text);
}

}  // namespace

TFrmResults::TFrmResults(QWidget* parent) : KeyboardWindow<QDialog>(parent) {
  setupUi(this);
  setWindowFlags(torakuni::kFixedDialogFlags);
  setFixedSize(width(), height());

  SetPixelFont(LblScore, kScorePixels);
  FitText(Label1, Label1->text(), kGradePixels);
  SetPixelFont(LblGrade, kGradePixels);
  SetFixedPitchFont(Label2, kListPixels);
  SetFixedPitchFont(LBReponses, kListPixels);
  torakuni::PaintBackground(LBReponses, QPalette::Button);
  torakuni::PaintBackground(RichEdit1, QPalette::Button);
  Bevel1->setFrameRect(QRect(0, 0, Bevel1->width(), kBevelLine));

  // The heading starts where the rows' text starts, so that its bar stands
  // over the bar of every row.
  const int textMargin = LBReponses->style()->pixelMetric(QStyle::PM_FocusFrameHMargin,
                                                          nullptr, LBReponses) + 1;
  Label2->move(LBReponses->x() + LBReponses->frameWidth() + textMargin, Label2->y());

  // The dialog has no default button, and "&Fermer" is never drawn as one.
  BtnClose->setAutoDefault(false);
  BtnClose->setDefault(false);
  LBReponses->installEventFilter(this);

  connect(BtnClose, &QPushButton::clicked, this, &TFrmResults::BtnCloseClick);

  // The way to the progress window, in the room left of "&Fermer".
  BtnProgres = new QPushButton(QStringLiteral("&Progrès"), this);
  BtnProgres->setObjectName(QStringLiteral("BtnProgres"));
  BtnProgres->setGeometry(kProgressButton);
  BtnProgres->setAutoDefault(false);
  // Reached by Alt+P, Ctrl+P and the mouse: the Tab order stays the form's.
  BtnProgres->setFocusPolicy(Qt::NoFocus);
  BtnProgres->setToolTip(QStringLiteral("Vos progrès depuis le premier quiz (%1)")
                             .arg(QString::fromLatin1(torakuni::kProgressShortcut)));
  BtnProgres->hide();
  connect(BtnProgres, &QPushButton::clicked, this, &TFrmResults::BtnProgresClick);
  auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(torakuni::kProgressShortcut)), this);
  connect(shortcut, &QShortcut::activated, this, &TFrmResults::BtnProgresClick);
  connect(LBReponses, &QListWidget::itemSelectionChanged, this,
          &TFrmResults::LBReponsesClick);
}

void TFrmResults::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;  // the window system re-showing it
  torakuni::CentreOnScreen(this);
  FormShow();
}

// The dialog has no default button: Enter presses "&Fermer" only while the
// button has the focus, so Enter held down from the last answer cannot close
// the results unseen. It has no cancel button either, so Escape does nothing:
// the ways out are "&Fermer" and the window frame.
void TFrmResults::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (focusWidget() == BtnClose && !event->isAutoRepeat()) BtnClose->click();
      event->accept();
      return;
    case Qt::Key_Escape:
      event->accept();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

// Qt makes the first row current without selecting it when the list takes the
// focus, so Down would go straight to the second row: while no row is
// selected, Down (or Up) selects the current row, the first one at first.
bool TFrmResults::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LBReponses && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool upDown = key->key() == Qt::Key_Down || key->key() == Qt::Key_Up;
    if (upDown && key->modifiers() == Qt::NoModifier && LBReponses->count() > 0 &&
        LBReponses->selectedItems().isEmpty()) {
      LBReponses->setCurrentRow(std::max(LBReponses->currentRow(), 0));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFrmResults::FormShow() {
  BtnProgres->setVisible(static_cast<bool>(OpenProgress));
  Score = NbKanas < 1 ? 0 : torakuni::Percentage(Score, NbKanas);
  FitText(LblScore, QString::fromStdString(torakuni::ScoreText(Score, Correct, NbKanas)),
          kScorePixels);
  FitText(LblGrade, QString::fromStdString(torakuni::GradeText(Score)), kGradePixels);

  LBReponses->clear();
  RowItem.fill(0);
  if (FrmMain != nullptr) {
    const auto& answers = FrmMain->Answers;
    const std::size_t questions =
        std::min(answers.size(), static_cast<std::size_t>(std::max(NbKanas, 0)));
    int row = 0;
    for (std::size_t j = 0; j < questions && row < static_cast<int>(RowItem.size()); ++j) {
      const auto& answer = answers[j];
      if (answer.expected == answer.given) continue;
      LBReponses->addItem(
          QString::fromStdString(torakuni::ResultRow(answer.given, answer.expected)));
      RowItem[static_cast<std::size_t>(row++)] = static_cast<std::int16_t>(j);
    }
  }
  // Every row whole, and the heading in the same size, so the bars line up.
  SetFixedPitchFont(Label2, torakuni::FitListRows(LBReponses, kListPixels, kListFloorPixels));
  LBReponses->setFocus();
}

void TFrmResults::LBReponsesClick() {
  const QList<QListWidgetItem*> selected = LBReponses->selectedItems();
  if (selected.isEmpty() || FrmMain == nullptr) return;
  const int row = LBReponses->row(selected.front());
  if (row < 0 || row >= static_cast<int>(RowItem.size())) return;
  const std::int32_t j = RowItem[static_cast<std::size_t>(row)];
  if (j < 0 || static_cast<std::size_t>(j) >= FrmMain->Items.size()) return;
  const std::uint8_t side =
      FrmMain->QuizSettings.Sens == torakuni::kRoumajiToKana ? torakuni::kAnswerSide
                                                           : torakuni::kQuestionSide;
  FrmMain->ShowRtf(RichEdit1, FrmMain->AnswerText(j, side), torakuni::kNoCharsetSelector,
                   kKanaSize);
  torakuni::speech::SayQuestion(*FrmMain, j);
}

void TFrmResults::BtnProgresClick() {
  if (OpenProgress) OpenProgress(this);
}

void TFrmResults::BtnCloseClick() {
  accept();
  if (FrmMain != nullptr) FrmMain->ResetDisplay();
}
