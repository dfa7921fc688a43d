// The position display engine: filling, comparing and drawing the records of
// the three position displays. A record identical to its previous copy draws
// nothing; otherwise the mask built by the comparison says what to draw.
#include "pages/position_display.h"

#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/resources.h"
#include "emulator/tick_count.h"
#include "executive/axis_loads.h"
#include "executive/controller_mailbox.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "interpreter/modal_state.h"
#ifndef ZELK_MILL
#include "lathe/pages/lathe_positions.h"
#endif
#include "pages/axis_positions.h"
#include "pages/position_overlay.h"
#include "screen/display_formats.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/widget_support.h"
#include "screen/window_widget.h"

// Keeps the data behind the three position displays and draws it into their windows.
// fill_position_record reads the machine state into a live record, compare_position_records turns
// its differences from the previous copy into bits of position_redraw_mask and marks on single
// values, and draw_position_changes redraws those parts. init_position_record sets the axis names
// and marks, and has to run before names are drawn. The drawing functions walk the shared
// axis_display_order and skip axes that are not shown, so names, values and loads stay on matching
// rows.
position_display_rec position_box_records[2];
position_display_rec jog_position_box_records[2];
position_display_rec position_pane_records[2];
// Row order shared by the three displays: each slot holds an axis number, and -1 or an axis that
// is not shown takes up no row.
int16_t axis_display_order[config_axis_count];
// One mask serves the three displays, so its bits are valid only within the drawing pass of one of
// them.
uint16_t position_redraw_mask;
// One bar for each axis, not for each display. drawn_length is the length in pixels counted as
// painted, and it is what the next change starts from.
load_bar_rec load_bar_table[config_axis_count];
int32_t position_refresh_due[3];

