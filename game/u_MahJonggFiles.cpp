#include "game/u_MahJonggFiles.h"

#include <algorithm>
#include <set>

#include "game/RenderStateRecord.h"
#include "game/u_MahJonggSounds.h"
#include "game/u_MahJonggView.h"
#include "menus/u_GlobalState.h"
#include "platform/Convert.h"
#include "platform/FileSys.h"
#include "platform/Report.h"
#include "services/u_Encrypt.h"

namespace q {

std::string LayoutFileName(const std::string& Name) { return "LAYOUTS\\" + Name + ".lyb"; }

// Counts the tiles that could be taken with all tiles in place: nothing on any of the four cells
// above, and both neighbouring cells on the left or both on the right empty. Three tiles in one
// row at columns 0, 2 and 4 give 2, since the middle one is blocked on both sides.
unsigned FreeTilesWhenFull(const std::vector<TLayoutPos>& Positions) {
  // Occupied cells of the positions' grid, columns 0..31, rows 0..17, layers 0..8.
  std::vector<bool> held(static_cast<std::size_t>(32) * 18 * 9, false);
  auto cell = [](int x, int y, int z) {
    return (static_cast<std::size_t>(z) * 18 + static_cast<std::size_t>(y)) * 32 + static_cast<std::size_t>(x);
  };
  // The range tests come before the lookup, so callers may ask for cells beyond an edge, such as
  // column -1 or the layer above the top one; those count as empty.
  auto occupied = [&](int x, int y, int z) {
    return x >= 0 && y >= 0 && x <= 31 && y <= 17 && z <= 8 && held[cell(x, y, z)];
  };
  for (const TLayoutPos& p : Positions)
    for (int dy = 0; dy <= 1; ++dy)
      for (int dx = 0; dx <= 1; ++dx)
        if (p.X + dx <= 31 && p.Y + dy <= 17 && p.Layer <= 8) held[cell(p.X + dx, p.Y + dy, p.Layer)] = true;
  unsigned free = 0;
  for (const TLayoutPos& p : Positions) {
    const int x = p.X, y = p.Y, z = p.Layer;
    if (occupied(x, y, z + 1) || occupied(x + 1, y, z + 1) || occupied(x, y + 1, z + 1) || occupied(x + 1, y + 1, z + 1))
      continue;
    // A tile is two cells wide, so its left neighbour ends at x - 1 and its right neighbour begins
    // at x + 2.
    if ((!occupied(x - 1, y, z) && !occupied(x - 1, y + 1, z)) || (!occupied(x + 2, y, z) && !occupied(x + 2, y + 1, z)))
      ++free;
  }
  return free;
}

TLayoutData ParseLayout(const TMemoryStream& Plain, const std::string& Source) {
  auto bad = [&](const std::string& why) { return EDataError("Layout \"" + ShownPath(Source) + "\" is damaged: " + why); };
  const std::uint8_t* b = Plain.Memory();
  const std::size_t size = Plain.Size();
  if (size < 3) throw bad("only " + std::to_string(size) + " bytes");
  const unsigned n = static_cast<unsigned>(b[0] | (b[1] << 8));
  if (n > MaxTiles) throw bad("tile count " + std::to_string(n) + " above " + std::to_string(MaxTiles));
  const std::size_t need = 3u * n + 3u;
  if (size < need) throw bad(std::to_string(size) + " bytes where " + std::to_string(need) + " are due");
  TLayoutData out;
  out.Positions.reserve(n);
  // Occupied cells per layer, for the overlap check.
  std::vector<std::uint16_t> owner(static_cast<std::size_t>(32) * 18 * 9, 0);
  for (unsigned i = 0; i < n; ++i) {
    const TLayoutPos p{b[2 + 3 * i], b[3 + 3 * i], b[4 + 3 * i]};
    const std::string which = "tile " + std::to_string(i + 1);
    if (p.X > MaxTileX) throw bad(which + " at column " + std::to_string(p.X));
    if (p.Y > MaxTileY) throw bad(which + " at row " + std::to_string(p.Y));
    if (p.Layer > MaxTileLayer) throw bad(which + " on layer " + std::to_string(p.Layer));
    for (int dy = 0; dy <= 1; ++dy)
      for (int dx = 0; dx <= 1; ++dx) {
        const std::size_t cell = (static_cast<std::size_t>(p.Layer) * 18 + (p.Y + dy)) * 32 + (p.X + dx);
        if (owner[cell] != 0)
          throw bad(which + " overlaps tile " + std::to_string(owner[cell]) + " on layer " +
                    std::to_string(p.Layer));
        owner[cell] = static_cast<std::uint16_t>(i + 1);
      }
    out.Positions.push_back(p);
  }
  out.MinStartMoves = b[2 + 3 * n];
  // A game on it must be able to start: a layout without tiles, or with a
  // single free tile when full (lost at once), is refused.
  if (n == 0) throw bad("no tiles");
  const unsigned freeWhenFull = FreeTilesWhenFull(out.Positions);
  if (freeWhenFull == 1) throw bad("a single free tile when full");
  return out;
}

// Counterpart of ParseLayout, giving plain bytes without scrambling. It checks nothing itself, so
// limits and overlaps are noticed only when the result is parsed.
std::vector<std::uint8_t> EncodeLayout(const TLayoutData& Layout) {
  TMemoryStream s;
  s.WriteU16LE(static_cast<std::uint16_t>(Layout.Positions.size()));
  for (const auto& p : Layout.Positions) {
    s.WriteU8(p.X);
    s.WriteU8(p.Y);
    s.WriteU8(p.Layer);
  }
  s.WriteU8(Layout.MinStartMoves);
  return s.Bytes;
}

TLayoutData ReadLayoutFile(const std::string& Name) {
  const std::string file = LayoutFileName(Name);
  TMemoryStream s;
  try {
    s.Bytes = ReadFileBytes(file);
  } catch (const EFOpenError& e) {
    // Named as a layout, as a damaged one is; the system's reason kept.
    const std::string what = e.what();
    const auto cut = what.rfind("\". ");
    throw EFOpenError("Layout \"" + ShownPath(file) + "\" cannot be read: " +
                      (cut == std::string::npos ? what : what.substr(cut + 3)));
  }
  ScrambleStream(s, sdUnscramble, FileScrambleKey(file, ScrambleKey));
  return ParseLayout(s, file);
}

namespace {

// Replaces the board in the globals with L, which must have passed ParseLayout because positions
// are used here unchecked. Only positions are set in Tiles; faces and groups are left as they are.
void ApplyLayout(const std::string& Name, const TLayoutData& L) {
  ClearGrid();
  TileCount = 0;
  LayoutName = CutName(Name);
  MinStartMoves = 0;
  LayoutBounds = TLayoutBounds{};
  // Tiles is used from index 1, so n is raised before it is used and ends up as the tile count.
  std::uint16_t n = 0;
  for (const TLayoutPos& p : L.Positions) {
    ++n;
    const auto X = static_cast<std::int8_t>(p.X), Y = static_cast<std::int8_t>(p.Y),
               Z = static_cast<std::int8_t>(p.Layer);
    const std::int8_t quarter[4] = {1, 2, 3, 4};
    // The quarters run left to right, then top to bottom: 1 and 2 in the tile's first row, 3 and 4
    // in its second. LoadGame numbers them the same way.
    GridCell(X, Y, Z).Quarter = quarter[0];
    GridCell(X + 1, Y, Z).Quarter = quarter[1];
    GridCell(X, Y + 1, Z).Quarter = quarter[2];
    GridCell(X + 1, Y + 1, Z).Quarter = quarter[3];
    GridCell(X, Y, Z).TileRef = static_cast<std::int16_t>(n);
    GridCell(X + 1, Y, Z).TileRef = static_cast<std::int16_t>(n);
    GridCell(X, Y + 1, Z).TileRef = static_cast<std::int16_t>(n);
    GridCell(X + 1, Y + 1, Z).TileRef = static_cast<std::int16_t>(n);
    Tiles[n].X = X;
    Tiles[n].Y = Y;
    Tiles[n].Layer = Z;
    // The bounds hold the tiles' upper left cells, so a tile at column 10 counts as 10 although it
    // also covers column 11.
    TLayoutBounds& b = LayoutBounds;
    if (Z > b.MaxLayer) b.MaxLayer = Z;
    if (X < b.MinX) b.MinX = X;
    if (X > b.MaxX) b.MaxX = X;
    if (Y < b.MinY) b.MinY = Y;
    if (Y > b.MaxY) b.MaxY = Y;
  }
  TileCount = n;
  MinStartMoves = L.MinStartMoves;
}

}  // namespace

void LoadLayout(const std::string& Name) {
  std::string name = Name;
  if (!FileExists(LayoutFileName(name))) name = "Traditional";
  TLayoutData data;
  // A file that is there but cannot be read or is damaged gives way to
  // "Traditional" as a missing one does, so that a layout is always dealt
  // and LayoutName names the one that loaded.
  try {
    data = ReadLayoutFile(name);
  } catch (const EGameError& e) {
    if (name == "Traditional") throw;
    ReportProblem(std::string(e.what()) + "; \"Traditional\" is loaded instead");
    name = "Traditional";
    data = ReadLayoutFile(name);
  }
  ApplyLayout(name, data);
}

}  // namespace q

