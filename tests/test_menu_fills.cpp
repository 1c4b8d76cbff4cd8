// The fills of the screens as tables, through the real interpreter and the
// shipped scripts, with fake texts "<n>".
#include <gtest/gtest.h>

#include <filesystem>

#include "game/u_MahJonggOptions.h"
#include "test_menu_support.h"
#include "tests/TestSupport.h"

namespace {

using namespace q;

struct Fill : mt::ShippedData {
  void SetUp() override {
    mt::ShippedData::SetUp();
    mt::FakeTexts();
  }
  std::vector<int> CheckedBoxes() {
    std::vector<int> r;
    TCheckRadioBox* b[11] = {&MenuForm.CheckRadioBox1, &MenuForm.CheckRadioBox2,  &MenuForm.CheckRadioBox3,
                             &MenuForm.CheckRadioBox4, &MenuForm.CheckRadioBox5,  &MenuForm.CheckRadioBox6,
                             &MenuForm.CheckRadioBox7, &MenuForm.CheckRadioBox8,  &MenuForm.CheckRadioBox9,
                             &MenuForm.CheckRadioBox10, &MenuForm.CheckRadioBox11};
    for (int i = 0; i < 11; ++i)
      if (b[i]->Checked()) r.push_back(i + 1);
    return r;
  }
};

TEST_F(Fill, Screen2ModesAndAids) {
  struct Case {
    int mode;
    bool partners, free;
    std::vector<int> boxes;
    int category;
  };
  const Case cases[] = {
      {0, false, false, {1, 6, 7, 10}, 0},  {0, false, true, {1, 5, 7, 10}, 1},
      {0, true, false, {1, 4, 7, 10}, 2},   {0, true, true, {1, 4, 7, 10}, 2},
      {4, false, false, {2, 6, 8, 10}, 0},  {4, true, false, {2, 4, 8, 10}, 2},
      {8, false, true, {3, 5, 9, 10}, 1},   {8, false, false, {3, 6, 9, 10}, 0},
      {17, false, false, {3, 6, 9, 11}, 0}, {17, true, true, {3, 4, 9, 11}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + " partners " + std::to_string(c.partners) + " free " +
                 std::to_string(c.free));
    GameMode = static_cast<std::uint8_t>(c.mode);
    ApplyGameMode();
    ShowPartners = c.partners;
    ShowFreeTiles = c.free;
    ShownScoreCategory = 7;
    Build(2);
    EXPECT_EQ(CheckedBoxes(), c.boxes);
    EXPECT_EQ(ShownScoreCategory, c.category);
    EXPECT_EQ(ChosenGameMode(), c.mode);
    EXPECT_EQ(MenuForm.Label5.Caption, "<4>144\r\n<0>");
    // A phase other than 1 fills nothing.
    MenuForm.CheckRadioBox3.SetChecked(true);
    FillMenuScreen(2, 2);
    EXPECT_TRUE(MenuForm.CheckRadioBox3.Checked());
  }
}

TEST_F(Fill, Screen2Favourites) {
  TListBox& all = MenuForm.ListBox1;
  TListBox& fav = MenuForm.ListBox2;
  // The current layout among the favourites: selected there only.
  FavList = {"Bridge", "Traditional"};
  Build(2);
  EXPECT_EQ(fav.Count(), 2);
  EXPECT_EQ(fav.SelectedText(), "Traditional");
  EXPECT_EQ(all.ItemIndex(), -1);
  // Not a favourite: selected among all layouts.
  FavList = {"Bridge"};
  Build(2);
  EXPECT_EQ(fav.ItemIndex(), -1);
  EXPECT_EQ(all.SelectedText(), "Traditional");
  // No favourites: the list stays empty.
  FavList.clear();
  Build(2);
  EXPECT_EQ(fav.Count(), 0);
  EXPECT_EQ(all.SelectedText(), "Traditional");
  EXPECT_EQ(all.Count(), LayoutsEnd - TileSetsEnd);
  // A name differing in letter case is selected.
  LayoutName = "tRADITIONAL";
  Build(2);
  EXPECT_EQ(all.SelectedText(), "Traditional");
}

TEST_F(Fill, Screen10Devices) {
  TMenuForm& f = MenuForm;
  // No sound device, music off, no full screen.
  SoundAvailable = false;
  SoundOn = true;
  MusicOn = false;
  MusicName = "Riverbank";
  FullscreenCapable = false;
  Fullscreen = true;
  Build(10);
  EXPECT_FALSE(f.CheckRadioBox1.Checked());
  EXPECT_FALSE(f.CheckRadioBox1.Enabled);
  EXPECT_FALSE(f.ListBox3.Enabled);
  EXPECT_EQ(f.ListBox3.ItemIndex(), 0);
  EXPECT_FALSE(f.CheckRadioBox3.Checked());
  EXPECT_FALSE(f.CheckRadioBox3.Enabled);
  // With them.
  SoundAvailable = true;
  MusicOn = true;
  FullscreenCapable = true;
  Build(10);
  EXPECT_TRUE(f.CheckRadioBox1.Checked());
  EXPECT_TRUE(f.CheckRadioBox1.Enabled);
  EXPECT_TRUE(f.ListBox3.Enabled);
  EXPECT_EQ(f.ListBox3.SelectedText(), "Riverbank");
  EXPECT_TRUE(f.CheckRadioBox3.Checked());
  EXPECT_EQ(f.ListBox1.SelectedText(), "MahJongg");
  EXPECT_EQ(f.ListBox2.SelectedText(), "Purple");
  EXPECT_TRUE(f.CheckRadioBox8.Checked());
  EXPECT_TRUE(f.CheckRadioBox5.Checked());
  // The effects and the cursor.
  EffectsReduced = true;
  EffectsOff = true;
  CursorMode = 0;
  Language = 1;
  Build(10);
  EXPECT_TRUE(f.CheckRadioBox7.Checked());
  EXPECT_FALSE(f.CheckRadioBox4.Checked());
  EXPECT_TRUE(f.CheckRadioBox9.Checked());
  // A tile-set name differing in case is selected.
  TileSetName = "mahjongg";
  Build(10);
  EXPECT_EQ(f.ListBox1.SelectedText(), "MahJongg");
}

TEST_F(Fill, VolumeLabel) {
  const std::pair<int, const char*> cases[] = {{0, "<3><28>"}, {1, "<3>0%"},    {2, "<3>1%"},    {128, "<3>50%"},
                                               {153, "<3>60%"}, {254, "<3>100%"}, {255, "<3>100%"}};
  for (const auto& [v, text] : cases) {
    EXPECT_EQ(VolumeCaption(v), text);
    MusicVolume = static_cast<std::uint8_t>(v);
    Build(10);
    EXPECT_EQ(MenuForm.Label3.Caption, text);
    EXPECT_EQ(MenuForm.Trackbar1.Value(), v);
  }
  // The track bar's own change shows it at once.
  MenuForm.Trackbar1.SetValue(128);
  EXPECT_EQ(MenuForm.Label3.Caption, "<3>50%");
}

TEST_F(Fill, TileStyleCaption) {
  for (int s = 0; s < 3; ++s) {
    TileStyle = static_cast<std::uint8_t>(s);
    Build(10);
    EXPECT_EQ(MenuForm.Button3.Caption, "<24><" + std::to_string(25 + s) + ">");
    EXPECT_EQ(SavedTileStyle, s);
  }
}

TEST_F(Fill, Screen1And98) {
  PlayerName = "Ann";
  ScoreCategory = 2;
  Build(1);
  EXPECT_EQ(MenuForm.Label1.Caption, "Ann");
  EXPECT_EQ(NameEntry, "Ann");
  EXPECT_EQ(ShownScoreCategory, 2);
  EXPECT_EQ(MenuForm.Label3.Caption, GameModeDescription());
  EXPECT_TRUE(NameEntryAllowed);
  EXPECT_FALSE(NameEntryActive);
  EXPECT_EQ(PreviewTileCount, 144);
  Build(98);
  EXPECT_EQ(PlayerName, "");
  EXPECT_EQ(NameEntry, "");
  EXPECT_TRUE(NameEntryAllowed);
  EXPECT_TRUE(NameEntryActive);
}

TEST_F(Fill, Screen11Shipped) {
  for (int lang : {0, 1}) {
    Language = static_cast<std::uint8_t>(lang);
    Build(11);
    const std::string& c = MenuForm.Label1.Caption;
    EXPECT_EQ(c.substr(0, c.find('\r')), "Quillory Version 1.21d");
    EXPECT_EQ(c.substr(c.size() - 6), "\r\n<22>");
    EXPECT_FALSE(MenuForm.RichEdit1.Empty());
  }
}

// Screen 11 in a scratch data folder: the shipped menu folder, and
// information and manual files as each case needs.
struct Info : Fill {
  std::filesystem::path scratch;
  void SetUp() override {
    Fill::SetUp();
    scratch = user / "data";
    std::filesystem::create_directories(scratch);
    std::filesystem::copy(std::filesystem::path(QUILLORY_DATA_DIR) / "Menu", scratch / "Menu");
    std::filesystem::current_path(scratch);
  }
  static void Put(const std::string& logical, const std::string& text) {
    qt::WriteScrambled(logical, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
};

TEST_F(Info, Fallbacks) {
  // Nothing at all: the version line only, an empty manual, no report.
  Language = 1;
  Build(11);
  EXPECT_EQ(MenuForm.Label1.Caption, "Version 1.21d");
  EXPECT_TRUE(MenuForm.RichEdit1.Empty());
  EXPECT_TRUE(MenuReady);
  // The files without the language; the first line "A".
  Put("Info\\info.txt", "A\r\nB\r\n");
  Put("Info\\manual.rtf", "{\\rtf1 Hello\\par}");
  Build(11);
  EXPECT_EQ(MenuForm.Label1.Caption, "AVersion 1.21d\r\nB\r\n\r\n<22>");
  EXPECT_FALSE(MenuForm.RichEdit1.Empty());
  // The language's own files win.
  Put("Info\\info1.txt", "C\r\n");
  Build(11);
  EXPECT_EQ(MenuForm.Label1.Caption, "CVersion 1.21d\r\n\r\n<22>");
}

}  // namespace
