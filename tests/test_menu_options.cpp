// The mode from the option boxes, the description of the current mode and
// the record texts, with fake texts "<n>" that show which line each part is.
#include <gtest/gtest.h>

#include "game/u_MahJongg.h"
#include "game/u_MahJonggOptions.h"
#include "test_menu_support.h"

namespace {

using namespace q;

TModeOptionBoxes Boxes(std::initializer_list<int> checked) {
  TModeOptionBoxes b{};
  for (int n : checked) b[static_cast<std::size_t>(n - 1)] = true;
  return b;
}

TEST(ModeOptions, Table) {
  struct Case {
    std::initializer_list<int> boxes;
    int mode;
  };
  const Case cases[] = {{{}, 0},          {{2}, 1},           {{1, 3}, 2},       {{3, 9, 11}, 17},
                        {{1, 7, 10}, 0},  {{2, 8, 10}, 4},    {{3, 9, 10}, 8},   {{2, 8, 11}, 13},
                        {{3, 1}, 2},      {{8, 9}, 9}};
  for (const auto& c : cases) EXPECT_EQ(ReadGameModeOptions(Boxes(c.boxes)), c.mode);
  // Timed and hidden faces together give no mode: refused, the current stays.
  EXPECT_EQ(ValidGameMode(ReadGameModeOptions(Boxes({3, 8, 9, 11})), 5), 5);
  EXPECT_EQ(ValidGameMode(17, 5), 17);
  EXPECT_EQ(ValidGameMode(18, 5), 5);
}

struct Texts : ::testing::Test {
  void SetUp() override {
    mt::ResetAll();
    mt::FakeTexts();
  }
  void TearDown() override { mt::ResetAll(); }
};

TEST_F(Texts, RecordTexts) {
  PreviewTileCount = 144;
  ShownScoreCategory = 1;
  EXPECT_EQ(BuildRecordText(3, false), "<4>144\r\n<0>");
  EXPECT_EQ(BuildRecordText(3, true), "<1>0\r\n<2>");
  StoredHiScores[3][1] = 1234;
  HiScoreNames[3][1] = "Ann";
  EXPECT_EQ(BuildRecordText(3, false), "<4>144\r\n<1>1,234 <2>Ann");
  EXPECT_EQ(BuildRecordText(3, true), "<1>1,234\r\n<2>Ann");
  // Another category shows its own record.
  ShownScoreCategory = 2;
  EXPECT_EQ(BuildRecordText(3, false), "<4>144\r\n<0>");
  // A mode above 17 reads as no record.
  EXPECT_EQ(BuildRecordText(18, false), "<4>144\r\n<0>");
}

// A score reads as the status column writes it: the thousands parted by ","
// in English and by "." in German, nothing below 1000.
TEST(ScoreText, GroupsThousandsByLanguage) {
  struct Case {
    std::uint32_t score;
    const char* en;
    const char* de;
  };
  const Case cases[] = {{0, "0", "0"},
                        {999, "999", "999"},
                        {1000, "1,000", "1.000"},
                        {1370, "1,370", "1.370"},
                        {99999, "99,999", "99.999"}};
  for (const auto& c : cases) {
    EXPECT_EQ(GroupedScore(c.score, 0), c.en) << c.score;
    EXPECT_EQ(GroupedScore(c.score, 1), c.de) << c.score;
  }
}

// The record texts on the main menu (short, in the mode description) and on
// the game selection (long) write the score the same way in each language.
TEST_F(Texts, RecordScoresAreGroupedByLanguage) {
  struct Case {
    std::uint16_t score;
    const char* en;
    const char* de;
  };
  const Case cases[] = {{999, "999", "999"},
                        {1000, "1,000", "1.000"},
                        {1370, "1,370", "1.370"},
                        {65535, "65,535", "65.535"}};
  TileCount = 144;
  PreviewTileCount = 144;
  GameMode = 0;
  ApplyGameMode();
  ShownScoreCategory = 0;
  HiScoreNames[0][0] = "Ann";
  for (const auto& c : cases) {
    StoredHiScores[0][0] = c.score;
    for (int lang : {0, 1}) {
      Language = static_cast<std::uint8_t>(lang);
      const std::string s = lang == 0 ? c.en : c.de;
      SCOPED_TRACE(s);
      EXPECT_EQ(BuildRecordText(0, true), "<1>" + s + "\r\n<2>Ann");
      EXPECT_EQ(BuildRecordText(0, false), "<4>144\r\n<1>" + s + " <2>Ann");
      const std::string d = GameModeDescription();
      EXPECT_EQ(d.substr(d.rfind("\r\n\r\n") + 4), "<1>" + s + "\r\n<2>Ann");
    }
  }
  // Without a record the short form shows a single 0 in both languages.
  StoredHiScores[0][0] = 0;
  for (int lang : {0, 1}) {
    Language = static_cast<std::uint8_t>(lang);
    EXPECT_EQ(BuildRecordText(0, true), "<1>0\r\n<2>Ann");
  }
}

TEST_F(Texts, Description) {
  TileCount = 144;
  GameMode = 0;
  ApplyGameMode();
  EXPECT_EQ(GameModeDescription(), "<4>144\r\n<5><9>\r\n<6><14>\r\n<7><15>\r\n<8><18>\r\n\r\n<0>");
  GameMode = 13;
  ApplyGameMode();
  ShowPartners = true;
  ShowFreeTiles = true;
  ShownScoreCategory = 2;
  StoredHiScores[13][2] = 777;
  HiScoreNames[13][2] = "Bea";
  EXPECT_EQ(GameModeDescription(), "<4>144\r\n<5><10>\r\n<6><12>\r\n<7><16>\r\n<8><19>\r\n\r\n<1>777\r\n<2>Bea");
  GameMode = 8;
  ApplyGameMode();
  ShowPartners = false;
  EXPECT_EQ(GameModeDescription(), "<4>144\r\n<5><11>\r\n<6><13>\r\n<7><17>\r\n<8><18>\r\n\r\n<0>");
  // A missing text line reads as empty and is reported.
  q::Texts.resize(5);
  EXPECT_EQ(GameModeDescription().substr(0, 10), "<4>144\r\n\r\n");
  EXPECT_FALSE(ReportedProblems().empty());
}

}  // namespace
