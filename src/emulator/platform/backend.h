// The interface each platform back end implements (SDL2, headless). The
// common part of the platform layer (options, settings store, clocks) stays
// in platform_common.cpp and forwards the rest here.
#pragma once
#include <string>

#include "emulator/platform/platform.h"

namespace platform {

struct backend {
  virtual ~backend() = default;
  virtual bool init(const host_callbacks& callbacks) = 0;
  virtual bool create_window(window_id w, const char* title, int x, int y, int width, int height) = 0;
  virtual void show_window(window_id w) = 0;
  virtual bool get_window_position(window_id w, int* x, int* y) = 0;
  virtual void get_desktop_size(int* width, int* height) = 0;
  virtual int run_event_loop() = 0;
  virtual void quit(int status) = 0;
  virtual void shutdown() = 0;
  virtual void set_window_pixels(window_id w, const uint8_t* pixels, int stride, int width, int height,
                                 const uint32_t* palette_argb) = 0;
  virtual void present_rect(window_id w, int x, int y, int width, int height) = 0;
  virtual uint64_t presented_frames() = 0;
  virtual void message_box(const char* text, const char* caption, box_icon icon) = 0;
  // No file dialog in either back end: the snapshot takes the suggested name,
  // said on standard error.
  virtual bool prompt_save_name(const std::string& suggested, std::string* chosen);
};

backend* make_headless_backend();
backend* make_sdl_backend();  // null when built without SDL
// Runs one key-script line on a back end made by make_headless_backend (the
// script runner's own step); false with the error text when the line fails.
bool run_headless_script_line(backend* headless, const std::string& line, std::string* error);

// Virtual clock control for the headless script driver.
bool clock_is_virtual();
// True on a thread registered on the virtual clock while the clock is held:
// its sleep hook then runs before every look of the script driver at what
// the threads drew, so work owed to the picture can wait for the hook.
bool sleep_hook_before_every_look();
// The script driver says that it will not look at the pixels again (no
// snapshot, statistics or PrintScreen is left in its script). True on a
// thread registered on the held virtual clock once it has said so: the
// thread's sleep hook then need not paint what it kept back, since nothing
// will ever see those pixels unless something drawn later reads them first.
void set_pixels_unwatched();
bool pixels_unwatched();
// Moves virtual time forward by ms, letting every registered thread run
// until it sleeps again before each step. Returns false when some thread did
// not settle within the real-time grace period (time moved on anyway).
bool advance_virtual_clock(uint64_t ms);

}  // namespace platform
