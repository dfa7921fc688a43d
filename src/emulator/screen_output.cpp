// Emulated screen output: the palette, the window bitmap, the rectangle copy
// to the window and the snapshot file. show_screen_rect runs on the CNC
// thread; the platform layer does the actual window update on the UI thread.
#include "emulator/screen_output.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "emulator/platform/platform.h"
#include "emulator/run_stats.h"
#include "emulator/screen_output_640.h"

// Keeps the picture as one palette index per pixel and carries it to the window and to BMP files.
// create_frame_buffers builds the palette and a white picture and hands both to the platform
// layer, so it has to run before anything is shown or saved. Drawing code changes
// frame_buffer_shadow, then show_screen_rect clips, counts and presents the changed part. A
// snapshot reads the same buffer, so it holds what was drawn even if not yet presented.
alignas(16) uint8_t frame_buffer_shadow[screen_bitmap_width * screen_bitmap_rows];
uint32_t screen_palette_argb[256];
std::mutex screen_mutex;
int32_t screen_rect_assertions;
uint8_t host_text_chars[7040];
uint8_t host_text_attrs[7040];

void create_frame_buffers() {
  // Multiplying before dividing keeps both ends exact: red level 3 gives 3 * 255 / 7 = 109, blue
  // level 2 gives 170, and index 255 is full white.
  for (int i = 0; i < 256; ++i) {
    uint32_t r = (i & 7) * 255 / 7;
    uint32_t g = ((i >> 3) & 7) * 255 / 7;
    uint32_t b = ((i >> 6) & 3) * 255 / 3;
    screen_palette_argb[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
  }
  std::memset(frame_buffer_shadow, 255, screen_bitmap_width * visible_rows);
  // Takes screen_mutex, which is not recursive, so the caller must not hold it.
  create_host_bitmaps_640();
  platform::set_window_pixels(platform::window_id::main, frame_buffer_shadow, screen_bitmap_width,
                              screen_bitmap_width, visible_rows, screen_palette_argb);
}

// A failed rectangle check names the check, as a debug assertion would.
static void report_rect_check(int line, int x, int y, int w, int h) {
  ++screen_rect_assertions;
  std::fprintf(stderr, "zelk4win: screen rectangle check %d failed for (%d, %d, %d, %d)\n", line, x, y,
               w, h);
}

void show_screen_rect(int16_t x, int16_t y, int16_t w, int16_t h) {
  // The sums are made in int, so x + w cannot wrap. One rectangle can fail several checks and is
  // counted for each.
  if (x < 0) report_rect_check(1, x, y, w, h);
  if (y < 0) report_rect_check(2, x, y, w, h);
  if (x + w > screen_bitmap_width) report_rect_check(3, x, y, w, h);
  if (y + h > visible_rows) report_rect_check(4, x, y, w, h);
  int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  int x1 = x + w > screen_bitmap_width ? screen_bitmap_width : x + w;
  int y1 = y + h > visible_rows ? visible_rows : y + h;
  // x = -10 with w = 50 leaves columns 0..39; a rectangle wholly outside or without a positive
  // size ends here uncounted.
  if (x1 <= x0 || y1 <= y0) return;
  screen_drawn_pixels.fetch_add(uint64_t(x1 - x0) * uint64_t(y1 - y0), std::memory_order_relaxed);
  platform::present_rect(platform::window_id::main, x0, y0, x1 - x0, y1 - y0);
}

void blit_to_window(int x, int y, int w, int h) {
  platform::present_rect(platform::window_id::main, x, y, w, h);
}

static void put_u16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
static void put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

bool write_screen_bmp(const char* path) {
  // File header (14), info header (40), palette (256 x 4), then rows bottom-up.
  uint8_t head[1078] = {};
  head[0] = 'B';
  head[1] = 'M';
  put_u32(head + 2, snapshot_file_size);
  put_u32(head + 10, 1078);
  put_u32(head + 14, 40);
  put_u32(head + 18, screen_bitmap_width);
  // A positive height means rows stored bottom-up; rows of 1024 bytes are a multiple of four and
  // need no padding.
  put_u32(head + 22, visible_rows);
  put_u16(head + 26, 1);
  put_u16(head + 28, 8);
  put_u32(head + 34, screen_bitmap_width * visible_rows);
  put_u32(head + 46, 256);
  for (int i = 0; i < 256; ++i) {
    uint32_t c = screen_palette_argb[i];
    uint8_t* e = head + 54 + 4 * i;
    e[0] = uint8_t(c);        // blue
    e[1] = uint8_t(c >> 8);   // green
    e[2] = uint8_t(c >> 16);  // red
  }
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(head, 1, sizeof head, f) == sizeof head;
  for (int row = visible_rows - 1; ok && row >= 0; --row)
    ok = std::fwrite(frame_buffer_shadow + row * screen_bitmap_width, 1, screen_bitmap_width, f) ==
         size_t(screen_bitmap_width);
  // fclose stands first so that the file is closed after a failed write too; buffered data may
  // fail as late as this.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

std::string next_snapshot_name() {
  char name[64];
  for (int n = 0; n < 10000; ++n) {
    std::snprintf(name, sizeof name, "snapshots/SNAP%04d.bmp", n);
    struct stat st;
    if (stat(name, &st) != 0) return name;
  }
  return "snapshots/SNAP9999.bmp";
}

void save_screen_snapshot(int, int, int, int) {
  mkdir("snapshots", 0777);
  std::string chosen;
  if (!platform::prompt_save_name(next_snapshot_name(), &chosen)) return;
  if (!write_screen_bmp(chosen.c_str()))
    platform::message_box("Could not write the snapshot file", "Error", platform::box_icon::error);
}

int16_t get_pixel_colour_640(int x, int y) {
  // Outside the picture the answer is 0, the same as black. Inside, byte 250 (blue 3, green 7, red
  // 2) gives 3, as a partial red level counts as off.
  if (x < 0 || y < 0 || x >= screen_bitmap_width || y >= visible_rows) return 0;
  uint8_t p = frame_buffer_shadow[y * screen_bitmap_width + x];
  int16_t code = 0;
  if (p > 191) code |= 1;
  if ((p & 0x38) == 0x38) code |= 2;
  if ((p & 0x07) == 0x07) code |= 4;
  return code;
}
