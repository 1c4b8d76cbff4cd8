// The menu scripts' generator: a structured description of a screen (parsed
// from content/menus/screen<n>.txt) written out as the script lines the
// game's interpreter reads, every value of every block on its fixed line.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qc {

// The screens the data folder ships scripts for.
inline constexpr int ShippedScreens[] = {1, 2, 10, 11, 97, 98, 99};

// The two screen pictures: the panel takes the picture's size, with the
// picture below the 21-pixel caption bar.
constexpr int PanelImageTop = 21;
constexpr int LargePanelWidth = 720, LargePanelHeight = 540;
constexpr int SmallPanelWidth = 460, SmallPanelHeight = 230;

struct TBlockDescription {
  std::string Kind;  // set, button, label, check, list, image, track, rich, action, commit
  std::string Name;  // the control (component blocks) or the number (action, commit)
  int Line = 0;      // line in the description
  // key -> value; language keys are stored as "en.key" / "de.key".
  std::map<std::string, std::string> Values;
  // Caption lines of a label per language (0 English, 1 German).
  std::vector<std::string> LabelLines[2];
};

struct TScreenDescription {
  int Screen = 0;
  std::vector<TBlockDescription> Blocks;
};

// Raises std::runtime_error naming Source and the line on a syntax error.
TScreenDescription ParseScreenDescription(const std::string& Text, const std::string& Source);
// The script lines (Windows-1252) of language Lang (0 English, 1 German).
// Raises std::runtime_error on an unknown key, a missing required value or a
// value line that would open a block.
std::vector<std::string> GenerateMenuScript(const TScreenDescription& D, int Lang);

// UTF-8 helpers: one code point from Text at I (returns its byte length,
// raises on a malformed sequence); the Windows-1252 byte of a code point or
// -1; a whole text converted (raises on a character Windows-1252 lacks).
std::size_t DecodeUtf8(const std::string& Text, std::size_t I, std::uint32_t& Cp);
int Cp1252Byte(std::uint32_t Cp);
std::string Utf8ToCp1252(const std::string& Text);

}  // namespace qc
