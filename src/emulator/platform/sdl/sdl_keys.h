// PC keys of the SDL back end as Windows-style virtual-key numbers, the
// numbers the host's key tables are written in. Called on the UI thread by
// the SDL event loop.
#pragma once
#include <SDL.h>

// Virtual-key number of an SDL key (letters 65-90, digits 48-57, numeric pad
// 96-111 with NumLock on and the navigation keys with it off, F1-F12
// 112-123, navigation, punctuation 186-192 and 219-222, Shift 16, Ctrl 17,
// Alt 18); 0 for a key that has none.
int sdl_to_virtual_key(const SDL_Keysym& k);