namespace q {

// ---------------------------------------------------------------- high scores

std::string HiScoreFileName(const std::string& Name) { return UserFolder + "HiScore\\" + Name + ".hi"; }

TStringList EncodeHiScores(const THiScoreTable& Scores, const THiScoreNames& Names) {
  TStringList lines;
  lines.reserve(2 * GameModeCount * ScoreCategoryCount);
  for (int m = 0; m < GameModeCount; ++m)
    for (int c = 0; c < ScoreCategoryCount; ++c) {
      lines.push_back(IntToStr(Scores[m][c]));
      lines.push_back(Names[m][c]);
    }
  return lines;
}

// Returns the number of damaged entries instead of throwing, so one bad line costs one entry and
// not the table. An empty list counts every entry as damaged.
int ParseHiScores(const TStringList& Lines, THiScoreTable& Scores, THiScoreNames& Names) {
  THiScoreTable scores{};
  THiScoreNames names{};
  int damaged = 0;
  std::size_t k = 0;
  for (int m = 0; m < GameModeCount; ++m)
    for (int c = 0; c < ScoreCategoryCount; ++c, k += 2) {
      std::int32_t v = 0;
      // An entry whose score line is missing or no score, or whose name line
      // is missing, stays empty; every other entry keeps what it holds.
      if (k + 1 >= Lines.size() || !TryStrToInt(Lines[k], v) || v < 0 || v > 65535) {
        // The loop header moves k on even after this skip, so the following entries still find
        // their own lines.
        ++damaged;
        continue;
      }
      scores[m][c] = static_cast<std::uint16_t>(v);
      names[m][c] = CutName(Lines[k + 1]);
    }
  Scores = scores;
  Names = names;
  return damaged;
}

// Writes under LayoutName, so the table in use must already belong to that layout;
// UseHiScoresOfCurrentLayout brings this about. When the write throws, the flag below keeps its
// value.
void SaveHiScores() {
  THiScoreRecord& r = HiScoreRecord;
  SaveScrambledLines(HiScoreFileName(LayoutName), sdScramble, EncodeHiScores(HiScores, r.InUseHiScoreNames), ScrambleKey);
  r.HiScoresUnsaved = false;
}

namespace {

// The table of Name that is still waiting to be written, or null.
TUnwrittenHiScores* FindUnwritten(const std::string& Name) {
  for (TUnwrittenHiScores& u : HiScoreRecord.Unwritten)
    if (u.Layout == Name) return &u;
  return nullptr;
}

// Reads a layout's table: one still waiting to be written is taken as it
// stands in memory; a missing file is empty; the damaged entries of a file
// are empty and the file is reported once.
void ReadHiScoreTable(const std::string& Name, THiScoreTable& Scores, THiScoreNames& Names) {
  const THiScoreRecord& r = HiScoreRecord;
  if (r.HiScoresUnsaved && r.InUseHiScoreLayout == Name) {
    Scores = r.HiScores;
    Names = r.InUseHiScoreNames;
    return;
  }
  if (const TUnwrittenHiScores* u = FindUnwritten(Name)) {
    Scores = u->Scores;
    Names = u->Names;
    return;
  }
  Scores = THiScoreTable{};
  Names = THiScoreNames{};
  const std::string file = HiScoreFileName(Name);
  if (!FileExists(file)) return;
  try {
    TStringList lines;
    LoadScrambledLines(file, sdUnscramble, lines, ScrambleKey);
    const int damaged = ParseHiScores(lines, Scores, Names);
    if (damaged > 0) {
      ReportToPlayer("High scores \"" + ShownPath(file) + "\" are damaged: " + std::to_string(damaged) +
                     (damaged == 1 ? " entry could not be read and starts empty"
                                   : " entries could not be read and start empty"));
      auto& d = HiScoreRecord.DamagedFiles;
      if (std::find(d.begin(), d.end(), Name) == d.end()) d.push_back(Name);
    }
  } catch (const EGameError& e) {
    ReportToPlayer(std::string(e.what()) + "; the table starts empty");
  }
}

// Before the table in use changes layout: a record that could not be written
// is tried once more, and when that fails too it is kept aside (written at
// exit, or shown and used again when its layout comes back).
void SetAsideUnsavedHiScores() {
  THiScoreRecord& r = HiScoreRecord;
  if (!r.HiScoresUnsaved) return;
  SaveUnsavedHiScores();
  // SaveUnsavedHiScores reports failures instead of throwing, so the flag is the only sign of
  // whether the write worked.
  if (!r.HiScoresUnsaved) return;
  TUnwrittenHiScores* u = FindUnwritten(r.InUseHiScoreLayout);
  // An older copy of the same layout is overwritten, which keeps the list at one entry per layout.
  if (!u) u = &r.Unwritten.emplace_back();
  u->Layout = r.InUseHiScoreLayout;
  u->Scores = r.HiScores;
  u->Names = r.InUseHiScoreNames;
  // The record now waits in the list. Left set, the flag would mark the next layout's table as
  // unsaved.
  r.HiScoresUnsaved = false;
}

// Makes Name's table the one in use; a table of Name that was waiting to be
// written comes back as the unsaved table in use.
void MakeTableCurrent(const std::string& Name, const THiScoreTable& Scores, const THiScoreNames& Names) {
  THiScoreRecord& r = HiScoreRecord;
  // The values are copied before the list is searched, because the entry they came from may be
  // erased below.
  r.HiScores = Scores;
  r.InUseHiScoreNames = Names;
  r.InUseHiScoreLayout = Name;
  r.InUseHiScoresRead = true;
  auto& list = r.Unwritten;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->Layout == Name) {
      list.erase(it);
      r.HiScoresUnsaved = true;
      // Leaving at once is needed because erase invalidates the iterator, and enough because a
      // layout has at most one entry.
      return;
    }
}

}  // namespace

