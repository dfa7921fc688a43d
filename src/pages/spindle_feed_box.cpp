// The spindle and feed box (speed, direction, load number and bar, power,
// surface speed, chip load, programmed and actual feed, gear, and the three
// overrides) and the MAIN SPINDLE pane of the JOG mode (direction, commanded
// and actual speed, load, overrides). Each compares a snapshot with the one
// it last drew; the box redraws item by item and moves its load bar segment
// by segment. Runs on the CNC thread; owns nothing in battery-backed memory.
#include <cmath>
#include <cstring>

#include "config.h"
#include "emulator/hw_hooks.h"
#include "emulator/resources.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/global_keys.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/operator_actions.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/modal_state.h"
#include "interpreter/run_tracking.h"
#include "offsets/offset_tables.h"
#include "offsets/tool_management.h"
#include "pages/machine_state_panes.h"
#include "screen/fonts.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"

// Turns live spindle and feed state into two windows, the feed box and the main spindle pane. Each
// draw call copies the state into a zeroed snapshot and compares it bytewise with the one last
// drawn. It paints from the snapshot, then stores it as the drawn one. A redraw flag per window
// holds until painting finishes, so a requested repaint isn't lost when a call returns early. The
// box also waits for a refresh tick unless a redraw is forced. The global below holds how many
// pixels of the load bar are filled on screen, so it must change together with the picture.
int16_t spindle_box_bar_length;

