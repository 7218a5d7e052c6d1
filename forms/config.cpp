// SPDX-License-Identifier: MIT
#include "forms/config.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <algorithm>
#include <memory>

#include "core/config_check.h"
#include "core/kana_table.h"
#include "forms/speech.h"
#include "forms/table.h"
#include "forms/uMain.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/group_frame.h"
#include "platform/fixed_window.h"

Tfrm_config* frm_config = nullptr;

namespace {

constexpr int kClientWidth = 376;
constexpr int kClientHeight = 159;

// The learner types at most one character into the page size. Unlike a
// maximum length, this leaves a longer text put there by the program (a
// hand-edited settings file) whole while it is not touched; an edit may
// shorten such a text but never makes a text longer than one character.
class OneCharacterTyped : public QObject {
 public:
  explicit OneCharacterTyped(QLineEdit* edit) : QObject(edit), edit_(edit), kept_(edit->text()) {
    connect(edit, &QLineEdit::textEdited, this, &OneCharacterTyped::Edited);
    connect(edit, &QLineEdit::textChanged, this, [this] { kept_ = edit_->text(); });
  }

 private:
  // Runs before textChanged, so kept_ still holds the text before the edit.
  void Edited(const QString& text) {
    if (text.size() <= 1 || text.size() < kept_.size()) return;
    const int cursor = std::min(edit_->cursorPosition(), static_cast<int>(kept_.size()));
    const QString before = kept_;
    edit_->setText(before);
    edit_->setCursorPosition(std::max(cursor - 1, 0));
  }

  QLineEdit* edit_;
  QString kept_;
};

}  // namespace

Tfrm_config::Tfrm_config(QWidget* parent)
    : KeyboardWindow<QDialog>(parent, torakuni::kFixedDialogFlags) {
  // The window keeps its pixel size; the semi-condensed width of the 8 point
  // face lets the French captions fit where a wide system sans would not. Set
  // before the controls exist, in the installed face, as the main window's:
  // the controls lay their texts out once, in faces already loaded.
  setFont(torakuni::SansSerifFont(8));
  torakuni::UseSemiCondensedFont(this);
  setupUi(this);
  setFixedSize(kClientWidth, kClientHeight);
  setSizeGripEnabled(false);
  torakuni::CentreOnScreen(this);
  new OneCharacterTyped(EdAff);  // owned by the field
  torakuni::DrawGroupFramesThroughCaption(this);
  torakuni::speech::AddConfigCheckBox(*this);

  connect(BtnOk, &QPushButton::clicked, this, &Tfrm_config::BtnOkClick);
  connect(BtnTable, &QPushButton::clicked, this, &Tfrm_config::BtnTableClick);
  ConnectRadio(RdbRoukana, &Tfrm_config::RdbRoukanaClick);
  ConnectRadio(RdbKanarou, &Tfrm_config::RdbKanarouClick);
  ConnectRadio(RdbModeLibre, &Tfrm_config::RdbModeLibreClick);
  ConnectRadio(RdbModeExam, &Tfrm_config::RdbModeExamClick);
  ConnectRadio(RdbModeExamChrono, &Tfrm_config::RdbModeExamChronoClick);
}

// A radio handler runs each time its radio becomes the ticked one of its
// set, by the learner or by the program; never when it is unticked.
void Tfrm_config::ConnectRadio(QAbstractButton* radio, void (Tfrm_config::*handler)()) {
  connect(radio, &QAbstractButton::toggled, this, [this, handler](bool ticked) {
    if (ticked) (this->*handler)();
  });
}

// The block into the controls, once per display before the learner can act.
void Tfrm_config::FormActivate() {
  using namespace torakuni;
  RdbFacile->setEnabled(false);
  RdbDifficile->setEnabled(false);

  switch (QuizSettings.Alphabet) {
    case kHiragana: CbHira->setChecked(true); break;
    case kKatakana: CbKata->setChecked(true); break;
    case kBothAlphabets:
      CbHira->setChecked(true);
      CbKata->setChecked(true);
      break;
    default: break;
  }

  if (QuizSettings.Sens == kRoumajiToKana) RdbRoukana->setChecked(true);
  else if (QuizSettings.Sens == kKanaToRoumaji) RdbKanarou->setChecked(true);

  if (QuizSettings.Mode == kFreeMode) {
    RdbModeLibre->setChecked(true);
  } else if (QuizSettings.Mode == kExamMode) {
    RdbModeExam->setChecked(true);
  } else if (QuizSettings.Mode == kTimedExamMode) {
    RdbModeExamChrono->setChecked(true);
    RdbFacile->setEnabled(true);
    RdbDifficile->setEnabled(true);
    if (QuizSettings.Niveau == kEasy) RdbFacile->setChecked(true);
    else if (QuizSettings.Niveau == kHard) RdbDifficile->setChecked(true);
  }

  if (QuizSettings.Police == kGothic) RdbPoliceClair->setChecked(true);
  else if (QuizSettings.Police == kMincho) RdbPoliceStyle->setChecked(true);

  EdAff->setText(QString::number(QuizSettings.Aff));
}

