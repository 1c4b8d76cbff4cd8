// The menu screens, their actions and their controls' handlers.
//
// FOR THE MAIN FORM (fill these at the form's creation, before the first menu):
//   1. MenuScreensHost: the form's routines the menus call. Each pointer left
//      empty does nothing (tests record through their own).
//        QuitGame        the exit sequence (screen 99, action 1); the menus
//                        touch nothing after it returns
//        ToggleMenu      open/close the menu (false closes it)
//        SetGameCursor   the cursor mode changed between 0 and not 0
//        SwitchSounds    sounds back on after a finished game (true)
//        SetIdle         false: the frame loop stops (Application.OnIdle
//                        removed), true: GameIdle is the idle handler again
//        Repaint         repaint the window now
//        RedrawPlayScreen  draw the whole play screen behind the menu again
//                        from the game's state (render/u_GraphixPlay.h)
//   2. InstallMenuHandlers(): assigns every handler below to MenuForm's
//      events and sets FillMenuScreenHook (MainHooks.AssignMenuHandlers).
//   3. Button1EnterKey(): the Enter key on the name-entry screen when
//      Button1's tag is not 0 (MainHooks.Button1Click); MenuScreenLeft() of
//      the screen on display when Esc closes the menu or the window is closed
//      with the menu open (MainHooks.MenuScreenLeft).
//
// Decisions built here:
// - The high-score table in use belongs to LayoutName only: starting a game
//   on another layout makes that layout's table the one in use before the
//   deal; browsing layouts on screen 2 changes only the table the menu shows,
//   and screens 1 and 2 read LayoutName's table again for display when the
//   menu shows another layout's.
// - Every handler that reads a list's selection checks there is one; without
//   one the current name stays (apply, next style, the previews, the music).
// - A mode above 17 from the option boxes is refused; the current mode stays.
// - Quitting from screen 99 calls QuitGame and returns at once.
// - A missing info file shows only the version line; a missing manual leaves
//   the box empty; a missing preview picture shows the preview background.
// - Printing (screen 11, action 2): a choice in the panel (print, save as
//   PDF, cancel: actions 3, 4, 5 of screen 11); the manual is laid out by the
//   rich-text layout into a PDF with cairo; printing hands it to "lp" (run
//   without a shell) when installed, else says so; saving writes it into the
//   per-user folder and shows where. The current folder never changes.
// - Errors raised by a loader inside a handler are reported (ReportProblem)
//   and the rest of the handler still runs.
// - A screen left any way but by an action that decides for it (Esc, the
//   panel's close button, the window closed, a button that leads to another
//   screen or closes the menu) keeps what its own exits keep and puts back
//   what it only previewed (MenuScreenLeft): a name typed on a name screen is
//   taken as a button of screen 1 takes it, favourites edited on screen 2 are
//   stored, a tile style previewed on screen 10 gives way to the style in
//   force. Apply makes the style it loaded the one in force.
// - After a finished game, a deal of "take and go back" (screen 2, action 2)
//   ends the finished game: the new deal waits paused behind the menu, the
//   play screen shows it at once, and closing the menu plays it.
// - Apply redraws the whole play screen behind the menu when it loaded a
//   tile set or a board or switched the language.
#pragma once

#include <cstdint>
#include <string>

namespace q {

class TControl;

struct TMenuScreensHost {
  void (*QuitGame)() = nullptr;
  void (*ToggleMenu)(bool NameFirst) = nullptr;
  void (*SetGameCursor)(std::uint8_t Mode) = nullptr;
  void (*SwitchSounds)(bool Run) = nullptr;
  void (*SetIdle)(bool On) = nullptr;
  void (*Repaint)() = nullptr;
  void (*RedrawPlayScreen)() = nullptr;
};
extern TMenuScreensHost MenuScreensHost;

// The content loaders the actions call: the real ones unless a test puts
// recording fakes in (ResetMenuScreensState puts the real ones back).
struct TMenuLoaders {
  void (*LoadTileSet)(const std::string& Name);
  void (*LoadBoard)(const std::string& Name);
  void (*LoadSounds)();
  void (*LoadMusic)(std::string Name);
  void (*LoadLayout)(const std::string& Name);
  void (*LoadLanguageTexts)(bool Splash);
  void (*SetDisplayMode)(std::uint16_t Width, std::uint16_t Height, bool Toggle);
  void (*BuildMenuScreen)(std::uint8_t Screen);
  TMenuLoaders();
};
extern TMenuLoaders MenuLoaders;

struct TMenuScreensState {
  // The exit sequence has been asked for by screen 99.
  bool QuitRequested = false;
  // The printing choice of screen 11 is shown.
  bool PrintChoiceShown = false;
  // The last PDF of the manual written (the per-user folder).
  std::string LastManualPdf;
  // Screen 10 shows a tile style that is not loaded (the next-style button
  // was used since the screen was filled or the settings applied).
  bool TileStylePreviewed = false;
};
extern TMenuScreensState MenuScreens;
void ResetMenuScreensState();

// ---- Screens (filled while a screen is built) ----
// The exit will not keep the game in progress: the start could not read the
// saved game, which stays on disk, and no game of the player's own has
// started since.
bool GameInProgressUnkept();
void FillMenuScreen(std::uint8_t Screen, std::uint8_t Phase);
void ShowInfoText();
void LoadManualText(const std::string& FileName);
// The volume label: Texts line 3, then round(Value / 2.55) and "%", or Texts
// line 28 for 0.
std::string VolumeCaption(int Value);
// Button3's caption on screen 10: Texts line 24 + Texts line 25 + TileStyle.
std::string TileStyleCaption();

// ---- Actions ----
void DoMenuAction(std::uint8_t Screen, std::uint8_t Action);

// ---- Controls ----
void Button1Click(TControl& Sender);
void Button1EnterKey();
void MenuPanelClose();
void ListBox1ListBoxClick(TControl& Sender);
void MenuListBoxClicked(std::uint8_t Screen, std::uint8_t Tag);
void CheckRadioBox1Click(TControl& Sender);
void MenuCheckBoxClicked(std::uint8_t Screen, std::uint8_t Tag);
void CheckRadioBox1MouseDown(TControl& Sender);
void Label1Click(TControl& Sender);
void HelpMouseEnter(TControl& Sender);
void HelpMouseLeave(TControl& Sender);
void Trackbar1Change(TControl& Sender);
bool CommitPlayerName(std::uint8_t Kind);
void StoreFavourites();
void EditFavourites(bool Add);
// Screen Screen is left without an action that decides for it (see the
// decisions above); the screen on display, before the next one is built or
// the menu closes. Doing it twice changes nothing.
void MenuScreenLeft(std::uint8_t Screen);

// The mode the option boxes of screen 2 show; GameMode when they name none
// (above 17, or timed and hidden faces both checked).
std::uint8_t ChosenGameMode();

void InstallMenuHandlers();

// ---- Printing the manual ----
// Lays the manual out on A4 pages into a PDF at Path; false (reported) on failure.
bool WriteManualPdf(const std::string& Path);
// The print system's client ("lp") when it is installed, else "".
std::string FindPrintClient();

}  // namespace q
