// SPDX-License-Identifier: MIT
// Review and look-alikes in the selection dialog: every box's tooltip names
// its kana and when it is due, "&Réviser" ticks the kana due today, "&Sosies"
// the look-alikes, Ctrl+Z or the "Annuler" arrow brings the previous ticks
// back, and a learner can do it all by keyboard before a quiz.

#include <QCheckBox>
#include <QDate>
#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <set>

#include "core/look_alikes.h"
#include "core/memory_model.h"
#include "forms/config.h"
#include "forms/table.h"
#include "forms/uMain.h"
#include "platform/application.h"
#include "platform/fonts.h"
#include "record/answer_recorder.h"
#include "record/record_store.h"
#include "tests/qt_support/gui.h"
#include "tests/qt_support/main_window.h"
#include "tests/qt_support/quiz.h"
#include "tests/qt_support/selection.h"

using torakuni::GridCell;
using torakuni::RecordedAnswer;
using namespace torakuni::testing;
using namespace Qt::StringLiterals;

namespace {

// Noon, local time, `daysAgo` days before today.
std::int64_t NoonDaysAgo(int daysAgo) {
  return QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(12, 0)).toSecsSinceEpoch();
}

// ka right 10 days ago and ki missed 3 days ago: both due. ku right
// yesterday, ke right 10 and 6 days ago, ko right today: not due. ツ taken
// for シ today. a never answered.
std::vector<RecordedAnswer> Seeds() {
  return {Given(1, 0, true, NoonDaysAgo(10)),
          Given(1, 1, false, NoonDaysAgo(3)),
          Given(1, 2, true, NoonDaysAgo(1)),
          Given(1, 3, true, NoonDaysAgo(10)),
          Given(1, 3, true, NoonDaysAgo(6)),
          Given(1, 4, true, NoonDaysAgo(0) - 3600),
          Given(3, 2, false, NoonDaysAgo(0) - 3600, torakuni::kKatakana, "shi")};
}
const Cells kDue{{2, 1}, {2, 2}};

QString Show(const Cells& cells) {
  QString text;
  for (const auto& [row, col] : cells) text += QStringLiteral("%1_%2 ").arg(row).arg(col);
  return text;
}

QPushButton* Button(const QWidget& dialog, const char* name) {
  return dialog.findChild<QPushButton*>(QString::fromLatin1(name));
}

// A key through the window system to whatever has the focus, shortcuts included.
void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(window->windowHandle(), key, modifiers);
}

}  // namespace

class ReviewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TempSettings> temp_;
  std::unique_ptr<TFrmMain> main_;

  std::string RecordPath() const { return torakuni::RecordPathFor(temp_->path()); }
  // An earlier run's answers; the window starts anew on them, as the
  // program reads the record once, when it starts.
  void Seed(const std::vector<RecordedAnswer>& answers) {
    FrmMain = nullptr;
    main_.reset();
    torakuni::RecordStore(RecordPath()).Append(answers);
    main_ = std::make_unique<TFrmMain>(temp_->path());
    FrmMain = main_.get();
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    QVERIFY(main_->LearningRecord().Settle());
  }
  void Select(const Cells& cells) {
    for (int row = 0; row < torakuni::kRows; ++row)
      for (int col = 0; col < torakuni::kCols; ++col)
        torakuni::CellAt(main_->KanaTable, row, col).selected =
            cells.count({row + 1, col + 1}) != 0 ? 1 : 0;
  }

 private slots:
  void init() {
    temp_ = std::make_unique<TempSettings>();
    QVERIFY(temp_->write(SettingsText(Setup{})));
    main_ = std::make_unique<TFrmMain>(temp_->path());
    FrmMain = main_.get();
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
    // The record read (here: found absent), as a learner finds it after the first instants.
    QVERIFY(main_->LearningRecord().Settle());
  }
  void cleanup() {
    FrmMain = nullptr;
    main_.reset();
    temp_.reset();
  }

  void tooltipsNameTheKanaWhenDueAndTheLookAlike() {
    Seed(Seeds());
    Tfrm_table dialog(main_->Door());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const auto tip = [&dialog](int row, int col) { return dialog.FindCheckBox(row, col)->toolTip(); };
    // Every box, answered or not, starts with its kana in both alphabets.
    for (int row = 1; row <= torakuni::kRows; ++row)
      for (int col = 1; col <= torakuni::kCols; ++col)
        if (dialog.FindCheckBox(row, col) != nullptr) {
          const QString first = tip(row, col).section(u'\n', 0, 0);
          const QString expected =
              QString::fromStdString(torakuni::KanaUtf8(row - 1, col - 1, false)) + u' ' +
              QString::fromStdString(torakuni::KanaUtf8(row - 1, col - 1, true));
          QCOMPARE(first, expected);
        }
    // Then each kana's own figures, the hiragana's first with both alphabets.
    // And last, how to hear it.
    QCOMPARE(tip(1, 1), QStringLiteral("あ ア\n\nあ : Aucune réponse enregistrée\n\n"
                                       "ア : Aucune réponse enregistrée"
                  "\n\nClic droit, ou la touche Menu, sur une case de la sélection : son kana se fait "
                  "entendre (« Prononcer les kanas » coché)."));
    QCOMPARE(tip(16, 8).section(u"\n\n"_s, 0, 2), QStringLiteral("ぴょ ピョ\n\nぴょ : Aucune réponse enregistrée\n\n"
                                        "ピョ : Aucune réponse enregistrée"));
    // The last line of the hiragana's figures.
    const auto due = [&tip](int row, int col) {
      return tip(row, col).section(u"\n\n"_s, 1, 1).section(u'\n', -1);
    };
    QCOMPARE(due(2, 1), QStringLiteral("À revoir aujourd'hui"));
    QCOMPARE(due(2, 2), QStringLiteral("À revoir aujourd'hui"));
    QCOMPARE(due(2, 3), QStringLiteral("À revoir dans 3 jours"));
    QCOMPARE(due(2, 4), QStringLiteral("À revoir dans 9 jours"));
    QCOMPARE(due(2, 5), QStringLiteral("À revoir dans 4 jours"));
    // ツ taken for シ: the katakana's own figures, after the hiragana's.
    const QString tsu = tip(4, 3).section(u"\n\n"_s, 2, 2);
    QVERIFY2(tsu.startsWith(QStringLiteral("ツ : 1 réponse, dont 1 fausse\n")), qPrintable(tip(4, 3)));
    QVERIFY2(tsu.endsWith(QStringLiteral(
                 "\nÀ revoir demain\nConfondu avec un sosie : 1 fois, la dernière avec シ (shi)")),
             qPrintable(tip(4, 3)));
    dialog.close();
  }

  void reviserTicksExactlyTheDueKanaAndCtrlZUndoes() {
    Seed(Seeds());
    const Cells own{{1, 1}, {2, 3}, {9, 5}};
    Select(own);
    Tfrm_table dialog(main_->Door());
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QPushButton* reviser = Button(dialog, "BtnReviser");
    QPushButton* annuler = Button(dialog, "BtnAnnuler");
    QVERIFY(reviser != nullptr && annuler != nullptr);
    QCOMPARE(reviser->text(), QStringLiteral("&Réviser"));
    QVERIFY(!annuler->isEnabled());
    Press(&dialog, Qt::Key_R, Qt::AltModifier);
    QCOMPARE(Ticked(dialog), kDue);
    // The toggles follow the new ticks, and Enter now closes.
    QCOMPARE(dialog.FindToggleButton(2, true)->text(), QStringLiteral("Off"));
    QCOMPARE(dialog.FindToggleButton(9, true)->text(), QStringLiteral("On"));
    QCOMPARE(dialog.FindToggleButton(5, false)->text(), QStringLiteral("On"));
    QCOMPARE(dialog.focusWidget(), Button(dialog, "btn_valid"));
    QVERIFY(annuler->isEnabled());
    // Ctrl+Z brings the learner's own selection back, with its captions, once.
    Press(&dialog, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Ticked(dialog), own);
    QCOMPARE(dialog.FindToggleButton(9, true)->text(), QStringLiteral("Off"));
    QVERIFY(!annuler->isEnabled());
    Press(&dialog, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Ticked(dialog), own);
    // Only the last preset is undone: Sosies after Réviser goes back to Réviser's.
    reviser->click();
    Button(dialog, "BtnSosies")->click();
    QCOMPARE(Ticked(dialog), OneBased(torakuni::LookAlikeDrillFor(main_->Door().Histories(),
                                                                 torakuni::kBothAlphabets)));
    annuler->click();
    QCOMPARE(Ticked(dialog), kDue);
    // "&Erreurs" is undone the same way: ki is the only kana missed lately.
    Button(dialog, "BtnErreurs")->click();
    QCOMPARE(Ticked(dialog), (Cells{{2, 2}, {4, 3}}));
    Press(&dialog, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Ticked(dialog), kDue);
    dialog.close();
    QCOMPARE(torakuni::CountSelected(main_->KanaTable), 2);
  }

  void reviserWithNothingDueSaysWhenAndChangesNothing() {
    struct Case {
      std::vector<RecordedAnswer> seed;
      QString message;
    };
    const std::vector<Case> cases{
        {{}, QStringLiteral("Aucune réponse n'est encore enregistrée : la sélection ne change pas.")},
        {{Given(1, 2, true, NoonDaysAgo(1))},
         QStringLiteral("Aucun kana n'est à revoir aujourd'hui ; le prochain le sera dans 3 jours "
                        ": la sélection ne change pas.")},
        {{Given(1, 1, false, NoonDaysAgo(0) - 3600)},  // and ku from the case before
         QStringLiteral("Aucun kana n'est à revoir aujourd'hui ; le prochain le sera demain : la "
                        "sélection ne change pas.")}};
    for (const Case& c : cases) {
      if (!c.seed.empty()) Seed(c.seed);
      const Cells own{{1, 1}, {4, 3}};
      Select(own);
      Tfrm_table dialog(main_->Door());
      dialog.show();
      QVERIFY(QTest::qWaitForWindowExposed(&dialog));
      BoxSeen seen;
      ModalWatcher watcher(
          [&seen](QWidget* w) {
            seen.seen = true;
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
              seen.text = box->text();
              box->accept();
            } else {
              w->close();
            }
          },
          &dialog);
      Button(dialog, "BtnReviser")->click();
      QVERIFY(seen.seen);
      QCOMPARE(seen.text, c.message);
      QCOMPARE(Ticked(dialog), own);
      QVERIFY(!Button(dialog, "BtnAnnuler")->isEnabled());
      dialog.close();
    }
  }

  void buttonsSitBesideFermerWithTheirOwnKeys() {
    Tfrm_table dialog(main_->Door());
    struct Place {
      const char* name;
      QRect rect;
    };
    const std::vector<Place> places{{"btn_valid", {219, 472, 89, 25}},
                                    {"BtnErreurs", {432, 472, 89, 25}},
                                    {"BtnReviser", {16, 472, 89, 25}},
                                    {"BtnSosies", {114, 472, 89, 25}},
                                    {"BtnAnnuler", {8, 440, 41, 25}}};
    for (const Place& p : places) {
      QPushButton* b = Button(dialog, p.name);
      QVERIFY2(b != nullptr, p.name);
      QCOMPARE(b->geometry(), p.rect);
      QVERIFY(dialog.rect().contains(b->geometry()));
      for (QWidget* other : dialog.findChildren<QWidget*>()) {
        if (other == b || other->parentWidget() != &dialog) continue;
        QVERIFY2(!other->geometry().intersects(b->geometry()),
                 qPrintable(QString::fromLatin1(p.name) + u' ' + other->objectName()));
      }
    }
    // No two buttons share an accelerator.
    std::set<QChar> keys;
    for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
      const QString text = b->text();
      const qsizetype amp = text.indexOf(u'&');
      if (amp < 0 || amp + 1 >= text.size()) continue;
      QVERIFY2(keys.insert(text.at(amp + 1).toLower()).second, qPrintable(text));
    }
    QVERIFY(keys.count(u'r') == 1 && keys.count(u's') == 1);
    // The presets say how to undo them.
    for (const char* name : {"BtnErreurs", "BtnReviser", "BtnSosies"})
      QVERIFY2(Button(dialog, name)->toolTip().contains(QStringLiteral("Ctrl+Z")), name);
    QVERIFY(Button(dialog, "BtnAnnuler")->toolTip().contains(QStringLiteral("Ctrl+Z")));
    QCOMPARE(Button(dialog, "BtnAnnuler")->accessibleName(), QStringLiteral("Annuler"));
  }

  // By keyboard alone: open the configuration, the selection, press a
  // preset, close both, launch; the quiz asks exactly the kana it ticked.
  void presetThenLancerAsksExactlyItsKana_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("review");
    QTest::newRow("Réviser") << int{Qt::Key_R} << true;
    QTest::newRow("Sosies") << int{Qt::Key_S} << false;
  }
  void presetThenLancerAsksExactlyItsKana() {
    QFETCH(int, key);
    QFETCH(bool, review);
    Seed(Seeds());
    Select({{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}});
    main_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    bool tableShown = false;
    ModalWatcher config([&](QWidget* c) {
      ModalWatcher table(
          [&](QWidget* t) {
            tableShown = qobject_cast<Tfrm_table*>(t) != nullptr;
            Press(t, static_cast<Qt::Key>(key), Qt::AltModifier);
            Press(t, Qt::Key_Return);  // "&Fermer" has the focus
          },
          c);
      Press(c, Qt::Key_T, Qt::AltModifier);
      Press(c, Qt::Key_Return);  // "&Ok"
    });
    Press(main_.get(), Qt::Key_C, Qt::AltModifier);
    QVERIFY(config.fired());
    QVERIFY(tableShown);
    const Cells expected =
        review ? kDue
               : OneBased(torakuni::LookAlikeDrillFor(main_->Door().Histories(),
                                                      main_->QuizSettings.Alphabet));
    QCOMPARE(torakuni::CountSelected(main_->KanaTable), static_cast<std::int32_t>(expected.size()));
    main_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main_.get()));
    Press(main_.get(), Qt::Key_L, Qt::AltModifier);
    main_->TimExam->stop();
    Cells asked;
    for (const auto& item : main_->Items) asked.emplace(item.row + 1, item.col + 1);
    QVERIFY2(asked == expected, qPrintable(Show(asked) + QStringLiteral(" / ") + Show(expected)));
    QCOMPARE(main_->Items.size(), expected.size());
  }
};

int main(int argc, char** argv) {
  torakuni::Application app(argc, argv);
  app.SetQuietExceptions(true);
  torakuni::InstallFontSubstitutions();
  ReviewTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_review.moc"