namespace {

constexpr int16_t PAGE_MAIN_SPINDLE = 255;
// Labels of the box (LATHE numbers where its table differs).
constexpr int16_t LABEL_MAIN_SPINDLE = is_mill ? 121 : 115;
constexpr int16_t LABEL_SPEED_RPM = is_mill ? 105 : 99;
constexpr int16_t LABEL_LOAD_PCT = is_mill ? 106 : 100;
constexpr int16_t LABEL_SP_LD = is_mill ? 107 : 101;
constexpr int16_t LABEL_SURF_SPD = is_mill ? 108 : 104;   // LATHE "PGM SPD:"
constexpr int16_t LABEL_CHIP_LOAD = is_mill ? 109 : 105;  // LATHE "CMD SPD:"
constexpr int16_t LABEL_KW = is_mill ? 112 : 106;
constexpr int16_t LABEL_FEED_RATE = is_mill ? 113 : 107;
constexpr int16_t LABEL_ACT_FEED = is_mill ? 114 : 108;
constexpr int16_t LABEL_SPINDLE_OVERRIDE = is_mill ? 327 : 322;
constexpr int16_t LABEL_FEED_OVERRIDE = is_mill ? 152 : 146;
constexpr int16_t LABEL_GEAR = is_mill ? 215 : 209;
constexpr int16_t LABEL_HIGH = is_mill ? 214 : 208;
constexpr int16_t LABEL_LOW = is_mill ? 213 : 207;
// Labels of the MAIN SPINDLE pane: "Current RPM:" and the five after it.
constexpr int16_t LABEL_CURRENT_RPM = is_mill ? 115 : 109;
constexpr int16_t COLOUR_TEXT = 0, COLOUR_SPEED = 192, COLOUR_LINE = 67;
constexpr int16_t box_refresh_ticks = 10;
// Full width stands for 200 % load: 168 pixels in steps of 4 make 42 segments.
constexpr int16_t bar_x = 10, bar_y = 120, bar_step = 4, bar_width = 168;
// Upper bound for a tool number before it is used, less one, to index the flute and offset tables.
constexpr int16_t highest_tool = 200;

// Compared as raw bytes, so each instance is zeroed before it is filled; otherwise padding could
// read as a change. A change in any field starts a value pass, even for fields such as tool or
// feed_mode that have no drawing test of their own.
struct spindle_box_snapshot_rec {
  int16_t load_pct;
  int32_t surface_speed;
  float power_kw;
  int16_t direction;
  int32_t overrides[3];  // spindle, feed, rapid
  int32_t gearbox_present;
  int16_t high_gear;
  float tool_offset_measure;
  int16_t highest_tool;
  int32_t shown_rpm;
  int32_t f_value;
  int32_t applied_feed_override;
  int32_t surface_working;
  int32_t parameter_5;
  int16_t tool;
  int16_t feed_mode;
  int16_t metric;
  float chip_load;
  // Nine characters and a terminator are written to each line; the two bytes left over stay zero
  // from the clearing, which keeps the byte comparison steady.
  char feed_lines[2][12];  // F and actual feed, formatted
  int32_t commanded_rpm;   // LATHE: the commanded speed of its RPM line
  int16_t f_scale;         // LATHE: the F display scale the feed lines are formatted by
};

struct main_spindle_snapshot_rec {
  int16_t direction;
  int16_t load_pct;
  int32_t commanded_rpm;
  int32_t shown_rpm;
  int32_t overrides[3];
};

spindle_box_snapshot_rec box_snapshot, box_drawn;
// Nonzero asks for labels, empty bar and all values; cleared only at the end of a completed draw.
int16_t box_redraw;
int32_t box_refresh;
main_spindle_snapshot_rec main_snapshot, main_drawn;
int16_t main_redraw;

// Takes capital letters only: 'F' reads entry 5, 'H' entry 7.
int32_t word_value(char letter) { return shown_word_values[letter - 'A']; }

font_query_rec font_of(int32_t height, int32_t width) { return {height, width, 1, {0, 0, 0}, 0}; }

// The tool whose data the box reads: the H word, or the tool chosen from a
// called tool group under advanced tool management.
int16_t tool_for_data() {
  // Both the active group code and H must lie in 1000..2999 for the spindle tool to be taken, but
  // they need not be equal. With the switch off, H 12 simply gives 12. The result is not
  // range-checked here; compute_surface_speed_and_chip_load does that before indexing.
  const int32_t h = word_value('H');
  if ((common_switch_4() & CS4_ADVANCED_TOOL_MGMT) && active_tool_group_code >= 1000 && active_tool_group_code <= 2999 &&
      h >= 1000 && h <= 2999)
    return tool_in_spindle.load();
  return int16_t(h);
}

// Multiplying in double keeps a large F times the override from overflowing 32 bits. The result is
// cut toward zero: F 125555 at 50 % gives 62777.
int32_t actual_feed() { return int32_t(std::trunc(double(word_value('F')) * applied_feed_override / 100.0)); }

void format_feed_field(char* out, int32_t value) {
  char text[32];
#ifndef ZELK_MILL
  // The scale comes from the snapshot, not the live word, so it must be stored there before this
  // runs.
  format_lathe_feed_text(text, value, box_snapshot.f_scale);
#else
  format_feed_value(text, value);
#endif
  // The field is padded with blanks to a fixed nine columns, so a shorter value covers a longer
  // one already on screen. Longer text is cut at nine, and column 0 is blanked after the copy.
  std::memset(out, ' ', 9);
  out[9] = 0;
  const size_t n = std::strlen(text);
  std::memcpy(out, text, n < 9 ? n : 9);
  out[0] = ' ';
}

void format_box_feed_lines() {
  format_feed_field(box_snapshot.feed_lines[0], word_value('F'));
  format_feed_field(box_snapshot.feed_lines[1], actual_feed());
}

// Combines the commanded direction with the drive outputs by bit OR. A forward output turns 0 into
// 1 but leaves -1 as it is, while a reverse output gives -1 whatever was there, so reverse wins
// when both are on.
int16_t box_direction() {
  int16_t d = spindle_direction;
  if (read_output(OUTPUT_DRIVE_SPINDLE_FORWARD)) d = int16_t(d | 1);
  if (read_output(OUTPUT_DRIVE_SPINDLE_REVERSE)) d = int16_t(d | -1);
  return d;
}

void snapshot_spindle_feed_box() {
  // Clears the padding and the fields this machine type does not fill, such as commanded_rpm on
  // the mill, so that they compare equal from pass to pass.
  std::memset(&box_snapshot, 0, sizeof box_snapshot);
  box_snapshot.load_pct = get_spindle_load_percent();
  box_snapshot.power_kw = get_spindle_power_kw();
  box_snapshot.direction = box_direction();
  box_snapshot.overrides[0] = spindle_override;
  box_snapshot.overrides[1] = feed_override;
  box_snapshot.overrides[2] = rapid_override_pct;
  box_snapshot.gearbox_present = (common_switch_1() & CS1_DISABLE_GEAR_BOX) ? 0 : 1;
  box_snapshot.high_gear = get_gear_high_hw() ? int16_t(1) : int16_t(0);
  box_snapshot.tool_offset_measure = float(get_setting(SETTING_TOOL_OFFSET_MEASURE));
  box_snapshot.highest_tool = highest_tool;
  box_snapshot.shown_rpm = get_shown_spindle_rpm();
  box_snapshot.f_value = word_value('F');
  box_snapshot.applied_feed_override = applied_feed_override;
  box_snapshot.parameter_5 = par<5>();  // X RATIO (STEPS/UNIT)
  box_snapshot.tool = tool_for_data();
  box_snapshot.feed_mode = modal_codes[GROUP_FEED_MODE];
  box_snapshot.metric = get_setting(SETTING_DIMENSIONING) == 1 ? int16_t(1) : int16_t(0);
  if constexpr (is_lathe) {
    box_snapshot.commanded_rpm = get_commanded_spindle_rpm();
    box_snapshot.f_scale = f_display_scale;
  }
  // The results go through pointers into the snapshot. The calculation reads live state itself, so
  // it does not depend on the fields filled above.
  compute_surface_speed_and_chip_load(&box_snapshot.surface_speed, &box_snapshot.chip_load);
  box_snapshot.surface_working = box_snapshot.surface_speed;
  // Comes after f_scale is stored, because the lathe formatter reads it from the snapshot.
  format_box_feed_lines();
}

// Draws nothing when the picture is absent or does not begin with the BMP signature.
void draw_picture(window_rec* win, int picture, int16_t x, int16_t y, int16_t transparent) {
  const uint8_t* image = bitmap_pictures[picture];
  if (!image || image[0] != 'B' || image[1] != 'M') return;
  // The BMP header keeps the file size in bytes 2 to 5, lowest byte first: 36 10 00 00 in hex is
  // 0x1036, or 4150 bytes.
  const size_t size = size_t(image[2]) | size_t(image[3]) << 8 | size_t(image[4]) << 16 | size_t(image[5]) << 24;
  draw_window_image(win, image, size, x, y, transparent);
}

void draw_direction_picture(window_rec* win, int16_t direction) {
  // Only 1 and -1 select a turning picture; any other direction shows the stop picture.
  const int picture = direction == 1 ? PICTURE_SPINDLE_CW : direction == -1 ? PICTURE_SPINDLE_CCW : PICTURE_SPINDLE_STOP;
  draw_picture(win, picture, 10, 32, 254);
}

// Each flag is -1 to draw its part and 0 to leave it as it is. Both 0 is the special case that
// wipes the label and gear word together, used when there is no gearbox.
void draw_gear_field(window_rec* win, int16_t show_label, int16_t show_gear) {
  if (show_label == 0 && show_gear == 0) {
    clear_window_cells(win, 242, 130, 15);
    return;
  }
  if (show_label == -1) draw_window_text(win, 242, 130, get_label_text(LABEL_GEAR), 5);
  if (show_gear == -1) draw_window_text(win, 300, 130, get_label_text(box_snapshot.high_gear ? LABEL_HIGH : LABEL_LOW), 4);
}

// The text comes to four characters for 0 to 999 percent, so 5 % fully covers an earlier 100 %.
// The text colour is put back because callers go on drawing with it.
void draw_override(window_rec* win, int16_t x, int16_t y, int32_t percent) {
  char text[16];
  format_string(text, "%3d%%", percent);
  set_window_colour(win, override_colour(percent));
  draw_window_text(win, x, y, text, 4);
  set_window_colour(win, COLOUR_TEXT);
}

void draw_spindle_feed_labels(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  const font_query_rec title = font_of(17, 10);
  set_window_colour(win, COLOUR_TEXT);
  draw_window_centred_text(win, 8, get_label_text(LABEL_MAIN_SPINDLE), &title);
  struct label_row {
    int16_t x, y, label;
  };
  constexpr int16_t surf_x = is_mill ? 207 : 216, chip_x = is_mill ? 200 : 216;
  const label_row rows[] = {
      {80, 40, LABEL_SPEED_RPM}, {10, 100, LABEL_LOAD_PCT},   {232, 40, LABEL_SP_LD},     {surf_x, 58, LABEL_SURF_SPD},
      {chip_x, 76, LABEL_CHIP_LOAD}, {350, 40, LABEL_KW},     {200, 94, LABEL_FEED_RATE}, {200, 112, LABEL_ACT_FEED},
  };
  for (const label_row& r : rows) draw_window_text(win, r.x, r.y, get_label_text(r.label), 12);
  draw_window_field_text(win, 5, 165, get_label_text(LABEL_SPINDLE_OVERRIDE), 64, 0);
  draw_window_field_text(win, 152, 165, get_label_text(LABEL_FEED_OVERRIDE), 40, 0);
  draw_window_field_text(win, 267, 165, get_message_text(MESSAGE_RAPID), 48, 0);
  // Only the label is drawn here; the HIGH or LOW word follows in the value pass, which has its
  // own test for the gearbox.
  if (box_snapshot.gearbox_present) draw_gear_field(win, -1, 0);
  else draw_gear_field(win, 0, 0);
}

void draw_empty_load_bar(window_rec* win) { draw_picture(win, PICTURE_LOAD_BAR_FRAME, bar_x, bar_y, -1); }

void draw_spindle_feed_values(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  const spindle_box_snapshot_rec& s = box_snapshot;
  const spindle_box_snapshot_rec& d = box_drawn;
  // On a full redraw the window has just been repainted, so the comparisons with the last drawn
  // values are bypassed and every item is drawn again.
  const bool all = box_redraw != 0;
  char text[32];
  set_window_colour(win, COLOUR_TEXT);
  if (all || s.shown_rpm != d.shown_rpm) {
    format_string(text, "%6d", s.shown_rpm);
    const font_query_rec big = font_of(20, 12);
    // The earlier font is kept and restored below, since the items that follow rely on it.
    font_select_rec* previous = select_font(find_best_font(&big));
    clear_window_cells(win, 80, 65, int16_t(std::strlen(text)));
    set_window_colour(win, COLOUR_SPEED);
    draw_window_text(win, 80, 65, text, 8);
    set_window_colour(win, COLOUR_TEXT);
    restore_font(previous);
  }
  if (all || s.direction != d.direction) draw_direction_picture(win, s.direction);
  if (all || s.load_pct != d.load_pct) {
    format_string(text, "%3u", uint32_t(uint16_t(s.load_pct)));  // the number alone: the label carries the percent sign
    draw_window_text(win, 100, 100, text, 4);
  }
  if (all || s.power_kw != d.power_kw) {
    format_string(text, "%4.1f", double(s.power_kw));
    draw_window_text(win, 300, 40, text, 6);
  }
  // The unit system is tested as well as the number, because the mill's unit word changes with it
  // even when the speed reads the same.
  if (all || s.surface_speed != d.surface_speed || s.metric != d.metric) {
    format_string(text, "%5ld", s.surface_speed);
    draw_window_text(win, 292, 58, text, 6);
    // The lathe keeps its unit word in metric too.
    draw_window_text(win, 350, 58, is_lathe ? "SFM" : s.metric ? "MPM" : "FPM", 3);
  }
  if constexpr (is_lathe) {
    // The commanded speed stands where the mill shows its chip load.
    if (all || s.commanded_rpm != d.commanded_rpm) {
      format_string(text, "%5ld", s.commanded_rpm);
      draw_window_text(win, 292, 76, text, 6);
      draw_window_text(win, 350, 76, "RPM", 3);
    }
  } else if (all || s.chip_load != d.chip_load) {
    format_string(text, "%1.5f", double(s.chip_load));
    draw_window_field_text(win, 308, 76, text, 64, 0);
  }
  // The feed lines are drawn in every value pass without a test of their own. Opaque text and the
  // blank padding overwrite the old digits.
  set_window_opaque_text(win, 1);
  draw_window_field_text(win, 292, 94, s.feed_lines[0], 80, 0);
  draw_window_field_text(win, 292, 112, s.feed_lines[1], 80, 0);
  // When the gearbox appears or disappears, the label and gear word are drawn or wiped together; a
  // mere gear change redraws only the word.
  if (all || s.gearbox_present != d.gearbox_present) {
    if (s.gearbox_present) draw_gear_field(win, -1, -1);
    else draw_gear_field(win, 0, 0);
  } else if (s.high_gear != d.high_gear && s.gearbox_present) {
    draw_gear_field(win, 0, -1);
  }
  const font_query_rec mid = font_of(17, 10);
  font_select_rec* previous = select_font(find_best_font(&mid));
  const int16_t xs[3] = {95, 205, 332};
  for (int k = 0; k < 3; ++k)
    if (all || s.overrides[k] != d.overrides[k]) draw_override(win, xs[k], 165, s.overrides[k]);
  restore_font(previous);
  set_window_colour(win, COLOUR_LINE);
  draw_window_line(win, 0, 155, int16_t(desc_width(rec->desc) - 3), 155);
  set_window_colour(win, COLOUR_TEXT);
}

// --- MAIN SPINDLE pane ---

void snapshot_main_spindle() {
  std::memset(&main_snapshot, 0, sizeof main_snapshot);
  int16_t d = 0;
  // Forward is tested first, so it is shown if either the commanded direction or the output says
  // forward, even with the reverse output on.
  if (spindle_direction == 1 || read_output(OUTPUT_DRIVE_SPINDLE_FORWARD)) d = 1;
  else if (spindle_direction == -1 || read_output(OUTPUT_DRIVE_SPINDLE_REVERSE)) d = -1;
  main_snapshot.direction = d;
  main_snapshot.load_pct = get_spindle_load_percent();
  main_snapshot.commanded_rpm = get_commanded_spindle_rpm();
  main_snapshot.shown_rpm = get_shown_spindle_rpm();
  main_snapshot.overrides[0] = spindle_override;
  main_snapshot.overrides[1] = feed_override;
  main_snapshot.overrides[2] = rapid_override_pct;
}

void draw_main_spindle_labels(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  const font_query_rec title = font_of(17, 10);
  set_window_colour(win, COLOUR_TEXT);
  draw_window_centred_text(win, 8, get_label_text(LABEL_MAIN_SPINDLE), &title);
  // These rows line up with the values in draw_main_spindle_values: three readings, then three
  // overrides at 138, 154 and 170. The six labels must have consecutive numbers in the label
  // table.
  const int16_t ys[6] = {86, 102, 118, 138, 154, 170};
  for (int16_t k = 0; k < 6; ++k) {
    const char* label = get_label_text(int16_t(LABEL_CURRENT_RPM + k));
    draw_window_text(win, 10, ys[k], label, int16_t(std::strlen(label)));
  }
  set_window_colour(win, COLOUR_LINE);
  draw_window_line(win, 0, 136, 245, 136);
  set_window_colour(win, COLOUR_TEXT);
}

// Unlike the box, this redraws each value whenever anything in the pane changed, relying on opaque
// text and padded numbers to cover the old ones.
void draw_main_spindle_values(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  char text[32];
  draw_direction_picture(win, main_snapshot.direction);
  set_window_opaque_text(win, 1);
  set_window_colour(win, COLOUR_TEXT);
  format_string(text, "%6ld", main_snapshot.commanded_rpm);
  draw_window_text(win, 120, 86, text, 6);
  format_string(text, "%6ld", main_snapshot.shown_rpm);
  draw_window_text(win, 120, 102, text, 6);
  format_string(text, "%3d", int32_t(main_snapshot.load_pct));
  draw_window_text(win, 144, 118, text, 3);
  for (int16_t k = 0; k < 3; ++k) draw_override(win, 140, int16_t(138 + 16 * k), main_snapshot.overrides[k]);
}

}  // namespace