// Fills the stored table, and with MakeCurrent also the one the game records into. Without
// MakeCurrent, another layout's scores can be read while the table in use stays untouched.
void LoadHiScores(const std::string& Name, bool MakeCurrent) {
  THiScoreRecord& r = HiScoreRecord;
  // Must come before the read: if Name's own table is in the waiting list, this may write it to
  // its file first, and the read then finds the right source.
  if (MakeCurrent && r.InUseHiScoreLayout != Name) SetAsideUnsavedHiScores();
  ReadHiScoreTable(Name, r.StoredHiScores, r.HiScoreNames);
  r.StoredHiScoreLayout = Name;
  // If Name's table is in use and unsaved, the stored table was just copied from it, so there is
  // nothing to replace.
  if (MakeCurrent && !(r.HiScoresUnsaved && r.InUseHiScoreLayout == Name))
    MakeTableCurrent(Name, r.StoredHiScores, r.HiScoreNames);
}

// Brings the table in use in line with LayoutName and is cheap to call again, since a table
// already read for that layout is kept.
void UseHiScoresOfCurrentLayout() {
  THiScoreRecord& r = HiScoreRecord;
  if (r.InUseHiScoresRead && r.InUseHiScoreLayout == LayoutName) return;
  SetAsideUnsavedHiScores();
  THiScoreTable scores;
  THiScoreNames names;
  ReadHiScoreTable(LayoutName, scores, names);
  MakeTableCurrent(LayoutName, scores, names);
}

