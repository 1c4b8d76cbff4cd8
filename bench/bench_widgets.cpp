// Building a menu screen from its script, and one frame's panel repaint
// after a caption change, each against a plain copy of the 800 x 600 frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "menus/u_GlobalMenu.h"
#include "menus/u_GlobalState.h"
#include "menus/widgets/MenuPanel.h"
#include "platform/FileSys.h"
#include "platform/Report.h"
#include "services/u_ConvJPGBMP.h"
#include "services/u_Encrypt.h"

namespace {

constexpr std::size_t FrameBytes = 800 * 600 * 4;

// Stores bytes as a scrambled file below the current directory, which must already be the scratch
// folder. The key is derived from the logical name with its backslashes, before the separators are
// changed, so "Menu\10.txt" gives the key while the file lands in "Menu/10.txt".
void WriteScrambled(const std::string& logical, std::vector<std::uint8_t> bytes) {
  q::TMemoryStream s(bytes);
  q::ScrambleStream(s, q::sdScramble, q::FileScrambleKey(logical, q::ScrambleKey));
  std::string rel = logical;
  for (char& c : rel)
    if (c == '\\') c = '/';
  // The Menu folder does not exist in a fresh scratch folder, so it is made before the write.
  std::filesystem::create_directories(std::filesystem::path(rel).parent_path());
  q::WriteFileAtomic(rel, s.Bytes);
}

// A scratch data folder with a screen of the usual size: a picture, six
// buttons, five labels, eleven boxes, two lists, the track bar.
struct TFixture {
  std::filesystem::path dir, previous;
  TFixture() {
    previous = std::filesystem::current_path();
    std::string tmpl = (std::filesystem::temp_directory_path() / "quillory-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer. Afterwards tmpl holds the name of the new, unique folder.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir = tmpl;
    // Has to come before the first WriteScrambled, whose paths are relative, just as ScrambleKey
    // has to be set before the file keys are derived from it.
    std::filesystem::current_path(dir);
    q::ScrambleKey = q::BuildScrambleKey;
    q::SetReportEcho(false);
    // 560 x 420 pixels of 3 bytes, 705,600 in all. Equal channels make a plain grey picture.
    std::vector<std::uint8_t> rgb(560 * 420 * 3, 0x40);
    q::TMemoryStream bmp;
    q::WriteBmp24(bmp, rgb.data(), 560, 420);
    WriteScrambled("Menu\\SCREEN.KQB", bmp.Bytes);
    // One entry per line of the script. A section is its bracketed heading followed by bare values
    // with no names, so their order and number carry the meaning; leaving one out would shift
    // those after it.
    std::vector<std::string> l = {"[SETTINGS]", "Settings", "-1", "21", "SCREEN.KQB", "-1", "-1", "0", "0", "-1"};
    for (int b = 1; b <= 6; ++b)
      for (const std::string& v : {"[BUTTON" + std::to_string(b) + "]", std::string("button"), "Button " + std::to_string(b),
                                   std::string("10"), std::string("-1"), std::to_string(b * 100), std::to_string(20 + b * 80),
                                   std::string("380"), std::string("76"), std::string("26"), std::string("-1"),
                                   std::string("-1"), std::string("A help text~for the button~"), std::string("-1")})
        l.push_back(v);
    for (int n = 1; n <= 5; ++n)
      for (const std::string& v : {"[LABEL" + std::to_string(n) + "]", std::string("0"), std::string("2"),
                                   std::string("A label line"), std::string("and another"), std::string("10"),
                                   std::string("-1"), std::string("20"), std::to_string(30 + 40 * n), std::string("0"),
                                   std::string("0"), std::string("16777215"), std::string("-1"), std::string("-1"),
                                   std::string("hint~"), std::string("0")})
        l.push_back(v);
    // Boxes 1 to 3 get the value 1, boxes 4 to 6 get 2 and the rest 0, and the first box of each
    // of the two sets alone has "-1" near the end. Integer division and remainder spread the boxes
    // out: n = 5 gives 200 and 150, n = 6 gives 350 and 40, n = 11 gives 350 and 150, so no two
    // share both numbers.
    for (int n = 1; n <= 11; ++n)
      for (const std::string& v : {"[CHECKRADIOBOX" + std::to_string(n) + "]", std::to_string(n <= 3 ? 1 : n <= 6 ? 2 : 0),
                                   "Option " + std::to_string(n), std::string("9"), std::string("-1"),
                                   std::string("16777215"), std::to_string(n), std::to_string(200 + (n / 6) * 150),
                                   std::to_string(40 + (n % 6) * 22), std::string("140"), std::string("18"),
                                   std::string(n == 1 || n == 4 ? "-1" : "0"), std::string("-1"), std::string("-1"),
                                   std::string("an option~"), std::string("-1")})
        l.push_back(v);
    for (int n = 1; n <= 2; ++n)
      for (const std::string& v : {"[LISTBOX" + std::to_string(n) + "]", std::string("0"), std::string("10"),
                                   std::string("-1"), std::string("18"), std::to_string(n), std::to_string(300 + 130 * n),
                                   std::string("180"), std::string("120"), std::string("150"), std::string("16777215"),
                                   std::string("-1"), std::string("-1"), std::string("-1"), std::string("a list~"),
                                   std::string("-1")})
        l.push_back(v);
    for (const char* v : {"[TRACKBAR1]", "20", "340", "200", "24", "0", "255", "153", "-1", "-1", "volume~", "-1"}) l.push_back(v);
    std::string text;
    // Each entry, the last one included, ends in CR LF.
    for (const auto& s : l) text += s + "\r\n";
    WriteScrambled("Menu\\10.txt", std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  // Leaves the scratch folder before deleting it, so the process does not stay in a directory that
  // is gone. Both calls take an error_code, so a failed clean-up does not throw from the
  // destructor.
  ~TFixture() {
    std::error_code ec;
    std::filesystem::current_path(previous, ec);
    std::filesystem::remove_all(dir, ec);
  }
};

// The fixture has to outlive the loop, because its destructor removes the script and the picture.
// The form is reset only before and after the runs, so each build but the first starts from a form
// that already holds this screen.
void BM_BuildMenuScreen(benchmark::State& state) {
  TFixture f;
  q::ResetMenuForm();
  q::MenuScreen = 10;
  qb::RunAgainstPlainCopy(state, FrameBytes, [] { q::BuildMenuScreen(10); });
  q::ResetMenuForm();
}
BENCHMARK(BM_BuildMenuScreen)->Unit(benchmark::kMicrosecond);

void BM_PanelRepaintAfterCaptionChange(benchmark::State& state) {
  TFixture f;
  q::ResetMenuForm();
  q::MenuScreen = 10;
  q::BuildMenuScreen(10);
  q::MenuForm.MenuPanel.Visible = q::MenuForm.MenuPanel.Enabled = true;
  std::vector<q::TRectI> changed;
  // Takes the first paint of the new panel outside the timing, so that the loop measures only the
  // repaint a changed caption causes.
  q::PanelOverlay(changed);
  bool caret = false;
  qb::RunAgainstPlainCopy(state, FrameBytes, [&] {
    // Flipping the flag makes the caption differ from the previous run's every time, as a blinking
    // caret would. Setting the same text again would give no change to repaint.
    caret = !caret;
    q::MenuForm.Label1.Caption = caret ? "John Doe|" : "John Doe";
    benchmark::DoNotOptimize(q::PanelOverlay(changed).Picture);
  });
  q::ResetMenuForm();
}
BENCHMARK(BM_PanelRepaintAfterCaptionChange)->Unit(benchmark::kMicrosecond);

// The counterpart of the caption benchmark: here the whole panel is painted in every run, which
// gives the upper figure to compare the partial repaint with.
void BM_PanelFullPaint(benchmark::State& state) {
  TFixture f;
  q::ResetMenuForm();
  q::BuildMenuScreen(10);
  q::MenuForm.MenuPanel.Visible = q::MenuForm.MenuPanel.Enabled = true;
  std::vector<q::TRectI> changed;
  int x = 0;
  qb::RunAgainstPlainCopy(state, FrameBytes, [&] {
    // The XOR makes x alternate 1, 0, 1, 0, so Left is different in each run while the panel stays
    // within one pixel of the same place.
    q::MenuForm.MenuPanel.Left = (x ^= 1);  // a move repaints all of it
    benchmark::DoNotOptimize(q::PanelOverlay(changed).Picture);
  });
  q::ResetMenuForm();
}
BENCHMARK(BM_PanelFullPaint)->Unit(benchmark::kMicrosecond);

}  // namespace
