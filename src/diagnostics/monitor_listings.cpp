// What the on-line monitor sends beyond one-line replies: the run-length
// screen dump, the text trace records of the screen text dump, the command
// block queue listing and the block trace.
#include <cstring>

#include "diagnostics/online_monitor.h"
#include "diagnostics/queue_subpage.h"
#include "diagnostics/text_trace.h"
#include "emulator/host.h"
#include "emulator/tick_count.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/motion_queue.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/frame_buffer_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/rs232.h"
#include "transfer/transfer_frame.h"
#include "transfer/disk_transfer.h"

namespace {

// --- screen dump ---

// Letter of a 3-3-2 palette byte in the default dump; other bytes stand for themselves.
char palette_letter(uint8_t p) {
  switch (p) {
    case 0: return 'B';
    case 7: return 'R';
    case 56: return 'G';
    case 63: return 'Y';
    case 192: return 'A';
    case 199: return 'M';
    case 248: return 'C';
    case 255: return 'W';
    default: return char(p);
  }
}

// "%c%d" or "%X:%d": a run's value and first column.
void send_run_start(uint8_t p, int32_t column, bool region) {
  char text[24];
  if (region) format_string(text, "%X:%d", uint32_t(p), column);
  else format_string(text, "%c%d", palette_letter(p), column);
  send_text_rs232(text);
}

void send_run_length(int32_t length) {
  char text[16];
  format_string(text, "-%d", length);
  send_text_rs232(text);
}

// --- text trace ---

void send_hex_byte(uint8_t b) {
  char text[4];
  format_string(text, "%02x", uint32_t(b));
  send_text_rs232(text);
}

// The three lines before a traced text: colours, font name, height and place.
void send_trace_head(uint8_t set_colour, uint8_t clear_colour, const char* font_name, int16_t height, int16_t y,
                     int16_t x) {
  char line[48];
  format_string(line, "<%x %x", uint32_t(set_colour), uint32_t(clear_colour));
  write_line_rs232(line);
  char name[33];
  std::strncpy(name, font_name ? font_name : "", 32);
  name[32] = 0;
  write_line_rs232(name);
  format_string(line, "%x %x %x", uint32_t(uint16_t(height)), uint32_t(uint16_t(y)), uint32_t(uint16_t(x)));
  write_line_rs232(line);
}

// --- queue listing ---

int16_t (*const queue_line_writers[2])(const char*) = {write_disk_line, write_line_rs232};

constexpr char queue_header[] =
    "inx OP_m   X_m       X_tg   Y_m       Y_tg   Z_m       Z_tg  M_fl      M_tg "
    "  A_m      A_tg   B_m      B_tg     F_tg     T_tg     I_tg     J_tg       R_tg "
#if ZELK_MILL
    "       Cos        Sin       MaxF          FLG "
#else
    "       Cos        Sin        SpD       XSta       CSta          FLG "
#endif
    "  C_m       C_tg   U_m       U_tg   W_m       W_tg   V_m       V_tg ";

constexpr int16_t axis_c = 5, axis_u = 6, axis_v = 7, axis_w = 8;

bool is_letter(int16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// One slot line of the listing.
void format_queue_slot(char* line, size_t size, int16_t slot) {
  const motion_block_rec& b = motion_queue[slot];
  int32_t n = format_string_n(line, size, "%3d %4d %5d %10ld %5d %10ld %5d %10ld ", slot, b.code, b.kind[0],
                              b.target[0], b.kind[1], b.target[1], b.kind[2], b.target[2]);
  if (n < 0) return;
  n += is_letter(b.letter) ? format_string_n(line + n, size - size_t(n), "%5c %9ld ", char(b.letter), b.value)
                           : format_string_n(line + n, size - size_t(n), "%5d %9ld ", b.letter, b.value);
  n += format_string_n(line + n, size - size_t(n), "%5d %9ld %5d %9ld %8ld %8ld %8ld %8ld %10ld ", b.kind[3],
                       b.target[3], b.kind[4], b.target[4], b.feed, b.length_2, b.centre_i, b.centre_j, b.radius);
#if ZELK_MILL
  // Kept: the maximum feed is shown times 60000 in 32 bits, as the listing always did.
  const int32_t max_feed = int32_t(uint32_t(read_queue_mill_words(b).max_feed) * 60000u);
  n += format_string_n(line + n, size - size_t(n), "%10ld %10ld %10ld %12x", b.cos, b.sin, max_feed,
                       uint32_t(uint16_t(b.flags)));
#else
  // The LATHE record's spindle distance and X and C starts take the maximum feed's place.
  n += format_string_n(line + n, size - size_t(n), "%10ld %10ld %10ld %10ld %10ld %12x", b.cos, b.sin,
                       b.spindle_distance, b.x_start, b.c_start, uint32_t(uint16_t(b.flags)));
#endif
  format_string_n(line + n, size - size_t(n), " %5d %10ld %5d %10ld %5d %10ld %5d %10ld", b.kind[axis_c],
                  b.target[axis_c], b.kind[axis_u], b.target[axis_u], b.kind[axis_v], b.target[axis_v],
                  b.kind[axis_w], b.target[axis_w]);
}

// The first column from `c` on whose pixel differs from the one before `c`
// (`width` when the run goes to the end): eight pixels compared at a time, as
// a screen is mostly long runs of one colour.
int32_t run_end(const uint8_t* pixels, int32_t c, int32_t width) {
  const uint8_t colour = pixels[c - 1];
  const uint64_t eight = 0x0101010101010101ull * colour;
  for (uint64_t v; c + 8 <= width; c += 8) {
    std::memcpy(&v, pixels + c, 8);
    if (v != eight) break;
  }
  while (c < width && pixels[c] == colour) ++c;
  return c;
}

}  // namespace

void send_screen_dump(int16_t x, int16_t y, int16_t w, int16_t h, bool region) {
  // Sound form: the region is clipped to the frame buffer.
  int32_t x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
  int32_t x1 = int32_t(x) + w, y1 = int32_t(y) + h;
  if (x1 > screen_width) x1 = screen_width;
  if (y1 > screen_height) y1 = screen_height;
  flush_deferred_glyphs();  // the picture sent holds every glyph drawn so far
  send_text_rs232("Begin Video Bit Map Compression:");
  for (int32_t row = 0; y0 + row < y1 && x0 < x1; ++row) {
    char text[16];
    format_string(text, "\n\r%d ", row);
    if (send_text_rs232(text) != 0) break;
    const uint8_t* pixels = frame_buffer + (y0 + row) * screen_width + x0;
    const int32_t width = x1 - x0;
    int32_t run_start = 0;
    send_run_start(pixels[0], 0, region);
    for (int32_t c = run_end(pixels, 1, width); c < width; c = run_end(pixels, c + 1, width)) {
      const int32_t length = c - run_start;
      if (length == 1) send_text_rs232(" ");
      else {
        send_run_length(length);
        send_text_rs232(" ");
      }
      send_run_start(pixels[c], c, region);
      run_start = c;
    }
    if (width - run_start > 1) send_run_length(width - run_start);
  }
  send_text_rs232("\n\rEnd Video Bit Map Compression");
}

void send_text_trace(uint8_t set_colour, uint8_t clear_colour, const char* font_name, int16_t height, int16_t y,
                     int16_t x, const char* text) {
  if (text == nullptr || get_text_length(text) == 0) return;
  send_trace_head(set_colour, clear_colour, font_name, height, y, x);
  if (is_wide_text(text)) {
    // A 16-bit text goes as the bytes of its characters, high byte first.
    const int32_t n = get_wide_text_length(text);
    for (int32_t i = 1; i <= n; ++i) {
      const char16_t c = get_text_unit(text, size_t(i));
      send_hex_byte(uint8_t(c >> 8));
      send_hex_byte(uint8_t(c));
    }
  } else {
    for (const char* p = text; *p; ++p) send_hex_byte(uint8_t(*p));
  }
  write_line_rs232("");
  write_line_rs232(">");
}

void send_char_trace(uint8_t set_colour, uint8_t clear_colour, const char* font_name, int16_t height, int16_t y,
                     int16_t x, uint16_t code) {
  send_trace_head(set_colour, clear_colour, font_name, height, y, x);
  char line[8];
  format_string(line, "%04x", uint32_t(code));
  write_line_rs232(line);
  write_line_rs232(">");
}

void send_box_id_trace(int16_t page_id) {
  char line[32];
  format_string(line, "Box ID = %d\n\r", page_id);
  write_line_rs232(line);
}

int16_t write_block_queue_lines(int16_t (*write_line)(const char*)) {
  char line[400];
  format_string(line, "(%s %.16s %.16s)", get_version_text(), build_stamp[0], build_stamp[1]);
  if (write_line(line) != 0) return -1;
  format_string(line, "(S/N %ld)", get_setting(SETTING_SERIAL_NUMBER));
  if (write_line(line) != 0) return -1;
  format_string(line, "IN QUE: %2d", motion_queue_write_index.load());
  if (write_line(line) != 0) return -1;
  if (write_line(queue_header) != 0) return -1;
  for (int16_t slot = 0; slot < motion_queue_size; ++slot) {
    format_queue_slot(line, sizeof line, slot);
    if (write_line(line) != 0) return -1;
  }
  return 0;
}

int16_t write_block_queue(int16_t writer) {
  return write_block_queue_lines(queue_line_writers[writer == DEST_DISK ? 0 : 1]);
}

void send_block_queue_rs232() {
  const bool failed = send_transfer_start(DEST_RS232) != 0 || write_block_queue(DEST_RS232) != 0 ||
                      send_transfer_end(DEST_RS232) != 0;
  show_message(get_message_text(failed ? MESSAGE_RS232_ERROR : MESSAGE_SERIAL_SEND_DONE), 1);
}

void write_block_trace() {
  if (debug_display_mode != DEBUG_DISPLAY_MODE_ON || monitor_unlock_count != MONITOR_UNLOCKED) return;
  const int32_t now = tick_count.load();
  const int32_t elapsed_ms = (now - block_trace_tick) * 20;
  block_trace_tick = now;
  int16_t slot = motion_queue_read_index.load();
  if (slot < 0 || slot >= motion_queue_size) slot = 0;
  const motion_block_rec& b = motion_queue[slot];
  char line[128];
  format_string(line, "/* time=%ld*/", elapsed_ms);
  write_line_rs232(line);
  write_line_rs232("");
  write_line_rs232("N");
  format_string(line, "PM%d MF%d MT%ld FT%ld", b.code, b.letter, b.value, b.feed);
  write_line_rs232(line);
  format_string(line, "IT%ld JT%ld RT%ld TT%ld", b.centre_i, b.centre_j, b.radius, b.length_2);
  write_line_rs232(line);
  format_string(line, "eob%d", b.flags & BLOCK_END);
  write_line_rs232(line);
  // Kept: only the kind's name changes with the axis; the target is always "Tx".
  static constexpr const char* kind_names[5] = {"Qx", "Qy", "Qz", "Qa", "Qb"};
  for (int a = 0; a < 5; ++a) {
    if (b.kind[a] == 0) continue;
    format_string(line, "%s%d,Tx%ld", kind_names[a], b.kind[a], b.target[a]);
    write_line_rs232(line);
  }
}
