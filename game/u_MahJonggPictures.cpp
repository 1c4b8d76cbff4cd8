#include "game/u_MahJonggPictures.h"

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <limits>

#include "game/GeometryRecord.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggView.h"
#include "menus/u_GlobalState.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/FileSys.h"
#include "platform/Report.h"
#include "render/u_Graphix.h"
#include "services/u_Encrypt.h"

namespace q {

// The flags tell a failed load whether there is something to keep or the default has to be tried.
TMahJonggPicturesState MahJonggPictures;

// Clears the flags alone; the bitmaps, Geometry and the current names stay as they are.
void ResetMahJonggPicturesState() { MahJonggPictures = TMahJonggPicturesState{}; }

namespace {

// Inclusive bounds matching the integer types of the fields, so that a value which passed Int can
// be narrowed without loss.
constexpr std::int32_t S8Lo = -128, S8Hi = 127;
constexpr std::int32_t U8Lo = 0, U8Hi = 255;
constexpr std::int32_t S16Lo = -32768, S16Hi = 32767;
constexpr std::int32_t U16Lo = 0, U16Hi = 65535;

// Used when the wanted name has no file, and again when a first load fails.
const std::string DefaultTileSet = "MahJongg";
const std::string DefaultBoard = "Purple";

// The lines of one configuration file, read with the checks of the format.
class TConfigLines {
 public:
  // All lines are read at construction; the file name is kept for the error messages.
  explicit TConfigLines(const std::string& file) : File(file) {
    LoadScrambledLines(file, sdUnscramble, Lines, ScrambleKey);
  }

  // Being noreturn, it lets Bool end in its catch block without a return value.
  [[noreturn]] void Fail(int line, const std::string& why) const {
    throw EDataError(File + ", line " + std::to_string(line) + ": " + why);
  }

  // The reference points into Lines and is valid only as long as this object. Negative numbers are
  // tested before the cast, which would turn them into huge indexes.
  const std::string& Text(int line) const {
    if (line < 0 || static_cast<std::size_t>(line) >= Lines.size())
      Fail(line, "missing (the file has " + std::to_string(Lines.size()) +
                     " lines, counted from 0)");
    return Lines[static_cast<std::size_t>(line)];
  }

  // Checks in order that the line exists, is a number and lies within lo..hi, both ends included,
  // so the message names the first rule broken.
  std::int32_t Int(int line, std::int32_t lo, std::int32_t hi) const {
    const std::string& t = Text(line);
    std::int32_t v = 0;
    if (!TryStrToInt(t, v)) Fail(line, "\"" + t + "\" is not a number");
    if (v < lo || v > hi)
      Fail(line, std::to_string(v) + " is outside " + std::to_string(lo) + ".." +
                     std::to_string(hi));
    return v;
  }

  bool Bool(int line) const {
    const std::string& t = Text(line);
    // The conversion error knows neither file nor line, so it is replaced by one from Fail that
    // names both.
    try {
      return StrToBool(t);
    } catch (const EConvertError&) {
      Fail(line, "\"" + t + "\" is not a truth value");
    }
  }

