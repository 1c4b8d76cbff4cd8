// The loading splash: a borderless window with the splash picture of the
// player's language, centred on the screen, shown while the main form loads.
#pragma once

#include <string>

#include "platform/Bitmap32.h"

namespace q {

class TVeryFirstSplash {
 public:
  // Loads the picture and places the splash (the form's OnCreate).
  void FormCreate();
  // Shows and paints it at once.
  void Show();
  // Removes it from the screen.
  void Free();

  TBitmap32 Picture;
  int ClientWidth = 350, ClientHeight = 240;
  int Left = 0, Top = 0;
  bool Shown = false;
};

// "Splash\Start-l" + Language + ".KQG" when the data folder has it, else
// "Splash\Start.KQG".
std::string SplashPictureName(int Language);
// Where a picture of W x H is placed on a screen of SW x SH: centred, the
// halves rounded toward zero (a picture wider than the screen gets a
// negative position).
void SplashPosition(int ScreenW, int ScreenH, int W, int H, int& Left, int& Top);

}  // namespace q
