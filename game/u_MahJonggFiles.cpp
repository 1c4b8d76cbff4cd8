#include "game/u_MahJonggFiles.h"

#include "platform/FileSys.h"
#include "platform/Report.h"
#include "services/u_Encrypt.h"

namespace q {

std::string LayoutFileName(const std::string& Name) { return "LAYOUTS\\" + Name + ".lyb"; }

TLayoutData ParseLayout(const TMemoryStream& Plain, const std::string& Source) {
  auto bad = [&](const std::string& why) { return EDataError("Layout \"" + Source + "\" is damaged: " + why); };
  const std::uint8_t* b = Plain.Memory();
  const std::size_t size = Plain.Size();
  if (size < 3) throw bad("only " + std::to_string(size) + " bytes");
  const unsigned n = static_cast<unsigned>(b[0] | (b[1] << 8));
  if (n > MaxTiles) throw bad("tile count " + std::to_string(n) + " above " + std::to_string(MaxTiles));
  const std::size_t need = 3u * n + 3u;
  if (size < need) throw bad(std::to_string(size) + " bytes where " + std::to_string(need) + " are due");
  TLayoutData out;
  out.Positions.reserve(n);
  // Occupied cells per layer, for the overlap check.
  std::vector<std::uint16_t> owner(static_cast<std::size_t>(32) * 18 * 9, 0);
  for (unsigned i = 0; i < n; ++i) {
    const TLayoutPos p{b[2 + 3 * i], b[3 + 3 * i], b[4 + 3 * i]};
    const std::string which = "tile " + std::to_string(i + 1);
    if (p.X > MaxTileX) throw bad(which + " at column " + std::to_string(p.X));
    if (p.Y > MaxTileY) throw bad(which + " at row " + std::to_string(p.Y));
    if (p.Layer > MaxTileLayer) throw bad(which + " on layer " + std::to_string(p.Layer));
    for (int dy = 0; dy <= 1; ++dy)
      for (int dx = 0; dx <= 1; ++dx) {
        const std::size_t cell = (static_cast<std::size_t>(p.Layer) * 18 + (p.Y + dy)) * 32 + (p.X + dx);
        if (owner[cell] != 0)
          throw bad(which + " overlaps tile " + std::to_string(owner[cell]) + " on layer " +
                    std::to_string(p.Layer));
        owner[cell] = static_cast<std::uint16_t>(i + 1);
      }
    out.Positions.push_back(p);
  }
  out.MinStartMoves = b[2 + 3 * n];
  return out;
}

std::vector<std::uint8_t> EncodeLayout(const TLayoutData& Layout) {
  TMemoryStream s;
  s.WriteU16LE(static_cast<std::uint16_t>(Layout.Positions.size()));
  for (const auto& p : Layout.Positions) {
    s.WriteU8(p.X);
    s.WriteU8(p.Y);
    s.WriteU8(p.Layer);
  }
  s.WriteU8(Layout.MinStartMoves);
  return s.Bytes;
}

TLayoutData ReadLayoutFile(const std::string& Name) {
  const std::string file = LayoutFileName(Name);
  TMemoryStream s;
  s.Bytes = ReadFileBytes(file);
  ScrambleStream(s, sdUnscramble, FileScrambleKey(file, ScrambleKey));
  return ParseLayout(s, file);
}

namespace {

void ApplyLayout(const std::string& Name, const TLayoutData& L) {
  ClearGrid();
  TileCount = 0;
  LayoutName = CutName(Name);
  MinStartMoves = 0;
  LayoutBounds = TLayoutBounds{};
  std::uint16_t n = 0;
  for (const TLayoutPos& p : L.Positions) {
    ++n;
    const auto X = static_cast<std::int8_t>(p.X), Y = static_cast<std::int8_t>(p.Y),
               Z = static_cast<std::int8_t>(p.Layer);
    const std::int8_t quarter[4] = {1, 2, 3, 4};
    GridCell(X, Y, Z).Quarter = quarter[0];
    GridCell(X + 1, Y, Z).Quarter = quarter[1];
    GridCell(X, Y + 1, Z).Quarter = quarter[2];
    GridCell(X + 1, Y + 1, Z).Quarter = quarter[3];
    GridCell(X, Y, Z).TileRef = static_cast<std::int16_t>(n);
    GridCell(X + 1, Y, Z).TileRef = static_cast<std::int16_t>(n);
    GridCell(X, Y + 1, Z).TileRef = static_cast<std::int16_t>(n);
    GridCell(X + 1, Y + 1, Z).TileRef = static_cast<std::int16_t>(n);
    Tiles[n].X = X;
    Tiles[n].Y = Y;
    Tiles[n].Layer = Z;
    TLayoutBounds& b = LayoutBounds;
    if (Z > b.MaxLayer) b.MaxLayer = Z;
    if (X < b.MinX) b.MinX = X;
    if (X > b.MaxX) b.MaxX = X;
    if (Y < b.MinY) b.MinY = Y;
    if (Y > b.MaxY) b.MaxY = Y;
  }
  TileCount = n;
  MinStartMoves = L.MinStartMoves;
}

}  // namespace

void LoadLayout(const std::string& Name) {
  std::string name = Name;
  if (!FileExists(LayoutFileName(name))) name = "Traditional";
  TLayoutData data;
  try {
    data = ReadLayoutFile(name);
  } catch (const EDataError& e) {
    if (name == "Traditional") throw;
    ReportProblem(std::string(e.what()) + "; \"Traditional\" is loaded instead");
    name = "Traditional";
    data = ReadLayoutFile(name);
  }
  ApplyLayout(name, data);
}

}  // namespace q
