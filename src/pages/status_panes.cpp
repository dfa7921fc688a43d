// Small panes of the operator screen: the STATUS box with the four short
// texts other areas post, the COOLANT pane (override setting, spigot
// position and a level gauge moved level by level), the frame of the tool
// changer recovery dialog, and the COUNT pane that no page row places.
// Runs on the CNC thread; owns nothing in battery-backed memory.
#include <cstring>

#include "config.h"
#include "emulator/hw_hooks.h"
#include "emulator/resources.h"
#include "executive/devices/spigot.h"
#ifndef ZELK_MILL
#include "lathe/control/high_pressure_coolant.h"
#endif
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "pages/machine_state_panes.h"
#include "pages/operator_pages.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"
#include "toolchanger/tool_changer.h"

// Keeps each pane cheap to repaint by comparing fresh values with a remembered copy of what was
// last drawn. A pane creates its window while rec->drawn is 0, paints everything when rec->redraw
// is set, and otherwise touches just what changed. Text reaches the status box through
// set_status_box_line, and the draw call picks it up at its next refresh. The tool changer
// recovery works through a flag instead: the key filter raises it and the next draw clears the
// window and lowers it. The values and drawn copies live at file scope, so reset_status_pane_words
// can put them all back to a known start.
char status_box_lines[4][status_box_line_size];
// Raised to -1 by filter_tc_recovery_key and put back to 0 at the end of draw_tc_recovery_window,
// so one answer clears the window once.
int16_t tc_recovery_answer_flag;

