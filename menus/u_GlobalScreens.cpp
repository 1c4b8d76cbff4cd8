#include "menus/u_GlobalScreens.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <sstream>

#include "game/GeometryRecord.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "game/u_MahJonggOptions.h"
#include "game/u_MahJonggPictures.h"
#include "game/u_MahJonggSounds.h"
#include "menus/u_Global.h"
#include "menus/u_GlobalDisplay.h"
#include "menus/u_GlobalMenu.h"
#include "menus/u_GlobalState.h"
#include "menus/widgets/MenuPanel.h"
#include "menus/widgets/RichText.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/FileSys.h"
#include "platform/Report.h"
#include "render/u_Graphix.h"
#include "render/u_GraphixPlay.h"
#include "render/u_GraphixPreviews.h"
#include "services/u_Encrypt.h"

// Handed to posix_spawn so that the print client runs with the game's own environment.
extern char** environ;

namespace q {

TMenuScreensHost MenuScreensHost;
TMenuScreensState MenuScreens;

// The q:: is needed: inside the constructor the bare name would mean the member, not the function.
// Calls in this module go through these entries, so replacing one redirects them.
TMenuLoaders::TMenuLoaders()
    : LoadTileSet(&q::LoadTileSet),
      LoadBoard(&q::LoadBoard),
      LoadSounds(&q::LoadSounds),
      LoadMusic(&q::LoadMusic),
      LoadLayout(&q::LoadLayout),
      LoadLanguageTexts(&q::LoadLanguageTexts),
      SetDisplayMode(&q::SetDisplayMode),
      BuildMenuScreen(&q::BuildMenuScreen) {}
TMenuLoaders MenuLoaders;

// The loaders go back to the real functions too, so a replaced entry does not outlast a reset.
// MenuScreensHost and the installed handlers are left as they are.
void ResetMenuScreensState() {
  MenuScreens = TMenuScreensState{};
  MenuLoaders = TMenuLoaders{};
}

namespace {

const char* const CRLF = "\r\n";
const char* const VersionText = "Version 1.21d";

// Runs a handler's work; what a loader raises is reported and the handler ends there.
template <class F>
void Guard(const char* Where, F&& Fn) {
  // Takes every std::exception, so none of them leaves an event handler. Step below takes only
  // EGameError; other kinds pass through it and end the whole handler here.
  try {
    Fn();
  } catch (const std::exception& e) {
    ReportProblem(std::string(Where) + ": " + e.what());
  }
}

// The same inside a handler: the error is reported and the handler goes on.
template <class F>
void Step(const char* What, F&& Fn) {
  try {
    Fn();
  } catch (const EGameError& e) {
    ReportProblem(std::string(What) + ": " + e.what());
  }
}

void CallQuitGame() {
  if (MenuScreensHost.QuitGame) MenuScreensHost.QuitGame();
}
void CallToggleMenu(bool v) {
  if (MenuScreensHost.ToggleMenu) MenuScreensHost.ToggleMenu(v);
}
void CallSetGameCursor(std::uint8_t m) {
  if (MenuScreensHost.SetGameCursor) MenuScreensHost.SetGameCursor(m);
}
void CallSwitchSounds(bool v) {
  if (MenuScreensHost.SwitchSounds) MenuScreensHost.SwitchSounds(v);
}
void CallSetIdle(bool v) {
  if (MenuScreensHost.SetIdle) MenuScreensHost.SetIdle(v);
}
void CallRepaint() {
  if (MenuScreensHost.Repaint) MenuScreensHost.Repaint();
}
void CallRedrawPlayScreen() {
  if (MenuScreensHost.RedrawPlayScreen) MenuScreensHost.RedrawPlayScreen();
}

// Index i stands for CheckRadioBox(i + 1). ChosenGameMode relies on this order when it tests
// entries 7 and 8, which are CheckRadioBox8 and CheckRadioBox9.
TModeOptionBoxes ModeBoxes() {
  TCheckRadioBox* b[11] = {&MenuForm.CheckRadioBox1, &MenuForm.CheckRadioBox2,  &MenuForm.CheckRadioBox3,
                           &MenuForm.CheckRadioBox4, &MenuForm.CheckRadioBox5,  &MenuForm.CheckRadioBox6,
                           &MenuForm.CheckRadioBox7, &MenuForm.CheckRadioBox8,  &MenuForm.CheckRadioBox9,
                           &MenuForm.CheckRadioBox10, &MenuForm.CheckRadioBox11};
  TModeOptionBoxes r{};
  for (std::size_t i = 0; i < 11; ++i) r[i] = b[i]->Checked();
  return r;
}

// Selects every item equal to Wanted after ASCII upper-casing (the last stays).
void SelectName(TListBox& L, const std::string& Wanted) {
  // Without a match no index is set, so the caller decides what the selection is in that case.
  for (int i = 0; i < L.Count(); ++i)
    if (SameTextAscii(L.Item(i), Wanted)) L.SetItemIndex(i);
}

// Fills a list box from AssetNames[First .. End - 1], sorted; Select selects Wanted.
void FillFromAssets(TListBox& L, int First, int End, const std::string& Wanted, bool Select) {
  // AssetNames holds the kinds one after another: music from 0, boards from MusicEnd, tile sets
  // from BoardsEnd, layouts from TileSetsEnd up to LayoutsEnd. Each end is exclusive.
  L.Clear();
  L.SetSorted(false);
  const int n = static_cast<int>(AssetNames.size());
  // Both bounds are held inside AssetNames: First 5 and End 9 with only 7 names adds entries 5 and
  // 6, and an empty range leaves an empty list.
  for (int i = First < 0 ? 0 : First; i < End && i < n; ++i) L.Add(AssetNames[static_cast<std::size_t>(i)]);
  L.SetSorted(true);
  // Selected only after sorting, because sorting moves the items and an index found earlier could
  // stand for another name.
  if (Select) SelectName(L, Wanted);
}

// The selected text, or Current without a selection.
std::string SelectedOr(const TListBox& L, const std::string& Current) {
  return L.ItemIndex() >= 0 ? L.SelectedText() : Current;
}

// The menu shows LayoutName's records again when it showed another layout's.
void ShowCurrentLayoutScores() {
  // A click in a layout list loads that layout's table without changing LayoutName, so the table
  // in memory can belong to a layout that was only looked at.
  if (HiScoreRecord.StoredHiScoreLayout != LayoutName) Step("High scores", [] { LoadHiScores(LayoutName, false); });
}

// The counterpart of the box choice in FillMenuScreen: box 4 is the partners aid, box 5 the free
// tiles aid, box 6 neither. With none of them checked the category stays as it was.
void UpdateShownCategory() {
  if (MenuForm.CheckRadioBox6.Checked())
    ShownScoreCategory = 0;
  else if (MenuForm.CheckRadioBox5.Checked())
    ShownScoreCategory = 1;
  else if (MenuForm.CheckRadioBox4.Checked())
    ShownScoreCategory = 2;
}

// An option that is not available shows as unchecked even when its value is true. ApplySettings
// reads the boxes back, so applying without sound also stores SoundOn as false.
void SetCheckEnabled(TCheckRadioBox& B, bool Available, bool Value) {
  B.Enabled = Available;
  B.SetChecked(Available && Value);
}

// Previews the pending choice: names selected in the lists stand in for the ones in use, and
// neither BoardName nor TileSetName changes.
void BoardPreviewFromLists() {
  ShowBoardPreview(SelectedOr(MenuForm.ListBox2, BoardName), SelectedOr(MenuForm.ListBox1, TileSetName),
                   MenuForm.CheckRadioBox10.Checked());
}

// The new deal on the scene at once, and its snapshot.
void ShowNewDealAtOnce() {
  const TRect16& a = Geometry.BoardArea;
  // Right and Bottom serve as the bitmap's width and height; a negative one becomes 0.
  const int w = a.Right > 0 ? a.Right : 0, h = a.Bottom > 0 ? a.Bottom : 0;
  if (!WorkBitmap) WorkBitmap = std::make_unique<TBitmap32>();
  if (!BoardSnapshot) BoardSnapshot = std::make_unique<TBitmap32>();
  WorkBitmap->SetSize(w, h);
  // The offset of -Left, -Top brings the board area's corner to the bitmap's origin, and DrawTo
  // below puts it back at Left, Top in the scene.
  RenderBoard(*WorkBitmap, static_cast<std::int16_t>(-a.Left), static_cast<std::int16_t>(-a.Top));
  {
    // The braces limit the opaque mode to this one copy, so it no longer holds for the drawing
    // that follows.
    TScopedDrawMode opaque(*WorkBitmap, dmOpaque, 255, dmOpaque, 255);
    WorkBitmap->DrawTo(SceneBitmap, a.Left, a.Top);
  }
  DrawBoardPictureBlended(255);
  DrawShuffleIcons();
  DrawHintIcons();
  DrawModeIcon();
  // Rendered afresh instead of copied from the scene, which has been drawn over since the board
  // was copied there.
  BoardSnapshot->SetSize(w, h);
  RenderBoard(*BoardSnapshot, static_cast<std::int16_t>(-a.Left), static_cast<std::int16_t>(-a.Top));
}

// Screen 2, actions 1 and 2: the chosen layout, mode and aid, and a deal.
void StartChosenGame(bool Close) {
  StoreFavourites();
  const TListBox& l1 = MenuForm.ListBox1;
  const TListBox& l2 = MenuForm.ListBox2;
  std::string chosen;
  if (l1.ItemIndex() >= 0 && l1.SelectedText() != LayoutName)
    chosen = l1.SelectedText();
  else if (l2.ItemIndex() >= 0 && l2.SelectedText() != LayoutName)
    chosen = l2.SelectedText();
  if (!chosen.empty()) {
    Step("Layout", [&] { MenuLoaders.LoadLayout(CutName(chosen)); });
  }
  // The table in use is the started layout's own.
  Step("High scores", [] { UseHiScoresOfCurrentLayout(); });
  GameMode = ChosenGameMode();
  ShowFreeTiles = false;
  ShowPartners = false;
  if (MenuForm.CheckRadioBox4.Checked()) ShowPartners = true;
  if (MenuForm.CheckRadioBox5.Checked()) ShowFreeTiles = true;
  UpdateScoreCategory();
  ApplyGameMode();
  if (Close) AnimStart = GameClock;
  ResumeFromMenuPaused = false;
  NewGame();
  // The player's new game is the game in progress, whatever the start met.
  MahJongg.SavedGameSettled = true;
  if (Close) {
    CallToggleMenu(false);
    ShowNewDealAtOnce();
    if (GameState == gsGameOver) CallSwitchSounds(true);
    GameState = gsStarting;
  } else if (GameState == gsGameOver) {
    // The finished game gives way to the new deal: it waits behind the menu
    // as a game the menu paused, so that every way back to play plays it.
    GameState = gsPaused;
    PauseStartTime = GameClock;
    CallRedrawPlayScreen();
  }
}

void ApplySettings() {
  TMenuForm& f = MenuForm;
  SoundOn = f.CheckRadioBox1.Checked();
  // Cursor.
  const std::uint8_t oldCursor = CursorMode;
  if (!f.CheckRadioBox4.Checked())
    CursorMode = 0;
  else if (WinVersionCode < 6 || ColorBits < 16)
    CursorMode = 1;
  else
    CursorMode = 2;
  if ((oldCursor == 0) != (CursorMode == 0)) CallSetGameCursor(CursorMode);
  // Effects.
  if (f.CheckRadioBox5.Checked()) {
    EffectsReduced = false;
    EffectsOff = false;
  } else if (f.CheckRadioBox6.Checked()) {
    EffectsReduced = true;
    EffectsOff = false;
  } else if (f.CheckRadioBox7.Checked()) {
    EffectsReduced = true;
    EffectsOff = true;
  }
  // Tile set and board.
  const std::string set = SelectedOr(f.ListBox1, TileSetName);
  const std::string board = SelectedOr(f.ListBox2, BoardName);
  bool lookLoaded = false;
  if (SameTextAscii(set, TileSetName) && TileStyle == SavedTileStyle) {
    if (!SameTextAscii(board, BoardName)) {
      Step("Board", [&] { MenuLoaders.LoadBoard(board); });
      lookLoaded = true;
    }
  } else {
    Step("Tile set", [&] { MenuLoaders.LoadTileSet(set); });
    Step("Board", [&] { MenuLoaders.LoadBoard(board); });
    Step("Sounds", [] { MenuLoaders.LoadSounds(); });
    lookLoaded = true;
  }
  // The style just loaded (or kept) is the one in force now.
  SavedTileStyle = TileStyle;
  MenuScreens.TileStylePreviewed = false;
  // Language: the texts, and the board's configuration and pictures of the
  // new language (the board is loaded again; the tiles keep their place).
  const std::uint8_t oldLanguage = Language;
  if (f.CheckRadioBox8.Checked()) Language = 0;
  if (f.CheckRadioBox9.Checked()) Language = 1;
  if (Language != oldLanguage) {
    Step("Language texts", [] { MenuLoaders.LoadLanguageTexts(false); });
    Step("Board", [] { MenuLoaders.LoadBoard(BoardName); });
    lookLoaded = true;
  }
  // The play screen behind the menu in the new pictures and language at once.
  if (lookLoaded) CallRedrawPlayScreen();
  HoverHighlight = f.CheckRadioBox10.Checked();
  // Volume.
  bool volumeChanged = false;
  std::uint8_t oldVolume = MusicVolume;
  const int v = f.Trackbar1.Value();
  if (v != MusicVolume && v >= 0 && v <= 255) {
    oldVolume = MusicVolume;
    MusicVolume = static_cast<std::uint8_t>(v);
    volumeChanged = true;
  }
  // Music.
  const bool musicSelected = f.ListBox3.ItemIndex() >= 0;
  const std::string music = SelectedOr(f.ListBox3, MusicName);
  if (MusicVolume == 0 || !SoundAvailable) {
    MusicOn = false;
    MusicName = CutName(music);
  } else if ((volumeChanged && oldVolume == 0) || (musicSelected && !SameTextAscii(music, MusicName))) {
    MusicOn = true;
    MusicName = CutName(music);
    // Music that does not load is told to the player as at the start.
    try {
      MenuLoaders.LoadMusic(MusicName);
    } catch (const EGameError& e) {
      MusicOn = false;
      ReportToPlayer(std::string("An error occurred while loading the music: ") + e.what());
    }
  }
  // Full screen.
  if (Fullscreen != f.CheckRadioBox3.Checked()) {
    CallSetIdle(false);
    Step("Display", [] { MenuLoaders.SetDisplayMode(0, 0, true); });
    Step("Menu", [] { MenuLoaders.BuildMenuScreen(MenuScreen); });
    CallSetIdle(true);
  }
  ShowPreviewBackground();
}

// Short texts of the printing choice, per language.
const char* PrintText(int Which) {
  // Both tables keep the same order, as callers pass plain indexes: 0 the question, 1 sent, 2 no
  // lp, 3 not printed, 4 saved, 5 not saved. The index is not checked.
  static const char* const en[] = {"Print the manual on the default printer\r\nor save it as a PDF file?",
                                   "The manual was sent to the printer.",
                                   "No printing system is installed\r\n(the command \"lp\" is missing).",
                                   "The manual could not be printed.",
                                   "The manual was saved as:",
                                   "The manual could not be saved."};
  static const char* const de[] = {"Die Anleitung auf dem Standarddrucker\r\ndrucken oder als PDF-Datei speichern?",
                                   "Die Anleitung wurde an den\r\nDrucker geschickt.",
                                   "Es ist kein Drucksystem installiert\r\n(der Befehl \"lp\" fehlt).",
                                   "Die Anleitung konnte nicht gedruckt werden.",
                                   "Die Anleitung wurde gespeichert als:",
                                   "Die Anleitung konnte nicht gespeichert werden."};
  return Language == 1 ? de[Which] : en[Which];
}

// Swaps Button1 and Button2 with the choice buttons 3 to 5. Hiding the choice leaves Label4 alone:
// ShowPrintResult puts its text there, while action 5 hides the label itself.
void ShowPrintChoice(bool Show) {
  TMenuForm& f = MenuForm;
  MenuScreens.PrintChoiceShown = Show;
  f.Button1.Visible = !Show;
  f.Button2.Visible = !Show;
  f.Button3.Visible = Show;
  f.Button4.Visible = Show;
  f.Button5.Visible = Show;
  if (Show) {
    f.Label4.Caption = PrintText(0);
    f.Label4.Visible = true;
  }
}

void ShowPrintResult(const std::string& Text) {
  ShowPrintChoice(false);
  MenuForm.Label4.Caption = Text;
  MenuForm.Label4.Visible = true;
}

// The real path of the manual's PDF in the per-user folder (UserFolder is a
// logical name with backslashes; cairo and the print client take real paths).
std::string ManualPdfPath() {
  return ResolvePath(UserFolder + (Language == 1 ? "Quillory-Anleitung.pdf" : "Quillory-Manual.pdf"));
}

void PrintManual() {
  // Looked up before the PDF is written, so that without a print client no file is made.
  const std::string client = FindPrintClient();
  if (client.empty()) {
    ShowPrintResult(PrintText(2));
    return;
  }
  const std::string pdf = ManualPdfPath();
  if (!WriteManualPdf(pdf)) {
    ShowPrintResult(PrintText(3));
    return;
  }
  std::string title = "Quillory";
  // The arguments go to lp directly and not through a shell, so blanks in the path need no
  // quoting; "--" ends the options.
  std::vector<std::string> args = {client, "-t", title, "--", pdf};
  std::vector<char*> argv;
  // argv only points into the strings of args, so args must stay unchanged until the client has
  // been started. The list has to end with a null pointer.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 0;
  // Waits for lp to end, so the menu stands still meanwhile. Success needs all four: started,
  // waited for, ended normally, exit code 0.
  const bool ok = posix_spawn(&pid, client.c_str(), nullptr, nullptr, argv.data(), environ) == 0 &&
                  waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  ShowPrintResult(PrintText(ok ? 1 : 3));
}

void SaveManual() {
  const std::string pdf = ManualPdfPath();
  if (WriteManualPdf(pdf)) {
    MenuScreens.LastManualPdf = pdf;
    // "/a/b.pdf" is shown as "/a/" and "b.pdf" on two lines. Without a slash, npos + 1 is 0, which
    // gives an empty folder line and the whole name.
    const std::size_t slash = pdf.find_last_of('/');
    ShowPrintResult(std::string(PrintText(4)) + CRLF + pdf.substr(0, slash + 1) + CRLF + pdf.substr(slash + 1));
  } else {
    ShowPrintResult(PrintText(5));
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Screens.

std::string VolumeCaption(int Value) {
  // Volume 0 shows a text in place of a percentage. Otherwise 128 gives 25855 / 510 = 50 and 255
  // gives 51255 / 510 = 100; the lowest volume, 1, gives 455 / 510 and reads "0%".
  if (Value == 0) return GameText(3) + GameText(28);
  // round(Value / 2.55) = round(Value * 100 / 255); Value * 100 / 255 is never a half.
  const int percent = (Value * 200 + 255) / 510;
  return GameText(3) + std::to_string(percent) + "%";
}

bool GameInProgressUnkept() { return TileCount > 0 && !MahJongg.SavedGameSettled && GameState != gsGameOver; }

// Styles 0 to 2 take texts 25 to 27; a style above 2 is captioned like style 0.
std::string TileStyleCaption() { return GameText(24) + GameText(25 + (TileStyle <= 2 ? TileStyle : 0)); }

void FillMenuScreen(std::uint8_t Screen, std::uint8_t Phase) {
  TMenuForm& f = MenuForm;
  switch (Screen) {
    case 1:
      if (Phase == 2) {
        // Quit never promises to keep a game that the exit will not keep.
        if (GameInProgressUnkept())
          for (TControl* c : f.Controls())
            if (c->Kind == TControlKind::Button && c->Tag == 9900)
              c->Hint = FormatHintText(GameText(32) + "~" + GameText(30) + "~" + GameText(31) + "~");
        break;
      }
      ShownScoreCategory = ScoreCategory;
      ShowCurrentLayoutScores();
      NameEntry = PlayerName;
      f.Label1.Caption = NameEntry;
      f.Label3.Caption = GameModeDescription();
      ShowLayoutPreview(LayoutName);
      NameEntryAllowed = true;
      break;
    case 2: {
      if (Phase != 1) break;
      ShowCurrentLayoutScores();
      (Level == 0 ? f.CheckRadioBox1 : Level == 1 ? f.CheckRadioBox2 : f.CheckRadioBox3).SetChecked(true);
      (ShowPartners ? f.CheckRadioBox4 : ShowFreeTiles ? f.CheckRadioBox5 : f.CheckRadioBox6).SetChecked(true);
      UpdateShownCategory();
      (GameIsTimed() ? f.CheckRadioBox8 : HiddenFaces ? f.CheckRadioBox9 : f.CheckRadioBox7).SetChecked(true);
      (SumOfTen ? f.CheckRadioBox11 : f.CheckRadioBox10).SetChecked(true);
      // The miniature first, so that the record text shows its tile count.
      ShowLayoutPreview(LayoutName);
      f.Label5.Caption = BuildRecordText(GameMode, false);
      TListBox& fav = f.ListBox2;
      fav.Clear();
      fav.SetSorted(false);
      fav.SetItemIndex(-1);
      if (!FavList.empty()) {
        for (const auto& n : FavList) fav.Add(n);
        fav.SetSorted(true);
        SelectName(fav, LayoutName);
      }
      FillFromAssets(f.ListBox1, TileSetsEnd, LayoutsEnd, LayoutName, fav.ItemIndex() < 0);
      CallRepaint();
      break;
    }
    case 10:
      if (Phase != 1) break;
      SavedTileStyle = TileStyle;
      MenuScreens.TileStylePreviewed = false;
      f.Button3.Caption = TileStyleCaption();
      SetCheckEnabled(f.CheckRadioBox1, SoundAvailable, SoundOn);
      SetCheckEnabled(f.CheckRadioBox3, FullscreenCapable, Fullscreen);
      f.CheckRadioBox4.SetChecked(CursorMode != 0);
      f.Trackbar1.SetValue(MusicVolume);
      (EffectsOff ? f.CheckRadioBox7 : EffectsReduced ? f.CheckRadioBox6 : f.CheckRadioBox5).SetChecked(true);
      f.CheckRadioBox10.SetChecked(HoverHighlight);
      ShowBoardPreview(BoardName, TileSetName, f.CheckRadioBox10.Checked());
      f.Label3.Caption = VolumeCaption(MusicVolume);
      CallRepaint();
      FillFromAssets(f.ListBox1, BoardsEnd, TileSetsEnd, TileSetName, true);
      if (Language == 0) f.CheckRadioBox8.SetChecked(true);
      if (Language == 1) f.CheckRadioBox9.SetChecked(true);
      FillFromAssets(f.ListBox2, MusicEnd, BoardsEnd, BoardName, true);
      FillFromAssets(f.ListBox3, 0, MusicEnd, MusicName, false);
      f.ListBox3.Enabled = SoundAvailable;
      if (!MusicOn)
        f.ListBox3.SetItemIndex(0);
      else
        SelectName(f.ListBox3, MusicName);
      break;
    case 99:
      // The quit question says so when the game in progress cannot be kept.
      if (GameInProgressUnkept()) {
        const std::string& c = f.Label1.Caption;
        const auto lineEnd = c.find(CRLF);
        f.Label1.Caption = c.substr(0, lineEnd) + CRLF + GameText(30) + CRLF + GameText(31);
      }
      break;
    case 11: {
      MenuScreens.PrintChoiceShown = false;
      const std::string own = "Info\\manual" + std::to_string(Language) + ".rtf";
      if (FileExists(own))
        LoadManualText(own);
      else if (FileExists("Info\\manual.rtf"))
        LoadManualText("Info\\manual.rtf");
      ShowInfoText();
      break;
    }
    case 98:
      PlayerName.clear();
      NameEntry.clear();
      NameEntryAllowed = true;
      NameEntryActive = true;
      break;
    default:
      break;
  }
}

void ShowInfoText() {
  TStringList lines;
  const std::string own = "Info\\info" + std::to_string(Language) + ".txt";
  bool read = false;
  try {
    LoadScrambledLines(FileExists(own) ? own : "Info\\info.txt", sdUnscramble, lines, ScrambleKey);
    read = true;
  } catch (const EGameError&) {
    // Drops lines that may have been read before the error; the label then shows the version
    // alone.
    lines.clear();
  }
  if (!read) {
    MenuForm.Label1.Caption = VersionText;
    return;
  }
  // These two lines also ensure that lines[0] exists: an empty file gives "" and text 22, and the
  // version then forms the first line.
  lines.push_back("");
  lines.push_back(GameText(22));
  lines[0] += VersionText;
  std::string caption = lines[0];
  for (std::size_t i = 1; i < lines.size(); ++i) caption += CRLF + lines[i];
  MenuForm.Label1.Caption = caption;
}

void LoadManualText(const std::string& FileName) {
  TRichEdit& r = MenuForm.RichEdit1;
  try {
    const auto data = LoadScrambledFile(FileName, sdUnscramble, ScrambleKey);
    // The view does not own its bytes; data holds them until after this call. The size is passed
    // along, so the file needs no closing zero.
    r.LoadRichText(std::string_view(reinterpret_cast<const char*>(data->Memory()), data->Size()));
  } catch (const EGameError&) {
    // An unreadable manual leaves an empty control, without the closing lines added below.
    r.Clear();
    return;
  }
  r.AddLine("");
  r.AddLine("Sound System:");
  r.AddLine(Language == 1 ? "SDL2_mixer, von Sam Lantinga und dem SDL-Team (zlib-Lizenz)"
                          : "SDL2_mixer, by Sam Lantinga and the SDL team (zlib licence)");
}

// ---------------------------------------------------------------------------
// Actions.

void DoMenuAction(std::uint8_t Screen, std::uint8_t Action) {
  switch (Screen) {
    case 1:
      if (Action == 1) {
        ResumeFromMenuPaused = false;
        AnimStart = GameClock;
        UpdateScoreCategory();
        NewGame();
        MahJongg.SavedGameSettled = true;
        CallToggleMenu(false);
        ShowNewDealAtOnce();
        if (GameState == gsGameOver) CallSwitchSounds(true);
        GameState = gsStarting;
      } else if (Action == 2) {
        if (GameState == gsGameOver) CallSwitchSounds(true);
      }
      break;
    case 2:
      if (Action == 0) {
        if (FavouritesChanged) StoreFavourites();
      } else if (Action == 1 || Action == 2) {
        StartChosenGame(Action == 1);
      } else if (Action == 3) {
        EditFavourites(true);
      } else if (Action == 4) {
        EditFavourites(false);
      }
      break;
    case 10:
      if (Action == 1) {
        ApplySettings();
      } else if (Action == 2) {
        TileStyle = TileStyle >= 2 ? 0 : static_cast<std::uint8_t>(TileStyle + 1);
        MenuScreens.TileStylePreviewed = true;
        BoardPreviewFromLists();
        MenuForm.Button3.Caption = TileStyleCaption();
      } else if (Action == 3) {
        TileStyle = SavedTileStyle;
        MenuScreens.TileStylePreviewed = false;
        ShowPreviewBackground();
      } else {
        ShowPreviewBackground();
      }
      break;
    case 11:
      if (Action == 2) ShowPrintChoice(true);
      if (Action == 3) PrintManual();
      if (Action == 4) SaveManual();
      if (Action == 5) {
        ShowPrintChoice(false);
        MenuForm.Label4.Visible = false;
      }
      break;
    case 97:
      if (Action == 1) {
        ShowPartners = false;
        UpdateScoreCategory();
        ApplyGameMode();
      }
      break;
    case 98: {
      const std::string t = CutName(TrimName(NameEntry));
      PlayerName = t.empty() ? DefaultPlayerName : t;
      break;
    }
    case 99:
      if (Action == 1) {
        MenuScreens.QuitRequested = true;
        CallQuitGame();
      }
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Controls.

std::uint8_t ChosenGameMode() {
  const TModeOptionBoxes boxes = ModeBoxes();
  // Timed and hidden faces together name no mode (their sum would read as
  // another one): refused like a number above 17.
  if (boxes[7] && boxes[8]) return GameMode;
  return ValidGameMode(ReadGameModeOptions(boxes), GameMode);
}

void Button1Click(TControl& Sender) {
  // Taken before anything runs: the action may rebuild the panel.
  const int tag = Sender.Tag;
  Guard("Menu button", [&] {
    if (CommitKind != 0 && !CommitPlayerName(CommitKind)) return;
    PlayGameSound(ssButton);
    NameEntryActive = false;
    if (tag < 0 || tag >= 25600) {
      ReportProblem("A menu button's tag " + std::to_string(tag) + " names no screen.");
      return;
    }
    const auto next = static_cast<std::uint8_t>(tag / 100);
    const auto action = static_cast<std::uint8_t>(tag % 100);
    DoMenuAction(MenuScreen, action);
    // Quitting: nothing more runs on this state.
    if (MenuScreens.QuitRequested) return;
    if (next == 0) {
      MenuScreenLeft(MenuScreen);
      CallToggleMenu(false);
    } else if (next != MenuScreen) {
      MenuScreenLeft(MenuScreen);
      MenuScreen = next;
      MenuLoaders.BuildMenuScreen(next);
    }
  });
}

void Button1EnterKey() { Button1Click(MenuForm.Button1); }

void MenuPanelClose() {
  Guard("Menu", [] {
    MenuScreenLeft(MenuScreen);
    CallToggleMenu(false);
  });
}

void MenuScreenLeft(std::uint8_t Screen) {
  Guard("Leaving the menu screen", [&] {
    // The name as the screen showed it last, as screen 1's buttons take it.
    if (NameEntryAllowed) CommitPlayerName(1);
    if (Screen == 2 && FavouritesChanged) StoreFavourites();
    if (Screen == 10 && MenuScreens.TileStylePreviewed) {
      TileStyle = SavedTileStyle;
      MenuScreens.TileStylePreviewed = false;
    }
  });
}

void ListBox1ListBoxClick(TControl& Sender) {
  // Checked before the cast, which would turn a Tag of 257 into 1 and take the click for another
  // list's.
  if (Sender.Tag < 0 || Sender.Tag > 255) return;
  MenuListBoxClicked(MenuScreen, static_cast<std::uint8_t>(Sender.Tag));
}

void MenuListBoxClicked(std::uint8_t Screen, std::uint8_t Tag) {
  Guard("Menu list", [&] {
    TMenuForm& f = MenuForm;
    if (Screen == 2 && (Tag == 1 || Tag == 2)) {
      TListBox& clicked = Tag == 1 ? f.ListBox1 : f.ListBox2;
      TListBox& other = Tag == 1 ? f.ListBox2 : f.ListBox1;
      PlayGameSound(ssButton);
      if (clicked.ItemIndex() < 0) return;
      const std::string name = clicked.SelectedText();
      if (!FileExists(LayoutFileName(name))) {
        // The layout's file has gone: the name leaves this list only; gone
        // from the favourites, it stays gone (the list is stored as edited).
        clicked.Delete(clicked.ItemIndex());
        if (Tag == 2) FavouritesChanged = true;
        return;
      }
      ShowLayoutPreview(name);
      Step("High scores", [&] { LoadHiScores(name, false); });
      other.SetItemIndex(-1);
      f.Label5.Caption = BuildRecordText(ChosenGameMode(), false);
    } else if (Screen == 10 && (Tag == 1 || Tag == 2)) {
      BoardPreviewFromLists();
    }
  });
}

void CheckRadioBox1Click(TControl& Sender) {
  if (!MenuReady) return;
  if (Sender.Tag < 0 || Sender.Tag > 255) return;
  MenuCheckBoxClicked(MenuScreen, static_cast<std::uint8_t>(Sender.Tag));
}

void MenuCheckBoxClicked(std::uint8_t Screen, std::uint8_t Tag) {
  Guard("Menu box", [&] {
    // On screen 2 each box can change the mode or the category, so the text is always rebuilt. On
    // screen 10 only box 10, the hover highlight, changes the preview; the rest wait for
    // ApplySettings.
    if (Screen == 2) {
      UpdateShownCategory();
      MenuForm.Label5.Caption = BuildRecordText(ChosenGameMode(), false);
    } else if (Screen == 10 && Tag == 10) {
      BoardPreviewFromLists();
    }
  });
}

void CheckRadioBox1MouseDown(TControl&) {
  PlayGameSound(ssButton);
  if (NameEntryAllowed) NameEntryActive = false;
}

// Label4 and Label5 share this handler, so on screen 1 a click on any of the three starts the
// typing of the name.
void Label1Click(TControl&) {
  if (MenuScreen == 1 && NameEntryAllowed) {
    PlayGameSound(ssButton);
    NameEntryActive = true;
  }
}

void HelpMouseEnter(TControl& Sender) {
  if (ShowHelp) MenuForm.Label2.Caption = Sender.Hint;
}

void HelpMouseLeave(TControl&) {
  if (ShowHelp) MenuForm.Label2.Caption.clear();
}

// Only the caption follows the track bar; MusicVolume changes in ApplySettings.
void Trackbar1Change(TControl&) { MenuForm.Label3.Caption = VolumeCaption(MenuForm.Trackbar1.Value()); }

bool CommitPlayerName(std::uint8_t Kind) {
  // A name that is blank after trimming leaves PlayerName as it was, unlike on screen 98, where
  // the default name is taken. True is returned for every kind, so the button's action goes on.
  if (Kind == 1) {
    NameEntry = CutName(TrimName(NameEntry));
    if (!NameEntry.empty()) PlayerName = NameEntry;
  }
  return true;
}

// Replaces FavList with whatever ListBox2 holds, so it may be called only while screen 2 is shown;
// on screen 10 the same box lists the boards. MenuPanelClose tests the screen for this reason.
void StoreFavourites() {
  FavList.clear();
  for (const auto& n : MenuForm.ListBox2.Items()) FavList.push_back(n);
  SortNamesNoCase(FavList);
  FavouritesChanged = false;
}

// Edits only the list box; FavList follows when StoreFavourites runs, for which FavouritesChanged
// is raised.
void EditFavourites(bool Add) {
  TListBox& all = MenuForm.ListBox1;
  TListBox& fav = MenuForm.ListBox2;
  if (Add) {
    if (all.ItemIndex() < 0) return;
    const std::string name = all.SelectedText();
    // The list box holds the favourites as edited on this screen.
    bool present = false;
    for (const auto& n : fav.Items()) present = present || SameTextAscii(n, name);
    if (!present) {
      fav.SetSorted(false);
      fav.Add(name);
      fav.SetSorted(true);
      // The selection is cleared because adding and sorting may have moved the items under it.
      fav.SetItemIndex(-1);
    }
    FavouritesChanged = true;
  } else {
    if (fav.ItemIndex() < 0) return;
    // The removed name is selected in the full list, so the player's choice survives. This has to
    // come before Delete, after which the selected text is gone.
    SelectName(all, fav.SelectedText());
    fav.Delete(fav.ItemIndex());
    fav.SetItemIndex(-1);
    FavouritesChanged = true;
  }
}

// Controls of one kind share one handler, which tells them apart by Tag and MenuScreen. The hook
// set here is what lets a build reach FillMenuScreen.
void InstallMenuHandlers() {
  TMenuForm& f = MenuForm;
  FillMenuScreenHook = &FillMenuScreen;
  for (TButton* b : {&f.Button1, &f.Button2, &f.Button3, &f.Button4, &f.Button5, &f.Button6}) {
    b->OnClick = [](TControl& s) { Button1Click(s); };
    b->OnMouseEnter = [](TControl& s) { HelpMouseEnter(s); };
    b->OnMouseLeave = [](TControl& s) { HelpMouseLeave(s); };
  }
  f.MenuPanel.OnClose = [] { MenuPanelClose(); };
  for (TListBox* l : {&f.ListBox1, &f.ListBox2, &f.ListBox3}) {
    l->OnClick = [](TControl& s) { ListBox1ListBoxClick(s); };
    l->OnMouseEnter = [](TControl& s) { HelpMouseEnter(s); };
    l->OnMouseLeave = [](TControl& s) { HelpMouseLeave(s); };
  }
  for (TCheckRadioBox* c : {&f.CheckRadioBox1, &f.CheckRadioBox2, &f.CheckRadioBox3, &f.CheckRadioBox4,
                            &f.CheckRadioBox5, &f.CheckRadioBox6, &f.CheckRadioBox7, &f.CheckRadioBox8,
                            &f.CheckRadioBox9, &f.CheckRadioBox10, &f.CheckRadioBox11}) {
    c->OnClick = [](TControl& s) { CheckRadioBox1Click(s); };
    c->OnMouseDown = [](TControl& s, TMouseButton, int, int) { CheckRadioBox1MouseDown(s); };
    c->OnMouseEnter = [](TControl& s) { HelpMouseEnter(s); };
    c->OnMouseLeave = [](TControl& s) { HelpMouseLeave(s); };
  }
  for (TLabel* l : {&f.Label1, &f.Label4, &f.Label5}) l->OnClick = [](TControl& s) { Label1Click(s); };
  // The track bar shows its help text on entering and keeps it on leaving.
  f.Trackbar1.OnMouseEnter = [](TControl& s) { HelpMouseEnter(s); };
  f.Trackbar1.OnMouseLeave = nullptr;
  f.Trackbar1.OnChange = [](TControl& s) { Trackbar1Change(s); };
}

// ---------------------------------------------------------------------------
// Printing.

std::string FindPrintClient() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  // The first folder with an executable lp wins. Empty entries are passed over, so
  // "/opt/bin::/usr/bin" is searched as two folders.
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    const std::string candidate = dir + "/lp";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::string();
}

bool WriteManualPdf(const std::string& Path) {
  // A4 in PDF points, margins of 2 cm.
  constexpr double PageW = 595.28, PageH = 841.89, Margin = 56.7;
  // 595.28 - 113.4 gives a text width of 481 points, and 841.89 - 113.4 a page height of 728.
  const int textW = static_cast<int>(PageW - 2 * Margin), textH = static_cast<int>(PageH - 2 * Margin);
  TRichDefaults d;
  d.FontSize = 10;
  d.Bold = false;
  d.TextColor = 0x000000;
  // At 72 dots per inch one layout unit equals one PDF point, so the layout's heights can be
  // measured against the page directly.
  d.Dpi = 72;
  // Prints what RichEdit1 holds at this moment, so the manual must have been loaded there by
  // screen 11.
  TRichLayout layout(MenuForm.RichEdit1.Document(), d, textW);
  cairo_surface_t* s = cairo_pdf_surface_create(Path.c_str(), PageW, PageH);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    // Cairo returns a surface object even on failure, so it has to be released on this path too.
    cairo_surface_destroy(s);
    ReportProblem("The manual cannot be written to " + Path + ".");
    return false;
  }
  cairo_t* cr = cairo_create(s);
  const int total = layout.Height();
  const std::vector<int> tops = layout.LineTops();
  int from = 0;
  while (from < total) {
    // The page ends before the first line that would not fit whole.
    int to = from + textH;
    if (to < total) {
      int best = from;
      for (int t : tops)
        if (t > from && t <= to) best = t;
      // A line taller than the page offers no such top; it is then cut at the page height, so from
      // still grows and the loop ends.
      if (best > from) to = best;
    } else {
      to = total;
    }
    layout.Draw(cr, Margin, Margin, from, to);
    cairo_show_page(cr);
    from = to;
  }
  cairo_destroy(cr);
  // Finishing writes out the rest of the file, so the status is read only afterwards, to catch
  // write errors as well, and before destroy gives the surface up.
  cairo_surface_finish(s);
  const bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  if (!ok) ReportProblem("The manual cannot be written to " + Path + ".");
  return ok;
}

}  // namespace q
