// Layouts: content/layouts/*.lay, a readable list of tile positions in
// half-tile units, turned into "LAYOUTS\<name>.lyb".
//
//   name Traditional        the layout's name (its file name)
//   minmoves 3              open moves a fresh deal must leave
//   center                  shift the whole layout to the middle of the grid
//   row L Y X0 X1           tiles at X = X0, X0+2, ... X1 on row Y of layer L
//   block L X0 Y0 X1 Y1     tiles at X0, X0+2 .. X1 by Y0, Y0+2 .. Y1 on layer L
//   tile L X Y              one tile
//
// Tiles are numbered (and dealt) in the order of the lines. "#" starts a comment.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "content/builder/Builder.h"
#include "content/builder/LayoutSource.h"
#include "game/u_MahJonggFiles.h"
#include "platform/Convert.h"

namespace qc {

namespace {

std::vector<std::filesystem::path> LayoutSources(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".lay") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

TLayoutSource ParseLayoutSource(std::istream& in, const std::string& source) {
  TLayoutSource L;
  std::string line;
  int lineNo = 0;
  bool center = false;
  std::vector<int> xs, ys, zs;
  auto fail = [&](const std::string& why) {
    throw std::runtime_error(source + ":" + std::to_string(lineNo) + ": " + why);
  };
  auto add = [&](int z, int x, int y) {
    xs.push_back(x);
    ys.push_back(y);
    zs.push_back(z);
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string cmd;
    if (!(words >> cmd)) continue;
    std::vector<int> a;
    if (cmd == "name") {
      std::getline(words >> std::ws, L.Name);
      while (!L.Name.empty() && (L.Name.back() == ' ' || L.Name.back() == '\r')) L.Name.pop_back();
      continue;
    }
    for (int v; words >> v;) a.push_back(v);
    if (!words.eof()) fail("not a number");
    auto want = [&](std::size_t n) {
      if (a.size() != n) fail("\"" + cmd + "\" takes " + std::to_string(n) + " numbers");
    };
    if (cmd == "minmoves") {
      want(1);
      if (a[0] < 0 || a[0] > 255) fail("minmoves out of range");
      L.MinStartMoves = static_cast<std::uint8_t>(a[0]);
    } else if (cmd == "center") {
      want(0);
      center = true;
    } else if (cmd == "tile") {
      want(3);
      add(a[0], a[1], a[2]);
    } else if (cmd == "row") {
      want(4);
      if (a[3] < a[2]) fail("row runs backwards");
      for (int x = a[2]; x <= a[3]; x += 2) add(a[0], x, a[1]);
    } else if (cmd == "block") {
      want(5);
      if (a[3] < a[1] || a[4] < a[2]) fail("block runs backwards");
      for (int y = a[2]; y <= a[4]; y += 2)
        for (int x = a[1]; x <= a[3]; x += 2) add(a[0], x, y);
    } else {
      fail("unknown word \"" + cmd + "\"");
    }
  }
  if (L.Name.empty()) throw std::runtime_error(source + ": no name");
  if (center && !xs.empty()) {
    const int minX = *std::min_element(xs.begin(), xs.end()), maxX = *std::max_element(xs.begin(), xs.end());
    const int minY = *std::min_element(ys.begin(), ys.end()), maxY = *std::max_element(ys.begin(), ys.end());
    // The grid's cells 0..31 by 0..17; a tile covers two of each.
    const int dx = (32 - (maxX + 2 - minX)) / 2 - minX;
    const int dy = (18 - (maxY + 2 - minY)) / 2 - minY;
    for (auto& x : xs) x += dx;
    for (auto& y : ys) y += dy;
  }
  for (std::size_t i = 0; i < xs.size(); ++i) {
    if (xs[i] < 0 || xs[i] > 255 || ys[i] < 0 || ys[i] > 255 || zs[i] < 0 || zs[i] > 255)
      throw std::runtime_error(source + ": tile " + std::to_string(i + 1) + " lies outside the grid");
    L.Positions.push_back({static_cast<std::uint8_t>(xs[i]), static_cast<std::uint8_t>(ys[i]),
                           static_cast<std::uint8_t>(zs[i])});
  }
  return L;
}

int CountFreeWhenFull(const std::vector<q::TLayoutPos>& tiles) { return static_cast<int>(q::FreeTilesWhenFull(tiles)); }

void BuildLayouts(TBuildContext& ctx) {
  std::set<std::string> names;
  for (const auto& file : LayoutSources(ctx.SourceDir() / "layouts")) {
    std::ifstream in(file);
    TLayoutSource src = ParseLayoutSource(in, file.filename().string());
    q::TLayoutData data{src.Positions, src.MinStartMoves};
    const std::string logical = q::LayoutFileName(src.Name);
    const std::vector<std::uint8_t> bytes = q::EncodeLayout(data);
    // The game's own check of a layout file.
    try {
      q::ParseLayout(q::TMemoryStream(bytes), logical);
    } catch (const std::exception& e) {
      ctx.Fail(file.filename().string() + ": " + e.what());
      continue;
    }
    const std::size_t n = src.Positions.size();
    const int free = CountFreeWhenFull(src.Positions);
    if (n == 0 || n % 2 != 0) ctx.Fail(file.filename().string() + ": " + std::to_string(n) + " tiles, not an even count");
    if (free < 2) ctx.Fail(file.filename().string() + ": only " + std::to_string(free) + " free tiles at the start");
    if (src.MinStartMoves < 1)
      ctx.Fail(file.filename().string() + ": minmoves must be at least 1");
    if (!names.insert(q::UpperCaseAscii(src.Name)).second) ctx.Fail("layout \"" + src.Name + "\" twice");
    ctx.Note("layout " + src.Name + ": " + std::to_string(n) + " tiles, " + std::to_string(free) +
             " free at the start, at least " + std::to_string(src.MinStartMoves) + " open moves");
    ctx.WriteDataFile(logical, bytes);
  }
  if (!names.count("TRADITIONAL")) ctx.Fail("the fallback layout \"Traditional\" is missing");
}

}  // namespace qc
