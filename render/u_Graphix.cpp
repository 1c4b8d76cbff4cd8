#include "render/u_Graphix.h"

#include "game/GeometryRecord.h"
#include "game/u_MahJongg.h"
#include "platform/FileSys.h"
#include "services/u_ConvJPGBMP.h"
#include "services/u_Encrypt.h"

namespace q {

TGraphixState Graphix;

void ResetGraphixState() {
  Graphix = TGraphixState{};
  ResetRenderState();
}

std::string MaskFileName(const std::string& FileName) {
  const std::size_t at = FileName.size() >= 4 ? FileName.size() - 4 : 0;
  return FileName.substr(0, at) + 'a' + FileName.substr(at);
}

namespace {

// Reads and unscrambles one picture file into Stream and turns JPEG data into BMP data.
void ReadPictureFile(const std::string& Name, TMemoryStream& Stream) {
  if (Graphix.RecordOpenedFiles) Graphix.OpenedFiles.push_back(Name);
  Stream.Clear();
  LoadScrambledFileInto(Name, sdUnscramble, Stream, ScrambleKey);
  if (!Name.empty() && (Name.back() == 'G' || Name.back() == 'g')) ConvJPGToBMP(Stream);
  Stream.Position = 0;
}

// The file name in error messages of pictures that do not decode.
[[noreturn]] void RethrowNamed(const EPictureError& e, const std::string& Name) {
  throw EPictureError("Picture \"" + ShownPath(Name) + "\": " + e.what());
}

}  // namespace

void LoadImage(const std::string& FileName, TBitmapRef& Dest, bool UseAlpha, bool ColorKey,
               const std::string& AlphaFileName) {
  TMemoryStream stream;
  if (!Dest) Dest = std::make_unique<TBitmap32>();
  TBitmap32 picture;
  try {
    ReadPictureFile(FileName, stream);
    picture.LoadFromStream(stream);
  } catch (const EPictureError& e) {
    RethrowNamed(e, FileName);
  }
  TDrawMode mode = dmOpaque;
  if (UseAlpha) {
    const std::string maskName = AlphaFileName.empty() ? MaskFileName(FileName) : AlphaFileName;
    TBitmap32 mask;
    try {
      ReadPictureFile(maskName, stream);
      mask.LoadFromStream(stream);
    } catch (const EPictureError& e) {
      RethrowNamed(e, maskName);
    }
    IntensityToAlpha(picture, mask);
    mode = dmBlend;
  }
  if (ColorKey) {
    ChromaKey(picture, clMagenta32);
    mode = dmBlend;
  }
  // Only now does the destination change: same object, new picture; its font
  // and master alpha stay.
  TFont32 font = Dest->Font;
  const std::uint8_t master = Dest->MasterAlpha;
  *Dest = std::move(picture);
  Dest->Font = font;
  Dest->MasterAlpha = master;
  Dest->DrawMode = mode;
}

void InitGraphics() {
  BoardSnapshot = std::make_unique<TBitmap32>();
  FaceDownSnapshot = std::make_unique<TBitmap32>();
  WorkBitmap = std::make_unique<TBitmap32>();
  RenderState.BoardDrawn = false;
  if (SceneBitmap.Width() != SceneWidth || SceneBitmap.Height() != SceneHeight)
    SceneBitmap.SetSize(SceneWidth, SceneHeight);
  SceneBitmap.Font = TFont32{};
  SceneBitmap.Font.Name = "Liberation Sans";
  SceneBitmap.Font.Height = 13;
  SceneBitmap.Font.Bold = true;
}

void FreeGraphics() {
  for (TBitmapRef* b : {&FaceSheet, &SymbolSheet, &TileBodySheet, &CornerPatchSheet, &HoverSheet,
                        &PreviewBackground, &BoardPicture, &BoardTextSheet, &ButtonSheet,
                        &WorkBitmap, &BoardSnapshot, &FaceDownSnapshot})
    b->reset();
}

void InvalidateStatusDisplay() {
  RenderState.CachedMoves = static_cast<std::uint16_t>(MovesAvailable + 1);
  RenderState.CachedTilesLeft = static_cast<std::uint16_t>(TilesLeft + 1);
  RenderState.CachedClock = ClockNotShown;
  RenderState.CachedTimeBar = 255;
  // Unsigned arithmetic: no overflow even for the largest score.
  RenderState.CachedScore =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(ShownScore) + 1u);
}