namespace {

constexpr int16_t LABEL_LOAD = 60;                             // "LOAD"
constexpr int16_t LABEL_POSITION = 64;                         // " POSITION: "
constexpr int16_t LABEL_SYSTEM_FIRST = is_mill ? 90 : 84;      // OPERATOR, WORK, MACHINE, DIST TO GO
constexpr int16_t LABEL_MM = is_mill ? 94 : 88;                // "(MM)"
constexpr int16_t LABEL_IN = is_mill ? 95 : 89;                // "(IN)"
constexpr int16_t HELP_LINE_POSIT = 35;                        // "Press POSIT to cycle Coordinate displays."

constexpr int16_t listed_rows = 5;         // rows of the boxes
constexpr int16_t listed_rows_large = 6;   // rows of each half of the large pane
constexpr int16_t load_bar_x = 150;
// 100 % is 84 pixels, and a full bar is 42 segments of 4 pixels. Starting at x 150 it ends at 318,
// just short of the percentage text at 320.
constexpr int16_t load_bar_width = 168;    // 0..200 %
constexpr int16_t load_bar_step = 4;
constexpr int16_t load_text_x = 320;
constexpr int16_t load_first_y = 40;
constexpr int32_t load_limit = 200;

int32_t now() { return tick_count.load(std::memory_order_relaxed); }

// The large layout has no flag of its own: a record has it when the header, values and names
// places are all 0, 0. A box with its own layout must keep at least one of these non-zero.
bool layout_is_large(const position_display_rec* rec) {
  for (int p = 1; p < 4; ++p)
    if (rec->placements[p][0] != 0 || rec->placements[p][1] != 0) return false;
  return true;
}

bool listed(const position_display_rec* rec, int16_t axis) {
  // The range is tested before the record is indexed, because order slots may hold -1.
  return axis >= 0 && axis < config_axis_count && rec->axes[axis].shown != 0;
}

const char* system_label(int16_t k) { return get_label_text(int16_t(LABEL_SYSTEM_FIRST + k)); }

// Bytes of a BMP picture from its header; 0 when it is not one.
size_t picture_size(const uint8_t* image) {
  if (!image || image[0] != 'B' || image[1] != 'M') return 0;
  // The file size stands in bytes 2 to 5, lowest byte first: 36 10 00 00 in hex gives 0x1036, or
  // 4150 bytes. Each byte is widened before its shift so that a high top byte does not land in the
  // sign bit of an int.
  return size_t(image[2]) | size_t(image[3]) << 8 | size_t(image[4]) << 16 | size_t(image[5]) << 24;
}

void draw_picture(window_rec* w, int picture, int16_t x, int16_t y) {
  const uint8_t* image = bitmap_pictures[picture];
  draw_window_image(w, image, picture_size(image), x, y, -1);
}

int16_t column_bit(int16_t k) { return int16_t(1 << k); }

// The letter of a record's axis: the LATHE's twelfth axis has none, its eleventh a blank.
char record_axis_letter(int16_t a) {
  // A result of 0 keeps the axis off the displays, while the blank is not 0, so that axis can
  // still be listed under an empty-looking name.
  if constexpr (is_lathe) return a < 10 ? axis_letters[a] : a == 10 ? ' ' : 0;
  return a < 10 ? axis_letters[a] : 0;
}

// A record's value: the LATHE keeps X and Z in tenths of the unit, X on the diameter.
int32_t record_position(int16_t simulated, int16_t system, int16_t a) {
#ifndef ZELK_MILL
  // A simulated X or Z comes back in the axis unit: widened to tenths here.
  const int32_t value = get_lathe_axis_display_position(simulated, system, a);
  // A simulated X of 12345 becomes 123450 here, and shown_position_value brings it back to 12345,
  // so both sources can share the same formatting.
  return simulated != 0 && (a == 0 || a == 2) ? value * 10 : value;
#else
  return get_axis_display_position(simulated, system, a);
#endif
}

// Pixel place of the n-th shown column.
void column_place(const position_display_rec* rec, int16_t n, int16_t char_width, int16_t* x, int16_t* y) {
  // n counts shown columns, not systems, so a hidden system leaves no gap. In the large grid the
  // first two columns go in the upper block and the next two in the lower: n = 3 gives the
  // right-hand column at y 306.
  if (!layout_is_large(rec)) {
    *x = int16_t(rec->placements[2][0] + n * position_value_field * char_width);
    *y = rec->placements[2][1];
    return;
  }
  *x = int16_t(177 + (n % 2) * position_value_field * char_width);
  *y = int16_t(n < 2 ? 116 : 306);
}

}  // namespace

// --- filling and comparing ---

void init_position_record(position_display_rec* rec) {
  // Sets the names and marks every value for drawing. fill_position_record leaves the names alone,
  // so a changed naming switch shows only after this has run again.
  const int32_t map_4th = common_switch_4() & CS4_MAP_4TH_AXIS;
  const int32_t swap = common_switch_3() & CS3_SWAP_A_C;
  for (int16_t a = 0; a < config_axis_count; ++a) {
    position_axis_rec& x = rec->axes[a];
    // Cleared first so that a one-letter name ends after its letter and a hidden axis has an empty
    // name.
    std::memset(x.name, 0, sizeof x.name);
    const char letter = record_axis_letter(a);
    const bool shown = letter && !axis_disabled(a) && axis_unavailable(a) == 0;
    if (shown && is_lathe) {
      x.name[0] = letter;  // the LATHE names every axis by its plain letter
    } else if (shown) {
      // With the mapping on, axes 3 and 4 both carry the letter of axis 3, told apart by a digit,
      // such as A1 and A2. This test comes before the swap, so the mapping wins when both switches
      // are set.
      if (map_4th && a == 3) {
        x.name[0] = letter;
        x.name[1] = '1';
      } else if (map_4th && a == 4) {
        x.name[0] = axis_letters[3];
        x.name[1] = '2';
      } else if (swap && a == 3) {
        x.name[0] = 'C';
      } else {
        x.name[0] = letter;
      }
    }
    for (int16_t& m : x.redraw_marks) m = -1;
  }
}

