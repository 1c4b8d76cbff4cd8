// Presenting the scene under SDL's dummy video driver (the window surface is
// plain memory there, so this is the layer's own cost): a whole frame 1:1, one
// tile-sized dirty rectangle, the menu panel blended over the scene, and the
// full-screen stretch to 1024 x 768 done by the layer's table stretch and by
// SDL_SoftStretchLinear. Each is reported against a plain copy of the bytes
// it writes.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "bench/BenchSupport.h"
#include "platform/SdlDisplay.h"

namespace {

q::TBitmap32 Scene() {
  q::TBitmap32 b(800, 600);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) b.SetPixel(x, y, q::Color32(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 90));
  return b;
}

struct TDummyVideo {
  TDummyVideo() { ::setenv("SDL_VIDEODRIVER", "dummy", 1); }
};

void BM_PresentWholeFrame(benchmark::State& state) {
  TDummyVideo v;
  q::TSdlDisplay d;
  d.CreateMainWindow("Quillory", 800, 600);
  d.ShowMainWindow();
  const q::TBitmap32 scene = Scene();
  qb::RunAgainstPlainCopy(state, 800u * 600u * 4u, [&] { d.Present(scene, {}, {}); });
}
BENCHMARK(BM_PresentWholeFrame);

void BM_PresentOneTile(benchmark::State& state) {
  TDummyVideo v;
  q::TSdlDisplay d;
  d.CreateMainWindow("Quillory", 800, 600);
  d.ShowMainWindow();
  const q::TBitmap32 scene = Scene();
  d.Present(scene, {}, {});
  const std::vector<q::TRectI> dirty{{300, 200, 340, 250}};
  qb::RunAgainstPlainCopy(state, 40u * 50u * 4u, [&] { d.Present(scene, {}, dirty); });
}
BENCHMARK(BM_PresentOneTile);

void BM_PresentWithMenuPanel(benchmark::State& state) {
  TDummyVideo v;
  q::TSdlDisplay d;
  d.CreateMainWindow("Quillory", 800, 600);
  d.ShowMainWindow();
  const q::TBitmap32 scene = Scene();
  q::TBitmap32 panel(500, 400);
  panel.Clear(q::Color32(40, 30, 60, 255));
  for (int y = 0; y < 400; ++y) panel.SetPixel(0, y, q::Color32(0, 0, 0, 128));  // a soft edge
  qb::RunAgainstPlainCopy(state, 800u * 600u * 4u, [&] { d.Present(scene, q::TOverlay{&panel, 150, 100}, {}); });
}
BENCHMARK(BM_PresentWithMenuPanel);

void BM_StretchTable1024(benchmark::State& state) {
  const q::TBitmap32 scene = Scene();
  const q::TRectI view = q::SceneViewRect(800, 600, 1024, 768);
  q::TSceneStretch st;
  st.Setup(800, 600, view);
  std::vector<std::uint32_t> out(1024u * 768u);
  qb::RunAgainstPlainCopy(state, 1024u * 768u * 4u, [&] {
    st.Run(scene, view, out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  });
}
BENCHMARK(BM_StretchTable1024);

void BM_StretchSdlLinear1024(benchmark::State& state) {
  q::TBitmap32 scene = Scene();
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(scene.Bits(), 800, 600, 32, 800 * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Rect dr{0, 0, 1024, 768};
  qb::RunAgainstPlainCopy(state, 1024u * 768u * 4u, [&] {
    SDL_SoftStretchLinear(src, nullptr, dst, &dr);
    benchmark::DoNotOptimize(dst->pixels);
  });
  SDL_FreeSurface(dst);
  SDL_FreeSurface(src);
}
BENCHMARK(BM_StretchSdlLinear1024);

void BM_StretchTable1920x1080(benchmark::State& state) {
  const q::TBitmap32 scene = Scene();
  const q::TRectI view = q::SceneViewRect(800, 600, 1920, 1080);
  q::TSceneStretch st;
  st.Setup(800, 600, view);
  std::vector<std::uint32_t> out(1920u * 1080u);
  qb::RunAgainstPlainCopy(state, static_cast<std::size_t>(view.Width()) * 1080u * 4u, [&] {
    st.Run(scene, view, out.data(), 1920);
    benchmark::DoNotOptimize(out.data());
  });
}
BENCHMARK(BM_StretchTable1920x1080);

}  // namespace
