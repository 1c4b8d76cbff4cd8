// Settings files, language texts and asset name lists of the menu module.
#include "menus/u_Global.h"

#include <algorithm>

#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "menus/u_GlobalState.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/FileSys.h"
#include "platform/Report.h"
#include "services/u_Encrypt.h"

namespace q {

// ---------------------------------------------------------------- names

namespace {

// Moves the game's settings between scrambled line files and the global state, loads the texts of
// the current language and gathers the asset names into one list. Reading has two stages:
// LoadScrambledLines yields the lines, then the Apply functions put them into the globals one at a
// time through TSettingsReader, which reports and stops at the first bad one. ApplyGameConfigLines
// and EncodeGameConfig share one line order, so a change to either needs the same change in the
// other. Language picks the text file, so ReadFirstIntConfig has to come before LoadLanguageTexts
// for a stored language to count.
inline unsigned char UpperByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 'a' && b <= 'z' ? static_cast<unsigned char>(b - 'a' + 'A') : b;
}

// A byte that no name the game writes or lists may hold.
inline bool IsControl(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b < 32 || b == 127;
}

// An empty string passes this test, so a caller that needs a non-empty name checks that
// separately.
bool HasControl(const std::string& s) { return std::any_of(s.begin(), s.end(), IsControl); }

}  // namespace

