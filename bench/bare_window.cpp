// The least a window program does: opens a window with the game's choice of renderer, clears and
// presents it N times (with one line of text drawn by SDL_ttf when asked) and exits. The yardstick
// tools/measure.py holds the game against. Prints one JSON line: CPU seconds per frame and peak memory.
//
// usage: gsd_bare_window WIDTH HEIGHT FRAMES [--text FONT.ttf]
#include <SDL.h>
#include <SDL_ttf.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long PeakKib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT FRAMES [--text FONT.ttf]\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]), frames = std::atoi(argv[3]);
    const char* font = argc >= 6 && std::strcmp(argv[4], "--text") == 0 ? argv[5] : nullptr;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) return 1;
    SDL_Texture* text = nullptr;
    if (font && TTF_Init() == 0) {
        if (TTF_Font* face = TTF_OpenFont(font, 32)) {
            SDL_Surface* line = TTF_RenderUTF8_Blended(face, "Grid Strike Duels", SDL_Color{255, 255, 255, 255});
            text = SDL_CreateTextureFromSurface(renderer, line);
            SDL_FreeSurface(line);
            TTF_CloseFont(face);
        }
    }
    const double start = CpuSeconds();
    for (int frame = 0; frame < frames; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        if (text) {
            const SDL_Rect at{10, 10, 0, 0};
            SDL_Rect size = at;
            SDL_QueryTexture(text, nullptr, nullptr, &size.w, &size.h);
            SDL_RenderCopy(renderer, text, nullptr, &size);
        }
        SDL_RenderPresent(renderer);
    }
    const double perFrame = frames > 0 ? (CpuSeconds() - start) / frames : 0.0;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    std::printf("{\"cpu_per_frame\":%.6f,\"peak_kib\":%ld,\"renderer\":\"%s\"}\n", perFrame, PeakKib(), info.name);
    std::fflush(stdout);
    if (text) SDL_DestroyTexture(text);
    if (font) TTF_Quit();
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
