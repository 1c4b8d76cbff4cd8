// The menu script interpreter: builds a menu screen on the menu panel
// (menus/widgets/MenuPanel.h) from its script "Menu\<n>-L<language>.txt"
// (or "Menu\<n>.txt" when the first is missing), a scrambled text file of the
// data folder.
//
// A line whose first four characters are one of "[SET", "[BUT", "[LAB",
// "[CHE", "[LIS", "[EDI", "[COM", "[IMA", "[TRA", "[RIC", "[ACT", "[END"
// (letter case counts) opens a block; its values stand on the lines after it
// at fixed distances. Every line is tested, value lines too. A component
// block names its control on the keyword line itself ("[BUTTON3]" is
// Button3: the line less its first and last characters, letter case ignored).
//
// How the interpreter meets broken scripts:
// - A malformed block (a word where a number is due, a value outside its
//   range, a block cut short by the end of the file, "[ACT]" or "[END]"
//   without a number) is skipped whole, with one ReportProblem naming the
//   file and the line; the rest of the script is still applied. Positions and
//   sizes must lie in -32768..32767, words in 0..65535, bytes in 0..255.
// - A block that names no control of its kind (e.g. "[BUTTON9]", or
//   "[LABListBox1]") is skipped with a report.
// - A button's Tag (next screen * 100 + action) must give a next screen of
//   0..255 (Tag 0..25599): a bad tag is reported and the button gets Tag 0;
//   the rest of its block is applied.
// - "[EDI" and "[COM" blocks have no control on this panel and are skipped.
// - A picture that cannot be read or decoded is reported and the panel keeps
//   its picture and size; a handler of "[ACT" that raises is reported too.
// So MenuReady is true after every build. Only a missing script (neither
// file exists) raises, the loader's EFOpenError, once the controls are hidden
// (MenuReady is true then too).
#pragma once

#include <cstdint>
#include <string>

namespace q {

struct TMenuScriptState {
  // The picture last loaded into MenuImage ("" at start; kept between screens).
  std::string CurrentMenuImage;
};
extern TMenuScriptState MenuScriptState;
inline std::string& CurrentMenuImage = MenuScriptState.CurrentMenuImage;
void ResetMenuScriptState();

// The form's client size the panel is centred in.
constexpr int MenuClientWidth = 800, MenuClientHeight = 600;

// Called by an "[ACT<phase>]" line with MenuScreen and the phase: the menu
// screens module installs its FillMenuScreen here. Without a hook the line
// does nothing (tests of the interpreter alone).
extern void (*FillMenuScreenHook)(std::uint8_t Screen, std::uint8_t Phase);

// The script's file name for a screen: the language's when it exists.
std::string MenuScriptName(std::uint8_t ScreenNumber);

// Builds screen ScreenNumber: MenuReady, NameEntryAllowed, NameEntryActive
// false, CommitKind 0; every control of the panel hidden but MenuImage;
// Image1 shows the renderer's Image1 bitmap; the script applied in order;
// MenuReady true.
void BuildMenuScreen(std::uint8_t ScreenNumber);

// The hint text of a script line as the help label shows it: "" stays "";
// a text not ending in "~" gets CR LF CR LF before it; otherwise its
// "~"-ended segments are joined by CR LF, prefixed by CR LF CR LF when there
// is one segment and by CR LF when there are two.
std::string FormatHintText(const std::string& Text);

}  // namespace q
