#include "app/MainUnit.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "app/u_CheckSystem2D.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "game/u_MahJonggPictures.h"
#include "game/u_MahJonggSounds.h"
#include "game/u_MahJonggView.h"
#include "game/GeometryRecord.h"
#include "menus/u_Global.h"
#include "menus/u_GlobalDisplay.h"
#include "menus/u_GlobalScreens.h"
#include "menus/u_GlobalState.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/FileSys.h"
#include "platform/Report.h"
#include "render/u_Graphix.h"
#include "services/u_Encrypt.h"
#include "services/u_HiTimer.h"
#include "services/u_KQSound.h"

namespace q {

TMainHooks MainHooks;
TMainState MainState;

void ResetMainState() {
  MainState = TMainState{};
  MainHooks = TMainHooks{};
}

namespace {

// Calls a hook when it is set.
template <class... P, class... A>
void Call(void (*Fn)(P...), A&&... Args) {
  if (Fn) Fn(std::forward<A>(Args)...);
}

// Called with a step's name before the step runs, so the last name seen tells where a failure
// happened.
void Trace(const char* Step) {
  if (MainHooks.TraceStep) MainHooks.TraceStep(Step);
}

// One step of the start or the exit, on its own: a failure is reported once
// and the next step runs.
template <class F>
void Step(const char* Name, const char* Where, F&& Fn) {
  if (Name) Trace(Name);
  Guarded(Where, std::forward<F>(Fn));
}

constexpr std::uint16_t KeyH = 72, KeyI = 73, KeyP = 80, KeyS = 83;

// Tile numbers start at 1; 0 stands for no tile in the selection and hint fields.
bool ValidTileNumber(std::uint32_t T) { return T >= 1 && T <= TileCount; }

// Two tiles match under the current rule.
bool TilesMatch(std::uint32_t A, std::uint32_t B) {
  if (!ValidTileNumber(A) || !ValidTileNumber(B)) return false;
  const int ga = Tiles[static_cast<long>(A)].MatchGroup, gb = Tiles[static_cast<long>(B)].MatchGroup;
  // With the sum of ten, group 3 matches 7 and group 5 matches 5. Under the plain rule a tile also
  // matches itself, so a caller that needs two tiles must compare their numbers too.
  return SumOfTen ? ga + gb == 10 : ga == gb;
}

// A free tile whose group has no other free tile (normal rule), or no pair
// (sum of ten, where FreeCount holds pair counts).
bool HasNoFreePartner(std::uint32_t T) {
  // T is used as an index without a range check, so the caller must have validated it.
  const int g = Tiles[static_cast<long>(T)].MatchGroup;
  return SumOfTen ? FreeCount(g) == 0 : FreeCount(g) <= 1;
}

std::string Label1Caption() { return MainHooks.GetLabel1Caption ? MainHooks.GetLabel1Caption() : std::string(); }
void SetLabel1Caption(const std::string& C) { Call(MainHooks.SetLabel1Caption, C); }

void SetScreenCursor(std::uint8_t Mode) {
  // The mode is remembered so that frames can call this repeatedly and the display is told just of
  // changes.
  if (MainState.ScreenCursor == Mode) return;
  MainState.ScreenCursor = Mode;
  if (IDisplay* d = Display()) d->SetCursor(Mode);
}

// One cursor picture of the data folder into the display's table.
void LoadCursorPicture(int Index, const char* File, bool UseAlpha, bool ColorKey) {
  Guarded("loading a cursor", [&] {
    TBitmapRef pic;
    LoadImage(File, pic, UseAlpha, ColorKey);
    // Without a display, or when no picture came back, the table entry is left as it was.
    if (IDisplay* d = Display(); d && pic) d->SetCursorPicture(Index, *pic, 0, 0);
  });
}

void LoadWindowIcon() {
  Guarded("loading the window icon", [&] {
    TBitmapRef pic;
    LoadImage("Graphics\\Icon.KQB", pic, true, false);
    if (IDisplay* d = Display(); d && pic) d->SetWindowIcon(*pic);
  });
}

// BoardSnapshot BoardArea.Right x Bottom with the board at -Left, -Top.
void MakeBoardSnapshot() {
  // A set hook replaces the drawing below entirely.
  if (MainHooks.RenderBoardSnapshot) {
    MainHooks.RenderBoardSnapshot();
    return;
  }
  if (!BoardSnapshot) BoardSnapshot = std::make_unique<TBitmap32>();
  BoardSnapshot->SetSize(Geometry.BoardArea.Right, Geometry.BoardArea.Bottom);
  RenderBoard(*BoardSnapshot, static_cast<std::int16_t>(-Geometry.BoardArea.Left),
              static_cast<std::int16_t>(-Geometry.BoardArea.Top));
}

}  // namespace

// ---------------------------------------------------------------- errors

bool MessageBoxesOff() {
  const char* v = std::getenv("QUILLORY_NO_MESSAGE_BOX");
  // Just the exact value 1 turns the boxes off; an unset variable or other text leaves them on.
  return v && std::string(v) == "1";
}

void ReportGameError(const std::string& Where, const std::string& What) {
  // The box carries the game's name in its title, standard error in the
  // report's prefix: the text itself names it nowhere.
  ReportToPlayer("An error occurred while " + Where + ": " + What);
  if (!MainState.HoldPlayerBoxes) ShowPlayerProblems();
}

void ShowPlayerProblems() {
  const std::vector<std::string> problems = TakePlayerProblems();
  if (problems.empty()) return;
  IDisplay* d = Display();
  if (!d || MessageBoxesOff()) return;
  std::string text;
  for (const std::string& p : problems) text += (text.empty() ? "" : "\n\n") + p;
  try {
    d->ShowErrorBox("Quillory", text);
  } catch (...) {
    // The box itself failed: the messages are on standard error already.
  }
}

// ---------------------------------------------------------------- creation

void InitSound() {
  SoundAvailable = SoundDevicePresent();
  MusicChannel = -1;
  // Sound needs both a device and a library start that returns 0; otherwise effects and music are
  // switched off below.
  if (SoundAvailable && StartSoundLibrary(22050, 16, 0) != 0) SoundAvailable = false;
  SoundOn = SoundAvailable;
  MusicOn = SoundAvailable;
  MusicVolume = 153;
}

void ApplyMenuFont() { Call(MainHooks.ApplyMenuFont); }

// The screen cursor is skipped when unchanged, but the controls' hook is called either way.
void SetGameCursor(std::uint8_t Mode) {
  SetScreenCursor(Mode);
  Call(MainHooks.SetControlsCursor, Mode);
}

void MakeUserFolders(const std::string& AppDataFolder, const std::string& DataFolder) {
  // A single-level create: the folder above must exist; failures are ignored.
  auto make = [](const std::string& Parent, const std::string& Dir) {
    try {
      // The test of the parent keeps ForceDirectories from building a longer chain than the one
      // level wanted.
      if (!DirectoryExists(Dir) && DirectoryExists(Parent)) ForceDirectories(Dir);
    } catch (...) {
    }
  };
  // With no application data folder the user's files go below the data folder instead.
  if (AppDataFolder.empty()) {
    UserFolder = DataFolder + "\\";
    make(DataFolder, DataFolder + "\\SAVED");
    make(DataFolder, DataFolder + "\\HISCORE");
    return;
  }
  // The base folder itself ($XDG_DATA_HOME or ~/.local/share) is made when
  // it is missing, as a fresh account has none yet.
  try {
    if (!DirectoryExists(AppDataFolder)) ForceDirectories(AppDataFolder);
  } catch (...) {
  }
  const std::string kiru = AppDataFolder + "\\Kiru", base = kiru + "\\Quillory";
  // Each call needs the folder made by an earlier one, so the order runs from the outside in.
  make(AppDataFolder, kiru);
  make(kiru, base);
  make(base, base + "\\SAVED");
  make(base, base + "\\HISCORE");
  // Ends in a separator because file names are appended to it directly. It is set even when a
  // folder could not be made.
  UserFolder = base + "\\";
}

void ReadFavourites() {
  FavList.clear();
  MainState.FavouritesUnread = false;
  const std::string own = UserFolder + "FavList.lst";
  const std::string file = FileExists(own) ? own : FileExists("FavList.lst") ? "FavList.lst" : "";
  std::string cutLine;
  bool cut = false;
  if (!file.empty()) {
    try {
      const std::unique_ptr<TMemoryStream> data = LoadScrambledFile(file, sdUnscramble, ScrambleKey);
      const std::vector<std::uint8_t>& b = data->Bytes;
      SplitLines(b.data(), b.size(), FavList);
      // Every line is written with its line end: a text that ends without
      // one was cut short, and its last line is kept only when it names an
      // installed layout (else "Fortress" cut to "For" would be a favourite).
      const std::size_t end = static_cast<std::size_t>(std::find(b.begin(), b.end(), 0) - b.begin());
      cut = end > 0 && b[end - 1] != '\r' && b[end - 1] != '\n';
      if (cut && !FavList.empty() &&
          !(IsPlainAssetName(FavList.back()) && FileExists(LayoutFileName(FavList.back())))) {
        cutLine = FavList.back();
        FavList.pop_back();
      }
    } catch (const EGameError& e) {
      FavList.clear();
      MainState.FavouritesUnread = file == own;
      ReportProblem("The favourites file \"" + ShownPath(file) + "\" could not be read (" + e.what() +
                    "); the list starts empty, and the file is kept as it is");
    }
  }
  // A damaged or foreign file reads as garbage: only names a layout could
  // have are favourites (the next exit writes the list without the rest).
  const std::size_t before = FavList.size();
  std::erase_if(FavList, [](const std::string& n) { return n.size() > 255 || !IsPlainAssetName(n); });
  if (FavList.size() != before)
    ReportProblem("The favourites file is damaged: " + std::to_string(before - FavList.size()) +
                  (before - FavList.size() == 1 ? " line that names no layout was left out"
                                                : " lines that name no layout were left out"));
  if (cut)
    ReportProblem("The favourites file \"" + ShownPath(file) + "\" is damaged: it is cut short" +
                  (cutLine.empty() ? std::string() : "; its last line \"" + EscapedText(cutLine) + "\" was left out"));
  SortNamesNoCase(FavList);
}

namespace {

// A deal is on the board: a layout with every tile given a face (present or
// removed).
bool DealOnBoard() {
  if (TileCount == 0) return false;
  for (int i = 1; i <= TileCount; ++i)
    if (Tiles[i].Face == 0) return false;
  return true;
}

}  // namespace

void FormCreate() {
  // Each step runs on its own, as the exit's do: a failure is reported once
  // and the start goes on with what was set up. Whatever fails, the frame
  // loop runs and the first menu opens, so the player can always play,
  // choose again in the menus, or quit.
  // What the start meets for the player is shown in one box at its end (and
  // by the frame loop, should the start end early).
  struct THold {
    THold() { MainState.HoldPlayerBoxes = true; }
    ~THold() { MainState.HoldPlayerBoxes = false; }
  } hold;
  Step(nullptr, "setting up the menu", [] { Call(MainHooks.AssignMenuHandlers); });
  MahJonggView.LoadSounds = [] { LoadSounds(); };
  Step("InitSound", "starting the sound", [] { InitSound(); });
  Step("HiTimer.Init", "starting the frame timer", [] { HiTimer.Init(); });
  Step("ApplyMenuFont", "setting the menu font", [] { ApplyMenuFont(); });
  Step("Cursors", "loading the cursors", [] {
    LoadCursorPicture(1, "Cursors\\Cursor1.KQB", false, true);
    LoadCursorPicture(2, "Cursors\\Cursor2.KQB", true, false);
    LoadWindowIcon();
  });
  WindowedBorder = true;
  Step("DisplayModeExists", "checking the display modes",
       [] { FullscreenCapable = DisplayModeExists(FormClientWidth, FormClientHeight); });
  CursorMode = (WinVersionCode >= 6 && ColorBits >= 16) ? 2 : 1;
  if (!FullscreenCapable) Fullscreen = false;
  GameClock = 255;
  EffectsReduced = false;
  EffectsOff = false;
  Step("InitGameDefaults", "setting the game's defaults", [] { InitGameDefaults(); });
  Step("LoadGameConfig", "reading the settings (GAME.CFG)", [] { LoadGameConfig(); });
  Step(nullptr, "choosing the best-score category", [] { UpdateScoreCategory(); });
  if (EffectsOff) EffectsReduced = true;
  Step("SetGameCursor", "setting the cursor", [] { SetGameCursor(CursorMode); });
  Step("LoadLanguageTexts", "reading the game texts", [] { LoadLanguageTexts(false); });
  AssetNames.clear();
  Step("FavList", "reading the favourites", [] { ReadFavourites(); });
  Step("LoadLayout", "loading the layout", [] { LoadLayout(LayoutName); });
  Step("LoadTileSet", "loading the tile set", [] { LoadTileSet(TileSetName); });
  Step("LoadBoard", "loading the board", [] { LoadBoard(BoardName); });
  Step("LoadSounds", "loading the sounds", [] { LoadSounds(); });
  if (MusicVolume > 0) Step("LoadMusic", "loading the music", [] { LoadMusic(MusicName); });
  Step("BuildAssetLists", "listing the layouts, tile sets, boards and music", [] { BuildAssetLists(); });
  Step("NewGame", "dealing a new game", [] { NewGame(); });
  Step("InitGraphics", "preparing the pictures", [] { InitGraphics(); });
  if (Fullscreen) Step("SetDisplayMode", "switching to full screen", [] { SetDisplayMode(0, 0, false); });
  Step("LoadGame", "loading the saved game", [] { LoadGame(); });
  Step("BoardSnapshot", "drawing the board", [] { MakeBoardSnapshot(); });
  GameState = gsStarting;
  NameEntry = PlayerName;
  if (MusicOn)
    Step("PlayStream", "starting the music", [] {
      PlayStream(MusicChannel, MusicStreamHandle);
      SetChannelVolume(MusicChannel, MusicVolume);
    });
  Step("HiTimer.Update", "reading the frame timer", [] { HiTimer.Update(); });
  Trace("OnIdle");
  MainState.IdleInstalled = true;
  Step("ToggleMenu", "opening the menu", [] { ToggleMenu(TrimName(PlayerName).empty()); });
  Trace("Created");
  MainState.Created = true;
  MainState.HoldPlayerBoxes = false;
  ShowPlayerProblems();
}

// ---------------------------------------------------------------- shut-down

void FormCloseQuery() {
  if (MainState.QuitStarted) return;
  Guarded("leaving the menu", [] {
    if (MenuOpen) Call(MainHooks.MenuScreenLeft, MenuScreen);
  });
  NameEntry = CutName(TrimName(NameEntry));
  if (!NameEntry.empty()) PlayerName = NameEntry;
  QuitGame();
}

void QuitGame() {
  if (MainState.QuitStarted) return;
  MainState.QuitStarted = true;
  // Each step runs on its own: a failure is reported and the next step runs.
  // What the exit meets for the player is shown in one box, while the
  // window is still there.
  MainState.HoldPlayerBoxes = true;
  Step("OnIdle", "stopping the frame loop", [] { MainState.IdleInstalled = false; });
  Step("WriteFirstIntConfig", "writing the start settings (FIRSTINT.CFG)", [] { WriteFirstIntConfig(); });
  Step("FavList", "writing the favourites", [] {
    // An empty list deletes the file, unless the file could not be read at
    // start: then it is kept until there is a list to write over it.
    if (!FavList.empty())
      SaveScrambledLines(UserFolder + "FavList.lst", sdScramble, FavList, ScrambleKey);
    else if (!MainState.FavouritesUnread && FileExists(UserFolder + "FavList.lst"))
      DeleteFile(UserFolder + "FavList.lst");
  });
  Step("SaveGame", "saving the game in progress", [] {
    // The saved game on disk is neither written over nor deleted while the
    // start has not settled it (it could not be read, or the start stopped
    // before it), nor when there is no deal to save; a game in progress left
    // unsaved so is reported.
    if (!DealOnBoard()) return;
    if (!MahJongg.SavedGameSettled) {
      // The same rule as the quit question's (menus/u_GlobalScreens.h).
      if (GameInProgressUnkept())
        ReportToPlayer("The game in progress is not saved: the saved game \"" + ShownPath(SaveGameWriteName()) +
                       "\", which the start could not resume, is kept as it is");
      return;
    }
    if (GameState != gsGameOver)
      SaveGame();
    else if (FileExists(SaveGameWriteName()))
      DeleteFile(SaveGameWriteName());
  });
  Step("SaveGameConfig", "writing the settings (GAME.CFG)", [] { SaveGameConfig(); });
  Step("SaveUnsavedHiScores", "writing the best scores", [] { SaveUnsavedHiScores(); });
  Step("SetDisplayMode", "leaving full screen", [] {
    if (Fullscreen) SetDisplayMode(0, 0, true);
  });
  MainState.HoldPlayerBoxes = false;
  ShowPlayerProblems();
  Step("HideForm", "hiding the window", [] {
    MainState.FormShown = false;
    if (IDisplay* d = Display()) d->HideMainWindow();
  });
  Step("FreeSounds", "closing the sound", [] {
    for (int i = 1; i <= SoundSlotCount; ++i)
      if (SampleHandles[i] != 0) {
        FreeSample(SampleHandles[i]);
        SampleHandles[i] = 0;
      }
    CloseStream(MusicStreamHandle);
    MusicStreamHandle = 0;
    StopSoundLibrary();
    MusicData.Clear();
  });
  Step("FreeLists", "freeing the lists", [] {
    Texts.clear();
    AssetNames.clear();
    FavList.clear();
  });
  Step("FreeGraphics", "freeing the pictures", [] { FreeGraphics(); });
  Step("FreeHiTimer", "freeing the frame timer", [] { ResetHiTimer(); });
  Step("SetGameCursor", "restoring the cursor", [] { SetGameCursor(0); });
  Trace("Terminate");
  MainState.LoopEnded = true;
}

// ---------------------------------------------------------------- frame loop

void GameIdle() {
  if (!RenderState.BoardDrawn) Call(MainHooks.RenderBoardToScene);
  switch (GameState) {
    case gsPlaying: {
      StepShownScore();
      UpdateHoverTile();
      if (AutoHints) IdleHintTick();
      if (PartnerWarning) CheckSelectionPartner();
      Call(MainHooks.RedrawDirtyTiles);
      Call(MainHooks.UpdateStatusDisplay);
      Call(MainHooks.UpdateFacePanels);
      Call(MainHooks.DrawButtons);
      if (SpeedMatchTile != 0) Call(MainHooks.DrawBonusPopup);
      if (ShufflesLeft != RenderState.CachedShuffles) Call(MainHooks.DrawShuffleIcons);
      if (HintsLeft != RenderState.CachedHints) Call(MainHooks.DrawHintIcons);
      if (MainState.ShowFps) Call(MainHooks.DrawFps, true);
      HandleGameButtons();
      // The end of the layout: only while play still runs, so a button of
      // this frame that paused, opened the menu or reshuffled is not followed
      // by a second reshuffle.
      // Without a layout (none could be loaded) there is nothing to end.
      if (GameState == gsPlaying && TileCount > 0 && RemoveStartTime + 255u < GameClock && MovesAvailable == 0) {
        if (TilesLeft == 0) {
          GameOver(false);
        } else {
          ShownScore = Score;
          StartReshuffle(false);
        }
      }
      break;
    }
    case gsPaused:
      if (MenuOpen) {
        SetScreenCursor(CursorMode);
      } else {
        if (!EffectsOff) Call(MainHooks.DrawPauseMessage);
        HandleGameButtons();
        Call(MainHooks.DrawButtons);
      }
      break;
    case gsReshuffling:
      Call(MainHooks.ShuffleTransitionTick);
      StepShownScore();
      Call(MainHooks.UpdateStatusDisplay);
      break;
    case gsStarting:
      Call(MainHooks.StartFadeTick);
      break;
    case gsGameOver:
      SetScreenCursor(CursorMode);
      if (NewHighScore && !EffectsOff) Call(MainHooks.DrawGameOverMessage);
      if (GameOverTime + 5000u < GameClock) {
        Call(MainHooks.DrawGameOverBanner);
        GameOverTime = BannerShownTime;
        PlayGameSound(ssButton);
      }
      HandleGameButtons();
      Call(MainHooks.DrawButtons);
      StepShownScore();
      Call(MainHooks.UpdateStatusDisplay);
      break;
    default:
      break;
  }
  if (NameEntryAllowed) {
    const std::string caption = Label1Caption();
    const bool caret = !caption.empty() && caption.back() == '_';
    if (MenuOpen && NameEntryActive && (GameClock / 300) % 2 == 0) {
      if (!caret) SetLabel1Caption(NameEntry + "_");
    } else if (caret) {
      SetLabel1Caption(NameEntry);
    }
  }
  HiTimer.Update();
  GameClock += FrameClockStep(HiTimer.Elapsed());
}

// ---------------------------------------------------------------- input

void SceneMouseMove(int X, int Y) { MousePos = {X, Y}; }

// Button and position are not used: the tile is the HoverTile of the last frame. The press also
// stays in MouseDown, where HandleGameButtons finds it in the next frame.
void SceneMouseDown(TMouseButton, int, int) {
  MouseDown = true;
  TSelectionState& s = SelectionState;
  const std::uint32_t t = s.HoverTile;
  if (GameState == gsPlaying && t > 0) {
    if (!ValidTileNumber(t)) return;
    // A blocked tile gives the error sound and leaves selection and hint alone.
    if (!Tiles[static_cast<long>(t)].Free) {
      PlayGameSound(ssError);
      return;
    }
    if (s.PartnerWarned) {
      if (s.HintTile != 0 && s.HintPartner != 0 && (t == s.HintTile || t == s.HintPartner)) {
        RenderState.RedrawSelected = s.SelectedTile;
        // The other hinted tile becomes the selection, so the code below pairs it with the click.
        // With hint 12 and 30, a click on 12 selects 30, and 12 becomes SecondTile.
        s.SelectedTile = t == s.HintTile ? s.HintPartner : s.HintTile;
      } else if (s.HintTile != 0 && s.HintPartner == 0) {
        // A click on a lone hint tile turns the hint into the selection and ends here, without
        // trying a match.
        if (t == s.HintTile) {
          PlayGameSound(ssClack);
          RenderState.RedrawSelected = s.SelectedTile;
          s.HintTile = 0;
          s.SelectedTile = static_cast<std::uint16_t>(t);
          s.PartnerWarned = false;
          return;
        }
        // A tile that matches the lone hint completes the pair: the hint is selected and the
        // clicked tile becomes SecondTile further down.
        if (TilesMatch(t, s.HintTile)) {
          RenderState.RedrawSelected = s.SelectedTile;
          s.HintPartner = static_cast<std::uint16_t>(t);
          s.SelectedTile = s.HintTile;
        }
      }
    }
    // The same pairing without a warning: with hint 12 alone and nothing selected, a click on a
    // matching 30 gives the pair 12 and 30. It does not apply while a different tile is selected.
    if (s.HintTile != 0 && s.HintPartner == 0 && t != s.HintTile && TilesMatch(t, s.HintTile) &&
        (s.SelectedTile == 0 || t == s.SelectedTile)) {
      RenderState.RedrawSelected = s.SelectedTile;
      s.SelectedTile = s.HintTile;
      s.SecondTile = static_cast<std::uint16_t>(t);
    }
    s.LastActionTime = GameClock;
    s.PartnerWarned = false;
    // With this option on, a tile that cannot be paired now is refused before it becomes part of
    // the selection.
    if (ShowPartners && HasNoFreePartner(t)) {
      PlayGameSound(ssError);
      return;
    }
    if (s.SelectedTile > 0) {
      // A second click on the selected tile deselects it, provided no hint is shown.
      if (t == s.SelectedTile && s.HintTile == 0) {
        PlayGameSound(ssClack);
        RenderState.RedrawSelected = s.SelectedTile;
        s.SelectedTile = 0;
        return;
      }
      // The selected tile was clicked again and matches the hint: the hint takes the first place,
      // so the click can serve as the second.
      if (t == s.SelectedTile && s.HintTile != 0 && TilesMatch(s.HintTile, s.SelectedTile)) {
        RenderState.RedrawSelected = s.SelectedTile;
        s.SelectedTile = s.HintTile;
      }
      // The hint's numbers are copied before they are cleared, as they would be lost for the
      // redraw otherwise.
      RenderState.RedrawHintPair[1] = s.HintTile;
      RenderState.RedrawHintPair[2] = s.HintPartner;
      s.HintTile = 0;
      s.HintPartner = 0;
      s.SecondTile = static_cast<std::uint16_t>(t);
      TrySelectionMatch();
      return;
    }
    RenderState.RedrawSelected = 0;
    s.SelectedTile = static_cast<std::uint16_t>(t);
    // A click that completes a hinted pair makes no clack here.
    if (!(t == s.HintPartner || (t == s.HintTile && s.HintPartner != 0))) PlayGameSound(ssClack);
    // When both hint tiles are known, one click on either is enough to try the pair.
    if (s.HintTile != 0 && s.HintPartner != 0 && (t == s.HintTile || t == s.HintPartner)) {
      s.SelectedTile = s.HintTile;
      s.SecondTile = s.HintPartner;
      TrySelectionMatch();
    } else if (t == s.HintTile && s.HintPartner == 0) {
      RenderState.RedrawHintPair[1] = s.HintTile;
      RenderState.RedrawHintPair[2] = s.HintPartner;
      // A lone hint tile that was clicked stays selected and stops being a hint.
      s.HintTile = 0;
    } else if (t == s.HintPartner && s.HintTile == 0) {
      s.HintPartner = 0;
    } else {
      RenderState.RedrawHintPair[1] = s.HintTile;
      RenderState.RedrawHintPair[2] = s.HintPartner;
      // A click on some other tile drops the whole hint.
      s.HintTile = 0;
      s.HintPartner = 0;
    }
    return;
  }
  // The click opens the menu; one beside a menu that is already open (its
  // panel did not take it) must not close it again.
  if (GameState == gsGameOver && GameOverTime == BannerShownTime && !MenuOpen) {
    const TRect16& c = Geometry.ClipRect;
    // MousePos already holds this click's position, since DispatchEvent stores it first. A click
    // exactly on the border does not count.
    if (MousePos.X > c.Left && MousePos.Y > c.Top && MousePos.X < c.Right && MousePos.Y < c.Bottom)
      ToggleMenu(false);
  }
}

// Clears both flags so that the next press can trigger a button again. The event queue runs a
// frame between press and release, so a short tap is not missed.
void SceneMouseUp(TMouseButton, int, int) {
  MouseDown = false;
  ClickHandled = false;
}

// Tests the pointer against the five rectangles, edges included, and runs a button's command once
// per press.
void HandleGameButtons() {
  HoverButton = 0;
  for (int i = 1; i <= 5; ++i) {
    const TRect16& r = Geometry.ButtonRects[i];
    if (!(MousePos.X >= r.Left && MousePos.X <= r.Right && MousePos.Y >= r.Top && MousePos.Y <= r.Bottom)) continue;
    HoverButton = static_cast<std::uint8_t>(i);
    if (MouseDown && !ClickHandled) {
      // Claimed before the command runs, so a button that is held down does not fire again in the
      // next frame.
      ClickHandled = true;
      bool guard = false;
      switch (i) {
        case 1: guard = GameState == gsPlaying && ShufflesLeft > 0; break;
        case 2: guard = GameState == gsPlaying && HintsLeft > 0; break;
        case 3: guard = GameState == gsPlaying; break;
        case 4: guard = !MenuOpen && (GameState == gsPlaying || GameState == gsPaused); break;
        // The last button just opens the menu; ToggleMenu would close one that is already open.
        default: guard = !MenuOpen; break;
      }
      if (!guard) {
        // A refused click is forgotten completely. A button that becomes usable while the mouse is
        // still held does not fire.
        MouseDown = false;
        ClickHandled = false;
      } else {
        switch (i) {
          case 1: StartReshuffle(true); break;
          case 2: RequestHint(); break;
          case 3: TakeBack(); break;
          case 4: TogglePause(); break;
          default: ToggleMenu(false); break;
        }
      }
    }
    RenderState.ButtonRedraw[i] = true;
  }
}

bool NameCharAccepted(unsigned char C) {
  if (C == ' ' || C == '-') return true;
  if (C >= '0' && C <= '9') return true;
  if ((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z')) return true;
  switch (C) {
    // One byte stands for one letter, in the codes that Latin-1 and Windows-1252 share.
    case 0xC4: case 0xD6: case 0xDC: case 0xE4: case 0xF6: case 0xFC: case 0xDF: return true;  // ÄÖÜäöüß
    default: return false;
  }
}

namespace {
bool TypingName() { return MenuOpen && NameEntryAllowed && NameEntryActive; }
void NameEntryChanged() {
  // Characters beyond the limit are cut off again, with a sound, before the label is rewritten.
  if (NameEntry.size() > MaxNameEntryLength) {
    PlayGameSound(ssButton);
    NameEntry.resize(MaxNameEntryLength);
  }
  SetLabel1Caption(NameEntry);
}
}  // namespace

void FormKeyDown(std::uint16_t Key, bool) {
  if (GameState == gsPlaying) {
    switch (Key) {
      case KeyH:
        if (HintsLeft > 0) RequestHint();
        break;
      case KeyI: MainState.ShowFps = true; break;
      case KeyS:
        if (ShufflesLeft > 0) StartReshuffle(true);
        break;
      case VK_BACK: TakeBack(); break;
      default: break;
    }
  } else if (TypingName()) {
    if (Key == VK_RETURN) {
      if (MenuScreen == 98) {
        const std::string n = TrimName(NameEntry);
        PlayerName = n.empty() ? DefaultPlayerName : n;
        NameEntryActive = false;
        if (MainHooks.Button1Tag && MainHooks.Button1Tag() != 0)
          Call(MainHooks.Button1Click);
        else
          ToggleMenu(false);
        return;
      }
      const std::string n = TrimName(NameEntry);
      if (n.empty()) return;
      PlayerName = n;
      NameEntryActive = false;
    }
    if (Key == VK_BACK && !NameEntry.empty()) NameEntry.pop_back();
    // Characters come as typed text (FormKeyPress).
    NameEntryChanged();
  }
  if (Key == VK_ESCAPE && !(MenuOpen && MenuScreen == 98)) {
    if (MenuOpen) Call(MainHooks.MenuScreenLeft, MenuScreen);
    ToggleMenu(false);
  }
  if (Key == KeyP && !MenuOpen && (GameState == gsPlaying || GameState == gsPaused)) TogglePause();
}

void FormKeyUp(std::uint16_t Key, bool) {
  if (Key == KeyI) {
    MainState.ShowFps = false;
    // Frames call the hook just with true, so the display has to be taken away here.
    Call(MainHooks.DrawFps, false);
  }
}

void FormKeyPress(const std::string& Text) {
  if (GameState == gsPlaying || !TypingName()) return;
  for (unsigned char c : Text) {
    if (!NameCharAccepted(c)) continue;
    NameEntry.push_back(static_cast<char>(c));
    // Called per character, so a long text is cut at the limit as it arrives.
    NameEntryChanged();
  }
}

// ---------------------------------------------------------------- commands

void ToggleMenu(bool NameFirst) {
  if (!MenuOpen) {
    MenuOpen = true;
    // Must be read before GameState is overwritten below; it decides whether closing the menu
    // resumes play.
    ResumeFromMenuPaused = GameState == gsPaused;
    MenuScreen = NameFirst ? 98 : 1;
    if (GameState != gsGameOver) {
      // Forces TogglePause into its pausing branch, whatever the state was, including a pause
      // already running.
      GameState = gsPlaying;
      TogglePause();
      HoverButton = 0;
    } else {
      SwitchSounds(false);
    }
    Call(MainHooks.DrawButtons);
    Call(MainHooks.BuildMenuScreen, MenuScreen);
    Call(MainHooks.ShowMenuPanel, true);
    if (IDisplay* d = Display()) d->SetTextInput(true);
  } else {
    MenuOpen = false;
    Call(MainHooks.ShowMenuPanel, false);
    if (IDisplay* d = Display()) d->SetTextInput(false);
    if (GameState != gsGameOver) {
      // A game that the player had paused before opening the menu stays paused; just its board is
      // drawn again.
      if (ResumeFromMenuPaused)
        Call(MainHooks.DrawPausedBoard);
      else
        TogglePause();
    }
    // Left set, it would keep the next pause from recording its start time.
    ResumeFromMenuPaused = false;
  }
}

// Pausing notes the time and draws the paused board. Resuming moves the stored times forward by
// the length of the pause and draws the scene again.
void TogglePause() {
  if (GameState == gsPlaying) {
    SwitchSounds(false);
    GameState = gsPaused;
    // When the menu opens over a pause, the earlier start is kept, so the whole break is counted.
    if (!ResumeFromMenuPaused) PauseStartTime = GameClock;
    if (ShownScore != Score) {
      // Paused frames do not step the shown score, so it jumps to its final value now.
      ShownScore = Score;
      Call(MainHooks.UpdateStatusDisplay);
    }
    SelectionState.HoverTile = 0;
    Call(MainHooks.DrawPausedBoard);
    Call(MainHooks.UpdateFacePanels);
  } else {
    SwitchSounds(true);
    GameState = gsPlaying;
    // Paused at 10000 and resumed at 14000 gives 4000: a limit at 60000 moves to 64000, and 50000
    // remain as before.
    const std::uint32_t d = GameClock - PauseStartTime;
    GameStartTime += d;
    if (GameIsTimed()) TimeLimitEnd += d;
    LastMatchTime += d;
    RemoveStartTime += d;
    SpeedMatchTime += d;
    ScoreStepTime += d;
    SelectionState.LastActionTime += d;
    SelectionState.HintTime += d;
    RenderState.CachedPanelFaces[1] = 0;
    RenderState.RedrawHover = 0;
    Call(MainHooks.RenderBoardToScene);
    // The cached status is dropped first, so that the update after it draws on the fresh scene.
    InvalidateStatusDisplay();
    Call(MainHooks.UpdateStatusDisplay);
    Call(MainHooks.DrawShuffleIcons);
    Call(MainHooks.DrawHintIcons);
    Call(MainHooks.DrawModeIcon);
    Call(MainHooks.UpdateFacePanels);
  }
}

void SwitchSounds(bool Run) {
  if (Run) {
    if (MusicOn) {
      PlayStream(MusicChannel, MusicStreamHandle);
      SetChannelVolume(MusicChannel, MusicVolume);
    }
    // The clock sound returns just in a timed game whose bar is at 15 or less, and not on top of
    // one still playing.
    if (SoundOn && GameIsTimed() && RenderState.CachedTimeBar <= 15 && !ChannelPlaying(ChannelHandles[ssClock]))
      PlayGameSound(ssClock);
  } else {
    if (SoundOn)
      for (int i = 1; i <= SoundSlotCount; ++i) StopChannel(ChannelHandles[i]);
    if (MusicOn) StopStream(MusicStreamHandle);
  }
}

void StartReshuffle(bool Penalty) {
  if (Penalty && GameIsTimed()) {
    const std::uint32_t cost = ShufflePenalty * 100u;
    // Refused when the cost would use up the remaining time. Nothing has been changed at this
    // point.
    if (GameClock + cost >= TimeLimitEnd) {
      PlayGameSound(ssError);
      return;
    }
    TimeLimitEnd -= cost;
  }
  PlayGameSound(ssReshuffl);
  // The score stops at 0: 100 becomes 60, while 35 becomes 0.
  if (Penalty) Score = Score > 40 ? Score - 40 : 0;
  ScoreStepTime = GameClock;
  // An allowance of 4 or more is not counted down. Below that, an automatic reshuffle uses one up
  // as well.
  if (ShuffleAllowance < 4 && ShufflesLeft > 0) --ShufflesLeft;
  if (MainHooks.RenderBoardSnapshot) {
    MainHooks.RenderBoardSnapshot();
  } else {
    MakeBoardSnapshot();
  }
  Call(MainHooks.RenderFaceDownSnapshot);
  Call(MainHooks.DrawBlankPanels);
  // Set after the snapshots are made; from the next frame on, GameIdle runs the transition.
  GameState = gsReshuffling;
  ShuffleDealt = false;
  AnimStart = GameClock;
}

void RequestHint() {
  // Without a move there is nothing to show, so neither time nor score is charged.
  if (MovesAvailable == 0) return;
  if (GameIsTimed()) {
    const std::uint32_t cost = HintPenalty * 100u;
    if (GameClock + cost >= TimeLimitEnd) {
      PlayGameSound(ssError);
      return;
    }
    TimeLimitEnd -= cost;
  }
  PlayGameSound(ssHint);
  // The shown score starts from the value before the deduction: at 250 it shows 250 while Score
  // drops to 150.
  ShownScore = Score;
  Score = Score > 100 ? Score - 100 : 0;
  ScoreStepTime = GameClock;
  if (HintAllowance < 4 && HintsLeft > 0) --HintsLeft;
  TSelectionState& s = SelectionState;
  // The old hint is noted for redrawing before FindHint can replace it.
  RenderState.RedrawHintPair[1] = s.HintTile;
  RenderState.RedrawHintPair[2] = s.HintPartner;
  s.HintTime = GameClock;
  if (s.SelectedTile != 0 && !s.PartnerWarned) {
    // A hint already shown for the selection is kept when its group has exactly two free tiles.
    const bool keep = s.HintTile != 0 && ValidTileNumber(s.SelectedTile) &&
                      FreeCount(Tiles[static_cast<long>(s.SelectedTile)].MatchGroup) == 2;
    if (!keep) FindHint(true, true);
    // The selected tile has a hint, so the selection stays. Otherwise it is dropped below and a
    // hint is looked for without it.
    if (s.HintTile != 0) return;
  }
  RenderState.RedrawSelected = s.SelectedTile;
  s.SelectedTile = 0;
  // A lone hint tile from an earlier request is kept, and just the second call runs.
  if (!(s.HintTile != 0 && s.HintPartner == 0)) FindHint(true, true);
  FindHint(false, true);
}

}  // namespace q
