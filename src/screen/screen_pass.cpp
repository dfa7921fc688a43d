// The screen pass and the page operations: which screen windows are visible
// for the operating mode, display and sub-display, clearing of windows that
// went out of view, the init hooks of the first pass, the redraw marks of a
// page change, the calls of the page draw functions, and the RS-232 text
// screen dump. Runs on the CNC thread.
#include "screen/screen_pass.h"

#include <cstring>

#include "diagnostics/online_monitor.h"
#include "diagnostics/text_trace.h"
#include "executive/machine_parameters.h"
#include "executive/operating_modes.h"
#include "executive/settings_access.h"
#include "screen/format.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "transfer/transfer_frame.h"

int16_t current_page = PAGE_ALARM;
int16_t previous_page = -1;
page_key_fn page_key_handler = window_desc_table[5].key;  // the ALARM page's key function
int16_t kept_page;
uint32_t shown_windows_now[3];
uint32_t shown_windows_before[3];
uint32_t screen_pass_key;
int16_t screen_pass_sub_display;
int16_t screen_pass_started;
int16_t drawn_page_ids[drawn_page_id_count];
int16_t last_drawn_page_ids[drawn_page_id_count];
int32_t screen_text_dump_request;
int32_t screen_text_trace_on;

namespace {

constexpr int16_t text_dump_columns = 80;
constexpr int16_t title_bar_bottom = 25;  // windows at y 24 or less start below the title bar

bool mask_has(uint32_t mask, int v) { return (mask >> (uint32_t(v) % 32)) & 1; }
bool set_has(const uint32_t* set, int i) { return (set[i / 32] >> (i % 32)) & 1; }

// The records the draw step looks at in the mode and display listed_mode
// and listed_display, in the table's order: those their masks show there,
// and (MILL) the pocket tool table, whose row keeps its page even where it
// is not shown. The masks are the tables' constants, so the list holds
// until the mode or the display changes; the draw step tests each listed
// record as it tested every record (a run's passes draw the screen, about
// two a block, and most of the table is never shown in the run's mode).
uint8_t listed_records[screen_window_count];
int16_t listed_total;
int32_t listed_mode = -1;
int16_t listed_display = -1;
int16_t listed_count;

void list_records(int32_t mode, int16_t display, int count) {
  listed_total = 0;
  for (int i = 0; i < count; ++i) {
    const screen_window_rec& r = screen_window_table[i];
    if ((mask_has(r.mode_mask, mode) && mask_has(r.display_mask, display)) ||
        (is_mill && r.page_id == PAGE_POCKET_TOOL_TABLE))
      listed_records[listed_total++] = uint8_t(i);
  }
  listed_mode = mode;
  listed_display = display;
  listed_count = int16_t(count);
}

void forget_listed_records() {
  std::memset(listed_records, 0, sizeof listed_records);
  listed_total = 0;
  listed_mode = -1;
  listed_display = -1;
  listed_count = 0;
}

// The screen rectangle of a record; windows reaching into the title bar's
// rows start below it (except the title bar itself).
void window_screen_rect(const screen_window_rec& r, int16_t* x, int16_t* y, int16_t* w, int16_t* h) {
  *x = r.x;
  *y = r.y;
  *w = desc_width(r.desc);
  *h = desc_height(r.desc);
  if (r.y <= 24 && r.page_id != PAGE_TITLE_BAR) {
    *h = int16_t(*h - (title_bar_bottom - r.y));
    *y = title_bar_bottom;
  }
}

void send_dump_line(const char* format) {
  char line[64];
  format_string(line, format, text_dump_columns);
  write_line_rs232(line);
}

}  // namespace

void reset_screen_pass() {
  init_screen_window_table();
  current_page = PAGE_ALARM;
  previous_page = -1;
  page_key_handler = window_desc_table[5].key;
  kept_page = 0;
  std::memset(shown_windows_now, 0, sizeof shown_windows_now);
  std::memset(shown_windows_before, 0, sizeof shown_windows_before);
  screen_pass_key = 0;
  screen_pass_sub_display = 0;
  screen_pass_started = 0;
  std::memset(drawn_page_ids, 0, sizeof drawn_page_ids);
  std::memset(last_drawn_page_ids, 0, sizeof last_drawn_page_ids);
  screen_text_dump_request = 0;
  screen_text_trace_on = 0;
  forget_listed_records();
}

