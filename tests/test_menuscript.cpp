// The menu script interpreter on the real panel model, with small fixture
// scripts and pictures written scrambled into a scratch data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "menus/u_GlobalMenu.h"
#include "menus/u_GlobalState.h"
#include "menus/widgets/MenuPanel.h"
#include "platform/Report.h"
#include "services/u_ConvJPGBMP.h"
#include "services/u_Encrypt.h"
#include "tests/PictureFixture.h"
#include "tests/TestSupport.h"

namespace {

using namespace q;
using Lines = std::vector<std::string>;

// Ends every line with CR LF, the last one included, so an empty list gives a file of no bytes at
// all. The text is stored scrambled, the form in which the interpreter reads its scripts. Writing
// the same name again replaces what an earlier step of a test put there.
void WriteScript(const std::string& logical, const Lines& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  qt::WriteScrambled(logical, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Value lines of blocks, the same every time unless a test changes them.
Lines SetBlock(const std::string& caption, const std::string& picture, bool centre, int x, int y) {
  // The picture name is padded with blanks on purpose: the tests expect CurrentMenuImage without
  // them, so the build has to trim that line. An empty name becomes a line of blanks only and
  // still has to count as no picture. Truth values are written as -1 for true and 0 for false.
  return {"[SETTINGS]", caption, "-1", "21", "  " + picture + " ", "-1", centre ? "-1" : "0", std::to_string(x),
          std::to_string(y), "-1"};
}
// The header is element 0, so an index into this list is also the line offset from the header: 3
// is the font size, 5 the tag, 6 the left edge, 10 the first truth value after the bounds.
// MalformedBlocksAreSkippedOnce overwrites elements by these indexes, so a change of the order
// here has to be followed there.
Lines ButtonBlock(int n, const std::string& caption, const std::string& tag = "203") {
  return {"[BUTTON" + std::to_string(n) + "]", "button", caption, "12", "0", tag, "20", "30", "120", "28", "-1", "-1",
          "Start a game~", "-1"};
}
// Fifteen lines for a label with one caption line: after the header come the alignment code, the
// number of caption lines, the caption itself, size, bold, left, top, width and height. The width
// of 0 asks for auto size. The length matters to the line numbers expected in
// MalformedBlocksAreSkippedOnce.
Lines LabelBlock(int n, const std::string& caption) {
  return {"[LABEL" + std::to_string(n) + "]", "0", "1", caption, "10", "-1", "5", "6", "0", "0", "255", "-1", "-1", "", "0"};
}
// Both operands are standard vectors, so argument-dependent lookup would not find this operator;
// the tests can use it because they stand in the same namespace.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The screen and phase are kept as int rather than as the bytes they arrive in, so that a failed
// comparison prints numbers and not characters.
std::vector<std::pair<int, int>> FillCalls;
// Stands in for the routine behind the [ACTION] lines. It touches two controls so that a test can
// tell the order of events: a block for Button2 after the action must win over the caption set
// here, while Label4, which no later block names, must keep it.
void RecordingFill(std::uint8_t Screen, std::uint8_t Phase) {
  FillCalls.emplace_back(Screen, Phase);
  MenuForm.Button2.Caption = "from the fill";
  MenuForm.Button2.Visible = true;
  MenuForm.Label4.Caption = "filled";
  MenuForm.Label4.Visible = true;
}

// The scratch folder is a member and so lasts for the whole test, while the menu state is set up
// afresh by SetUp. The table tests call SetUp again for every row; scripts written by earlier rows
// then remain on disk, but the form, the reports and the recorded fills start anew.
struct MenuScript : ::testing::Test {
  qt::TScratchDir dir;
  void SetUp() override {
    ResetMenuForm();
    ResetMenuScriptState();
    ResetGlobalState();
    ClearReportedProblems();
    FillCalls.clear();
    FillMenuScreenHook = RecordingFill;
    // The sizes are chosen for the arithmetic of PictureRule: 300 x 200 and 500 x 300 fit the
    // client area of 800 x 600, and 801 is one pixel too wide for it.
    qt::WritePicture("Menu\\DEFAULT.KQG", 300, 200, 0xFF402060u);
    qt::WritePicture("Menu\\A.KQB", 500, 300, 0xFF804020u);
    qt::WritePicture("Menu\\WIDE.KQB", 801, 100, 0xFF208040u);
  }
  // The hook is a global, so it is taken out here; otherwise builds in later tests of the same
  // process would still run RecordingFill.
  void TearDown() override {
    FillMenuScreenHook = nullptr;
    ResetMenuForm();
  }
  // Counts what has piled up since the last ClearReportedProblems. A test that builds several
  // times without SetUp in between therefore checks the sum of all its builds.
  static std::size_t Reports() { return ReportedProblems().size(); }
};

TEST_F(MenuScript, CompositeScript) {
  // Controls shown by the last screen, and a track bar value set before.
  MenuForm.Label1.Visible = MenuForm.Button6.Visible = MenuForm.ListBox1.Visible = MenuForm.Image1.Visible = true;
  // The maximum goes first so that 77 lies inside the range when it is set. The script later asks
  // for 300, and finding 77 again shows that the refused value was not replaced by a limit such as
  // 255.
  MenuForm.Trackbar1.SetMaxValue(255);
  MenuForm.Trackbar1.SetValue(77);
  // An entry from before the build, so that the count of 0 further down proves that the block
  // empties the list.
  MenuForm.ListBox2.Add("old");
  MenuScreen = 5;
  const Lines script =
      SetBlock("Test caption", "A.KQB", true, 10, 5) + ButtonBlock(1, "Start") +
      Lines{"[LABEL3]", "1", "3", "Line one", "Line two", "Line three", "11", "-1", "40", "50", "0", "999",
            "255", "-1", "-1", "A~B~", "0"} +
      Lines{"[CHECKRADIOBOX1]", "2", "Easy", "9", "0", "65280", "21", "10", "100", "120", "17", "-1", "-1", "-1",
            "easy~", "-1"} +
      Lines{"[CHECKRADIOBOX2]", "2", "Hard", "9", "-1", "0", "22", "10", "120", "120", "17", "-1", "0", "-1", "", "0"} +
      Lines{"[LISTBOX2]", "2", "11", "0", "16", "2", "300", "40", "150", "120", "16777215", "-1", "-1", "-1",
            "favourites", "-1"} +
      Lines{"[TRACKBAR1]", "30", "200", "180", "24", "0", "255", "300", "-1", "-1", "volume~", "-1"} +
      Lines{"[RICHEDIT1]", "1", "10", "0", "11", "30", "240", "200", "90", "0", "8388608", "x", "y", "-1", "-1"} +
      Lines{"[ACTION1]"} + ButtonBlock(2, "Override", "1100") + Lines{"[ENDCOMMIT1]"};
  // The unreadable "x" and "y" in the rich edit block belong to the test: since no problem may be
  // reported, those two lines must not be parsed as numbers.
  WriteScript("Menu\\5.txt", script);
  BuildMenuScreen(5);
  EXPECT_TRUE(ReportedProblems().empty()) << (Reports() ? ReportedProblems()[0] : "");
  EXPECT_TRUE(MenuReady);
  EXPECT_EQ(CommitKind, 1);
  EXPECT_TRUE(ShowHelp);
  // The panel: picture 500 x 300 below a top of 21, centred with X 10, Y 5.
  const TMenuPanel& p = MenuForm.MenuPanel;
  EXPECT_EQ(p.Caption, "Test caption");
  EXPECT_TRUE(p.ShowCloseButton);
  EXPECT_EQ(CurrentMenuImage, "A.KQB");
  EXPECT_EQ(MenuForm.MenuImage.Top, 21);
  EXPECT_EQ(MenuForm.MenuImage.Width, 500);
  EXPECT_EQ(MenuForm.MenuImage.Height, 300);
  EXPECT_TRUE(MenuForm.MenuImage.Visible);
  EXPECT_EQ(p.Width, 500);
  EXPECT_EQ(p.Height, 321);
  // The height is 21 + 300 = 321, so 600 - 321 = 279 is odd and its half is cut to 139. That puts
  // the panel at Left 160 and Top 144.
  EXPECT_EQ(p.Left, 10 + (800 - 500) / 2);
  EXPECT_EQ(p.Top, 5 + (600 - 321) / 2);
  // Button1.
  const TButton& b = MenuForm.Button1;
  EXPECT_EQ(b.Caption, "Start");
  EXPECT_EQ(b.SkinDataName, "button");
  EXPECT_EQ(b.Font.Size, 12);
  EXPECT_FALSE(b.Font.Bold);
  EXPECT_EQ(b.Tag, 203);
  // Scripts give left, top, width and height, whereas the rectangle holds right and bottom: 20 +
  // 120 = 140 and 30 + 28 = 58. The other BoundsRect checks follow the same sum.
  EXPECT_EQ(b.BoundsRect(), (TRectI{20, 30, 140, 58}));
  EXPECT_TRUE(b.Enabled);
  EXPECT_TRUE(b.Visible);
  EXPECT_EQ(b.Hint, "\r\n\r\nStart a game");
  EXPECT_TRUE(b.ShowHint);
  // Label3: three caption lines, auto size (the height line 999 unread), red.
  const TLabel& l = MenuForm.Label3;
  EXPECT_EQ(l.Alignment, taCenter);
  EXPECT_EQ(l.Caption, "Line one\r\nLine two\r\nLine three");
  EXPECT_EQ(l.Font.Size, 11);
  EXPECT_TRUE(l.Font.Bold);
  EXPECT_EQ(l.Left, 40);
  EXPECT_EQ(l.Top, 50);
  EXPECT_TRUE(l.AutoSize);
  EXPECT_NE(l.Height, 999);
  EXPECT_GT(l.Height, 30);
  EXPECT_EQ(l.Font.Color, 255);
  // Two marked lines get one line break in front, a single one gets two; see the FormatHintText
  // cases. The hint is stored even though the last value of the block switches its display off.
  EXPECT_EQ(l.Hint, "\r\nA\r\nB");
  EXPECT_FALSE(l.ShowHint);
  EXPECT_TRUE(l.Visible);
  // The radio pair of group 2: the second checked unchecks the first.
  const TCheckRadioBox& c1 = MenuForm.CheckRadioBox1;
  const TCheckRadioBox& c2 = MenuForm.CheckRadioBox2;
  EXPECT_TRUE(c1.Radio);
  EXPECT_EQ(c1.GroupIndex, 2);
  EXPECT_EQ(c1.SkinDataName, "radiobox");
  EXPECT_EQ(c1.Caption, "Easy");
  EXPECT_EQ(c1.Font.Size, 9);
  EXPECT_FALSE(c1.Font.Bold);
  EXPECT_EQ(c1.Font.Color, 65280);
  EXPECT_EQ(c1.Tag, 21);
  EXPECT_EQ(c1.BoundsRect(), (TRectI{10, 100, 130, 117}));
  EXPECT_FALSE(c1.Checked());
  EXPECT_TRUE(c2.Checked());
  // The values after the height are checked, enabled and so on, and this block has 0 for the
  // second. A disabled box can thus still be the checked one of its group.
  EXPECT_FALSE(c2.Enabled);
  EXPECT_EQ(c1.Hint, "\r\n\r\neasy");
  // ListBox2: right-aligned, cleared.
  const TListBox& lb = MenuForm.ListBox2;
  EXPECT_EQ(lb.Alignment, taRight);
  EXPECT_EQ(lb.Font.Size, 11);
  EXPECT_FALSE(lb.Font.Bold);
  EXPECT_EQ(lb.ItemHeight, 16);
  EXPECT_EQ(lb.Tag, 2);
  EXPECT_EQ(lb.BoundsRect(), (TRectI{300, 40, 450, 160}));
  EXPECT_EQ(lb.Font.Color, 16777215);
  EXPECT_EQ(lb.Count(), 0);
  EXPECT_EQ(lb.Hint, "\r\n\r\nfavourites");
  // Trackbar1: 300 is outside 0..255, the value stays.
  const TTrackBar& t = MenuForm.Trackbar1;
  EXPECT_EQ(t.BoundsRect(), (TRectI{30, 200, 210, 224}));
  EXPECT_EQ(t.MinValue(), 0);
  EXPECT_EQ(t.MaxValue(), 255);
  EXPECT_EQ(t.Value(), 77);
  EXPECT_EQ(t.Hint, "\r\n\r\nvolume");
  // RichEdit1 and its scroll bar at L + W + 5.
  const TRichEdit& r = MenuForm.RichEdit1;
  EXPECT_EQ(r.Alignment, taCenter);
  EXPECT_EQ(r.Tag, 11);
  EXPECT_EQ(r.BoundsRect(), (TRectI{30, 240, 230, 330}));
  EXPECT_EQ(r.Color, 8388608);
  EXPECT_TRUE(r.Visible);
  const TScrollBar& s = MenuForm.ScrollBar1;
  EXPECT_TRUE(s.Visible);
  EXPECT_EQ(s.Left, 30 + 200 + 5);
  EXPECT_EQ(s.Top, 240);
  EXPECT_EQ(s.Height, 90);
  // The fill ran once with MenuScreen; the block after it overrides Button2.
  EXPECT_EQ(FillCalls, (std::vector<std::pair<int, int>>{{5, 1}}));
  // The block stands after [ACTION1] in the script, so this holds only if the fill runs at the
  // point where its line is met, not at the end of the build.
  EXPECT_EQ(MenuForm.Button2.Caption, "Override");
  EXPECT_EQ(MenuForm.Button2.Tag, 1100);
  EXPECT_EQ(MenuForm.Label4.Caption, "filled");
  EXPECT_TRUE(MenuForm.Label4.Visible);
  // Controls not named stay hidden; MenuImage is never hidden by the build.
  for (TControl* c : {static_cast<TControl*>(&MenuForm.Label1), static_cast<TControl*>(&MenuForm.Label2),
                      static_cast<TControl*>(&MenuForm.Button6), static_cast<TControl*>(&MenuForm.ListBox1),
                      static_cast<TControl*>(&MenuForm.Image1), static_cast<TControl*>(&MenuForm.CheckRadioBox3)})
    EXPECT_FALSE(c->Visible) << c->Name;
}

// Shows how loosely a keyword line is matched: the first characters must be exact, in upper case
// and without a leading blank, while the letters that follow [SET, [ACT or [END do not matter. A
// line that is no keyword at all passes silently, but a [BUT line naming no button gives one
// report.
TEST_F(MenuScript, KeywordLines) {
  struct Case {
    std::string line;
    Lines values;
    // Asked after the build, whether the block took effect. For [EDIT1] and [COMBOBOX1] it is a
    // constant false, so those rows check just that the lines cause no report and leave the menu
    // ready.
    std::function<bool()> opened;
    std::size_t reports;
  };
  const Lines setValues = {"NEW", "0", "21", "A.KQB", "-1", "0", "1", "2", "0"};
  const Lines but = ButtonBlock(3, "NEW");
  // Drops the header, so that the same good values can follow each header variant and only the
  // keyword line decides the outcome.
  const Lines butValues(but.begin() + 1, but.end());
  const Case cases[] = {
      {"[SET", setValues, [] { return MenuForm.MenuPanel.Caption == "NEW"; }, 0},
      {"[set", setValues, [] { return MenuForm.MenuPanel.Caption == "NEW"; }, 0},
      {" [SET", setValues, [] { return MenuForm.MenuPanel.Caption == "NEW"; }, 0},
      {"[SETANYTHING AT ALL", setValues, [] { return MenuForm.MenuPanel.Caption == "NEW"; }, 0},
      {"[SET ", setValues, [] { return MenuForm.MenuPanel.Caption == "NEW"; }, 0},
      {"[BUTTON3]", butValues, [] { return MenuForm.Button3.Caption == "NEW" && MenuForm.Button3.Visible; }, 0},
      {"[BUTTON3] ", butValues, [] { return MenuForm.Button3.Caption == "NEW"; }, 1},  // names "UTTON3]"
      {"[button3]", butValues, [] { return MenuForm.Button3.Caption == "NEW"; }, 0},
      {"[BUTTON9]", butValues, [] { return MenuForm.Button3.Caption == "NEW"; }, 1},
      {"[BUTListBox1]", butValues, [] { return MenuForm.ListBox1.Visible; }, 1},
      {"[ACTION12]", {}, [] { return FillCalls == std::vector<std::pair<int, int>>{{7, 12}}; }, 0},
      {"[ACTxxx3]", {}, [] { return FillCalls == std::vector<std::pair<int, int>>{{7, 3}}; }, 0},
      {"[ENDCOMMIT1]", {}, [] { return CommitKind == 1; }, 0},
      {"[ENDxxxxxx2]", {}, [] { return CommitKind == 2; }, 0},
      {"[EDIT1]", {"1", "2", "3", "4", "5", "-1", "-1"}, [] { return false; }, 0},
      {"[COMBOBOX1]", {"1", "0", "8", "0", "1", "2", "3", "4", "0", "-1", "-1", "-1", "", "0"}, [] { return false; }, 0},
  };
  // Runs parallel to the table above and is read by position, so a row added, removed or moved
  // there needs the same change here. The first three entries, for example, say that "[SET" opens
  // a block and that "[set" and " [SET" do not.
  const bool expectOpened[] = {true, false, false, true, true, true, false, false, false, false, true, true, true, true,
                               false, false};
  int k = 0;
  for (const Case& c : cases) {
    // Without a fresh start a caption "NEW" or a recorded fill from an earlier row would make a
    // later one look opened.
    SetUp();
    MenuScreen = 7;
    WriteScript("Menu\\7.txt", Lines{c.line} + c.values);
    BuildMenuScreen(7);
    EXPECT_EQ(c.opened(), expectOpened[k]) << "\"" << c.line << "\"";
    EXPECT_EQ(Reports(), c.reports) << "\"" << c.line << "\"";
    EXPECT_TRUE(MenuReady);
    ++k;
  }
}

TEST_F(MenuScript, MalformedBlocksAreSkippedOnce) {
  struct Case {
    const char* what;
    Lines block;
    const char* line;  // the line number named in the report
  };
  Lines badNumber = ButtonBlock(1, "X");
  badNumber[3] = "twelve";
  Lines badWord = LabelBlock(2, "X");
  badWord[1] = "70000";
  Lines badBool = ButtonBlock(1, "X");
  badBool[10] = "maybe";
  Lines badGroup = {"[CHECKRADIOBOX1]", "-1", "c", "9", "0", "0", "0", "1", "2", "3", "4", "0", "-1", "-1", "", "0"};
  Lines badHeight = {"[LISTBOX1]", "0", "9", "0", "0", "0", "1", "2", "3", "4", "0", "-1", "-1", "0", "", "0"};
  Lines badPos = ButtonBlock(1, "X");
  badPos[6] = "99999";
  const Case cases[] = {
      {"a word for a number", badNumber, "line 21"},
      {"a word out of range", badWord, "line 19"},
      {"no truth value", badBool, "line 28"},
      {"a negative group", badGroup, "line 19"},
      {"an item height of 0", badHeight, "line 22"},
      {"a position out of range", badPos, "line 24"},
      {"[ACT] without a number", {"[ACT]"}, "line 18"},
      {"[END] without a number", {"[END]"}, "line 18"},
      {"[ACTION256]", {"[ACTION256]"}, "line 18"},
  };
  for (const Case& c : cases) {
    SetUp();
    // Label1 before, the bad block, Label3 after.
    WriteScript("Menu\\3.txt", LabelBlock(1, "before") + Lines{"", ""} + c.block + LabelBlock(3, "after"));
    BuildMenuScreen(3);
    EXPECT_TRUE(MenuReady) << c.what;
    EXPECT_EQ(MenuForm.Label1.Caption, "before") << c.what;
    EXPECT_EQ(MenuForm.Label3.Caption, "after") << c.what;
    EXPECT_FALSE(MenuForm.Button1.Visible) << c.what;
    EXPECT_FALSE(MenuForm.Label2.Visible) << c.what;
    ASSERT_EQ(Reports(), 1u) << c.what;
    EXPECT_NE(ReportedProblems()[0].find("/Menu/3.txt"), std::string::npos) << ReportedProblems()[0];
    EXPECT_NE(ReportedProblems()[0].find(c.line), std::string::npos) << c.what << ": " << ReportedProblems()[0];
    EXPECT_TRUE(FillCalls.empty());
  }
  // A block cut short by the end of the file.
  SetUp();
  WriteScript("Menu\\3.txt", LabelBlock(1, "before") + Lines{"[TRACKBAR1]", "1", "2"});
  BuildMenuScreen(3);
  EXPECT_TRUE(MenuReady);
  EXPECT_EQ(MenuForm.Label1.Caption, "before");
  EXPECT_FALSE(MenuForm.Trackbar1.Visible);
  ASSERT_EQ(Reports(), 1u);
  EXPECT_NE(ReportedProblems()[0].find("cut short"), std::string::npos);
  // An empty script: everything hidden, ready.
  SetUp();
  MenuForm.Button1.Visible = MenuForm.MenuImage.Visible = true;
  WriteScript("Menu\\3.txt", {});
  BuildMenuScreen(3);
  EXPECT_TRUE(MenuReady);
  EXPECT_FALSE(MenuForm.Button1.Visible);
  EXPECT_TRUE(MenuForm.MenuImage.Visible);
  EXPECT_EQ(Reports(), 0u);
  // No script at all raises the loader's error, and the panel is still sound.
  SetUp();
  EXPECT_ANY_THROW(BuildMenuScreen(4));
  EXPECT_TRUE(MenuReady);
}

// Accepted tags run from 0 to 25599. One outside that range is reported and stored as 0, but
// unlike the bad values of the previous test it does not cost the button the rest of its block, as
// the caption shows.
TEST_F(MenuScript, ButtonTagsAreChecked) {
  struct Case {
    const char* tag;
    int want;
    std::size_t reports;
  };
  for (const Case& c : {Case{"0", 0, 0}, Case{"25599", 25599, 0}, Case{"25600", 0, 1}, Case{"-1", 0, 1},
                        Case{"1102", 1102, 0}}) {
    SetUp();
    // A value that differs from every expected one, so that a tag of 0 is known to have been
    // written and not merely left over.
    MenuForm.Button1.Tag = 77;
    WriteScript("Menu\\3.txt", ButtonBlock(1, "B", c.tag));
    BuildMenuScreen(3);
    EXPECT_EQ(MenuForm.Button1.Tag, c.want) << c.tag;
    EXPECT_EQ(MenuForm.Button1.Caption, "B") << c.tag;
    EXPECT_EQ(Reports(), c.reports) << c.tag;
  }
}

TEST_F(MenuScript, LabelCaptionLines) {
  // N = 0 takes line i+3 as the caption and as the font size.
  WriteScript("Menu\\3.txt", {"[LABEL1]", "2", "0", "14", "0", "1", "2", "30", "40", "255", "-1", "-1", "h", "0"});
  BuildMenuScreen(3);
  EXPECT_EQ(MenuForm.Label1.Caption, "14");
  EXPECT_EQ(MenuForm.Label1.Font.Size, 14);
  EXPECT_EQ(MenuForm.Label1.Alignment, taRight);
  // A width other than 0 switches auto size off, and the width and height lines are then used.
  EXPECT_FALSE(MenuForm.Label1.AutoSize);
  EXPECT_EQ(MenuForm.Label1.Width, 30);
  EXPECT_EQ(MenuForm.Label1.Height, 40);
  // An alignment code of 7 leaves the alignment.
  WriteScript("Menu\\3.txt", {"[LABEL1]", "7", "1", "x", "10", "0", "1", "2", "0", "0", "255", "-1", "-1", "h", "0"});
  BuildMenuScreen(3);
  // There is no SetUp between the two builds, so the right alignment is the one left by the first
  // script. AutoSize, in contrast, is set anew by each block and returns with the width of 0.
  EXPECT_EQ(MenuForm.Label1.Alignment, taRight);
  EXPECT_TRUE(MenuForm.Label1.AutoSize);
  EXPECT_EQ(Reports(), 0u);
}

// The rows form one sequence: each build starts from the picture left by the row before, so their
// order must be kept.
TEST_F(MenuScript, PictureRule) {
  struct Step {
    std::string picture;
    int x;
    std::string current;
    // Whether the build put a picture into MenuImage anew, seen by a change of its Revision. The
    // name alone cannot tell, since showing A.KQB twice leaves the name equal but loads it again.
    bool loaded;
    // The panel after the build. Its height is 21 plus that of the picture, and its place is the
    // offset plus half the free space, cut towards zero: for the default 10 + (800 - 300) / 2 =
    // 260 and (600 - 221) / 2 = 189.
    int width, height, left, top;
  };
  // A missing picture falls back to the default without a report. Naming the default again skips
  // the load if the spelling is the same, while another spelling loads it and becomes the current
  // name. The fallback in the last row accepts that other spelling as the default already shown.
  // Half of 800 - 801 must be 0, where rounding down would give -1.
  const Step steps[] = {
      {"MISSING.KQB", 10, "DEFAULT.KQG", true, 300, 221, 10 + 250, 189},  // first build: the default
      {"MISSING.KQB", 10, "DEFAULT.KQG", false, 300, 221, 260, 189},      // the default stays
      {"DEFAULT.KQG", 10, "DEFAULT.KQG", false, 300, 221, 260, 189},      // the default again
      {"A.KQB", 10, "A.KQB", true, 500, 321, 160, 139},                    // 500 wide: 10 + 150
      {"A.KQB", 10, "A.KQB", true, 500, 321, 160, 139},                    // the same again: reloaded
      {"WIDE.KQB", 0, "WIDE.KQB", true, 801, 121, 0, 239},                 // (800 - 801) div 2 = 0
      {"WIDE.KQB", 10, "WIDE.KQB", true, 801, 121, 10, 239},
      {"", 10, "DEFAULT.KQG", true, 300, 221, 260, 189},                   // none: the default
      {"default.kqg", 10, "default.kqg", true, 300, 221, 260, 189},        // another spelling loads
      {"NOPE", 10, "default.kqg", false, 300, 221, 260, 189},              // still the default
  };
  for (const Step& s : steps) {
    // Taken before each build, because the revision is compared with its previous value and not
    // with a fixed number.
    const std::uint32_t before = MenuForm.MenuImage.Revision;
    WriteScript("Menu\\1.txt", SetBlock("c", s.picture, true, s.x, 0));
    BuildMenuScreen(1);
    SCOPED_TRACE(s.picture + " -> " + s.current);
    EXPECT_EQ(CurrentMenuImage, s.current);
    EXPECT_EQ(MenuForm.MenuImage.Revision != before, s.loaded);
    EXPECT_EQ(MenuForm.MenuPanel.Width, s.width);
    EXPECT_EQ(MenuForm.MenuPanel.Height, s.height);
    EXPECT_EQ(MenuForm.MenuPanel.Left, s.left);
    EXPECT_EQ(MenuForm.MenuPanel.Top, s.top);
    EXPECT_EQ(Reports(), 0u);
  }
  // The default picture's colour came through the JPEG.
  EXPECT_TRUE(qt::Near(MenuForm.MenuImage.Picture.Pixel(10, 10), 0xFF402060u, 8));
  // A panel wider than the client area, not centred: X as it stands.
  WriteScript("Menu\\1.txt", SetBlock("c", "WIDE.KQB", false, -3, 4));
  BuildMenuScreen(1);
  EXPECT_EQ(MenuForm.MenuPanel.Left, -3);
  EXPECT_EQ(MenuForm.MenuPanel.Top, 4);
}

TEST_F(MenuScript, BrokenPictureIsReported) {
  qt::WriteScrambled("Menu\\BAD.KQG", {1, 2, 3, 4});
  // The first block gives the panel a good picture of width 500. The second names a file that
  // exists but cannot be decoded, which unlike a missing one is reported; its caption still
  // applies and the earlier size remains.
  WriteScript("Menu\\1.txt", SetBlock("c", "A.KQB", false, 0, 0) + SetBlock("d", "BAD.KQG", false, 0, 0));
  BuildMenuScreen(1);
  EXPECT_TRUE(MenuReady);
  EXPECT_EQ(Reports(), 1u);
  EXPECT_EQ(MenuForm.MenuPanel.Caption, "d");
  EXPECT_EQ(MenuForm.MenuPanel.Width, 500);  // kept
}

TEST_F(MenuScript, LanguageFallback) {
  WriteScript("Menu\\2-L1.txt", SetBlock("German", "A.KQB", false, 0, 0));
  WriteScript("Menu\\2.txt", SetBlock("Plain", "A.KQB", false, 0, 0));
  Language = 1;
  // The name with the language suffix wins if that file exists, otherwise the plain one is taken.
  EXPECT_EQ(MenuScriptName(2), "Menu\\2-L1.txt");
  BuildMenuScreen(2);
  EXPECT_EQ(MenuForm.MenuPanel.Caption, "German");
  Language = 0;
  EXPECT_EQ(MenuScriptName(2), "Menu\\2.txt");
  BuildMenuScreen(2);
  EXPECT_EQ(MenuForm.MenuPanel.Caption, "Plain");
  // Goes straight to the standard library, so it needs a forward slash, unlike the names with
  // backslashes given to the game's own routines. The path is relative and relies on the scratch
  // folder being the current one.
  std::filesystem::remove("Menu/2-L1.txt");
  Language = 1;
  // The language is the same as in the first check and just the file has gone, so the existence of
  // the file must be looked up on every call.
  EXPECT_EQ(MenuScriptName(2), "Menu\\2.txt");
}

// The data folder's default screen picture: a JPEG the panel can show.
TEST(ShippedMenuArt, DefaultPictureLoads) {
  // The current folder belongs to the whole process, so it is put back as soon as the file has
  // been read; the steps after that work in memory.
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(QUILLORY_DATA_DIR);
  auto s = LoadScrambledFile("Menu\\DEFAULT.KQG", sdUnscramble, ScrambleKey);
  std::filesystem::current_path(previous);
  // Replaces the JPEG in the stream by a bitmap, which the next step reads from the same stream.
  // The bitmap loader must therefore come second.
  ConvJPGToBMP(*s);
  TBitmap32 b;
  b.LoadFromStream(*s);
  EXPECT_EQ(b.Width(), 560);
  EXPECT_EQ(b.Height(), 420);
  // Purple: more red and blue than green.
  const TColor32 c = b.Pixel(280, 150);
  EXPECT_GT(BlueOf(c), GreenOf(c));
  EXPECT_GT(RedOf(c), GreenOf(c));
}

TEST(FormatHintText, Cases) {
  struct Case {
    std::string in, out;
  };
  // Every "~" ends a line, and breaks are put in front until the hint is three lines high: "A~B~"
  // has two lines and gets one break, "A~B~C~" needs none. Empty lines count too, as "A~~" shows.
  // A text that does not end in "~" is taken as one line with its marks left in, and an empty text
  // stays empty instead of being padded.
  const Case cases[] = {
      {"", ""},
      {"abc", "\r\n\r\nabc"},
      {"A~", "\r\n\r\nA"},
      {"A~B~", "\r\nA\r\nB"},
      {"A~B~C~", "A\r\nB\r\nC"},
      {"A~B", "\r\n\r\nA~B"},
      {"~", "\r\n\r\n"},
      {"A~~", "\r\nA\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatHintText(c.in), c.out) << c.in;
}

}  // namespace