void SaveHiScoresReporting() {
  try {
    SaveHiScores();
  } catch (const EGameError& e) {
    HiScoreRecord.HiScoresUnsaved = true;
    ReportToPlayer(std::string("The new best score could not be written (") + e.what() +
                   "); it is tried again at exit");
  }
}

void SaveUnsavedHiScores() {
  THiScoreRecord& r = HiScoreRecord;
  if (r.HiScoresUnsaved) {
    try {
      SaveScrambledLines(HiScoreFileName(r.InUseHiScoreLayout), sdScramble,
                         EncodeHiScores(r.HiScores, r.InUseHiScoreNames), ScrambleKey);
      r.HiScoresUnsaved = false;
    } catch (const EGameError& e) {
      ReportToPlayer(std::string("The new best score could not be written (") + e.what() + ")");
    }
  }
  auto& list = r.Unwritten;
  for (auto it = list.begin(); it != list.end();) {
    try {
      SaveScrambledLines(HiScoreFileName(it->Layout), sdScramble, EncodeHiScores(it->Scores, it->Names),
                         ScrambleKey);
      it = list.erase(it);
    } catch (const EGameError& e) {
      ReportToPlayer(std::string("The best scores of \"") + it->Layout + "\" could not be written (" + e.what() +
                     ")");
      ++it;
    }
  }
  // Damaged files read since the start: written anew with the entries that
  // read well, unless a record has rewritten them already.
  for (const std::string& name : r.DamagedFiles) {
    const std::string file = HiScoreFileName(name);
    try {
      TStringList lines;
      LoadScrambledLines(file, sdUnscramble, lines, ScrambleKey);
      THiScoreTable scores;
      THiScoreNames names;
      if (ParseHiScores(lines, scores, names) > 0)
        SaveScrambledLines(file, sdScramble, EncodeHiScores(scores, names), ScrambleKey);
    } catch (const EGameError& e) {
      ReportToPlayer(std::string("The damaged best scores of \"") + name + "\" could not be written anew (" + e.what() +
                    ")");
    }
  }
  r.DamagedFiles.clear();
}

// ---------------------------------------------------------------- saved game

std::string SaveGameWriteName() { return UserFolder + "SAVED\\LASTGAME.SVE"; }
std::string SaveGameReadName() { return UserFolder + "SAVED\\LastGame.sve"; }

