// The ways out of the menu screens and the play screen behind the menu, in
// the real game: the shipped data folder, the real form and loaders, events
// dispatched as the loop dispatches them (the panel takes the mouse first),
// frames on a fake clock. Each screen is left every way a player can leave
// it: its own buttons, Esc, the panel's close button and the window's close.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "app/Startup.h"
#include "app/u_CheckSystem2D.h"
#include "game/u_MahJonggFiles.h"
#include "menus/u_Global.h"
#include "platform/FileSys.h"
#include "render/u_GraphixPlay.h"
#include "services/u_Encrypt.h"
#include "tests/TileFixture.h"
#include "tests/test_app_support.h"

using namespace q;
namespace fs = std::filesystem;

namespace qt {
namespace {

const std::string ExeFolder = fs::path(QUILLORY_DATA_DIR).parent_path().string();

using Strings = std::vector<std::string>;

class MenuExits : public ::testing::Test {
 protected:
  void SetUp() override { display.UseForFrameTimer(); }
  void TearDown() override {
    ResetMahJonggView();
    ::unsetenv("XDG_DATA_HOME");
  }

  // The game started in the per-user folder Home; the first start there
  // writes FIRSTINT.CFG (Language, window) and GAME.CFG (player Ann, tile
  // style 0, no hover highlight), so the menu opens on screen 1.
  void Start(const std::string& Home, int Lang = 0) {
    ResetEverything();
    StartupOptions = TStartupOptions{true, 12345};
    SetSoundDeviceProbe(nullptr);
    std::string folder = Home;
    for (char& ch : folder)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    const fs::path xdg = dir.Path() / folder;
    const bool first = !fs::exists(xdg);
    fs::create_directories(xdg);
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    ::setenv("LANG", "en_GB.UTF-8", 1);
    ASSERT_TRUE(StartupChecks(ExeFolder));
    if (first) {
      Language = static_cast<std::uint8_t>(Lang);
      Fullscreen = false;
      WriteFirstIntConfig();
      SaveScrambledLines(UserFolder + "GAME.CFG", sdScramble,
                         {"MahJongg", "Traditional", "Purple", "Autumn", "Ann", "0", "x", "0", "0", "1", "153", "0",
                          "0", "0", "0"},
                         ScrambleKey);
      ASSERT_TRUE(StartupChecks(ExeFolder));
    }
    InstallMainHooks();
    display.CreateMainWindow("Quillory", 800, 600);
    Graphix.RecordOpenedFiles = true;
    FormCreate();
    ASSERT_TRUE(MainState.Created);
  }

  // ---- input as the loop hands it on ----
  static void Send(TInputEvent::TKind K, int X = 0, int Y = 0) {
    TInputEvent e;
    e.Kind = K;
    e.X = X;
    e.Y = Y;
    DispatchEvent(e);
  }
  static void Key(std::uint16_t K) {
    TInputEvent e;
    e.Kind = TInputEvent::KeyDown;
    e.Key = K;
    DispatchEvent(e);
  }
  static void Type(const std::string& Text) {
    TInputEvent e;
    e.Kind = TInputEvent::TextInput;
    e.Text = Text;
    DispatchEvent(e);
  }
  static void CloseWindow() { Send(TInputEvent::Quit); }
  static void Click(int X, int Y) {
    Send(TInputEvent::MouseMove, X, Y);
    Send(TInputEvent::MouseButtonDown, X, Y);
    Send(TInputEvent::MouseButtonUp, X, Y);
  }
  // The middle of a control of the panel.
  static void ClickControl(const TControl& C) {
    ASSERT_TRUE(MenuOpen && C.Visible) << C.Name;
    const TMenuPanel& p = MenuForm.MenuPanel;
    Click(p.Left + C.Left + std::max(1, C.Width / 2), p.Top + C.Top + std::max(1, C.Height / 2));
  }
  // The visible button with Tag.
  static TButton& ButtonTagged(int Tag) {
    TMenuForm& f = MenuForm;
    for (TButton* b : {&f.Button1, &f.Button2, &f.Button3, &f.Button4, &f.Button5, &f.Button6})
      if (b->Visible && b->Tag == Tag) return *b;
    ADD_FAILURE() << "no button with tag " << Tag << " on screen " << int(MenuScreen);
    return f.Button6;
  }
  static void ClickButton(int Tag) { ClickControl(ButtonTagged(Tag)); }
  // The row of Name in a list box, scrolled into view.
  static void ClickItem(TListBox& L, const std::string& Name) {
    int index = -1;
    for (int i = 0; i < L.Count(); ++i)
      if (L.Item(i) == Name) index = i;
    ASSERT_GE(index, 0) << Name;
    L.SetTopIndex(index);
    const TMenuPanel& p = MenuForm.MenuPanel;
    Click(p.Left + L.Left + 10, p.Top + L.Top + 2 + (index - L.TopIndex()) * L.ItemHeight + L.ItemHeight / 2);
    ASSERT_EQ(L.SelectedText(), Name);
  }
  static void ClickCloseButton() {
    const TMenuPanel& p = MenuForm.MenuPanel;
    ASSERT_TRUE(MenuOpen && p.ShowCloseButton);
    Click(p.Left + p.Width - 12, p.Top + 10);
  }
  void Frames(int N) {
    for (int i = 0; i < N; ++i) {
      display.NowUs += 16667;
      RunFrame();
    }
  }

