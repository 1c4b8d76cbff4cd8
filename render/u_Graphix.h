// The render module: the long-lived pictures the renderer draws from and into,
// the scene bitmap (the frame buffer), the one routine through which every
// picture file of the data folder is read, and the module's set-up and release.
// RenderState, the redraw-request record, lives in game/RenderStateRecord.h so
// that the game model can write it without drawing code; its meaning is ours.
//
// Further drawing routines of the renderer (the board renderer, the status
// display, the transitions, ...) join this module in files of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/RenderStateRecord.h"
#include "platform/Bitmap32.h"

namespace q {

using TBitmapRef = std::unique_ptr<TBitmap32>;

// Size of the scene bitmap, the play screen.
constexpr int SceneWidth = 800;
constexpr int SceneHeight = 600;

struct TGraphixState {
  // Each is null until its bitmap is made; once made, a load refills the same
  // object, so whoever holds it sees the new picture.
  TBitmapRef FaceSheet;
  TBitmapRef SymbolSheet;
  TBitmapRef TileBodySheet;
  TBitmapRef CornerPatchSheet;
  TBitmapRef HoverSheet;
  TBitmapRef PreviewBackground;
  TBitmapRef BoardPicture;
  TBitmapRef BoardTextSheet;
  TBitmapRef ButtonSheet;
  TBitmapRef WorkBitmap;
  TBitmapRef BoardSnapshot;
  TBitmapRef FaceDownSnapshot;
  // A flag of the reshuffle transition.
  bool ShuffleDealt = false;
  // The bitmap of the main window's scene, 800 x 600 once InitGraphics ran.
  TBitmap32 SceneBitmap;
  // The menu's preview picture; the tile-set loader gives it the size of
  // PreviewBackground.
  TBitmap32 Image1;
  // When set, LoadImage appends the name of every file it opens (pictures and
  // masks, in the order opened) to OpenedFiles.
  bool RecordOpenedFiles = false;
  std::vector<std::string> OpenedFiles;
};

extern TGraphixState Graphix;

inline TBitmapRef& FaceSheet = Graphix.FaceSheet;
inline TBitmapRef& SymbolSheet = Graphix.SymbolSheet;
inline TBitmapRef& TileBodySheet = Graphix.TileBodySheet;
inline TBitmapRef& CornerPatchSheet = Graphix.CornerPatchSheet;
inline TBitmapRef& HoverSheet = Graphix.HoverSheet;
inline TBitmapRef& PreviewBackground = Graphix.PreviewBackground;
inline TBitmapRef& BoardPicture = Graphix.BoardPicture;
inline TBitmapRef& BoardTextSheet = Graphix.BoardTextSheet;
inline TBitmapRef& ButtonSheet = Graphix.ButtonSheet;
inline TBitmapRef& WorkBitmap = Graphix.WorkBitmap;
inline TBitmapRef& BoardSnapshot = Graphix.BoardSnapshot;
inline TBitmapRef& FaceDownSnapshot = Graphix.FaceDownSnapshot;
inline bool& ShuffleDealt = Graphix.ShuffleDealt;
inline TBitmap32& SceneBitmap = Graphix.SceneBitmap;
inline TBitmap32& Image1 = Graphix.Image1;

// Every bitmap freed, the scene and preview empty, RenderState zero.
void ResetGraphixState();

// Sets a bitmap's draw mode and master alpha for the life of the guard and
// puts the given resting values back when it ends, an error included.
class TScopedDrawMode {
 public:
  TScopedDrawMode(TBitmap32& b, TDrawMode during, std::uint8_t masterDuring, TDrawMode after,
                  std::uint8_t masterAfter)
      : b_(b), after_(after), masterAfter_(masterAfter) {
    b.DrawMode = during;
    b.MasterAlpha = masterDuring;
  }
  ~TScopedDrawMode() {
    b_.DrawMode = after_;
    b_.MasterAlpha = masterAfter_;
  }
  TScopedDrawMode(const TScopedDrawMode&) = delete;
  TScopedDrawMode& operator=(const TScopedDrawMode&) = delete;

