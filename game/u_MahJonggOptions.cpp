#include "game/u_MahJonggOptions.h"

#include <set>

#include "game/u_MahJongg.h"
#include "menus/u_GlobalState.h"
#include "platform/Report.h"

namespace q {

namespace {
const char* const CRLF = "\r\n";
}

std::uint8_t ReadGameModeOptions(const TModeOptionBoxes& Boxes) {
  // Boxes 2, 8 and 11 give 1 + 3 + 9 = 13; box 3 with all three additions gives 20, which
  // ValidGameMode refuses.
  int mode = 0;
  if (Boxes[0]) mode = 0;
  if (Boxes[1]) mode = 1;
  if (Boxes[2]) mode = 2;
  if (Boxes[7]) mode += 3;
  if (Boxes[8]) mode += 6;
  if (Boxes[10]) mode += 9;
  return static_cast<std::uint8_t>(mode);
}

std::uint8_t ValidGameMode(std::uint8_t Mode, std::uint8_t Current) {
  return Mode < GameModeCount ? Mode : Current;
}

std::string GameText(int Line) {
  if (Line >= 0 && static_cast<std::size_t>(Line) < Texts.size()) return Texts[static_cast<std::size_t>(Line)];
  // Lives across calls, so a text asked for repeatedly raises its report the first time only.
  static std::set<int> reported;
  if (reported.insert(Line).second)
    ReportProblem("The language texts have no line " + std::to_string(Line) + "; an empty text is shown.");
  return std::string();
}

std::string GroupedScore(std::uint32_t Value, std::uint8_t Lang) {
  const char separator = Lang == 1 ? '.' : ',';
  const std::string digits = std::to_string(Value);
  std::string t;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) t += separator;
    t += digits[i];
  }
  return t;
}

std::string BuildRecordText(std::uint8_t Mode, bool ShortForm) {
  const bool inRange = Mode < GameModeCount && ShownScoreCategory < ScoreCategoryCount;
  const std::uint16_t s = inRange ? StoredHiScores[Mode][ShownScoreCategory] : 0;
  const std::string n = inRange ? HiScoreNames[Mode][ShownScoreCategory] : std::string();
  if (ShortForm) return GameText(1) + GroupedScore(s, Language) + CRLF + GameText(2) + n;
  std::string t = (PreviewLayoutLoads ? GameText(4) + std::to_string(PreviewTileCount) : GameText(29)) + CRLF;
  if (s != 0) return t + GameText(1) + GroupedScore(s, Language) + " " + GameText(2) + n;
  return t + GameText(0);
}

std::string GameModeDescription() {
  std::string t;
  t += GameText(4) + std::to_string(TileCount) + CRLF;
  t += GameText(5) + GameText(Level == 0 ? 9 : Level == 1 ? 10 : 11) + CRLF;
  t += GameText(6) + GameText(ShowPartners ? 12 : ShowFreeTiles ? 13 : 14) + CRLF;
  // Hidden faces take precedence over the clock.
  t += GameText(7) + GameText(HiddenFaces ? 17 : GameIsTimed() ? 16 : 15) + CRLF;
  t += GameText(8) + GameText(SumOfTen ? 19 : 18) + CRLF;
  t += CRLF;
  const bool inRange = GameMode < GameModeCount && ShownScoreCategory < ScoreCategoryCount;
  // The short record form has no wording for a missing record and would show a score of 0, so that
  // case is caught here.
  if (inRange && StoredHiScores[GameMode][ShownScoreCategory] != 0)
    t += BuildRecordText(GameMode, true);
  else
    t += GameText(0);
  return t;
}

}  // namespace q
