// Mapping of SDL key events to Windows-style virtual-key numbers. Letters,
// digits and punctuation follow the key's symbol in the active layout (as
// the virtual keys of a PC keyboard do); the numeric pad follows the
// physical key and the NumLock state: with NumLock on its digits and point
// are the pad's own keys, with it off they are the navigation keys printed
// on them.
#include "emulator/platform/sdl/sdl_keys.h"

namespace {

int numeric_pad_key(SDL_Scancode s, bool num_lock) {
  switch (s) {
    case SDL_SCANCODE_KP_0: return num_lock ? 96 : 45;    // Insert
    case SDL_SCANCODE_KP_1: return num_lock ? 97 : 35;    // End
    case SDL_SCANCODE_KP_2: return num_lock ? 98 : 40;    // Down
    case SDL_SCANCODE_KP_3: return num_lock ? 99 : 34;    // Page Down
    case SDL_SCANCODE_KP_4: return num_lock ? 100 : 37;   // Left
    case SDL_SCANCODE_KP_5: return num_lock ? 101 : 12;   // Clear
    case SDL_SCANCODE_KP_6: return num_lock ? 102 : 39;   // Right
    case SDL_SCANCODE_KP_7: return num_lock ? 103 : 36;   // Home
    case SDL_SCANCODE_KP_8: return num_lock ? 104 : 38;   // Up
    case SDL_SCANCODE_KP_9: return num_lock ? 105 : 33;   // Page Up
    case SDL_SCANCODE_KP_PERIOD: return num_lock ? 110 : 46;  // Delete
    case SDL_SCANCODE_KP_MULTIPLY: return 106;
    case SDL_SCANCODE_KP_PLUS: return 107;
    case SDL_SCANCODE_KP_MINUS: return 109;
    case SDL_SCANCODE_KP_DIVIDE: return 111;
    case SDL_SCANCODE_KP_ENTER: return 13;
    default: return -1;
  }
}

}  // namespace

int sdl_to_virtual_key(const SDL_Keysym& k) {
  int pad = numeric_pad_key(k.scancode, (k.mod & KMOD_NUM) != 0);
  if (pad >= 0) return pad;
  SDL_Keycode c = k.sym;
  if (c >= SDLK_a && c <= SDLK_z) return int('A' + (c - SDLK_a));
  if (c >= SDLK_0 && c <= SDLK_9) return int('0' + (c - SDLK_0));
  if (c >= SDLK_F1 && c <= SDLK_F12) return 112 + int(c - SDLK_F1);
  switch (c) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN: return 13;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL: case SDLK_RCTRL: return 17;
    case SDLK_LALT: case SDLK_RALT: return 18;
    case SDLK_PAUSE: return 19;
    case SDLK_CAPSLOCK: return 20;
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return 32;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_PRINTSCREEN: return 44;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_NUMLOCKCLEAR: return 144;
    case SDLK_SCROLLLOCK: return 145;
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    default: return 0;
  }
}
