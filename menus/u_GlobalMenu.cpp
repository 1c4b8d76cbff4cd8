// The menu script interpreter.
#include "menus/u_GlobalMenu.h"

#include <exception>
#include <optional>

#include "menus/u_Global.h"
#include "menus/u_GlobalState.h"
#include "menus/widgets/MenuPanel.h"
#include "platform/Convert.h"
#include "platform/FileSys.h"
#include "platform/Report.h"
#include "platform/Stream.h"
#include "render/u_Graphix.h"
#include "services/u_ConvJPGBMP.h"
#include "services/u_Encrypt.h"

namespace q {

// Turns a scrambled menu script into the state of the controls on MenuForm. BuildMenuScreen clears
// the screen state and loads the lines, then TBuilder looks for header lines by their first four
// characters and hands each to the method for its kind. Those methods take values at fixed offsets
// below the header through TReader, and read them all before changing the control, so a bad value
// leaves it untouched and costs only that block. An "[ACT" header calls out through
// FillMenuScreenHook in script order, and "[END" leaves its number in CommitKind. MenuReady is
// false while this runs.
TMenuScriptState MenuScriptState;
void ResetMenuScriptState() { MenuScriptState = TMenuScriptState{}; }

// When null, "[ACT" headers are still checked for a valid phase but fill nothing. An exception
// derived from std::exception is reported by Act, and the script goes on.
void (*FillMenuScreenHook)(std::uint8_t Screen, std::uint8_t Phase) = nullptr;

namespace {

// The menus' sorted lists use the game's one name order.
const bool ListOrderInstalled = [] {
  // This runs during static initialisation, whose order across source files is not fixed;
  // BuildMenuScreen assigns the same order again before each screen.
  ListCompare = CompareNamesNoCase;
  return true;
}();

// The index of a keyword is its TBlock value, so both lists must keep the same order. Only these
// four characters are compared, with case.
const char* const Keywords[12] = {"[SET", "[BUT", "[LAB", "[CHE", "[LIS", "[EDI",
                                  "[COM", "[IMA", "[TRA", "[RIC", "[ACT", "[END"};
// bNone is 12, one past the last keyword index, and stands for a line that starts no block.
enum TBlock { bSet, bBut, bLab, bChe, bLis, bEdi, bCom, bIma, bTra, bRic, bAct, bEnd, bNone };

// The signed 16-bit range keeps sums such as left + width + 5 far inside 32 bits.
constexpr std::int32_t MinCoord = -32768, MaxCoord = 32767;

// Not derived from std::exception, so handlers for that type let it through to Run, which catches
// it by its own type.
struct TBadBlock {
  std::size_t Line;  // 0-based
  std::string What;
};

// Reads the values of one block; the first bad value throws TBadBlock.
class TReader {
 public:
  // Offsets count from the header line i, so Text(1) is the first value below it. The lines are
  // held by reference.
  TReader(const TStringList& L, std::size_t i) : L_(L), i_(i) {}
  const std::string& Text(std::size_t k) const {
    // A block that runs off the end is reported at the script's last line, the nearest line that
    // exists.
    if (i_ + k >= L_.size()) throw TBadBlock{L_.size() - 1, "the block is cut short by the end of the file"};
    return L_[i_ + k];
  }
  // The default limits span the whole 32-bit range, so a call without them tests only that the
  // line is a number.
  std::int32_t Int(std::size_t k, std::int32_t lo = INT32_MIN, std::int32_t hi = INT32_MAX) const {
    const std::string& s = Text(k);
    std::int32_t v = 0;
    if (!TryStrToInt(s, v)) throw TBadBlock{i_ + k, "\"" + s + "\" is no number"};
    if (v < lo || v > hi)
      throw TBadBlock{i_ + k, std::to_string(v) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi)};
    return v;
  }
  std::int32_t Coord(std::size_t k) const { return Int(k, MinCoord, MaxCoord); }
  std::int32_t Word(std::size_t k) const { return Int(k, 0, 65535); }
  bool Bool(std::size_t k) const {
    const std::string& s = Text(k);
    try {
      return StrToBool(s);
    } catch (const std::exception&) {
      throw TBadBlock{i_ + k, "\"" + s + "\" is no truth value"};
    }
  }

