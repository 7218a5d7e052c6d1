// SPDX-License-Identifier: MIT
#include "core/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace torakuni {
namespace {

// kStart stands for an empty optional, so no text at all. The other two stand for a text that is
// recognised by its opening words.
enum class Reply { kStart, kHelp, kVersion };

struct Case {
  std::vector<std::string_view> arguments;
  Reply reply;
};

TEST(CommandLine, AnswersHelpAndVersionAndLeavesTheRestToQt) {
  // The first known option decides: "--version" before "--help" answers the version, and the
  // reverse order answers the help. Unknown words such as "-platform" and its value are passed
  // over, and "--" ends the search. A word must match whole, so "--helpme", "-help" and "help" all
  // start the program.
  const std::vector<Case> cases = {
      {{}, Reply::kStart},
      {{"--help"}, Reply::kHelp},
      {{"-h"}, Reply::kHelp},
      {{"--version"}, Reply::kVersion},
      {{"-platform", "offscreen", "--version"}, Reply::kVersion},
      {{"--version", "--help"}, Reply::kVersion},
      {{"--help", "--version"}, Reply::kHelp},
      {{"-platform", "offscreen"}, Reply::kStart},
      {{"-style", "fusion"}, Reply::kStart},
      {{"--", "--help"}, Reply::kStart},
      {{"--helpme"}, Reply::kStart},
      {{"-help"}, Reply::kStart},
      {{"help"}, Reply::kStart},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto a : c.arguments) shown += std::string(a) + ' ';
    SCOPED_TRACE(shown);
    const auto reply = CommandLineReply(c.arguments, "9.8");
    // Each answered case asserts that a text exists before reading it, because dereferencing an
    // empty optional is undefined.
    switch (c.reply) {
      case Reply::kStart:
        EXPECT_FALSE(reply.has_value());
        break;
      case Reply::kHelp:
        ASSERT_TRUE(reply.has_value());
        // rfind with position 0 can match only at the very start, so a result of 0 means the text
        // begins with this prefix.
        EXPECT_EQ(reply->rfind("Utilisation : torakuni", 0), 0U);
        EXPECT_NE(reply->find("--version"), std::string::npos);
        EXPECT_NE(reply->find("torakuni.sqlite"), std::string::npos);
        // The files as this system's learner finds them.
#ifdef _WIN32
        EXPECT_NE(reply->find("%APPDATA%\\torakuni\\torakuni.ini"), std::string::npos);
        EXPECT_EQ(reply->find("~/"), std::string::npos);
        EXPECT_EQ(reply->find("man torakuni"), std::string::npos);
#else
        EXPECT_NE(reply->find("~/.config/torakuni/torakuni.ini"), std::string::npos);
#endif
        break;
      case Reply::kVersion:
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->rfind("Torakuni 9.8\n", 0), 0U);
        break;
    }
    if (reply) {
      EXPECT_EQ(reply->back(), '\n');
    }
  }
}

TEST(CommandLine, NoDisplayIsOneFrenchLineNamingTheDisplay) {
  // An empty display must be reported as not defined. A given one such as ":99" must appear as
  // "DISPLAY=:99", still on a single line.
  for (const std::string_view display : {"", ":99", "host:0.0"}) {
    const std::string line = NoDisplayMessage(display);
    EXPECT_EQ(line.rfind("torakuni : aucun affichage graphique", 0), 0U) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_NE(line.find(display.empty() ? std::string("DISPLAY n'est pas défini")
                                        : "DISPLAY=" + std::string(display)),
              std::string::npos)
        << line;
  }
}

}  // namespace
}  // namespace torakuni