  // ---- what the game shows and keeps ----
  // The tile style the tile set was last loaded in (its body mask's name).
  static int LoadedStyle() {
    const auto& o = Graphix.OpenedFiles;
    for (auto it = o.rbegin(); it != o.rend(); ++it)
      if (it->size() > 7 && it->compare(it->size() - 6, 6, "FA.KQB") == 0) return (*it)[it->size() - 7] - '0';
    return -1;
  }
  static std::string StyleCaption(int Style) {
    return Texts.at(24) + Texts.at(static_cast<std::size_t>(25 + Style));
  }
  static TStringList UserFile(const std::string& Name) {
    TStringList l;
    if (FileExists(UserFolder + Name)) LoadScrambledLines(UserFolder + Name, sdUnscramble, l, ScrambleKey);
    return l;
  }
  // Screen 1 from wherever the game is: Esc opens the menu on it.
  void ToMainMenu() {
    if (!MenuOpen) Key(VK_ESCAPE);
    ASSERT_TRUE(MenuOpen);
    ASSERT_EQ(MenuScreen, 1);
  }

  // The deal played down to one matching pair, which is taken with two
  // clicks; the loop ends the game as won (a record: nothing was scored in
  // this per-user folder before) and shows its banner after 5 s.
  void FinishGame() {
    ASSERT_EQ(MenuScreen, 1);
    // Behind the menu; closing it draws the board whole.
    int b = 0;
    for (int t = 2; t <= TileCount && b == 0; ++t)
      if (Tiles[t].MatchGroup == Tiles[1].MatchGroup) b = t;
    ASSERT_GT(b, 0);
    for (int t = 2; t <= TileCount; ++t)
      if (t != b) NegateTile(t);
    RecomputeBoard(false);
    CountTilesLeft();
    Key(VK_ESCAPE);
    ASSERT_FALSE(MenuOpen);
    Frames(2);
    ASSERT_EQ(GameState, gsPlaying);
    for (int t : {1, b}) {
      int x = 0, y = 0;
      ASSERT_TRUE(PointOfTile(static_cast<std::uint32_t>(t), x, y));
      Send(TInputEvent::MouseMove, x, y);
      Frames(1);
      Send(TInputEvent::MouseButtonDown, x, y);
      Send(TInputEvent::MouseButtonUp, x, y);
      Frames(1);
    }
    for (int i = 0; i < 60 && GameState != gsGameOver; ++i) Frames(1);
    ASSERT_EQ(GameState, gsGameOver);
    ASSERT_EQ(TilesLeft, 0);
    ASSERT_TRUE(NewHighScore);
    for (int i = 0; i < 400 && GameOverTime != BannerShownTime; ++i) Frames(1);
    ASSERT_EQ(GameOverTime, BannerShownTime);
    Frames(2);
  }

  // Pixels of the scene's Area that differ from Picture's (same size as the scene).
  static int DifferingPixels(const TBitmap32& Picture, const TRect16& Area) {
    int n = 0;
    for (int y = Area.Top; y < Area.Bottom; ++y)
      for (int x = Area.Left; x < Area.Right; ++x) n += SceneBitmap.Pixel(x, y) != Picture.Pixel(x, y);
    return n;
  }