// Takes a fresh snapshot but leaves shown_systems, fonts, places, names and redraw marks as they
// are. Without with_loads the old load_pct stays, so it cannot show up as a change.
void fill_position_record(position_display_rec* rec, int16_t with_loads) {
  rec->simulated = current_display == DISPLAY_GRAPHICS ? 1 : 0;
  rec->selected_axis = jog_axis;
  rec->jog_step = jog_rate;
  rec->metric = get_setting(SETTING_DIMENSIONING) == 1 ? 1 : 0;
  rec->work_offset_code = modal_codes[GROUP_WORK_OFFSET];
  rec->map_4th_axis = common_switch_4() & CS4_MAP_4TH_AXIS;
  rec->swap_a_c = common_switch_3() & CS3_SWAP_A_C;
  // The fourth column shows one of two systems, and the choice is kept in the record because the
  // drawing needs it to know when to show dashes.
  rec->fourth_system = is_position_overlay_active() ? POS_DIST_TO_OVERLAY : POS_DIST_TO_GO;
  for (int16_t a = 0; a < config_axis_count; ++a) {
    position_axis_rec& x = rec->axes[a];
    char units[8] = {};
    x.decimals_flag = get_axis_unit_label(units, a);
    // The whole field is zeroed because records are compared byte by byte: leftovers of a longer
    // label would count as a change. Copying one byte less than the field keeps a terminator.
    std::memset(x.units_text, 0, sizeof x.units_text);
    std::memcpy(x.units_text, units, sizeof x.units_text - 1);
    x.letter = record_axis_letter(a);
    x.shown = x.letter && !axis_disabled(a) && axis_unavailable(a) == 0 ? 1 : 0;
    // For the first three columns the column number is also the system number; the fourth takes
    // its system from fourth_system.
    for (int16_t k = 0; k < 3; ++k) x.values[k] = record_position(rec->simulated, k, a);
    x.values[3] = record_position(rec->simulated, rec->fourth_system, a);
    // Only the first ten axes have a zeroed flag to read; the others count as not zeroed.
    x.zeroed = a < 10 ? axis_zeroed[a].load(std::memory_order_relaxed) : 0;
    if (with_loads) x.load_pct = get_load_percent(a);
  }
}

void compare_position_records(position_display_rec* live, const position_display_rec* previous, int16_t display) {
  position_redraw_mask = 0;
  // A cheap way out when nothing changed. A difference in a field that is not tested below leaves
  // the mask at 0 as well.
  if (std::memcmp(live, previous, sizeof *live) == 0) return;
  // Changes that alter the units, the listed axes or the box's system affect most of the window,
  // so they ask for a full redraw and the finer tests are skipped.
  bool same_layout = live->simulated == previous->simulated && live->metric == previous->metric;
  if (display == POSITION_BOX && live->shown_systems != previous->shown_systems) same_layout = false;
  for (int16_t a = 0; a < config_axis_count; ++a)
    if (live->axes[a].letter != previous->axes[a].letter || live->axes[a].shown != previous->axes[a].shown)
      same_layout = false;
  if (!same_layout) {
    position_redraw_mask = REDRAW_ALL;
    return;
  }
  auto mark_axis = [live](int16_t a) {
    // The selected axis comes from jog_axis and may be outside the table, so it is checked before
    // indexing.
    if (a < 0 || a >= config_axis_count) return;
    for (int16_t& m : live->axes[a].redraw_marks) m = -1;
  };
  if (live->selected_axis != previous->selected_axis) {
    // Both axes are marked: the old one has to lose its highlight and the new one has to get it,
    // even when neither value moved.
    mark_axis(previous->selected_axis);
    mark_axis(live->selected_axis);
    position_redraw_mask |= REDRAW_VALUES;
  } else {
    // An axis name is highlighted while the axis is zeroed and its machine position is 0, so a
    // change of either can change the name's colours, even where the MACHINE column is not shown.
    for (int16_t a = 0; a < config_axis_count; ++a)
      if (live->axes[a].zeroed != previous->axes[a].zeroed || live->axes[a].values[POS_MACHINE] != previous->axes[a].values[POS_MACHINE])
        position_redraw_mask |= REDRAW_NAMES_VALUES;
  }
  for (int16_t a = 0; a < config_axis_count; ++a) {
    const position_axis_rec& now_axis = live->axes[a];
    const position_axis_rec& old_axis = previous->axes[a];
    if (now_axis.decimals_flag != old_axis.decimals_flag) position_redraw_mask |= REDRAW_UNITS;
    // Only columns on show are marked, so the one-system box does not redraw for a value it hides.
    for (int16_t k = 0; k < position_columns; ++k)
      if ((live->shown_systems & column_bit(k)) && now_axis.values[k] != old_axis.values[k]) {
        live->axes[a].redraw_marks[k] = -1;
        position_redraw_mask |= REDRAW_VALUES;
      }
    // The jog box has no load column and the one-system box no jog step, so neither is asked to
    // redraw them.
    if (display != POSITION_JOG_BOX && now_axis.load_pct != old_axis.load_pct) position_redraw_mask |= REDRAW_LOADS;
  }
  if (display != POSITION_BOX && live->jog_step != previous->jog_step) position_redraw_mask |= REDRAW_JOG_STEP;
  if (live->work_offset_code != previous->work_offset_code) position_redraw_mask |= REDRAW_HEADER;
}

