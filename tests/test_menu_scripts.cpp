// The lint over every shipped menu script, in English, German and the
// fallback: built by the real interpreter on the real widget model, filled by
// the real screens, then checked block by block and control by control.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include <string>
#include <vector>

#include "menus/widgets/RichText.h"
#include "platform/Convert.h"
#include "platform/KeyMap.h"
#include "test_menu_support.h"

namespace {

using namespace q;

const std::uint8_t Screens[] = {1, 2, 10, 11, 97, 98, 99};
// Zero is added to the screens built here because a button's target is its tag divided by 100, and
// a tag below 100 gives 0, which names no screen to build.
const std::set<int> KnownScreens = {0, 1, 2, 10, 11, 97, 98, 99};
// Only the first four characters count, so "[END" also matches "[ENDCOMMIT1]". "[EDI" and "[COM"
// are recognised so that the walk can report them, but the lint accepts neither in a shipped
// script.
const char* const Keywords[] = {"[SET", "[BUT", "[LAB", "[CHE", "[LIS", "[EDI",
                                "[COM", "[IMA", "[TRA", "[RIC", "[ACT", "[END"};

bool IsKeyword(const std::string& l) {
  // A line shorter than four characters compares unequal to every prefix, so empty value lines,
  // which scripts do contain, are never taken for keywords.
  for (const char* k : Keywords)
    if (l.compare(0, 4, k) == 0) return true;
  return false;
}

// The controls each screen's fill writes: their blocks must come before the
// first "[ACT" line, and none after it.
const std::map<int, std::vector<std::string>> Filled = {
    {1, {"Label1", "Label3", "Image1"}},
    {2, {"CheckRadioBox1", "CheckRadioBox2", "CheckRadioBox3", "CheckRadioBox4", "CheckRadioBox5", "CheckRadioBox6",
         "CheckRadioBox7", "CheckRadioBox8", "CheckRadioBox9", "CheckRadioBox10", "CheckRadioBox11", "Label5",
         "ListBox1", "ListBox2", "Image1"}},
    {10, {"Button3", "CheckRadioBox1", "CheckRadioBox3", "CheckRadioBox4", "CheckRadioBox5", "CheckRadioBox6",
          "CheckRadioBox7", "CheckRadioBox8", "CheckRadioBox9", "CheckRadioBox10", "Trackbar1", "Label3", "ListBox1",
          "ListBox2", "ListBox3", "Image1"}},
    {11, {"RichEdit1", "Label1"}},
    {98, {"Label1"}},
};

// Whatever is not listed comes out as RichEdit, so blocks without a control ("[SET", "[ACT",
// "[END") have to be skipped before calling this.
TControlKind KindOf(const std::string& kw) {
  if (kw == "[BUT") return TControlKind::Button;
  if (kw == "[LAB") return TControlKind::Label;
  if (kw == "[CHE") return TControlKind::CheckRadioBox;
  if (kw == "[LIS") return TControlKind::ListBox;
  if (kw == "[IMA") return TControlKind::Image;
  if (kw == "[TRA") return TControlKind::TrackBar;
  return TControlKind::RichEdit;
}

// Keyword holds the four-character prefix, Name the whole text between the brackets ("LABEL1" for
// "[LABEL1]"), and Line the zero-based index of the keyword line.
struct TScriptBlock {
  std::string Keyword, Name;
  std::size_t Line = 0;
};

// Walks the blocks by their fixed lengths; every value line is checked not
// to open a block, and every keyword line must be where a block starts.
std::vector<TScriptBlock> WalkBlocks(const TStringList& L) {
  std::vector<TScriptBlock> blocks;
  std::size_t i = 0;
  while (i < L.size()) {
    const std::string& l = L[i];
    EXPECT_TRUE(IsKeyword(l)) << "line " << i << " \"" << l << "\" lies outside every block";
    // A stray line is stepped over singly, so the walk finds its place again at the next keyword
    // and reports later errors too.
    if (!IsKeyword(l)) {
      ++i;
      continue;
    }
    const std::string kw = l.substr(0, 4);
    // The number of value lines after the keyword line. It stays 0 for "[ACT" and "[END", which
    // stand alone. A label varies: its second value, at i + 2, counts its caption lines, so a
    // caption of two lines gives 13 + 2 = 15. These numbers must follow the script format, or
    // every block after a changed one is misread.
    std::size_t len = 0;
    if (kw == "[SET") len = 9;
    else if (kw == "[BUT") len = 13;
    else if (kw == "[LAB") len = 13 + static_cast<std::size_t>(StrToInt(L.at(i + 2)));
    else if (kw == "[CHE" || kw == "[LIS") len = 15;
    else if (kw == "[IMA" || kw == "[TRA") len = 11;
    else if (kw == "[RIC") len = 14;
    TScriptBlock b{kw, l.size() >= 2 ? l.substr(1, l.size() - 2) : "", i};
    blocks.push_back(b);
    for (std::size_t k = 1; k <= len; ++k) {
      EXPECT_LT(i + k, L.size()) << "block at line " << i << " cut short";
      // EXPECT_LT reports a cut-short block but does not stop the loop, so the index needs this
      // second test before L is read.
      if (i + k < L.size()) {
        EXPECT_FALSE(IsKeyword(L[i + k])) << "value line " << i + k << " opens a block";
      }
    }
    i += len + 1;
  }
  return blocks;
}

struct Lint : mt::ShippedData, ::testing::WithParamInterface<int> {};

// Language 0, 1, and 5 (no script of its own: the fallback "Menu\<n>.txt").
TEST_P(Lint, EveryShippedScript) {
  const int lang = GetParam();
  // The fallback case has no texts of its own, so it is set up as language 0. Language is assigned
  // afterwards so that 5 is the value in force when the script name is chosen.
  UseLanguage(lang == 5 ? 0 : lang);
  Language = static_cast<std::uint8_t>(lang);
  PlayerName = "Ann";
  for (std::uint8_t screen : Screens) {
    SCOPED_TRACE("screen " + std::to_string(screen) + ", language " + std::to_string(lang));
    const std::string file = MenuScriptName(screen);
    EXPECT_EQ(file, "Menu\\" + std::to_string(screen) + (lang == 5 ? "" : "-L" + std::to_string(lang)) + ".txt");
    // Problems are cleared for each screen, so that a report is blamed on the screen that caused
    // it.
    ClearReportedProblems();
    MenuScreen = screen;
    BuildMenuScreen(screen);
    EXPECT_TRUE(MenuReady);
    // The streamed part runs only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(ReportedProblems().empty()) << ReportedProblems().front();

    TStringList lines;
    // The script is read a second time as plain lines, because the built controls no longer tell
    // which line or block they came from.
    LoadScrambledLines(file, sdUnscramble, lines, ScrambleKey);
    const auto blocks = WalkBlocks(lines);
    // This has to be an ASSERT, since front() on an empty list is undefined.
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks.front().Keyword, "[SET");
    // The line count stands for "no action block"; any real one has a smaller index and replaces
    // it.
    std::size_t firstAct = lines.size();
    for (const auto& b : blocks)
      if (b.Keyword == "[ACT") firstAct = std::min(firstAct, b.Line);
    std::set<std::string> named;
    for (const auto& b : blocks) {
      if (b.Keyword == "[SET" || b.Keyword == "[ACT" || b.Keyword == "[END") continue;
      EXPECT_TRUE(b.Keyword != "[EDI" && b.Keyword != "[COM") << b.Name;
      TControl* c = MenuForm.FindControl(b.Name);
      // A failed lookup ends the test here, because the pointer is used from the next line on.
      ASSERT_NE(c, nullptr) << b.Name;
      EXPECT_EQ(c->Kind, KindOf(b.Keyword)) << b.Name;
      // The control's own name goes into the set, not the script's spelling, so "[LABEL1]" and
      // "[Label1]" would count as the same control.
      EXPECT_TRUE(named.insert(c->Name).second) << b.Name << " has two blocks";
      if (c->Kind == TControlKind::Button) {
        // A tag is the target screen times 100 plus a remainder: 1100 leads to screen 11 with
        // remainder 0, and 101 to screen 1 with remainder 1.
        EXPECT_TRUE(KnownScreens.count(c->Tag / 100)) << b.Name << " leads to screen " << c->Tag / 100;
        // The buttons that start a game never close the menu by their tag.
        if ((screen == 1 || screen == 2) && c->Tag % 100 == 1) {
          EXPECT_NE(c->Tag / 100, 0) << b.Name;
        }
      }
    }
    // Screens without an entry, such as 97 and 99, skip the order check.
    const auto filled = Filled.find(screen);
    if (filled != Filled.end()) {
      EXPECT_LT(firstAct, lines.size()) << "no [ACTION1]";
      EXPECT_EQ(lines.at(firstAct), "[ACTION1]");
      for (const auto& n : filled->second) {
        // Both flags are needed, as a control may have one block before the action and another
        // after it; the second would overwrite what the fill wrote.
        bool early = false, late = false;
        for (const auto& b : blocks)
          if (SameTextAscii(b.Name, n)) (b.Line < firstAct ? early : late) = true;
        EXPECT_TRUE(early) << n << " is filled but has no block before [ACTION1]";
        EXPECT_FALSE(late) << n << " is set again after [ACTION1]";
      }
    }

    // Everything visible inside the panel (below its caption bar), no two
    // visible controls overlapping, every text fitting its control.
    const TMenuPanel& p = MenuForm.MenuPanel;
    EXPECT_GE(p.Left, 0);
    EXPECT_GE(p.Top, 0);
    EXPECT_LE(p.Left + p.Width, 800);
    EXPECT_LE(p.Top + p.Height, 600);
    std::vector<TControl*> shown;
    for (TControl* c : MenuForm.Controls()) {
      if (!c->Visible || c == &MenuForm.MenuImage) continue;
      // The fill may have changed the caption since the script set it, so the size is brought up
      // to date before the bounds are read.
      if (c->Kind == TControlKind::Label) static_cast<TLabel*>(c)->UpdateAutoSize();
      shown.push_back(c);
      EXPECT_GE(c->Left, 0) << c->Name;
      EXPECT_GE(c->Top, TMenuPanel::CaptionHeight) << c->Name;
      EXPECT_LE(c->Left + c->Width, p.Width) << c->Name;
      EXPECT_LE(c->Top + c->Height, p.Height) << c->Name;
      // A scratch label measures texts in the control's font without touching the form.
      TLabel measure("measure", TControlKind::Label);
      measure.Font = c->Font;
      if (c->Kind == TControlKind::Button) {
        measure.Caption = static_cast<TButton*>(c)->Caption;
        measure.UpdateAutoSize();
        // Eight pixels are kept free beside the text: a caption 80 wide needs a button of at least
        // 88.
        EXPECT_LE(measure.Width + 8, c->Width) << c->Name << " \"" << measure.Caption << "\"";
      }
      if (c->Kind == TControlKind::CheckRadioBox) {
        measure.Caption = static_cast<TCheckRadioBox*>(c)->Caption;
        measure.UpdateAutoSize();
        EXPECT_LE(measure.Width + 20, c->Width) << c->Name << " \"" << measure.Caption << "\"";
      }
      // Every help text fits the help label.
      if (ShowHelp && !c->Hint.empty()) {
        // Hints are shown in Label2, so its font replaces the control's own. This must come after
        // the caption checks above.
        measure.Font = MenuForm.Label2.Font;
        measure.Caption = c->Hint;
        measure.UpdateAutoSize();
        EXPECT_LE(measure.Width, MenuForm.Label2.Width) << c->Name << " hint";
        EXPECT_LE(measure.Height, MenuForm.Label2.Height) << c->Name << " hint";
      }
    }
    if (ShowHelp) {
      // With automatic sizing Label2 would grow with its text, and the hint limits above would
      // prove nothing.
      EXPECT_TRUE(MenuForm.Label2.Visible && !MenuForm.Label2.AutoSize);
    }
    for (std::size_t a = 0; a < shown.size(); ++a)
      for (std::size_t b = a + 1; b < shown.size(); ++b) {
        const TRectI r1 = shown[a]->BoundsRect(), r2 = shown[b]->BoundsRect();
        // The comparisons are strict, so controls that only touch are allowed: a right edge at 100
        // and a left edge at 100 do not overlap.
        const bool overlap = r1.Left < r2.Right && r2.Left < r1.Right && r1.Top < r2.Bottom && r2.Top < r1.Bottom;
        EXPECT_FALSE(overlap) << shown[a]->Name << " overlaps " << shown[b]->Name;
      }
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, Lint, ::testing::Values(0, 1, 5));

// The tags, groups and buttons the screens need.
struct Required : mt::ShippedData {};

TEST_F(Required, TagsAndGroups) {
  for (int lang : {0, 1}) {
    SCOPED_TRACE("language " + std::to_string(lang));
    UseLanguage(lang);
    auto build = [](std::uint8_t s) {
      MenuScreen = s;
      BuildMenuScreen(s);
    };
    // A box that is no radio box counts as group 0, whatever its GroupIndex says.
    auto group = [](TCheckRadioBox& b) { return b.Radio ? b.GroupIndex : 0; };
    TMenuForm& f = MenuForm;
    build(2);
    EXPECT_EQ(f.ListBox1.Tag, 1);
    EXPECT_EQ(f.ListBox2.Tag, 2);
    TCheckRadioBox* rows[4][3] = {{&f.CheckRadioBox1, &f.CheckRadioBox2, &f.CheckRadioBox3},
                                  {&f.CheckRadioBox4, &f.CheckRadioBox5, &f.CheckRadioBox6},
                                  {&f.CheckRadioBox7, &f.CheckRadioBox8, &f.CheckRadioBox9},
                                  {&f.CheckRadioBox10, &f.CheckRadioBox11, nullptr}};
    std::set<int> groups;
    for (auto& row : rows) {
      const int g = group(*row[0]);
      EXPECT_NE(g, 0);
      // The insert fails on a group already seen, so two rows can't share one and switch each
      // other off.
      EXPECT_TRUE(groups.insert(g).second);
      for (auto* b : row)
        if (b) {
          EXPECT_EQ(group(*b), g) << b->Name;
          EXPECT_TRUE(b->Visible) << b->Name;
        }
    }
    // Exactly one box per row checked after the fill.
    for (auto& row : rows) {
      int checked = 0;
      // The last row has only two boxes; its null entry adds 0.
      for (auto* b : row) checked += b && b->Checked();
      EXPECT_EQ(checked, 1);
    }
    // Each build reuses the same controls, so everything about one screen must be checked before
    // the next is built.
    build(10);
    EXPECT_EQ(f.ListBox1.Tag, 1);
    EXPECT_EQ(f.ListBox2.Tag, 2);
    EXPECT_EQ(f.CheckRadioBox10.Tag, 10);
    for (auto* b : {&f.CheckRadioBox1, &f.CheckRadioBox3, &f.CheckRadioBox4, &f.CheckRadioBox10})
      EXPECT_EQ(group(*b), 0) << b->Name;
    EXPECT_NE(group(f.CheckRadioBox5), 0);
    EXPECT_EQ(group(f.CheckRadioBox6), group(f.CheckRadioBox5));
    EXPECT_EQ(group(f.CheckRadioBox7), group(f.CheckRadioBox5));
    EXPECT_NE(group(f.CheckRadioBox8), 0);
    EXPECT_NE(group(f.CheckRadioBox8), group(f.CheckRadioBox5));
    EXPECT_EQ(group(f.CheckRadioBox9), group(f.CheckRadioBox8));
    // The range matches the music volume, which is held in one unsigned byte.
    EXPECT_EQ(f.Trackbar1.MinValue(), 0);
    EXPECT_EQ(f.Trackbar1.MaxValue(), 255);
    EXPECT_TRUE(f.Button3.Visible);
    EXPECT_EQ(f.Button3.Tag % 100, 2);
    // Together with the remainder above this fixes the tag at 1002: the button leads back to its
    // own screen.
    EXPECT_EQ(f.Button3.Tag / 100, 10);
    build(98);
    EXPECT_FALSE(f.MenuPanel.ShowCloseButton);
    EXPECT_TRUE(f.Button1.Visible);
    EXPECT_NE(f.Button1.Tag, 0);
    EXPECT_EQ(CommitKind, 1);
    build(99);
    bool quit = false;
    for (auto* b : {&f.Button1, &f.Button2, &f.Button3, &f.Button4, &f.Button5, &f.Button6})
      quit = quit || (b->Visible && b->Tag == 9901);
    EXPECT_TRUE(quit);
    build(1);
    std::set<int> tags;
    for (auto* b : {&f.Button1, &f.Button2, &f.Button3, &f.Button4, &f.Button5, &f.Button6})
      if (b->Visible) tags.insert(b->Tag);
    for (int t : {101, 200, 1000, 1100, 9900}) EXPECT_TRUE(tags.count(t)) << t;
    EXPECT_EQ(CommitKind, 1);
    build(11);
    EXPECT_TRUE(f.RichEdit1.Visible);
    EXPECT_TRUE(f.ScrollBar1.Visible);
    EXPECT_LE(f.ScrollBar1.Left + f.ScrollBar1.Width, f.MenuPanel.Width);
    // A bar the pointer can take, beside the manual, not over it.
    EXPECT_GE(f.ScrollBar1.Width, 10);
    EXPECT_GE(f.ScrollBar1.Left, f.RichEdit1.Left + f.RichEdit1.Width);
  }
}

// What the shipped texts say of the sum-of-ten rule and of quitting, as the
// player reads them: the rule's help text on the game selection, the manual,
// and the quit question.
struct Wording : mt::ShippedData {};

// Text with every line break (CR LF, LF) turned into one blank.
std::string OneLine(const std::string& t) {
  std::string o;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
    o += t[i] == '\n' || t[i] == '\r' ? ' ' : t[i];
  }
  return o;
}

