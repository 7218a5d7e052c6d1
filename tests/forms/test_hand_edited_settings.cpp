// SPDX-License-Identifier: MIT
// Settings files edited by hand: whatever a learner (or a bad disk) leaves in
// the file, start-up, "&Lancer!", a whole quiz and a trip through the
// configuration dialog must end without a crash, a hang or garbage in the
// labels. A quiz the settings cannot run is refused with a message, or the
// values are corrected; either way the window stays usable.

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "core/kana_table.h"
#include "core/quiz_settings.h"
#include "forms/config.h"
#include "forms/results.h"
#include "forms/table.h"
#include "forms/uMain.h"
#include "platform/application.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "tests/qt_support/gui.h"

using namespace Qt::StringLiterals;

using torakuni::testing::BoxSeen;
using torakuni::testing::NextBoxRecorder;
using torakuni::testing::ModalWatcher;
using torakuni::testing::TempSettings;

namespace {

// Enough steps for 104 questions one by one, with room to spare: reaching it
// means the quiz never ends.
constexpr int kMaxSteps = 400;

struct Key {
  const char* name;
  QByteArray value;
};

// A settings file as the program writes it, with some values replaced and the
// given table keys ("TableRRCC=value" lines).
QByteArray SettingsFile(std::initializer_list<Key> overrides, const QByteArray& table) {
  const Key defaults[] = {{"Alphabet", "72"}, {"Mode", "30"},   {"Aff", "5"},
                          {"Niveau", "6"},    {"Police", "20"}, {"Sens", "11"}};
  QByteArray text = "[Param]\r\n";
  for (const Key& key : defaults) {
    QByteArray value = key.value;
    for (const Key& o : overrides) {
      if (qstrcmp(o.name, key.name) == 0) value = o.value;
    }
    text += QByteArray(key.name) + "=" + value + "\r\n";
  }
  return text + table;
}

// Table keys selecting the given cells of one row with their roumaji.
QByteArray Row(int row, int count) {
  torakuni::KanaGrid grid;
  torakuni::FillKanaTexts(grid);
  QByteArray lines;
  for (int c = 0; c < count && c < torakuni::kCols; ++c) {
    const torakuni::KanaCell& cell = torakuni::CellAt(grid, row, c);
    if (!cell.HasKana()) continue;
    lines += QByteArray("Table") + QByteArray::number(row).rightJustified(2, '0') +
             QByteArray::number(c).rightJustified(2, '0') + "=" +
             QByteArray::fromStdString(cell.roumaji) + "\r\n";
  }
  return lines;
}

QByteArray BinaryJunk() {
  QByteArray junk;
  for (int i = 0; i < 1024; ++i) junk += static_cast<char>((i * 37 + 11) % 256);
  return junk.insert(300, "\n[Param]\nAff=\xff\xfe\n");
}

// A label text is garbage when it holds a replacement character or a control
// character.
bool IsClean(const QString& text) {
  for (const QChar ch : text) {
    if (ch == QChar::ReplacementCharacter || ch.category() == QChar::Other_Control) return false;
  }
  return true;
}

// Whether the loaded settings describe a quiz the program can run as written:
// unknown codes and several roumaji a page run as they stand; only no page
// size, no kana, or too few kana for four choices cannot.
bool Runnable(const TFrmMain& w) {
  const auto& s = w.QuizSettings;
  const bool selection = s.NbKanas >= 1 && s.NbKanas == torakuni::CountEligible(w.KanaTable);
  const bool choices = s.Sens != torakuni::kRoumajiToKana || s.NbKanas >= 4;
  return selection && choices && s.Aff >= 1;
}

}  // namespace

class HandEditedSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void wholeRun_data();
  void wholeRun();

 private:
  void CheckIdleLabels(const TFrmMain& w);
  void StartQuiz(TFrmMain& w);
  void RunQuiz(TFrmMain& w);
  void ConfigureAndClose(TFrmMain& w);
};