namespace {

constexpr int16_t HEADING_STATUS = is_mill ? 91 : 63;
constexpr int16_t LABEL_PCOOL = 202;
constexpr int16_t LABEL_HPC_ON = 201;          // LATHE "HPC ON"
constexpr int16_t COLOUR_HPC_RUNNING = 56;
constexpr int16_t hpc_running_step = 5;        // the high-pressure coolant's step word while it runs
constexpr int16_t LABEL_COOLANT = is_mill ? 203 : 197;
constexpr int16_t LABEL_COOLANT_OFF = is_mill ? 204 : 198;  // then NORMAL and IGNORE
constexpr int16_t PAGE_COVERING_1 = 51, PAGE_COVERING_2 = 57;
constexpr int16_t COLOUR_TEXT = 0, COLOUR_COOLANT = 7, COLOUR_COUNTER = 3;
constexpr int16_t status_refresh_ticks = 5;
constexpr int16_t status_line_chars = status_box_line_size - 1;
constexpr int16_t status_line_x[4] = {25, 150, 275, 400};
constexpr int16_t gauge_levels = 93, gauge_x = 37, gauge_base_y = 149;
// Subtracted from parameters 604 and 603. A parameter equal to its constant gives a limit of 0,
// which the pane takes as no usable scale and shows as NA.
constexpr int32_t coolant_max_zero = 2296, coolant_min_zero = 1256;  // raw readings of an empty scale

// Comparison and drawing both work from this copy, so the text recorded as drawn is the text that
// was compared, whatever is posted to status_box_lines in between.
char status_box_now[4][status_box_line_size];    // the copy taken at the last refresh
char status_box_drawn[4][status_box_line_size];  // the copy last drawn
screen_window_rec* status_box_window;
int32_t status_box_refresh;

// Compared as raw bytes in draw_coolant_pane. Three fields of the same type leave no padding
// between them, so equal values compare equal; keep that in mind when adding a field.
struct coolant_level_part {
  int32_t reading, max, min;
};
struct coolant_snapshot_rec {
  coolant_level_part level;
  int16_t spigot_position;  // MILL: the coolant spigot's position; LATHE: the high-pressure coolant's step word
};
coolant_snapshot_rec coolant_now;
coolant_level_part coolant_level_drawn;
int16_t coolant_spigot_drawn;
// Pending full repaint: -1 while one is owed, 0 once it is done. It is raised by a window redraw,
// a changed spigot_position or a reset.
int16_t coolant_redraw;

int32_t count_values[7];
int32_t count_values_drawn[7];

void draw_picture(window_rec* win, int picture, int16_t x, int16_t y) {
  const uint8_t* image = bitmap_pictures[picture];
  // The picture must start with the BMP signature; a missing or different image is passed over
  // silently. The size comes from the four header bytes after it, lowest byte first.
  if (!image || image[0] != 'B' || image[1] != 'M') return;
  const size_t size = size_t(image[2]) | size_t(image[3]) << 8 | size_t(image[4]) << 16 | size_t(image[5]) << 24;
  draw_window_image(win, image, size, x, y, -1);
}

// --- STATUS box ---

void snapshot_status_box() { std::memcpy(status_box_now, status_box_lines, sizeof status_box_now); }

void draw_status_box_lines(screen_window_rec* rec, bool all) {
  window_rec* win = &rec->window;
  for (int k = 0; k < 4; ++k) {
    if (!all && std::strcmp(status_box_now[k], status_box_drawn[k]) == 0) continue;
    std::memcpy(status_box_drawn[k], status_box_now[k], status_box_line_size);
    // Blanks go down first because the new text is centred: a shorter one would leave the ends of
    // the old one standing on both sides.
    draw_window_text(win, status_line_x[k], 5, "               ", status_line_chars);
    draw_window_field_text(win, status_line_x[k], 5, status_box_drawn[k], 50, FIELD_CENTRE);
  }
}

// --- COOLANT pane ---

void snapshot_coolant_pane() {
  std::memset(&coolant_now, 0, sizeof coolant_now);
  // Takes the upper 16 bits of the register and drops their lowest four, so the reading moves in
  // steps of 16 and smaller changes do not repaint the gauge. For example 0x12345678 gives 0x1234,
  // then 0x1230, which is 4656.
  coolant_now.level.reading = int32_t((analog_registers[ANALOG_COOLANT_LEVEL].load() >> 16) & ~0xFu);
  coolant_now.level.max = par<604>() - coolant_max_zero;  // COOLANT LEVEL MAX
  coolant_now.level.min = par<603>() - coolant_min_zero;  // COOLANT LEVEL MIN
#ifndef ZELK_MILL
  coolant_now.spigot_position = hpc_state;
#else
  coolant_now.spigot_position = current_spigot_position();
#endif
}

// Each level is a picture one pixel above the one before it: level 0 lies at y 149 and level 93 at
// y 56.
void draw_gauge_level(window_rec* win, int16_t i, bool filled) {
  draw_picture(win, filled ? PICTURE_COOLANT_GAUGE_FILLED : PICTURE_COOLANT_GAUGE_EMPTY, gauge_x,
               int16_t(gauge_base_y - i));
}

// Moves the gauge without repainting the pane, drawing just the pictures between the old and new
// level, both ends included. Going from 40 to 43 draws 40, 41, 42 and 43 as filled; going down
// draws the empty picture from the top downwards. Equal levels draw nothing.
void update_coolant_gauge(window_rec* win) {
  const coolant_level_part& n = coolant_now.level;
  const coolant_level_part& o = coolant_level_drawn;
  const int16_t to = coolant_gauge_level(n.reading, n.min, n.max);
  const int16_t from = coolant_gauge_level(o.reading, o.min, n.max);
  if (to > from)
    for (int16_t i = from; i <= to; ++i) draw_gauge_level(win, i, true);
  else if (to < from)
    for (int16_t i = from; i >= to; --i) draw_gauge_level(win, i, false);
}

void draw_coolant_pane_contents(window_rec* win) {
  const coolant_level_part& c = coolant_now.level;
  const int16_t level = coolant_gauge_level(c.reading, c.min, c.max);
  set_window_colour(win, COLOUR_COOLANT);
  // Without both limits there is no scale to draw against, so the pane stops at its heading and
  // NA, leaving out the override, the spigot line and the gauge.
  if (c.min == 0 || c.max == 0) {
    draw_window_text(win, 6, 3, get_label_text(LABEL_COOLANT), 8);
    draw_window_text(win, 25, 73, "NA", 2);
    return;
  }
  set_window_opaque_text(win, 1);
  draw_window_text(win, 6, 3, get_label_text(LABEL_COOLANT), 8);
  const int32_t override_setting = get_setting(SETTING_COOLANT_OVERRIDE);
  // The three label numbers are consecutive, so the setting is used as an offset: 1 gives label
  // 205 on MILL and 199 on LATHE. A value outside 0 to 2 draws no text rather than an unrelated
  // label.
  if (override_setting >= 0 && override_setting <= 2)
    draw_window_text(win, 5, 21, get_label_text(int16_t(LABEL_COOLANT_OFF + override_setting)), 8);
  if constexpr (is_lathe) {
    // The high-pressure coolant line in place of the spigot's: inverse while it runs (step 5).
    if (common_switch_2() & LCS2_HPC_ENABLE) {
      draw_window_text(win, 5, 39, get_label_text(LABEL_HPC_ON), 6);
      if (coolant_now.spigot_position == hpc_running_step) {
        set_window_colour(win, COLOUR_HPC_RUNNING);
        draw_window_field_text(win, 5, 39, get_label_text(LABEL_HPC_ON), 48, FIELD_INVERT);
        // Puts the pane's colour back, since the scale marks that follow are drawn with whatever
        // colour is set.
        set_window_colour(win, COLOUR_COOLANT);
      }
    }
  } else {
    draw_window_text(win, 5, 39, get_label_text(LABEL_PCOOL), 5);
    char text[16];
    // Position 0 is shown as blanks, not as a digit.
    if (coolant_now.spigot_position == 0) std::strcpy(text, "  ");
    else format_string(text, "%d", int32_t(coolant_now.spigot_position));
    draw_window_text(win, 50, 39, text, 3);
  }
  draw_window_text(win, 5, 57, "1/1", 3);
  draw_window_text(win, 5, 148, "0/1", 3);
  // Draws all 94 pictures, filled below the level and empty from it upwards: level 31 fills 0 to
  // 30. Level 0 leaves the whole gauge empty.
  for (int16_t i = 0; i <= gauge_levels; ++i) draw_gauge_level(win, i, i < level);
}

}  // namespace