// ParseSavedGame reads by position, so a line added or moved here must change there too. The list
// has 21 lines plus 5 per tile and 3 per undo step: two tiles and one step make 34.
TStringList EncodeSavedGame() {
  TStringList l;
  l.push_back(TileSetName);
  l.push_back(BoardName);
  l.push_back(MusicName);
  l.push_back(PlayerName);
  l.push_back(LayoutName);
  l.push_back(IntToStr(TileCount));
  l.push_back(IntToStr(Score));
  l.push_back(IntToStr(ShufflesLeft));
  l.push_back(IntToStr(HintsLeft));
  l.push_back(IntToStr(TileStyle));
  // Removed tiles are written as well; their negative face tells them apart.
  for (int i = 1; i <= TileCount; ++i) {
    const TTile& t = Tiles[i];
    l.push_back(IntToStr(t.Face));
    l.push_back(IntToStr(t.X));
    l.push_back(IntToStr(t.Y));
    l.push_back(IntToStr(t.Layer));
    l.push_back(IntToStr(t.MatchGroup));
  }
  l.push_back(IntToStr(UndoCount));
  for (int j = 1; j <= UndoCount; ++j) {
    l.push_back(IntToStr(UndoTileA[j]));
    l.push_back(IntToStr(UndoTileB[j]));
    l.push_back(IntToStr(UndoScore[j]));
  }
  l.push_back(BoolToStr(ShowFreeTiles));
  // Fills a fixed position; the reader skips this line whatever it holds.
  l.push_back("Platzhalter");
  l.push_back(BoolToStr(ShowPartners));
  l.push_back(IntToStr(GameMode));
  // A paused game keeps its times as they were when the pause began: the
  // pause moves the stamps only when the game resumes.
  const std::uint32_t now = GameState == gsPaused ? PauseStartTime : GameClock;
  // Times are stored as spans, so they do not depend on the clock of this session. With a start at
  // 20000, now at 50000 and the limit at 80000, both lines hold 30000. A limit already passed is
  // stored as 0, since the unsigned difference would wrap to a huge value.
  l.push_back(IntToStr(static_cast<std::uint32_t>(now - GameStartTime)));
  l.push_back(IntToStr(now > TimeLimitEnd ? 0u : TimeLimitEnd - now));
  // A selection or hint that names no present tile (a hinted pair taken by
  // a click leaves the hint on the removed tiles) is written as none, so
  // that the file always reads back.
  const auto present = [](std::uint16_t t) -> std::uint16_t {
    // The range is tested first, so a number beyond TileCount never reaches the table.
    return t >= 1 && t <= TileCount && Tiles[t].Face > 0 ? t : 0;
  };
  l.push_back(IntToStr(present(SelectionState.SelectedTile)));
  l.push_back(IntToStr(present(SelectionState.HintTile)));
  l.push_back(IntToStr(present(SelectionState.HintPartner)));
  l.push_back(BoolToStr(SelectionState.PartnerWarned));
  return l;
}

// Errors go to the caller; nothing is reported here.
void SaveGame() { SaveScrambledLines(SaveGameWriteName(), sdScramble, EncodeSavedGame(), ScrambleKey); }

namespace {

// Everything a saved game holds, read and checked before any of it is used.
struct TSavedGame {
  std::string TileSet, Board, Music, Player, Layout;
  int Count = 0;
  std::int32_t Score = 0;
  std::uint8_t Shuffles = 0, Hints = 0, Style = 0;
  std::vector<TTile> Tiles;  // 0-based
  // Tile numbers counted from 1 as in the game's globals, so a lookup in the 0-based Tiles needs n
  // - 1.
  std::vector<std::uint16_t> UndoA, UndoB;
  std::vector<std::int32_t> UndoScores;
  bool FreeTiles = false, Partners = false;
  std::uint8_t Mode = 0;
  // Spans relative to the moment of saving, not clock readings.
  std::uint32_t Elapsed = 0, Remaining = 0;
  // Tile numbers from 1, with 0 for none.
  std::uint16_t Selected = 0, Hint = 0, Partner = 0;
  bool Warned = false;
};

class TLineReader {
 public:
  TLineReader(const TStringList& l, const std::string& src) : lines_(l), source_(src) {}
  [[noreturn]] void Fail(const std::string& why) const {
    throw EDataError("Saved game \"" + ShownPath(source_) + "\" is damaged: " + why);
  }
  const std::string& Next() {
    if (at_ >= lines_.size()) Fail("it ends at line " + std::to_string(at_));
    return lines_[at_++];
  }
  std::int32_t Int(std::int32_t lo, std::int32_t hi) {
    const std::size_t line = at_;
    std::int32_t v = 0;
    if (!TryStrToInt(Next(), v) || v < lo || v > hi)
      Fail("line " + std::to_string(line + 1) + " is no number in " + std::to_string(lo) + ".." + std::to_string(hi));
    return v;
  }
  std::uint32_t U32() {
    const std::size_t line = at_;
    const std::string& s = Next();
    std::uint64_t v = 0;
    bool ok = !s.empty() && s.size() <= 10;
    for (char ch : s) {
      if (ch < '0' || ch > '9') ok = false;
      v = v * 10 + static_cast<unsigned>(ch - '0');
    }
    if (!ok || v > 0xFFFFFFFFull) Fail("line " + std::to_string(line + 1) + " is no time");
    return static_cast<std::uint32_t>(v);
  }
  bool Bool() {
    const std::size_t line = at_;
    try {
      return StrToBool(Next());
    } catch (const EConvertError&) {
      Fail("line " + std::to_string(line + 1) + " is no truth value");
    }
  }

