// quillory-board-png: deals a layout and writes the rendered play screen to a
// PNG file, for looking at the game's look without a window.
//
//   quillory-board-png [--data DIR] [--layout NAME] [--tileset NAME]
//                      [--board NAME] [--mode 0..17] [--seed N] [--lang 0|1]
//                      [--screen play|board|paused|won|lost] [--select N]
//                      [--hover N] [--button 1..5] [--time MS] OUT.png
//
// By default (--screen play) the whole play screen is drawn as the first
// frame of play shows it: the board, the status column with score, moves,
// tiles left and the clock or time bar, the face panels, the five buttons and
// the hint, shuffle and mode icons. --screen board draws the board alone;
// paused, won and lost draw those screens. --select and --hover name a tile
// for the panels, --button a hovered button, --time the play time shown.
//
// A layout, tile set or board name that is not in the data folder (letter
// case aside, as the game compares names) is refused with exit status 2; the
// game's loaders would quietly take the default in its place.
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "game/u_MahJonggPictures.h"
#include "menus/u_Global.h"
#include "menus/u_GlobalState.h"
#include "platform/Convert.h"
#include "platform/Random.h"
#include "render/u_Graphix.h"
#include "render/u_GraphixPlay.h"
#include "services/u_Encrypt.h"

namespace {

bool WritePng(const std::string& path, const q::TBitmap32& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(b.Width()), static_cast<png_uint_32>(b.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<std::size_t>(b.Width()) * 3);
  for (int y = 0; y < b.Height(); ++y) {
    const q::TColor32* src = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x) {
      row[3 * x] = q::RedOf(src[x]);
      row[3 * x + 1] = q::GreenOf(src[x]);
      row[3 * x + 2] = q::BlueOf(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

// The entry of the asset list range First..End-1 that is Name without regard
// to letter case (in the data folder's own spelling), or "" when there is none.
std::string FindAsset(const std::string& Name, int First, int End) {
  for (int i = First; i < End; ++i)
    if (q::SameTextAscii(q::AssetNames[i], Name)) return q::AssetNames[i];
  return "";
}

// "A, B, C" of the asset list entries First..End-1 ("none" when empty).
std::string AssetList(int First, int End) {
  std::string list;
  for (int i = First; i < End; ++i) list += (list.empty() ? "" : ", ") + q::AssetNames[i];
  return list.empty() ? "none" : list;
}

int Usage(const char* self) {
  std::fprintf(stderr,
               "usage: %s [--data DIR] [--layout NAME] [--tileset NAME] [--board NAME] [--mode 0..17] "
               "[--seed N] [--lang 0|1] [--screen play|board|paused|won|lost] [--select N] [--hover N] "
               "[--button 1..5] [--time MS] OUT.png\n",
               self);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data = (std::filesystem::canonical("/proc/self/exe").parent_path() / "DATAS").string();
  std::string layout = "Traditional", tileSet = "MahJongg", board = "Purple", out;
  std::int32_t mode = 0, seed = 1, lang = 0, select = 0, hover = 0, button = 0, playTime = 0;
  std::string screen = "play";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    try {
      if (a == "--data") data = value();
      else if (a == "--layout") layout = value();
      else if (a == "--tileset") tileSet = value();
      else if (a == "--board") board = value();
      else if (a == "--mode") mode = q::StrToIntRange(value(), 0, 17);
      else if (a == "--seed") seed = q::StrToInt(value());
      else if (a == "--lang") lang = q::StrToIntRange(value(), 0, 1);
      else if (a == "--screen") screen = value();
      else if (a == "--select") select = q::StrToIntRange(value(), 0, 452);
      else if (a == "--hover") hover = q::StrToIntRange(value(), 0, 452);
      else if (a == "--button") button = q::StrToIntRange(value(), 0, 5);
      else if (a == "--time") playTime = q::StrToIntRange(value(), 0, 100000000);
      else if (!a.empty() && a[0] != '-' && out.empty()) out = a;
      else return Usage(argv[0]);
    } catch (const q::EGameError& e) {
      std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
      return 2;
    }
  }
  if (out.empty() || (screen != "play" && screen != "board" && screen != "paused" && screen != "won" &&
                      screen != "lost"))
    return Usage(argv[0]);
  out = std::filesystem::absolute(out).string();
  try {
    std::filesystem::current_path(data);
    q::ScrambleKey = q::BuildScrambleKey;
    q::Language = static_cast<std::uint8_t>(lang);
    q::InitGameDefaults();
    q::BuildAssetLists();
    struct TNamed {
      const char* Kind;
      std::string& Name;
      int First, End;
    };
    const TNamed named[3] = {{"layout", layout, q::TileSetsEnd, q::LayoutsEnd},
                             {"tile set", tileSet, q::BoardsEnd, q::TileSetsEnd},
                             {"board", board, q::MusicEnd, q::BoardsEnd}};
    for (const TNamed& n : named) {
      const std::string found = FindAsset(n.Name, n.First, n.End);
      if (found.empty()) {
        std::fprintf(stderr, "%s: no %s \"%s\" in the data folder; there are: %s\n", argv[0], n.Kind,
                     n.Name.c_str(), AssetList(n.First, n.End).c_str());
        return 2;
      }
      n.Name = found;
    }
    q::GameMode = static_cast<std::uint8_t>(mode);
    q::ApplyGameMode();
    q::LoadLayout(layout);
    q::TileSetName = tileSet;
    q::BoardName = board;
    q::LoadTileSet(tileSet);
    q::LoadBoard(board);
    q::RandSeed = static_cast<std::uint32_t>(seed);
    q::NewGame();
    q::InitGraphics();
    if (select > q::TileCount || hover > q::TileCount) throw q::EGameError("no such tile");
    q::GameClock = 1000000;
    q::GameStartTime = q::GameClock - static_cast<std::uint32_t>(playTime);
    if (q::GameIsTimed()) q::TimeLimitEnd = q::GameClock + 120000 - static_cast<std::uint32_t>(playTime);
    q::SelectionState.SelectedTile = static_cast<std::uint16_t>(select);
    q::SelectionState.HoverTile = static_cast<std::uint32_t>(hover);
    q::HoverHighlight = hover != 0;
    q::SelectionState.HoverChangeTime = 0;
    q::RenderBoardToScene();
    if (screen != "board") {
      // The first frame of play: everything around the board.
      q::GameState = q::gsPlaying;
      q::InvalidateStatusDisplay();
      q::UpdateStatusDisplay();
      q::DrawShuffleIcons();
      q::DrawHintIcons();
      q::DrawModeIcon();
      q::UpdateFacePanels();
      for (int i = 1; i <= 5; ++i) q::RenderState.ButtonRedraw[i] = true;
      q::HoverButton = static_cast<std::uint8_t>(button);
      q::DrawButtons();
      if (screen == "paused") {
        q::PauseStartTime = q::GameClock - 864;  // the message at full strength
        q::DrawPausedBoard();
        q::DrawPauseMessage();
      } else if (screen == "won" || screen == "lost") {
        q::DrawGameOverBoard(screen == "lost");
        q::GameOverTime = q::GameClock - 6000;
        q::DrawGameOverBanner();
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  if (!WritePng(out, q::SceneBitmap)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], out.c_str());
    return 1;
  }
  std::printf("%s: layout %s, %d tiles, mode %d, seed %d\n", out.c_str(), q::LayoutName.c_str(), q::TileCount,
              mode, seed);
  return 0;
}
