// What the lathe's conversational tabs show while the operator moves along a
// strip: the large mode title of a top tab (or, before the lathe has been
// zeroed, the not-zeroed screen), a cycle's picture with its description
// lines, a loader tab's line in the hint window with the loader's picture,
// and the MANUAL tab's help on the handwheels and the spindle keys. All draw
// into the top strip's window; stateless. LATHE; CNC thread.
#include <cstring>

#include "conversational/conversational.h"
#include "conversational/quick_code.h"
#include "conversational/templates.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "interpreter/machine_queries.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_screens.h"
#include "screen/dual_text.h"
#include "screen/fonts.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"

namespace {

// Status texts of the titles, the not-zeroed screen and the MANUAL help.
constexpr int16_t ST_NOT_ZEROED = 96, ST_CLEAR_TAILSTOCK = 98, ST_PRESS_RESET = 100, ST_THEN_POWER_UP = 102;
constexpr int16_t ST_MANUAL_MODE = 180, ST_CHAMFER_MODE = 184, ST_TURN_FACE_MODE = 185,
                  ST_CHAMFER_RADIUS_MODE = 186, ST_DRILL_TAP_MODE = 187, ST_THREADING_MODE = 188,
                  ST_GROOVING_MODE = 189;
constexpr int16_t ST_XZ_AXES = 280, ST_LOCKED_1 = 117, ST_LOCKED_2 = 119, ST_LOCKED_3 = 121, ST_LOCKED_4 = 123,
                  ST_AND_EITHER = 125, ST_OR = 126, ST_COMMA_OR = 128, ST_WILL = 132, ST_LOCK_AXIS = 134,
                  ST_SAME_BUTTON = 136, ST_UNLOCK_AXIS = 138;
constexpr int16_t ST_SPINDLE = 140, ST_SPINDLE_1 = 142, ST_SPINDLE_2 = 144, ST_SPINDLE_OR = 146,
                  ST_SPINDLE_3 = 148, ST_SPINDLE_4 = 150, ST_SPINDLE_5 = 152;
// Setup-page texts of the titles and the loader descriptions.
constexpr int16_t SET_SETUP_MODE = 130, SET_QDX_SETUP = 81, SET_GRID_PATTERN_LINE = 327;

constexpr int16_t COLOUR_TEXT = 0, COLOUR_NOTICE = 7;
constexpr int16_t field_width = 80;                  // characters of a title or description line
constexpr int16_t bitmap_not_zeroed = 259;
constexpr int16_t manual_axes_size = 1700, manual_spindle_size = 850;  // bytes of the help's paragraphs
constexpr int16_t loader_line_size = 256;

bool on_page() { return current_page == PAGE_CONVERSATIONAL; }

window_rec* content_window() { return &conversational_tabs[0]->window; }

uint8_t page_background() {
  return uint8_t(on_page() ? 255 : get_setting(SETTING_BACKGROUND_COLOR));
}

// Appends the pieces while each fits with the ending; a language text too
// long for the buffer ends the paragraph there.
void join(char* text, size_t size, std::initializer_list<const char*> pieces) {
  for (const char* p : pieces)
    if (!append_text_if_fits(text, size, p)) return;
}

}  // namespace

void show_tab_title(const char* title) {
  hide_conv_message();
  if (on_page())
    show_cursor_keys_hint();
  else
    show_activate_tabs_hint();
  if (all_axes_zeroed())
    show_mode_title(title);
  else
    show_not_zeroed_screen();
}

void draw_large_window_text(window_rec* w, int16_t x, int16_t y, const char* text) {
  font_query_rec query{20, 12, 1, {0, 0, 0}, get_font_charset()};
  font_select_rec* large = find_font_for_charset(&query);
  font_select_rec* previous = large ? select_font(large) : nullptr;
  draw_window_field_text(w, x, y, text, field_width, 0);
  if (previous) restore_font(previous);
}

// The cycle leaves' pictures and lines (numbers of the LATHE block's texts).
const cycle_description_rec cycle_descriptions[cycle_leaf_count] = {
    {draw_rapid_move_picture, {1989, 1990}},
    {draw_feed_move_picture, {1833, 1834, 1836, 1838, 1840}},
    {draw_od_turn_picture, {1954, 1955}},
    {draw_id_turn_picture, {1959, 1960}},
    {draw_end_face_picture, {1984, 1985}},
    {draw_od_radius_picture, {1999, 2000}},
    {draw_id_radius_picture, {2004, 2005}},
    {draw_od_chamfer_picture, {2009, 2010}},
    {draw_id_chamfer_picture, {2014, 2015}},
    {draw_drill_picture, {1939, 1940, 1941}},
    {draw_peck_drill_picture, {1944, 1945, 1946, 1947}},
    {draw_tap_picture, {1949, 1950, 1951}},
    {draw_reverse_tap_picture, {1994, 1995, 1996}},
    {draw_od_thread_picture, {1929, 1930, 1931}},
    {draw_id_thread_picture, {1934, 1935, 1936}},
    {draw_od_thread_repair_picture, {2413, 1930, 1931}},
    {draw_id_thread_repair_picture, {2413, 1935, 1931}},
    {draw_od_groove_picture, {1964, 1965}},
    {draw_id_groove_picture, {1969, 1970}},
    {draw_part_off_picture, {1974}},
    {draw_part_off_peck_picture, {1979, 1980}},
};

void show_mode_title(const char* text) {
  window_rec* w = content_window();
  set_background(page_background());
  set_window_colour(w, COLOUR_TEXT);
  draw_large_window_text(w, 250, 150, text);
}