void HandEditedSettingsTest::wholeRun_data() {
  QTest::addColumn<QByteArray>("file");
  const QByteArray row1 = Row(1, 8);
  const QByteArray allKana = [] {
    QByteArray all;
    for (int r = 0; r < torakuni::kRows; ++r) all += Row(r, torakuni::kCols);
    return all;
  }();
  const QByteArray emptyCell = "Table0005=x\r\n";  // row 0, column 5 holds no kana

  QTest::newRow("empty file") << QByteArray();
  QTest::newRow("binary junk") << BinaryJunk();
  QTest::newRow("no section") << QByteArray("Alphabet=75\r\nAff=3\r\n") + row1;
  QTest::newRow("Aff 12abc") << SettingsFile({{"Aff", "12abc"}}, row1);
  QTest::newRow("Aff -5") << SettingsFile({{"Aff", "-5"}}, row1);
  QTest::newRow("Aff blanks 7") << SettingsFile({{"Aff", " 7 "}}, row1);
  QTest::newRow("Aff 99999999999") << SettingsFile({{"Aff", "99999999999"}}, row1);
  QTest::newRow("keys in another case")
      << QByteArray("[PARAM]\r\nALPHABET=75\r\nsens=11\r\naFF=2\r\nmode=31\r\n") +
             Row(1, 8).toLower().replace("table", "TABLE");
  QTest::newRow("Sens 10 with Aff 5") << SettingsFile({{"Sens", "10"}, {"Aff", "5"}}, row1);
  QTest::newRow("Sens 10 with 3 kana") << SettingsFile({{"Sens", "10"}, {"Aff", "1"}}, Row(0, 3));
  QTest::newRow("Aff 0") << SettingsFile({{"Aff", "0"}}, row1);
  QTest::newRow("Aff -3") << SettingsFile({{"Aff", "-3"}, {"Mode", "32"}}, row1);
  QTest::newRow("Alphabet 70") << SettingsFile({{"Alphabet", "70"}}, row1);
  QTest::newRow("Mode 99") << SettingsFile({{"Mode", "99"}}, row1);
  QTest::newRow("Police 25") << SettingsFile({{"Police", "25"}, {"Mode", "31"}}, row1);
  QTest::newRow("table key on an empty cell") << SettingsFile({}, row1 + emptyCell);
  QTest::newRow("empty cell and 3 kana, Sens 10")
      << SettingsFile({{"Sens", "10"}, {"Aff", "1"}}, Row(0, 3) + emptyCell);
  QTest::newRow("no table keys") << SettingsFile({{"Mode", "32"}}, QByteArray());
  QTest::newRow("every kana, timed exam both alphabets")
      << SettingsFile({{"Mode", "32"}, {"Alphabet", "77"}, {"Niveau", "7"}}, allKana);
}

void HandEditedSettingsTest::wholeRun() {
  QFETCH(QByteArray, file);
  TempSettings settings;
  QVERIFY(settings.dir.isValid());
  QVERIFY(settings.write(file));
  auto* app = torakuni::Application::Instance();
  const qsizetype exceptionsBefore = app->ShownExceptions().size();

  TFrmMain w(settings.path());
  w.show();
  CheckIdleLabels(w);
  if (QTest::currentTestFailed()) return;

  StartQuiz(w);
  if (QTest::currentTestFailed()) return;
  RunQuiz(w);
  if (QTest::currentTestFailed()) return;
  ConfigureAndClose(w);
  if (QTest::currentTestFailed()) return;
  CheckIdleLabels(w);
  if (QTest::currentTestFailed()) return;

  // And again with what the configuration dialog accepted.
  StartQuiz(w);
  if (QTest::currentTestFailed()) return;
  RunQuiz(w);
  if (QTest::currentTestFailed()) return;
  w.close();
  QCOMPARE(app->ShownExceptions().mid(exceptionsBefore), QStringList());
}

void HandEditedSettingsTest::CheckIdleLabels(const TFrmMain& w) {
  for (const QLabel* label : w.findChildren<QLabel*>()) {
    QVERIFY2(IsClean(label->text()), qPrintable(label->objectName() + u": "_s + label->text()));
  }
  const auto& s = w.QuizSettings;
  QVERIFY2(QStringList({u"Hiragana"_s, u"Katakana"_s, u"Hira+Kata"_s}).contains(w.LblAlphabet->text()),
           qPrintable(w.LblAlphabet->text()));
  QVERIFY2(QStringList({u"Roumajis --> Kanas"_s, u"Kanas --> Roumajis"_s}).contains(w.LblSens->text()),
           qPrintable(w.LblSens->text()));
  QCOMPARE(w.LblPolice->text(), s.Police == torakuni::kGothic ? u"Gothic"_s : u"Mincho"_s);
  QVERIFY2(QStringList({u"Libre"_s, u"Examen"_s, u"Examen chronom."_s}).contains(w.LblCtrl->text()),
           qPrintable(w.LblCtrl->text()));
  QCOMPARE(w.LblNbCarAff->text(), QString::number(s.Aff));
  QCOMPARE(w.LblInfo->text(), u"0/"_s + QString::number(s.NbKanas));
  QCOMPARE(s.NbKanas, torakuni::CountSelected(w.KanaTable));
  QVERIFY(w.Items.empty());
  QVERIFY(w.BtnLancer->isEnabled());
}

