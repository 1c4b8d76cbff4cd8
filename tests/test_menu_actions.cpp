// The menu actions and the controls' handlers as tables, with recording
// fakes of the loaders and of the main form's routines.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/u_MahJonggOptions.h"
#include "test_menu_support.h"
#include "tests/TestSupport.h"

namespace {

using namespace q;
using Strings = std::vector<std::string>;

// The base SetUp runs first, then the texts and loaders are swapped for fakes that log to
// mt::Calls. A test that needs a real loader puts it into MenuLoaders afterwards.
struct Action : mt::ShippedData {
  void SetUp() override {
    mt::ShippedData::SetUp();
    mt::FakeTexts();
    mt::InstallFakeLoaders();
  }
  // Asset lists of our own: two of each.
  void TwoOfEach() {
    // One flat list cut by end marks, each one past its group's last index: music is 0 and 1,
    // boards 2 and 3, tile sets 4 and 5, layouts 6 and 7.
    AssetNames = {"Autumn", "Lanterns", "Purple", "Stone", "Jade", "MahJongg", "Pyramid", "Traditional"};
    MusicEnd = 2;
    BoardsEnd = 4;
    TileSetsEnd = 6;
    LayoutsEnd = 8;
  }
  static void Select(TListBox& L, const std::string& Name) {
    for (int i = 0; i < L.Count(); ++i)
      if (L.Item(i) == Name) L.SetItemIndex(i);
  }
};

TEST_F(Action, ApplyMatrix) {
  TwoOfEach();
  struct Case {
    const char* what;
    void (*change)();
    Strings calls;
  };
  // The change is made on the built screen before Apply, and the calls are compared in order. A
  // new tile set or style also reloads the board and the sounds, though the board's name is the
  // same; a new language loads its texts before the board.
  const Case cases[] = {
      {"nothing", [] {}, {}},
      {"board only", [] { Select(MenuForm.ListBox2, "Stone"); }, {"LoadBoard Stone"}},
      {"tile set", [] { Select(MenuForm.ListBox1, "Jade"); }, {"LoadTileSet Jade", "LoadBoard Purple", "LoadSounds"}},
      {"style", [] { DoMenuAction(10, 2); }, {"LoadTileSet MahJongg", "LoadBoard Purple", "LoadSounds"}},
      {"language", [] { MenuForm.CheckRadioBox9.SetChecked(true); }, {"LoadLanguageTexts 1", "LoadBoard Purple"}},
      {"no selection", [] {
         MenuForm.ListBox1.SetItemIndex(-1);
         MenuForm.ListBox2.SetItemIndex(-1);
       }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from the same names, since the one before has applied its changes. Calls
    // are cleared after Build so that only the change and Apply are logged.
    Language = 0;
    TileSetName = "MahJongg";
    BoardName = "Purple";
    Build(10);
    mt::Calls.clear();
    c.change();
    DoMenuAction(10, 1);
    EXPECT_EQ(mt::Calls, c.calls);
  }
  // The language's texts are in place afterwards.
  EXPECT_EQ(Language, 0);
  Build(10);
  MenuForm.CheckRadioBox9.SetChecked(true);
  DoMenuAction(10, 1);
  EXPECT_EQ(Language, 1);
  EXPECT_EQ(q::Texts.at(3), "<3.1>");
}

TEST_F(Action, ApplyTileSetDifferingOnlyInCase) {
  TwoOfEach();
  // The list finds the tile set in spite of its case, and Apply must treat the two names as equal:
  // no loader runs.
  TileSetName = "mahjongg";
  Build(10);
  EXPECT_EQ(MenuForm.ListBox1.SelectedText(), "MahJongg");
  mt::Calls.clear();
  DoMenuAction(10, 1);
  EXPECT_EQ(mt::Calls, Strings{});
}

// The new language reaches the board's own texts: the real board loader
// reads the language's pictures.
TEST_F(Action, ApplyLanguageLoadsTheBoardsTextsOfTheNewLanguage) {
  MenuLoaders.LoadBoard = &q::LoadBoard;
  Build(10);
  Graphix.RecordOpenedFiles = true;
  Graphix.OpenedFiles.clear();
  MenuForm.CheckRadioBox9.SetChecked(true);
  DoMenuAction(10, 1);
  const auto& o = Graphix.OpenedFiles;
  EXPECT_NE(std::find(o.begin(), o.end(), "Boards\\DefaultN_L1.KQB"), o.end());
  // The L0 file must stay unopened: if the board were loaded before the language switched, its
  // name would show up here.
  EXPECT_EQ(std::find(o.begin(), o.end(), "Boards\\DefaultN_L0.KQB"), o.end());
}

TEST_F(Action, MusicAndVolume) {
  TwoOfEach();
  struct Case {
    const char* what;
    int volumeBefore, volumeAfter;
    bool musicOnBefore;
    const char* select;
    Strings calls;
    bool musicOn;
    const char* name;
  };
  // Volume 0 turns the music off and loads nothing, yet the newly selected name is kept. From 0 to
  // 100 the same piece has to be loaded because it was off, while 100 to 200 changes just the
  // volume.
  const Case cases[] = {
      {"to 0", 100, 0, true, "Lanterns", {}, false, "Lanterns"},
      {"0 to 100, same music", 0, 100, false, "Autumn", {"LoadMusic Autumn"}, true, "Autumn"},
      {"100 to 200, same music", 100, 200, true, "Autumn", {}, true, "Autumn"},
      {"other music", 100, 100, true, "Lanterns", {"LoadMusic Lanterns"}, true, "Lanterns"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SoundAvailable = true;
    MusicName = "Autumn";
    MusicOn = c.musicOnBefore;
    MusicVolume = static_cast<std::uint8_t>(c.volumeBefore);
    Build(10);
    // The first music is selected while the music is off.
    if (!c.musicOnBefore) {
      EXPECT_EQ(MenuForm.ListBox3.ItemIndex(), 0);
    }
    Select(MenuForm.ListBox3, c.select);
    MenuForm.Trackbar1.SetValue(c.volumeAfter);
    mt::Calls.clear();
    DoMenuAction(10, 1);
    EXPECT_EQ(mt::Calls, c.calls);
    EXPECT_EQ(MusicOn, c.musicOn);
    EXPECT_EQ(MusicName, c.name);
    EXPECT_EQ(MusicVolume, c.volumeAfter);
  }
}

TEST_F(Action, Cursor) {
  struct Case {
    int version, bits;
    std::uint8_t before;
    bool box;
    std::uint8_t after;
    Strings calls;
  };
  // A ticked box gives mode 2 for version 6 with 32 bits and mode 1 in the version 5 and 8-bit
  // cases; unticked gives 0. SetGameCursor is expected just where the cursor goes between 0 and
  // another mode, so 1 to 2 changes CursorMode without a call.
  const Case cases[] = {{5, 32, 0, true, 1, {"SetGameCursor 1"}}, {6, 8, 0, true, 1, {"SetGameCursor 1"}},
                        {6, 32, 0, true, 2, {"SetGameCursor 2"}}, {6, 32, 1, true, 2, {}},
                        {6, 32, 2, false, 0, {"SetGameCursor 0"}}, {-1, 32, 0, false, 0, {}}};
  for (const auto& c : cases) {
    WinVersionCode = static_cast<std::int8_t>(c.version);
    ColorBits = static_cast<std::uint16_t>(c.bits);
    CursorMode = c.before;
    Build(10);
    MenuForm.CheckRadioBox4.SetChecked(c.box);
    mt::Calls.clear();
    DoMenuAction(10, 1);
    EXPECT_EQ(CursorMode, c.after);
    EXPECT_EQ(mt::Calls, c.calls);
  }
}

TEST_F(Action, FullScreenRebuildsTheScreenWithTheFrameLoopStopped) {
  MenuLoaders.BuildMenuScreen = &mt::FakeBuild;
  FullscreenCapable = true;
  Fullscreen = false;
  Build(10);
  MenuForm.CheckRadioBox3.SetChecked(true);
  mt::Calls.clear();
  DoMenuAction(10, 1);
  // The whole list is compared, so order counts: the frame loop stops before the display mode
  // changes and starts again after the screen is rebuilt.
  EXPECT_EQ(mt::Calls, (Strings{"SetIdle 0", "SetDisplayMode", "Build 10", "SetIdle 1"}));
  EXPECT_TRUE(Fullscreen);
}

TEST_F(Action, NextStyleAndCancel) {
  TileStyle = 1;
  Build(10);
  const std::string start = MenuForm.Button3.Caption;
  // The styles go round in threes: from 1 to 2, to 0 and back to 1. The two further steps below
  // reach 2 and then 0.
  for (int i = 0; i < 3; ++i) DoMenuAction(10, 2);
  EXPECT_EQ(TileStyle, 1);
  EXPECT_EQ(MenuForm.Button3.Caption, start);
  DoMenuAction(10, 2);
  EXPECT_EQ(MenuForm.Button3.Caption, "<24><27>");
  DoMenuAction(10, 2);
  EXPECT_EQ(TileStyle, 0);
  DoMenuAction(10, 3);
  // Cancel brings back the style that was set when the screen was built. No loader has run by
  // then, since loading waits for Apply.
  EXPECT_EQ(TileStyle, 1);
  EXPECT_EQ(mt::Calls, Strings{});
  // Without a selection the preview keeps the current names.
  MenuForm.ListBox1.SetItemIndex(-1);
  DoMenuAction(10, 2);
  EXPECT_TRUE(ReportedProblems().empty());
}

// Starting a game of another layout from screen 2, then ending it with a
// record: the record goes into the new layout's own file.
TEST_F(Action, StartAnotherLayoutAndEndWithARecord) {
  MenuLoaders.LoadLayout = &q::LoadLayout;
  PlayerName = "Ann";
  Build(2);
  Select(MenuForm.ListBox1, "Pyramid");
  MenuForm.CheckRadioBox4.SetChecked(true);  // partner aid
  MenuForm.CheckRadioBox2.SetChecked(true);  // level 1
  GameState = gsPaused;
  mt::Calls.clear();
  DoMenuAction(2, 1);
  EXPECT_EQ(LayoutName, "Pyramid");
  EXPECT_EQ(HiScoreRecord.InUseHiScoreLayout, "Pyramid");
  EXPECT_EQ(GameMode, 1);
  EXPECT_TRUE(ShowPartners);
  EXPECT_FALSE(ShowFreeTiles);
  // Partner aid alone is category 2; no aid is 0, and the other aid alone is 1.
  EXPECT_EQ(ScoreCategory, 2);
  EXPECT_EQ(GameState, gsStarting);
  EXPECT_FALSE(ResumeFromMenuPaused);
  EXPECT_EQ(mt::Calls, Strings{"ToggleMenu 0"});
  // Won with a score.
  Score = 1500;
  // A negative face marks a removed tile. Taking abs first keeps a face that is already negative
  // from turning positive again.
  for (int t = 1; t <= TileCount; ++t) Tiles[t].Face = static_cast<std::int8_t>(-std::abs(Tiles[t].Face));
  TilesLeft = 0;
  GameOver(false);
  EXPECT_TRUE(std::filesystem::exists(user / "HiScore" / "Pyramid.hi") ||
              std::filesystem::exists(user / "HISCORE" / "Pyramid.hi"));
  EXPECT_FALSE(std::filesystem::exists(user / "HISCORE" / "Traditional.hi"));
  EXPECT_EQ(HiScores[1][2], 1500);
}

TEST_F(Action, ChooseAndDealKeepsTheMenuOpen) {
  MenuLoaders.LoadLayout = &q::LoadLayout;
  Build(2);
  Select(MenuForm.ListBox1, "Pyramid");
  MenuForm.CheckRadioBox8.SetChecked(true);  // timed
  GameState = gsPaused;
  // Set beforehand so the check below shows that the deal clears it. Unlike action 1, action 2
  // neither closes the menu nor leaves the paused state.
  ResumeFromMenuPaused = true;
  mt::Calls.clear();
  DoMenuAction(2, 2);
  EXPECT_EQ(LayoutName, "Pyramid");
  EXPECT_EQ(GameMode, 3);
  EXPECT_EQ(GameState, gsPaused);
  EXPECT_FALSE(ResumeFromMenuPaused);
  EXPECT_EQ(mt::Calls, Strings{});
}

TEST_F(Action, ModeAboveSeventeenIsRefused) {
  // Mode 4 is level 1 plus 3 for timed. The refused choices below must fall back to it.
  GameMode = 4;
  ApplyGameMode();
  Build(2);
  // Timed and hidden faces in two groups of a broken script.
  MenuForm.CheckRadioBox9.GroupIndex = 9;
  MenuForm.CheckRadioBox8.SetChecked(true);
  MenuForm.CheckRadioBox9.SetChecked(true);
  // 1 + 3 + 6 would read as mode 10 (sum of ten): refused too.
  EXPECT_EQ(ChosenGameMode(), 4);
  // Level 2 with timed, hidden faces and sum of ten adds up to 2 + 3 + 6 + 9 = 20, past the last
  // mode, 17, so the current mode stays.
  MenuForm.CheckRadioBox3.SetChecked(true);
  MenuForm.CheckRadioBox11.SetChecked(true);
  EXPECT_EQ(ChosenGameMode(), 4);
  DoMenuAction(2, 2);
  EXPECT_EQ(GameMode, 4);
  // Timed alone is taken.
  MenuForm.CheckRadioBox9.SetChecked(false);
  // Without hidden faces the sum is 2 + 3 + 9 = 14.
  EXPECT_EQ(ChosenGameMode(), 14);
}

TEST_F(Action, NameEntryAndPartnerAid) {
  // Spaces and tabs are trimmed from both ends. A blank entry on screen 98 takes the default name,
  // whereas the commit made by a button click keeps the old one.
  const std::pair<const char*, const char*> cases[] = {{"  Ann \t", "Ann"}, {"   ", "John Doe"}, {"Bea", "Bea"}};
  for (const auto& [typed, name] : cases) {
    NameEntry = typed;
    DoMenuAction(98, 0);
    EXPECT_EQ(PlayerName, name);
  }
  ShowPartners = true;
  UpdateScoreCategory();
  DoMenuAction(97, 1);
  EXPECT_FALSE(ShowPartners);
  EXPECT_EQ(ScoreCategory, 0);
}

TEST_F(Action, ButtonTags) {
  MenuLoaders.BuildMenuScreen = &mt::FakeBuild;
  struct Case {
    std::uint8_t screen;
    int tag;
    Strings calls;
    std::uint8_t after;
  };
  // A tag is the screen times 100 plus the action: 1002 builds screen 10, and 9901 is action 1 of
  // screen 99. Tag 0 closes the menu, and 200 on screen 2 builds nothing as that screen is already
  // shown. 25600 would be screen 256, which doesn't fit a byte, and is ignored like -1.
  const Case cases[] = {{2, 0, {"ToggleMenu 0"}, 2},  {1, 1002, {"Build 10"}, 10}, {2, 200, {}, 2},
                        {99, 9901, {"QuitGame"}, 99}, {99, 100, {"Build 1"}, 1},   {1, 25600, {}, 1},
                        {1, -1, {}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    MenuScreens.QuitRequested = false;
    MenuScreen = c.screen;
    MenuForm.Button2.Tag = c.tag;
    mt::Calls.clear();
    Button1Click(MenuForm.Button2);
    EXPECT_EQ(mt::Calls, c.calls);
    EXPECT_EQ(MenuScreen, c.after);
  }
}

TEST_F(Action, QuitFromScreen99EndsAfterTheHandler) {
  Build(99);
  MenuLoaders.BuildMenuScreen = &mt::FakeBuild;
  mt::Calls.clear();
  // The real quit button of the shipped script.
  TButton* quit = MenuForm.Button1.Tag == 9901 ? &MenuForm.Button1 : &MenuForm.Button2;
  ASSERT_EQ(quit->Tag, 9901);
  quit->OnClick(*quit);
  EXPECT_EQ(mt::Calls, Strings{"QuitGame"});
  EXPECT_TRUE(MenuScreens.QuitRequested);
}

TEST_F(Action, CommitTheTypedNameBeforeTheAction) {
  MenuLoaders.BuildMenuScreen = &mt::FakeBuild;
  PlayerName = "Old";
  const std::pair<const char*, const char*> cases[] = {{"  Bob ", "Bob"}, {"   ", "Old"}};
  for (const auto& [typed, name] : cases) {
    PlayerName = "Old";
    MenuScreen = 1;
    CommitKind = 1;
    NameEntry = typed;
    NameEntryActive = true;
    MenuForm.Button2.Tag = 1000;
    Button1Click(MenuForm.Button2);
    EXPECT_EQ(PlayerName, name);
    EXPECT_FALSE(NameEntryActive);
  }
}

TEST_F(Action, FavouritesEndToEnd) {
  FavList.clear();
  Build(2);
  TListBox& all = MenuForm.ListBox1;
  TListBox& fav = MenuForm.ListBox2;
  // Clicking a layout shows it and its record; the other list loses its selection.
  Select(all, "Pyramid");
  MenuListBoxClicked(2, 1);
  // The preview shows the tile count, then text 0 because the layout has no record; with one, the
  // second line holds the score and the name.
  EXPECT_EQ(MenuForm.Label5.Caption, "<4>" + std::to_string(PreviewTileCount) + "\r\n<0>");
  EXPECT_EQ(HiScoreRecord.StoredHiScoreLayout, "Pyramid");
  // The table in use belongs to the game being played. A preview may load only the stored one, or
  // the next record would go to the wrong layout.
  EXPECT_EQ(HiScoreRecord.InUseHiScoreLayout == "Pyramid", false);
  // Add it, twice: one entry.
  DoMenuAction(2, 3);
  DoMenuAction(2, 3);
  EXPECT_EQ(fav.Items(), Strings{"Pyramid"});
  EXPECT_TRUE(FavouritesChanged);
  Select(all, "Bridge");
  DoMenuAction(2, 3);
  EXPECT_EQ(fav.Items(), (Strings{"Bridge", "Pyramid"}));
  // Leaving the screen stores them.
  DoMenuAction(2, 0);
  EXPECT_EQ(FavList, (Strings{"Bridge", "Pyramid"}));
  EXPECT_FALSE(FavouritesChanged);
  // A favourite clicked: all layouts lose their selection.
  Build(2);
  Select(fav, "Pyramid");
  MenuListBoxClicked(2, 2);
  EXPECT_EQ(all.ItemIndex(), -1);
  // Removing it selects it among all layouts.
  DoMenuAction(2, 4);
  EXPECT_EQ(fav.Items(), Strings{"Bridge"});
  EXPECT_EQ(fav.ItemIndex(), -1);
  EXPECT_EQ(all.SelectedText(), "Pyramid");
  // Removing it and adding it back keeps it.
  Select(fav, "Bridge");
  DoMenuAction(2, 4);
  // No new selection is needed: the removal has just selected Bridge among all layouts, and that
  // is what action 3 adds.
  DoMenuAction(2, 3);
  EXPECT_EQ(fav.Items(), Strings{"Bridge"});
  // Without a selection nothing changes.
  fav.SetItemIndex(-1);
  DoMenuAction(2, 4);
  EXPECT_EQ(fav.Items(), Strings{"Bridge"});
  // The panel's close button keeps the edits too.
  mt::Calls.clear();
  MenuPanelClose();
  EXPECT_EQ(FavList, Strings{"Bridge"});
  EXPECT_EQ(mt::Calls, Strings{"ToggleMenu 0"});
  // An empty list empties FavList.
  Build(2);
  Select(fav, "Bridge");
  DoMenuAction(2, 4);
  DoMenuAction(2, 1);
  EXPECT_TRUE(FavList.empty());
}

TEST_F(Action, ClickOnALayoutWhoseFileIsGone) {
  Build(2);
  TListBox& all = MenuForm.ListBox1;
  all.SetSorted(false);
  // A name with no layout file behind it, as when the file was deleted while the list was open.
  // The click drops the entry and leaves the record label alone.
  all.Add("Gone");
  Select(all, "Gone");
  const std::string record = MenuForm.Label5.Caption;
  const int count = all.Count();
  MenuListBoxClicked(2, 1);
  EXPECT_EQ(all.Count(), count - 1);
  EXPECT_EQ(MenuForm.Label5.Caption, record);
  EXPECT_EQ(MenuForm.ListBox2.Count(), 0);
  // No selection: nothing.
  all.SetItemIndex(-1);
  MenuListBoxClicked(2, 1);
  EXPECT_EQ(all.Count(), count - 1);
}

// A favourite whose layout is gone leaves the favourites when clicked, and
// stays gone however the screen is left.
TEST_F(Action, ClickOnAFavouriteWhoseFileIsGone) {
  for (const bool back : {true, false}) {
    SCOPED_TRACE(back ? "left by Back" : "left by Esc");
    FavList = {"Bridge", "Gone"};
    Build(2);
    TListBox& fav = MenuForm.ListBox2;
    Select(fav, "Gone");
    MenuListBoxClicked(2, 2);
    EXPECT_EQ(fav.Items(), Strings{"Bridge"});
    if (back)
      DoMenuAction(2, 0);
    else
      MenuScreenLeft(2);
    EXPECT_EQ(FavList, Strings{"Bridge"});
  }
}

TEST_F(Action, ControlsHandlers) {
  Build(1);
  // A click on a name label starts typing on screen 1 only; a press on a box ends it.
  Label1Click(MenuForm.Label4);
  EXPECT_TRUE(NameEntryActive);
  CheckRadioBox1MouseDown(MenuForm.CheckRadioBox1);
  EXPECT_FALSE(NameEntryActive);
  Build(98);
  // Cleared by hand so that only the click could turn it on.
  NameEntryActive = false;
  Label1Click(MenuForm.Label1);
  EXPECT_FALSE(NameEntryActive);
  // Help texts; the track bar's stays after leaving.
  Build(10);
  ASSERT_TRUE(ShowHelp);
  MenuForm.Trackbar1.OnMouseEnter(MenuForm.Trackbar1);
  EXPECT_EQ(MenuForm.Label2.Caption, MenuForm.Trackbar1.Hint);
  // The track bar has no leave handler at all, so its hint stays until another control replaces
  // it; the button's handler empties the label.
  EXPECT_FALSE(MenuForm.Trackbar1.OnMouseLeave);
  MenuForm.Button1.OnMouseEnter(MenuForm.Button1);
  EXPECT_EQ(MenuForm.Label2.Caption, MenuForm.Button1.Hint);
  MenuForm.Button1.OnMouseLeave(MenuForm.Button1);
  EXPECT_EQ(MenuForm.Label2.Caption, "");
  // Screen 2: the aid boxes change the category and the record shown.
  Build(2);
  // Placed straight into the stored table, at mode 0 and category 1, and marked as belonging to
  // the current layout, so ticking the aid box must bring up this record.
  StoredHiScores[0][1] = 99;
  HiScoreNames[0][1] = "Cy";
  HiScoreRecord.StoredHiScoreLayout = LayoutName;
  MenuForm.CheckRadioBox5.SetChecked(true);
  EXPECT_EQ(ShownScoreCategory, 1);
  EXPECT_EQ(MenuForm.Label5.Caption, "<4>144\r\n<1>99 <2>Cy");
}

}  // namespace

namespace {

using namespace q;

// PATH decides which print client is found, and a test here replaces it for the whole process, so
// it is saved first and restored before the base clean-up.
struct Printing : mt::ShippedData {
  std::string oldPath;
  void SetUp() override {
    mt::ShippedData::SetUp();
    const char* p = std::getenv("PATH");
    oldPath = p ? p : "";
  }
  void TearDown() override {
    setenv("PATH", oldPath.c_str(), 1);
    mt::ShippedData::TearDown();
  }
  // Compares each pair of visible controls except the background image, which would overlap the
  // others. Rectangles that only touch pass: one ending at 100 and the next starting at 100 do not
  // overlap.
  void ExpectNoOverlap() {
    std::vector<TControl*> shown;
    for (TControl* c : MenuForm.Controls())
      if (c->Visible && c != &MenuForm.MenuImage) {
        // Labels are sized to their captions first; otherwise their bounds could still belong to
        // an earlier text.
        if (c->Kind == TControlKind::Label) static_cast<TLabel*>(c)->UpdateAutoSize();
        shown.push_back(c);
      }
    for (std::size_t a = 0; a < shown.size(); ++a)
      for (std::size_t b = a + 1; b < shown.size(); ++b) {
        const TRectI r1 = shown[a]->BoundsRect(), r2 = shown[b]->BoundsRect();
        EXPECT_FALSE(r1.Left < r2.Right && r2.Left < r1.Right && r1.Top < r2.Bottom && r2.Top < r1.Bottom)
            << shown[a]->Name << " overlaps " << shown[b]->Name;
      }
  }
};

TEST_F(Printing, ThePdfGoesIntoThePerUserFolderAsTheGameNamesIt) {
  // The game's per-user folder is a logical name ending in backslashes.
  std::filesystem::create_directories(user / "Kiru" / "Quillory");
  UserFolder = user.string() + "\\Kiru\\Quillory\\";
  Build(11);
  DoMenuAction(11, 2);
  DoMenuAction(11, 4);
  const auto real = user / "Kiru" / "Quillory" / "Quillory-Manual.pdf";
  EXPECT_EQ(MenuScreens.LastManualPdf, real.string());
  EXPECT_TRUE(std::filesystem::exists(real));
  EXPECT_EQ(MenuForm.Label4.Caption.find('\\'), std::string::npos) << MenuForm.Label4.Caption;
}

TEST_F(Printing, ChoiceSaveAndPrint) {
  for (int lang : {0, 1}) {
    SCOPED_TRACE(lang);
    UseLanguage(lang);
    const auto folder = std::filesystem::current_path();
    Build(11);
    DoMenuAction(11, 2);
    EXPECT_TRUE(MenuScreens.PrintChoiceShown);
    EXPECT_FALSE(MenuForm.Button1.Visible);
    for (auto* b : {&MenuForm.Button3, &MenuForm.Button4, &MenuForm.Button5}) EXPECT_TRUE(b->Visible);
    // The tags follow the screen-times-100 rule: screen 11 with actions 3 to 5, which print, save
    // and cancel below.
    EXPECT_EQ(MenuForm.Button3.Tag, 1103);
    EXPECT_EQ(MenuForm.Button4.Tag, 1104);
    EXPECT_EQ(MenuForm.Button5.Tag, 1105);
    ExpectNoOverlap();
    // Save: a PDF in the per-user folder, and where it is shown.
    DoMenuAction(11, 4);
    ASSERT_FALSE(MenuScreens.LastManualPdf.empty());
    EXPECT_EQ(MenuScreens.LastManualPdf.rfind(UserFolder, 0), 0u);
    const auto pdf = qt::ReadRaw(MenuScreens.LastManualPdf);
    ASSERT_GT(pdf.size(), 1000u);
    EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 5), "%PDF-");
    qt::WriteRaw(std::string(QUILLORY_MENU_ARTEFACTS) + "/manual-L" + std::to_string(lang) + ".pdf", pdf);
    EXPECT_NE(MenuForm.Label4.Caption.find("Quillory-"), std::string::npos);
    EXPECT_TRUE(MenuForm.Button1.Visible);
    ExpectNoOverlap();
    // Print without a print system: said so.
    setenv("PATH", (user / "nothing").c_str(), 1);
    // PATH now names a folder that doesn't exist, so no client can be found and the message must
    // mention lp.
    EXPECT_EQ(FindPrintClient(), "");
    DoMenuAction(11, 2);
    DoMenuAction(11, 3);
    EXPECT_NE(MenuForm.Label4.Caption.find("lp"), std::string::npos);
    // Print with one: run without a shell, with the PDF as its file.
    const auto bin = user / "bin";
    std::filesystem::create_directories(bin);
    const auto log = user / "lp.log";
    qt::WriteRaw(bin / "lp", [&] {
      // The fake client writes each argument on a line of its own. It needs nothing from PATH,
      // which holds just this folder by then: the shell is named in full and echo is built in.
      const std::string s = "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" + log.string() + "'\n";
      return std::vector<std::uint8_t>(s.begin(), s.end());
    }());
    std::filesystem::permissions(bin / "lp", std::filesystem::perms::owner_all);
    setenv("PATH", bin.c_str(), 1);
    EXPECT_EQ(FindPrintClient(), (bin / "lp").string());
    DoMenuAction(11, 3);
    // Read right after the action, so printing must have waited for the client to finish.
    const auto logged = qt::ReadRaw(log);
    const std::string args(logged.begin(), logged.end());
    EXPECT_NE(args.find("Quillory"), std::string::npos);
    EXPECT_NE(args.find(".pdf"), std::string::npos);
    // Cancel hides the choice; the current folder never changed.
    DoMenuAction(11, 2);
    DoMenuAction(11, 5);
    EXPECT_FALSE(MenuScreens.PrintChoiceShown);
    EXPECT_TRUE(MenuForm.Button1.Visible);
    EXPECT_EQ(std::filesystem::current_path(), folder);
  }
}

}  // namespace

namespace {

using namespace q;
using Strings = std::vector<std::string>;

struct MainActions : mt::ShippedData {
  void SetUp() override {
    mt::ShippedData::SetUp();
    mt::FakeTexts();
    mt::InstallFakeLoaders();
  }
};

TEST_F(MainActions, NewGameAndSoundsBack) {
  struct Case {
    std::uint8_t state;
    int action;
    Strings calls;
    std::uint8_t after;
  };
  // Sounds are switched back on only when the game was over; from pause they are left alone.
  // Action 1 starts a game and closes the menu, while action 2 touches neither the state nor the
  // menu.
  const Case cases[] = {{gsPaused, 1, {"ToggleMenu 0"}, gsStarting},
                        {gsGameOver, 1, {"ToggleMenu 0", "SwitchSounds 1"}, gsStarting},
                        {gsPaused, 2, {}, gsPaused},
                        {gsGameOver, 2, {"SwitchSounds 1"}, gsGameOver}};
  for (const auto& c : cases) {
    GameState = c.state;
    ResumeFromMenuPaused = true;
    GameClock = 5000;
    mt::Calls.clear();
    DoMenuAction(1, static_cast<std::uint8_t>(c.action));
    EXPECT_EQ(mt::Calls, c.calls);
    EXPECT_EQ(GameState, c.after);
    if (c.action == 1) {
      EXPECT_FALSE(ResumeFromMenuPaused);
      EXPECT_EQ(AnimStart, 5000u);
      EXPECT_EQ(TilesLeft, TileCount);
    }
  }
}

TEST_F(MainActions, LayoutDifferingInCaseIsLoadedAgain) {
  // Static so the lambda below can reach it without a capture, and cleared because it outlives a
  // single run of the test.
  static Strings loaded;
  loaded.clear();
  MenuLoaders.LoadLayout = [](const std::string& n) {
    loaded.push_back(n);
    // The real load has to follow, since it sets LayoutName, against which the next action 2
    // compares the selected name.
    LoadLayout(n);
  };
  // The list still selects the entry, but layouts are compared with case, unlike tile sets, so the
  // first action loads it.
  LayoutName = "traditional";
  Build(2);
  EXPECT_EQ(MenuForm.ListBox1.SelectedText(), "Traditional");
  DoMenuAction(2, 2);
  EXPECT_EQ(loaded, Strings{"Traditional"});
  // The same name: not loaded again; no selection at all keeps the layout.
  DoMenuAction(2, 2);
  MenuForm.ListBox1.SetItemIndex(-1);
  DoMenuAction(2, 2);
  EXPECT_EQ(loaded, Strings{"Traditional"});
  EXPECT_EQ(LayoutName, "Traditional");
}

}  // namespace
