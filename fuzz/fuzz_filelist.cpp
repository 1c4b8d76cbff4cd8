// The installation check: FILELIST.TXT of the data folder, read scrambled.
#include "app/u_CheckSystem2D.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qf::Init();
  static bool once = [] {
    // A few files the lists can name, in other letter cases too.
    qf::WritePlain("LAYOUTS/Traditional.lyb", reinterpret_cast<const std::uint8_t*>("x"), 1);
    qf::WritePlain("Menu/1-L0.txt", reinterpret_cast<const std::uint8_t*>("x"), 1);
    qf::WritePlain("Sounds/Default_Button.KQV", reinterpret_cast<const std::uint8_t*>("x"), 1);
    return true;
  }();
  (void)once;
  qf::WriteScrambled("FILELIST.TXT", data, size);
  try {
    (void)q::CheckFileList();
  } catch (const q::EGameError&) {
    // A documented error is an answer too (the check itself should not raise).
  }
  return 0;
}
