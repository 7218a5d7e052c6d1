// SPDX-License-Identifier: MIT
// The kana heard through the windows' real path, on a private PulseAudio
// server with a null sink whose monitor is recorded: where they are said,
// where they never are (exams), and the configuration's check box.

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <memory>

#include "core/voice.h"
#include "core/wav.h"
#include "forms/config.h"
#include "forms/results.h"
#include "forms/speech.h"
#include "forms/table.h"
#include "forms/uMain.h"
#include "sound/kana_voice.h"
#include "tests/qt_support/gui.h"
#include "tests/qt_support/quiz.h"
#include "tests/support/sound_server.h"

using namespace torakuni::testing;
using torakuni::QuizItem;
using torakuni::QuizSettings;
using torakuni::sound::KanaVoice;
using torakuni::sound::Samples;

namespace {

constexpr double kRate = KanaVoice::kRate;

Samples ClipOf(const QuizItem& item) {
  QFile file(QStringLiteral(TORAKUNI_VOICE_DIR "/") +
             QString::fromStdString(torakuni::ClipFileName(item.row, item.col)));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  return torakuni::ReadWav(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))
      .value_or(torakuni::PcmClip{})
      .samples;
}

// Lets the event loop run while the recorder takes `seconds` more.
void Record(const MonitorRecorder& recorder, double seconds) {
  const std::size_t until = recorder.Recorded() + static_cast<std::size_t>(seconds * kRate);
  for (int k = 0; k < 400 && recorder.Recorded() < until; ++k) QTest::qWait(10);
}

// Where the clips of `items` lie in `heard`, in this order; false when one is missing.
bool HeardInOrder(const Samples& heard, const std::vector<QuizItem>& items) {
  std::size_t from = 0;
  for (const QuizItem& item : items) {
    const Samples clip = ClipOf(item);
    const auto match = FindClip(heard, clip, from);
    if (clip.empty() || match.residual > 1e-4) return false;
    from = match.offset + clip.size();
  }
  return true;
}

QuizSettings Settings(std::int32_t mode, std::int32_t sens, std::int32_t aff) {
  QuizSettings settings;
  settings.Alphabet = torakuni::kHiragana;
  settings.Mode = mode;
  settings.Sens = sens;
  settings.Aff = aff;
  settings.Police = torakuni::kGothic;
  settings.Niveau = torakuni::kEasy;
  return settings;
}

}  // namespace

class SpeechTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<SoundServer> server_;
  TempSettings temp_;
  std::unique_ptr<TFrmMain> main_;

  // The choice slot of the question on screen that is (or is not) its own cell.
  std::uint8_t Slot(bool right) const {
    const QuizItem& item = main_->Items.at(static_cast<std::size_t>(main_->PageStart));
    for (std::uint8_t slot = 0; slot < 4; ++slot) {
      const bool own = item.choices[slot][0] == item.row && item.choices[slot][1] == item.col;
      if (own == right) return slot;
    }
    return 0;
  }

 private slots:
  void initTestCase() {
    server_ = std::make_unique<SoundServer>();
    if (!server_->Running()) QSKIP(qPrintable(QStringLiteral("no sound server could be started: ") +
                                              QString::fromStdString(server_->Problem())));
    QVERIFY(temp_.write("[Param]\n"));
    main_ = std::make_unique<TFrmMain>(temp_.path());
    torakuni::speech::UseClipFolder(TORAKUNI_VOICE_DIR);
    main_->show();  // its first frame starts the voice
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    QTRY_VERIFY_WITH_TIMEOUT(torakuni::speech::Voice().Available() != KanaVoice::Availability::Unknown, 10000);
    QCOMPARE(torakuni::speech::Voice().Available(), KanaVoice::Availability::Ready);
  }

  void cleanupTestCase() { main_.reset(); }

  void init() { torakuni::speech::SetEnabled(true); }

  void freePracticeAnswersSayThePageInOrder() {
    Configure(*main_, Settings(torakuni::kFreeMode, torakuni::kKanaToRoumaji, 3), FirstKana(5));
    main_->BtnLancer->click();
    MonitorRecorder recorder(server_->Folder());
    main_->BtnRep->click();
    Record(recorder, 2.0);
    const Samples heard = recorder.Stop();
    const std::vector<QuizItem> page(main_->Items.begin(), main_->Items.begin() + 3);
    QVERIFY(HeardInOrder(heard, page));
    QVERIFY(!main_->LblRep->PlainText().isEmpty());  // the roumaji are on screen meanwhile
  }

  void freePracticeRightChoiceSaysItsKanaAndAWrongOneNothing() {
    Configure(*main_, Settings(torakuni::kFreeMode, torakuni::kRoumajiToKana, 1), FirstKana(8));
    main_->BtnLancer->click();
    {
      MonitorRecorder recorder(server_->Folder());
      main_->ChooseAnswer(Slot(false));
      Record(recorder, 0.8);
      QVERIFY(!SoundIn(recorder.Stop()));
    }
    const QuizItem question = main_->Items.at(static_cast<std::size_t>(main_->PageStart));
    MonitorRecorder recorder(server_->Folder());
    main_->ChooseAnswer(Slot(true));
    Record(recorder, 0.8);
    QVERIFY(HeardInOrder(recorder.Stop(), {question}));
  }

  void examsSayNothingBeforeTheResults_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("exam") << int{torakuni::kExamMode};
    QTest::newRow("timed exam") << int{torakuni::kTimedExamMode};
  }
  void examsSayNothingBeforeTheResults() {
    QFETCH(int, mode);
    Configure(*main_, Settings(mode, torakuni::kRoumajiToKana, 1), FirstKana(8));
    main_->BtnLancer->click();
    MonitorRecorder recorder(server_->Folder());
    main_->ChooseAnswer(Slot(true));
    main_->BtnRep->click();  // hidden in exams; even a programmatic press says nothing
    Record(recorder, 0.8);
    QVERIFY(!SoundIn(recorder.Stop()));
    main_->ResetDisplay();
  }

  void resultsRowSaysItsKana() {
    Configure(*main_, Settings(torakuni::kExamMode, torakuni::kKanaToRoumaji, 5), FirstKana(3));
    const auto& grid = main_->KanaTable;
    PutQuiz(*main_, {ItemFor(grid, "a", torakuni::kHiragana), ItemFor(grid, "ka", torakuni::kKatakana)},
            {{"a", "a"}, {"ka", "ki"}});
    TFrmResults results;
    results.Correct = 1;
    results.NbKanas = 2;
    results.Score = 1;
    results.show();
    QTRY_COMPARE(results.LBReponses->count(), 1);
    MonitorRecorder recorder(server_->Folder());
    results.LBReponses->setCurrentRow(0);
    Record(recorder, 0.8);
    QVERIFY(HeardInOrder(recorder.Stop(), {main_->Items[1]}));
    main_->ResetDisplay();
  }

  void selectionGridSaysABoxWithoutTickingIt() {
    Tfrm_table table;
    table.show();
    QCheckBox* ka = table.FindCheckBox(2, 1);
    QVERIFY(ka != nullptr);
    const bool ticked = ka->isChecked();
    // The way to hear it is named where the learner looks: the box's tooltip.
    QVERIFY2(ka->toolTip().contains(QStringLiteral("Clic droit, ou la touche Menu")), qPrintable(ka->toolTip()));
    {
      MonitorRecorder recorder(server_->Folder());
      QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), ka->mapToGlobal(QPoint(5, 5)));
      QApplication::sendEvent(ka, &click);
      Record(recorder, 0.8);
      QVERIFY(HeardInOrder(recorder.Stop(), {QuizItem{1, 0, 72, {}}}));
    }
    ka->setFocus();
    MonitorRecorder recorder(server_->Folder());
    QTest::keyClick(ka, Qt::Key_F10, Qt::ShiftModifier);
    Record(recorder, 0.8);
    QVERIFY(HeardInOrder(recorder.Stop(), {QuizItem{1, 0, 72, {}}}));
    QCOMPARE(ka->isChecked(), ticked);
  }

  void configCheckBoxTurnsTheVoiceOffAndKeepsItOutOfTheIni() {
    {
      Tfrm_config config;
      auto* box = config.findChild<QCheckBox*>(QStringLiteral("CbPrononcer"));
      QVERIFY(box != nullptr);
      QCOMPARE(box->text(), QStringLiteral("Prononcer les kanas"));
      QVERIFY(box->isEnabled());
      QVERIFY(box->isChecked());
      QVERIFY2(box->toolTip().contains(QStringLiteral("Clic droit, ou la touche Menu, sur une case de la sélection")),
               qPrintable(box->toolTip()));
      // Inside the fixed dialog, over none of its other controls.
      QVERIFY(config.rect().contains(box->geometry()));
      for (QWidget* other : config.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != box) QVERIFY2(!other->geometry().intersects(box->geometry()), qPrintable(other->objectName()));
      box->setChecked(false);
    }
    QVERIFY(!torakuni::speech::Enabled());
    const QString options = QString::fromStdString(torakuni::VoiceOptionPath(temp_.path()));
    // Written off the GUI thread: wait for the choice itself, not for the file,
    // which an earlier choice may already have made.
    const auto written = [&options] {
      QFile file(options);
      if (!file.open(QIODevice::ReadOnly)) return std::optional<bool>();
      return torakuni::ReadVoiceOption(file.readAll().toStdString());
    };
    QTRY_COMPARE(written(), std::optional<bool>(false));

    Configure(*main_, Settings(torakuni::kFreeMode, torakuni::kKanaToRoumaji, 3), FirstKana(5));
    main_->BtnLancer->click();
    MonitorRecorder recorder(server_->Folder());
    main_->BtnRep->click();
    Record(recorder, 0.8);
    QVERIFY(!SoundIn(recorder.Stop()));
    QFile ini(QString::fromStdString(temp_.path()));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(!ini.readAll().contains("Prononcer"));
  }
};

QTEST_MAIN(SpeechTest)
#include "test_speech.moc"