// Exactly 100 % gives the normal text colour: 110 gives 22, 80 gives 192 and 100 gives 0.
int16_t override_colour(int32_t percent) { return percent > 100 ? int16_t(22) : percent < 100 ? int16_t(192) : int16_t(0); }

// Both results are zeroed first, so an early return leaves zeros instead of stale values. The mill
// path finds a usable tool, derives the chip load from feed, speed and flutes, then the surface
// speed from speed and diameter.
void compute_surface_speed_and_chip_load(int32_t* surface_speed, float* chip_load) {
  *surface_speed = 0;
  *chip_load = 0.0f;
#ifndef ZELK_MILL
  // The lathe's box shows its surface speed and no chip load.
  *surface_speed = get_surface_speed();
  return;
#endif
  const int32_t feed = actual_feed();
  const int32_t speed = get_shown_spindle_rpm();
  int16_t tool = tool_for_data();
  // When the H word names no tool in 1..200, for example H 0, the tool in the spindle is used
  // instead.
  if (tool < 1 || tool > highest_tool) tool = tool_in_spindle.load();
  // Sound form: without a tool in 1..200 there are no flutes or diameters to read.
  if (tool < 1 || tool > highest_tool) return;
  const int16_t index = int16_t(tool - 1);
  const int16_t flutes = tool_flutes[index];
  float chip = 0.0f;
  // A stopped spindle or a tool with no flutes entered leaves the chip load at 0 instead of
  // dividing by zero.
  if (speed != 0 && flutes != 0) {
    if (modal_codes[GROUP_FEED_MODE] == 93) {
      const int32_t ratio = par<5>();  // X RATIO (STEPS/UNIT)
      if (ratio != 0) {
        const float a = float(controller_mailbox.param[2]) / float(ratio);
        const float b = float(feed / 10000) / 60.0f;
        const float c = 60.0f / float(speed);
        const float e = 1.0f / float(flutes);
        chip = a * b * c * e;
      }
    } else {
      // The feed counts ten-thousandths, hence the 10000: feed 400000 (40.0) with 4 flutes at 1000
      // rpm gives 400000 / 40000001, about 0.01. The added 1 has no visible effect at such sizes.
      chip = float(feed) / (float(flutes) * float(speed) * 10000.0f + 1.0f);
    }
  }
  // The limits keep the number to one digit before the point, so its five-decimal text has a fixed
  // length; a negative result shows as 0.
  if (chip > 9.99999f) chip = 9.99999f;
  if (chip < 0.0f) chip = 0.0f;
  *chip_load = chip;
  // The LATHE has no actual-diameter column; its fourth column is X geometry.
  int32_t diameter = is_mill ? tool_offset_axis_value(TOOL_ACTUAL_DIAMETER, index) : 0;
  double rpm = speed;
  // A tool without a measured diameter falls back to the geometry column. If that column holds a
  // radius, doubling the speed has the same effect on the product as doubling the radius.
  if (diameter == 0) {
    diameter = tool_offset_axis_value(TOOL_DIAMETER_GEOMETRY, index);
    if (get_setting(SETTING_TOOL_OFFSET_MEASURE) == 0) rpm *= 2.0;  // the column holds a radius
  }
  // The divisor turns 0.001 mm into metres, or 0.0001 inch into feet (12 x 10000). For example,
  // 1000 rpm with a diameter of 5000 (0.5 inch) gives 130.9, cut to 130 feet per minute.
  const double divisor = get_setting(SETTING_DIMENSIONING) == 1 ? 1000000.0 : 120000.0;
  int32_t surface = int32_t(std::trunc(rpm * 3.14159265358979 * diameter / divisor));
  // A negative speed would give a negative product; the box shows the magnitude only.
  if (surface < 0) surface = -surface;
  *surface_speed = surface;
}

