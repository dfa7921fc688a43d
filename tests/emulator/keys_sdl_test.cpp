// PC keys of the SDL back end as virtual-key numbers.
#include <gtest/gtest.h>

#ifdef ZELK_WITH_SDL
#include "emulator/platform/sdl/sdl_keys.h"

namespace {

// Builds the key record by hand, so no window or event loop is needed. Fields not set here stay
// zero.
SDL_Keysym key(SDL_Keycode sym, SDL_Scancode scan = SDL_SCANCODE_UNKNOWN, Uint16 mod = 0) {
  SDL_Keysym k{};
  k.sym = sym;
  k.scancode = scan;
  k.mod = mod;
  return k;
}

// The scancode stays unknown, so the number has to come from the keycode alone. SDL's letter
// keycodes are lower case, so SDLK_a is 97 but must give 65. Left and right Shift, Ctrl and Alt
// share one number each, and a key without a counterpart, here SDLK_MENU, gives 0.
TEST(SdlKeys, MainKeys) {
  struct {
    SDL_Keycode sym;
    int vk;
  } rows[] = {
      {SDLK_a, 65},        {SDLK_z, 90},         {SDLK_0, 48},          {SDLK_9, 57},
      {SDLK_F1, 112},      {SDLK_F10, 121},      {SDLK_F11, 122},       {SDLK_F12, 123},
      {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},        {SDLK_RETURN, 13},     {SDLK_ESCAPE, 27},
      {SDLK_SPACE, 32},    {SDLK_PAGEUP, 33},    {SDLK_PAGEDOWN, 34},   {SDLK_END, 35},
      {SDLK_HOME, 36},     {SDLK_LEFT, 37},      {SDLK_UP, 38},         {SDLK_RIGHT, 39},
      {SDLK_DOWN, 40},     {SDLK_PRINTSCREEN, 44}, {SDLK_INSERT, 45},   {SDLK_DELETE, 46},
      {SDLK_LSHIFT, 16},   {SDLK_RSHIFT, 16},    {SDLK_LCTRL, 17},      {SDLK_RCTRL, 17},
      {SDLK_LALT, 18},     {SDLK_RALT, 18},      {SDLK_SEMICOLON, 186}, {SDLK_EQUALS, 187},
      {SDLK_COMMA, 188},   {SDLK_MINUS, 189},    {SDLK_PERIOD, 190},    {SDLK_SLASH, 191},
      {SDLK_BACKQUOTE, 192}, {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220}, {SDLK_RIGHTBRACKET, 221},
      {SDLK_QUOTE, 222},   {SDLK_MENU, 0},
  };
  for (auto& r : rows) EXPECT_EQ(sdl_to_virtual_key(key(r.sym)), r.vk) << SDL_GetKeyName(r.sym);
}

// With Num Lock on, a digit key gives 96 plus the digit; with it off, the number of the navigation
// key printed on it, so KP_7 is 103 or 36, the same 36 as SDLK_HOME. The operators and Enter
// ignore Num Lock.
TEST(SdlKeys, NumericPadFollowsNumLock) {
  struct {
    SDL_Scancode scan;
    int with_num_lock, without;
  } rows[] = {
      {SDL_SCANCODE_KP_0, 96, 45},  {SDL_SCANCODE_KP_1, 97, 35},  {SDL_SCANCODE_KP_2, 98, 40},
      {SDL_SCANCODE_KP_3, 99, 34},  {SDL_SCANCODE_KP_4, 100, 37}, {SDL_SCANCODE_KP_5, 101, 12},
      {SDL_SCANCODE_KP_6, 102, 39}, {SDL_SCANCODE_KP_7, 103, 36}, {SDL_SCANCODE_KP_8, 104, 38},
      {SDL_SCANCODE_KP_9, 105, 33}, {SDL_SCANCODE_KP_PERIOD, 110, 46},
      {SDL_SCANCODE_KP_MULTIPLY, 106, 106}, {SDL_SCANCODE_KP_PLUS, 107, 107},
      {SDL_SCANCODE_KP_MINUS, 109, 109}, {SDL_SCANCODE_KP_DIVIDE, 111, 111},
      {SDL_SCANCODE_KP_ENTER, 13, 13},
  };
  for (auto& r : rows) {
    // The keycode is unknown on purpose: only the scancode tells the pad's keys apart here.
    EXPECT_EQ(sdl_to_virtual_key(key(SDLK_UNKNOWN, r.scan, KMOD_NUM)), r.with_num_lock) << r.scan;
    EXPECT_EQ(sdl_to_virtual_key(key(SDLK_UNKNOWN, r.scan, 0)), r.without) << r.scan;
  }
}

}  // namespace
#endif