std::string ManualText() {
  std::string t;
  for (const auto& p : MenuForm.RichEdit1.Document().Paragraphs) {
    for (const auto& r : p.Runs) t += r.Text;
    t += "\n";
  }
  return t;
}

TEST_F(Wording, SumOfTenMatchesAcrossSuits) {
  struct Case {
    int lang;
    const char* hint;    // the help text of the rule's box, on one line
    const char* manual;  // the manual's sentence on the rule
    std::vector<std::string> wrong;
  };
  const Case cases[] = {
      {0, "Two number tiles match when they add up to ten, same suit or not.",
       "Sum of ten: two number tiles match when their numbers add up to ten, whether or not they are of the same "
       "suit (1 and 9, 2 and 8, ... two fives).",
       {"of one suit", "of a suit"}},
      {1, "Zwei Zahlensteine passen, wenn sie zusammen zehn ergeben, auch bei verschiedenen Farben.",
       "Summe zehn: Zwei Zahlensteine passen, wenn ihre Zahlen zusammen zehn ergeben, gleich ob sie dieselbe Farbe "
       "haben oder nicht (1 und 9, 2 und 8, ... zwei F\xC3\xBCnfen).",
       {"einer Farbe"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("language " + std::to_string(c.lang));
    UseLanguage(c.lang);
    Build(2);
    std::string hint = OneLine(Cp1252ToUtf8(MenuForm.CheckRadioBox11.Hint));
    hint = hint.substr(hint.find_first_not_of(' '));
    EXPECT_EQ(hint.substr(0, hint.find_last_not_of(' ') + 1), c.hint);
    Build(11);
    const std::string manual = ManualText();
    EXPECT_NE(manual.find(c.manual), std::string::npos) << manual;
    for (const auto& w : c.wrong) {
      EXPECT_EQ(hint.find(w), std::string::npos) << w;
      EXPECT_EQ(manual.find(w), std::string::npos) << w;
    }
  }
}

// The quit question and the quit button's help hold after a finished game
// too, when nothing is saved; when the exit will not keep the game in
// progress (the saved game that could not be read stays), they say so.
TEST_F(Wording, QuitTextsPromiseOnlyAGameInProgress) {
  struct Case {
    const char* question;
    const char* help;  // on one line
  };
  const Case kept[] = {{"Do you really want to quit Quillory?\r\nA game in progress is kept for the next start.",
                        "Ends Quillory. A game in progress is kept for the next start."},
                       {"M\xC3\xB6" "chten Sie Quillory wirklich beenden?\r\nEin laufendes Spiel wird f\xC3\xBC"
                        "r den n\xC3\xA4" "chsten Start gespeichert.",
                        "Beendet Quillory. Ein laufendes Spiel wird f\xC3\xBC" "r den n\xC3\xA4" "chsten Start "
                        "gespeichert."}};
  const Case unkept[] = {
      {"Do you really want to quit Quillory?\r\nThis game is not kept for the next start:\r\nthe earlier saved "
       "game stays as it is.",
       "Ends Quillory. This game is not kept for the next start: the earlier saved game stays as it is."},
      {"M\xC3\xB6" "chten Sie Quillory wirklich beenden?\r\nDieses Spiel wird nicht gespeichert:\r\nDas fr\xC3\xBC"
       "here gespeicherte Spiel bleibt erhalten.",
       "Beendet Quillory. Dieses Spiel wird nicht gespeichert: Das fr\xC3\xBC" "here gespeicherte Spiel bleibt "
       "erhalten."}};
  for (const bool settled : {true, false})
    for (int lang : {0, 1}) {
      SCOPED_TRACE("language " + std::to_string(lang) + (settled ? "" : ", the game in progress not kept"));
      UseLanguage(lang);
      ASSERT_GT(TileCount, 0);
      MahJongg.SavedGameSettled = settled;
      const Case& c = settled ? kept[lang] : unkept[lang];
      Build(99);
      EXPECT_EQ(Cp1252ToUtf8(MenuForm.Label1.Caption), c.question);
      Build(1);
      ASSERT_EQ(MenuForm.Button6.Tag, 9900);
      std::string help = OneLine(Cp1252ToUtf8(MenuForm.Button6.Hint));
      help = help.substr(help.find_first_not_of(' '));
      EXPECT_EQ(help.substr(0, help.find_last_not_of(' ') + 1), c.help);
    }
}

// A click that builds another screen on the same controls: the control lit
// is the one now under the pointer, not the button that was clicked.
struct Pointer : mt::ShippedData {};

TEST_F(Pointer, HoverFollowsTheNewScreen) {
  UseLanguage(0);
  MenuLoaders.BuildMenuScreen = [](std::uint8_t s) { BuildMenuScreen(s); };
  Build(1);
  TMenuForm& f = MenuForm;
  f.MenuPanel.Visible = true;
  f.MenuPanel.Enabled = true;
  ASSERT_EQ(f.Button2.Tag, 200);
  const int x = f.MenuPanel.Left + f.Button2.Left + f.Button2.Width / 2;
  const int y = f.MenuPanel.Top + f.Button2.Top + f.Button2.Height / 2;
  auto send = [&](TInputEvent::TKind k) {
    TInputEvent e;
    e.Kind = k;
    e.X = x;
    e.Y = y;
    e.Button = mbLeft;
    PanelHandleEvent(e);
  };
  send(TInputEvent::MouseMove);
  EXPECT_EQ(HoveredControl(), &f.Button2);
  send(TInputEvent::MouseButtonDown);
  send(TInputEvent::MouseButtonUp);
  ASSERT_EQ(MenuScreen, 2);
  // "Play" sits where "Choose game" was.
  EXPECT_EQ(ControlAt(x - f.MenuPanel.Left, y - f.MenuPanel.Top), &f.Button1);
  EXPECT_EQ(HoveredControl(), &f.Button1);
}

}  // namespace

// Pictures of every screen in both languages, kept as test artefacts
// (menu-<screen>-L<language>.png beside the test program) to be looked at.
#include <cairo.h>

namespace {

void WritePng(const q::TBitmap32& b, const std::string& path) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.Width(), b.Height());
  // Cairo wants a flush before its pixels are written directly, and the matching mark_dirty
  // afterwards, or it may work with stale data.
  cairo_surface_flush(s);
  unsigned char* d = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x)
      reinterpret_cast<std::uint32_t*>(d + y * stride)[x] = b.Pixel(x, y) | 0xFF000000u;
  cairo_surface_mark_dirty(s);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

