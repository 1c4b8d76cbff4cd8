// Shared helpers of the main-window tests: every module reset, the form's
// hooks replaced by recorders, and a fake display and frame timer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameLoop.h"
#include "app/MainUnit.h"
#include "game/GeometryRecord.h"
#include "game/RenderStateRecord.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggPictures.h"
#include "game/u_MahJonggSounds.h"
#include "game/u_MahJonggView.h"
#include "menus/u_GlobalMenu.h"
#include "menus/u_GlobalScreens.h"
#include "menus/u_GlobalState.h"
#include "menus/widgets/MenuPanel.h"
#include "platform/Report.h"
#include "render/u_Graphix.h"
#include "services/u_HiTimer.h"
#include "tests/FakeDisplay.h"
#include "tests/FakeSoundLibrary.h"
#include "tests/TestSupport.h"

namespace qt {

// What the recording hooks saw, in order.
inline std::vector<std::string>& HookLog() {
  // The log lives inside an inline function, so it is built on first use and every test source
  // that includes this header shares the same one.
  static std::vector<std::string> log;
  return log;
}
inline std::string& Label1() {
  static std::string caption;
  return caption;
}

// Meant to run before a test sets anything up. The two recorders are emptied last, so entries
// written while the modules reset don't reach the test.
inline void ResetEverything() {
  q::ResetMainState();
  q::ResetLoopState();
  q::ResetGlobalState();
  q::ResetMahJonggState();
  q::ResetRenderState();
  q::ResetSoundState();
  q::ResetMahJonggView();
  q::ResetGeometry();
  q::ResetGraphixState();
  q::ResetHiTimer();
  q::ResetMahJonggPicturesState();
  q::ResetMenuForm();
  q::ResetMenuScriptState();
  q::ResetMenuScreensState();
  q::MenuScreensHost = q::TMenuScreensHost{};
  q::ClearReportedProblems();
  HookLog().clear();
  Label1().clear();
}

// The name is pasted into a lambda that captures nothing, so pass a string literal; a local
// variable would not compile.
#define QT_REC(name) [] { ::qt::HookLog().push_back(name); }

// Every play-screen and panel hook records its name.
inline void InstallRecordingHooks() {
  q::TMainHooks& h = q::MainHooks;
  // The exception among the hooks: it leaves no log entry and only sets the flag that the board is
  // drawn.
  h.RenderBoardToScene = [] { q::RenderState.BoardDrawn = true; };
  h.RedrawDirtyTiles = QT_REC("RedrawDirtyTiles");
  h.UpdateStatusDisplay = QT_REC("UpdateStatusDisplay");
  h.UpdateFacePanels = QT_REC("UpdateFacePanels");
  h.DrawButtons = QT_REC("DrawButtons");
  h.DrawBonusPopup = QT_REC("DrawBonusPopup");
  h.DrawShuffleIcons = QT_REC("DrawShuffleIcons");
  h.DrawHintIcons = QT_REC("DrawHintIcons");
  h.DrawModeIcon = QT_REC("DrawModeIcon");
  h.DrawFps = [](bool s) { HookLog().push_back(s ? "DrawFps(1)" : "DrawFps(0)"); };
  h.DrawPauseMessage = QT_REC("DrawPauseMessage");
  h.DrawGameOverMessage = QT_REC("DrawGameOverMessage");
  h.DrawGameOverBanner = QT_REC("DrawGameOverBanner");
  h.DrawPausedBoard = QT_REC("DrawPausedBoard");
  h.ShuffleTransitionTick = QT_REC("ShuffleTransitionTick");
  h.StartFadeTick = QT_REC("StartFadeTick");
  h.RenderBoardSnapshot = QT_REC("RenderBoardSnapshot");
  h.RenderFaceDownSnapshot = QT_REC("RenderFaceDownSnapshot");
  h.DrawBlankPanels = QT_REC("DrawBlankPanels");
  // to_string widens the byte to an integer, so screen 3 is logged as "BuildMenuScreen(3)" and not
  // as a character.
  h.BuildMenuScreen = [](std::uint8_t s) { HookLog().push_back("BuildMenuScreen(" + std::to_string(s) + ")"); };
  h.ShowMenuPanel = [](bool s) { HookLog().push_back(s ? "ShowMenuPanel(1)" : "ShowMenuPanel(0)"); };
  h.GetLabel1Caption = [] { return Label1(); };
  // Stores the caption as well as logging it, so the getter above returns what was last set;
  // reading leaves no entry.
  h.SetLabel1Caption = [](const std::string& c) {
    Label1() = c;
    HookLog().push_back("Label1=" + c);
  };
}

// Empties the log as it hands it over, so a second call returns only what was recorded in between.
inline std::vector<std::string> TakeLog() {
  std::vector<std::string> l = HookLog();
  HookLog().clear();
  return l;
}

// A point of the scene where the hover test finds tile T on top (the scan of
// the game model), the model's state left as it was; false when there is none.
inline bool PointOfTile(std::uint32_t T, int& PX, int& PY) {
  using namespace q;
  const TGeometry& g = Geometry;
  const TTile& t = Tiles[static_cast<long>(T)];
  // Grid position to scene pixels: with X 3, StepX 20, OriginX 100, Layer 2, LayerDX -4 and
  // HitOffsetX 5, left is 60 + 100 - 8 + 5 = 157.
  const int left = t.X * g.StepX + g.OriginX + t.Layer * g.LayerDX + g.HitOffsetX;
  const int top = t.Y * g.StepY + g.OriginY + t.Layer * g.LayerDY + g.HitOffsetY;
  // Middle first, then the quarter points: a width of 40 gives 20, 10, 30. Only these nine points
  // are probed, so a tile uncovered solely between them also yields false.
  const int xs[] = {g.HitWidth / 2, g.HitWidth / 4, 3 * g.HitWidth / 4};
  const int ys[] = {g.HitHeight / 2, g.HitHeight / 4, 3 * g.HitHeight / 4};
  for (int dx : xs)
    for (int dy : ys) {
      const TScenePoint keep = MousePos;
      const TSelectionState keepSel = SelectionState;
      const TRenderState keepRender = RenderState;
      MousePos = {left + dx, top + dy};
      UpdateHoverTile();
      // Read before the restore below, which overwrites HoverTile with its earlier value.
      const bool hit = SelectionState.HoverTile == T;
      MousePos = keep;
      SelectionState = keepSel;
      RenderState = keepRender;
      // PX and PY are written only on a hit; otherwise the caller's values stay.
      if (hit) {
        PX = left + dx;
        PY = top + dy;
        return true;
      }
    }
  return false;
}

// Tiles A and B match under the current rule.
inline bool Matching(std::uint32_t A, std::uint32_t B) {
  using namespace q;
  const int ga = Tiles[static_cast<long>(A)].MatchGroup, gb = Tiles[static_cast<long>(B)].MatchGroup;
  // With SumOfTen, groups 3 and 7 match, and 5 matches 5; otherwise the groups must be equal.
  // Neither A == B nor whether the tiles can be picked is checked, so callers must see to both.
  return SumOfTen ? ga + gb == 10 : ga == gb;
}

}  // namespace qt
