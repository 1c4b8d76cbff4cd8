// The play screen around the board: the redraw of changed tiles, the status
// column (score, moves, tiles left, clock or time bar), the reshuffle and
// start transitions, the pause and game-over screens with their pulsing
// messages, the speed-bonus popup, the two face panels, the five game buttons,
// the hint, shuffle and mode icons and the frame-rate text.
//
// Every routine draws into SceneBitmap from the sheets of render/u_Graphix.h,
// at places from Geometry, reads the game model and GameClock and keeps what
// it last showed in RenderState. None of them owns a window; the frame loop
// (GameIdle) and the commands of the main form call them as they are. A draw
// mode or master alpha switched for one draw is put back by TScopedDrawMode,
// an error included.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Bitmap32.h"

namespace q {

// ---- Redraw of changed tiles ----------------------------------------------

// Restores the scene rectangle (X, Y, W, H) from the whole board: WorkBitmap
// becomes W x H, the board is rendered into it at (-X, -Y) with every look
// and effect at the current GameClock, and it is copied to (X, Y) of the scene.
void RestoreRect(int X, int Y, int W, int H);
// The scene rectangles of a tile (1..TileCount): its body sprite and its face.
TRectI TileBodyRect(std::uint16_t Tile);
TRectI TileFaceRect(std::uint16_t Tile);
// The rectangle restored for entry K (1 or 2) of the sliding removed pair:
// the body moved by its slide offset, and unless effects are reduced 25
// pixels wider and, for a tile sliding right, starting 25 pixels further left.
TRectI SlideRestoreRect(int K);
// Once per frame of play, after the hover test and before the status display
// (GameIdle): restores the selected tile, the hint pair, the take-back pair,
// the sliding removed pair, the tiles whose aid mark changed, the previous
// popup's area and the hover fades, clearing each request it served.
void RedrawDirtyTiles();

// ---- Status display -------------------------------------------------------

// Draws the score, the open moves, the tiles left when they differ from their
// caches, then the time bar (timed game) or the clock (untimed game; it also
// takes one point off Score per shown second). Nothing past the three
// numbers in the game-over state. Called every frame of play, of the
// reshuffle and of game over by GameIdle, by both transition ticks and by
// TogglePause on pausing and resuming.
void UpdateStatusDisplay();
// Draws every status value again as last drawn (the caches), with no other
// effect: for a tick that has laid a picture over the status column.
void RedrawStatusValues();
// The whole status column again over a freshly drawn board picture, in every
// state (the clock or the time bar of a finished game too): the three numbers
// as the game has them, the clock or the time bar as last shown, or as the
// game has it when none has been shown since the deal. The caches take the
// values drawn; no point is taken and no sound starts or stops.
void RedrawWholeStatusDisplay();
// Value (0..99999) in digit glyphs of BoardTextSheet, first glyph's top-left
// at (X, Y), no leading zeros, the separator before the hundreds from 1000 on.
void DrawNumber(std::int32_t Value, std::int16_t X, std::int16_t Y);
// Elapsed Seconds as mm:ss (leading zeros kept), stopping at 99:59.
void DrawClock(std::uint32_t Seconds, std::int16_t X, std::int16_t Y);
// The time-limit bar at (X, Y) (TimeBarPos): filled part from the normal or,
// under 16 %, the warning segment, the rest from the empty segment; starts and
// stops the looped Clock sound across 16 % and ends the game in play at 0 %.
// Draws nothing when the percentage equals CachedTimeBar.
void DrawTimeBar(std::int16_t X, std::int16_t Y);
// The whole seconds left as a percentage of 120 s, 0..100 (0 once
// TimeLimitEnd <= GameClock).
std::uint8_t TimeBarPercent();

// ---- Transitions ----------------------------------------------------------

// BoardSnapshot made BoardArea.Right x BoardArea.Bottom and the board rendered
// into it at (-BoardArea.Left, -BoardArea.Top): before a start transition
// (main form, new-game actions) and by StartReshuffle.
void RenderBoardSnapshot();
// FaceDownSnapshot the same way with every face hidden (the blank cell):
// StartReshuffle renders it with RenderBoardSnapshot.
void RenderFaceDownSnapshot();
// Both face panels show the blank cell (StartReshuffle's panel step).
void DrawBlankPanels();
// One tick of the reshuffle transition (GameState gsReshuffling), called by
// GameIdle once per frame, then StepShownScore and UpdateStatusDisplay. Covers
// the board for 256 ms, deals once (up to 256 reshuffles until a move is open,
// else GameOver lost), uncovers for 256 ms and returns to play after 511 ms
// with GameStartTime moved by the transition's length.
void ShuffleTransitionTick();
// One tick of the start transition (GameState gsStarting), called by GameIdle
// once per frame: 150 ms of bare board picture, then the tiles fade in;
// play starts in the first tick after 915 ms. Every tick restarts the score
// and the play time.
void StartFadeTick();

// ---- Message screens and bonus popup ---------------------------------------

// The pulse alpha of the pause and new-high messages, |sin(T / 550)| * 255
// rounded half to even, T in ms since PauseStartTime.
std::uint8_t MessagePulseAlpha(std::uint32_t T);
// The paused screen: face-down play area, then the banner pair (and, with
// effects off, the pause message at full strength) when the menu is closed,
// or the board picture dimmed at DimAlpha over it when the menu is open.
// Called by TogglePause when it pauses, by ToggleMenu when the menu closes
// over a game paused before it opened, and by RedrawPlayScreen.
void DrawPausedBoard();
// The game-over screen: face-down play area, the banner pair "won" or "lost"
// and, with effects off and a new high score, the new-high message. Called
// once by GameOver (through MahJonggView.DrawGameOverBoard), and by
// RedrawPlayScreen.
void DrawGameOverBoard(bool Lost);
// The pulsing pause message over a fresh face-down render; every paused frame
// with the menu closed, unless EffectsOff (GameIdle).
void DrawPauseMessage();
// Its twin for a new high score; every game-over frame with NewHighScore and
// not EffectsOff (GameIdle).
void DrawGameOverMessage();
// The banner shown once, 5 s after the end of a game (GameIdle), and again
// by RedrawPlayScreen.
void DrawGameOverBanner();
// The whole play screen again from the state, for a screen whose pictures or
// language changed under it or whose game gave way to another: the board,
// the status column, the icons, then the paused or the game-over screen (with
// the banner when BannerShown), the face panels and the buttons. A finished
// game is lost exactly when tiles are left.
void RedrawPlayScreen(bool BannerShown);
// The speed-bonus popup above SpeedMatchTile, fading and rising for 765 ms,
// clamped to the play area; records its place in PopupPos. Every frame of play
// while SpeedMatchTile is not 0, after RedrawDirtyTiles (GameIdle). After
// 765 ms it draws nothing and clears SpeedMatchTile.
void DrawBonusPopup();

// ---- Face panels, buttons and icons ---------------------------------------

// The two face panels: panel 1 follows the hover (nothing selected) or holds
// the selection; panel 2 follows the hover as the candidate partner once a
// tile is selected. Hidden faces are never shown. Every frame of play
// (GameIdle), by GameOver, ShuffleTransitionTick and TogglePause.
void UpdateFacePanels();
// The hovered button in its hovered or (MouseDown) pressed look, then every
// other button whose ButtonRedraw flag is set in its normal look (flag
// cleared). Every frame of play, pause and game over (GameIdle), by
// ShuffleTransitionTick and ToggleMenu.
void DrawButtons();
// The three hint icons (available, used up or unlimited); CachedHints :=
// HintsLeft. GameIdle calls it when HintsLeft differs from CachedHints; the
// transitions, TogglePause and the new-game actions call it too.
void DrawHintIcons();
// The same for the shuffle icons and CachedShuffles.
void DrawShuffleIcons();
// The game-mode icon (level under the normal or the sum-of-ten rule); by
// StartFadeTick, TogglePause and the new-game actions.
void DrawModeIcon();
// The frame-rate text of a frame that took ElapsedSeconds: "FPS: " and the
// rounded rate, the time taken as at least 0.0010011 s (so at most 999).
std::string FpsText(double ElapsedSeconds);
// Restores the 65 x 13 corner at (1, 2) from the board; with Show, draws
// FpsText(HiTimer.Elapsed()) in black at (2, 2) and lime at (1, 1). GameIdle
// calls it with true every frame of play while the frame-rate key is held;
// releasing the key calls it with false.
void DrawFps(bool Show);

}  // namespace q

// ---- Shared by the routines above -----------------------------------------
namespace q {

// Copies the rectangle Src of Sheet to (X, Y) of the scene in the sheet's own
// draw mode at master alpha 255 (put back afterwards). A null sheet draws nothing.
void DrawSheetRect(TBitmap32* Sheet, const TRectI& Src, int X, int Y);
// Copies the whole of WorkBitmap opaquely to (X, Y) of the scene.
void CopyWorkToScene(int X, int Y);
// WorkBitmap made (when missing) and sized W x H.
TBitmap32& SizedWorkBitmap(int W, int H);

}  // namespace q