 private:
  const TStringList& lines_;
  std::string source_;
  std::size_t at_ = 0;
};

}  // namespace

// Tells whether a name can stand in a path without leading out of its folder. Any ".." is refused,
// even inside a word, as are separators, the drive colon and control characters.
bool IsPlainAssetName(const std::string& Name) {
  if (Name.empty() || Name.find("..") != std::string::npos) return false;
  // The cast matters where char is signed: letters above 127 would be negative there and be taken
  // for control characters.
  for (const char c : Name)
    if (c == '\\' || c == '/' || c == ':' || static_cast<unsigned char>(c) < 32) return false;
  return true;
}

namespace {

// First reads every line with its own range, then checks what the values mean together. Later
// ranges depend on earlier values, so the reading order is fixed.
TSavedGame ParseSavedGame(const TStringList& lines, const std::string& source) {
  TLineReader r(lines, source);
  TSavedGame g;
  g.TileSet = CutName(r.Next());
  g.Board = CutName(r.Next());
  g.Music = CutName(r.Next());
  g.Player = CutName(r.Next());
  g.Layout = CutName(r.Next());
  // Bounded before it sizes the tile list and limits the tile numbers further down.
  g.Count = r.Int(1, MaxTiles);
  g.Score = r.Int(0, 99999);
  g.Shuffles = static_cast<std::uint8_t>(r.Int(0, 255));
  g.Hints = static_cast<std::uint8_t>(r.Int(0, 255));
  g.Style = static_cast<std::uint8_t>(r.Int(0, 2));
  g.Tiles.resize(static_cast<std::size_t>(g.Count));
  for (TTile& t : g.Tiles) {
    // The sign carries the state: positive is on the board, negative is removed, and 0 is refused
    // below.
    t.Face = static_cast<std::int8_t>(r.Int(-42, 42));
    t.X = static_cast<std::int8_t>(r.Int(0, MaxTileX));
    t.Y = static_cast<std::int8_t>(r.Int(0, MaxTileY));
    t.Layer = static_cast<std::int8_t>(r.Int(0, MaxTileLayer));
    t.MatchGroup = static_cast<std::int8_t>(r.Int(1, 34));
    if (t.Face == 0) r.Fail("a tile without a face");
  }
  // Each step removes two tiles, so five tiles allow at most two steps.
  const int h = r.Int(0, g.Count / 2);
  for (int j = 0; j < h; ++j) {
    g.UndoA.push_back(static_cast<std::uint16_t>(r.Int(1, g.Count)));
    g.UndoB.push_back(static_cast<std::uint16_t>(r.Int(1, g.Count)));
    g.UndoScores.push_back(r.Int(0, 99999));
  }
  g.FreeTiles = r.Bool();
  r.Next();  // the placeholder
  g.Partners = r.Bool();
  g.Mode = static_cast<std::uint8_t>(r.Int(0, GameModeCount - 1));
  g.Elapsed = r.U32();
  g.Remaining = r.U32();
  g.Selected = static_cast<std::uint16_t>(r.Int(0, g.Count));
  g.Hint = static_cast<std::uint16_t>(r.Int(0, g.Count));
  g.Partner = static_cast<std::uint16_t>(r.Int(0, g.Count));
  g.Warned = r.Bool();

  // The board: faces of the mode's rule with their groups, no two tiles on one cell.
  const bool sumRule = g.Mode >= 9;
  std::set<int> cells;
  for (int i = 0; i < g.Count; ++i) {
    const TTile& t = g.Tiles[static_cast<std::size_t>(i)];
    const int face = std::abs(t.Face);
    if (sumRule && face > 27) r.Fail("tile " + std::to_string(i + 1) + " has a face the rule does not deal");
    // The group follows from the face and the rule, so the stored value must agree with the
    // computed one.
    if (t.MatchGroup != GroupOfFace(face, sumRule)) r.Fail("tile " + std::to_string(i + 1) + " has a wrong group");
    // Removed tiles take part too, since they keep their places in the grid. Column 3, row 2 on
    // layer 1 gets the key (1 * 32 + 2) * 32 + 3 = 1091; insert reports false for a key already
    // there.
    for (int dy = 0; dy <= 1; ++dy)
      for (int dx = 0; dx <= 1; ++dx)
        if (!cells.insert((t.Layer * 32 + t.Y + dy) * 32 + t.X + dx).second)
          r.Fail("tile " + std::to_string(i + 1) + " overlaps another");
  }
  // The history names removed tiles, each at most once.
  std::set<int> undone;
  for (int j = 0; j < h; ++j)
    for (int n : {g.UndoA[static_cast<std::size_t>(j)], g.UndoB[static_cast<std::size_t>(j)]}) {
      if (g.Tiles[static_cast<std::size_t>(n - 1)].Face > 0) r.Fail("the history names present tile " + std::to_string(n));
      if (!undone.insert(n).second) r.Fail("the history names tile " + std::to_string(n) + " twice");
    }
  for (int n : {g.Selected, g.Hint, g.Partner})
    if (n != 0 && g.Tiles[static_cast<std::size_t>(n - 1)].Face < 0)
      r.Fail("the selection or hint names removed tile " + std::to_string(n));
  return g;
}

}  // namespace