 private:
  const TStringList& L_;
  std::size_t i_;
};

void SetAlignment(TAlignment& A, std::int32_t Code) {
  // A code outside 0..2 is no error; the control keeps the alignment it had.
  if (Code >= 0 && Code <= 2) A = static_cast<TAlignment>(Code);
}

// A line of blanks becomes empty, which Set treats as naming no picture.
std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

// The text from the 1-based character From up to, not including, the last character.
std::string Middle(const std::string& s, std::size_t From) {
  // At least one character must lie between the start and the last character. With From 8,
  // "[ACTION12]" has 10 characters and gives 10 - 8 = 2 of them from index 7: "12".
  if (s.size() < From + 1) return {};
  return s.substr(From - 1, s.size() - From);
}

struct TBuilder {
  const std::string& File;
  const TStringList& L;

  void Report(std::size_t Line, const std::string& What) {
    ReportProblem("Menu script \"" + ShownPath(File) + "\", line " + std::to_string(Line + 1) + ": " + What);
  }

  template <class T>
  T* Named(std::size_t i, TControlKind Kind, const char* KindName) {
    const std::string& line = L[i];
    // The header without its first and last character is the control's name, so it serves as
    // keyword and name at once: "[BUTTON3]" matches "[BUT" and looks up "BUTTON3".
    const std::string name = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
    TControl* c = MenuForm.FindControl(name);
    // The comparison of Kind is what makes the unchecked static_cast below valid. The panel and
    // its background picture are refused because the "[SET" block governs them.
    if (!c || c->Kind != Kind || c == &MenuForm.MenuPanel || c == &MenuForm.MenuImage) {
      Report(i, "\"" + name + "\" names no " + KindName + " of the menu; the block is skipped");
      return nullptr;
    }
    return static_cast<T*>(c);
  }

  void LoadPicture() {
    const std::string name = "Menu\\" + CurrentMenuImage;
    auto stream = LoadScrambledFile(name, sdUnscramble, ScrambleKey);
    // The last letter of the name alone chooses the conversion, so "DEFAULT.KQG" goes through
    // ConvJPGToBMP while a name ending in "P" is read as it is.
    if (!CurrentMenuImage.empty() && (CurrentMenuImage.back() == 'G' || CurrentMenuImage.back() == 'g'))
      ConvJPGToBMP(*stream);
    // The picture is decoded into a local first, so a stream that fails to load leaves the one on
    // the panel in place.
    TBitmap32 pic;
    pic.LoadFromStream(*stream);
    MenuForm.MenuImage.SetPicture(std::move(pic));
  }