int16_t page_frame_colour() { return debug_display_mode == DEBUG_DISPLAY_MODE_ON ? HIGHLIGHT_FRAME_DEBUG : 0; }

int32_t page_background(int16_t page_id) {
  return page_id == current_page ? 255 : get_setting(SETTING_BACKGROUND_COLOR);
}

void run_screen_pass() {
  const int32_t mode = operating_mode;
  const int16_t display = current_display;
  const int16_t sub = current_sub_display;
  const uint32_t key = uint32_t(((mode + 1) << 8) | (display + 1));
  const int count = screen_window_table_count < screen_window_count ? screen_window_table_count : screen_window_count;

  // 1. text dump start
  if (screen_text_dump_request == -1) {
    screen_text_trace_on = -1;
    send_dump_line("Begin %d Column Text Display:\n\r");
  }

  // 2. first pass: the init hooks
  if (screen_pass_started == 0) {
    std::memset(shown_windows_before, 0, sizeof shown_windows_before);
    for (int i = 0; i < count; ++i) {
      screen_window_rec& r = screen_window_table[i];
      if (r.init_hook) r.init_hook(&r);
      if (r.init_hook_2) r.init_hook_2(&r);
    }
    screen_pass_started = -1;
  }

  // 3. a change of mode or display: clear what went out of view, frame what came in
  if (key != screen_pass_key) {
    std::memset(shown_windows_now, 0, sizeof shown_windows_now);
    for (int i = 0; i < count; ++i) {
      const screen_window_rec& r = screen_window_table[i];
      if (mask_has(r.mode_mask, mode) && mask_has(r.display_mask, display)) shown_windows_now[i / 32] |= 1u << (i % 32);
    }
    for (int i = 0; i < count; ++i) {
      if (!set_has(shown_windows_before, i) || set_has(shown_windows_now, i)) continue;
      int16_t x, y, w, h;
      window_screen_rect(screen_window_table[i], &x, &y, &w, &h);
      fill_screen_rect(x, y, w, h, 255);
    }
    for (int i = 0; i < count; ++i) {
      if (set_has(shown_windows_before, i) || !set_has(shown_windows_now, i)) continue;
      screen_window_rec& r = screen_window_table[i];
      if (!r.disabled) r.redraw = 255;
      if (r.init_hook || r.init_hook_2) {
        int16_t x, y, w, h;
        window_screen_rect(r, &x, &y, &w, &h);
        set_viewport(x, y, w, h);
        set_window_highlight(&r.window, page_frame_colour(), page_background(r.page_id));
        draw_window(&r.window, -1);
      }
    }
    std::memcpy(shown_windows_before, shown_windows_now, sizeof shown_windows_now);
  }

  // 4. a change of the sub-display clears the right-hand page area
  if (sub != screen_pass_sub_display) fill_screen_rect(389, 32, 634, 472, 255);

  // 5. draw every visible window, in the table's order
  if (listed_mode != mode || listed_display != display || listed_count != count) list_records(mode, display, count);
  int drawn_ids = 0;
  for (int k = 0; k < listed_total; ++k) {
    screen_window_rec& r = screen_window_table[listed_records[k]];
    if (r.disabled) continue;
    // MILL: the pocket tool table shows only for changers of type 5 and up
    // (the LATHE table has no pocket table window).
    if (is_mill && tool_changer_type() < 5 && r.page_id == PAGE_POCKET_TOOL_TABLE) {
      kept_page = PAGE_POCKET_TOOL_TABLE;
      continue;
    }
    if (!mask_has(r.mode_mask, mode) || !mask_has(r.display_mask, display) || !mask_has(r.sub_display_mask, sub))
      continue;
    if (screen_text_trace_on) {
      r.redraw = 255;
      send_box_id_trace(r.page_id);
    }
    if (key != screen_pass_key || sub != screen_pass_sub_display) r.redraw = 255;
    if (current_page != previous_page) {
      if (kept_page == r.page_id) {
        if (r.page_id == current_page) r.redraw = 255;
      } else if (r.page_id == current_page || r.page_id == previous_page) {
        r.redraw = 255;
      }
    }
    if (debug_display_mode == DEBUG_DISPLAY_MODE_ON && drawn_ids < drawn_page_id_count)
      drawn_page_ids[drawn_ids++] = r.page_id;
    set_viewport(r.x, r.y, desc_width(r.desc), desc_height(r.desc));
    if (r.desc->draw) r.desc->draw(&r);
    r.drawn = 255;
    r.redraw = 0;
  }

  // 6. text dump end
  if (screen_text_trace_on == -1) {
    send_dump_line("\n\rEnd %d Column Text Display:");
    screen_text_trace_on = 0;
    screen_text_dump_request = 0;
  }

  // 7. debug display mode: the ids drawn, for the title bar
  if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) {
    std::memcpy(last_drawn_page_ids, drawn_page_ids, sizeof drawn_page_ids);
    std::memset(drawn_page_ids, 0, sizeof drawn_page_ids);
  }

  // 8.
  reset_viewport();
  screen_pass_key = key;
  screen_pass_sub_display = sub;
  previous_page = current_page;
}

