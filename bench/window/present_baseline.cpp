// The baseline of the window's host CPU: a minimal SDL2 program that shows a
// streaming 320 x 200 texture scaled into a window of the same size as the
// demo's, 70 frames a second, the way SDL's documentation shows it (the
// default renderer, SDL_LockTexture, SDL_RenderClear, SDL_RenderCopy to the
// whole window, SDL_RenderPresent). Each frame changes every pixel.
//
//   present_baseline WIDTH HEIGHT SECONDS

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: present_baseline WIDTH HEIGHT SECONDS\n");
    return 2;
  }
  const int width = std::atoi(argv[1]), height = std::atoi(argv[2]), seconds = std::atoi(argv[3]);
  if (width <= 0 || height <= 0 || seconds <= 0) {
    std::fprintf(stderr, "present_baseline: bad size or time\n");
    return 2;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "present_baseline: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200) : nullptr;
  if (!texture) {
    std::fprintf(stderr, "present_baseline: %s\n", SDL_GetError());
    return 1;
  }
  SDL_RendererInfo info;
  SDL_GetRendererInfo(renderer, &info);
  std::printf("renderer %s\n", info.name);
  std::fflush(stdout);

  const uint64_t frequency = SDL_GetPerformanceFrequency();
  const uint64_t start = SDL_GetPerformanceCounter();
  for (uint64_t frame = 0;; ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_QUIT) return 0;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
      for (int y = 0; y < 200; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < 320; ++x) row[x] = static_cast<uint32_t>((x + frame) * 0x010203u ^ (y << 8));
      }
      SDL_UnlockTexture(texture);
    }
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    // 70 frames a second, the next one due at its own moment.
    const uint64_t due = start + (frame + 1) * frequency / 70;
    const uint64_t now = SDL_GetPerformanceCounter();
    if (now - start >= static_cast<uint64_t>(seconds) * frequency) break;
    if (due > now) SDL_Delay(static_cast<uint32_t>((due - now) * 1000 / frequency));
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
