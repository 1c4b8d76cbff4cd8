// Prints the settings a player left in a per-user folder, read back with the
// game's own readers, for the menu test under Xvfb:
//   quillory-settings-info APPDATA_FOLDER
// where APPDATA_FOLDER is the per-user base folder the game used
// ($XDG_DATA_HOME or ~/.local/share); the files are
// APPDATA_FOLDER + "\\Kiru\\Quillory\\" + "FIRSTINT.CFG", "GAME.CFG" and
// "FavList.lst", named exactly as the game names them (their keys depend on
// the name).
// One "key=value" line each: language, fullscreen, player (the name's bytes in
// hex, Windows-1252 as stored), layout, mode, level, timed, hidden, sumoften,
// partners, freetiles, favourites (joined with ","). Exit code 1 when a file
// is missing or damaged.
#include <cstdio>
#include <iostream>
#include <string>

#include "game/u_MahJongg.h"
#include "menus/u_Global.h"
#include "menus/u_GlobalState.h"
#include "platform/Errors.h"
#include "platform/FileSys.h"
#include "services/u_Encrypt.h"

namespace {

std::string Hex(const std::string& S) {
  std::string h;
  char b[4];
  for (unsigned char c : S) {
    std::snprintf(b, sizeof b, "%02x", c);
    h += b;
  }
  return h;
}

bool ReadLines(const std::string& File, q::TStringList& Lines) {
  if (!q::FileExists(File)) {
    std::cerr << "quillory-settings-info: no " << File << "\n";
    return false;
  }
  try {
    q::LoadScrambledLines(File, q::sdUnscramble, Lines, q::ScrambleKey);
  } catch (const q::EGameError& e) {
    std::cerr << "quillory-settings-info: " << File << ": " << e.what() << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: quillory-settings-info APPDATA_FOLDER\n";
    return 2;
  }
  q::ScrambleKey = q::BuildScrambleKey;
  q::UserFolder = std::string(argv[1]) + "\\Kiru\\Quillory\\";
  q::InitGameDefaults();
  q::TStringList first, game, favourites;
  if (!ReadLines(q::UserFolder + q::FirstIntConfigName, first) ||
      !q::ApplyFirstIntConfigLines(first, q::FirstIntConfigName))
    return 1;
  if (!ReadLines(q::UserFolder + q::GameConfigName, game) || !q::ApplyGameConfigLines(game, q::GameConfigName))
    return 1;
  q::ApplyGameMode();
  // No favourites file is a list without favourites.
  if (q::FileExists(q::UserFolder + "FavList.lst") && !ReadLines(q::UserFolder + "FavList.lst", favourites)) return 1;
  std::string favs;
  for (const auto& f : favourites) favs += (favs.empty() ? "" : ",") + f;
  std::cout << "language=" << int(q::Language) << "\n"
            << "fullscreen=" << int(q::Fullscreen) << "\n"
            << "player=" << Hex(q::PlayerName) << "\n"
            << "layout=" << q::LayoutName << "\n"
            << "mode=" << int(q::GameMode) << "\n"
            << "level=" << int(q::Level) << "\n"
            << "timed=" << int(q::GameIsTimed()) << "\n"
            << "hidden=" << int(q::HiddenFaces) << "\n"
            << "sumoften=" << int(q::SumOfTen) << "\n"
            << "partners=" << int(q::ShowPartners) << "\n"
            << "freetiles=" << int(q::ShowFreeTiles) << "\n"
            << "favourites=" << favs << "\n";
  return 0;
}
