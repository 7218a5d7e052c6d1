// SPDX-License-Identifier: MIT
// Error boxes and the text-to-integer conversion.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <limits>
#include <memory>

#include "core/file_routines.h"
#include "platform/dialogs.h"
#include "tests/qt_support/gui.h"

using namespace Qt::StringLiterals;

namespace {

// What a box showed, copied out while it is open because it is closed by the time the tests
// compare. The defaults for icon and modality differ from the values expected, so a field that was
// not filled in fails the comparison.
struct BoxDetails {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  Qt::WindowModality modality = Qt::NonModal;
};

// Records the next message box, then presses its first button.
std::unique_ptr<torakuni::testing::ModalWatcher> RecordNextBox(BoxDetails& details, bool& seen) {
  // Both arguments are captured by reference and must outlive the watcher. The caller keeps the
  // returned pointer in a local declared after them, so the watcher is destroyed first.
  return std::make_unique<torakuni::testing::ModalWatcher>([&details, &seen](QWidget* w) {
    // Set before the type is checked, so a modal window that is not a message box counts as seen
    // but leaves the text empty and the icon at its default.
    seen = true;
    details.title = w->windowTitle();
    details.modality = w->windowModality();
    if (auto* box = qobject_cast<QMessageBox*>(w)) {
      details.text = box->text();
      details.icon = box->icon();
      for (QAbstractButton* b : box->buttons()) details.buttons << b->text();
      // Pressing the button ends the box's modal loop, which lets the blocked call in the test
      // return.
      box->buttons().first()->click();
    } else {
      // Any other modal window has to be closed too, or the test would stay blocked inside it.
      w->close();
    }
  });
}

}  // namespace

// Qt Test runs the private slots in the order declared and calls a slot once for each row of the
// slot with the same name plus _data. Error box settings belong to the whole program, so a test
// that replaces the display must put the old one back.
class TestDialogs : public QObject {
  Q_OBJECT
 private slots:
  void strToIntAcceptsSignedDecimals_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("digit") << "5" << 5;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("plus") << "+3" << 3;
    QTest::newRow("minus") << "-12" << -12;
    QTest::newRow("minus zero") << "-0" << 0;
    // The two ends of the int range must be accepted. The rejected rows hold their neighbours,
    // 2147483648 and -2147483649.
    QTest::newRow("int32 max") << "2147483647" << std::numeric_limits<int>::max();
    QTest::newRow("int32 min") << "-2147483648" << std::numeric_limits<int>::min();
  }
  void strToIntAcceptsSignedDecimals() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(torakuni::StrToInt(text), value);
  }

  // Each row must raise ConvertError. Blanks are not trimmed, so " 7" is refused although "7" is
  // valid.
  void strToIntRejects_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << " ";
    QTest::newRow("leading blank") << " 7";
    QTest::newRow("trailing blank") << "7 ";
    QTest::newRow("letter") << "a";
    QTest::newRow("digit and letter") << "5a";
    QTest::newRow("lone minus") << "-";
    QTest::newRow("lone plus") << "+";
    QTest::newRow("two signs") << "+-1";
    QTest::newRow("hexadecimal") << "0x1F";
    QTest::newRow("decimal point") << "1.5";
    QTest::newRow("above int32") << "2147483648";
    QTest::newRow("below int32") << "-2147483649";
    // Too large for 64 bits as well, so a conversion through a wider integer cannot let it
    // through.
    QTest::newRow("far above") << "99999999999999999999999";
    // This and the next row are decimal digits in Unicode but not ASCII, and only ASCII digits
    // count.
    QTest::newRow("full-width digit") << QString::fromUtf8("\xEF\xBC\x95");  // ５
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("\xD9\xA5");    // ٥
  }
  void strToIntRejects() {
    QFETCH(QString, text);
    try {
      torakuni::StrToInt(text);
      // Reached only when the conversion returns, which means that a bad text was accepted.
      QFAIL("no ConvertError");
    } catch (const torakuni::ConvertError& error) {
      // The message quotes the text exactly as given: "5a" gives "'5a' n'est pas une valeur
      // entière correcte".
      QCOMPARE(QString::fromUtf8(error.what()),
               u"'"_s + text + QString::fromUtf8("' n'est pas une valeur entière correcte"));
    }
  }

  void errorDialogHasCaptionIconAndOneOk() {
    BoxDetails details;
    bool seen = false;
    // The watcher must exist before the box opens, because the call that shows it returns only
    // once the box is closed.
    auto watcher = RecordNextBox(details, seen);
    torakuni::ShowErrorDialog(nullptr, QStringLiteral("Il manque des informations !"));
    QVERIFY(seen);
    QCOMPARE(details.title, QStringLiteral("Erreur"));
    QCOMPARE(details.text, QStringLiteral("Il manque des informations !"));
    QCOMPARE(details.icon, QMessageBox::Critical);
    QCOMPARE(details.buttons, QStringList{QStringLiteral("OK")});
  }

  void coreErrorBoxesBecomeModalQtBoxes() {
    // Connects the core's ShowErrorBox to Qt and so has to come before the call below. The core
    // passes UTF-8 bytes, and the accented text checks their decoding.
    torakuni::InstallErrorBoxes();
    BoxDetails details;
    bool seen = false;
    auto watcher = RecordNextBox(details, seen);
    torakuni::ShowErrorBox("SetCurrentDirFromPath",
                           "/tmp/dossier n'est pas un r\xC3\xA9pertoire valide !");
    QVERIFY(seen);
    QCOMPARE(details.title, QStringLiteral("SetCurrentDirFromPath"));
    QCOMPARE(details.text, QString::fromUtf8("/tmp/dossier n'est pas un répertoire valide !"));
    QCOMPARE(details.icon, QMessageBox::Critical);
    QCOMPARE(details.buttons, QStringList{QStringLiteral("OK")});
    QCOMPARE(details.modality, Qt::ApplicationModal);
  }

  // An installed display takes every error box in place of a modal box, the
  // core's boxes included, until the previous display is put back.
  void installedDisplayTakesEveryErrorBox() {
    torakuni::InstallErrorBoxes();
    QStringList taken;
    QWidget parent;
    QWidget* seenParent = nullptr;
    // The display that was in force is kept so that it can be put back. The new one holds
    // references to locals and must not stay installed after this test.
    auto previous = torakuni::SetErrorBoxDisplay(
        [&](QWidget* p, const QString& caption, const QString& message) {
          seenParent = p;
          taken << caption + u": "_s + message;
          // Checks from inside the display that no modal box is open at the same time.
          QCOMPARE(QApplication::activeModalWidget(), nullptr);
        });
    torakuni::ShowErrorDialog(&parent, QStringLiteral("Il manque des informations !"));
    QCOMPARE(seenParent, &parent);
    // The core's box goes through the same display, with its own caption in place of "Erreur".
    torakuni::ShowErrorBox("C", "Impossible d'ouvrir le fichier x!");
    QCOMPARE(taken, (QStringList{u"Erreur: Il manque des informations !"_s,
                                 u"C: Impossible d'ouvrir le fichier x!"_s}));
    // Setting a display returns the one it replaces, so a true value here shows that the lambda
    // was still installed until now.
    QVERIFY(torakuni::SetErrorBoxDisplay(std::move(previous)));

    BoxDetails details;
    bool seen = false;
    auto watcher = RecordNextBox(details, seen);
    torakuni::ShowErrorDialog(nullptr, QStringLiteral("encore"));
    QVERIFY(seen);  // the real box again
    // Still the two earlier messages: the third went to the real box and not to the removed
    // display.
    QCOMPARE(taken.size(), 2);
  }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
