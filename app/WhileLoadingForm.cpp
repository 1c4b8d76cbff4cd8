/*
 * Loads, centres, shows and removes the splash picture. FormCreate must run before Show, which
 * does nothing while Picture is empty, and Shown lets Free close only a splash that was put up.
 */
#include "app/WhileLoadingForm.h"

#include "menus/u_GlobalState.h"
#include "platform/Display.h"
#include "platform/FileSys.h"
#include "services/u_ConvJPGBMP.h"
#include "services/u_Encrypt.h"

namespace q {

std::string SplashPictureName(int Lang) {
  const std::string own = "Splash\\Start-l" + std::to_string(Lang) + ".KQG";
  return FileExists(own) ? own : "Splash\\Start.KQG";
}

void SplashPosition(int ScreenW, int ScreenH, int W, int H, int& Left, int& Top) {
  // On an 800 x 600 screen a 350 x 240 picture lands at 225, 180; one 901 wide gets (800 - 901) /
  // 2 = -50.
  Left = (ScreenW - W) / 2;  // C++ division rounds toward zero, as div does
  Top = (ScreenH - H) / 2;
}

void TVeryFirstSplash::FormCreate() {
  const std::string name = SplashPictureName(Language);
  auto stream = LoadScrambledFile(name, sdUnscramble, ScrambleKey);
  ConvJPGToBMP(*stream);
  // The conversion leaves its result in the same stream, so reading restarts at the beginning.
  stream->Position = 0;
  TBitmap32 pic;
  pic.LoadFromStream(*stream);
  Picture = std::move(pic);
  ClientWidth = Picture.Width();
  ClientHeight = Picture.Height();
  IDisplay* d = Display();
  const int sw = d ? d->ScreenWidth() : 0, sh = d ? d->ScreenHeight() : 0;
  SplashPosition(sw, sh, ClientWidth, ClientHeight, Left, Top);
}

void TVeryFirstSplash::Show() {
  IDisplay* d = Display();
  if (!d || Picture.Empty()) return;
  d->ShowSplash(Picture, Left, Top);
  Shown = true;
}

void TVeryFirstSplash::Free() {
  if (!Shown) return;
  // Cleared first, so a repeated Free returns early.
  Shown = false;
  if (IDisplay* d = Display()) d->CloseSplash();
}

}  // namespace q