// --- page operations ---

screen_window_rec* find_screen_window(int16_t page_id) {
  for (int i = 0; i < screen_window_table_count && i < screen_window_count; ++i)
    if (screen_window_table[i].page_id == page_id) return &screen_window_table[i];
  return nullptr;
}

void switch_page(int16_t page_id) {
  mark_page_for_redraw(previous_page);
  mark_page_for_redraw(page_id);
  previous_page = current_page;
  current_page = page_id;
  // Kept: a page without a screen window (72) leaves the key handler as it was.
  if (const screen_window_rec* r = find_screen_window(page_id)) page_key_handler = r->desc->key;
}

int get_current_page() { return current_page; }

int get_page_change() { return current_page - previous_page; }

int16_t set_kept_page(int16_t page_id) { return kept_page = page_id; }

void mark_page_for_redraw(int16_t page_id) {
  if (page_id == -1) {
    for (int i = 0; i < screen_window_table_count && i < screen_window_count; ++i) screen_window_table[i].redraw = 255;
    return;
  }
  // Kept: only the first record with the id is marked, as the pages expect.
  if (screen_window_rec* r = find_screen_window(page_id)) r->redraw = 255;
}

void clear_page_drawn(int16_t page_id) {
  if (page_id == -1) {
    for (int i = 0; i < screen_window_table_count && i < screen_window_count; ++i) screen_window_table[i].drawn = 0;
    return;
  }
  if (screen_window_rec* r = find_screen_window(page_id)) r->drawn = 0;
}

int16_t bytes_differ(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) != 0 ? 1 : 0; }

// --- init hooks ---

void create_screen_window(screen_window_rec* rec) {
  create_window(&rec->window, rec->title ? rec->title : "", uint32_t(rec->style), rec->colour, rec->window.x0,
                rec->window.y0, desc_width(rec->desc), desc_height(rec->desc));
}

void create_screen_window_at_origin(screen_window_rec* rec) {
  create_window(&rec->window, rec->title ? rec->title : "", uint32_t(rec->style), rec->colour, 0, 0,
                desc_width(rec->desc), desc_height(rec->desc));
}

void reset_screen_pass_words() {
  current_page = PAGE_ALARM;
  previous_page = -1;
  page_key_handler = window_desc_table[5].key;
  kept_page = 0;
  for (auto& w : shown_windows_now) w = 0;
  for (auto& w : shown_windows_before) w = 0;
  screen_pass_key = 0;
  screen_pass_sub_display = 0;
  screen_pass_started = 0;
  for (auto& id : drawn_page_ids) id = 0;
  for (auto& id : last_drawn_page_ids) id = 0;
  screen_text_dump_request = 0;
  screen_text_trace_on = 0;
  // listed_records, listed_total, listed_mode, listed_display, listed_count:
  forget_listed_records();
}