  // A sum of a value already stored and a line's number, checked against the range.
  std::int32_t Sum(std::int32_t base, int line, std::int32_t lo, std::int32_t hi) const {
    // Added in 64 bits, so an extreme number cannot overflow before the check. Only the sum must
    // fit the range: base 100 and a line of -30 give 70, valid even for an unsigned field.
    const long long v = static_cast<long long>(base) +
                        Int(line, std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max());
    if (v < lo || v > hi)
      Fail(line, std::to_string(base) + " + " + Text(line) + " = " + std::to_string(v) +
                     " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return static_cast<std::int32_t>(v);
  }

  // Four lines stored as read: Left, Top, Right, Bottom.
  template <class R>
  R RectAsRead(int first, std::int32_t lo, std::int32_t hi) const {
    using T = decltype(R{}.Left);
    // The cast goes to the type of R's own Left, so one template serves byte and 16-bit
    // rectangles; the caller must pass bounds that fit that type.
    R r;
    r.Left = static_cast<T>(Int(first, lo, hi));
    r.Top = static_cast<T>(Int(first + 1, lo, hi));
    r.Right = static_cast<T>(Int(first + 2, lo, hi));
    r.Bottom = static_cast<T>(Int(first + 3, lo, hi));
    return r;
  }

  // Four lines L, T, W, H stored as Left L, Top T, Right L + W, Bottom T + H.
  template <class R>
  R RectLTWH(int first, std::int32_t lo, std::int32_t hi) const {
    using T = decltype(R{}.Left);
    const std::int32_t l = Int(first, lo, hi), t = Int(first + 1, lo, hi);
    R r;
    r.Left = static_cast<T>(l);
    r.Top = static_cast<T>(t);
    r.Right = static_cast<T>(Sum(l, first + 2, lo, hi));
    r.Bottom = static_cast<T>(Sum(t, first + 3, lo, hi));
    return r;
  }

  TPoint16 Point(int first) const {
    return TPoint16{static_cast<std::int16_t>(Int(first, S16Lo, S16Hi)),
                    static_cast<std::int16_t>(Int(first + 1, S16Lo, S16Hi))};
  }

  // Kept as four plain numbers; unlike RectLTWH, no edges are computed.
  TStrip16 Strip(int first) const {
    return TStrip16{static_cast<std::int16_t>(Int(first, S16Lo, S16Hi)),
                    static_cast<std::int16_t>(Int(first + 1, S16Lo, S16Hi)),
                    static_cast<std::int16_t>(Int(first + 2, S16Lo, S16Hi)),
                    static_cast<std::int16_t>(Int(first + 3, S16Lo, S16Hi))};
  }

  std::string File;
  TStringList Lines;
};

// The three shorthands pair each range with its matching cast, so a field cannot be read with the
// bounds of another type.
std::int8_t S8(const TConfigLines& c, int line) {
  return static_cast<std::int8_t>(c.Int(line, S8Lo, S8Hi));
}
std::int16_t S16(const TConfigLines& c, int line) {
  return static_cast<std::int16_t>(c.Int(line, S16Lo, S16Hi));
}
std::uint16_t U16(const TConfigLines& c, int line) {
  return static_cast<std::uint16_t>(c.Int(line, U16Lo, U16Hi));
}

// The first name of the chain that exists; the last one untested.
std::string FirstExisting(std::initializer_list<std::string> chain) {
  // The chain must hold at least one name, since the last is dereferenced unconditionally. Leaving
  // that one untested lets the image loader deal with a missing file.
  const std::string* last = nullptr;
  for (const std::string& n : chain) {
    last = &n;
    if (FileExists(n)) return n;
  }
  return *last;
}

// Puts a picture built aside into its place: into the existing object when
// there is one, so that whoever holds it sees the new picture.
void Commit(TBitmapRef& target, TBitmapRef& fresh) {
  // A picture that was not built leaves the target alone. After a commit the source is null or
  // moved from and must not be used again.
  if (!fresh) return;
  if (!target) target = std::move(fresh);
  else *target = std::move(*fresh);
}

// Loads with Build(name); on failure keeps what was loaded before, or, when
// nothing was, loads the default in its place. The failure passes on.
template <class F>
void LoadAllOrNothing(const std::string& name, const std::string& fallback, bool loadedBefore,
                      const char* what, F build) {
  try {
    build(name);
  } catch (const EGameError&) {
    // With a set already in place there is nothing to repair, and when the failed name is the
    // default itself, a second try would only repeat the failure.
    if (loadedBefore || name == fallback) throw;
    // Held here because the second build may throw and be caught in turn; the caller must still
    // receive the first error, while the second is only reported.
    const std::exception_ptr failure = std::current_exception();
    try {
      build(fallback);
    } catch (const EGameError& e) {
      ReportProblem(std::string("The default ") + what + " \"" + fallback +
                    "\" cannot be loaded either: " + e.what());
    }
    std::rethrow_exception(failure);
  }
}

// ---------------------------------------------------------------------------
// Tile sets.

struct TTileSetLoad {
  // Owned by a single load: when a step throws, these pictures are dropped and the shared ones are
  // unaffected.
  TBitmapRef Face, Symbol, Body, Corner, Hover, Preview, Work;
  TGeometry G;
};

// Needs Body and Corner loaded beforehand, because the frame sizes are taken from their pictures
// and not from the file.
void ReadTileSetConfig(const std::string& name, TTileSetLoad& L) {
  const TConfigLines c(TileSetConfigName(name));
  TGeometry& g = L.G;
  g.TileSetLine1 = S8(c, 1);
  g.TileSetLine2 = S8(c, 2);
  g.HitWidth = S8(c, 4);
  g.HitHeight = S8(c, 5);
  g.FaceWidth = S8(c, 7);
  g.FaceHeight = S8(c, 8);
  g.LayerDX = S8(c, 10);
  g.LayerDY = S8(c, 11);
  // Five face heights down the sheet: a FaceHeight of 60 gives 300. The largest possible height,
  // 127, gives 635, well within 16 bits.
  g.UnavailableFacesY = static_cast<std::int16_t>(5 * g.FaceHeight);
  // The body sheet holds five frames side by side, so a width of 500 gives 100 each; a remainder
  // is dropped. The corner sheet is split into four in the same way.
  g.BodyFrameWidth = static_cast<std::int16_t>(L.Body->Width() / 5);
  g.BodyFrameHeight = static_cast<std::int16_t>(L.Body->Height());
  g.CornerPatchWidth = static_cast<std::int16_t>(L.Corner->Width() / 4);
  g.CornerPatchHeight = static_cast<std::int16_t>(L.Corner->Height());
  g.BodyOffsetX = S8(c, 19);
  g.BodyOffsetY = S8(c, 20);
  g.HitOffsetX = S8(c, 16);
  g.HitOffsetY = S8(c, 17);
  g.TileSetLine22 = c.Bool(22);
  g.MiniSpriteX = S16(c, 24);
  g.MiniSpriteY = S16(c, 25);
  g.MiniSpriteWidth = S8(c, 26);
  g.MiniSpriteHeight = S8(c, 27);
  g.TileSetLine28 = S16(c, 28);
  g.TileSetLine29 = S16(c, 29);
  g.TileSetLine30 = S8(c, 30);
  g.MiniLayerShift = S8(c, 31);
  g.MiniStepX = S8(c, 32);
  g.MiniStepY = S8(c, 33);
  g.MiniTopOffsetX = S8(c, 34);
  g.MiniTopOffsetY = S8(c, 35);
  g.MiniTopSrcLeft = S8(c, 36);
  g.MiniTopSrcBottom = S8(c, 37);
  g.MiniOriginX = S8(c, 39);
  g.MiniOriginY = S8(c, 40);
  // Division rounds toward zero: 41 gives 20, -9 gives -4.
  g.StepX = static_cast<std::int8_t>(g.FaceWidth / 2);
  g.StepY = static_cast<std::int8_t>(g.FaceHeight / 2);
}

void BuildTileSet(const std::string& name, TTileSetLoad& L) {
  const std::string ts = "TileSets\\" + name;
  // The style number is part of the mask's file name: style 2 makes the default mask
  // "TileSets\Default2FA.KQB".
  const std::string style = IntToStr(TileStyle);
  const std::string defaultMask = "TileSets\\Default" + style + "FA.KQB";
  // Starts from the current values so that the board's fields survive when the whole record is put
  // back.
  L.G = Geometry;
  LoadImage(ts + ".KQG", L.Face, false, false);
  LoadImage(ts + "Symb.KQG", L.Symbol, true, false);
  // A set with its own body picture may still borrow the default mask, but the default body is
  // never paired with the set's own mask.
  if (FileExists(ts + "F.KQB")) {
    const std::string ownMask = ts + style + "FA.KQB";
    LoadImage(ts + "F.KQB", L.Body, true, false, FileExists(ownMask) ? ownMask : defaultMask);
  } else {
    LoadImage("TileSets\\DefaultF.KQB", L.Body, true, false, defaultMask);
  }
  LoadImage(FirstExisting({ts + "B.KQB", "TileSets\\DefaultB.KQB"}), L.Corner, false, true);
  LoadImage(FirstExisting({ts + "E.KQB", "TileSets\\DefaultC.KQB"}), L.Hover, true, false);
  // The preview lies in the boards' folder under the tile set's name; a set without one shares the
  // common picture.
  LoadImage(FirstExisting({"Boards\\" + name + "P.KQB", "Boards\\" + name + "P.KQG",
                           "Graphics\\Preview.KQG"}),
            L.Preview, false, true);
  // Must follow the body and corner pictures, whose sizes it reads, and precede the stamping
  // below, which needs MiniSpriteX and MiniSpriteY.
  ReadTileSetConfig(name, L);
  // The miniature sprites, stamped opaque into the face sheet; then magenta
  // becomes transparent there, the stamp included. The face sheet stays opaque.
  LoadImage(FirstExisting({ts + "P.KQB", "TileSets\\DefaultP.KQB"}), L.Work, false, false);
  {
    TScopedDrawMode opaque(*L.Work, dmOpaque, 255, dmOpaque, 255);
    L.Work->DrawTo(*L.Face, L.G.MiniSpriteX, L.G.MiniSpriteY);
  }
  ChromaKey(*L.Face, clMagenta32);
  L.Face->DrawMode = dmOpaque;
}

void LoadTileSetWhole(const std::string& name) {
  TTileSetLoad L;
  BuildTileSet(name, L);
  // Everything loaded: put it in place.
  Commit(FaceSheet, L.Face);
  Commit(SymbolSheet, L.Symbol);
  Commit(TileBodySheet, L.Body);
  Commit(CornerPatchSheet, L.Corner);
  Commit(HoverSheet, L.Hover);
  Commit(PreviewBackground, L.Preview);
  Commit(WorkBitmap, L.Work);
  Image1.SetSize(PreviewBackground->Width(), PreviewBackground->Height());
  Geometry = L.G;
  TileSetName = CutName(name);
  MahJonggPictures.TileSetLoaded = true;
  MahJonggPictures.TileSetInPlace = TileSetName;
  MahJonggPictures.TileStyleInPlace = TileStyle;
}

// ---------------------------------------------------------------------------
// Boards.

void ReadBoardConfig(const std::string& name, TGeometry& g) {
  // Changes only the record passed in. Origin and panels come out as the file has them, so a full
  // board load must call AddTileSetOffsets afterwards.
  const TConfigLines c(BoardConfigName(name));
  g.Panel1X = U16(c, 1);
  g.Panel1Y = U16(c, 2);
  g.Panel2X = U16(c, 3);
  g.Panel2Y = U16(c, 4);
  g.OriginX = S16(c, 8);
  g.OriginY = S16(c, 9);
  // These three rectangles are stored in the file as edges; the glyphs and banners below are
  // stored with width and height and go through RectLTWH.
  g.PopupRect = c.RectAsRead<TRectU8>(11, U8Lo, U8Hi);
  g.ClipRect = c.RectAsRead<TRect16>(15, S16Lo, S16Hi);
  g.BoardArea = c.RectAsRead<TRect16>(20, S16Lo, S16Hi);
  g.DimAlpha = static_cast<std::uint8_t>(c.Int(24, U8Lo, U8Hi));
  for (int i = 0; i <= 11; ++i) g.GlyphRects[i] = c.RectLTWH<TRectU16>(26 + 4 * i, U16Lo, U16Hi);
  g.WonRect = c.RectLTWH<TRect16>(75, S16Lo, S16Hi);
  g.LostRect = c.RectLTWH<TRect16>(79, S16Lo, S16Hi);
  g.NewHighRect = c.RectLTWH<TRect16>(83, S16Lo, S16Hi);
  g.ScorePos = c.Point(88);
  g.MovesPos = c.Point(90);
  g.TilesLeftPos = c.Point(92);
  g.ClockPos = c.Point(94);
  g.ScoreBack = c.RectLTWH<TRect16>(97, S16Lo, S16Hi);
  g.MovesBack = c.RectLTWH<TRect16>(101, S16Lo, S16Hi);
  g.TilesLeftBack = c.RectLTWH<TRect16>(105, S16Lo, S16Hi);
  g.ClockBack = c.RectLTWH<TRect16>(109, S16Lo, S16Hi);
  for (int k = 1; k <= 5; ++k) g.ButtonRects[k] = c.RectAsRead<TRect16>(114 + 4 * (k - 1), S16Lo, S16Hi);
  for (int i = 1; i <= 3; ++i) g.ShuffleIconPos[i] = c.Point(134 + 2 * (i - 1));
  for (int i = 1; i <= 3; ++i) g.HintIconPos[i] = c.Point(140 + 2 * (i - 1));
  g.ModeIconPos = c.Point(147);
  g.ButtonStrip = c.Strip(150);
  g.IconStrip = c.RectLTWH<TRect16>(154, S16Lo, S16Hi);
  g.TimeBarPos = c.Point(159);
  g.TimeBarStrip = c.Strip(162);
  g.TextRect1 = c.RectLTWH<TRect16>(167, S16Lo, S16Hi);
  g.TextRect2 = c.RectLTWH<TRect16>(171, S16Lo, S16Hi);
  g.PauseRect = c.RectLTWH<TRect16>(175, S16Lo, S16Hi);
  g.GameOverBannerRect = c.RectLTWH<TRect16>(179, S16Lo, S16Hi);
  g.DigitSpacing = S16(c, 184);
  g.SeparatorSpacing = S16(c, 185);
  g.ColonSpacing = S16(c, 186);
}

struct TBoardImagesLoad {
  // Held apart until the board has loaded, then handed to CommitBoardImages.
  TBitmapRef TextSheet, Buttons, Work;
};

// Loads the language pictures of the board and draws the overlay and the
// buttons onto Picture.
void BuildBoardImages(const std::string& name, TBitmap32& Picture, const TGeometry& g,
                      TBoardImagesLoad& L) {
  // Draws on Picture between loads that can still fail, so callers must pass a picture of their
  // own and not the shared BoardPicture.
  const std::string b = "Boards\\" + name;
  const std::string n = IntToStr(Language);
  // The order mixes board and language: the board's neutral .KQB goes before the default picture
  // of the language, but its neutral .KQG comes after it.
  LoadImage(FirstExisting({b + "N_" + n + ".KQB", b + "N_" + n + ".KQG", b + "N.KQB",
                           "Boards\\DefaultN_L" + n + ".KQB", "Boards\\DefaultN_L" + n + ".KQG",
                           b + "N.KQG", "Boards\\DefaultN.KQG", "Boards\\DefaultN.KQB"}),
            L.TextSheet, true, false);
  LoadImage(FirstExisting({b + "_L" + n + ".KQG", "Boards\\Default_L" + n + ".KQG"}), L.Work,
            false, false);
  {
    // The overlay goes on before the buttons; drawn opaque from the top left corner, it would
    // otherwise cover them.
    TScopedDrawMode opaque(*L.Work, dmOpaque, 255, dmOpaque, 255);
    L.Work->DrawTo(Picture, 0, 0);
  }
  LoadImage(FirstExisting({b + "B_L" + n + ".KQG", b + "B_L" + n + ".KQB",
                           "Boards\\DefaultB_L" + n + ".KQG", "Boards\\DefaultB_L" + n + ".KQB"}),
            L.Buttons, false, false);
  const TStrip16& s = g.ButtonStrip;
  for (int k = 1; k <= 5; ++k) {
    // The buttons are stacked in one column of the sheet: with Y 0 and Height 30, button 3 is cut
    // from rows 60 to 90. The strip gives the size, and ButtonRects only the place.
    const TRectI src{s.X, s.Y + (k - 1) * s.Height, s.X + s.Width, s.Y + k * s.Height};
    L.Buttons->DrawTo(Picture, g.ButtonRects[k].Left, g.ButtonRects[k].Top, src);
  }
}

// WorkBitmap is also filled by a tile set load, so it holds whatever was loaded last.
void CommitBoardImages(TBoardImagesLoad& L) {
  Commit(BoardTextSheet, L.TextSheet);
  Commit(ButtonSheet, L.Buttons);
  Commit(WorkBitmap, L.Work);
}

// The tile set's additions to the board's origin and panels.
void AddTileSetOffsets(TGeometry& g) {
  const std::string file = TileSetConfigName(TileSetName);
  if (!FileExists(file)) return;
  const TConfigLines c(file);
  g.OriginX = static_cast<std::int16_t>(c.Sum(g.OriginX, 42, S16Lo, S16Hi));
  g.OriginY = static_cast<std::int16_t>(c.Sum(g.OriginY, 43, S16Lo, S16Hi));
  g.Panel1X = static_cast<std::uint16_t>(c.Sum(g.Panel1X, 45, U16Lo, U16Hi));
  g.Panel1Y = static_cast<std::uint16_t>(c.Sum(g.Panel1Y, 46, U16Lo, U16Hi));
  g.Panel2X = static_cast<std::uint16_t>(c.Sum(g.Panel2X, 47, U16Lo, U16Hi));
  g.Panel2Y = static_cast<std::uint16_t>(c.Sum(g.Panel2Y, 48, U16Lo, U16Hi));
}

// The empty tiles of the two face panels: frame 0 of the body sheet at both
// panels, the panel further right first, then frame 4 in the same order.
void DrawEmptyPanels(TBitmap32& Picture, const TGeometry& g) {
  // The frame sizes used below also come from the tile set.
  if (!TileBodySheet) throw EDataError("A board needs a tile set loaded first");
  TBitmap32& body = *TileBodySheet;
  // The sheet is shared, so its own mode and alpha are handed over to be restored at the end of
  // the scope.
  TScopedDrawMode blend(body, dmBlend, 255, body.DrawMode, body.MasterAlpha);
  // With Panel1X 20 and Panel2X 700, panel 2 is drawn first; at equal positions panel 1 is.
  const bool twoFirst = g.Panel2X > g.Panel1X;
  const int firstX = twoFirst ? g.Panel2X : g.Panel1X, firstY = twoFirst ? g.Panel2Y : g.Panel1Y;
  const int otherX = twoFirst ? g.Panel1X : g.Panel2X, otherY = twoFirst ? g.Panel1Y : g.Panel2Y;
  const int w = g.BodyFrameWidth, h = g.BodyFrameHeight;
  // Both panels get frame 0 before either gets frame 4, so where they overlap frame 4 lies on top.
  // At a frame width of 100, frame 4 is cut from columns 400 to 500.
  for (int frame : {0, 4}) {
    const TRectI src{frame * w, 0, (frame + 1) * w, h};
    body.DrawTo(Picture, firstX + g.BodyOffsetX, firstY + g.BodyOffsetY, src);
    body.DrawTo(Picture, otherX + g.BodyOffsetX, otherY + g.BodyOffsetY, src);
  }
}

void LoadBoardWhole(const std::string& name) {
  TBitmapRef picture;
  LoadImage("Boards\\" + name + ".KQG", picture, false, false);
  TGeometry g = Geometry;
  ReadBoardConfig(name, g);
  AddTileSetOffsets(g);
  DrawEmptyPanels(*picture, g);
  TBoardImagesLoad L;
  BuildBoardImages(name, *picture, g, L);
  // Everything loaded: put it in place.
  Commit(BoardPicture, picture);
  CommitBoardImages(L);
  Geometry = g;
  BoardName = CutName(name);
  MahJonggPictures.BoardLoaded = true;
  MahJonggPictures.BoardInPlace = BoardName;
}

}  // namespace

std::string TileSetConfigName(const std::string& Name) { return "TileSets\\" + Name + ".crd"; }

std::string BoardConfigName(const std::string& Name) {
  const std::string perLanguage = "Boards\\" + Name + ".cr" + IntToStr(Language);
  return FileExists(perLanguage) ? perLanguage : "Boards\\" + Name + ".crd";
}

void LoadTileSet(const std::string& Name) {
  const std::string name = FileExists(TileSetConfigName(Name)) ? Name : DefaultTileSet;
  try {
    LoadAllOrNothing(name, DefaultTileSet, MahJonggPictures.TileSetLoaded, "tile set", LoadTileSetWhole);
  } catch (const EGameError&) {
    // The name and style in force are those of the set in place (the caller
    // may have put the failing name there already), so that the settings
    // never keep a set that cannot be loaded.
    const TMahJonggPicturesState& p = MahJonggPictures;
    TileSetName = p.TileSetLoaded ? p.TileSetInPlace : DefaultTileSet;
    if (p.TileSetLoaded) TileStyle = p.TileStyleInPlace;
    throw;
  }
}

void LoadBoard(const std::string& Name) {
  const std::string name = FileExists("Boards\\" + Name + ".KQG") ? Name : DefaultBoard;
  const bool loadedBefore = MahJonggPictures.BoardLoaded;
  const std::string previous = MahJonggPictures.BoardInPlace;
  try {
    LoadAllOrNothing(name, DefaultBoard, loadedBefore, "board", LoadBoardWhole);
  } catch (const EGameError&) {
    // The board kept carries the additions and the panel tiles of the tile set
    // it was loaded with; the tile set may have changed since. Load it again
    // so that it matches the current one (when that fails too, it stays).
    if (loadedBefore) {
      try {
        LoadBoardWhole(previous);
      } catch (const EGameError& e) {
        ReportProblem("The board \"" + previous + "\" cannot be loaded again: " + e.what());
      }
    }
    // The name in force is the board in place (see LoadTileSet).
    BoardName = MahJonggPictures.BoardLoaded ? MahJonggPictures.BoardInPlace : DefaultBoard;
    throw;
  }
}

void LoadBoardConfig() {
  // Read into a copy, so a bad line part way through leaves Geometry unchanged.
  TGeometry g = Geometry;
  ReadBoardConfig(BoardName, g);
  Geometry = g;
}

void LoadBoardImages(const std::string& Name) {
  // Works on a copy of the current picture, or on a new bitmap when there is none, so a failed
  // load leaves the shown board intact.
  TBitmapRef picture = std::make_unique<TBitmap32>();
  if (BoardPicture) *picture = *BoardPicture;
  TBoardImagesLoad L;
  // The buttons are placed by the current Geometry, so the configuration in place should belong to
  // the board Name.
  BuildBoardImages(Name, *picture, Geometry, L);
  Commit(BoardPicture, picture);
  CommitBoardImages(L);
}

// Until this has run, the view's two hooks do not lead to these loaders.
void InstallPictureLoaders() {
  MahJonggView.LoadTileSet = &LoadTileSet;
  MahJonggView.LoadBoard = &LoadBoard;
}

}  // namespace q