  void Set(std::size_t i) {
    TReader r(L, i);
    const std::string caption = r.Text(1);
    const bool close = r.Bool(2);
    const std::int32_t imageTop = r.Coord(3);
    const std::string n = Trim(r.Text(4));
    const bool imageVisible = r.Bool(5);
    const bool centre = r.Bool(6);
    const std::int32_t x = r.Coord(7), y = r.Coord(8);
    const bool help = r.Bool(9);
    TMenuPanel& p = MenuForm.MenuPanel;
    TImage& img = MenuForm.MenuImage;
    p.Caption = caption;
    p.ShowCloseButton = close;
    img.Top = imageTop;
    const std::string& c = CurrentMenuImage;
    const bool exists = !n.empty() && FileExists("Menu\\" + n);
    // Loading is skipped only when the default picture is current and the script names no other
    // existing file. Any other current picture is loaded again even when named again, and a
    // missing or empty name brings back the default.
    if ((n != c && exists) || UpperCaseAscii(c) != "DEFAULT.KQG") {
      CurrentMenuImage = exists ? n : std::string("DEFAULT.KQG");
      try {
        LoadPicture();
        // The panel takes its size from the picture plus the picture's top offset. If loading
        // fails, the previous size stays and is what the centring below works with.
        p.Width = img.Width;
        p.Height = img.Height + img.Top;
      } catch (const std::exception& e) {
        Report(i + 4, "the picture \"" + CurrentMenuImage + "\" cannot be shown: " + e.what());
      }
    }
    img.Visible = imageVisible;
    // Truncating division, also for a panel wider than the client area.
    p.Left = centre ? x + (MenuClientWidth - p.Width) / 2 : x;
    // When centring, y is an offset from the middle: a client height of 600, a panel of 400 and y
    // = -10 give -10 + 100 = 90.
    p.Top = centre ? y + (MenuClientHeight - p.Height) / 2 : y;
    ShowHelp = help;
  }

  void Button(std::size_t i) {
    auto* b = Named<TButton>(i, TControlKind::Button, "button");
    if (!b) return;
    TReader r(L, i);
    const std::string skin = r.Text(1), caption = r.Text(2);
    const std::int32_t size = r.Int(3);
    const bool bold = r.Bool(4);
    std::int32_t tag = r.Int(5);
    const std::int32_t left = r.Coord(6), top = r.Coord(7), w = r.Coord(8), h = r.Coord(9);
    const bool enabled = r.Bool(10), visible = r.Bool(11);
    const std::string hint = r.Text(12);
    const bool showHint = r.Bool(13);
    // The screen number is the tag divided by 100, so 1205 belongs to screen 12 and 25599 is the
    // highest tag accepted. Negative tags need their own test, as -50 / 100 is 0. Unlike other bad
    // values this one does not drop the block.
    if (tag < 0 || tag / 100 > 255) {
      Report(i + 5, "the button tag " + std::to_string(tag) + " names no screen 0..255; the button gets tag 0");
      tag = 0;
    }
    if (b->SkinDataName != skin) b->SkinDataName = skin;
    b->Caption = caption;
    b->Font.Size = size;
    b->Font.Bold = bold;
    b->Tag = tag;
    b->SetBounds(left, top, w, h);
    b->Enabled = enabled;
    b->Visible = visible;
    b->Hint = FormatHintText(hint);
    b->ShowHint = showHint;
  }

  void Label(std::size_t i) {
    auto* l = Named<TLabel>(i, TControlKind::Label, "label");
    if (!l) return;
    TReader r(L, i);
    const std::int32_t align = r.Word(1);
    // The number of caption lines shifts every later value, which is why the offsets from here on
    // contain n.
    const std::size_t n = static_cast<std::size_t>(r.Word(2));
    std::string caption = r.Text(3);
    // With n = 3 the caption is made of offsets 3, 4 and 5, and the font size follows at 3 + 3 =
    // 6. A count too large for the script ends in the reader's cut-short error.
    for (std::size_t k = 2; k <= n; ++k) caption += "\r\n" + r.Text(2 + k);
    const std::int32_t size = r.Int(3 + n);
    const bool bold = r.Bool(4 + n);
    const std::int32_t left = r.Coord(5 + n), top = r.Coord(6 + n), w = r.Coord(7 + n);
    // Width 0 asks for automatic size. The height line still takes up its place in the block but
    // is not parsed.
    const std::int32_t h = w != 0 ? r.Coord(8 + n) : 0;
    const TColor color = r.Int(9 + n);
    const bool enabled = r.Bool(10 + n), visible = r.Bool(11 + n);
    const std::string hint = r.Text(12 + n);
    const bool showHint = r.Bool(13 + n);
    SetAlignment(l->Alignment, align);
    l->Caption = caption;
    l->Font.Size = size;
    l->Font.Bold = bold;
    l->Left = left;
    l->Top = top;
    if (w == 0) {
      l->AutoSize = true;
    } else {
      l->AutoSize = false;
      l->Width = w;
      l->Height = h;
    }
    l->Font.Color = color;
    l->Enabled = enabled;
    l->Visible = visible;
    l->Hint = FormatHintText(hint);
    l->ShowHint = showHint;
    // Called last, once caption, font and AutoSize all have their new values.
    l->UpdateAutoSize();
  }