void update_load_bar(window_rec* win, int16_t load_pct) {
  int32_t load = load_pct < 0 ? 0 : load_pct > 200 ? 200 : load_pct;
  // With the load held to 0..200, the target stays within 0..168: 50 % gives 42 pixels, 100 %
  // gives 84.
  const int16_t target = int16_t(load * bar_width / 200);
  // A falling bar is erased a whole segment at a time and may end below the
  // target (50 %: 40 pixels); a rising one ends on or above it (44 pixels).
  if (spindle_box_bar_length > target) {
    while (spindle_box_bar_length > target) {
      // The length is reduced before drawing, so the empty picture lands on the last filled
      // segment. As the length is built up from 0 in steps of 4, it can't fall below 0 here.
      spindle_box_bar_length = int16_t(spindle_box_bar_length - bar_step);
      draw_picture(win, PICTURE_LOAD_BAR_EMPTY, int16_t(bar_x + spindle_box_bar_length), bar_y, -1);
    }
    return;
  }
  while (spindle_box_bar_length < target) {
    // Colour depends on where the segment starts, not on the load: pixel 84 corresponds to 100 %
    // and 126 to 150 %. A high load therefore shows all three colours along the bar.
    const int picture = spindle_box_bar_length <= 84    ? PICTURE_LOAD_BAR_NORMAL
                        : spindle_box_bar_length <= 126 ? PICTURE_LOAD_BAR_HIGH
                                                        : PICTURE_LOAD_BAR_OVERLOAD;
    draw_picture(win, picture, int16_t(bar_x + spindle_box_bar_length), bar_y, -1);
    spindle_box_bar_length = int16_t(spindle_box_bar_length + bar_step);
  }
}

