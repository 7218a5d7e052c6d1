// SPDX-License-Identifier: MIT
#include "core/command_line.h"

namespace torakuni {

namespace {

// What differs from one system to the other: Qt's display modules, where the
// files are as the learner writes them, the manual.
#ifdef _WIN32
#define TORAKUNI_DISPLAY_OPTION ""
// The folder ends with its own separator because kHelp pastes the file names directly after it.
#define TORAKUNI_SETTINGS_FOLDER "%APPDATA%\\torakuni\\"
#define TORAKUNI_PROGRAM_FILE "torakuni.exe"
#define TORAKUNI_SEE_ALSO ""
#else
#define TORAKUNI_DISPLAY_OPTION                                                   \
  "  -platform NOM     (option de Qt) le module d'affichage, par exemple offscreen\n" \
  "                    pour démarrer sans écran\n"
#define TORAKUNI_SETTINGS_FOLDER "~/.config/torakuni/"
#define TORAKUNI_PROGRAM_FILE "l'exécutable"
#define TORAKUNI_SEE_ALSO "\nVoir aussi : man torakuni\n"
#endif

// The compiler joins these neighbouring literals into one string, so each macro used here must
// expand to a string literal, if only an empty one; a variable in its place would not compile.
constexpr std::string_view kHelp =
    "Utilisation : torakuni [options de Qt]\n"
    "Entraîneur à la lecture des kana japonais (hiragana et katakana), en français.\n"
    "\n"
    "Options :\n"
    "  -h, --help        affiche cette aide et quitte\n"
    "  --version         affiche la version et quitte\n" TORAKUNI_DISPLAY_OPTION
    "\n"
    "Fichiers :\n"
    "  " TORAKUNI_SETTINGS_FOLDER "torakuni.ini     les réglages et la sélection de kana\n"
    "  " TORAKUNI_SETTINGS_FOLDER "torakuni.sqlite  l'historique des réponses, à côté des réglages\n"
    "  Un torakuni.ini placé à côté de " TORAKUNI_PROGRAM_FILE
    " est utilisé à la place (usage portable).\n" TORAKUNI_SEE_ALSO;

}  // namespace

std::optional<std::string> CommandLineReply(const std::vector<std::string_view>& arguments,
                                            std::string_view version) {
  // The first match decides, so "--version --help" prints the version. The comparison is exact:
  // "--help=x" is passed over like an unknown argument.
  for (const std::string_view argument : arguments) {
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") return std::string(kHelp);
    if (argument == "--version") {
      // The view is turned into a std::string first because a string literal and a string_view
      // have no + between them.
      return "Torakuni " + std::string(version) +
             "\nLogiciel libre sous licence MIT : aucune garantie.\n";
    }
  }
  return std::nullopt;
}

std::string NoDisplayMessage(std::string_view display) {
  // An empty view stands for a variable set to nothing as well as for one that is not set, as the
  // two look alike here. A value such as ":9" is shown as "DISPLAY=:9".
  const std::string which =
      display.empty() ? std::string("DISPLAY n'est pas défini") : "DISPLAY=" + std::string(display);
  // Unlike the replies of CommandLineReply, this text has no newline at its end.
  return "torakuni : aucun affichage graphique n'est disponible (" + which +
         ") ; lancez-le dans une session graphique, ou avec xvfb-run -a torakuni.";
}

}  // namespace torakuni
