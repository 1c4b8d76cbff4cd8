#include "game/u_MahJongg.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "game/GeometryRecord.h"
#include "game/RenderStateRecord.h"
#include "game/u_MahJonggFiles.h"
#include "game/u_MahJonggSounds.h"
#include "game/u_MahJonggView.h"
#include "menus/u_GlobalState.h"
#include "platform/Random.h"

namespace q {

TMahJonggState MahJongg;

std::string CutName(const std::string& s) { return s.size() > 255 ? s.substr(0, 255) : s; }

// The indices are cell coordinates plus one. The border cells left out are read as neighbours of
// edge tiles, and they have to stay empty for those tiles to count as open at the edge.
void ClearGrid() {
  for (int x = 1; x <= 32; ++x)
    for (int y = 1; y <= 18; ++y)
      for (int z = 0; z <= 9; ++z) Grid[x][y][z] = TGridCell{};
}

// Taking absolute values leaves present tiles unchanged, so this works on any mix of present and
// removed tiles. The derived flags and counts stay as they were until RecomputeBoard runs.
void RestoreAllTiles() {
  for (int i = 1; i <= TileCount; ++i) {
    TTile& t = Tiles[i];
    for (int dy = 0; dy <= 1; ++dy)
      for (int dx = 0; dx <= 1; ++dx) {
        TGridCell& c = GridCell(t.X + dx, t.Y + dy, t.Layer);
        c.Quarter = static_cast<std::int8_t>(std::abs(c.Quarter));
        c.TileRef = static_cast<std::int16_t>(std::abs(c.TileRef));
      }
    t.Face = static_cast<std::int8_t>(std::abs(t.Face));
  }
}

void CountTilesLeft() {
  std::uint16_t n = 0;
  for (int i = 1; i <= TileCount; ++i)
    if (Tiles[i].Face > 0) ++n;
  TilesLeft = n;
}

// Assigns into the existing object, so the references the header binds to its members stay valid.
void ResetMahJonggState() { MahJongg = TMahJonggState{}; }

}  // namespace q

// ======================================================================
// The rules.
// ======================================================================