struct Pictures : mt::ShippedData {};

TEST_F(Pictures, EveryScreenInBothLanguages) {
  // The name holds single-byte accented letters. A hex escape takes in every hex digit that
  // follows, so a letter from a to f right after one would change it.
  PlayerName = "J\xF6rg M\xFCller";
  FavList = {"Pyramid", "Traditional"};
  for (int lang : {0, 1}) {
    UseLanguage(lang);
    for (std::uint8_t screen : Screens) {
      MenuScreen = screen;
      BuildMenuScreen(screen);
      MenuForm.MenuPanel.Visible = true;
      if (screen == 1 || screen == 2 || screen == 10) {
        // The help text of the first visible button.
        for (auto* b : {&MenuForm.Button1, &MenuForm.Button2})
          if (b->Visible) {
            // The handler is called directly, and before PanelOverlay, so that the help text is in
            // the picture.
            HelpMouseEnter(*b);
            break;
          }
      }
      std::vector<TRectI> changed;
      const TOverlay o = PanelOverlay(changed);
      ASSERT_NE(o.Picture, nullptr);
      // The panel is drawn at its real place on an opaque dark ground the size of the whole 800 by
      // 600 screen, so its position can be judged too.
      TBitmap32 scene(800, 600);
      scene.Clear(0xFF202020u);
      o.Picture->DrawTo(scene, o.Left, o.Top);
      WritePng(scene, std::string(QUILLORY_MENU_ARTEFACTS) + "/menu-" + std::to_string(screen) + "-L" +
                          std::to_string(lang) + ".png");
    }
  }
}

}  // namespace
