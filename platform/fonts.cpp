// SPDX-License-Identifier: MIT
#include "platform/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QStringList>
#include <QWidget>
#include <string>
#include <utility>

#include "core/kana_table.h"

namespace torakuni {

namespace {

// Japanese faces found on Debian and its derivatives, the IPA ones first:
// they are the ones the set-up script installs. Then Windows's own: every
// Windows 10 and 11 has MS Gothic and Yu Gothic, but the Mincho faces (MS
// Mincho, Yu Mincho) and Meiryo come only with the optional Japanese
// supplemental fonts, which a French Windows lacks: there the Mincho name
// shows in MS Gothic.
const QStringList kGothicFaces = {
    QStringLiteral("IPAGothic"),           QStringLiteral("IPAPGothic"),
    QStringLiteral("Noto Sans CJK JP"),    QStringLiteral("Source Han Sans JP"),
    QStringLiteral("VL Gothic"),           QStringLiteral("TakaoGothic"),
    QStringLiteral("TakaoPGothic"),        QStringLiteral("Sazanami Gothic"),
    QStringLiteral("Droid Sans Fallback"), QStringLiteral("Yu Gothic"),
    QStringLiteral("Meiryo"),              QStringLiteral("MS UI Gothic"),
};
const QStringList kMinchoFaces = {
    QStringLiteral("IPAMincho"),         QStringLiteral("IPAPMincho"),
    QStringLiteral("Noto Serif CJK JP"), QStringLiteral("Source Han Serif JP"),
    QStringLiteral("TakaoMincho"),       QStringLiteral("TakaoPMincho"),
    QStringLiteral("Sazanami Mincho"),   QStringLiteral("Yu Mincho"),
    QStringLiteral("BIZ UDMincho"),
};
const QStringList kFixedFaces = {
    QStringLiteral("DejaVu Sans Mono"),
    QStringLiteral("Liberation Mono"),
};

// The scratch image the glyphs are drawn into: wide enough for a caption.
constexpr int kWarmWidth = 256;
constexpr int kWarmHeight = 32;

// How many of the missing kana the warning names.
constexpr qsizetype kMissingShown = 12;

// How the learner gets the Japanese faces on this system.
#ifdef Q_OS_WIN
const QString kInstallJapaneseFaces = QStringLiteral(
    "Ajoutez les polices japonaises de Windows : Paramètres, Fonctionnalités facultatives, "
    "« Polices supplémentaires japonaises ».");
#else
const QString kInstallJapaneseFaces =
    QStringLiteral("Installez les paquets Debian fonts-ipafont-gothic et fonts-ipafont-mincho.");
#endif

const QString kGothicName = QStringLiteral("MS Gothic");
const QString kMinchoName = QStringLiteral("MS Mincho");

// The code points of the table's 104 kana, hiragana then katakana, read from
// their escapes ("\u12365'\u12419").
std::u32string TableKana() {
  KanaGrid grid;
  FillKanaTexts(grid);
  std::u32string kana;
  const auto addEscapes = [&kana](const std::string& text) {
    for (std::size_t at = text.find("\\u"); at != std::string::npos;
         at = text.find("\\u", at + 2)) {
      char32_t code = 0;
      std::size_t digit = at + 2;
      for (; digit < text.size() && text[digit] >= '0' && text[digit] <= '9'; ++digit) {
        code = code * 10 + static_cast<char32_t>(text[digit] - '0');
        if (code > 0x10FFFF) break;
      }
      if (digit > at + 2 && code <= 0x10FFFF) kana.push_back(code);
    }
  };
  for (const auto& row : grid) {
    for (const KanaCell& cell : row) addEscapes(cell.hiragana);
  }
  for (const auto& row : grid) {
    for (const KanaCell& cell : row) addEscapes(cell.katakana);
  }
  return kana;
}

}  // namespace

void InstallFontSubstitutions() {
  QFont::insertSubstitutions(kGothicName, kGothicFaces);
  // A Gothic face still shows kana when no Mincho face is installed.
  QFont::insertSubstitutions(kMinchoName, kMinchoFaces + QStringList{kGothicName} + kGothicFaces);

  const QString sans = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  for (const QString& name :
       {QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")}) {
    QFont::insertSubstitution(name, sans);
  }

  QStringList fixed = kFixedFaces;
  fixed.append(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
  QFont::insertSubstitutions(QStringLiteral("Courier New"), fixed);
}

QString InstalledFamily(const QString& name) {
  // The installed families as the font database lists them, read once for the
  // run (the program adds no face of its own): asking the database about one
  // name would have fontconfig apply its whole configuration to it. Keyed by
  // the case-folded name, each with its spelling, not the substitute's
  // lower-case one, so that the fonts built on it share what Qt keeps per
  // family name with the application font.
  static const QHash<QString, QString> installed = [] {
    QHash<QString, QString> spellings;
    for (const QString& family : QFontDatabase::families()) {
      const QString key = family.toCaseFolded();
      if (!spellings.contains(key)) spellings.insert(key, family);  // the first spelling
    }
    return spellings;
  }();
  if (installed.contains(name.toCaseFolded())) return name;
  for (const QString& face : QFont::substitutes(name)) {
    if (const auto found = installed.constFind(face.toCaseFolded()); found != installed.cend()) {
      return *found;
    }
  }
  return name;
}

QFont SansSerifFont(int points) {
  return QFont(InstalledFamily(QStringLiteral("MS Sans Serif")), points);
}

void UseInstalledFamily(QWidget* widget) {
  QFont font = widget->font();
  const QString family = InstalledFamily(font.family());
  if (family == font.family()) return;
  font.setFamily(family);
  widget->setFont(font);
}

QString MissingKana(const QFont& font) {
  static const std::u32string kana = TableKana();
  // The face the font resolves to, without the fallbacks Qt merges in.
  const QRawFont raw = QRawFont::fromFont(font);
  QString missing;
  for (const char32_t code : kana) {
    if (!raw.isValid() || !raw.supportsCharacter(code)) {
      missing.append(QString::fromUcs4(&code, 1));
    }
  }
  return missing;
}

QString KanaFontProblem(const QFont& gothic, const QFont& mincho) {
  QStringList problems;
  for (const auto& [name, font] :
       {std::pair{kGothicName, gothic}, std::pair{kMinchoName, mincho}}) {
    QString missing = MissingKana(font);
    if (missing.isEmpty()) continue;
    if (missing.size() > kMissingShown) missing = missing.left(kMissingShown) + QChar(0x2026);
    problems.append(QStringLiteral("« %1 » (police trouvée : %2, caractères absents : %3)")
                        .arg(name, QFontInfo(font).family(), missing));
  }
  if (problems.isEmpty()) return {};
  return QStringLiteral("Les polices japonaises ne peuvent pas afficher tous les kanas :\n%1\n\n%2")
      .arg(problems.join(QLatin1Char('\n')), kInstallJapaneseFaces);
}

QString KanaFontProblem() {
  static const QString problem = KanaFontProblem(QFont(kGothicName), QFont(kMinchoName));
  return problem;
}

void WarmGlyphs(const QFont& font, const QStringList& texts) {
  // The pixel format of the windows' back buffers on X11.
  QImage scratch(kWarmWidth, kWarmHeight, QImage::Format_RGB32);
  scratch.fill(Qt::white);
  QPainter painter(&scratch);
  painter.setFont(font);
  for (const QString& text : texts) {
    painter.drawText(QRect(0, 0, kWarmWidth, kWarmHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
  }
}

DefaultFontWhileBuilding::DefaultFontWhileBuilding(const QFont& font)
    : saved_(QGuiApplication::font()) {
  // Only the default: QApplication::setFont would also send every widget a
  // font change and drop the fonts a desktop theme gives single classes.
  QGuiApplication::setFont(font.resolve(saved_));
}

DefaultFontWhileBuilding::~DefaultFontWhileBuilding() { QGuiApplication::setFont(saved_); }

void SetPixelFont(QWidget* widget, int pixels) {
  QFont font = widget->font();
  font.setPixelSize(pixels);
  widget->setFont(font);
}

}  // namespace torakuni
