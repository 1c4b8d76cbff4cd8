// The routines of the play screen and of the menus that the main form calls,
// put into MainHooks, and the form's routines the menus call, put into
// MenuScreensHost.
#include "app/GameLoop.h"
#include "app/MainUnit.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggPictures.h"
#include "menus/u_GlobalMenu.h"
#include "menus/u_GlobalScreens.h"
#include "menus/u_GlobalState.h"
#include "menus/widgets/MenuPanel.h"
#include "render/u_Graphix.h"
#include "render/u_GraphixPlay.h"

namespace q {

namespace {

// Both flags change together, so a hidden panel is disabled as well.
void ShowMenuPanel(bool Show) {
  MenuForm.MenuPanel.Visible = Show;
  MenuForm.MenuPanel.Enabled = Show;
}

void ApplyMenuFontToControls() {
  // Each control keeps its own font colour; the rest of its font is replaced.
  auto apply = [](TControl& C) { C.Font = TWidgetFont{10, true, C.Font.Color}; };
  apply(MenuForm.MenuPanel);
  for (TControl* c : MenuForm.Controls())
    if (c->Kind == TControlKind::Label || c->Kind == TControlKind::Button || c->Kind == TControlKind::ListBox)
      apply(*c);
}

// The panel, its image and the listed kinds of control take the cursor; other kinds keep the one
// they have.
void SetControlsCursor(std::uint8_t Mode) {
  MenuForm.MenuPanel.Cursor = Mode;
  MenuForm.MenuImage.Cursor = Mode;
  for (TControl* c : MenuForm.Controls())
    switch (c->Kind) {
      case TControlKind::Button:
      case TControlKind::Label:
      case TControlKind::TrackBar:
      case TControlKind::CheckRadioBox:
      case TControlKind::ListBox: c->Cursor = Mode; break;
      default: break;
    }
}

void Repaint() {
  // Without this flag PresentScene would show just the damaged blocks, or nothing when there are
  // none.
  LoopState.FullPresent = true;
  PresentScene();
}

}  // namespace

void InstallMainHooks() {
  MainHooks = TMainHooks{};
  TMainHooks& h = MainHooks;
  h.RenderBoardToScene = RenderBoardToScene;
  h.RedrawDirtyTiles = RedrawDirtyTiles;
  h.UpdateStatusDisplay = UpdateStatusDisplay;
  h.UpdateFacePanels = UpdateFacePanels;
  h.DrawButtons = DrawButtons;
  h.DrawBonusPopup = DrawBonusPopup;
  h.DrawShuffleIcons = DrawShuffleIcons;
  h.DrawHintIcons = DrawHintIcons;
  h.DrawModeIcon = DrawModeIcon;
  h.DrawFps = DrawFps;
  h.DrawPauseMessage = DrawPauseMessage;
  h.DrawGameOverMessage = DrawGameOverMessage;
  h.DrawGameOverBanner = DrawGameOverBanner;
  h.DrawPausedBoard = DrawPausedBoard;
  h.ShuffleTransitionTick = ShuffleTransitionTick;
  h.StartFadeTick = StartFadeTick;
  h.RenderBoardSnapshot = RenderBoardSnapshot;
  h.RenderFaceDownSnapshot = RenderFaceDownSnapshot;
  h.DrawBlankPanels = DrawBlankPanels;
  h.BuildMenuScreen = BuildMenuScreen;
  h.ShowMenuPanel = ShowMenuPanel;
  h.PanelHandleEvent = PanelHandleEvent;
  h.PanelOverlay = PanelOverlay;
  h.GetLabel1Caption = [] { return MenuForm.Label1.Caption; };
  h.SetLabel1Caption = [](const std::string& C) { MenuForm.Label1.Caption = C; };
  h.Button1Tag = [] { return MenuForm.Button1.Tag; };
  h.Button1Click = Button1EnterKey;
  h.MenuScreenLeft = MenuScreenLeft;
  h.ApplyMenuFont = ApplyMenuFontToControls;
  h.SetControlsCursor = SetControlsCursor;
  h.AssignMenuHandlers = [] {
    MenuScreensHost.QuitGame = QuitGame;
    MenuScreensHost.ToggleMenu = ToggleMenu;
    MenuScreensHost.SetGameCursor = SetGameCursor;
    MenuScreensHost.SwitchSounds = SwitchSounds;
    MenuScreensHost.SetIdle = [](bool On) { MainState.IdleInstalled = On; };
    MenuScreensHost.Repaint = Repaint;
    MenuScreensHost.RedrawPlayScreen = [] { RedrawPlayScreen(GameOverTime == BannerShownTime); };
    InstallMenuHandlers();
  };
  InstallRendererHooks();
  InstallPictureLoaders();
}

}  // namespace q