// The first differing byte decides; when one name is the start of the other, the shorter comes
// first, so "Sun" precedes "SUNSET". Because letters are raised to upper case, "ab" precedes "a_":
// 'B' is 66 and '_' is 95.
int CompareNamesNoCase(const std::string& A, const std::string& B) {
  const std::size_t n = std::min(A.size(), B.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char a = UpperByte(A[i]), b = UpperByte(B[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (A.size() == B.size()) return 0;
  return A.size() < B.size() ? -1 : 1;
}

void SortNamesNoCase(TStringList& Names) { std::stable_sort(Names.begin(), Names.end(), NameLessNoCase); }

std::string TrimName(const std::string& S) {
  // Without the cast, bytes from 128 up would be negative where char is signed, and accented
  // letters would be trimmed as blanks.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  // The kept text is the half-open range b..e. For a string of blanks b runs up to e, the second
  // loop stops at once, and the result is empty.
  std::size_t b = 0, e = S.size();
  while (b < e && blank(S[b])) ++b;
  while (e > b && blank(S[e - 1])) --e;
  return S.substr(b, e - b);
}

// ---------------------------------------------------------------- settings

namespace {

// Reads a settings file line by line; the first line that is missing or does
// not convert stops the reading with one report naming the file and the line.
// A line's text in quotes, escaped (appended in steps: g++ 12 at -O2 warns
// wrongly, -Wrestrict, on "'" + a temporary).
std::string Quoted(const std::string& Line) {
  std::string q = "'";
  q += EscapedText(Line);
  q += '\'';
  return q;
}

class TSettingsReader {
 public:
  // The lines are held by reference and must outlive the reader; the source name is copied.
  TSettingsReader(const TStringList& lines, const std::string& source) : lines_(lines), source_(source) {}

  // The line, or a damage report when the file has no such line.
  const std::string* Line(int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= lines_.size()) {
      Damage(i, "missing (the file has " + std::to_string(lines_.size()) + (lines_.size() == 1 ? " line)" : " lines)"));
      return nullptr;
    }
    return &lines_[static_cast<std::size_t>(i)];
  }
  bool Int(int i, int lo, int hi, int& out) {
    const std::string* l = Line(i);
    if (!l) return false;
    std::int32_t v = 0;
    if (!TryStrToInt(*l, v)) return Damage(i, Quoted(*l) + " is not a number");
    if (v < lo || v > hi) return Damage(i, Quoted(*l) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    out = v;
    return true;
  }
  bool Bool(int i, bool& out) {
    const std::string* l = Line(i);
    if (!l) return false;
    try {
      out = StrToBool(*l);
    } catch (const EConvertError&) {
      return Damage(i, Quoted(*l) + " is not a truth value");
    }
    return true;
  }
  // A name line: no control characters; with NonEmpty, not empty either.
  bool Name(int i, bool nonEmpty, std::string& out) {
    const std::string* l = Line(i);
    if (!l) return false;
    if (HasControl(*l)) return Damage(i, "the name holds control characters");
    if (nonEmpty && l->empty()) return Damage(i, "the name is empty");
    out = CutName(*l);
    return true;
  }
  // An asset's name, which goes into file names: one that could leave its
  // folder is treated as one that does not load (the name in force, the
  // default, stays), reported once; the reading goes on.
  bool Asset(int i, const char* what, std::string& out) {
    std::string name;
    if (!Name(i, true, name)) return false;
    if (IsPlainAssetName(name)) {
      out = name;
    } else {
      ReportProblem("The settings file \"" + ShownPath(source_) + "\" names the " + what + " \"" + EscapedText(name) +
                    "\", which is no plain name; \"" + out + "\" is used");
    }
    return true;
  }

 private:
  bool Damage(int i, const std::string& why) {
    // Lines are counted from 1, as a reader counts them.
    ReportToPlayer("The settings file \"" + ShownPath(source_) + "\" is damaged at line " + std::to_string(i + 1) +
                   ": " + why + "; the settings from there on keep their values, and the next exit writes the file anew");
    return false;
  }
  const TStringList& lines_;
  std::string source_;
};

}  // namespace

bool ApplyFirstIntConfigLines(const TStringList& Lines, const std::string& Source) {
  TSettingsReader r(Lines, Source);
  int lang = 0;
  if (!r.Int(0, 0, 1, lang)) return false;
  Language = static_cast<std::uint8_t>(lang);
  if (!r.Bool(1, Fullscreen)) return false;
  return true;
}

void ReadFirstIntConfig() {
  const std::string file = UserFolder + FirstIntConfigName;
  TStringList lines;
  try {
    LoadScrambledLines(file, sdUnscramble, lines, ScrambleKey);
  } catch (const EGameError& e) {
    ReportToPlayer(std::string("The settings file could not be read (") + e.what() + "); the defaults stay");
    return;
  }
  ApplyFirstIntConfigLines(lines, file);
}

void WriteFirstIntConfig() {
  const TStringList lines{IntToStr(Language), BoolToStr(Fullscreen)};
  SaveScrambledLines(UserFolder + FirstIntConfigName, sdScramble, lines, ScrambleKey);
}

bool ApplyGameConfigLines(const TStringList& Lines, const std::string& Source) {
  TSettingsReader r(Lines, Source);
  int v = 0;
  // Each value is assigned as soon as its line is read, so a damaged line
  // keeps everything before it.
  if (!r.Asset(0, "tile set", TileSetName)) return false;
  if (!r.Asset(1, "layout", LayoutName)) return false;
  if (!r.Asset(2, "board", BoardName)) return false;
  if (!r.Asset(3, "music", MusicName)) return false;
  if (!r.Name(4, false, PlayerName)) return false;
  if (!r.Bool(5, ShowFreeTiles)) return false;
  // Line 6 is a placeholder; whatever it holds is not read.
  if (!r.Bool(7, ShowPartners)) return false;
  if (!r.Int(8, 0, GameModeCount - 1, v)) return false;
  GameMode = static_cast<std::uint8_t>(v);
  if (!r.Int(9, 0, 2, v)) return false;
  CursorMode = static_cast<std::uint8_t>(v);
  if (!r.Int(10, 0, 255, v)) return false;
  MusicVolume = static_cast<std::uint8_t>(v);
  if (!r.Bool(11, EffectsReduced)) return false;
  if (!r.Bool(12, EffectsOff)) return false;
  if (!r.Int(13, 0, 2, v)) return false;
  TileStyle = static_cast<std::uint8_t>(v);
  if (!r.Bool(14, HoverHighlight)) return false;
  return true;
}

void LoadGameConfig() {
  const std::string file = UserFolder + GameConfigName;
  if (FileExists(file)) {
    TStringList lines;
    try {
      LoadScrambledLines(file, sdUnscramble, lines, ScrambleKey);
      ApplyGameConfigLines(lines, file);
    } catch (const EGameError& e) {
      ReportToPlayer(std::string("The settings file could not be read (") + e.what() + "); the defaults stay");
    }
    // The second cursor needs the version class 6 and at least 16 bits per pixel.
    if (!(WinVersionCode >= 6 && ColorBits >= 16) && CursorMode == 2) CursorMode = 1;
    ApplyGameMode();
  } else if (FileExists(PartnerAidMarkerName)) {
    ShowPartners = true;
  }
  try {
    LoadHiScores(LayoutName, true);
  } catch (const EGameError& e) {
    ReportToPlayer(std::string("The best scores could not be read (") + e.what() + ")");
  }
}

TStringList EncodeGameConfig() {
  TStringList l;
  l.push_back(TileSetName);
  l.push_back(LayoutName);
  l.push_back(BoardName);
  l.push_back(MusicName);
  // Only a blank name changes the global. A name such as " Ann " is written as "Ann" while
  // PlayerName keeps its spaces.
  if (TrimName(PlayerName).empty()) PlayerName = DefaultPlayerName;
  l.push_back(TrimName(PlayerName));
  l.push_back(BoolToStr(ShowFreeTiles));
  // Holds position 6, so that ShowPartners and everything after it stay at the indexes the reader
  // expects.
  l.push_back(GameConfigPlaceholder);
  l.push_back(BoolToStr(ShowPartners));
  l.push_back(IntToStr(GameMode));
  l.push_back(IntToStr(CursorMode));
  l.push_back(IntToStr(MusicVolume));
  l.push_back(BoolToStr(EffectsReduced));
  l.push_back(BoolToStr(EffectsOff));
  l.push_back(IntToStr(TileStyle));
  l.push_back(BoolToStr(HoverHighlight));
  return l;
}

void SaveGameConfig() {
  const TStringList lines = EncodeGameConfig();
  SaveScrambledLines(UserFolder + GameConfigName, sdScramble, lines, ScrambleKey);
}

// ---------------------------------------------------------------- texts

std::string LanguageTextFile(bool Splash, int Lang) {
  const std::string base = Splash ? "Langs\\SPLASH" : "Langs\\GAME";
  const std::string own = base + std::to_string(Lang) + ".txt";
  if (FileExists(own)) return own;
  // The fallback is returned without checking that it exists; opening it is where a missing file
  // shows.
  return base + ".txt";
}

void LoadLanguageTexts(bool Splash) {
  // Cleared before loading, so a failed load leaves no texts of another set or language behind.
  Texts.clear();
  const std::string file = LanguageTextFile(Splash, Language);
  TStringList lines;
  LoadScrambledLines(file, sdUnscramble, lines, ScrambleKey);
  Texts = std::move(lines);
}

// ---------------------------------------------------------------- asset lists

namespace {

// The entries of one search pattern: regular files whose names do not start
// with "." (and hold no control character), without their four-character
// extension, sorted.
TStringList ListAssets(const std::string& pattern) {
  TStringList names;
  for (const std::string& n : FindFiles(pattern)) {
    // A length of 4 or less would leave nothing once the extension is cut; "Autumn.ogg" has 10
    // characters and gives "Autumn".
    if (n.size() <= 4 || n.front() == '.' || HasControl(n)) continue;
    names.push_back(n.substr(0, n.size() - 4));
  }
  SortNamesNoCase(names);
  return names;
}

}  // namespace

void BuildAssetLists() {
  AssetNames.clear();
  const char* const patterns[4] = {"Music\\*.ogg", "Boards\\*.crd", "TileSets\\*.crd", "Layouts\\*.lyb"};
  // Each end is the exclusive end of its range and the start of the next, in the order of the
  // patterns. With 3 music files and 2 boards, MusicEnd is 3, BoardsEnd is 5, and the boards sit
  // at indexes 3 and 4.
  int* const ends[4] = {&MusicEnd, &BoardsEnd, &TileSetsEnd, &LayoutsEnd};
  for (int r = 0; r < 4; ++r) {
    const TStringList names = ListAssets(patterns[r]);
    AssetNames.insert(AssetNames.end(), names.begin(), names.end());
    *ends[r] = static_cast<int>(AssetNames.size());
  }
}

}  // namespace q
