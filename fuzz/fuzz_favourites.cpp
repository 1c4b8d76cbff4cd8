// The favourites file (FavList.lst in the per-user folder) read by the
// start-up's own reader, shown on the layout screen and every entry clicked, over the
// shipped data folder (read only). An input counts as reaching the reader when
// a name of it is listed on the layout screen.
#include <cstdlib>
#include <filesystem>

#include "app/MainUnit.h"
#include "fuzz/FuzzSupport.h"
#include "game/GeometryRecord.h"
#include "game/u_MahJongg.h"
#include "game/u_MahJonggFiles.h"
#include "game/u_MahJonggPictures.h"
#include "menus/u_Global.h"
#include "menus/u_GlobalMenu.h"
#include "menus/u_GlobalScreens.h"
#include "menus/u_GlobalState.h"
#include "menus/widgets/MenuPanel.h"
#include "platform/Errors.h"
#include "platform/FileSys.h"
#include "platform/Report.h"
#include "render/u_Graphix.h"
#include "services/u_Encrypt.h"

using namespace q;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qf::Init();
  static const std::string user = qf::ScratchDir() + "/user/";
  static bool once = [] {
    std::filesystem::create_directories(user + "HISCORE");
    std::filesystem::current_path(qf::DataDir());
    UserFolder = user;
    InitGameDefaults();
    InitGraphics();
    BuildAssetLists();
    LoadTileSet("MahJongg");
    LoadBoard("Purple");
    LoadLayout("Traditional");
    InstallMenuHandlers();
    MenuScreensHost = TMenuScreensHost{};
    MenuScreensHost.QuitGame = [] {};
    MenuScreensHost.ToggleMenu = [](bool) {};
    MenuScreensHost.SetGameCursor = [](std::uint8_t) {};
    MenuScreensHost.SwitchSounds = [](bool) {};
    MenuScreensHost.SetIdle = [](bool) {};
    return true;
  }();
  (void)once;
  ClearReportedProblems();
  {
    // Written scrambled under its real name, as the game reads it.
    TMemoryStream s(std::vector<std::uint8_t>(data, data + size));
    ScrambleStream(s, sdScramble, FileScrambleKey(user + "FavList.lst", ScrambleKey));
    qf::WritePlain(user + "FavList.lst", s.Bytes.data(), s.Bytes.size());
  }
  // The start-up's own reading: only names a layout could have are favourites.
  ReadFavourites();
  for (const auto& n : FavList)
    if (n.size() > 255 || !IsPlainAssetName(n)) std::abort();
  // The layout screen with the favourites, each entry clicked.
  MenuScreen = 2;
  MenuOpen = true;
  BuildMenuScreen(2);
  TListBox& fav = MenuForm.ListBox2;
  // The input reached what the target is for when one of its names is listed.
  qf::CountReached(fav.Count() > 0);
  const int n = fav.Count() < 6 ? fav.Count() : 6;
  for (int i = 0; i < n && i < fav.Count(); ++i) {
    fav.SetItemIndex(i);
    MenuListBoxClicked(2, 2);
  }
  if (fav.Count() > 0) {
    fav.SetItemIndex(0);
    EditFavourites(false);
  }
  MenuForm.ListBox1.SetItemIndex(0);
  EditFavourites(true);
  StoreFavourites();
  return 0;
}