void draw_spindle_feed_box(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  // Before the first draw the window must be created, and the bar counts as empty because nothing
  // is on screen yet.
  if (rec->drawn == 0) {
    spindle_box_bar_length = 0;
    create_window(win, "", 0, 20, win->x0, win->y0, desc_width(rec->desc), desc_height(rec->desc));
    set_window_opaque_text(win, 1);
  }
  // A forced redraw skips the tick test and does not restart the timer. A box_redraw set only by
  // reset_spindle_box_words still waits for the tick.
  if (rec->redraw) {
    box_redraw = -1;
  } else {
    if (!tick_reached(box_refresh)) return;
    box_refresh = ticks_from_now(box_refresh_ticks);
  }
  // Taken only when the box may draw: between refreshes nothing reads it,
  // and its readers only read (the LATHE draws the box on every pass of a
  // run, so a snapshot a pass, its two feed texts formatted, cost more than
  // the rest of the box).
  snapshot_spindle_feed_box();
  bool changed = bytes_differ(&box_snapshot, &box_drawn, sizeof box_snapshot) != 0;
  if (box_redraw) {
    set_window_highlight(win, page_frame_colour(), get_setting(SETTING_BACKGROUND_COLOR));
    if (rec->redraw) draw_window(win, -1);
    // A repaint is needed even if the values equal those last drawn, since the window contents
    // have been replaced.
    changed = true;
    // Must return to 0 along with the empty frame below; otherwise update_load_bar would add only
    // the difference and leave the start of the bar blank.
    spindle_box_bar_length = 0;
    draw_spindle_feed_labels(rec);
    draw_empty_load_bar(win);
  }
  if (!changed) return;
  update_load_bar(win, box_snapshot.load_pct);
  draw_spindle_feed_values(rec);
  // Stored after the value pass, which still needs the old snapshot to decide what to draw.
  box_drawn = box_snapshot;
  box_redraw = 0;
}

