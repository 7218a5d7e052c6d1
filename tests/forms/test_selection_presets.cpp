// SPDX-License-Identifier: MIT
// The selection dialog handed a history and a clock through its door, with no
// main window, no record file and no writer: its bottom line, left to right
// and in Tab order; each preset ticking the kana its rule picks, or saying
// why it changes nothing; and "today" taken as the learner's local day.

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/answer_history.h"
#include "core/look_alikes.h"
#include "core/memory_model.h"
#include "core/quiz_settings.h"
#include "forms/record_door.h"
#include "forms/table.h"
#include "forms/uMain.h"
#include "platform/application.h"
#include "platform/fonts.h"
#include "tests/qt_support/gui.h"
#include "tests/qt_support/selection.h"
#include "tests/support/time_zone.h"

using torakuni::HistoryGrid;
using torakuni::RecordDoor;
using torakuni::RecordedAnswer;
using namespace torakuni::testing;
using namespace Qt::StringLiterals;

namespace {

QPushButton* Button(const QWidget& dialog, const QString& name) {
  return dialog.findChild<QPushButton*>(name);
}

// Presses `button` and returns what the box it opens says, closing it; nothing
// when no box opens.
std::optional<QString> PressAndRead(Tfrm_table& dialog, QPushButton* button) {
  BoxSeen seen;
  ModalWatcher watcher(
      [&seen](QWidget* w) {
        seen.seen = true;
        if (auto* box = qobject_cast<QMessageBox*>(w)) seen.text = box->text();
        w->close();
      },
      &dialog);
  button->click();
  QApplication::processEvents();
  if (!seen.seen) return std::nullopt;
  return seen.text;
}


}  // namespace

Q_DECLARE_METATYPE(std::vector<RecordedAnswer>)
Q_DECLARE_METATYPE(Cells)

class SelectionPresetsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(FrmMain == nullptr); }

  // The five buttons of the bottom line, left to right, and Tab walks them in
  // that order.
  void tabWalksTheBottomLineLeftToRight() {
    Tfrm_table dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    const QStringList expected{u"BtnReviser"_s, u"BtnSosies"_s, u"btn_valid"_s,
                               u"BtnProgres"_s, u"BtnErreurs"_s};
    std::vector<QPushButton*> line;
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
      if (b->geometry().top() == 472) line.push_back(b);
    std::sort(line.begin(), line.end(), [](const QPushButton* a, const QPushButton* b) {
      return a->geometry().left() < b->geometry().left();
    });
    QStringList names;
    for (const QPushButton* b : line) names << b->objectName();
    QCOMPARE(names, expected);
    line.front()->setFocus(Qt::TabFocusReason);
    for (std::size_t i = 1; i < line.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QVERIFY2(QApplication::focusWidget() == line[i],
               qPrintable(u"after "_s + line[i - 1]->objectName() + u" Tab reached "_s +
                          QApplication::focusWidget()->objectName()));
    }
    // Back again with Shift+Tab.
    for (std::size_t i = line.size() - 1; i > 0; --i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
      QCOMPARE(QApplication::focusWidget(), line[i - 1]);
    }
  }

  // Each preset on a history handed to the dialog: the kana it ticks, or what
  // it says when it ticks none (the ticks then stay).
  void presetsTickWhatTheirRuleFindsInAHandedHistory_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<std::vector<RecordedAnswer>>("answers");
    QTest::addColumn<Cells>("ticked");
    QTest::addColumn<QString>("said");
    const std::int64_t now = 1'760'000'000;  // a clock of the test's own
    const std::int64_t day = 86'400;
    // ka missed then right twice, ki right three times, ku missed four times
    // ago and right since: ka alone has a miss among its latest three.
    const std::vector<RecordedAnswer> errors{
        Given(1, 0, false, now - 3 * day), Given(1, 0, true, now - 2 * day),
        Given(1, 0, true, now - day),      Given(1, 1, true, now - 3 * day),
        Given(1, 1, true, now - 2 * day),  Given(1, 1, true, now - day),
        Given(1, 2, false, now - 5 * day), Given(1, 2, true, now - 4 * day),
        Given(1, 2, true, now - 3 * day),  Given(1, 2, true, now - 2 * day)};
    const std::vector<RecordedAnswer> allRight{Given(0, 0, true, now - 60)};
    const QString unchanged = u" : la sélection ne change pas."_s;
    QTest::newRow("Erreurs, a miss among the latest three")
        << u"BtnErreurs"_s << errors << Cells{{2, 1}} << QString();
    QTest::newRow("Erreurs, none missed")
        << u"BtnErreurs"_s << allRight << Cells{}
        << u"Aucun kana n'a été manqué dans ses trois dernières réponses"_s + unchanged;
    QTest::newRow("Erreurs, nothing recorded")
        << u"BtnErreurs"_s << std::vector<RecordedAnswer>{} << Cells{}
        << u"Aucune réponse n'est encore enregistrée"_s + unchanged;
    QTest::newRow("Réviser, nothing recorded")
        << u"BtnReviser"_s << std::vector<RecordedAnswer>{} << Cells{}
        << u"Aucune réponse n'est encore enregistrée"_s + unchanged;
    QTest::newRow("Réviser, answered just now")
        << u"BtnReviser"_s << allRight << Cells{}
        << u"Aucun kana n'est à revoir aujourd'hui ; le prochain le sera dans "_s;
    // The look-alike drill of a new learner (its rule is the core's).
    QTest::newRow("Sosies") << u"BtnSosies"_s << std::vector<RecordedAnswer>{}
                            << OneBased(torakuni::LookAlikeDrillFor({}, torakuni::kBothAlphabets))
                            << QString();
  }
  void presetsTickWhatTheirRuleFindsInAHandedHistory() {
    QFETCH(QString, button);
    QFETCH(std::vector<RecordedAnswer>, answers);
    QFETCH(Cells, ticked);
    QFETCH(QString, said);
    Tfrm_table dialog(RecordDoor(answers, [] { return 1'760'000'000; }));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.FindCheckBox(1, 1)->setChecked(true);  // a tick of the learner's own
    const std::optional<QString> box = PressAndRead(dialog, Button(dialog, button));
    if (said.isEmpty()) {
      QVERIFY(!box);
      QCOMPARE(Ticked(dialog), ticked);
      QVERIFY(Button(dialog, u"BtnAnnuler"_s)->isEnabled());
    } else {
      QVERIFY(box);
      QVERIFY2(box->startsWith(said), qPrintable(*box));
      QCOMPARE(Ticked(dialog), (Cells{{1, 1}}));
    }
  }

  // Numbers are written as the progress window writes them: thousands apart
  // by a narrow no-break space.
  void tooltipsWriteLargeCountsInFrench() {
    torakuni::AlphabetHistories histories;
    torakuni::KanaHistory& ka = histories[0][1][0];
    ka.answers = 12'345;
    ka.wrong = 1'234;
    ka.lastTimeUtc = 1'760'000'000;
    ka.recent = {true, true, false, true, true};
    Tfrm_table dialog(RecordDoor(histories, [] { return 1'760'000'000; }), torakuni::kHiragana);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.FindCheckBox(2, 1)->toolTip().section(u"\n\n"_s, 1, 1).section(u'\n', 0, 0),
             u"か : 12\u202f345 réponses, dont 1\u202f234 fausses"_s);
  }

  // At half past midnight in Paris the learner's day has begun while UTC's
  // has not: the due texts and "&Réviser" count from the local day, taken
  // from the clock the dialog is handed.
  void dueTextsAndReviserTakeTheLocalDayOfTheClock_data() {
    QTest::addColumn<qint64>("now");
    // 00:30 in Paris: 23:30 UTC the day before in winter, 22:30 in summer.
    QTest::newRow("winter, 2026-01-15 00:30 CET") << qint64(1'768'433'400);
    QTest::newRow("summer, 2026-07-15 00:30 CEST") << qint64(1'784'068'200);
  }
  void dueTextsAndReviserTakeTheLocalDayOfTheClock() {
    QFETCH(qint64, now);
    torakuni::testing::ZoneGuard paris("Europe/Paris");
    if (!paris.Set()) QSKIP(torakuni::testing::kZoneSkip);
    const torakuni::LocalDayNumber today = torakuni::LocalDay(now);
    QCOMPARE(static_cast<std::int64_t>(today), now / 86'400 + 1);  // UTC is still on the eve
    // One right answer makes a kana due after a few days: answered that many
    // days ago at noon it is due today; a day later, tomorrow; three days
    // later, in three days.
    const auto interval =
        *torakuni::DueDay(torakuni::MemoryOf({{0, true}}));  // days after the answer
    const std::int64_t noonToday = now + (11 * 60 + 30) * 60;  // 12:00 local
    const auto noonDaysAgo = [noonToday](int days) { return noonToday - days * 86'400; };
    const std::vector<RecordedAnswer> answers{Given(1, 0, true, noonDaysAgo(interval)),
                                              Given(1, 1, true, noonDaysAgo(interval - 1)),
                                              Given(1, 2, true, noonDaysAgo(interval - 3))};
    Tfrm_table dialog(RecordDoor(answers, [now] { return now; }), torakuni::kHiragana);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The last line of the hiragana's part of the tooltip, which comes first.
    const auto dueLine = [&dialog](int col) {
      return dialog.FindCheckBox(2, col)->toolTip().section(u"\n\n"_s, 1, 1).section(u'\n', -1);
    };
    QCOMPARE(dueLine(1), u"À revoir aujourd'hui"_s);
    QCOMPARE(dueLine(2), u"À revoir demain"_s);
    QCOMPARE(dueLine(3), u"À revoir dans 3 jours"_s);
    const std::optional<QString> box = PressAndRead(dialog, Button(dialog, u"BtnReviser"_s));
    QVERIFY2(!box, qPrintable(box.value_or(QString())));
    QCOMPARE(Ticked(dialog), (Cells{{2, 1}}));
  }

  // シ and ツ missed in katakana while し and つ were right in hiragana: each
  // alphabet's kana is a kana of its own, and the dialog follows the alphabet
  // the configuration chose.
  void eachAlphabetHasItsOwnRecord_data() {
    QTest::addColumn<std::int32_t>("alphabet");
    QTest::addColumn<QString>("button");
    QTest::addColumn<Cells>("ticked");
    QTest::addColumn<QString>("said");
    const Cells shiTsu{{3, 2}, {4, 3}};
    QTest::newRow("Erreurs, katakana") << torakuni::kKatakana << u"BtnErreurs"_s << shiTsu << QString();
    QTest::newRow("Erreurs, both") << torakuni::kBothAlphabets << u"BtnErreurs"_s << shiTsu << QString();
    QTest::newRow("Erreurs, hiragana") << torakuni::kHiragana << u"BtnErreurs"_s << Cells{}
                                       << u"Aucun kana n'a été manqué"_s;
    QTest::newRow("Réviser, katakana") << torakuni::kKatakana << u"BtnReviser"_s << shiTsu << QString();
    QTest::newRow("Réviser, hiragana") << torakuni::kHiragana << u"BtnReviser"_s << Cells{}
                                       << u"Aucun kana n'est à revoir aujourd'hui"_s;
  }
  void eachAlphabetHasItsOwnRecord() {
    QFETCH(std::int32_t, alphabet);
    QFETCH(QString, button);
    QFETCH(Cells, ticked);
    QFETCH(QString, said);
    const std::int64_t now = 1'760'000'000;
    const std::vector<RecordedAnswer> answers{
        Given(2, 1, true, now - 60), Given(3, 2, true, now - 50),  // し, つ right
        Given(2, 1, false, now - 40, torakuni::kKatakana, "tsu"),   // シ taken for ツ
        Given(3, 2, false, now - 30, torakuni::kKatakana, "shi"),   // ツ taken for シ
    };
    // Two days later: a miss is due again by then, a first right answer not yet.
    Tfrm_table dialog(RecordDoor(answers, [now] { return now + 2 * 86'400; }), alphabet);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The tooltip gives both kana's figures, the alphabet chosen first.
    const QString tip = dialog.FindCheckBox(3, 2)->toolTip();
    QVERIFY2(tip.startsWith(u"し シ\n\n"_s), qPrintable(tip));
    const QString first = tip.section(u"\n\n"_s, 1, 1), second = tip.section(u"\n\n"_s, 2, 2);
    const QString katakana = alphabet == torakuni::kKatakana ? first : second;
    const QString hiragana = alphabet == torakuni::kKatakana ? second : first;
    QVERIFY2(katakana.startsWith(u"シ : 1 réponse, dont 1 fausse"_s), qPrintable(tip));
    QVERIFY2(katakana.contains(u"Confondu avec un sosie"_s), qPrintable(tip));
    QVERIFY2(hiragana.startsWith(u"し : 1 réponse, aucune fausse"_s), qPrintable(tip));

    dialog.FindCheckBox(1, 1)->setChecked(true);
    const std::optional<QString> box = PressAndRead(dialog, Button(dialog, button));
    if (said.isEmpty()) {
      QVERIFY2(!box, qPrintable(box.value_or(QString())));
      QCOMPARE(Ticked(dialog), ticked);
    } else {
      QVERIFY(box);
      QVERIFY2(box->startsWith(said), qPrintable(*box));
    }
  }

  // "&Sosies" drills the groups of the alphabet chosen, the confused first.
  void sosiesDrillsTheConfusedGroupsOfTheAlphabetChosen() {
    const std::int64_t now = 1'760'000'000;
    const std::vector<RecordedAnswer> answers{
        Given(2, 4, false, now - 40, torakuni::kKatakana, "n"),  // ソ taken for ン
    };
    Tfrm_table dialog(RecordDoor(answers, [now] { return now; }), torakuni::kKatakana);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!PressAndRead(dialog, Button(dialog, u"BtnSosies"_s)));
    const Cells ticked = Ticked(dialog);
    for (const Cells::value_type& cell : Cells{{3, 5}, {11, 1}, {5, 5}})  // ソ ン ノ
      QVERIFY2(std::find(ticked.begin(), ticked.end(), cell) != ticked.end(),
               qPrintable(QString::number(cell.first) + u',' + QString::number(cell.second)));
    QVERIFY(ticked.size() <= torakuni::kLookAlikeDrillCells);
  }
};

int main(int argc, char** argv) {
  torakuni::Application app(argc, argv);
  app.SetQuietExceptions(true);
  torakuni::InstallFontSubstitutions();
  SelectionPresetsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_selection_presets.moc"
