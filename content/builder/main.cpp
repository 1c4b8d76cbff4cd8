// quillory-content SOURCE_DIR DATA_DIR: builds the data folder from the
// sources in content/.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "content/builder/Builder.h"
#include "services/u_Encrypt.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE_DIR DATA_DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path source = argv[1];
  const std::filesystem::path out = argv[2];
  // Build into a fresh folder beside the target, then put it in place, so a
  // failed build never leaves a half-written data folder behind.
  const std::filesystem::path work = out.string() + ".new";
  std::error_code ec;
  std::filesystem::remove_all(work, ec);
  std::filesystem::create_directories(work);

  qc::TBuildContext ctx(source, work, q::BuildScrambleKey);
  try {
    qc::BuildLayouts(ctx);
    qc::BuildSounds(ctx);
    qc::BuildPictures(ctx);
    qc::BuildTexts(ctx);
    qc::BuildResources(ctx);
    qc::BuildMenuArt(ctx);
    qc::BuildMenus(ctx);
  } catch (const std::exception& e) {
    ctx.Fail(e.what());
  }
  if (ctx.Failed()) {
    std::filesystem::remove_all(work, ec);
    return 1;
  }
  ctx.WriteFileList();
  std::filesystem::remove_all(out, ec);
  std::filesystem::rename(work, out);
  std::printf("content: %zu files written to %s\n", ctx.Shipped().size() + 1, out.string().c_str());
  return 0;
}

// fontconfig keeps its font cache for the life of the process; under the
// leak checker of the test build that is not a leak of the builder's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