// --- STATUS box (row 19) ---

void set_status_box_line(const char* text, int16_t line) {
  if (line < 1 || line > 4) return;
  char* out = status_box_lines[line - 1];
  std::strncpy(out, text, status_line_chars);
  out[status_line_chars] = 0;
}

void draw_status_box(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  if (rec->drawn == 0) {
    create_window(win, get_heading_text(HEADING_STATUS), 0, 243, win->x0, win->y0, desc_width(rec->desc),
                  desc_height(rec->desc));
    set_window_colour(win, COLOUR_TEXT);
    set_window_opaque_text(win, 1);
    status_box_window = rec;
  }
  if (rec->redraw) {
    set_window_highlight(win, page_frame_colour(), get_setting(SETTING_BACKGROUND_COLOR));
    draw_window(win, -1);
  } else if (!tick_reached(status_box_refresh)) {
    return;
  }
  // Set after a full redraw too, so the next comparison comes a whole interval after any drawing.
  status_box_refresh = ticks_from_now(status_refresh_ticks);
  snapshot_status_box();
  draw_status_box_lines(rec, rec->redraw != 0);
  if constexpr (is_mill) draw_tc_status_flags(win);
}

// --- COOLANT pane (row 12) ---

int16_t coolant_gauge_level(int32_t reading, int32_t min, int32_t max) {
  if (max == min) return 0;
  const int32_t level = mul_div(gauge_levels, reading - min, max - min);
  return int16_t(level < 0 ? 0 : level > gauge_levels ? gauge_levels : level);
}

void draw_coolant_pane(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  if (rec->drawn == 0) create_window(win, "", 0, 243, win->x0, win->y0, desc_width(rec->desc), desc_height(rec->desc));
  // On these two pages the pane stops before taking a snapshot, so the drawn copies and the
  // pending repaint stay as they were.
  if (current_page == PAGE_COVERING_1 || current_page == PAGE_COVERING_2) return;
  snapshot_coolant_pane();
  if (rec->redraw) coolant_redraw = -1;
  // A changed level alone just steps the gauge. With a repaint already pending this is skipped,
  // because the full drawing below shows the new level anyway.
  if (bytes_differ(&coolant_now.level, &coolant_level_drawn, sizeof coolant_level_drawn) && !coolant_redraw) {
    const coolant_level_part& c = coolant_now.level;
    if (c.min != 0 && c.max != 0) update_coolant_gauge(win);
    coolant_level_drawn = coolant_now.level;
  }
  // A new position needs the whole pane, as its text is drawn only with the full contents.
  if (coolant_now.spigot_position != coolant_spigot_drawn) {
    coolant_spigot_drawn = coolant_now.spigot_position;
    coolant_redraw = -1;
  }
  if (!coolant_redraw) return;
  set_window_highlight(win, page_frame_colour(), get_setting(SETTING_BACKGROUND_COLOR));
  draw_window(win, -1);
  draw_coolant_pane_contents(win);
  // Recorded after the full drawing so that the next pass steps the gauge from the level now on
  // the screen.
  coolant_level_drawn = coolant_now.level;
  coolant_redraw = 0;
}

