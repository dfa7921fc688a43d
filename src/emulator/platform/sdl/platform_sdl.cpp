// SDL2 back end: the interactive program. SDL is driven only from the UI
// (main) thread; other threads post requests (screen updates, message boxes)
// as SDL user events and, for message boxes, wait for the answer.
//
// Presenting costs the most here, so the window is updated at most once
// per display refresh (about 60 a second), only when a changed rectangle
// holds pixels that differ from what the window already shows, and then
// only those rows are sent to the window system.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "emulator/platform/backend.h"

#if __has_include("emulator/platform/sdl/sdl_keys.h")
#include "emulator/platform/sdl/sdl_keys.h"
#define ZELK_HAVE_SDL_KEYS 1
#endif

namespace platform {
namespace {

// A few keys until the full key map is in: letters, digits, Enter, Esc.
[[maybe_unused]] int basic_virtual_key(const SDL_Keysym& k) {
  SDL_Keycode c = k.sym;
  if (c >= SDLK_a && c <= SDLK_z) return int('A' + (c - SDLK_a));
  if (c >= SDLK_0 && c <= SDLK_9) return int('0' + (c - SDLK_0));
  switch (c) {
    case SDLK_RETURN: return 13;
    case SDLK_ESCAPE: return 27;
    case SDLK_BACKSPACE: return 8;
    case SDLK_SPACE: return 32;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL: case SDLK_RCTRL: return 17;
    case SDLK_LALT: case SDLK_RALT: return 18;
    default: return 0;
  }
}

int virtual_key_of(const SDL_Keysym& k) {
#ifdef ZELK_HAVE_SDL_KEYS
  return sdl_to_virtual_key(k);
#else
  return basic_virtual_key(k);
#endif
}

struct sdl_window {
  SDL_Window* window = nullptr;
  SDL_Surface* source = nullptr;  // the staging pixels as a surface, blitted to the window's
  int width = 0, height = 0;
  const uint8_t* pixels = nullptr;  // 8-bit picture owned by the host
  int stride = 0;
  const uint32_t* palette = nullptr;
  // Pending changed rectangle, coalesced; guarded by dirty_mutex.
  bool dirty = false;
  int dx0 = 0, dy0 = 0, dx1 = 0, dy1 = 0;
  std::vector<uint32_t> staging;  // what the window shows, in window colours
  bool shown = false;             // presented at least once since it was shown or exposed
};

// Shortest time between two presents: one display refresh.
constexpr Uint32 present_interval_ms = 16;

struct box_request {
  const char* text;
  const char* caption;
  box_icon icon;
  bool done = false;
};

struct sdl_backend final : backend {
  host_callbacks cb;
  sdl_window windows[2];
  std::mutex dirty_mutex;
  std::mutex box_mutex;
  std::condition_variable box_cv;
  std::atomic<bool> quitting{false};
  std::atomic<int> quit_status{0};
  std::thread::id ui_thread;
  Uint32 wake_event = 0;
  std::atomic<uint64_t> frames{0};  // window updates

  bool init(const host_callbacks& callbacks) override {
    cb = callbacks;
    ui_thread = std::this_thread::get_id();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window surface is the window system's own shared-memory picture,
    // not one kept by a renderer: no GL (or its software rasteriser threads)
    // for a picture that changes a few rows at a time.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "zelk4win: SDL_Init failed: %s\n", SDL_GetError());
      return false;
    }
    wake_event = SDL_RegisterEvents(1);
    return true;
  }

  sdl_window* find(Uint32 id) {
    for (auto& w : windows)
      if (w.window && SDL_GetWindowID(w.window) == id) return &w;
    return nullptr;
  }
  window_id id_of(const sdl_window* w) const { return w == &windows[0] ? window_id::main : window_id::keypad; }

  bool create_window(window_id which, const char* title, int x, int y, int width, int height) override {
    sdl_window& w = windows[int(which)];
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (which == window_id::keypad) flags |= SDL_WINDOW_UTILITY;
    w.window = SDL_CreateWindow(title, x, y, width, height, flags);
    if (!w.window) {
      std::fprintf(stderr, "zelk4win: cannot create window: %s\n", SDL_GetError());
      return false;
    }
    w.width = width;
    w.height = height;
    w.staging.assign(size_t(width) * height, 0xFFFFFFFFu);
    w.source = SDL_CreateRGBSurfaceWithFormatFrom(w.staging.data(), width, height, 32, width * 4,
                                                  SDL_PIXELFORMAT_ARGB8888);
    if (!w.source) {
      std::fprintf(stderr, "zelk4win: cannot create window surface: %s\n", SDL_GetError());
      return false;
    }
    if (which == window_id::keypad) SDL_SetWindowOpacity(w.window, 0.9f);
    return true;
  }

