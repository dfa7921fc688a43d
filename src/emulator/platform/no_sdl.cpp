// Builds without the SDL2 back end offer only the headless one.
#ifndef ZELK_WITH_SDL
#include "emulator/platform/backend.h"
namespace platform {
backend* make_sdl_backend() { return nullptr; }
}  // namespace platform
#endif
