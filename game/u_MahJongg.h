// The game model: the tiles of the current layout, the grid of half-tile
// cells, faces and match groups, the free-tile table, the undo history, the
// score, the time stamps, the selection and the asset names. All of it is
// module state, zeroed at program start; the other modules read and write it
// directly. ResetMahJonggState puts all of it back to zero (tests use it).
//
// The model never draws: the renderer reads this state, and the model leaves
// redraw requests in RenderState (game/RenderStateRecord.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Bounded.h"

namespace q {

constexpr int MaxTiles = 452;

// Limits of a tile position: every rule reads one cell left of and above a
// tile, two right of and below it and one layer above it, all inside the grid.
constexpr int MaxTileX = 30;
constexpr int MaxTileY = 16;
constexpr int MaxTileLayer = 8;

// One tile position of the current layout, eleven one-byte fields.
struct TTile {
  std::int8_t X = 0;           // half-tile column of the left half, 0..30
  std::int8_t Y = 0;           // half-tile row of the top half, 0..16
  std::int8_t Layer = 0;       // 0 at the bottom, up to 8
  std::int8_t Face = 0;        // 1..42, negated while removed
  std::int8_t MatchGroup = 0;  // matching class of the face
  bool Free = false;
  bool Uncovered = false;
  bool PartlyUncovered = false;
  bool Visible = false;
  bool OpenSide = false;
  bool HasPartner = false;
  bool operator==(const TTile&) const = default;
};
static_assert(sizeof(TTile) == 11);

struct TGridCell {
  std::int16_t TileRef = 0;  // tile covering the cell, 0 empty, negative while removed
  std::int8_t Quarter = 0;   // 1 top-left, 2 top-right, 3 bottom-left, 4 bottom-right; negative while removed
  bool operator==(const TGridCell&) const = default;
};

using TTileTable = BoundedArray<TTile, 1, MaxTiles>;
// Grid[x + 1][y + 1][z] is the half-tile cell (x, y) on layer z.
using TGrid = BoundedArray<BoundedArray<BoundedArray<TGridCell, 0, 9>, 0, 20>, 0, 34>;
// FreeTable[0][g] is FreeCount[g]; FreeTable[n][g], n = 1..4, is FreeTile[n][g].
using TFreeTable = BoundedArray<BoundedArray<std::uint16_t, 1, 34>, 0, 4>;

struct TLayoutBounds {
  std::int8_t MaxLayer = 0;
  std::int8_t MinX = 127;
  std::int8_t MaxX = -1;
  std::int8_t MinY = 127;
  std::int8_t MaxY = -1;
  bool operator==(const TLayoutBounds&) const = default;
};

// The mode block: the player's two aid options and everything the mode
// number decides. A mode is timed exactly when TimeBonus[0] is not 0; an
// allowance of 4 means unlimited.
struct TModeParams {
  bool ShowFreeTiles = false;   // aid category 1
  bool ShowPartners = false;    // aid category 2 (wins over ShowFreeTiles)
  bool HiddenFaces = false;     // modes 6-8, 15-17
  bool SumOfTen = false;        // modes 9-17
  bool AutoHints = false;       // level 0: idle hints
  bool PartnerWarning = false;  // level 1: warning for a selection without a free partner
  std::uint32_t TimeLimitEnd = 0;
  std::uint8_t Level = 0;
  std::uint8_t TimeLimitSecs = 0;
  BoundedArray<std::uint8_t, 0, 2> TimeBonus{};  // tenths of a second: normal, speed, super speed
  std::uint8_t HintPenalty = 0;                  // tenths of a second
  std::uint8_t ShufflePenalty = 0;
  std::uint8_t UndoPenalty = 0;
  std::uint8_t ShuffleAllowance = 0;
  std::uint8_t HintAllowance = 0;
  std::uint8_t GameMode = 0;  // 0..17
};

constexpr int GameModeCount = 18;
constexpr int ScoreCategoryCount = 3;

using THiScoreTable = BoundedArray<BoundedArray<std::uint16_t, 0, 2>, 0, 17>;
using THiScoreNames = BoundedArray<BoundedArray<std::string, 0, 2>, 0, 17>;

// The best scores per mode and aid category. HiScores and InUseHiScoreNames
// always belong to one layout, InUseHiScoreLayout, which the end of a game
// makes sure is LayoutName before it compares; StoredHiScores and
// HiScoreNames are what the menus last read and show, and may belong to
// another layout (StoredHiScoreLayout).
// A layout's table with a new best score that could not be written yet.
struct TUnwrittenHiScores {
  std::string Layout;
  THiScoreTable Scores{};
  THiScoreNames Names{};
};

struct THiScoreRecord {
  THiScoreTable HiScores{};
  THiScoreTable StoredHiScores{};
  THiScoreNames HiScoreNames{};
  std::uint8_t ShownScoreCategory = 0;
  std::uint8_t ScoreCategory = 0;
  THiScoreNames InUseHiScoreNames{};
  std::string InUseHiScoreLayout;   // layout whose table HiScores holds
  bool InUseHiScoresRead = false;   // HiScores has been read for InUseHiScoreLayout
  std::string StoredHiScoreLayout;  // layout whose table StoredHiScores holds
  bool HiScoresUnsaved = false;     // a new best score whose file could not be written
  // Tables of other layouts whose records could not be written either; they
  // stay in memory until written (at the latest at exit).
  std::vector<TUnwrittenHiScores> Unwritten;
  // Layouts whose file read damaged: the file is written anew at exit (the
  // entries that read well), so that the damage is reported once.
  std::vector<std::string> DamagedFiles;
};

struct TSelectionState {
  std::uint32_t HoverTile = 0;
  std::uint32_t PrevHoverTile = 0;
  std::uint32_t HoverChangeTime = 0;
  std::uint32_t LastActionTime = 0;
  std::uint32_t HintTime = 0;
  bool PartnerWarned = false;
  std::uint16_t SelectedTile = 0;
  std::uint16_t SecondTile = 0;
  std::uint16_t HintTile = 0;
  std::uint16_t HintPartner = 0;
  std::int16_t RemoveDirA = 0;
  std::int16_t RemoveDirB = 0;
};

// All module state of the game model, in one place so that it can be reset.
struct TMahJonggState {
  TTileTable Tiles{};
  TGrid Grid{};
  TFreeTable FreeTable{};
  std::uint16_t MovesAvailable = 0;
  TLayoutBounds LayoutBounds{};