  void Check(std::size_t i) {
    auto* b = Named<TCheckRadioBox>(i, TControlKind::CheckRadioBox, "check or radio box");
    if (!b) return;
    TReader r(L, i);
    const std::int32_t g = r.Word(1);
    const std::string caption = r.Text(2);
    const std::int32_t size = r.Int(3);
    const bool bold = r.Bool(4);
    const TColor color = r.Int(5);
    const std::int32_t tag = r.Int(6);
    const std::int32_t left = r.Coord(7), top = r.Coord(8), w = r.Coord(9), h = r.Coord(10);
    const bool checked = r.Bool(11), enabled = r.Bool(12), visible = r.Bool(13);
    const std::string hint = r.Text(14);
    const bool showHint = r.Bool(15);
    b->GroupIndex = g;
    // Group 0 makes a check box, any other group a radio button; the skin follows the same rule.
    b->Radio = g != 0;
    b->SkinDataName = g != 0 ? "radiobox" : "checkbox";
    b->Caption = caption;
    b->Font.Size = size;
    b->Font.Bold = bold;
    b->Font.Color = color;
    b->Tag = tag;
    b->SetBounds(left, top, w, h);
    b->Enabled = enabled;
    b->Visible = visible;
    b->Hint = FormatHintText(hint);
    b->ShowHint = showHint;
    // Last: checking fires the box's click (ignored while MenuReady is false).
    b->SetChecked(checked);
  }

  void List(std::size_t i) {
    auto* l = Named<TListBox>(i, TControlKind::ListBox, "list box");
    if (!l) return;
    TReader r(L, i);
    const std::int32_t align = r.Word(1);
    const std::int32_t size = r.Int(2);
    const bool bold = r.Bool(3);
    // The lower limit of 1 keeps rows from having no height.
    const std::int32_t itemH = r.Int(4, 1, 1000);
    const std::int32_t tag = r.Int(5);
    const std::int32_t left = r.Coord(6), top = r.Coord(7), w = r.Coord(8), h = r.Coord(9);
    const TColor color = r.Int(10);
    const bool enabled = r.Bool(11), visible = r.Bool(12), clear = r.Bool(13);
    const std::string hint = r.Text(14);
    const bool showHint = r.Bool(15);
    SetAlignment(l->Alignment, align);
    l->Font.Size = size;
    l->Font.Bold = bold;
    l->ItemHeight = itemH;
    l->Tag = tag;
    l->SetBounds(left, top, w, h);
    l->Font.Color = color;
    l->Enabled = enabled;
    l->Visible = visible;
    // Without the flag, entries from an earlier screen or an earlier "[ACT" fill stay in the list.
    if (clear) l->Clear();
    // Passes the present top row through its setter again, now that height, row height or contents
    // may differ.
    l->SetTopIndex(l->TopIndex());
    l->Hint = FormatHintText(hint);
    l->ShowHint = showHint;
  }

  void Image(std::size_t i) {
    auto* m = Named<TImage>(i, TControlKind::Image, "picture");
    if (!m) return;
    TReader r(L, i);
    const std::int32_t left = r.Coord(1), top = r.Coord(2), w = r.Word(3), h = r.Word(4);
    const bool enabled = r.Bool(5), visible = r.Bool(6), autoSize = r.Bool(7);
    // Offsets 8 and 9 belong to the block but are not read.
    const std::string hint = r.Text(10);
    const bool showHint = r.Bool(11);
    m->Left = left;
    m->Top = top;
    // A width or height of 0 keeps the picture's present size.
    if (w != 0) m->Width = w;
    if (h != 0) m->Height = h;
    m->Enabled = enabled;
    m->Visible = visible;
    m->AutoSize = autoSize;
    m->Hint = FormatHintText(hint);
    m->ShowHint = showHint;
  }