// Returns -1 when the display may draw and 0 when it must wait or the number is out of range. A
// redraw request skips the timer but still sets the next due tick.
int16_t position_refresh_now(int16_t display, int16_t redraw) {
  if (display < 0 || display > 2) return 0;
  // Compared by the signed difference, so the refresh holds across the tick counter's wrap.
  if (!redraw && int32_t(uint32_t(now()) - uint32_t(position_refresh_due[display])) <= 0) return 0;
  position_refresh_due[display] = int32_t(uint32_t(now()) + 1);
  return -1;
}

void draw_position_changes(screen_window_rec* w, position_display_rec* live, position_display_rec* previous,
                           int16_t display) {
  // Returns before the copy at the end, so the previous record is left for the caller to update.
  if (position_redraw_mask & REDRAW_ALL) return;  // the display's own full drawing
  // Bits are cleared before their part is drawn because draw_position_values also reads the mask:
  // while it is not 0 it draws every listed value, and at 0 only the marked ones.
  if (position_redraw_mask & REDRAW_NAMES_VALUES) {
    position_redraw_mask &= uint16_t(~REDRAW_NAMES_VALUES);
    draw_axis_names(w, live);
    draw_position_values(w, live);
  }
  if (position_redraw_mask & REDRAW_HEADER) {
    position_redraw_mask &= uint16_t(~REDRAW_HEADER);
    draw_position_header(w, live);
  }
  if (position_redraw_mask & REDRAW_JOG_STEP) {
    position_redraw_mask &= uint16_t(~REDRAW_JOG_STEP);
    draw_jog_step(w, live);
  }
  if (position_redraw_mask & REDRAW_LOADS) {
    position_redraw_mask &= uint16_t(~REDRAW_LOADS);
    // The bit is cleared even when the pane does not show loads, so it cannot make the value
    // drawing below repaint everything.
    if (display != POSITION_PANE || debug_display_mode == DEBUG_DISPLAY_MODE_ON) draw_load_column(w, live, 0);
  }
  if (position_redraw_mask & REDRAW_VALUES) {
    // When this was the last bit the mask is now 0, and only the cells marked by the comparison
    // are drawn.
    position_redraw_mask &= uint16_t(~REDRAW_VALUES);
    draw_position_values(w, live);
  }
  if (position_redraw_mask & REDRAW_UNITS) {
    position_redraw_mask &= uint16_t(~REDRAW_UNITS);
    draw_position_values(w, live);
  }
  *previous = *live;
}

// --- colours ---

