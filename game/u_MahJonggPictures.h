// Tile sets and boards: their configuration files and their pictures, loaded
// into the renderer's bitmaps (render/u_Graphix.h) and into Geometry.
//
// A tile set "name" is "TileSets\name.crd" and a family of pictures in
// "TileSets\" (and its preview background in "Boards\"); a board "name" is
// "Boards\name.KQG", "Boards\name.cr<language>" or "Boards\name.crd", and its
// language pictures in "Boards\". Every picture has a fallback chain; the last
// file of a chain is taken without a test.
//
// Configuration files are checked line by line: a line that is missing, not a
// number or outside its field's range ends the load with EDataError naming the
// file and the line (lines counted from 0, as the files are laid out).
//
// A load is all or nothing: pictures and values are built aside and put in
// place only when everything has loaded. When a load fails, the set or board
// loaded before stays whole (a board is loaded again, so that it fits the
// current tile set); when there was none yet, the default ("MahJongg",
// "Purple") is loaded in its place. Either way TileSetName and BoardName then
// name what is in place (and TileStyle is the style the set in place was
// loaded with), also when the caller had already put the failing name there,
// and the error of the failed load passes to the caller, so that it can tell
// the player.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Stream.h"

namespace q {

struct TMahJonggPicturesState {
  bool TileSetLoaded = false;  // a tile set has been loaded whole
  bool BoardLoaded = false;    // a board has been loaded whole
  // The tile set and board in place, and the style the set was loaded with.
  std::string TileSetInPlace, BoardInPlace;
  std::uint8_t TileStyleInPlace = 0;
};

extern TMahJonggPicturesState MahJonggPictures;

void ResetMahJonggPicturesState();

// Tile-set configuration: "TileSets\" + Name + ".crd".
std::string TileSetConfigName(const std::string& Name);
// Board configuration of the current Language: "Boards\" + Name + ".cr" +
// Language when that file exists, else "Boards\" + Name + ".crd".
std::string BoardConfigName(const std::string& Name);

// Makes Name the current tile set, or "MahJongg" when Name has no
// configuration file. The board must be loaded again afterwards.
void LoadTileSet(const std::string& Name);
// Loads the board Name, or "Purple" when its picture is missing, with its
// configuration and language pictures, after the tile set.
void LoadBoard(const std::string& Name);
// Reads the configuration of BoardName in the current Language into the board
// fields of Geometry (the panel and origin fields without the tile set's
// additions).
void LoadBoardConfig();
// Loads the language pictures of the board Name and draws the language overlay
// and the five buttons onto BoardPicture.
void LoadBoardImages(const std::string& Name);

// Fills the game model's asset-loader hooks (MahJonggView.LoadTileSet and
// LoadBoard, game/u_MahJonggView.h) with the loaders above.
void InstallPictureLoaders();

}  // namespace q