  void Track(std::size_t i) {
    auto* t = Named<TTrackBar>(i, TControlKind::TrackBar, "track bar");
    if (!t) return;
    TReader r(L, i);
    const std::int32_t left = r.Coord(1), top = r.Coord(2), w = r.Coord(3), h = r.Coord(4);
    const std::int32_t lo = r.Int(5), hi = r.Int(6), v = r.Int(7);
    const bool enabled = r.Bool(8), visible = r.Bool(9);
    const std::string hint = r.Text(10);
    const bool showHint = r.Bool(11);
    t->SetBounds(left, top, w, h);
    t->SetMinValue(lo);
    t->SetMaxValue(hi);
    // The limits are set first, and a value outside them is not passed on. With lo above hi no
    // value qualifies, so SetValue is not called.
    if (lo <= v && v <= hi) t->SetValue(v);
    t->Enabled = enabled;
    t->Visible = visible;
    t->Hint = FormatHintText(hint);
    t->ShowHint = showHint;
  }

  void Rich(std::size_t i) {
    auto* e = Named<TRichEdit>(i, TControlKind::RichEdit, "rich-text box");
    if (!e) return;
    TReader r(L, i);
    const std::int32_t align = r.Word(1);
    const std::int32_t size = r.Int(2);
    const bool bold = r.Bool(3);
    const std::int32_t tag = r.Int(4);
    const std::int32_t left = r.Coord(5), top = r.Coord(6), w = r.Coord(7), h = r.Coord(8);
    const TColor color = r.Int(9), back = r.Int(10);
    // Offsets 11 and 12 are part of the block but are skipped.
    const bool enabled = r.Bool(13), visible = r.Bool(14);
    SetAlignment(e->Alignment, align);
    e->Clear();
    e->Font.Size = size;
    e->Font.Bold = bold;
    e->Tag = tag;
    e->SetBounds(left, top, w, h);
    e->Font.Color = color;
    e->Color = back;
    e->Enabled = enabled;
    e->Visible = visible;
    // The one scroll bar is placed beside the box just set up, 5 pixels past its right edge: left
    // 40 and width 500 put it at 545. With several "[RIC" blocks it ends up at the last one.
    TScrollBar& s = MenuForm.ScrollBar1;
    s.Visible = true;
    s.Top = e->Top;
    s.Height = e->Height;
    s.Left = e->Left + e->Width + 5;
  }

  std::uint8_t LineByte(std::size_t i, std::size_t From) {
    const std::string v = Middle(L[i], From);
    std::int32_t n = 0;
    if (!TryStrToInt(v, n)) throw TBadBlock{i, "\"" + v + "\" is no number"};
    if (n < 0 || n > 255) throw TBadBlock{i, std::to_string(n) + " is outside 0..255"};
    return static_cast<std::uint8_t>(n);
  }

  void Act(std::size_t i) {
    // Parsed before the hook is tested, so a bad phase is reported even with no hook installed.
    const std::uint8_t phase = LineByte(i, 8);
    if (!FillMenuScreenHook) return;
    try {
      // Earlier blocks have already been applied at this point, and later ones can still change
      // what the hook fills in. The screen passed is the global MenuScreen, which BuildMenuScreen
      // does not set from its argument, so the caller must have done so.
      FillMenuScreenHook(MenuScreen, phase);
    } catch (const std::exception& e) {
      Report(i, std::string("filling the screen failed: ") + e.what());
    }
  }