void set_position_value_colours(screen_window_rec* w, int16_t highlighted) {
  window_rec* win = &w->window;
  // Opaque text lets a new number cover the old one, since the cells are not cleared between
  // drawings.
  set_window_opaque_text(win, 1);
  if (highlighted) {
    set_window_highlight(win, page_frame_colour(), 63);
    set_window_colour(win, 201);
  } else {
    set_window_highlight(win, page_frame_colour(), page_background(w->page_id));
    set_window_colour(win, 0);
  }
}

void set_axis_name_colours(screen_window_rec* w, int16_t highlighted) {
  window_rec* win = &w->window;
  // A name has different colours on the current page and on others. The colours stay set in the
  // window afterwards, so later text must set its own if it needs others.
  const bool current = w->page_id == current_page;
  set_window_highlight(win, page_frame_colour(), highlighted ? 0 : page_background(w->page_id));
  set_window_colour(win, int16_t(highlighted ? (current ? 32 : 33) : (current ? 7 : 1)));
}

// --- drawing ---

int32_t shown_position_value(int16_t axis, int32_t value) {
  // The LATHE's X and Z records are in tenths of the unit, brought to the
  // nearest unit (halves away from zero) as every position display shows them.
  if (is_lathe && (axis == 0 || axis == 2)) return value >= 0 ? (value + 5) / 10 : -((-value + 5) / 10);
  return value;
}

void format_record_value(char* out, int16_t axis, int32_t value, const char* units_text) {
  // The LATHE's hydraulic tailstock (B) is shown to a tenth of the unit, as its own pages show it.
  if (is_lathe && axis == 4 && (common_switch_3() & LCS3_HYDRAULIC_TAILSTOCK)) {
    const bool inch = std::strcmp(units_text, " in") == 0;
    char text[64];
    format_string(text, "%11.1f", value / (inch ? 10000.0 : 1000.0));
    // Stars replace a text longer than the field, which also keeps the copy below within its
    // terminator.
    if (std::strlen(text) > size_t(position_value_field)) format_string(text, "  *********");
    std::memcpy(out, text, size_t(position_value_field) + 1);
    return;
  }
  // A lathe X record of 123456 is rounded to 12346 and reads 12.346 in mm.
  format_position_value(out, shown_position_value(axis, value), units_text);
}

void format_position_value(char* out, int32_t value, const char* units_text) {
  // The unit is recognised by the exact text with its leading blank; any other text is treated as
  // metric, in thousandths instead of ten-thousandths.
  const bool inch = std::strcmp(units_text, " in") == 0;
  static constexpr const char* formats[5] = {"%11.0f", "%11.1f", "%11.2f", "%11.3f", "%11.4f"};
  char text[64];
  // The cell shows the last 9 of the 11 characters. Mended: a number that
  // needs more gives up decimals first, so neither its sign nor its leading
  // digits are cut away; one that cannot fit shows stars.
  const auto fits = [&text] { return std::strlen(text) <= size_t(position_value_field) && text[0] == ' ' && text[1] == ' '; };
  // In inches 12345678 reads 1234.5678, nine characters, and fits. The same value below zero needs
  // ten, so it drops one decimal and reads -1234.568.
  for (int decimals = inch ? 4 : 3; decimals >= 0; --decimals) {
    format_string(text, formats[decimals], value / (inch ? 10000.0 : 1000.0));
    if (fits()) break;
  }
  if (!fits()) format_string(text, "  *********");
  // The text is padded to the field width, so this copies the field and its terminator; out must
  // have room for one more byte than position_value_field.
  std::memcpy(out, text, size_t(position_value_field) + 1);
}

void draw_position_title(screen_window_rec* w, position_display_rec* rec) {
  // The font selected on entry is put back at the end, here and in the other functions that select
  // one, so callers need not care which font a part uses.
  font_select_rec* previous = select_font(rec->title_font);
  char text[25];
  format_string(text, "%s %s", get_label_text(LABEL_POSITION), get_label_text(rec->metric == 1 ? LABEL_MM : LABEL_IN));
  draw_window_text(&w->window, rec->placements[0][0], rec->placements[0][1], text, 25);
  restore_font(previous);
}