 private:
  TBitmap32& b_;
  TDrawMode after_;
  std::uint8_t masterAfter_;
};

// The mask name of a picture: "a" inserted before its last four characters
// (the extension with its dot): "TileSets\DefaultC.KQB" -> "TileSets\DefaultCa.KQB".
std::string MaskFileName(const std::string& FileName);

// Reads the picture file FileName (relative to the data folder, exactly as it
// is opened: the file key depends on every character) into Dest. A name whose
// last character is "G" or "g" holds JPEG data, any other BMP data. UseAlpha
// takes the alpha channel from the intensity of a mask file (AlphaFileName, or
// MaskFileName(FileName) when empty) and leaves the picture in dmBlend, else
// in dmOpaque; ColorKey makes magenta pixels transparent (after the mask) and
// leaves it in dmBlend. A null Dest gets a new bitmap first.
// Errors (EFOpenError, EPictureError, ...) pass to the caller; the picture is
// built aside and only then put into Dest, so a failed load leaves Dest's
// picture as it was (a bitmap made for the load stays made, empty).
void LoadImage(const std::string& FileName, TBitmapRef& Dest, bool UseAlpha, bool ColorKey,
               const std::string& AlphaFileName = "");

// Makes BoardSnapshot, FaceDownSnapshot and WorkBitmap new and empty, sets
// BoardDrawn False, sizes the scene bitmap to 800 x 600 (without clearing it
// when it has that size already) and gives it the frame-rate text's font.
void InitGraphics();
// Frees every bitmap that exists.
void FreeGraphics();
// Makes every status cache differ from its value, so that the next status
// update draws everything; the shuffle and hint caches are left alone.
void InvalidateStatusDisplay();
// The clock's cache after InvalidateStatusDisplay: no clock shown since.
constexpr std::uint16_t ClockNotShown = 60000;
// Blends the whole Picture at alpha over the scene at BoardArea's left and top;
// Picture is left in dmOpaque with master alpha Alpha. A null Picture draws nothing.
void DrawImageBlended(TBitmap32* Picture, std::uint8_t Alpha);
// Blends the BoardArea rectangle of BoardPicture at alpha over the same
// rectangle of the scene; BoardPicture is left in dmOpaque with master alpha 255.
void DrawBoardPictureBlended(std::uint8_t Alpha);

}  // namespace q

// ---- The board renderer -----------------------------------------------------
namespace q {

// The board with every look and effect, every scene position moved by
// (OffsetX, OffsetY): a caller that wants the scene rectangle with top-left
// corner (L, T) in a bitmap of that rectangle's size passes (-L, -T), and gets
// exactly the pixels a whole-scene render would have there. Tiles whose
// rectangles miss the target are skipped before any pixel work; the
// bookkeeping of the removal fade and the hover fade still runs for them.
void RenderBoard(TBitmap32& Target, std::int16_t OffsetX, std::int16_t OffsetY);
// The same board without looks or effects, every visible face replaced by the
// FaceSheet cell (Row, Col); (6, 4) gives the face-down board. Writes nothing.
void RenderBoardFixedFace(TBitmap32& Target, std::int16_t OffsetX, std::int16_t OffsetY, std::int8_t Col,
                          std::int8_t Row);
// RenderBoard onto the scene at (0, 0), then BoardDrawn := True.
void RenderBoardToScene();

// Fills the game model's drawing hooks (game/u_MahJonggView.h): the full
// status redraw after a deal, the face panels and the end-of-game board.
void InstallRendererHooks();

// The effects, e being the milliseconds since their stamp:
// the hint pulse |sin(e / 350)| * 255, rounded half to even;
std::uint8_t HintPulseAlpha(std::uint32_t e);
// the hover fade min(0.75 * e rounded half to even, 250);
std::uint8_t HoverFadeAlpha(std::uint32_t e);
// the slide of a removed tile, e * direction / 10 truncated toward zero.
std::int16_t RemovalSlide(std::uint32_t e, std::int16_t direction);

}  // namespace q