bool LoadGame() {
  // The name the exit writes is looked for first: it is found without a
  // listing of the folder (which may not be readable); another letter case
  // of it only by one.
  std::string file = SaveGameWriteName();
  TFileLook look = LookForFile(file);
  if (look == TFileLook::Missing) {
    file = SaveGameReadName();
    look = LookForFile(file);
  }
  if (look == TFileLook::Unknown) {
    ReportToPlayer("It cannot be known whether a saved game is in \"" + ShownPath(UserFolder + "SAVED") +
                   "\" (the folder cannot be searched); a new deal is played, and the folder is left as it is: the "
                   "exit saves no game there until you start one yourself");
    return false;
  }
  if (look == TFileLook::Missing) {
    MahJongg.SavedGameSettled = true;
    return false;
  }
  TStringList lines;
  try {
    LoadScrambledLines(file, sdUnscramble, lines, ScrambleKey);
  } catch (const EGameError& e) {
    // Nothing is known of the game in it: the file stays as it is (the exit
    // does not write over it), and a later start may read it.
    ReportToPlayer("The saved game \"" + ShownPath(file) + "\" could not be read (" + e.what() +
                   "); a new deal is played, and the file is kept as it is: the exit saves no game over it until "
                   "you start one yourself");
    return false;
  }
  TSavedGame g;
  try {
    if (lines.size() > 4) {
      // The layout's name goes into file names: one that could leave its
      // folder is refused like any damaged file.
      const std::string layout = CutName(lines[4]);
      if (!IsPlainAssetName(layout))
        throw EDataError("Saved game \"" + ShownPath(file) + "\" is damaged: line 5 is no layout name");
      if (!FileExists("LayOuts\\" + layout + ".lyb")) {
        MahJongg.SavedGameSettled = true;
        return false;
      }
      // A layout whose file is there but does not load (the start loaded
      // another in its place) cannot be dealt again: the game is not resumed
      // on it, and the file stays for a start that can load it.
      if (layout != LayoutName) {
        try {
          ReadLayoutFile(layout);
        } catch (const EGameError& e) {
          ReportToPlayer("The saved game \"" + ShownPath(file) + "\" cannot be resumed: " + e.what() +
                         "; a new deal on \"" + LayoutName +
                         "\" is played, and the file is kept as it is: the exit saves no game over it until you "
                         "start one yourself");
          return false;
        }
      }
    }
    g = ParseSavedGame(lines, file);
  } catch (const EGameError& e) {
    ReportToPlayer(std::string(e.what()) + "; the new game is played instead");
    MahJongg.SavedGameSettled = true;
    return false;
  }
  // Only the layout and the tiles decide whether the game is usable. A tile
  // set, board or music of the file that cannot be used is replaced by the one
  // in force: a name that could leave its folder (the names go into file names
  // too), and a tile set or board whose load fails (below).
  std::vector<std::string> unused;
  const auto plain = [&unused](std::string& Name, const std::string& InForce, const char* What) {
    if (IsPlainAssetName(Name)) return;
    unused.push_back(std::string(What) + " (no plain name)");
    Name = InForce;
  };
  plain(g.TileSet, TileSetName, "tile set");
  plain(g.Board, BoardName, "board");
  // The music is taken only when it would load, so that the settings never
  // name music that does not; music that the start could not load is
  // reported there already.
  if (g.Music != MusicName) {
    std::string why;
    if (!MusicLoads(g.Music, why)) {
      if (g.Music != Sounds.FailedMusic) unused.push_back("music \"" + EscapedText(g.Music) + "\" (" + why + ")");
      g.Music = MusicName;
    }
  }
  // Nothing has changed so far; from here on the file is put back whole.
  const bool reloadTileSet = g.TileSet != TileSetName || g.Style != TileStyle;
  const bool reloadBoard = g.Board != BoardName;
  TileSetName = g.TileSet;
  BoardName = g.Board;
  MusicName = g.Music;
  PlayerName = g.Player;
  LayoutName = g.Layout;
  TileCount = static_cast<std::uint16_t>(g.Count);
  Score = g.Score;
  TileStyle = g.Style;
  for (int i = 1; i <= TileCount; ++i) {
    TTile t{};
    const TTile& s = g.Tiles[static_cast<std::size_t>(i - 1)];
    t.Face = s.Face;
    t.X = s.X;
    t.Y = s.Y;
    t.Layer = s.Layer;
    t.MatchGroup = s.MatchGroup;
    Tiles[i] = t;
  }
  UndoCount = static_cast<std::uint16_t>(g.UndoA.size());
  for (int j = 1; j <= UndoCount; ++j) {
    UndoTileA[j] = g.UndoA[static_cast<std::size_t>(j - 1)];
    UndoTileB[j] = g.UndoB[static_cast<std::size_t>(j - 1)];
    UndoScore[j] = g.UndoScores[static_cast<std::size_t>(j - 1)];
  }
  ShowFreeTiles = g.FreeTiles;
  ShowPartners = g.Partners;
  GameMode = g.Mode;
  GameClock = g.Elapsed + 1;
  TimeLimitEnd = GameClock + g.Remaining;
  GameStartTime = 1;
  TSelectionState& s = SelectionState;
  s.SelectedTile = g.Selected;
  s.HintTile = g.Hint;
  s.HintPartner = g.Partner;
  s.PartnerWarned = g.Warned;
  ApplyGameMode();
  AnimStart = GameClock;
  ShownScore = Score;

  ClearGrid();
  LayoutBounds = TLayoutBounds{};
  for (int i = 1; i <= TileCount; ++i) {
    const TTile& t = Tiles[i];
    const int sign = t.Face > 0 ? 1 : -1;
    std::int8_t q = 1;
    for (int dy = 0; dy <= 1; ++dy)
      for (int dx = 0; dx <= 1; ++dx, ++q) {
        TGridCell& c = GridCell(t.X + dx, t.Y + dy, t.Layer);
        c.TileRef = static_cast<std::int16_t>(sign * i);
        c.Quarter = static_cast<std::int8_t>(sign * q);
      }
    TLayoutBounds& b = LayoutBounds;
    b.MaxLayer = std::max(b.MaxLayer, t.Layer);
    b.MinX = std::min(b.MinX, t.X);
    b.MaxX = std::max(b.MaxX, t.X);
    b.MinY = std::min(b.MinY, t.Y);
    b.MaxY = std::max(b.MaxY, t.Y);
  }

  RenderState.CachedScore = RenderState.CachedScore <= 10 ? RenderState.CachedScore + 1 : RenderState.CachedScore - 1;
  RecomputeBoard(true);
  RenderState.CachedMoves = MovesAvailable < 11 ? 11 : 9;
  RenderState.CachedTilesLeft = TilesLeft < 11 ? 11 : 9;
  RenderState.CachedClock = static_cast<std::uint16_t>((GameClock - GameStartTime) / 1000 + 10);

  // An asset that fails to load leaves the one in place, and the loaders put
  // its name (and the tile set's style) back in force; the game goes on.
  const auto reload = [&unused](const std::string& What, void (*Load)()) {
    try {
      Load();
    } catch (const EGameError& e) {
      unused.push_back(What + " (" + e.what() + ")");
    }
  };
  if (reloadTileSet) {
    reload("tile set \"" + g.TileSet + "\"", [] { view::LoadTileSet(TileSetName); });
    reload("board \"" + g.Board + "\"", [] { view::LoadBoard(BoardName); });
    reload("sounds", [] { view::LoadSounds(); });
  } else if (reloadBoard) {
    reload("board \"" + g.Board + "\"", [] { view::LoadBoard(BoardName); });
  }
  ResetRoundState(false);
  ShufflesLeft = g.Shuffles;
  HintsLeft = g.Hints;
  UpdateScoreCategory();
  UseHiScoresOfCurrentLayout();
  if (AutoHints && s.HintTile != 0 && s.HintPartner == 0) s.LastActionTime = GameClock < 35000 ? 0 : GameClock - 35000;
  if (!unused.empty()) {
    std::string list;
    for (const std::string& u : unused) list += (list.empty() ? "" : ", ") + u;
    ReportProblem("The saved game is resumed without its " + list + "; the tile set \"" + TileSetName +
                  "\", the board \"" + BoardName + "\" and the music \"" + MusicName + "\" are used");
  }
  MahJongg.SavedGameSettled = true;
  return true;
}

}  // namespace q
