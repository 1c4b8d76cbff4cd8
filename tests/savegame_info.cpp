// Prints the game saved in a per-user folder, read back with the game's own
// reader (LoadGame), for the window test under Xvfb:
//   quillory-savegame-info DATAS_FOLDER APPDATA_FOLDER
// where APPDATA_FOLDER is the per-user base folder the game used ($XDG_DATA_HOME
// or ~/.local/share): the file's key depends on its name exactly as the game
// wrote it, APPDATA_FOLDER + "\\Kiru\\Quillory\\SAVED\\LASTGAME.SVE".
// One line: layout, mode, tiles, tiles left, score and every tile's face.
// Exit code 1 when there is no usable saved game.
#include <filesystem>
#include <iostream>

#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "menus/u_GlobalState.h"
#include "platform/Report.h"
#include "services/u_Encrypt.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: quillory-savegame-info DATAS_FOLDER APPDATA_FOLDER\n";
    return 2;
  }
  q::ScrambleKey = q::BuildScrambleKey;
  std::filesystem::current_path(argv[1]);
  q::UserFolder = std::string(argv[2]) + "\\Kiru\\Quillory\\";
  q::InitGameDefaults();
  q::LoadLayout("Traditional");
  if (!q::LoadGame()) {
    std::cout << "no saved game\n";
    return 1;
  }
  std::cout << q::LayoutName << " mode " << int(q::GameMode) << " tiles " << q::TileCount << " left " << q::TilesLeft
            << " score " << q::Score << " faces";
  for (long t = 1; t <= q::TileCount; ++t) std::cout << ' ' << int(q::Tiles[t].Face);
  std::cout << "\n";
  return 0;
}
