// Language texts: the input as the splash set or the game set of a language
// (first byte), read by LoadLanguageTexts; then every text the model builds
// from them.
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggOptions.h"
#include "menus/u_Global.h"
#include "menus/u_GlobalState.h"
#include "platform/Errors.h"
#include "platform/Report.h"

using namespace q;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qf::Init();
  if (size == 0) return 0;
  const bool splash = data[0] & 1;
  const std::uint8_t lang = (data[0] >> 1) & 1;
  const bool numbered = (data[0] >> 2) & 1;
  ++data, --size;
  ResetGlobalState();
  ResetMahJonggState();
  ClearReportedProblems();
  Language = lang;
  const std::string set = splash ? "SPLASH" : "GAME";
  for (const char* n : {"0", "1", ""}) qf::Remove("Langs\\" + set + n + ".txt");
  const std::string file = "Langs\\" + set + (numbered ? std::to_string(lang) : std::string()) + ".txt";
  qf::WriteScrambled(file, data, size);
  try {
    LoadLanguageTexts(splash);
  } catch (const EGameError&) {
    std::abort();  // the file is there
  }
  if (LanguageTextFile(splash, lang) != file) std::abort();
  for (std::uint8_t m = 0; m < 20; ++m) {
    (void)BuildRecordText(m, false);
    (void)BuildRecordText(m, true);
  }
  for (std::uint8_t m = 0; m < 18; ++m) {
    GameMode = m;
    ApplyGameMode();
    (void)GameModeDescription();
  }
  return 0;
}