void draw_position_header(screen_window_rec* w, position_display_rec* rec) {
  window_rec* win = &w->window;
  font_select_rec* previous = select_font(rec->title_font);
  char work[48], text[128];
  // The WORK label carries the active offset, so a code of 54 gives G 54. That makes the header
  // depend on work_offset_code, which has its own redraw bit.
  format_string(work, "%s G%3d", system_label(1), rec->work_offset_code);
  if (!layout_is_large(rec)) {
    int16_t count = 0, only = 0;
    for (int16_t k = 0; k < position_columns; ++k)
      if (rec->shown_systems & column_bit(k)) {
        ++count;
        only = k;
      }
    // Several systems on show print the four labels in one line, whichever bits are set, as the
    // jog box needs. A single system prints its own label, with the offset code for WORK, and none
    // prints an empty text.
    if (count > 1)
      format_string(text, "  %s   %s   %s %s", system_label(0), work, system_label(2), system_label(3));
    else if (count == 1 && only == 1)
      format_string(text, "%s", work);
    else
      format_string(text, "%s", count == 1 ? system_label(only) : "");
    draw_window_text(win, rec->placements[1][0], rec->placements[1][1], text, 127);
  } else {
    format_string(text, "    %s  %s", system_label(0), work);
    // The two header lines stand 24 pixels above their value blocks, which start at y 116 and 306.
    draw_window_text(win, 152, 92, text, 127);
    if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) {
      format_string(text, " %s", get_label_text(LABEL_LOAD));
      draw_window_text(win, 500, 92, text, 127);
    }
    format_string(text, "    %s %s", system_label(2), system_label(3));
    draw_window_text(win, 158, 282, text, 127);
  }
  restore_font(previous);
}

void draw_jog_step(screen_window_rec* w, position_display_rec* rec) {
  window_rec* win = &w->window;
  font_select_rec* previous = select_font(rec->title_font);
  char text[32];
  const int32_t step = rec->jog_step;
  // The same step of 100 reads 0.100 in mm and 0.0100 in inches. The zero padding of the remainder
  // keeps it from reading as 0.100 in both.
  if (get_setting(SETTING_DIMENSIONING) == 1) format_string(text, "%ld.%03ld", step / 1000, step % 1000);
  else format_string(text, "%ld.%04ld", step / 10000, step % 10000);
  // Both client edges belong to the window, hence the 1 added to the difference. The text starts
  // 130 pixels from the right edge, on the title's line.
  const int16_t client_width = int16_t(win->client_x1 - win->client_x0 + 1);
  draw_window_text(win, int16_t(client_width - 130), rec->placements[0][1], text, 31);
  restore_font(previous);
}

void draw_axis_names(screen_window_rec* w, position_display_rec* rec) {
  window_rec* win = &w->window;
  font_select_rec* previous = select_font(rec->value_font);
  const bool large = layout_is_large(rec);
  const int16_t rows = large ? listed_rows_large : listed_rows;
  int16_t n = 0;
  for (int16_t i = 0; i < config_axis_count && n < rows; ++i) {
    const int16_t a = axis_display_order[i];
    // i walks the order and n counts the rows used, so an unlisted slot leaves no gap: an order of
    // 0, -1, 2 puts X in row 0 and Z in row 1. draw_position_values has to skip by the same rule,
    // or names and numbers would no longer line up.
    if (!listed(rec, a)) continue;
    const position_axis_rec& x = rec->axes[a];
    set_axis_name_colours(w, x.zeroed && x.values[POS_MACHINE] == 0 ? 1 : 0);
    if (large) {
      // The large grid has two blocks of values, so each name is drawn beside both.
      draw_window_text(win, 131, int16_t(116 + position_row_pitch * n), x.name, 2);
      draw_window_text(win, 131, int16_t(306 + position_row_pitch * n), x.name, 2);
    } else {
      draw_window_text(win, rec->placements[3][0], int16_t(rec->placements[3][1] + position_row_pitch * n), x.name, 2);
    }
    ++n;
  }
  restore_font(previous);
}

