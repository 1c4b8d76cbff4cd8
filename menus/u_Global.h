// The menu module's settings files, language texts and asset name lists.
//
// Settings: "FIRSTINT.CFG" (language and full screen, read before anything
// else is loaded) and "GAME.CFG" (assets, player name, game and display
// options), both scrambled text files in the per-user folder, written only by
// the exit sequence. A damaged or foreign file never stops the start: the
// values read before the damage stay, the rest keep the values in force, the
// problem is reported once, and the next exit writes a good file. Every value
// is range-checked (language 0..1, mode 0..17, cursor mode and tile style
// 0..2, volume 0..255; names hold no control characters).
//
// Texts: LoadLanguageTexts fills Texts with the splash set or the game set of
// the player's language, falling back to the file without the number.
//
// Asset lists: BuildAssetLists fills AssetNames with the music, boards, tile
// sets and layouts of the data folder in four ranges, each sorted with
// CompareNamesNoCase, the one name order of every list the game shows.
#pragma once

#include <string>

#include "platform/Stream.h"

namespace q {

// The one order of names shown in lists (asset lists, the menus' sorted list
// boxes, the favourites): ASCII upper case (only 'a'..'z' change), then
// unsigned byte comparison. Negative, 0 or positive like strcmp.
int CompareNamesNoCase(const std::string& A, const std::string& B);
inline bool NameLessNoCase(const std::string& A, const std::string& B) { return CompareNamesNoCase(A, B) < 0; }
// Sorts names with CompareNamesNoCase; names equal in that order keep their
// order (stable).
void SortNamesNoCase(TStringList& Names);

// File names of the settings (relative to UserFolder).
inline const char* const FirstIntConfigName = "FIRSTINT.CFG";
inline const char* const GameConfigName = "GAME.CFG";
// Its presence in the data folder turns the partner aid on at a first start.
inline const char* const PartnerAidMarkerName = "Menu\\SP.TXT";
// The player name stored when none is set.
inline const char* const DefaultPlayerName = "John Doe";
// The word written on the unused line 6 of GAME.CFG.
inline const char* const GameConfigPlaceholder = "Platzhalter";
constexpr int FirstIntConfigLines = 2;
constexpr int GameConfigLines = 15;

// Language and Fullscreen from UserFolder + "FIRSTINT.CFG" (the start-up
// calls it only when the file exists).
void ReadFirstIntConfig();
// Writes Language and Fullscreen to UserFolder + "FIRSTINT.CFG" (replaced
// as one step); a failure raises EFCreateError.
void WriteFirstIntConfig();
// Reads UserFolder + "GAME.CFG" when it exists (else turns the partner aid on
// when "Menu\SP.TXT" is in the data folder), applies the cursor rule and the
// mode, and in every case makes LayoutName's high-score table the one in use.
void LoadGameConfig();
// Writes the fifteen lines of GAME.CFG; a player name that is empty once
// trimmed becomes "John Doe" first. A failure raises EFCreateError.
void SaveGameConfig();

// The settings file's lines as SaveGameConfig writes them (it sets a blank
// PlayerName to "John Doe" first, as SaveGameConfig does).
TStringList EncodeGameConfig();
// Applies lines of GAME.CFG (as read from Source, named in the report) in
// order up to the first damaged line, which is reported once; true when the
// whole file was good. Does not apply the cursor rule or the mode.
bool ApplyGameConfigLines(const TStringList& Lines, const std::string& Source);
// The same for FIRSTINT.CFG.
bool ApplyFirstIntConfigLines(const TStringList& Lines, const std::string& Source);

// Leading and trailing blanks and control characters (bytes 0..32) removed.
std::string TrimName(const std::string& S);

// Fills Texts: Splash true "Langs\SPLASH" + Language + ".txt", else
// "Langs\GAME" + Language + ".txt"; when that file is missing, the name
// without the number. When the fallback is missing too, the file-open error
// reaches the caller and Texts is empty.
void LoadLanguageTexts(bool Splash);
// The file LoadLanguageTexts reads for a set and language ("Langs\GAME1.txt",
// or the fallback when that one is missing).
std::string LanguageTextFile(bool Splash, int Lang);

// Fills AssetNames with "Music\*.ogg", "Boards\*.crd", "TileSets\*.crd" and
// "Layouts\*.lyb" of the data folder (names without their four-character
// extension, hidden names starting with "." and folders left out), each
// range sorted with CompareNamesNoCase, and sets MusicEnd, BoardsEnd,
// TileSetsEnd and LayoutsEnd.
void BuildAssetLists();

}  // namespace q