  BoundedArray<std::uint16_t, 1, MaxTiles> UndoTileA{};
  BoundedArray<std::uint16_t, 1, MaxTiles> UndoTileB{};
  BoundedArray<std::int32_t, 1, MaxTiles> UndoScore{};
  std::uint16_t UndoCount = 0;

  std::uint16_t TileCount = 0;
  std::uint16_t TilesLeft = 0;
  std::uint16_t PreviewTileCount = 0;
  // The layout of the last miniature loads (false: the miniature says so).
  bool PreviewLayoutLoads = true;

  std::int32_t Score = 0;
  std::int32_t ShownScore = 0;

  std::uint32_t GameStartTime = 0;
  std::uint32_t LastMatchTime = 0;
  std::uint32_t RemoveStartTime = 0;
  std::uint32_t SpeedMatchTime = 0;
  std::uint32_t ScoreStepTime = 0;
  std::uint32_t AnimStart = 0;
  std::uint32_t PauseStartTime = 0;
  std::uint32_t GameOverTime = 0;

  TSelectionState SelectionState{};
  std::uint16_t SpeedMatchTile = 0;

  std::string PlayerName, NameEntry, TileSetName, MusicName, BoardName, LayoutName;

  std::uint8_t MinStartMoves = 0;
  std::uint8_t TileStyle = 0;
  std::uint8_t SavedTileStyle = 0;
  std::uint8_t HoverButton = 0;
  std::uint8_t ShufflesLeft = 0;
  std::uint8_t HintsLeft = 0;
  bool HoverHighlight = false;
  bool MouseDown = false;
  bool ClickHandled = false;