void draw_position_values(screen_window_rec* w, position_display_rec* rec) {
  window_rec* win = &w->window;
  font_select_rec* previous = select_font(rec->value_font);
  // Asked for after the value font is selected, because the column spacing is counted in
  // characters of that font.
  const int16_t char_width = font_cell_width();
  const int16_t rows = layout_is_large(rec) ? listed_rows_large : listed_rows;
  // While the overlay is idle its distance column is masked instead of showing a number.
  const bool dashes = rec->fourth_system == POS_DIST_TO_OVERLAY && get_position_overlay_grade() == OVERLAY_GRADE_IDLE;
  int16_t column = 0;
  for (int16_t k = 0; k < position_columns; ++k) {
    if (!(rec->shown_systems & column_bit(k))) continue;
    int16_t x0, y0;
    column_place(rec, column++, char_width, &x0, &y0);
    int16_t n = 0;
    for (int16_t i = 0; i < config_axis_count && n < rows; ++i) {
      const int16_t a = axis_display_order[i];
      if (!listed(rec, a)) continue;
      position_axis_rec& x = rec->axes[a];
      // A mark of -1 asks for this one value; any bit still in the mask asks for every listed
      // value.
      if (x.redraw_marks[k] == -1 || position_redraw_mask != 0) {
        char text[position_value_field + 1];
        format_record_value(text, a, x.values[k], x.units_text);
        if (k == 3 && dashes) {
          mask_position_digits(text, position_value_field);
          text[0] = text[1] = ' ';
        }
        set_position_value_colours(w, a == rec->selected_axis ? 1 : 0);
        // The first two characters are left out, so nine of the eleven are drawn. As columns are
        // spaced by the full field, this leaves a gap two characters wide between them.
        draw_window_text(win, x0, int16_t(y0 + position_row_pitch * n), text + 2, position_value_field - 2);
      }
      // Cleared whether or not the value was drawn, so a mark lasts for one pass.
      x.redraw_marks[k] = 0;
      ++n;
    }
  }
  restore_font(previous);
}

void reset_load_bars() {
  // Resets the counts only and paints nothing, so the bars on the screen have to be cleared
  // separately.
  for (load_bar_rec& bar : load_bar_table) bar = {load_bar_x, load_bar_width, load_bar_step, 0};
}

void draw_load_column(screen_window_rec* w, position_display_rec* rec, int16_t full) {
  window_rec* win = &w->window;
  font_select_rec* previous = select_font(rec->value_font);
  // The colour depends on where a segment starts, not on the load: a bar over 150 % still has a
  // normal part, then a high part from 88, then an overload part from 128.
  auto segment_picture = [](int16_t start) {
    if (start <= load_bar_width / 2) return PICTURE_LOAD_BAR_NORMAL;       // up to 100 %
    if (start > load_bar_width * 3 / 4) return PICTURE_LOAD_BAR_OVERLOAD;  // beyond 150 %
    return PICTURE_LOAD_BAR_HIGH;
  };
  int16_t n = 0;
  for (int16_t i = 0; i < config_axis_count && n < listed_rows; ++i) {
    const int16_t a = axis_display_order[i];
    if (!listed(rec, a)) continue;
    position_axis_rec& x = rec->axes[a];
    // The load is clamped to 0..200, so the bar cannot grow past its frame; the percentage text
    // shows the clamped value too.
    x.load_shown = x.load_pct < 0 ? 0 : x.load_pct > load_limit ? load_limit : x.load_pct;
    const int16_t y = int16_t(load_first_y + position_row_pitch * n);
    char text[16];
    format_string(text, "%3d%%", x.load_shown);
    draw_window_text(win, load_text_x, y, text, 15);
    load_bar_rec& bar = load_bar_table[a];
    if (full) {
      // A full drawing paints the frame and the segments already counted in drawn_length. Moving
      // the bar to a new load is left to the other branch.
      draw_picture(win, PICTURE_LOAD_BAR_FRAME, bar.x, y);
      for (int16_t s = 0; s < bar.drawn_length; s = int16_t(s + bar.step))
        draw_picture(win, segment_picture(s), int16_t(bar.x + s), y);
    } else {
      // Whole segments only, so a length between two segments stays put.
      const int32_t target = x.load_shown * bar.width / load_limit;
      // With a target of 63 the bar grows to 60, as one more segment would reach 64. A bar at 64
      // shrinks to 60 by the loop below. A target of 60 to 63 therefore paints the same bar, and
      // small load changes do not make it flicker.
      while (bar.drawn_length + bar.step <= target) {
        draw_picture(win, segment_picture(bar.drawn_length), int16_t(bar.x + bar.drawn_length), y);
        bar.drawn_length = int16_t(bar.drawn_length + bar.step);
      }
      while (bar.drawn_length > target) {
        // The length is reduced first, so the empty picture lands on the last painted segment.
        bar.drawn_length = int16_t(bar.drawn_length - bar.step);
        draw_picture(win, PICTURE_LOAD_BAR_EMPTY, int16_t(bar.x + bar.drawn_length), y);
      }
    }
    ++n;
  }
  restore_font(previous);
}