  void show_window(window_id which) override {
    sdl_window& w = windows[int(which)];
    if (!w.window) return;
    SDL_ShowWindow(w.window);
    redraw_all(w);
  }

  bool get_window_position(window_id which, int* x, int* y) override {
    sdl_window& w = windows[int(which)];
    if (!w.window) return false;
    SDL_GetWindowPosition(w.window, x, y);
    return true;
  }

  void get_desktop_size(int* width, int* height) override {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0) {
      *width = mode.w;
      *height = mode.h;
    } else {
      *width = 1024;
      *height = 768;
    }
  }

  void set_window_pixels(window_id which, const uint8_t* pixels, int stride, int, int,
                         const uint32_t* palette) override {
    std::lock_guard<std::mutex> lock(dirty_mutex);
    sdl_window& w = windows[int(which)];
    w.pixels = pixels;
    w.stride = stride;
    w.palette = palette;
  }

  void wake() {
    SDL_Event e{};
    e.type = wake_event;
    SDL_PushEvent(&e);
  }

  void present_rect(window_id which, int x, int y, int width, int height) override {
    bool was_dirty;
    {
      std::lock_guard<std::mutex> lock(dirty_mutex);
      sdl_window& w = windows[int(which)];
      was_dirty = w.dirty;
      if (!w.dirty) {
        w.dx0 = x, w.dy0 = y, w.dx1 = x + width, w.dy1 = y + height;
        w.dirty = true;
      } else {
        w.dx0 = std::min(w.dx0, x), w.dy0 = std::min(w.dy0, y);
        w.dx1 = std::max(w.dx1, x + width), w.dy1 = std::max(w.dy1, y + height);
      }
    }
    if (!was_dirty) wake();
  }

  bool is_dirty(const sdl_window& w) {
    std::lock_guard<std::mutex> lock(dirty_mutex);
    return w.window && w.dirty;
  }

  // UI thread: copies the pending rectangle through the palette and shows it.
  // Rows whose pixels the window already shows are left out; when none
  // changed nothing is presented.
  void flush(sdl_window& w) {
    if (!w.window) return;
    int x0, y0, x1, y1;
    {
      std::lock_guard<std::mutex> lock(dirty_mutex);
      if (!w.dirty || !w.pixels) return;
      w.dirty = false;
      x0 = std::max(0, w.dx0), y0 = std::max(0, w.dy0);
      x1 = std::min(w.width, w.dx1), y1 = std::min(w.height, w.dy1);
    }
    if (x1 <= x0 || y1 <= y0) return;
    int changed0 = y1, changed1 = y0;  // rows that changed: changed0 .. changed1 - 1
    for (int y = y0; y < y1; ++y) {
      const uint8_t* src = w.pixels + size_t(y) * w.stride;
      uint32_t* dst = w.staging.data() + size_t(y) * w.width;
      bool row_changed = false;
      for (int x = x0; x < x1; ++x) {
        uint32_t c = w.palette[src[x]];
        if (dst[x] != c) {
          dst[x] = c;
          row_changed = true;
        }
      }
      if (row_changed) {
        changed0 = std::min(changed0, y);
        changed1 = y + 1;
      }
    }
    if (w.shown && changed1 <= changed0) return;
    if (!w.shown) changed0 = y0, changed1 = y1;
    // Only the changed rows go to the window system: the window's own
    // surface keeps the rest of the picture between updates.
    SDL_Surface* target = SDL_GetWindowSurface(w.window);
    if (!target) return;
    SDL_Rect r{x0, changed0, x1 - x0, changed1 - changed0};
    SDL_Rect to = r;  // the blit clips its destination rectangle in place
    SDL_BlitSurface(w.source, &r, target, &to);
    SDL_UpdateWindowSurfaceRects(w.window, &r, 1);
    w.shown = true;
    frames.fetch_add(1, std::memory_order_relaxed);
  }

  uint64_t presented_frames() override { return frames.load(std::memory_order_relaxed); }

  // The whole window again (shown or exposed): presented even when no pixel
  // changed, since the window system's copy may be gone.
  void redraw_all(sdl_window& w) {
    {
      std::lock_guard<std::mutex> lock(dirty_mutex);
      w.shown = false;
      w.dirty = true;
      w.dx0 = 0, w.dy0 = 0, w.dx1 = w.width, w.dy1 = w.height;
    }
    flush(w);
  }

