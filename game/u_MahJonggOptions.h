// The game model's face to the menus: the mode number chosen by the option
// boxes of the game-selection screen, the description of the current mode on
// the main menu, and the record texts (the best score and its holder) shown
// with them. No widget appears here: the menus pass the boxes' checked states.
//
// Mode numbers: level (0..2) + 3 when timed + 6 with hidden faces + 9 under
// the sum-of-ten rule. The boxes can give more than 17 (timed and hidden faces
// both ticked); ReadGameModeOptions returns what the boxes say and every
// caller refuses a number above 17 (ValidGameMode), keeping the current mode.
//
// Texts lines read (zero-based): 0 no record, 1 before the record score, 2
// before the holder's name, 4 before the tile count, 5..8 the description's
// labels (level, aid, variant, rule), 9..11 level names, 12..14 aids (partner,
// free tiles, none), 15..17 variants (plain, timed, hidden faces), 18..19
// rules (normal, sum of ten). A line the text file lacks reads as empty and is
// reported once.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace q {

// The checked states of CheckRadioBox1 .. CheckRadioBox11, index 0 = box 1.
using TModeOptionBoxes = std::array<bool, 11>;

// 0, then box 1: 0, box 2: 1, box 3: 2 (a later checked box wins); + 3 for
// box 8 (timed), + 6 for box 9 (hidden faces), + 9 for box 11 (sum of ten).
// Not limited to 0..17.
std::uint8_t ReadGameModeOptions(const TModeOptionBoxes& Boxes);
// Mode when it lies in 0..17, else Current (a refused mode keeps the current one).
std::uint8_t ValidGameMode(std::uint8_t Mode, std::uint8_t Current);

// Texts line n, or empty (reported once per line) when the file lacks it.
std::string GameText(int Line);

// Value in decimal as the status column writes it: from 1000 on, every three
// digits from the right are parted by the language's thousands separator,
// "." for German (Lang 1) and "," otherwise: 1,370 and 1.370; 999 stays 999.
std::string GroupedScore(std::uint32_t Value, std::uint8_t Lang);

// The record text of Mode in ShownScoreCategory from StoredHiScores and
// HiScoreNames, the score written by GroupedScore in the current Language.
// Short: line 1, score, CR LF, line 2, name. Long with a record: line 4,
// PreviewTileCount, CR LF, line 1, score, " ", line 2, name; long without:
// line 4, PreviewTileCount, CR LF, line 0. A mode above 17 or a category
// above 2 reads as no record.
std::string BuildRecordText(std::uint8_t Mode, bool ShortForm);

// The main menu's description of the current mode: tile count, level, aid,
// variant and rule, each line ended by CR LF, an empty line, then the short
// record text (or Texts line 0 without a record). No CR LF after the last line.
std::string GameModeDescription();

}  // namespace q