// "&Lancer!": a quiz starts, or it is refused with a message (or "&Lancer!"
// stays unusable) and the window stays idle.
void HandEditedSettingsTest::StartQuiz(TFrmMain& w) {
  const bool runnable = Runnable(w);
  BoxSeen box;
  {
    NextBoxRecorder recorder(box);
    w.BtnLancer->click();
    QCoreApplication::processEvents();
  }
  if (runnable) QVERIFY2(!w.Items.empty(), qPrintable(u"valid settings refused: "_s + box.text));
  if (box.seen) {
    QVERIFY2(!box.text.trimmed().isEmpty(), "a refusal without a message");
    QVERIFY2(IsClean(box.text), qPrintable(box.text));
    QVERIFY2(w.Items.empty(), qPrintable(u"a quiz runs after the refusal: "_s + box.text));
    return;
  }
  if (w.Items.empty()) return;  // refused silently, as a disabled "&Lancer!" would
  const auto& s = w.QuizSettings;
  QVERIFY2(s.Aff >= 1, "a quiz runs with no question per page");
  QVERIFY2(s.NbKanas >= 1 && s.NbKanas == torakuni::CountEligible(w.KanaTable),
           "a quiz runs over cells without kana");
  QCOMPARE(static_cast<std::int32_t>(w.Items.size()), s.NbKanas);
  QVERIFY(s.Sens != torakuni::kRoumajiToKana || s.NbKanas >= 4);
}

// Pages through or answers every question, closing the results dialog of an
// exam (after opening the detail of its first answer).
void HandEditedSettingsTest::RunQuiz(TFrmMain& w) {
  if (w.Items.empty()) return;
  int step = 0;
  for (; step < kMaxSteps && !w.Items.empty(); ++step) {
    QVERIFY2(IsClean(w.LblInfo->text()), qPrintable(w.LblInfo->text()));
    ModalWatcher results([](QWidget* dialog) {
      if (auto* list = dialog->findChild<QListWidget*>(); list != nullptr && list->count() > 0) {
        list->setCurrentRow(0);
        if (auto* r = qobject_cast<TFrmResults*>(dialog)) r->LBReponsesClick();
      }
      if (auto* close = dialog->findChild<QAbstractButton*>(u"BtnClose"_s)) close->click();
      if (dialog->isVisible()) dialog->close();
    }, &w);
    if (w.BtnNext->isVisible()) {
      if (!w.BtnNext->isEnabled()) break;  // free practice: the last page is on screen
      w.BtnRep->click();
      w.BtnNext->click();
    } else if (w.GpbSaisie->isEnabled() && w.BtnVerif->isEnabled()) {
      w.EdSaisie->setText(u"a ka shi x"_s);
      w.BtnVerif->click();
    } else if (w.GpbSaisieK->isEnabled()) {
      w.LblRepK1MouseDown();
    } else {
      break;
    }
    QCoreApplication::processEvents();
  }
  QVERIFY2(step < kMaxSteps, "the quiz never ends");
}

// "&Configuration", then close the dialog; when it refuses the hand-edited
// values, give it valid ones (kana to roumaji, 3 per page, every kana) and
// close it again.
void HandEditedSettingsTest::ConfigureAndClose(TFrmMain& w) {
  QStringList refusals;
  bool closed = false;
  ModalWatcher config([&](QWidget* widget) {
    auto* dialog = qobject_cast<Tfrm_config*>(widget);
    if (dialog == nullptr) return;
    for (int attempt = 0; attempt < 3 && dialog->isVisible(); ++attempt) {
      BoxSeen box;
      {
        NextBoxRecorder recorder(box);
        dialog->close();
        QCoreApplication::processEvents();
      }
      if (!dialog->isVisible()) break;
      refusals << box.text;
      dialog->RdbKanarou->click();
      dialog->EdAff->setText(u"3"_s);
      if (!dialog->CbHira->isChecked() && !dialog->CbKata->isChecked()) dialog->CbHira->click();
      if (attempt > 0) {
        // The selection is empty: tick everything in the kana selection dialog.
        ModalWatcher table([](QWidget* t) {
          if (auto* selection = qobject_cast<Tfrm_table*>(t)) {
            if (torakuni::CountEligible(FrmMain->KanaTable) == 0) selection->BtnToutClick();
            selection->close();
          }
        }, dialog);
        dialog->BtnTable->click();
      }
    }
    closed = !dialog->isVisible();
    if (!closed) dialog->done(0);  // give up without hanging; the test fails below
  }, &w);
  w.BtnConfig->click();
  QCoreApplication::processEvents();
  QVERIFY2(config.fired(), "the configuration dialog did not open");
  QVERIFY2(closed, qPrintable(u"the configuration dialog would not close: "_s + refusals.join(u" | "_s)));
  for (const QString& refusal : refusals) {
    QVERIFY2(!refusal.trimmed().isEmpty() && IsClean(refusal), qPrintable(refusal));
  }
}

int main(int argc, char** argv) {
  torakuni::Application app(argc, argv);
  app.SetQuietExceptions(true);
  torakuni::InstallFontSubstitutions();
  torakuni::InstallErrorBoxes();
  HandEditedSettingsTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}

#include "test_hand_edited_settings.moc"