// --- TOOL CHANGER RECOVERY window (row 45) ---

void draw_tc_recovery_window(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  if (rec->drawn == 0)
    create_window(win, "TOOL CHANGER RECOVERY", WINDOW_TITLE_BAND | WINDOW_TITLE_TEXT, 243, 0, 0, desc_width(rec->desc),
                  desc_height(rec->desc));
  if (rec->redraw) {
    set_window_highlight(win, page_frame_colour(), 255);
    draw_window(win, -1);
    if constexpr (is_mill) note_tc_recovery_window_cleared();  // the recovery draws its screen again
  }
  if (tc_recovery_answer_flag) {
    draw_window(win, -1);  // the answered question goes before the next one
    if constexpr (is_mill) note_tc_recovery_window_cleared();
  }
  set_window_colour(win, COLOUR_COOLANT);
  if constexpr (is_mill) run_tc_recovery();
  tc_recovery_answer_flag = 0;
}

// Notes a capital Y or N as an answer and hands every key back unchanged, so the caller still gets
// to act on it.
int16_t filter_tc_recovery_key(int16_t key) {
  if (key == 'N' || key == 'Y') tc_recovery_answer_flag = -1;
  return key;
}

// --- COUNT pane (no page row places it) ---

void draw_count_pane(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  if (rec->drawn == 0) create_window(win, "", 0, 243, win->x0, win->y0, desc_width(rec->desc), desc_height(rec->desc));
  count_values[0] = m30_counter_1;
  count_values[1] = m30_counter_2;
  for (int k = 2; k < 7; ++k) count_values[k] = 0;
  const bool all = rec->redraw != 0;
  if (all) {
    set_window_highlight(win, page_frame_colour(), page_background(rec->page_id));
    draw_window(win, -1);
  }
  char text[16];
  set_window_opaque_text(win, 1);
  for (int16_t k = 0; k < 7; ++k) {
    // Outside a full redraw, a row whose number has not changed is skipped.
    if (!all && count_values[k] == count_values_drawn[k]) continue;
    // Rows stand 22 pixels apart, from y 27 for the first to y 159 for the seventh.
    const int16_t y = int16_t(27 + 22 * k);
    // The row labels never change, so they are drawn with the full window and not with each new
    // number.
    if (all) {
      set_window_colour(win, COLOUR_COUNTER);
      format_string(text, "#%d", int32_t(k + 1));
      draw_window_text(win, 4, y, text, 3);
    }
    set_window_colour(win, COLOUR_TEXT);
    // The fixed width of seven, drawn as opaque text, lets a shorter number cover the digits of a
    // longer one.
    format_string(text, " %7lu", uint32_t(count_values[k]));
    draw_window_text(win, 30, y, text, 8);
    count_values_drawn[k] = count_values[k];
  }
}

// Leaves the current and drawn copies equal, so the status box and the count rows repaint on a
// window redraw or a new value.
void reset_status_pane_words() {
  std::memset(status_box_lines, 0, sizeof status_box_lines);
  std::memset(status_box_now, 0, sizeof status_box_now);
  std::memset(status_box_drawn, 0, sizeof status_box_drawn);
  status_box_window = nullptr;
  status_box_refresh = 0;
  tc_recovery_answer_flag = 0;
  std::memset(&coolant_now, 0, sizeof coolant_now);
  std::memset(&coolant_level_drawn, 0, sizeof coolant_level_drawn);
  coolant_spigot_drawn = 0;
  // The coolant pane, unlike the others, starts with a repaint owed, so its next drawing is a full
  // one even without a window redraw.
  coolant_redraw = -1;
  std::memset(count_values, 0, sizeof count_values);
  std::memset(count_values_drawn, 0, sizeof count_values_drawn);
}
