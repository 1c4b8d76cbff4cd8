// The yardstick of the start-up benchmark: a plain SDL program that opens an
// 800 x 600 window, shows one frame through the window surface (no GL
// renderer) and waits until SIGTERM/SIGINT (or the window's close button), or
// until the number of milliseconds given as its argument has passed.
#include <SDL.h>

#include <cstdlib>
#include <cstdint>

int main(int argc, char** argv) {
  const long limitMs = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    SDL_Log("SDL_Init: %s", SDL_GetError());
    return 1;
  }
  SDL_Window* w = SDL_CreateWindow("plain_window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, 0);
  if (w == nullptr) {
    SDL_Log("SDL_CreateWindow: %s", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_Surface* s = SDL_GetWindowSurface(w);
  if (s != nullptr) {
    // One frame: a purple gradient (never black, so the frame can be seen).
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
      auto* row = reinterpret_cast<std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
      for (int x = 0; x < s->w; ++x) {
        const Uint32 p = SDL_MapRGB(s->format, static_cast<Uint8>(60 + x * 100 / 800),
                                    static_cast<Uint8>(30 + y * 40 / 600), 120);
        SDL_memcpy(row + x * s->format->BytesPerPixel, &p, s->format->BytesPerPixel);
      }
    }
    SDL_UnlockSurface(s);
    SDL_UpdateWindowSurface(w);
  }
  const Uint64 end = limitMs > 0 ? SDL_GetTicks64() + static_cast<Uint64>(limitMs) : 0;
  bool running = true;
  while (running) {
    int wait = 1000;
    if (end != 0) {
      const Uint64 now = SDL_GetTicks64();
      if (now >= end) break;
      wait = static_cast<int>(end - now);
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, wait) == 1) {
      if (e.type == SDL_QUIT) running = false;
      if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) SDL_UpdateWindowSurface(w);
    }
  }
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