void DrawImageBlended(TBitmap32* Picture, std::uint8_t Alpha) {
  if (!Picture) return;
  // The master alpha stays as set; only the draw mode goes back.
  TScopedDrawMode blend(*Picture, dmBlend, Alpha, dmOpaque, Alpha);
  Picture->DrawTo(SceneBitmap, Geometry.BoardArea.Left, Geometry.BoardArea.Top);
}

void DrawBoardPictureBlended(std::uint8_t Alpha) {
  if (!BoardPicture) return;
  const TRect16& a = Geometry.BoardArea;
  TScopedDrawMode blend(*BoardPicture, dmBlend, Alpha, dmOpaque, 255);
  BoardPicture->DrawTo(SceneBitmap, a.Left, a.Top, TRectI{a.Left, a.Top, a.Right, a.Bottom});
}

}  // namespace q

// ---- The board renderer (its helpers) ----
#include <algorithm>
#include <cmath>

#include "game/u_MahJonggView.h"
#include "menus/u_GlobalState.h"
#include "render/u_GraphixPlay.h"

namespace q {

// ---- The board renderer (its helpers) ----

namespace {

// Puts a sheet's draw mode and master alpha back when the draw is done, also
// when something in between raises.
class TSheetState {
 public:
  explicit TSheetState(TBitmap32& b) : b_(b), mode_(b.DrawMode), alpha_(b.MasterAlpha) {}
  ~TSheetState() {
    b_.DrawMode = mode_;
    b_.MasterAlpha = alpha_;
  }
  TSheetState(const TSheetState&) = delete;
  TSheetState& operator=(const TSheetState&) = delete;

