// The shared state of the game's front end: the game state and clock, the
// settings, the folders and the menu state. The game model, the renderer, the
// window and the menus all read and write it directly, so it sits below all of
// them and needs nothing but the platform layer.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Stream.h"

namespace q {

// Values of GameState.
constexpr std::uint8_t gsPlaying = 110;      // 'n'
constexpr std::uint8_t gsStarting = 120;     // 'x'
constexpr std::uint8_t gsReshuffling = 130;
constexpr std::uint8_t gsGameOver = 140;
constexpr std::uint8_t gsPaused = 199;

// A point in scene pixels.
struct TScenePoint {
  std::int32_t X = 0, Y = 0;
  bool operator==(const TScenePoint&) const = default;
};

struct TGlobalState {
  std::uint8_t GameState = 0;
  // Milliseconds; every time stamp of the game is a value of this clock.
  std::uint32_t GameClock = 0;

  // Settings.
  std::uint8_t Language = 0;  // 0 English, 1 German
  bool Fullscreen = false;
  bool SoundOn = false;
  bool MusicOn = false;
  std::uint8_t MusicVolume = 153;
  std::uint8_t CursorMode = 0;
  bool EffectsReduced = false;
  bool EffectsOff = false;
  bool SoundAvailable = false;

  // The per-user folder, always ending with a path separator.
  std::string UserFolder;

  // Menu state shared by the window and the menus.
  bool MenuOpen = false;
  std::uint8_t MenuScreen = 0;
  bool ResumeFromMenuPaused = false;
  bool MenuReady = false;
  bool NameEntryAllowed = false;
  bool NameEntryActive = false;
  std::uint8_t CommitKind = 0;

  // The last mouse position over the scene (the input handlers keep it).
  TScenePoint MousePos{};

  // Language texts, addressed by zero-based line number.
  TStringList Texts;

  // Read once at start: the system's version class (-1 on this platform)
  // and the display's bits per pixel.
  std::int8_t WinVersionCode = -1;
  std::uint16_t ColorBits = 0;
  // The window mode gives the window its border back; the desktop can show
  // the game's 800 x 600.
  bool WindowedBorder = true;
  bool FullscreenCapable = false;

  // The asset names of the data folder: music, boards, tile sets and layouts
  // in four consecutive ranges, each sorted by itself, ending at these
  // indices (exclusive).
  TStringList AssetNames;
  int MusicEnd = 0, BoardsEnd = 0, TileSetsEnd = 0, LayoutsEnd = 0;

  // The player's favourite layouts, kept sorted without regard to case.
  TStringList FavList;
  bool FavouritesChanged = false;
  // Help texts are shown while the mouse is over a menu control.
  bool ShowHelp = false;
};

extern TGlobalState Global;

inline std::uint8_t& GameState = Global.GameState;
inline std::uint32_t& GameClock = Global.GameClock;
inline std::uint8_t& Language = Global.Language;
inline bool& Fullscreen = Global.Fullscreen;
inline bool& SoundOn = Global.SoundOn;
inline bool& MusicOn = Global.MusicOn;
inline std::uint8_t& MusicVolume = Global.MusicVolume;
inline std::uint8_t& CursorMode = Global.CursorMode;
inline bool& EffectsReduced = Global.EffectsReduced;
inline bool& EffectsOff = Global.EffectsOff;
inline bool& SoundAvailable = Global.SoundAvailable;
inline std::string& UserFolder = Global.UserFolder;
inline bool& MenuOpen = Global.MenuOpen;
inline std::uint8_t& MenuScreen = Global.MenuScreen;
inline bool& ResumeFromMenuPaused = Global.ResumeFromMenuPaused;
inline bool& MenuReady = Global.MenuReady;
inline bool& NameEntryAllowed = Global.NameEntryAllowed;
inline bool& NameEntryActive = Global.NameEntryActive;
inline std::uint8_t& CommitKind = Global.CommitKind;
inline TStringList& Texts = Global.Texts;
inline TScenePoint& MousePos = Global.MousePos;
inline std::int8_t& WinVersionCode = Global.WinVersionCode;
inline std::uint16_t& ColorBits = Global.ColorBits;
inline bool& WindowedBorder = Global.WindowedBorder;
inline bool& FullscreenCapable = Global.FullscreenCapable;
inline TStringList& AssetNames = Global.AssetNames;
inline int& MusicEnd = Global.MusicEnd;
inline int& BoardsEnd = Global.BoardsEnd;
inline int& TileSetsEnd = Global.TileSetsEnd;
inline int& LayoutsEnd = Global.LayoutsEnd;
inline TStringList& FavList = Global.FavList;
inline bool& FavouritesChanged = Global.FavouritesChanged;
inline bool& ShowHelp = Global.ShowHelp;

inline void ResetGlobalState() { Global = TGlobalState{}; }

}  // namespace q