void show_not_zeroed_screen() {
  window_rec* w = content_window();
  set_background(page_background());
  set_foreground(COLOUR_NOTICE);
  // Two text rows above the centre row of the tab area.
  constexpr int16_t centre_row = ((355 - 21) / 2 + 21) / 14;
  if (const uint8_t* picture = get_builtin_bitmap(bitmap_not_zeroed))
    draw_window_bitmap(w, picture, 88, int16_t((centre_row - 2) * 14));
  set_window_colour(w, COLOUR_NOTICE);
  draw_window_field_text(w, 150, 140, get_status_text(ST_NOT_ZEROED), field_width, 0);
  char joined[512] = {};
  join(joined, sizeof joined,
       {get_status_text(ST_CLEAR_TAILSTOCK), " ", get_status_text(ST_PRESS_RESET), " ",
        get_status_text(ST_THEN_POWER_UP)});
  draw_window_wrapped_text(w, 55, 164, 525, 100, joined, 0);
}

void describe_manual_tab() { show_tab_title(get_status_text(ST_MANUAL_MODE)); }
void describe_setup_tab() { show_tab_title(get_setup_page_text(SET_SETUP_MODE)); }
void describe_chamfer_tab() { show_tab_title(get_status_text(ST_CHAMFER_MODE)); }
void describe_turn_face_tab() { show_tab_title(get_status_text(ST_TURN_FACE_MODE)); }
void describe_chamfer_radius_tab() { show_tab_title(get_status_text(ST_CHAMFER_RADIUS_MODE)); }
void describe_drill_tap_tab() { show_tab_title(get_status_text(ST_DRILL_TAP_MODE)); }
void describe_threading_tab() { show_tab_title(get_status_text(ST_THREADING_MODE)); }
void describe_grooving_tab() { show_tab_title(get_status_text(ST_GROOVING_MODE)); }
void describe_qdx_tab() { show_tab_title(get_setup_page_text(SET_QDX_SETUP)); }

void describe_quick_code_tab() {
  set_background(page_background());
  set_foreground(0);
  show_tab_title(quick_code_title);
}

void describe_cycle_tab(int16_t leaf) {
  if (leaf < 0 || leaf >= cycle_leaf_count) return;
  const cycle_description_rec& d = cycle_descriptions[leaf];
  hide_conv_message();
  if (on_page())
    show_tab_navigation_hint();
  else
    show_activate_tabs_hint();
  d.picture();
  window_rec* w = content_window();
  set_window_colour(w, COLOUR_TEXT);
  for (int i = 0; i < 5 && d.lines[i]; ++i)
    draw_window_field_text(w, 25, int16_t(50 + 14 * i), get_lang_text(d.lines[i]), field_width, 0);
}

void show_loader_tab_preview(int16_t loader_tab) {
  static void (*const pictures[4])() = {draw_grid_pattern_preview, draw_load_to_chuck_preview,
                                        draw_unload_from_chuck_preview, draw_run_mode_preview};
  if (loader_tab < 0 || loader_tab > 3) return;
  hide_conv_message();
  char line[loader_line_size] = {};
  append_text_if_fits(line, sizeof line, get_setup_page_text(int16_t(SET_GRID_PATTERN_LINE + loader_tab)));
  // The window is cleared first: the lines of the four tabs differ in length.
  show_hint_window();
  if (on_page())
    show_hint_text(line, -1);
  else
    show_activate_tabs_hint();
  pictures[loader_tab]();
}

void show_manual_help(int16_t first) {
  if (!first) return;  // the help takes no keys: they stay with the machine keys
  if (on_page()) return_to_conversational_jog();
  show_hint_window();
  window_rec* w = content_window();
  set_window_colour(w, COLOUR_TEXT);
  draw_window_field_text(w, 15, 65, get_status_text(ST_XZ_AXES), field_width, 0);
  char axes[manual_axes_size] = {};
  join(axes, sizeof axes,
       {get_status_text(ST_LOCKED_1), " ", get_status_text(ST_LOCKED_2), " ", get_status_text(ST_LOCKED_3), " ",
        get_status_text(ST_LOCKED_4), " [SHIFT] ", get_status_text(ST_AND_EITHER), " [+X] ", get_status_text(ST_OR),
        " [-X]", ",", " [+Z]", get_status_text(ST_COMMA_OR), " [-Z] ", get_status_text(ST_WILL), " ",
        get_status_text(ST_LOCK_AXIS), " [SHIFT] ", get_status_text(ST_SAME_BUTTON), get_status_text(ST_UNLOCK_AXIS)});
  draw_window_wrapped_text(w, 25, 80, 550, 100, axes, 0);
  draw_window_field_text(w, 15, 190, get_status_text(ST_SPINDLE), field_width, 0);
  char spindle[manual_spindle_size] = {};
  join(spindle, sizeof spindle,
       {get_status_text(ST_SPINDLE_1), get_status_text(ST_SPINDLE_2), " [FWD] ", get_status_text(ST_SPINDLE_OR),
        " [REV] ", get_status_text(ST_SPINDLE_3), get_status_text(ST_SPINDLE_4), "+/-10% ",
        get_status_text(ST_SPINDLE_5), "."});
  draw_window_wrapped_text(w, 25, 205, 550, 100, spindle, 0);
}

void run_quick_code_tab(int16_t first) {
  if (first) {
    show_hint_window();
    if (on_page())
      show_hint_text("Press F1 for JXD help.              Press F2 to select new template.", -1);
    else
      show_activate_tabs_hint();
  }
  quick_code_step(first);
}