  TModeParams ModeParams{};
  THiScoreRecord HiScoreRecord{};
  // The game just ended with a new best score (the end screen shows it).
  bool NewHighScore = false;
  // The number of deals the last NewGame made.
  int LastNewGameDeals = 0;
  // The saved game on disk is settled: LoadGame found none, its layout is no
  // longer installed, it was refused as damaged, or it was resumed; or the
  // player started a new game from the menu, which is then the game in
  // progress. Until then (LoadGame not run, the file unreadable, or a load
  // that broke off) the exit leaves the file as it is, and says so when that
  // leaves a game in progress unsaved.
  bool SavedGameSettled = false;
};

extern TMahJonggState MahJongg;

// The model's state under the names the rest of the game uses.
inline TTileTable& Tiles = MahJongg.Tiles;
inline TGrid& Grid = MahJongg.Grid;
inline TFreeTable& FreeTable = MahJongg.FreeTable;
inline std::uint16_t& MovesAvailable = MahJongg.MovesAvailable;
inline TLayoutBounds& LayoutBounds = MahJongg.LayoutBounds;
inline auto& UndoTileA = MahJongg.UndoTileA;
inline auto& UndoTileB = MahJongg.UndoTileB;
inline auto& UndoScore = MahJongg.UndoScore;
inline std::uint16_t& UndoCount = MahJongg.UndoCount;
inline std::uint16_t& TileCount = MahJongg.TileCount;
inline std::uint16_t& TilesLeft = MahJongg.TilesLeft;
inline std::uint16_t& PreviewTileCount = MahJongg.PreviewTileCount;
inline bool& PreviewLayoutLoads = MahJongg.PreviewLayoutLoads;
inline std::int32_t& Score = MahJongg.Score;
inline std::int32_t& ShownScore = MahJongg.ShownScore;
inline std::uint32_t& GameStartTime = MahJongg.GameStartTime;
inline std::uint32_t& LastMatchTime = MahJongg.LastMatchTime;
inline std::uint32_t& RemoveStartTime = MahJongg.RemoveStartTime;
inline std::uint32_t& SpeedMatchTime = MahJongg.SpeedMatchTime;
inline std::uint32_t& ScoreStepTime = MahJongg.ScoreStepTime;
inline std::uint32_t& AnimStart = MahJongg.AnimStart;
inline std::uint32_t& PauseStartTime = MahJongg.PauseStartTime;
inline std::uint32_t& GameOverTime = MahJongg.GameOverTime;
inline TSelectionState& SelectionState = MahJongg.SelectionState;
inline std::uint16_t& SpeedMatchTile = MahJongg.SpeedMatchTile;
inline std::string& PlayerName = MahJongg.PlayerName;
inline std::string& NameEntry = MahJongg.NameEntry;
inline std::string& TileSetName = MahJongg.TileSetName;
inline std::string& MusicName = MahJongg.MusicName;
inline std::string& BoardName = MahJongg.BoardName;
inline std::string& LayoutName = MahJongg.LayoutName;
inline std::uint8_t& MinStartMoves = MahJongg.MinStartMoves;
inline std::uint8_t& TileStyle = MahJongg.TileStyle;
inline std::uint8_t& SavedTileStyle = MahJongg.SavedTileStyle;
inline std::uint8_t& HoverButton = MahJongg.HoverButton;
inline std::uint8_t& ShufflesLeft = MahJongg.ShufflesLeft;
inline std::uint8_t& HintsLeft = MahJongg.HintsLeft;
inline bool& HoverHighlight = MahJongg.HoverHighlight;
inline bool& MouseDown = MahJongg.MouseDown;
inline bool& ClickHandled = MahJongg.ClickHandled;
inline TModeParams& ModeParams = MahJongg.ModeParams;
inline bool& ShowFreeTiles = MahJongg.ModeParams.ShowFreeTiles;
inline bool& ShowPartners = MahJongg.ModeParams.ShowPartners;
inline bool& HiddenFaces = MahJongg.ModeParams.HiddenFaces;
inline bool& SumOfTen = MahJongg.ModeParams.SumOfTen;
inline bool& AutoHints = MahJongg.ModeParams.AutoHints;
inline bool& PartnerWarning = MahJongg.ModeParams.PartnerWarning;
inline std::uint32_t& TimeLimitEnd = MahJongg.ModeParams.TimeLimitEnd;
inline std::uint8_t& Level = MahJongg.ModeParams.Level;
inline std::uint8_t& TimeLimitSecs = MahJongg.ModeParams.TimeLimitSecs;
inline auto& TimeBonus = MahJongg.ModeParams.TimeBonus;
inline std::uint8_t& HintPenalty = MahJongg.ModeParams.HintPenalty;
inline std::uint8_t& ShufflePenalty = MahJongg.ModeParams.ShufflePenalty;
inline std::uint8_t& UndoPenalty = MahJongg.ModeParams.UndoPenalty;
inline std::uint8_t& ShuffleAllowance = MahJongg.ModeParams.ShuffleAllowance;
inline std::uint8_t& HintAllowance = MahJongg.ModeParams.HintAllowance;
inline std::uint8_t& GameMode = MahJongg.ModeParams.GameMode;
inline THiScoreRecord& HiScoreRecord = MahJongg.HiScoreRecord;
inline THiScoreTable& HiScores = MahJongg.HiScoreRecord.HiScores;
inline THiScoreTable& StoredHiScores = MahJongg.HiScoreRecord.StoredHiScores;
inline THiScoreNames& HiScoreNames = MahJongg.HiScoreRecord.HiScoreNames;
inline std::uint8_t& ShownScoreCategory = MahJongg.HiScoreRecord.ShownScoreCategory;
inline std::uint8_t& ScoreCategory = MahJongg.HiScoreRecord.ScoreCategory;
inline bool& NewHighScore = MahJongg.NewHighScore;

// FreeCount[g] and FreeTile[n][g] as the rules name them.
inline std::uint16_t& FreeCount(long g) { return FreeTable[0][g]; }
inline std::uint16_t& FreeTile(long n, long g) { return FreeTable[n][g]; }

// The grid cell of half-tile cell (x, y) on layer z.
inline TGridCell& GridCell(int x, int y, int z) { return Grid[x + 1][y + 1][z]; }

// Name strings hold at most 255 characters.
std::string CutName(const std::string& s);

// Empties every cell a tile within the position limits can fill (x 0..31,
// y 0..17, z 0..9); touches nothing else.
void ClearGrid();
// Puts every removed tile back, in its four cells and its face.
void RestoreAllTiles();
// TilesLeft := the number of present tiles.
void CountTilesLeft();

// Zeroes the whole model state, as at program start.
void ResetMahJonggState();

// ---- Game modes ----

// A timed mode: the normal time bonus is not 0.
inline bool GameIsTimed() { return TimeBonus[0] != 0; }
// Level, allowances, aids, rule, variant and time bonuses from GameMode.
void ApplyGameMode();
// ScoreCategory from the two aid options.
void UpdateScoreCategory();
// The start-up defaults of names, aids, mode and penalties.
void InitGameDefaults();
// The starting score of the mode.
void InitScore();

// ---- Free tiles, open moves and tile flags ----
// After every change of the board the five run in this order.

void UpdateFreeTiles(bool Initial);
void CountFreeTiles();
void UpdatePartnerFlags(bool Initial);
void UpdateTileSides();
// The whole recomputation; WithSides false leaves OpenSide and Visible alone
// (a reshuffle changes no position).
void RecomputeBoard(bool Initial, bool WithSides = true);

// ---- Dealing and reshuffling ----

// The match group of a face under the current rule.
std::int8_t GroupOfFace(int Face, bool SumRule);
using TDealSequence = BoundedArray<std::int8_t, 1, MaxTiles>;
// The 452 faces of a deal for the current rule, variant and level.
TDealSequence BuildDealSequence();
// At most this many deals are tried for a new game; the best one is kept.
constexpr int MaxDealsPerGame = 4000;
// The most open moves any deal of the current rule, variant and level can
// give on the loaded layout (free tiles of a full board do not depend on faces).
std::uint16_t ReachableStartMoves();
// The number of free tiles when every tile is present.
std::uint16_t CountFreeWhenFull();
void DealTiles();
void NewGame();
void ResetRoundState(bool Full);
void ReshuffleTiles();
// The number of deals the last NewGame made (tests and benchmarks read it).
int LastNewGameDeals();

// ---- Hover, selection, matching and take-back ----

void UpdateHoverTile();
void TrySelectionMatch();
void TakeBack();
void StepShownScore();

// ---- Hints and aids ----

void FindHint(bool FirstStep, bool AtRandom);
void IdleHintTick();
void CheckSelectionPartner();

// ---- End of game ----

void GameOver(bool Lost);

}  // namespace q
