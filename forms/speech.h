// SPDX-License-Identifier: MIT
#pragma once
// Where the kana are heard, and the learner's "Prononcer les kanas". Each
// window calls one function of this unit from its own handler; nothing here
// makes a window wait: the clips load, the server is reached and the choice
// is read and written on threads of their own, after the main window's first
// frame.

#include <cstdint>
#include <string>

class QDialog;
class TFrmMain;

namespace torakuni::sound {
class KanaVoice;
}

namespace torakuni::speech {

// The main window's first frame is on screen: loading starts, off the GUI
// thread. Does nothing the second time.
void Start(const std::string& settingsPath);

// Free practice, "&Réponses": the page's kana, in order.
void SayPage(const TFrmMain& window);
// Free practice, roumaji to kana: the chosen kana, when the choice is right.
void SayChoice(const TFrmMain& window, std::uint8_t slot);
// Results dialog: the kana of question `index` (a wrong answer's row).
void SayQuestion(const TFrmMain& window, std::int32_t index);
// Writing window: the kana of a cell (0-based row and column) asked.
void SayCell(int row, int col);
// Selection dialog: a right click on a box, or the menu key (or Shift+F10) on
// the focused box, says its kana without ticking it.
void LetGridSpeak(QDialog& dialog);
// Configuration dialog: the check box "Prononcer les kanas", under the
// display group; disabled, with the reason as its tooltip, when nothing can
// be heard.
void AddConfigCheckBox(QDialog& dialog);

// How a selection box's kana is heard, as its tooltip and the check box's say.
extern const char* const kHearKanaHint;

// Whether the learner lets the kana be heard (on unless said otherwise).
bool Enabled();
void SetEnabled(bool speak);

// For tests: the folder of the clips (by default "voice" beside the program,
// else share/torakuni/voice beside its bin folder), before Start.
void UseClipFolder(const std::string& folder);
sound::KanaVoice& Voice();

}  // namespace torakuni::speech