  void message_box(const char* text, const char* caption, box_icon icon) override {
    Uint32 flags = icon == box_icon::error         ? SDL_MESSAGEBOX_ERROR
                   : icon == box_icon::information ? SDL_MESSAGEBOX_INFORMATION
                                                   : 0;
    std::fprintf(stderr, "zelk4win: message box [%s] %s\n", caption, text);
    if (std::this_thread::get_id() == ui_thread) {
      SDL_ShowSimpleMessageBox(flags, caption, text, windows[0].window);
      return;
    }
    if (quitting.load()) return;
    box_request req{text, caption, icon};
    SDL_Event e{};
    e.type = wake_event;
    e.user.data1 = &req;
    SDL_PushEvent(&e);
    std::unique_lock<std::mutex> lock(box_mutex);
    box_cv.wait(lock, [&] { return req.done || quitting.load(); });
  }

  void answer_box(box_request* req) {
    Uint32 flags = req->icon == box_icon::error         ? SDL_MESSAGEBOX_ERROR
                   : req->icon == box_icon::information ? SDL_MESSAGEBOX_INFORMATION
                                                        : 0;
    SDL_ShowSimpleMessageBox(flags, req->caption, req->text, windows[0].window);
    std::lock_guard<std::mutex> lock(box_mutex);
    req->done = true;
    box_cv.notify_all();
  }

  void quit(int status) override {
    if (status) quit_status.store(status);
    quitting.store(true);
    {
      std::lock_guard<std::mutex> lock(box_mutex);
      box_cv.notify_all();
    }
    wake();
  }

  // Sleeps until an event comes (a changed rectangle posts one); a change
  // is presented once the refresh interval since the last present is over.
  int run_event_loop() override {
    Uint32 last_present = SDL_GetTicks() - present_interval_ms;
    while (!quitting.load()) {
      int timeout = 250;
      if (is_dirty(windows[0]) || is_dirty(windows[1])) {
        Uint32 since = SDL_GetTicks() - last_present;
        timeout = since >= present_interval_ms ? 0 : int(present_interval_ms - since);
      }
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, timeout)) {
        do {
          handle(e);
        } while (SDL_PollEvent(&e));
      }
      if (SDL_GetTicks() - last_present < present_interval_ms) continue;
      uint64_t before = frames.load(std::memory_order_relaxed);
      flush(windows[0]);
      flush(windows[1]);
      if (frames.load(std::memory_order_relaxed) != before) last_present = SDL_GetTicks();
    }
    return quit_status.load();
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        if (cb.on_close) cb.on_close();
        quitting.store(true);
        break;
      case SDL_WINDOWEVENT: {
        sdl_window* w = find(e.window.windowID);
        if (!w) break;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE && w == &windows[0]) {
          if (cb.on_close) cb.on_close();
          quitting.store(true);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          if (cb.on_focus_lost) cb.on_focus_lost();
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          redraw_all(*w);
        }
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        int vk = virtual_key_of(e.key.keysym);
        if (!vk || !cb.on_key) break;
        bool alt = (SDL_GetModState() & KMOD_ALT) != 0 || vk == 18;
        bool down = e.type == SDL_KEYDOWN;
        key_message m = alt ? (down ? key_message::sys_key_down : key_message::sys_key_up)
                            : (down ? key_message::key_down : key_message::key_up);
        cb.on_key(m, vk);
        break;
      }
      case SDL_MOUSEBUTTONDOWN: {
        sdl_window* w = find(e.button.windowID);
        if (!w || !cb.on_mouse_down) break;
        mouse_button b = e.button.button == SDL_BUTTON_RIGHT  ? mouse_button::right
                         : e.button.button == SDL_BUTTON_LEFT ? mouse_button::left
                                                              : mouse_button::middle;
        cb.on_mouse_down(id_of(w), b, e.button.x, e.button.y);
        break;
      }
      case SDL_MOUSEMOTION: {
        sdl_window* w = find(e.motion.windowID);
        if (w && cb.on_mouse_move) cb.on_mouse_move(id_of(w), e.motion.x, e.motion.y);
        break;
      }
      case SDL_MOUSEWHEEL:
        if (cb.on_wheel && e.wheel.y) cb.on_wheel(e.wheel.y > 0 ? 120 : -120);
        break;
      default:
        if (e.type == wake_event && e.user.data1) answer_box(static_cast<box_request*>(e.user.data1));
        break;
    }
  }

  void shutdown() override {
    for (auto& w : windows) {
      if (w.source) SDL_FreeSurface(w.source);
      if (w.window) SDL_DestroyWindow(w.window);
      w = sdl_window{};
    }
    SDL_Quit();
  }
};

}  // namespace

backend* make_sdl_backend() { return new sdl_backend; }

}  // namespace platform
