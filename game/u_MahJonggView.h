// The game model's one seam towards drawing and asset loading. The model
// never draws and never loads pictures or sounds itself: where a rule needs
// the renderer (the face panels, the end screen, a full status redraw) or an
// asset loader (a resumed game that used another tile set or board), it calls
// through these pointers. The renderer and the loaders fill them in at
// start-up; a pointer left empty means "do nothing" (tests, or before the
// renderer exists).
#pragma once

#include <string>

namespace q {

struct TMahJonggView {
  // Renderer.
  void (*UpdateFacePanels)() = nullptr;
  void (*DrawGameOverBoard)(bool Lost) = nullptr;
  void (*InvalidateStatusDisplay)() = nullptr;
  // Asset loaders.
  void (*LoadTileSet)(const std::string& Name) = nullptr;
  void (*LoadBoard)(const std::string& Name) = nullptr;
  void (*LoadSounds)() = nullptr;
};

extern TMahJonggView MahJonggView;

inline void ResetMahJonggView() { MahJonggView = TMahJonggView{}; }

namespace view {
inline void UpdateFacePanels() {
  if (MahJonggView.UpdateFacePanels) MahJonggView.UpdateFacePanels();
}
inline void DrawGameOverBoard(bool Lost) {
  if (MahJonggView.DrawGameOverBoard) MahJonggView.DrawGameOverBoard(Lost);
}
inline void InvalidateStatusDisplay() {
  if (MahJonggView.InvalidateStatusDisplay) MahJonggView.InvalidateStatusDisplay();
}
inline void LoadTileSet(const std::string& Name) {
  if (MahJonggView.LoadTileSet) MahJonggView.LoadTileSet(Name);
}
inline void LoadBoard(const std::string& Name) {
  if (MahJonggView.LoadBoard) MahJonggView.LoadBoard(Name);
}
inline void LoadSounds() {
  if (MahJonggView.LoadSounds) MahJonggView.LoadSounds();
}
}  // namespace view

}  // namespace q
