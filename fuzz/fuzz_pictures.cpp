// Tile-set configuration (FUZZ_BOARD undefined) or board configuration
// (FUZZ_BOARD defined): the input is the ".crd" file; the pictures are small
// fixtures. What loads is then used: a deal on a small layout with the
// renderer's hooks (status display, face panels) and a whole render. An input
// counts as reaching the reader when it loads or the reader refuses it.
#include <cstdlib>
#include <map>

#include "fuzz/FuzzSupport.h"
#include "game/GeometryRecord.h"
#include "game/RenderStateRecord.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "game/u_MahJonggPictures.h"
#include "game/u_MahJonggView.h"
#include "menus/u_GlobalState.h"
#include "platform/Errors.h"
#include "platform/Random.h"
#include "platform/Report.h"
#include "render/u_Graphix.h"

using namespace q;

namespace {

// Writes a complete set of small fixtures once, then for each input resets the game's globals,
// loads a layout, a tile set and a board, and renders a fresh deal. One of the two ".crd" files is
// the input; the other comes from the fixtures. Config builds such a file from a sparse map, with
// "0" on each line the map leaves out. A load that raises EGameError is a valid outcome, but the
// name in force must then not be the input's.
std::string Config(int count, const std::map<int, std::string>& values) {
  std::string text;
  for (int l = 0; l < count; ++l) {
    auto it = values.find(l);
    text += (it != values.end() ? it->second : std::string("0")) + "\r\n";
  }
  return text;
}

// The pictures of a tile set, small: faces 20 x 26, body frames 24 x 30.
void WriteTileSetPictures(const std::string& name) {
  const std::string ts = "TileSets\\" + name;
  qf::WritePicture(ts + ".KQG", 6 * 20, 7 * 26, 1);
  qf::WritePicture(ts + "Symb.KQG", 6 * 20, 7 * 26, 2);
  qf::WritePicture(ts + "Symba.KQG", 6 * 20, 7 * 26, 3);
  qf::WritePicture(ts + "F.KQB", 5 * 24, 30, 4);
  qf::WritePicture(ts + "0FA.KQB", 5 * 24, 30, 5);
  qf::WritePicture(ts + "B.KQB", 4 * 10, 3, 6);
  qf::WritePicture(ts + "E.KQB", 24, 30, 7);
  qf::WritePicture(ts + "Ea.KQB", 24, 30, 8);
  qf::WritePicture("Boards\\" + name + "P.KQB", 40, 30, 9);
  qf::WritePicture(ts + "P.KQB", 6, 4, 10);
}

// A whole tile set: the pictures and a configuration that fits them.
void WriteTileSet(const std::string& name) {
  qf::WriteScrambled("TileSets\\" + name + ".crd",
                     Config(49, {{0, "label"}, {1, "1"}, {2, "2"}, {4, "20"}, {5, "26"}, {7, "20"},
                                 {8, "26"}, {10, "3"}, {11, "-3"}, {16, "0"}, {17, "0"}, {19, "-4"},
                                 {20, "0"}, {22, "-1"}, {24, "20"}, {25, "10"}, {26, "6"}, {27, "4"},
                                 {31, "2"}, {32, "3"}, {33, "4"}, {39, "50"}, {40, "60"}}));
  WriteTileSetPictures(name);
}

void WriteBoard(const std::string& name) {
  const std::string b = "Boards\\" + name;
  std::map<int, std::string> v{{0, "label"}, {1, "10"}, {2, "300"}, {3, "10"}, {4, "400"}, {8, "135"},
                               {9, "82"},   {17, "800"}, {18, "600"}, {22, "800"}, {23, "600"}, {24, "128"}};
  for (int i = 0; i <= 11; ++i) {
    v[26 + 4 * i] = std::to_string(i * 8);
    v[28 + 4 * i] = "8";
    v[29 + 4 * i] = "12";
  }
  for (int k = 0; k < 5; ++k) {
    v[114 + 4 * k] = std::to_string(k * 20);
    v[115 + 4 * k] = "560";
    v[116 + 4 * k] = std::to_string(k * 20 + 16);
    v[117 + 4 * k] = "576";
  }
  v[152] = "16";
  v[153] = "8";
  for (int l : {88, 90, 92, 94}) v[l] = "20", v[l + 1] = std::to_string(l * 2);
  // Each of these groups has four lines, and the first two stay 0.
  for (int l : {97, 101, 105, 109}) v[l + 2] = "40", v[l + 3] = "12";
  qf::WriteScrambled(b + ".crd", Config(187, v));
  qf::WritePicture(b + ".KQG", 80, 60, 11);
}

void WriteFixtures() {
  WriteTileSet("MahJongg");
  // The fuzzed set: its pictures, so that every load reaches its ".crd".
  WriteTileSetPictures("Fz");
  qf::WritePicture("TileSets\\DefaultF.KQB", 5 * 24, 30, 12);
  for (const char* style : {"0", "1", "2"}) qf::WritePicture(std::string("TileSets\\Default") + style + "FA.KQB", 5 * 24, 30, 13);
  qf::WritePicture("TileSets\\DefaultB.KQB", 40, 3, 14);
  qf::WritePicture("TileSets\\DefaultC.KQB", 24, 30, 15);
  qf::WritePicture("TileSets\\DefaultCa.KQB", 24, 30, 16);
  qf::WritePicture("TileSets\\DefaultP.KQB", 6, 4, 17);
  qf::WritePicture("Graphics\\Preview.KQG", 50, 20, 18);
  WriteBoard("Purple");
  qf::WritePicture("Boards\\Fzb.KQG", 80, 60, 23);
  qf::WritePicture("Boards\\DefaultN.KQB", 96, 40, 19);
  qf::WritePicture("Boards\\DefaultNa.KQB", 96, 40, 20);
  qf::WritePicture("Boards\\Default_L0.KQG", 80, 60, 21);
  qf::WritePicture("Boards\\DefaultB_L0.KQG", 16, 40, 22);
  // A small layout on two layers.
  TLayoutData t;
  for (std::uint8_t i = 0; i < 12; ++i)
    t.Positions.push_back({static_cast<std::uint8_t>((i % 6) * 2), static_cast<std::uint8_t>((i / 6) * 2), 0});
  t.Positions.push_back({2, 0, 1});
  t.Positions.push_back({4, 0, 1});
  t.MinStartMoves = 1;
  qf::WriteScrambled(LayoutFileName("Traditional"), EncodeLayout(t));
}

// Whether a load that failed got as far as its configuration file: the
// reader names the file and the line in each refusal.
bool RefusedByConfig(const EGameError& e, const std::string& config) {
  return std::string(e.what()).find(config + ", line ") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qf::Init();
  static bool once = [] {
    WriteFixtures();
    InitGraphics();
    return true;
  }();
  (void)once;
  ResetMahJonggState();
  ResetGeometry();
  ResetRenderState();
  ResetMahJonggPicturesState();
  ResetMahJonggView();
  ClearReportedProblems();
  Language = 0;
  InstallPictureLoaders();
  InstallRendererHooks();
  LoadLayout("Traditional");
#ifdef FUZZ_BOARD
  qf::WriteScrambled("Boards\\Fzb.crd", data, size);
  LoadTileSet("MahJongg");
  bool loaded = true, reached = true;
  try {
    LoadBoard("Fzb");
  } catch (const EGameError& e) {
    loaded = false;
    reached = RefusedByConfig(e, BoardConfigName("Fzb"));
  }
  qf::CountReached(reached);
  if (loaded != (BoardName == "Fzb")) std::abort();
#else
  qf::WriteScrambled("TileSets\\Fz.crd", data, size);
  bool loaded = true, reached = true;
  try {
    LoadTileSet("Fz");
  } catch (const EGameError& e) {
    loaded = false;
    reached = RefusedByConfig(e, TileSetConfigName("Fz"));
  }
  qf::CountReached(reached);
  if (loaded != (TileSetName == "Fz")) std::abort();
  try {
    LoadBoard("Purple");
  } catch (const EGameError&) {
    // A tile set whose values the board cannot take: the board's own error.
  }
#endif
  if (!MahJonggPictures.TileSetLoaded || !MahJonggPictures.BoardLoaded) return 0;
  GameMode = static_cast<std::uint8_t>(size % 18);
  ApplyGameMode();
  RandSeed = static_cast<std::uint32_t>(size);
  GameState = gsPlaying;
  NewGame();
  SelectionState.SelectedTile = 1;
  SelectionState.HoverTile = 2;
  SelectionState.HintTile = 3;
  RenderBoardToScene();
  return 0;
}
