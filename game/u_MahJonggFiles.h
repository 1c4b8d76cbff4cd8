// The game's content files: layouts (and, beside them, the loaders of the
// other game files).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/u_MahJongg.h"
#include "platform/Stream.h"

namespace q {

// One layout file after unscrambling: a 16-bit tile count N, one (X, Y, Layer)
// byte triple per tile, and the least number of open moves a deal must leave.
struct TLayoutPos {
  std::uint8_t X = 0, Y = 0, Layer = 0;
  bool operator==(const TLayoutPos&) const = default;
};
struct TLayoutData {
  std::vector<TLayoutPos> Positions;
  std::uint8_t MinStartMoves = 0;
};

// The logical name of a layout's file: "LAYOUTS\" + Name + ".lyb".
std::string LayoutFileName(const std::string& Name);

// Reads and checks a whole layout: at least 3N + 3 bytes, N at most 452, every
// tile within X 0..30, Y 0..16, Layer 0..8, and no two tiles sharing a cell of
// a layer. A file that breaks a rule raises EDataError naming Source.
TLayoutData ParseLayout(const TMemoryStream& Plain, const std::string& Source);
// The tiles that the free-tile rule lets go when every tile is present
// (nothing on any of the four cells above; both cells on the left or both on
// the right empty). Positions outside the limits count as nothing.
unsigned FreeTilesWhenFull(const std::vector<TLayoutPos>& Positions);
// The file image of a layout (before scrambling).
std::vector<std::uint8_t> EncodeLayout(const TLayoutData& Layout);
// Loads and unscrambles the layout's file and checks it (EFOpenError, EDataError).
TLayoutData ReadLayoutFile(const std::string& Name);

// Makes the layout Name current: positions of Tiles, the four cells of every
// tile in Grid, LayoutBounds, TileCount, MinStartMoves and LayoutName. A
// missing file is replaced by "Traditional"; so is one that cannot be read or
// is damaged, which is reported. The whole file is checked before anything
// changes, so a load that fails leaves the previous layout whole: when
// "Traditional" too cannot be loaded the error is raised with the model
// untouched.
void LoadLayout(const std::string& Name);

}  // namespace q

namespace q {

// ---- High scores ----

// UserFolder + "HiScore\" + Name + ".hi".
std::string HiScoreFileName(const std::string& Name);
// The 108 lines of a table: per mode 0..17 and category 0..2 the score, then
// the holder's name.
TStringList EncodeHiScores(const THiScoreTable& Scores, const THiScoreNames& Names);
// Fills Scores and Names from the lines of a high-score file. An entry whose
// score line is missing or not a score from 0 to 65535, or whose name line is
// missing, is left empty; every other entry keeps its score and name. Returns
// the number of entries left empty that way.
int ParseHiScores(const TStringList& Lines, THiScoreTable& Scores, THiScoreNames& Names);
// Writes the table in use (HiScores with its names) to the file of the layout
// it belongs to, LayoutName. A failure raises EFCreateError.
void SaveHiScores();
// Reads the table of layout Name into StoredHiScores and HiScoreNames (a
// missing file is an empty table; a damaged file keeps the entries that read
// well and is reported; a table whose new record is not written yet is taken
// from memory); with MakeCurrent it also becomes the table in use.
void LoadHiScores(const std::string& Name, bool MakeCurrent);
// Makes sure the table in use is LayoutName's: reads it when it is not.
void UseHiScoresOfCurrentLayout();
// SaveHiScores for the end of a game: a failure is reported and the record
// kept in memory, to be written again by SaveUnsavedHiScores at exit.
void SaveHiScoresReporting();
// The retry of every new best score that could not be written: the table in
// use and the tables set aside when the table in use changed layout. What
// fails again is reported and kept for the next retry. Then every file read
// damaged since the start is written anew with the entries that read well
// (unless a record rewrote it already), so a damaged or foreign file is
// reported at one start only.
void SaveUnsavedHiScores();

// ---- Saved game ----

// A name that stays inside its folder when put into a file name: not empty,
// no path separator, drive colon, control character or "..".
bool IsPlainAssetName(const std::string& Name);

// The file as the writer and the reader name it (the same file).
std::string SaveGameWriteName();
std::string SaveGameReadName();
// The lines of the game in progress.
TStringList EncodeSavedGame();
// Writes the game in progress (EFCreateError when it cannot be written).
void SaveGame();
// Puts the saved game back, when there is a usable one; true when it did. The
// whole file is read and checked first: a missing file, a file whose layout
// is no longer installed, or a damaged one leaves the game as it was. Only
// the layout and the tiles decide: a tile set or board of the file that
// cannot be loaded, or an asset name that is no plain name, leaves the asset
// in force, and the game is resumed with it (reported once). Sets
// MahJongg.SavedGameSettled, except when the file cannot be read or the load
// breaks off.
bool LoadGame();

}  // namespace q
