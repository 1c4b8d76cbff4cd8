// The main form: the whole game start (FormCreate), the exit sequence
// (FormCloseQuery, QuitGame), the frame loop (GameIdle), the mouse and key
// handlers of the play screen, and the pause, menu and play commands.
//
// The form is module state over the display interface (platform/Display.h):
// the window itself belongs to the display, the scene bitmap to the renderer
// (SceneBitmap), the menu controls to the menu panel. Every handler is a
// module procedure; the event loop (app/GameLoop.h) calls them.
//
// TMainHooks holds the routines of the play screen and of the menu panel the
// form calls. They are filled with the real routines by InstallMainHooks
// (app/MainHooks.cpp); each pointer left empty does nothing, so tests can
// replace one routine at a time and record the calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace q {

// The form's client size.
constexpr int FormClientWidth = 800;
constexpr int FormClientHeight = 600;
// The sentinel GameOverTime takes once the game-over banner has been shown.
constexpr std::uint32_t BannerShownTime = 4294960000u;
// The name typed on the name-entry screens is kept this short.
constexpr std::size_t MaxNameEntryLength = 15;

struct TMainHooks {
  // The play screen.
  void (*RenderBoardToScene)() = nullptr;
  void (*RedrawDirtyTiles)() = nullptr;
  void (*UpdateStatusDisplay)() = nullptr;
  void (*UpdateFacePanels)() = nullptr;
  void (*DrawButtons)() = nullptr;
  void (*DrawBonusPopup)() = nullptr;
  void (*DrawShuffleIcons)() = nullptr;
  void (*DrawHintIcons)() = nullptr;
  void (*DrawModeIcon)() = nullptr;
  void (*DrawFps)(bool Show) = nullptr;
  void (*DrawPauseMessage)() = nullptr;
  void (*DrawGameOverMessage)() = nullptr;
  void (*DrawGameOverBanner)() = nullptr;
  void (*DrawPausedBoard)() = nullptr;
  void (*ShuffleTransitionTick)() = nullptr;
  void (*StartFadeTick)() = nullptr;
  void (*RenderBoardSnapshot)() = nullptr;
  void (*RenderFaceDownSnapshot)() = nullptr;
  void (*DrawBlankPanels)() = nullptr;
  // The menu panel.
  void (*BuildMenuScreen)(std::uint8_t Screen) = nullptr;
  void (*ShowMenuPanel)(bool Show) = nullptr;
  bool (*PanelHandleEvent)(const TInputEvent& Event) = nullptr;
  TOverlay (*PanelOverlay)(std::vector<TRectI>& Changed) = nullptr;
  std::string (*GetLabel1Caption)() = nullptr;
  void (*SetLabel1Caption)(const std::string& Caption) = nullptr;
  int (*Button1Tag)() = nullptr;
  void (*Button1Click)() = nullptr;
  // The menu screen on display is left by Esc or by closing the window
  // (menus/u_GlobalScreens.h, MenuScreenLeft).
  void (*MenuScreenLeft)(std::uint8_t Screen) = nullptr;
  void (*ApplyMenuFont)() = nullptr;
  void (*SetControlsCursor)(std::uint8_t Mode) = nullptr;
  // Called at the start of FormCreate, once the other modules are set up
  // (the menu handlers assigned to their controls).
  void (*AssignMenuHandlers)() = nullptr;
  // Tests: the name of each step of FormCreate and QuitGame as it starts.
  void (*TraceStep)(const char* Step) = nullptr;
};

extern TMainHooks MainHooks;
// Fills MainHooks with the game's real routines.
void InstallMainHooks();

struct TMainState {
  // The frame loop runs (Application.OnIdle is GameIdle).
  bool IdleInstalled = false;
  // The exit sequence has started; a second quit is ignored.
  bool QuitStarted = false;
  // The exit sequence has finished: the event loop ends.
  bool LoopEnded = false;
  // The frame-rate text is shown while the I key is held.
  bool ShowFps = false;
  // The form is shown and enabled (QuitGame hides it).
  bool FormShown = true;
  // The screen's cursor index last set.
  std::uint8_t ScreenCursor = 0;
  // FormCreate ran to its end.
  bool Created = false;
  // The per-user favourites file could not be read at start: while the list
  // stays empty, the exit leaves the file as it is.
  bool FavouritesUnread = false;
  // The start or the exit is running: the problems for the player wait for
  // its end, to be shown in one box.
  bool HoldPlayerBoxes = false;
};

extern TMainState MainState;
// Everything of the form back to its start values (tests); MainHooks too.
void ResetMainState();

// ---- Creation and shut-down ----
void InitSound();
void ApplyMenuFont();
void SetGameCursor(std::uint8_t Mode);
void FormCreate();
void FormCloseQuery();
void QuitGame();
// SAVED and HISCORE in the per-user folder, and the folder itself: the
// folders of the per-user path as the start-up makes them (failures ignored).
void MakeUserFolders(const std::string& AppDataFolder, const std::string& DataFolder);
// FavList from the per-user file, else from the data folder's copy. A file
// that cannot be read gives an empty list (MainState.FavouritesUnread), one
// that reads as garbage the names that read well; either is reported once,
// and the file is left as it is until the exit writes the list.
void ReadFavourites();

// ---- Frame loop ----
void GameIdle();

// ---- Game input ----
void SceneMouseMove(int X, int Y);
void SceneMouseDown(TMouseButton Button, int X, int Y);
void SceneMouseUp(TMouseButton Button, int X, int Y);
void HandleGameButtons();
void FormKeyDown(std::uint16_t Key, bool Shift);
void FormKeyUp(std::uint16_t Key, bool Shift);
// Typed text (Windows-1252) on the name-entry screens.
void FormKeyPress(const std::string& Text);
// The characters a name may hold: blank, digits, "-", the letters and the
// German umlauts and sharp s (Windows-1252).
bool NameCharAccepted(unsigned char C);

// ---- Pause, menu and play commands ----
void ToggleMenu(bool NameFirst);
void TogglePause();
void SwitchSounds(bool Run);
void StartReshuffle(bool Penalty);
void RequestHint();

// ---- Errors ----
// With the environment variable QUILLORY_NO_MESSAGE_BOX=1 no message box is
// shown: every message goes to standard error only (scripts and tests that
// must never wait on a box).
bool MessageBoxesOff();
// Reports a problem caught at a dispatch point: once to the problem list and
// standard error, and to the player in a message box when a display exists
// (at the end of the start or the exit while one of them runs).
void ReportGameError(const std::string& Where, const std::string& What);
// The problems for the player not yet shown (ReportToPlayer), in one message
// box that lists them; nothing without a display or with the boxes off.
void ShowPlayerProblems();
// Runs F and reports what it raises (EGameError, std::exception, anything).
template <class F>
bool Guarded(const char* Where, F&& Fn) {
  try {
    Fn();
    return true;
  } catch (const std::exception& e) {
    ReportGameError(Where, e.what());
  } catch (...) {
    ReportGameError(Where, "unknown error");
  }
  return false;
}

}  // namespace q