 private:
  TBitmap32& b_;
  TDrawMode mode_;
  std::uint8_t alpha_;
};

// Draws the rectangle Src of a sheet at (X, Y) with the given master alpha
// (and draw mode), then puts the sheet's own values back.
void DrawAt(TBitmap32& sheet, TBitmap32& target, int x, int y, const TRectI& src, std::uint8_t alpha) {
  TSheetState keep(sheet);
  sheet.MasterAlpha = alpha;
  sheet.DrawTo(target, x, y, src);
}
void DrawBlendedAt(TBitmap32& sheet, TBitmap32& target, int x, int y, const TRectI& src, std::uint8_t alpha) {
  TSheetState keep(sheet);
  sheet.DrawMode = dmBlend;
  sheet.MasterAlpha = alpha;
  sheet.DrawTo(target, x, y, src);
}

TRectI Frame(int k, int w, int h) { return {k * w, 0, (k + 1) * w, h}; }

bool Intersects(const TRectI& a, const TRectI& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

void Widen(TRectI& r, int left, int top, int w, int h) {
  r.Left = std::min(r.Left, left);
  r.Top = std::min(r.Top, top);
  r.Right = std::max(r.Right, left + w);
  r.Bottom = std::max(r.Bottom, top + h);
}

// What one render works out once.
struct TRenderFrame {
  std::uint16_t fadeA = 0, fadeB = 0;  // the fading removed pair, 0 when none
  std::uint8_t fadeAlpha = 0;
  std::uint32_t fadeE = 0;
  std::uint8_t hintAlpha = 0;
  std::uint8_t hoverAlpha = 0;
};

TRenderFrame WorkOutFrame() {
  TRenderFrame f;
  const std::uint32_t now = GameClock;
  if (UndoCount > 0) {
    const std::uint32_t e = now - RemoveStartTime;
    if (e <= 255) {
      f.fadeA = UndoTileA[UndoCount];
      f.fadeB = UndoTileB[UndoCount];
      f.fadeE = e;
      f.fadeAlpha = static_cast<std::uint8_t>(255 - e);
    }
  }
  f.hintAlpha = HintPulseAlpha(now - SelectionState.HintTime);
  f.hoverAlpha = HoverFadeAlpha(now - SelectionState.HoverChangeTime);
  return f;
}

}  // namespace

std::uint8_t HintPulseAlpha(std::uint32_t e) {
  const double v = std::fabs(std::sin(static_cast<double>(e) / 350.0)) * 255.0;
  return static_cast<std::uint8_t>(std::nearbyint(v));  // to nearest, a half to even
}

std::uint8_t HoverFadeAlpha(std::uint32_t e) {
  const double v = std::nearbyint(0.75 * static_cast<double>(e));
  return static_cast<std::uint8_t>(v < 250.0 ? v : 250.0);
}

std::int16_t RemovalSlide(std::uint32_t e, std::int16_t direction) {
  return static_cast<std::int16_t>(static_cast<int>(e) * direction / 10);
}

namespace {

struct TTilePoints {
  int fx, fy;  // face point
  int bx, by;  // body point
};

TTilePoints PointsOf(int x, int y, int z, int offX, int offY) {
  const TGeometry& g = Geometry;
  TTilePoints p;
  p.fx = g.OriginX + x * g.StepX + z * g.LayerDX + offX;
  p.fy = g.OriginY + y * g.StepY + z * g.LayerDY + offY;
  p.bx = p.fx + g.BodyOffsetX;
  p.by = p.fy + g.BodyOffsetY;
  return p;
}

// Everything one tile may cover: body, face, corner patch, the slide of a
// removed tile. A tile whose box misses the target is not drawn, but its
// bookkeeping still runs.
TRectI TileBox(const TTilePoints& p, int slide) {
  const TGeometry& g = Geometry;
  TRectI r{p.fx, p.fy, p.fx + g.FaceWidth, p.fy + g.FaceHeight};
  Widen(r, p.bx, p.by, g.BodyFrameWidth, g.BodyFrameHeight);
  Widen(r, p.fx + g.StepX, p.fy + 2 * g.StepY, g.CornerPatchWidth, g.CornerPatchHeight);
  if (slide < 0) r.Left += slide;
  if (slide > 0) r.Right += slide;
  return r;
}

TRectI FaceCell(int row, int col) {
  const TGeometry& g = Geometry;
  return {col * g.FaceWidth, row * g.FaceHeight, (col + 1) * g.FaceWidth, (row + 1) * g.FaceHeight};
}
TRectI FirstBlockCell(int face) { return FaceCell((face - 1) / 9, (face - 1) % 9); }
TRectI SecondBlockCell(int face) {
  TRectI r = FirstBlockCell(face);
  r.Top += Geometry.UnavailableFacesY;
  r.Bottom += Geometry.UnavailableFacesY;
  return r;
}
int AbsFace(const TTile& t) { return t.Face < 0 ? -t.Face : t.Face; }

// The hover frame of a tile: 1 when it cannot be taken now, else 0.
int OverlayFrame(std::uint32_t tile) {
  const TTile& t = Tiles[static_cast<long>(tile)];
  if (!t.Free) return 1;
  if (ShowPartners) {
    const std::uint16_t c = FreeCount(t.MatchGroup);
    if (SumOfTen ? c == 0 : c <= 1) return 1;
  }
  return 0;
}

// A run of cells, first to last; empty when lo > hi.
struct TCellSpan {
  int lo, hi;
};

long long FloorDiv(long long a, long long b) {  // b > 0
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The whole numbers n in [first, last] with lo < n * step < hi.
TCellSpan StepSpan(long long step, long long lo, long long hi, int first, int last) {
  if (step == 0) return lo < 0 && 0 < hi ? TCellSpan{first, last} : TCellSpan{1, 0};
  // With m = n for a rising step and m = -n for a falling one: lo < m * |step| < hi.
  const long long st = step > 0 ? step : -step;
  long long a = FloorDiv(lo, st) + 1, b = -FloorDiv(-hi, st) - 1;
  if (step < 0) {
    const long long m = a;
    a = -b;
    b = -m;
  }
  return {static_cast<int>(std::max<long long>(a, first)), static_cast<int>(std::min<long long>(b, last))};
}

class TBoardPainter {
 public:
  TBoardPainter(TBitmap32& target, int offX, int offY) : target_(target), offX_(offX), offY_(offY) {}

  // Layers bottom-up, per layer passes 1 to 3, rows top-down, columns right
  // to left: later draws cover earlier ones. Only the cells whose tile box
  // can meet the target are visited; the books of the tiles left out are
  // kept afterwards.
  void Run(bool fixedFace, int col, int row) {
    fixed_ = fixedFace;
    col_ = col;
    row_ = row;
    if (!fixed_) f_ = WorkOutFrame();
    if (!BoardPicture) return;  // no board loaded (before the start, after the exit)
    BoardPicture->DrawTo(target_, offX_, offY_);
    const TLayoutBounds& b = LayoutBounds;
    if (b.MinX > b.MaxX || b.MinY > b.MaxY) return;  // a layout without tiles
    const TGeometry& g = Geometry;
    const TRectI area = target_.BoundsRect();
    // The box of a tile around its face point (TileBox), widened by the
    // slides of the fading pair: a cell whose box misses the target cannot
    // be drawn.
    int slideLo = 0, slideHi = 0;
    if (!fixed_)
      for (int slot = 0; slot <= 1; ++slot)
        if (FadeTile(slot) != 0) {
          slideLo = std::min(slideLo, SlideOf(slot));
          slideHi = std::max(slideHi, SlideOf(slot));
        }
    const int boxL = std::min({0, static_cast<int>(g.BodyOffsetX), static_cast<int>(g.StepX)}) + slideLo;
    const int boxR = std::max({static_cast<int>(g.FaceWidth), g.BodyOffsetX + g.BodyFrameWidth,
                               g.StepX + g.CornerPatchWidth}) + slideHi;
    const int boxT = std::min({0, static_cast<int>(g.BodyOffsetY), 2 * g.StepY});
    const int boxB = std::max({static_cast<int>(g.FaceHeight), g.BodyOffsetY + g.BodyFrameHeight,
                               2 * g.StepY + g.CornerPatchHeight});
    for (int z = 0; z <= b.MaxLayer; ++z) {
      // Face point: base + cell * step; the box meets the target when
      // area.Left < fx + boxR and fx + boxL < area.Right (so for y).
      const long long baseX = static_cast<long long>(g.OriginX) + z * g.LayerDX + offX_;
      const long long baseY = static_cast<long long>(g.OriginY) + z * g.LayerDY + offY_;
      const TCellSpan xs = StepSpan(g.StepX, area.Left - boxR - baseX, area.Right - boxL - baseX, b.MinX, b.MaxX);
      const TCellSpan ys = StepSpan(g.StepY, area.Top - boxB - baseY, area.Bottom - boxT - baseY, b.MinY, b.MaxY);
      if (xs.lo > xs.hi || ys.lo > ys.hi) continue;
      for (int pass = 1; pass <= 3; ++pass)
        for (int y = ys.lo; y <= ys.hi; ++y)
          for (int x = xs.hi; x >= xs.lo; --x) {
            const TGridCell& c = GridCell(x, y, z);
            if (c.Quarter == 1)
              Present(pass, x, y, z, c.TileRef);
            else if (c.Quarter == -1 && !fixed_)
              Removed(pass, x, y, z, static_cast<std::uint16_t>(-c.TileRef));
          }
    }
    if (!fixed_) KeepBooksOfTheRest();
  }

 private:
  bool Hits(const TTilePoints& p, int slide) const { return Intersects(TileBox(p, slide), target_.BoundsRect()); }

  // The slot of a removed tile in the fading pair, -1 when it is not in it.
  int FadeSlot(std::uint16_t tile) const {
    if (tile == f_.fadeA && f_.fadeA != 0) return 0;
    if (tile == f_.fadeB && f_.fadeB != 0) return 1;
    return -1;
  }
  // The tile of a slot, 0 when the slot is not in use (none fading, or the
  // same tile in both: the first slot takes it).
  std::uint16_t FadeTile(int slot) const {
    const std::uint16_t tile = slot == 0 ? f_.fadeA : f_.fadeB;
    return tile != 0 && FadeSlot(tile) == slot ? tile : 0;
  }
  int SlideOf(int slot) const {
    const std::int16_t dir = slot == 0 ? SelectionState.RemoveDirA : SelectionState.RemoveDirB;
    return EffectsReduced ? 0 : RemovalSlide(f_.fadeE, dir);
  }

  // Whether the walk over every cell of the layout meets the top-left cell
  // of the tile with the given quarter (1 present, -1 removed): the cell at the
  // tile's position, inside the layout bounds, holding that tile.
  static bool WalkMeets(std::uint32_t tile, int quarter) {
    if (tile < 1 || tile > static_cast<std::uint32_t>(MaxTiles)) return false;
    const TTile& t = Tiles[static_cast<long>(tile)];
    const TLayoutBounds& b = LayoutBounds;
    if (t.X < b.MinX || t.X > b.MaxX || t.Y < b.MinY || t.Y > b.MaxY || t.Layer < 0 || t.Layer > b.MaxLayer)
      return false;
    const TGridCell& c = GridCell(t.X, t.Y, t.Layer);
    if (c.Quarter != quarter) return false;
    return quarter > 0 ? static_cast<std::uint32_t>(c.TileRef) == tile
                       : static_cast<std::uint16_t>(-c.TileRef) == tile;
  }

  // What pass 1 of a fading tile and pass 3 of the previous hover tile write,
  // done again for every such tile: the same values, so for the tiles the
  // walk visited nothing changes, and the ones it left out get theirs.
  void KeepBooksOfTheRest() {
    for (int slot = 0; slot <= 1; ++slot) {
      const std::uint16_t tile = FadeTile(slot);
      if (tile == 0 || !WalkMeets(tile, -1)) continue;
      RenderState.SlideOffset[slot] = static_cast<std::int16_t>(SlideOf(slot));
      RenderState.RemoveAnimRunning = true;
    }
    TSelectionState& s = SelectionState;
    const std::uint8_t prevAlpha = static_cast<std::uint8_t>(250 - f_.hoverAlpha);
    if (HoverHighlight && !EffectsReduced && prevAlpha == 0 && WalkMeets(s.PrevHoverTile, 1) &&
        Tiles[static_cast<long>(s.PrevHoverTile)].Visible)
      s.PrevHoverTile = 0;
  }

  void Removed(int pass, int x, int y, int z, std::uint16_t tile) {
    const int slot = FadeSlot(tile);
    if (slot < 0) return;  // a removed tile is drawn only while its pair fades
    const TTilePoints p = PointsOf(x, y, z, offX_, offY_);
    const TGeometry& g = Geometry;
    if (pass == 1) {
      RenderState.SlideOffset[slot] = static_cast<std::int16_t>(SlideOf(slot));
      RenderState.RemoveAnimRunning = true;
      const int s = RenderState.SlideOffset[slot];
      if (Hits(p, s))
        DrawAt(*TileBodySheet, target_, p.bx + s, p.by, Frame(0, g.BodyFrameWidth, g.BodyFrameHeight), f_.fadeAlpha);
    } else if (pass == 3) {
      const int s = RenderState.SlideOffset[slot];
      if (Hits(p, s))
        DrawBlendedAt(*FaceSheet, target_, p.fx + s, p.fy, FirstBlockCell(AbsFace(Tiles[tile])), f_.fadeAlpha);
    }
  }

  void Present(int pass, int x, int y, int z, int tileRef) {
    const TTile& t = Tiles[tileRef];
    const TTilePoints p = PointsOf(x, y, z, offX_, offY_);
    const bool hit = Hits(p, 0);
    const TGeometry& g = Geometry;
    const TSelectionState& s = SelectionState;
    const auto body = [&](int k) { return Frame(k, g.BodyFrameWidth, g.BodyFrameHeight); };
    if (pass == 1) {
      if (t.OpenSide && hit) TileBodySheet->DrawTo(target_, p.bx, p.by, body(0));
      return;
    }
    if (pass == 2) {
      if (!t.OpenSide || !hit) return;
      if (fixed_) {
        TileBodySheet->DrawTo(target_, p.bx, p.by, body(4));
      } else if (tileRef == s.HintTile || tileRef == s.HintPartner) {
        if (EffectsOff) {
          TileBodySheet->DrawTo(target_, p.bx, p.by, body(1));
        } else {
          TileBodySheet->DrawTo(target_, p.bx, p.by, body(4));
          DrawAt(*TileBodySheet, target_, p.bx, p.by, body(1), f_.hintAlpha);
        }
      } else if (tileRef == s.SelectedTile) {
        TileBodySheet->DrawTo(target_, p.bx, p.by, body(s.PartnerWarned ? 3 : 2));
      } else {
        TileBodySheet->DrawTo(target_, p.bx, p.by, body(4));
      }
      return;
    }
    // Pass 3: face, corner patch, hover overlay.
    if (fixed_) {
      if (t.Visible && hit) FaceSheet->DrawTo(target_, p.fx, p.fy, FaceCell(row_, col_));
      if (hit) CornerPatch(x, y, z, p, 0);
      return;
    }
    if (!t.Visible) return;
    if (hit) CornerPatch(x, y, z, p, Face(t, tileRef, p));
    Hover(tileRef, p, hit);
  }

  int Face(const TTile& t, int tileRef, const TTilePoints& p) {
    const TSelectionState& s = SelectionState;
    const int face = AbsFace(t);
    if (tileRef == s.SelectedTile) {
      FaceSheet->DrawTo(target_, p.fx, p.fy, FaceCell(9, s.PartnerWarned ? 8 : 7));
      SymbolSheet->DrawTo(target_, p.fx, p.fy, FirstBlockCell(face));
      return s.PartnerWarned ? 3 : 2;
    }
    if ((ShowPartners && !t.HasPartner) || (ShowFreeTiles && !t.Free)) {
      const TGeometry& g = Geometry;
      const TRectI unavailable = HiddenFaces ? TRectI{6 * g.FaceWidth, g.UnavailableFacesY - g.FaceHeight,
                                                      7 * g.FaceWidth, g.UnavailableFacesY}
                                             : SecondBlockCell(face);
      FaceSheet->DrawTo(target_, p.fx, p.fy, unavailable);
      return 0;
    }
    if (tileRef == s.HintTile || tileRef == s.HintPartner) {
      if (EffectsOff) {
        FaceSheet->DrawTo(target_, p.fx, p.fy, FaceCell(9, 6));
      } else {
        FaceSheet->DrawTo(target_, p.fx, p.fy, FaceCell(4, 6));
        DrawBlendedAt(*FaceSheet, target_, p.fx, p.fy, FaceCell(9, 6), f_.hintAlpha);
      }
      DrawAt(*SymbolSheet, target_, p.fx, p.fy, FirstBlockCell(face), 255);
      return 1;
    }
    if (HiddenFaces) {
      const bool available = (ShowFreeTiles || ShowPartners) && t.Free;
      FaceSheet->DrawTo(target_, p.fx, p.fy, FaceCell(4, available ? 7 : 6));
      return 0;
    }
    FaceSheet->DrawTo(target_, p.fx, p.fy, FirstBlockCell(face));
    return 0;
  }

  // A present tile beginning one half-row lower directly to the right, and
  // none directly below: the patch covers the corner where the two meet.
  void CornerPatch(int x, int y, int z, const TTilePoints& p, int look) {
    if (GridCell(x + 2, y + 1, z).Quarter != 1 || GridCell(x, y + 2, z).Quarter == 1) return;
    const TGeometry& g = Geometry;
    const int px = p.fx + g.StepX, py = p.fy + 2 * g.StepY;
    const auto frame = [&](int k) { return Frame(k, g.CornerPatchWidth, g.CornerPatchHeight); };
    if (!fixed_ && look == 1 && !EffectsReduced) {
      CornerPatchSheet->DrawTo(target_, px, py, frame(0));
      DrawAt(*CornerPatchSheet, target_, px, py, frame(1), f_.hintAlpha);
    } else {
      CornerPatchSheet->DrawTo(target_, px, py, frame(fixed_ ? 0 : look));
    }
  }

  void Hover(int tileRef, const TTilePoints& p, bool hit) {
    if (!HoverHighlight) return;
    TSelectionState& s = SelectionState;
    const TGeometry& g = Geometry;
    const auto frame = [&](int k) { return Frame(k, g.FaceWidth, g.FaceHeight); };
    if (static_cast<std::uint32_t>(tileRef) == s.HoverTile) {
      if (hit) DrawAt(*HoverSheet, target_, p.fx, p.fy, frame(OverlayFrame(s.HoverTile)),
                      EffectsReduced ? 255 : f_.hoverAlpha);
    }
    if (!EffectsReduced && static_cast<std::uint32_t>(tileRef) == s.PrevHoverTile) {
      const std::uint8_t alpha = static_cast<std::uint8_t>(250 - f_.hoverAlpha);
      if (hit) DrawAt(*HoverSheet, target_, p.fx, p.fy, frame(OverlayFrame(s.PrevHoverTile)), alpha);
      if (alpha == 0) s.PrevHoverTile = 0;
    }
  }

  TBitmap32& target_;
  int offX_, offY_;
  bool fixed_ = false;
  int col_ = 0, row_ = 0;
  TRenderFrame f_{};
};

}  // namespace

void RenderBoard(TBitmap32& Target, std::int16_t OffsetX, std::int16_t OffsetY) {
  TBoardPainter(Target, OffsetX, OffsetY).Run(false, 0, 0);
}

void RenderBoardFixedFace(TBitmap32& Target, std::int16_t OffsetX, std::int16_t OffsetY, std::int8_t Col,
                          std::int8_t Row) {
  TBoardPainter(Target, OffsetX, OffsetY).Run(true, Col, Row);
}

void RenderBoardToScene() {
  RenderBoard(SceneBitmap, 0, 0);
  RenderState.BoardDrawn = true;
}

void InstallRendererHooks() {
  MahJonggView.InvalidateStatusDisplay = &InvalidateStatusDisplay;
  MahJonggView.UpdateFacePanels = &UpdateFacePanels;
  MahJonggView.DrawGameOverBoard = &DrawGameOverBoard;
}

}  // namespace q