  TScratchDir dir;
  TFakeDisplay display;
};

// ---------------------------------------------------------------- screen 10

TEST_F(MenuExits, SettingsLeftEveryWayAgainstTheTileStyle) {
  struct Case {
    const char* Way;
    std::function<void()> Leave;
    int Style;  // the style in force afterwards
    bool Quits;
  };
  const std::vector<Case> cases = {
      {"Apply", [] { ClickButton(101); }, 1, false},
      {"Cancel", [] { ClickButton(103); }, 0, false},
      {"Esc", [] { Key(VK_ESCAPE); }, 0, false},
      {"close button", [] { ClickCloseButton(); }, 0, false},
      {"window closed", [] { CloseWindow(); }, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Way);
    Start(c.Way);
    ClickButton(1000);
    ASSERT_EQ(MenuScreen, 10);
    EXPECT_EQ(MenuForm.Button3.Caption, StyleCaption(0));
    // The next style, previewed.
    ClickControl(MenuForm.Button3);
    EXPECT_EQ(TileStyle, 1);
    EXPECT_EQ(MenuForm.Button3.Caption, StyleCaption(1));
    EXPECT_EQ(LoadedStyle(), 0);
    c.Leave();
    if (!c.Quits) {
      EXPECT_EQ(TileStyle, c.Style);
      EXPECT_EQ(LoadedStyle(), c.Style);
      // The settings again: the button names the style drawn, and Apply
      // without a change keeps it drawn.
      ToMainMenu();
      ClickButton(1000);
      EXPECT_EQ(MenuForm.Button3.Caption, StyleCaption(c.Style));
      ClickButton(101);
      EXPECT_EQ(LoadedStyle(), c.Style);
      EXPECT_EQ(TileStyle, c.Style);
      CloseWindow();
    }
    ASSERT_TRUE(MainState.LoopEnded);
    const TStringList cfg = UserFile("GAME.CFG");
    ASSERT_EQ(cfg.size(), 15u);
    EXPECT_EQ(cfg[13], std::to_string(c.Style));
    // The next start draws and names the same style.
    Start(c.Way);
    EXPECT_EQ(TileStyle, c.Style);
    EXPECT_EQ(LoadedStyle(), c.Style);
    ClickButton(1000);
    EXPECT_EQ(MenuForm.Button3.Caption, StyleCaption(c.Style));
  }
}

// ---------------------------------------------------------------- screen 2

TEST_F(MenuExits, GameChoiceLeftEveryWayKeepsTheFavourites) {
  struct Case {
    const char* Way;
    std::function<void()> Leave;
    bool Quits;
  };
  const std::vector<Case> cases = {
      {"Back", [] { ClickButton(100); }, false},
      {"Play", [] { ClickButton(201); }, false},
      {"Take and go back", [] { ClickButton(102); }, false},
      {"close button", [] { ClickCloseButton(); }, false},
      {"Esc", [] { Key(VK_ESCAPE); }, false},
      {"window closed", [] { CloseWindow(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Way);
    Start(c.Way);
    ASSERT_TRUE(FavList.empty());
    ClickButton(200);
    ASSERT_EQ(MenuScreen, 2);
    ClickItem(MenuForm.ListBox1, "Pyramid");
    ClickButton(203);
    ASSERT_EQ(MenuForm.ListBox2.Items(), Strings{"Pyramid"});
    c.Leave();
    if (!c.Quits) {
      EXPECT_EQ(FavList, Strings{"Pyramid"});
      CloseWindow();
    }
    ASSERT_TRUE(MainState.LoopEnded);
    EXPECT_EQ(UserFile("FavList.lst"), Strings{"Pyramid"});
  }
}

// ---------------------------------------------------------------- screen 1

// A name typed on the main menu is the player's name from the moment the
// screen is left, whichever way: the name the screen showed last.
TEST_F(MenuExits, NameTypedOnTheMainMenuIsTheNameOfTheSessionAndTheNextStart) {
  struct Case {
    const char* Way;
    const char* Typed;
    std::function<void()> Leave;
    const char* Name;
    bool Quits;
  };
  const std::vector<Case> cases = {
      {"Esc", "Bob", [] { Key(VK_ESCAPE); }, "Bob", false},
      {"close button", "Bob", [] { ClickCloseButton(); }, "Bob", false},
      {"Settings", "Bob", [] { ClickButton(1000); }, "Bob", false},
      {"window closed", "Bob", [] { CloseWindow(); }, "Bob", true},
      {"Esc, erased", "", [] { Key(VK_ESCAPE); }, "Ann", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Way);
    Start(c.Way);
    ASSERT_EQ(PlayerName, "Ann");
    ClickControl(MenuForm.Label1);
    ASSERT_TRUE(NameEntryActive);
    for (int i = 0; i < 3; ++i) Key(VK_BACK);
    Type(c.Typed);
    EXPECT_EQ(NameEntry, c.Typed);
    c.Leave();
    if (!c.Quits) {
      EXPECT_EQ(PlayerName, c.Name);
      // The main menu again shows the name the records go to.
      if (MenuOpen) ClickButton(103);  // the settings: cancel
      ToMainMenu();
      EXPECT_EQ(TrimName(MenuForm.Label1.Caption), c.Name);
      CloseWindow();
    }
    ASSERT_TRUE(MainState.LoopEnded);
    const TStringList cfg = UserFile("GAME.CFG");
    ASSERT_EQ(cfg.size(), 15u);
    EXPECT_EQ(cfg[4], c.Name);
  }
}

// ---------------------------------------------------------------- after a finished game

// "Take and go back" deals the chosen game behind the menu; every way back
// to play plays it and shows it.
TEST_F(MenuExits, TakeAndGoBackAfterAFinishedGamePlaysTheChosenGame) {
  struct Case {
    const char* Way;
    std::function<void()> Back;
  };
  const std::vector<Case> cases = {
      {"Continue", [] { ClickButton(2); }},
      {"Esc", [] { Key(VK_ESCAPE); }},
      {"close button", [] { ClickCloseButton(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Way);
    Start(c.Way);
    FinishGame();
    ToMainMenu();
    ClickButton(200);
    ClickItem(MenuForm.ListBox1, "Pyramid");
    ClickControl(MenuForm.CheckRadioBox8);  // against the clock
    ClickButton(102);
    ASSERT_EQ(MenuScreen, 1);
    EXPECT_EQ(LayoutName, "Pyramid");
    EXPECT_EQ(GameMode, 3);
    EXPECT_EQ(TilesLeft, TileCount);
    // Behind the menu: the new deal, paused; the end screen is gone.
    EXPECT_EQ(GameState, gsPaused);
    Frames(2);
    const TRect16 area = Geometry.ClipRect;
    {
      const TBitmap32 shown = SceneBitmap;
      RenderBoardToScene();
      DrawPausedBoard();
      const TBitmap32 paused = SceneBitmap;
      SceneBitmap = shown;
      EXPECT_EQ(DifferingPixels(paused, area), 0);
    }
    c.Back();
    EXPECT_FALSE(MenuOpen);
    EXPECT_EQ(GameState, gsPlaying);
    Frames(1);
    EXPECT_EQ(GameState, gsPlaying);
    EXPECT_EQ(LayoutName, "Pyramid");
    EXPECT_EQ(TilesLeft, TileCount);
    // The play area shows the new deal face up.
    TBitmap32 board;
    board.SetSize(SceneBitmap.Width(), SceneBitmap.Height());
    RenderBoard(board, 0, 0);
    EXPECT_EQ(DifferingPixels(board, area), 0);
    EXPECT_EQ(RenderState.CachedTilesLeft, TileCount);
  }
}

// The language switched on the settings over a finished game: the whole play
// screen is drawn in the new language at once, the same as the same finished
// game played in that language from the start.
TEST_F(MenuExits, LanguageSwitchOverAFinishedGameRedrawsThePlayScreenWhole) {
  auto settingsApplied = [&](bool German) {
    ToMainMenu();
    ClickButton(1000);
    if (German) ClickControl(MenuForm.CheckRadioBox9);
    ClickButton(101);
    Frames(1);
  };
  Start("German from the start", 1);
  FinishGame();
  settingsApplied(false);
  ASSERT_EQ(Language, 1);
  const TBitmap32 german = SceneBitmap;

  Start("English, then German", 0);
  FinishGame();
  const TBitmap32 english = SceneBitmap;
  const TRect16 whole{0, 0, static_cast<std::int16_t>(SceneBitmap.Width()),
                      static_cast<std::int16_t>(SceneBitmap.Height())};
  ASSERT_GT(DifferingPixels(german, whole), 0) << "the two languages look alike";
  settingsApplied(true);
  EXPECT_EQ(Language, 1);
  EXPECT_EQ(GameState, gsGameOver);
  EXPECT_EQ(DifferingPixels(german, whole), 0);
  EXPECT_GT(DifferingPixels(english, whole), 0);
}

}  // namespace
}  // namespace qt