void Tfrm_config::BtnOkClick() { close(); }

void Tfrm_config::BtnTableClick() {
  // The selection dialog edits the main window's flags in place; its result
  // is not looked at. It is handed the learning record's door, and the
  // alphabet chosen here now, which its tint, tooltips and presets follow.
  std::int32_t alphabet = CbKata->isChecked() ? torakuni::kKatakana : torakuni::kHiragana;
  if (CbHira->isChecked() == CbKata->isChecked()) alphabet = torakuni::kBothAlphabets;
  auto dialog = std::make_unique<Tfrm_table>(
      FrmMain != nullptr ? FrmMain->Door() : torakuni::RecordDoor(), alphabet, nullptr);
  dialog->setWindowModality(Qt::ApplicationModal);
  frm_table = dialog.get();
  dialog->exec();
  frm_table = nullptr;
  dialog.reset();
  BtnOk->setFocus();
}

void Tfrm_config::RdbRoukanaClick() { EdAff->setText(QStringLiteral("1")); }

void Tfrm_config::RdbKanarouClick() { EdAff->setText(QStringLiteral("5")); }

void Tfrm_config::RdbModeLibreClick() {
  RdbFacile->setEnabled(false);
  RdbDifficile->setEnabled(false);
}

void Tfrm_config::RdbModeExamClick() {
  RdbFacile->setEnabled(false);
  RdbDifficile->setEnabled(false);
}

void Tfrm_config::RdbModeExamChronoClick() {
  RdbFacile->setEnabled(true);
  RdbDifficile->setEnabled(true);
}

// Every close (the Ok button, Enter, the close box, Alt+F4, Escape) ends here.
void Tfrm_config::closeEvent(QCloseEvent* event) {
  if (closing_) {  // a close asked for while this one is being decided
    event->ignore();
    return;
  }
  closing_ = true;
  const bool accepted = FormClose();
  closing_ = false;
  if (!accepted) {
    event->ignore();
    return;
  }
  event->accept();
  done(QDialog::Accepted);  // ends the modal display; the creator disposes
}

// Escape would otherwise close without validating.
void Tfrm_config::reject() {
  if (!closing_) close();
}

bool Tfrm_config::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      // A display starts (not a restore from the task bar): the block goes
      // into the controls before the dialog is on screen.
      if (!event->spontaneous() && !activated_) {
        activated_ = true;
        FormActivate();
      }
      break;
    case QEvent::Hide:
      if (!event->spontaneous()) activated_ = false;
      break;
    default:
      break;
  }
  return QDialog::event(event);
}

bool Tfrm_config::FormClose() {
  using namespace torakuni;
  QuizSettings.NbKanas = FrmMain != nullptr ? CountSelected(FrmMain->KanaTable) : 0;

  ConfigDialogState state;
  state.hiraganaTicked = CbHira->isChecked();
  state.katakanaTicked = CbKata->isChecked();
  state.affText = EdAff->text().toStdString();
  state.roumajiToKana = RdbRoukana->isChecked();
  state.nbKanas = QuizSettings.NbKanas;
  if (const auto refusal = CheckConfigDialog(state)) {
    ShowErrorDialog(this, QString::fromStdString(*refusal));
    return false;
  }

  try {
    StoreControls();
  } catch (const ConvertError& error) {
    // Reported like any failure inside a handler; the dialog stays open.
    const QString message = QString::fromUtf8(error.what());
    if (Application* app = Application::Instance()) app->ShowException(message);
    else ShowErrorDialog(this, message);
    return false;
  }
  return true;
}

void Tfrm_config::StoreControls() {
  using namespace torakuni;
  if (CbHira->isChecked()) QuizSettings.Alphabet = kHiragana;
  if (CbKata->isChecked()) QuizSettings.Alphabet = kKatakana;
  if (CbHira->isChecked() && CbKata->isChecked()) QuizSettings.Alphabet = kBothAlphabets;

  if (RdbRoukana->isChecked()) QuizSettings.Sens = kRoumajiToKana;
  if (RdbKanarou->isChecked()) QuizSettings.Sens = kKanaToRoumaji;

  if (RdbModeLibre->isChecked()) QuizSettings.Mode = kFreeMode;
  if (RdbModeExam->isChecked()) QuizSettings.Mode = kExamMode;
  if (RdbModeExamChrono->isChecked()) {
    QuizSettings.Mode = kTimedExamMode;
    QuizSettings.Niveau = RdbFacile->isChecked() ? kEasy : kHard;
  }

  QuizSettings.Aff = StrToInt(EdAff->text());  // may throw ConvertError
  QuizSettings.Police = RdbPoliceClair->isChecked() ? kGothic : kMincho;
}