void draw_load_label(screen_window_rec* w, position_display_rec* rec) {
  font_select_rec* previous = select_font(rec->title_font);
  draw_window_text(&w->window, 325, 8, get_label_text(LABEL_LOAD), 8);
  restore_font(previous);
}

void draw_posit_hint(screen_window_rec* w, position_display_rec*) {
  // The hint belongs to the page the operator is on; the same box drawn for another page goes
  // without it.
  if (w->page_id != current_page) return;
  window_rec* win = &w->window;
  const int16_t width = int16_t(win->client_x1 - win->client_x0 + 1);
  const int16_t bottom = int16_t(win->client_y1 - win->client_y0 + 1);
  draw_window_line(win, 0, int16_t(bottom - 19), int16_t(width - 1), int16_t(bottom - 19));
  // The colour is saved and put back, so text drawn after the hint is not affected by it.
  const int16_t colour = win->colour;
  set_window_colour(win, 192);
  draw_window_text(win, 2, int16_t(bottom - 16), get_help_line_text(HELP_LINE_POSIT), 80);
  set_window_colour(win, colour);
}

// --- the positions box's record ---

int16_t get_position_box_work_offset_code() { return position_box_records[0].work_offset_code; }

char get_position_box_axis_char(int16_t axis) {
  // Returns 0 for an axis out of range and for one that is not shown, whose name is empty. With
  // the 4th axis mapped, axes 3 and 4 return the same letter, as the digit is left out.
  if (axis < 0 || axis >= config_axis_count) return 0;
  return position_box_records[0].axes[axis].name[0];
}

int16_t count_unshown_position_axes() {
  int16_t n = 0;
  // Counts from the last fill of the box's record. Before the first fill the record is all 0, so
  // every axis counts as not shown.
  for (const position_axis_rec& x : position_box_records[0].axes)
    if (!x.shown) ++n;
  return n;
}

void reset_position_display_words() {
  std::memset(position_box_records, 0, sizeof position_box_records);
  std::memset(jog_position_box_records, 0, sizeof jog_position_box_records);
  std::memset(position_pane_records, 0, sizeof position_pane_records);
  // Every axis gets its own slot here; the first drawing of the one-system box later sets the
  // slots past the tenth to -1.
  for (int16_t i = 0; i < config_axis_count; ++i) axis_display_order[i] = i;
  position_redraw_mask = 0;
  reset_load_bars();  // every load_bar_table record at x 150, width 168, step 4, nothing drawn
  std::memset(position_refresh_due, 0, sizeof position_refresh_due);
}