void draw_main_spindle_pane(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  if (rec->drawn == 0) create_window(win, "", 0, 243, win->x0, win->y0, desc_width(rec->desc), desc_height(rec->desc));
  snapshot_main_spindle();
  // The flag is set here but never cleared before the pane has been drawn. There is no refresh
  // timer, so a change shows on the same call.
  if (rec->redraw || bytes_differ(&main_snapshot, &main_drawn, sizeof main_snapshot)) main_redraw = -1;
  if (!main_redraw) return;
  // The pane takes background 255 while its own page is current, otherwise the background colour
  // setting.
  set_window_highlight(win, page_frame_colour(),
                       current_page == PAGE_MAIN_SPINDLE ? 255 : get_setting(SETTING_BACKGROUND_COLOR));
  if (rec->redraw) draw_window(win, -1);
  draw_main_spindle_labels(rec);
  draw_main_spindle_values(rec);
  main_drawn = main_snapshot;
  main_redraw = 0;
}

// Returns the drawing state to its start values. Both redraw flags are set because a zeroed drawn
// snapshot alone could match a zero reading and leave that item undrawn.
void reset_spindle_box_words() {
  spindle_box_bar_length = 0;
  std::memset(&box_snapshot, 0, sizeof box_snapshot);
  std::memset(&box_drawn, 0, sizeof box_drawn);
  box_redraw = -1;
  box_refresh = 0;
  std::memset(&main_snapshot, 0, sizeof main_snapshot);
  std::memset(&main_drawn, 0, sizeof main_drawn);
  main_redraw = -1;
}