  // The number starts at the eleventh character. Reading does not stop here, so later blocks still
  // run and a later "[END" replaces the value.
  void End(std::size_t i) { CommitKind = LineByte(i, 11); }

  void Run() {
    // Every line is tested, including those already read as values, so a caption or hint must not
    // begin with one of the keywords.
    for (std::size_t i = 0; i < L.size(); ++i) {
      const std::string& line = L[i];
      int kind = bNone;
      for (int k = 0; k < 12; ++k)
        if (line.compare(0, 4, Keywords[k]) == 0 && line.size() >= 4) {
          kind = k;
          break;
        }
      try {
        switch (kind) {
          case bSet: Set(i); break;
          case bBut: Button(i); break;
          case bLab: Label(i); break;
          case bChe: Check(i); break;
          case bLis: List(i); break;
          case bIma: Image(i); break;
          case bTra: Track(i); break;
          case bRic: Rich(i); break;
          case bAct: Act(i); break;
          case bEnd: End(i); break;
          default: break;  // "[EDI", "[COM": no such control on this panel
        }
      } catch (const TBadBlock& b) {
        // The report gives the line of the bad value first and the header of its block second; the
        // loop then carries on with the next line.
        Report(b.Line, b.What + "; the block of line " + std::to_string(i + 1) + " is skipped");
      }
    }
  }
};

}  // namespace

// Screen 5 in language 1 uses "Menu\5-L1.txt" if it exists, else "Menu\5.txt", whose own existence
// is left for the load to find out.
std::string MenuScriptName(std::uint8_t ScreenNumber) {
  const std::string lang = "Menu\\" + std::to_string(ScreenNumber) + "-L" + std::to_string(Language) + ".txt";
  if (FileExists(lang)) return lang;
  return "Menu\\" + std::to_string(ScreenNumber) + ".txt";
}

void BuildMenuScreen(std::uint8_t ScreenNumber) {
  ListCompare = CompareNamesNoCase;
  // Must be false before any block runs, because setting a check box in a script fires its click.
  MenuReady = false;
  NameEntryAllowed = false;
  NameEntryActive = false;
  CommitKind = 0;
  // Everything but the background starts hidden, so a control left out of the script does not
  // linger from the previous screen.
  for (TControl* c : MenuForm.Controls())
    if (c != &MenuForm.MenuImage) c->Visible = false;
  MenuForm.Image1.Source = &Graphix.Image1;
  const std::string name = MenuScriptName(ScreenNumber);
  TStringList lines;
  try {
    // A script that cannot be loaded raises to the caller after the old controls have been hidden.
    LoadScrambledLines(name, sdUnscramble, lines, ScrambleKey);
  } catch (...) {
    MenuReady = true;  // the panel is in a consistent (empty) state
    throw;
  }
  TBuilder{name, lines}.Run();
  // MenuImage is the first control of the panel, always at the back.
  MenuReady = true;
}

// Pads short hints in front so that one or two lines end on the third line: "A~" becomes two
// breaks and "A", "A~B~" one break, "A", a break and "B", and three or more segments get no
// padding. Text without a final "~" counts as one line, and a "~" inside it stays as it is.
std::string FormatHintText(const std::string& Text) {
  if (Text.empty()) return {};
  if (Text.back() != '~') return "\r\n\r\n" + Text;
  std::string out;
  int segments = 0;
  std::size_t start = 0;
  for (std::size_t k = 0; k < Text.size(); ++k) {
    if (Text[k] != '~') continue;
    // The break goes before each segment except the first, so the result has none at its end.
    if (segments > 0) out += "\r\n";
    out.append(Text, start, k - start);
    start = k + 1;
    // Only the values 0, 1, 2 and more are told apart, so the cap does not change the result.
    if (segments < 255) ++segments;
  }
  if (segments == 1) return "\r\n\r\n" + out;
  if (segments == 2) return "\r\n" + out;
  return out;
}

}  // namespace q