namespace q {

TMahJonggView MahJonggView;

// ---------------------------------------------------------------- modes

void ApplyGameMode() {
  // Modes come in threes, one per level, and the blocks of three choose the variant; from 9 on the
  // blocks repeat under the sum-of-ten rule. Mode 13, for example, is level 1, sum of ten and
  // timed, with bonuses 30, 45 and 60.
  const std::uint8_t m = GameMode;
  // Level first, then the rule and the variant, then the bonuses.
  if (m == 0 || m == 3 || m == 6 || m == 9 || m == 12 || m == 15) {
    Level = 0;
    ShuffleAllowance = 4;
    HintAllowance = 4;
    AutoHints = true;
    PartnerWarning = false;
  } else if (m == 1 || m == 4 || m == 7 || m == 10 || m == 13 || m == 16) {
    Level = 1;
    ShuffleAllowance = 4;
    HintAllowance = 3;
    AutoHints = false;
    PartnerWarning = true;
  } else {
    Level = 2;
    ShuffleAllowance = 3;
    HintAllowance = 3;
    AutoHints = false;
    PartnerWarning = false;
  }
  SumOfTen = m >= 9;
  HiddenFaces = (m >= 6 && m <= 8) || (m >= 15 && m <= 17);
  const bool timed = (m >= 3 && m <= 5) || (m >= 12 && m <= 14);
  static const std::uint8_t bonus[3][3] = {{50, 75, 100}, {30, 45, 60}, {20, 30, 40}};
  // An untimed mode needs zeros here, because GameIsTimed looks at nothing but the first bonus.
  for (int k = 0; k <= 2; ++k) TimeBonus[k] = timed ? bonus[Level][k] : 0;
}

void UpdateScoreCategory() { ScoreCategory = ShowPartners ? 2 : ShowFreeTiles ? 1 : 0; }

void InitGameDefaults() {
  TileSetName = "MahJongg";
  LayoutName = "Traditional";
  BoardName = "Purple";
  MusicName = "Autumn";
  PlayerName.clear();
  TileStyle = 0;
  HoverHighlight = true;
  MusicData = TMemoryStream{};
  ShowFreeTiles = false;
  ShowPartners = false;
  GameMode = 0;
  // Has to follow the GameMode assignment, since it derives level, allowances and bonuses from it.
  // The time limit and penalties below are independent of the mode; a penalty of 100 is 10
  // seconds.
  ApplyGameMode();
  TimeLimitSecs = 120;
  HintPenalty = 100;
  ShufflePenalty = 100;
  UndoPenalty = 100;
}

// Reads HiddenFaces and the time bonus, so the mode must already be applied. Hidden-face modes
// start at 10000, timed ones at 0, the rest at 1000.
void InitScore() {
  ShownScore = HiddenFaces ? 10000 : GameIsTimed() ? 0 : 1000;
  Score = ShownScore;
}

// ---------------------------------------------------------------- flags

namespace {

// GridCell with one range test for the three indices (the rules' hot path).
inline const TGridCell& CellAt(int x, int y, int z) {
  // The cast turns a negative index into a huge unsigned number, so one comparison catches both
  // ends. These tests must stay, because the return below goes straight to Items.
  if (static_cast<unsigned>(x + 1) > 34u) RaiseRangeError(x + 1, 0, 34);
  if (static_cast<unsigned>(y + 1) > 20u) RaiseRangeError(y + 1, 0, 20);
  if (static_cast<unsigned>(z) > 9u) RaiseRangeError(z, 0, 9);
  return Grid.Items[static_cast<std::size_t>(x + 1)].Items[static_cast<std::size_t>(y + 1)].Items[static_cast<std::size_t>(z)];
}

// A cell of a present tile.
inline bool Held(int x, int y, int z) { return CellAt(x, y, z).TileRef > 0; }
inline bool HeldQ(int x, int y, int z) { return CellAt(x, y, z).Quarter > 0; }

// Compares one aid flag per tile with what was last recorded and lists the differences for the
// renderer. An initial call only takes the baseline and leaves the list empty. Removed tiles are
// skipped later on, so they keep their last recorded flag until they are present again.
void RecordAidChanges(bool Initial, bool TRenderStateFlag(const TTile&)) {
  auto& changed = RenderState.ChangedTiles;
  changed[0] = 0;
  if (Initial) {
    for (int i = 1; i <= TileCount; ++i) RenderState.ShownAidFlags[i] = TRenderStateFlag(Tiles[i]);
    return;
  }
  for (int i = 1; i <= TileCount; ++i) {
    const bool now = TRenderStateFlag(Tiles[i]);
    if (RenderState.ShownAidFlags[i] != now && Tiles[i].Face > 0) {
      RenderState.ShownAidFlags[i] = now;
      changed[0] = static_cast<std::uint16_t>(changed[0] + 1);
      changed[changed[0]] = static_cast<std::uint16_t>(i);
    }
  }
}

bool FreeFlag(const TTile& t) { return t.Free; }
bool PartnerFlag(const TTile& t) { return t.HasPartner; }

// The removal and the put-back of a tile: its four cells and its face.
void SetTilePresent(int n, bool present) {
  TTile& t = Tiles[n];
  auto sign = [present](int v) { return present ? std::abs(v) : -std::abs(v); };
  for (int dy = 0; dy <= 1; ++dy)
    for (int dx = 0; dx <= 1; ++dx) {
      TGridCell& c = GridCell(t.X + dx, t.Y + dy, t.Layer);
      c.Quarter = static_cast<std::int8_t>(sign(c.Quarter));
      c.TileRef = static_cast<std::int16_t>(sign(c.TileRef));
    }
  t.Face = static_cast<std::int8_t>(sign(t.Face));
}

}  // namespace

// Sets the three covering flags of each present tile from the cells above it, then tests its left
// and right neighbours. Removed tiles keep their old flags, which is why readers such as
// CountFreeTiles also check the face.
void UpdateFreeTiles(bool Initial) {
  int freeCount = 0;
  for (int i = 1; i <= TileCount; ++i) {
    TTile& t = Tiles[i];
    if (t.Face < 1) continue;
    t.Free = t.Uncovered = t.PartlyUncovered = false;
    const int x = t.X, y = t.Y, z = t.Layer;
    const int above = Held(x, y, z + 1) + Held(x + 1, y, z + 1) + Held(x, y + 1, z + 1) + Held(x + 1, y + 1, z + 1);
    // Four held cells above hide the tile completely. One to three leave it partly uncovered but
    // still blocked, and only zero lets the side test decide whether it is free.
    if (above == 4) continue;
    t.PartlyUncovered = true;
    if (above > 0) continue;
    t.Uncovered = true;
    // A side is open only if both of its half-tile cells are empty, so a neighbour shifted by half
    // a tile still blocks it. The right side is at x + 2 because a tile is two cells wide.
    const bool leftOpen = !Held(x - 1, y, z) && !Held(x - 1, y + 1, z);
    const bool rightOpen = !Held(x + 2, y, z) && !Held(x + 2, y + 1, z);
    if (leftOpen || rightOpen) {
      t.Free = true;
      ++freeCount;
    }
  }
  if (ShowFreeTiles) RecordAidChanges(Initial, FreeFlag);
  // A single free tile can have no partner, so the game is lost. GameOver thus runs inside the
  // recomputation, before the later steps of RecomputeBoard.
  if (freeCount == 1) GameOver(true);
}

// Rebuilds the table of free tiles by match group. The count goes on past four, but only the first
// four tile numbers are listed, in tile order. In the normal rule a group with n free tiles adds n
// - 1 moves, so three alike give 2.
void CountFreeTiles() {
  for (int n = 0; n <= 4; ++n) FreeTable[n].Fill(0);
  MovesAvailable = 0;
  for (int i = 1; i <= TileCount; ++i) {
    const TTile& t = Tiles[i];
    if (!t.Free || t.Face <= 0) continue;
    const int g = t.MatchGroup;
    const std::uint16_t n = ++FreeCount(g);
    if (n <= 4) FreeTile(n, g) = static_cast<std::uint16_t>(i);
    if (!SumOfTen && n > 1) ++MovesAvailable;
  }
  // Here the counts change meaning from free tiles to possible pairs. With three free 1s, five
  // free 9s and five free 5s, groups 1 and 9 both become 3 and group 5 becomes 2, which makes 5
  // moves. The listed tile numbers are left alone.
  if (SumOfTen) {
    for (int r = 1; r <= 4; ++r) {
      if (FreeCount(10 - r) < FreeCount(r))
        FreeCount(r) = FreeCount(10 - r);
      else
        FreeCount(10 - r) = FreeCount(r);
      MovesAvailable = static_cast<std::uint16_t>(MovesAvailable + FreeCount(r));
    }
    FreeCount(5) = static_cast<std::uint16_t>(FreeCount(5) / 2);
    MovesAvailable = static_cast<std::uint16_t>(MovesAvailable + FreeCount(5));
  }
}

void UpdatePartnerFlags(bool Initial) {
  // The normal count includes the tile itself, so a partner needs at least 2. Under the sum of ten
  // the counts already hold pairs, so 1 is enough.
  const int threshold = SumOfTen ? 0 : 1;
  for (int i = 1; i <= TileCount; ++i) {
    TTile& t = Tiles[i];
    t.HasPartner = t.Free && t.MatchGroup > 0 && FreeCount(t.MatchGroup) > threshold;
  }
  if (ShowPartners) RecordAidChanges(Initial, PartnerFlag);
}

void UpdateTileSides() {
  // Every present tile is the top-left cell (quarter 1) of its four; a walk
  // over those cells within the bounds meets exactly the present tiles, and
  // each tile's result depends on nothing but the grid, so the tiles are
  // taken in their own order.
  for (int i = 1; i <= TileCount; ++i) {
    TTile& t = Tiles[i];
    const int x = t.X, y = t.Y, z = t.Layer;
    if (t.Face <= 0 || GridCell(x, y, z).Quarter != 1) continue;
    // Needs all eight cells along the four edges to be held; the diagonal corners do not matter.
    // One empty edge cell is enough to set OpenSide.
    const bool closed = HeldQ(x, y - 1, z) && HeldQ(x + 1, y - 1, z) && HeldQ(x - 1, y, z) && HeldQ(x + 2, y, z) &&
                        HeldQ(x - 1, y + 1, z) && HeldQ(x + 2, y + 1, z) && HeldQ(x, y + 2, z) && HeldQ(x + 1, y + 2, z);
    t.OpenSide = !closed;
    t.Visible = t.Uncovered || t.PartlyUncovered;
  }
}

// The order matters: counting reads the Free flags, the partner flags read the counts, and Visible
// reads the covering flags. Running a later step first would use results from the previous board.
void RecomputeBoard(bool Initial, bool WithSides) {
  UpdateFreeTiles(Initial);
  CountTilesLeft();
  CountFreeTiles();
  UpdatePartnerFlags(Initial);
  if (WithSides) UpdateTileSides();
}

// ---------------------------------------------------------------- dealing

std::int8_t GroupOfFace(int Face, bool SumRule) {
  if (SumRule) return static_cast<std::int8_t>(Face <= 9 ? Face : Face <= 18 ? Face - 9 : Face - 18);
  if (Face <= 31) return static_cast<std::int8_t>(Face);
  if (Face <= 34) return 32;
  if (Face <= 38) return 33;
  return 34;
}

// Callers take only the first TileCount entries, so the order decides which faces a small layout
// gets. In each branch the entries form matching pairs at positions 1-2, 3-4 and so on, and an
// even tile count therefore leaves no face without a partner.
TDealSequence BuildDealSequence() {
  TDealSequence s{};
  if (SumOfTen) {
    static const std::int8_t pairs[15][2] = {{1, 9},   {2, 8},   {3, 7},   {4, 6},   {5, 5},
                                             {10, 18}, {11, 17}, {12, 16}, {13, 15}, {14, 14},
                                             {19, 27}, {20, 26}, {21, 25}, {22, 24}, {23, 23}};
    for (int k = 1; k <= MaxTiles / 2; ++k) {
      const auto& p = pairs[(k - 1) % 15];
      s[2 * k - 1] = p[0];
      s[2 * k] = p[1];
    }
  } else if (HiddenFaces) {
    const int n = Level == 0 ? 9 : Level == 1 ? 18 : 27;
    for (int p = 1; p <= MaxTiles; ++p) s[p] = static_cast<std::int8_t>(((p - 1) / 2) % n + 1);
  } else {
    // Faces 35 to 42 come once each, then 32 to 34 and 28 to 31 four times each. From position 37
    // on, faces 1 to 27 come in pairs and start over at position 91.
    for (int p = 1; p <= 8; ++p) s[p] = static_cast<std::int8_t>(34 + p);
    for (int p = 9; p <= 20; ++p) s[p] = static_cast<std::int8_t>(32 + (p - 9) / 4);
    for (int p = 21; p <= 36; ++p) s[p] = static_cast<std::int8_t>(28 + (p - 21) / 4);
    for (int p = 37; p <= MaxTiles; ++p) s[p] = static_cast<std::int8_t>(((p - 37) / 2) % 27 + 1);
  }
  return s;
}

std::uint16_t CountFreeWhenFull() {
  // A tile is free on a full board when nothing lies on the four cells above
  // it and one of its sides is wholly empty; removed tiles count as present.
  auto held = [](int x, int y, int z) { return GridCell(x, y, z).TileRef != 0; };
  std::uint16_t n = 0;
  for (int i = 1; i <= TileCount; ++i) {
    const TTile& t = Tiles[i];
    const int x = t.X, y = t.Y, z = t.Layer;
    if (held(x, y, z + 1) || held(x + 1, y, z + 1) || held(x, y + 1, z + 1) || held(x + 1, y + 1, z + 1)) continue;
    if ((!held(x - 1, y, z) && !held(x - 1, y + 1, z)) || (!held(x + 2, y, z) && !held(x + 2, y + 1, z))) ++n;
  }
  return n;
}

// Gives NewGame an upper bound, so that it does not go on dealing for a number of moves the layout
// cannot offer.
std::uint16_t ReachableStartMoves() {
  const int free = CountFreeWhenFull();
  const TDealSequence seq = BuildDealSequence();
  std::vector<int> perGroup(35, 0);
  for (int p = 1; p <= TileCount; ++p) ++perGroup[static_cast<std::size_t>(GroupOfFace(seq[p], SumOfTen))];
  if (SumOfTen) {
    // Every pair of the free tiles needs two tiles of complementary groups.
    int pairs = perGroup[5] / 2;
    for (int r = 1; r <= 4; ++r) pairs += std::min(perGroup[static_cast<std::size_t>(r)], perGroup[static_cast<std::size_t>(10 - r)]);
    return static_cast<std::uint16_t>(std::min(pairs, free / 2));
  }
  // Open moves are the free tiles less the groups among them: fill the free
  // places from the largest groups first.
  std::sort(perGroup.begin(), perGroup.end(), std::greater<int>());
  int left = free, groups = 0;
  for (int c : perGroup) {
    if (left <= 0 || c == 0) break;
    left -= c;
    ++groups;
  }
  return static_cast<std::uint16_t>(std::max(0, free - groups));
}

namespace {

// Steps 5 to 9 of a deal: everything after the faces are given out.
void FinishDeal() {
  UndoCount = 0;
  // The initial flag makes the current aid flags the baseline instead of reporting them as
  // changes.
  RecomputeBoard(true);
  InitScore();
  view::InvalidateStatusDisplay();
  GameStartTime = GameClock;
  TimeLimitEnd = GameClock + static_cast<std::uint32_t>(TimeLimitSecs) * 1000u;
}

}  // namespace

int LastNewGameDeals() { return MahJongg.LastNewGameDeals; }

// Draws faces without replacement from the start of the sequence. Restoring comes first because
// tiles removed in the last game still have negative cells, which the free-tile test would take
// for gaps.
void DealTiles() {
  RestoreAllTiles();
  const TDealSequence seq = BuildDealSequence();
  std::vector<std::int8_t> pool(seq.Items.begin(), seq.Items.begin() + TileCount);
  for (int k = 1; k <= TileCount; ++k) {
    const std::uint32_t r = Random(static_cast<std::uint32_t>(pool.size()));
    Tiles[k].Face = pool[r];
    pool.erase(pool.begin() + r);
    Tiles[k].MatchGroup = GroupOfFace(Tiles[k].Face, SumOfTen);
  }
  FinishDeal();
}

// Deals until the board offers the wanted number of opening moves, limited to what the layout can
// reach. The wish itself comes from MinStartMoves.
void NewGame() {
  MovesAvailable = 0;
  const std::uint16_t target = std::min<std::uint16_t>(MinStartMoves, ReachableStartMoves());
  DealTiles();
  int& deals = MahJongg.LastNewGameDeals;
  deals = 1;
  std::vector<std::int8_t> best;
  std::uint16_t bestMoves = 0;
  while (MovesAvailable < target) {
    // The empty test stores the first deal even if it has no moves, so there is something to put
    // back when the limit is reached.
    if (best.empty() || MovesAvailable > bestMoves) {
      bestMoves = MovesAvailable;
      best.resize(TileCount);
      for (int k = 1; k <= TileCount; ++k) best[static_cast<std::size_t>(k - 1)] = Tiles[k].Face;
    }
    if (deals >= MaxDealsPerGame) {
      // The bound: the best deal seen is played.
      for (int k = 1; k <= TileCount; ++k) {
        Tiles[k].Face = best[static_cast<std::size_t>(k - 1)];
        Tiles[k].MatchGroup = GroupOfFace(Tiles[k].Face, SumOfTen);
      }
      // Restoring the faces alone would leave flags and counts from the last deal tried, so the
      // finishing steps run again.
      FinishDeal();
      break;
    }
    DealTiles();
    ++deals;
  }
  PauseStartTime = GameClock;
  ResetRoundState(true);
  UseHiScoresOfCurrentLayout();
}

void ResetRoundState(bool Full) {
  TSelectionState& s = SelectionState;
  if (Full) {
    s.SelectedTile = s.HintTile = s.SecondTile = s.HintPartner = 0;
    s.PartnerWarned = false;
  }
  s.HoverTile = 0;
  s.PrevHoverTile = 0;
  RenderState.RedrawOldHover = 0;
  LastMatchTime = 0;
  RemoveStartTime = 0;
  s.LastActionTime = GameClock;
  ScoreStepTime = 0;
  ClickHandled = false;
  MouseDown = false;
  HoverButton = 0;
  ShufflesLeft = ShuffleAllowance;
  // The number left is one byte and can never equal 0xFFFF, so the cached value is sure to differ
  // from it. The hint cache below works the same way.
  RenderState.CachedShuffles = 0xFFFF;
  HintsLeft = HintAllowance;
  RenderState.CachedHints = 0xFFFF;
}

// Redistributes the faces of the present tiles among those same tiles, so the set of faces in play
// is unchanged. Removed tiles stay removed, and clearing the undo count keeps a take-back from
// reaching behind the shuffle.
void ReshuffleTiles() {
  std::vector<std::int8_t> pool;
  pool.reserve(TileCount);
  for (int k = 1; k <= TileCount; ++k)
    if (Tiles[k].Face > 0) pool.push_back(Tiles[k].Face);
  for (int k = 1; k <= TileCount; ++k) {
    if (Tiles[k].Face <= 0) continue;
    const std::uint32_t r = Random(static_cast<std::uint32_t>(pool.size()));
    Tiles[k].Face = pool[r];
    pool.erase(pool.begin() + r);
    Tiles[k].MatchGroup = GroupOfFace(Tiles[k].Face, SumOfTen);
  }
  UndoCount = 0;
  TSelectionState& s = SelectionState;
  s.SelectedTile = s.HintTile = s.SecondTile = s.HintPartner = 0;
  s.PartnerWarned = false;
  s.HoverTile = 0;
  s.PrevHoverTile = 0;
  s.LastActionTime = GameClock;
  RecomputeBoard(true, false);
}

// ---------------------------------------------------------------- play

void UpdateHoverTile() {
  TSelectionState& s = SelectionState;
  const std::uint32_t old = s.HoverTile;
  s.HoverTile = 0;
  const TLayoutBounds& b = LayoutBounds;
  const TGeometry& g = Geometry;
  for (int z = 0; z <= b.MaxLayer; ++z)
    for (int x = b.MaxX; x >= b.MinX; --x)
      for (int y = b.MinY; y <= b.MaxY; ++y) {
        const TGridCell& c = GridCell(x, y, z);
        // Looks at each tile once, through its top-left cell. A removed tile has -1 there and is
        // skipped along with empty cells.
        if (c.Quarter != 1) continue;
        const std::int32_t left = x * g.StepX + g.OriginX + z * g.LayerDX + g.HitOffsetX;
        const std::int32_t right = left + g.HitWidth;
        const std::int32_t top = y * g.StepY + g.OriginY + z * g.LayerDY + g.HitOffsetY;
        const std::int32_t bottom = top + g.HitHeight;
        if (MousePos.X >= left && MousePos.X < right && MousePos.Y >= top && MousePos.Y < bottom) {
          s.HoverTile = static_cast<std::uint32_t>(c.TileRef);
          RenderState.RedrawHover = static_cast<std::uint16_t>(c.TileRef);
        }
      }
  if (s.HoverTile != old) {
    s.HoverChangeTime = GameClock;
    // Shifts the hover history by one. Going from tile 5 to tile 8 with 3 as the previous one
    // requests redraws of 3 and 5 and remembers 5. The old PrevHoverTile must be read before it is
    // overwritten.
    RenderState.RedrawOldHover = static_cast<std::uint16_t>(s.PrevHoverTile);
    s.PrevHoverTile = old;
    RenderState.RedrawPrevHover = static_cast<std::uint16_t>(old);
  }
}

namespace {

constexpr std::int32_t MaxScore = 99999;

void AddPoints(std::int32_t points) { Score = std::min(MaxScore, Score + points); }

void AddTimeBonus(int kind) {
  // Tenths of a second become milliseconds, so a bonus of 75 adds 7500.
  if (TimeBonus[kind] != 0) TimeLimitEnd += static_cast<std::uint32_t>(TimeBonus[kind]) * 100u;
}

bool ValidTile(long n) { return n >= 1 && n <= TileCount; }

struct TSides {
  bool Left, Right;
  int Count() const { return Left + Right; }
  // Gives -1 for left and 1 for right. It is meant for a tile with one open side; with none open
  // it also gives 1.
  int One() const { return Left ? -1 : 1; }
};

TSides OpenSidesOf(int n) {
  const TTile& t = Tiles[n];
  const int x = t.X, y = t.Y, z = t.Layer;
  return {!Held(x - 1, y, z) && !Held(x - 1, y + 1, z), !Held(x + 2, y, z) && !Held(x + 2, y + 1, z)};
}

}  // namespace

// Removes the selected pair if both tiles are present, free and matching. Otherwise the hovered
// tile becomes the new selection, or the selection is cleared when nothing is hovered.
void TrySelectionMatch() {
  TSelectionState& s = SelectionState;
  const std::uint16_t A = s.SelectedTile, B = s.SecondTile;
  bool match = ValidTile(A) && ValidTile(B) && Tiles[A].Face > 0 && Tiles[B].Face > 0;
  if (match) {
    const TTile &a = Tiles[A], &b = Tiles[B];
    match = (SumOfTen ? a.MatchGroup + b.MatchGroup == 10 : a.MatchGroup == b.MatchGroup) && a.Free && b.Free;
  }
  if (!match) {
    RenderState.RedrawSelected = A;
    s.SelectedTile = static_cast<std::uint16_t>(s.HoverTile);
    s.SecondTile = 0;
    if (s.HoverTile > 0) PlayGameSound(ssClack);
    return;
  }
  // A free tile matches itself in the normal rule, and so does a 5 under the sum of ten. Without
  // this test, choosing it twice would remove a single tile as a pair.
  if (A == B) {
    RenderState.RedrawSelected = A;
    s.SelectedTile = 0;
    s.SecondTile = 0;
    return;
  }
  const std::uint32_t now = GameClock;
  const std::uint16_t n = ++UndoCount;
  RenderState.RemovedPair[1] = A;
  RenderState.RemovedPair[2] = B;
  // Has to be read before the tiles are removed, because the removal changes which cells are held.
  // If both tiles can leave either way, the right-hand one goes right and the other left; if only
  // one can, it goes opposite to its partner.
  const TSides sa = OpenSidesOf(A), sb = OpenSidesOf(B);
  if (sa.Count() == 2 && sb.Count() == 2) {
    const bool aRight = Tiles[A].X >= Tiles[B].X;
    s.RemoveDirA = aRight ? 1 : -1;
    s.RemoveDirB = aRight ? -1 : 1;
  } else if (sa.Count() == 2) {
    s.RemoveDirB = static_cast<std::int16_t>(sb.One());
    s.RemoveDirA = static_cast<std::int16_t>(-s.RemoveDirB);
  } else if (sb.Count() == 2) {
    s.RemoveDirA = static_cast<std::int16_t>(sa.One());
    s.RemoveDirB = static_cast<std::int16_t>(-s.RemoveDirA);
  } else {
    s.RemoveDirA = static_cast<std::int16_t>(sa.One());
    s.RemoveDirB = static_cast<std::int16_t>(sb.One());
  }
  // Stores the score before this match, which is what a take-back restores.
  UndoScore[n] = Score;
  ShownScore = Score;
  const std::uint32_t d = now - LastMatchTime;
  // The first match has no predecessor, and the test on n also keeps UndoScore[n - 1] within its
  // lower bound of 1.
  if (d > 3000 || n <= 1) {
    AddPoints(20);
    SpeedMatchTile = 0;
    AddTimeBonus(0);
  } else {
    // The difference between the stored scores shows what the previous match earned. Starting at
    // 1000, a normal match gives 1020, a quick second one 1070, and a quick third sees a gain of
    // 50 and adds 100.
    if (UndoScore[n] > UndoScore[n - 1] + 21) {
      PlayGameSound(ssSSpeed);
      AddPoints(100);
      AddTimeBonus(2);
    } else {
      PlayGameSound(ssSpeed);
      AddPoints(50);
      AddTimeBonus(1);
    }
    SpeedMatchTile = static_cast<std::uint16_t>(s.HoverTile);
    SpeedMatchTime = now;
  }
  PlayGameSound(ssMove);
  // Bonuses can refill the clock but never leave more time than the full limit.
  if (GameIsTimed()) TimeLimitEnd = std::min(TimeLimitEnd, now + static_cast<std::uint32_t>(TimeLimitSecs) * 1000u);
  SetTilePresent(A, false);
  SetTilePresent(B, false);
  UndoTileA[n] = A;
  UndoTileB[n] = B;
  s.SelectedTile = 0;
  s.SecondTile = 0;
  RecomputeBoard(false);
  s.LastActionTime = now;
  LastMatchTime = now;
  RemoveStartTime = EffectsOff ? now - 255 : now;
  ScoreStepTime = now;
}

void TakeBack() {
  if (UndoCount == 0) return;
  PlayGameSound(ssTBack);
  const std::uint32_t now = GameClock;
  if (GameIsTimed()) {
    const std::uint32_t penalty = static_cast<std::uint32_t>(UndoPenalty) * 100u;
    if (now + penalty >= TimeLimitEnd) return;
    TimeLimitEnd -= penalty;
  }
  TSelectionState& s = SelectionState;
  ShownScore = Score;
  RenderState.RedrawSelected = s.SelectedTile;
  const std::uint16_t n = UndoCount;
  s.SelectedTile = UndoTileA[n];
  s.SecondTile = UndoTileB[n];
  RenderState.RedrawTakeBackPair[1] = UndoTileA[n];
  RenderState.RedrawTakeBackPair[2] = UndoTileB[n];
  // The pair comes back present whatever the entry says about it.
  if (ValidTile(s.SelectedTile)) SetTilePresent(s.SelectedTile, true);
  s.SelectedTile = 0;
  RenderState.RedrawHintPair[1] = s.HintTile;
  s.HintTile = 0;
  if (ValidTile(s.SecondTile)) SetTilePresent(s.SecondTile, true);
  s.SecondTile = 0;
  RenderState.RedrawHintPair[2] = s.HintPartner;
  s.HintPartner = 0;
  Score = UndoScore[n];
  UndoCount = static_cast<std::uint16_t>(n - 1);
  // A take-back ends the removal fade: the fade shows the last entry of the
  // history, which is now the pair removed before the one put back.
  RemoveStartTime = now - 256;
  ScoreStepTime = now;
  s.LastActionTime = now;
  RecomputeBoard(false);
}

// Moves the displayed score towards the real one by a point per 10 milliseconds, without passing
// it. From 1000 towards 1050, 120 ms give 1012; from 1020 down to 1000, 250 ms stop at 1000.
void StepShownScore() {
  if (EffectsReduced) {
    ShownScore = Score;
    return;
  }
  if (ShownScore == Score) return;
  const std::uint32_t e = GameClock - ScoreStepTime;
  // Returns without touching ScoreStepTime, so short intervals add up instead of being lost.
  if (e < 10) return;
  const std::uint32_t k = e / 10;
  if (Score > ShownScore) {
    const std::int64_t up = static_cast<std::int64_t>(ShownScore) + k;
    ShownScore = static_cast<std::int32_t>(std::min<std::int64_t>(up, Score));
  } else {
    ShownScore = k >= static_cast<std::uint32_t>(std::max(ShownScore, 0)) ? 0
                                                                          : static_cast<std::int32_t>(ShownScore - static_cast<std::int32_t>(k));
    ShownScore = std::max(ShownScore, Score);
  }
  ScoreStepTime = GameClock;
}

// ---------------------------------------------------------------- hints

namespace {

bool GroupHasPair(int g) { return SumOfTen ? FreeCount(g) >= 1 : FreeCount(g) >= 2; }

// The number of listed free tiles of group g (at most 4).
int ListedFree(int g) {
  int m = 0;
  while (m < 4 && FreeTile(m + 1, g) != 0) ++m;
  return m;
}

}  // namespace

// Hints come in two steps: the first chooses HintTile, the second adds its partner from the
// free-tile table. With a tile selected, the first step points at a possible partner for it
// instead.
void FindHint(bool FirstStep, bool AtRandom) {
  TSelectionState& s = SelectionState;
  if (!FirstStep) {
    if (!ValidTile(s.HintTile)) return;
    const int g = Tiles[s.HintTile].MatchGroup;
    if (!SumOfTen)
      s.HintPartner = FreeTile(2, g);
    else
      s.HintPartner = 10 - g == 5 ? FreeTile(2, 5) : FreeTile(1, 10 - g);
    return;
  }
  if (s.SelectedTile != 0 && !s.PartnerWarned && ValidTile(s.SelectedTile)) {
    const int g = Tiles[s.SelectedTile].MatchGroup;
    const int p = SumOfTen ? 10 - g : g;
    const bool hasPartner = (!SumOfTen || p == 5) ? FreeTile(2, p) != 0 : FreeTile(1, p) != 0;
    if (!hasPartner) {
      s.PartnerWarned = true;
      // Restarts the idle time, so the next automatic hint waits its full delay again.
      s.LastActionTime = GameClock;
      RenderState.RedrawHintPair[2] = s.HintPartner;
      s.HintPartner = 0;
      return;
    }
    if (s.HintTile == s.SelectedTile) s.HintTile = 0;
    // For a selected 5 under the sum of ten the count holds pairs of 5s, not
    // free 5s: cycle through the listed ones instead.
    const int m = (SumOfTen && p == 5) ? ListedFree(5) : std::min<int>(FreeCount(p), 4);
    int i = 0;
    for (int k = 1; k <= m; ++k)
      if (FreeTile(k, p) == s.HintTile) {
        i = k;
        break;
      }
    // Repeated hints go round the candidates and step over the selected tile. With 12, 40 and 77
    // listed and 12 selected, a hint on 40 moves to 77, and the next wraps past 12 back to 40.
    if (++i > m) i = 1;
    if (FreeTile(i, p) == s.SelectedTile)
      if (++i > m) i = 1;
    s.HintTile = FreeTile(i, p);
    s.PartnerWarned = false;
    RenderState.RedrawHintPair[2] = s.HintPartner;
    s.HintPartner = 0;
    return;
  }
  const int groups = SumOfTen ? 9 : 34;
  if (!AtRandom) {
    if (!SumOfTen) {
      int c = 1;
      for (int g = 1; g <= 34; ++g)
        if (FreeCount(g) >= 2 && FreeCount(g) > c) c = g;
      s.HintTile = FreeTile(1, c);
    } else {
      int c = 0;
      for (int g = 1; g <= 9; ++g)
        if (FreeCount(g) > c) c = g;
      if (c != 0) s.HintTile = FreeTile(1, c);
    }
    return;
  }
  const int r = static_cast<int>(Random(static_cast<std::uint32_t>(groups))) + 1;
  std::vector<int> withPair;
  for (int g = 1; g <= groups; ++g)
    if (GroupHasPair(g)) withPair.push_back(g);
  if (withPair.empty()) return;
  // The draw covers all groups and is folded onto those with a pair: with four such groups, r = 6
  // takes index 1.
  const int g = withPair[static_cast<std::size_t>((r - 1) % static_cast<int>(withPair.size()))];
  s.HintTile = FreeTile(1, g);
}

// Both delays count from the last action: the first hint tile comes after 35 seconds, its partner
// after 50.
void IdleHintTick() {
  if (MovesAvailable == 0) return;
  TSelectionState& s = SelectionState;
  const std::uint32_t idle = GameClock - s.LastActionTime;
  if (idle > 35000 && s.HintTile == 0) {
    FindHint(true, false);
    // FindHint can leave no hint when the selected tile has no partner, and the error sound tells
    // the player so.
    PlayGameSound(s.HintTile > 0 ? ssHint : ssError);
    s.HintTime = GameClock;
    return;
  }
  if (s.SelectedTile == 0 || s.PartnerWarned)
    if (s.HintTile > 0 && s.HintPartner == 0 && idle > 50000) {
      PlayGameSound(ssHint);
      FindHint(false, false);
    }
}

void CheckSelectionPartner() {
  TSelectionState& s = SelectionState;
  if (s.SelectedTile == 0) return;
  if (GameClock - s.LastActionTime <= 30000) return;
  if (s.PartnerWarned) return;
  if (!ValidTile(s.SelectedTile)) return;
  const int g = Tiles[s.SelectedTile].MatchGroup;
  // The same threshold as in UpdatePartnerFlags: the normal count includes the selected tile, the
  // sum-of-ten count holds pairs.
  if (FreeCount(g) > (SumOfTen ? 0 : 1)) return;
  PlayGameSound(ssError);
  s.PartnerWarned = true;
}

// ---------------------------------------------------------------- end

void GameOver(bool Lost) {
  if (SoundOn && ChannelPlaying(ChannelHandles[ssClock])) StopChannel(ChannelHandles[ssClock]);
  // Must come before the comparison, so that the score is measured against the table of the layout
  // being played.
  UseHiScoresOfCurrentLayout();
  const int m = GameMode, c = ScoreCategory;
  if (!Lost && HiScores[m][c] < Score) {
    PlayGameSound(ssNewHi);
    // Scores can reach 99999 but the table holds 16 bits, so larger ones are stored as 65535.
    const auto score = static_cast<std::uint16_t>(std::clamp<std::int32_t>(Score, 0, 65535));
    HiScores[m][c] = score;
    HiScoreRecord.InUseHiScoreNames[m][c] = PlayerName;
    // The menus' table may belong to another layout, and writing there would put the record under
    // the wrong one.
    if (HiScoreRecord.StoredHiScoreLayout == LayoutName) {
      StoredHiScores[m][c] = score;
      HiScoreNames[m][c] = PlayerName;
    }
    NewHighScore = true;
    SaveHiScoresReporting();
  } else {
    NewHighScore = false;
    PlayGameSound(Lost ? ssLost : ssSolved);
  }
  GameOverTime = GameClock;
  // Cleared before the final board is drawn, so no tile is still selected or hovered at that
  // point.
  SelectionState.SelectedTile = 0;
  SelectionState.SecondTile = 0;
  SelectionState.HoverTile = 0;
  view::UpdateFacePanels();
  view::DrawGameOverBoard(Lost);
  GameState = gsGameOver;
}

}  // namespace q
