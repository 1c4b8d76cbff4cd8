// Seeds the fuzz corpora: every file of a shipped data folder, unscrambled
// with the game's own reader, goes to the corpus of the target that reads
// it; the per-user files (settings, high scores, saved game) are written by
// the game's own writers. Usage: quillory-fuzz-seed DATAS OUTDIR
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "menus/u_Global.h"
#include "menus/u_GlobalState.h"
#include "platform/Convert.h"
#include "platform/Random.h"
#include "platform/Report.h"
#include "services/u_Encrypt.h"

namespace fs = std::filesystem;
using namespace q;

namespace {
// Main sets the key, moves into the data folder and unscrambles each file there, then picks the
// corpora by top folder and extension. The tests are independent of each other, and a file that
// matches none is only read. After that it plays and encodes states of its own and adds a few
// hand-written inputs. Everything is written through Put, which needs g_out set first.
fs::path g_out;
int g_count = 0;

// The cap cuts the content before the prefix byte goes in front, so a seed can be cap + 1 bytes
// long; a negative prefix adds none. Slashes, backslashes and spaces in the name become '_', and a
// file already there under that name is replaced.
void Put(const std::string& target, const std::string& name, std::vector<std::uint8_t> bytes,
         std::size_t cap = 65536, int prefix = -1) {
  if (bytes.size() > cap) bytes.resize(cap);
  if (prefix >= 0) bytes.insert(bytes.begin(), static_cast<std::uint8_t>(prefix));
  fs::create_directories(g_out / target);
  std::string file = "seed-" + name;
  for (char& c : file)
    if (c == '/' || c == '\\' || c == ' ') c = '_';
  std::ofstream f(g_out / target / file, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ++g_count;
}

std::vector<std::uint8_t> Text(const TStringList& lines) {
  std::string t;
  for (const auto& l : lines) t += l + "\r\n";
  return {t.begin(), t.end()};
}

// Ignores ASCII case, so ".crd" also finds ".CRD". The length test comes first because the
// subtraction would wrap around on a shorter string.
bool EndsWith(const std::string& s, const std::string& e) {
  return s.size() >= e.size() && UpperCaseAscii(s.substr(s.size() - e.size())) == UpperCaseAscii(e);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s DATAS OUTDIR\n", argv[0]);
    return 2;
  }
  // Both paths are made absolute before current_path changes, or a relative OUTDIR would end up
  // inside the data folder.
  const fs::path data = fs::absolute(argv[1]);
  g_out = fs::absolute(argv[2]);
  ScrambleKey = BuildScrambleKey;
  SetReportEcho(false);
  fs::current_path(data);
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(".")) {
    if (!e.is_regular_file()) continue;
    std::string n = fs::relative(e.path(), ".").string();
    // The tests below and the loader take names with backslashes, such as "Menu\SP.TXT".
    std::replace(n.begin(), n.end(), '/', '\\');
    names.push_back(n);
  }
  // Directory iteration has no fixed order; sorting makes each run write the seeds alike.
  std::sort(names.begin(), names.end());
  for (const auto& n : names) {
    const std::vector<std::uint8_t> b = LoadScrambledFile(n, sdUnscramble, ScrambleKey)->Bytes;
    // For a file directly in the data folder find returns npos, and top is the whole name.
    const std::string top = UpperCaseAscii(n.substr(0, n.find('\\')));
    if (n == "FILELIST.TXT") Put("fuzz_filelist", n, b, 1 << 20);
    if (top == "LAYOUTS") Put("fuzz_layout", n, b);
    if (top == "TILESETS" && EndsWith(n, ".crd")) Put("fuzz_tileset", n, b);
    if (top == "BOARDS" && (EndsWith(n, ".crd") || EndsWith(n, ".cr0") || EndsWith(n, ".cr1"))) Put("fuzz_board", n, b);
    if (top == "SOUNDS") Put("fuzz_sound", n, b, 16384);
    if (top == "MUSIC") Put("fuzz_sound", n, b, 16384);
    if (top == "LANGS") {
      const bool splash = UpperCaseAscii(n).find("SPLASH") != std::string::npos;
      const bool lang1 = n.find('1') != std::string::npos;
      const bool numbered = n.find('0') != std::string::npos || lang1;
      // The same bits fuzz_texts takes from its first byte: 1 splash, 2 language 1, 4 numbered. A
      // GAME1 file gives 2 + 4 = 6.
      Put("fuzz_texts", n, b, 65536, (splash ? 1 : 0) | (lang1 ? 2 : 0) | (numbered ? 4 : 0));
    }
    if (top == "MENU" && EndsWith(n, ".txt") && n != "Menu\\SP.TXT") {
      // Skips "Menu\"; stoi then reads the leading digits, so "1-L0.txt" gives screen 1. It throws
      // on a name without them, which is why SP.TXT is left out above.
      const std::string stem = n.substr(5);
      Put("fuzz_menuscript", n, b, 65536, std::stoi(stem));
    }
    if (EndsWith(n, ".rtf")) Put("fuzz_rtf", n, b, 65536);
    if (top == "INFO" && EndsWith(n, ".txt")) Put("fuzz_rtf", n, b, 65536);
    // Small pictures only (the corpus stays small).
    if (EndsWith(n, ".KQB") && b.size() <= 24576) Put("fuzz_bmp", n, b);
    if (EndsWith(n, ".KQG") && b.size() <= 24576) Put("fuzz_jpeg", n, b);
  }
  // The per-user files, by the game's writers.
  InitGameDefaults();
  for (int lang = 0; lang <= 1; ++lang) {
    Language = static_cast<std::uint8_t>(lang);
    Fullscreen = lang == 1;
    // The even prefix 0 sends the seed to the FIRSTINT.CFG half of fuzz_settings; the 1 below
    // selects GAME.CFG.
    Put("fuzz_settings", "FIRSTINT" + std::to_string(lang), Text({IntToStr(Language), BoolToStr(Fullscreen)}), 65536, 0);
  }
  PlayerName = "Zoë Müller";
  Put("fuzz_settings", "GAME", Text(EncodeGameConfig()), 65536, 1);
  THiScoreTable s{};
  THiScoreNames nm{};
  Put("fuzz_hiscore", "empty", Text(EncodeHiScores(s, nm)));
  for (int m = 0; m < 18; ++m)
    for (int c = 0; c < 3; ++c) {
      // The largest value is 17 * 1000 + 2 * 7 = 17014, which fits 16 bits.
      s[m][c] = static_cast<std::uint16_t>(m * 1000 + c * 7);
      nm[m][c] = c == 1 ? "" : "Spieler " + std::to_string(m);
    }
  Put("fuzz_hiscore", "full", Text(EncodeHiScores(s, nm)));
  // Saved games on a few shipped layouts and modes, a few moves in.
  int k = 0;
  for (const char* lay : {"Traditional", "Grand Ziggurat", "Fortress"}) {
    for (std::uint8_t mode : {0, 4, 8, 13, 17}) {
      InitGameDefaults();
      try {
        LoadLayout(lay);
      } catch (...) {
        // k stays as it is when a layout does not load, so the later seeds and move counts follow
        // on without a gap.
        continue;
      }
      GameMode = mode;
      ApplyGameMode();
      RandSeed = static_cast<std::uint32_t>(1000 + k);
      NewGame();
      GameState = gsPlaying;
      // Zero to three pairs are played: k = 5 gives one.
      for (int j = 0; j < k % 4; ++j) {
        FindHint(true, false);
        if (!SelectionState.HintTile || !SelectionState.HintPartner) break;
        SelectionState.SelectedTile = SelectionState.HintTile;
        SelectionState.SecondTile = SelectionState.HintPartner;
        TrySelectionMatch();
      }
      Put("fuzz_savedgame", std::string(lay) + "-" + std::to_string(mode), Text(EncodeSavedGame()));
      ++k;
    }
  }
  // Hand-made cases.
  Put("fuzz_favourites", "shipped", Text({"Traditional", "fortress", "Grand Ziggurat", "Nowhere"}));
  Put("fuzz_favourites", "odd", Text({"", "..\\Menu\\1", "LAYOUTS\\Traditional", "a\tb"}));
  Put("fuzz_rtf", "small", {'{', '\\', 'r', 't', 'f', '1', '{', '\\', 'b', ' ', 'B', '}', '\\', 'p', 'a', 'r', '\\',
                            'u', '2', '3', '4', '?', '\\', '\'', 'e', '4', '}'});
  // Mixes CR LF, a lone CR, lone LFs with an empty line between them, a zero byte and a last line
  // without an end.
  Put("fuzz_encrypt", "lines", {'a', '\r', '\n', 'b', '\r', 'c', '\n', '\n', 0, 'd'});
  Put("fuzz_encrypt", "empty", {});
  std::printf("%d seeds written to %s\n", g_count, g_out.c_str());
  return 0;
}
