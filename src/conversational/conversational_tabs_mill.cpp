// The mill's conversational tab tree on page 32: a top strip of seven tabs
// (MANUAL, SETUP, FACE, DRILL, POCKET MILLING, ENGRAVING and the quick-code
// tab) with nested strips below SETUP, DRILL, POCKET MILLING and ENGRAVING.
// Built on first use in the current language, redrawn in full when the
// display, the alarms, the machine-ready state or a zeroing after POWER UP
// changed, otherwise stepped with the page's key. Also the common previews
// (caption, "not zeroed" notice) and the mode functions the screens call.
// MILL; runs on the CNC thread inside the screen pass.
#include <cstring>

#include "conversational/conversational.h"
#include "conversational/probing.h"
#include "conversational/quick_code.h"
#include "conversational/recorder.h"
#include "conversational/shape_creator.h"
#include "conversational/soft_stops.h"
#include "conversational/templates.h"
#include "executive/alarms.h"
#include "executive/cycle_state.h"
#include "executive/execution_reset.h"
#include "executive/jog_selection.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "interpreter/machine_queries.h"
#include "interpreter/run_tracking.h"
#include "offsets/offset_tables.h"
#include "pages/manual_jog.h"
#include "screen/fonts.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "program/edit_cursor.h"

namespace {

tab_list_rec top_strip, setup_strip, drill_strip, pocket_strip, engrave_strip;

// Title arrays handed to create_tab_list; filled at every build.
const char* trmtab_names[tab_count_max];
const char* offset_names[tab_count_max];
const char* drill_names[tab_count_max];
const char* pocket_names[tab_count_max];
const char* engrave_names[tab_count_max];

constexpr char quick_code_title[] = "JXD";

// Screen texts of the tree's titles and captions.
constexpr int16_t SCR_MANUAL = 0, SCR_SETUP = 1, SCR_FACE = 3, SCR_DRILL = 4, SCR_POCKET_MILLING = 5,
                  SCR_ENGRAVING = 6, SCR_WORK = 8, SCR_TOOL = 9, SCR_BOLT_CIRCLE = 10, SCR_BOLT_LINE = 11,
                  SCR_SINGLE_HOLE = 12, SCR_CIRCULAR = 13, SCR_RECTANGLE = 14, SCR_STRAIGHT_LINE = 15,
                  SCR_SERIAL_NUMBER = 16, SCR_TOOL_PROBE_CAL = 440, SCR_WORK_PROBE_CAL = 441, SCR_IRREGULAR = 544;
constexpr int16_t SCR_DRILLING = 51, SCR_MANUAL_MODE = 59, SCR_SOFT_STOPS_MODE = 60;
// Status texts of the not-zeroed notice.
constexpr int16_t ST_NOT_ZEROED = 89, ST_PRESS_RESET = 91, ST_THEN_POWER_UP = 92;

constexpr int16_t area_x0 = 0, area_x1 = 628, area_y1 = 355;
constexpr int16_t COLOUR_NOTICE = 7;

uint8_t page_background_colour() {
  return uint8_t(current_page == PAGE_CONVERSATIONAL ? 255 : get_setting(SETTING_BACKGROUND_COLOR));
}

// A tab whose screen is not in this program yet: its caption.
void hint_for_preview() {
  show_hint_window();
  if (current_page == PAGE_CONVERSATIONAL)
    show_cursor_keys_hint();
  else
    show_activate_tabs_hint();
}

void caption_or_notice(const char* caption) {
  if (all_axes_zeroed())
    draw_tab_caption(caption);
  else
    show_not_zeroed_notice();
}

void clear_names(const char* (&names)[tab_count_max]) {
  for (auto& n : names) n = nullptr;
}

void build_tree() {
  // 1. titles in the current language
  clear_names(trmtab_names);
  clear_names(offset_names);
  clear_names(drill_names);
  clear_names(pocket_names);
  clear_names(engrave_names);
  const int16_t top_texts[] = {SCR_MANUAL, SCR_SETUP, SCR_FACE, SCR_DRILL, SCR_POCKET_MILLING, SCR_ENGRAVING};
  for (int i = 0; i < 6; ++i) trmtab_names[i] = get_screen_text(top_texts[i]);
  trmtab_names[quick_code_tab_index] = quick_code_title;
  const bool probe = get_parameter(parameter_slot(PAR_KWZ_PROBE)) != 0;
  offset_names[0] = get_screen_text(SCR_WORK);
  offset_names[1] = get_screen_text(SCR_TOOL);
  if (probe) {
    offset_names[2] = get_screen_text(SCR_TOOL_PROBE_CAL);
    offset_names[3] = get_screen_text(SCR_WORK_PROBE_CAL);
  }
  drill_names[0] = get_screen_text(SCR_BOLT_CIRCLE);
  drill_names[1] = get_screen_text(SCR_BOLT_LINE);
  drill_names[2] = get_screen_text(SCR_SINGLE_HOLE);
  pocket_names[0] = get_screen_text(SCR_CIRCULAR);
  pocket_names[1] = get_screen_text(SCR_RECTANGLE);
  pocket_names[2] = get_screen_text(SCR_IRREGULAR);
  engrave_names[0] = get_screen_text(SCR_STRAIGHT_LINE);
  engrave_names[1] = get_screen_text(SCR_SERIAL_NUMBER);

  // 2. the strips, all over one area
  create_tab_list(&top_strip, trmtab_names, 1, area_x0, conv_tab_area_top, area_x1, area_y1);
  create_tab_list(&setup_strip, offset_names, -1, area_x0, conv_tab_area_top, area_x1, area_y1);
  create_tab_list(&drill_strip, drill_names, -1, area_x0, conv_tab_area_top, area_x1, area_y1);
  create_tab_list(&pocket_strip, pocket_names, -1, area_x0, conv_tab_area_top, area_x1, area_y1);
  create_tab_list(&engrave_strip, engrave_names, -1, area_x0, conv_tab_area_top, area_x1, area_y1);

  // 3. nested strips
  top_strip.tabs[1].nested = &setup_strip;
  top_strip.tabs[3].nested = &drill_strip;
  top_strip.tabs[4].nested = &pocket_strip;
  top_strip.tabs[5].nested = &engrave_strip;

  // 4. callbacks; the soft-stop limits are reset in the middle, as the
  // manual and setup screens that use them are installed
  top_strip.tabs[0].content = run_manual_mode_screen;
  top_strip.tabs[0].focus = preview_manual_tab;
  top_strip.tabs[1].focus = preview_setup_tab;
  setup_strip.tabs[0].content = run_work_setup_tab;
  setup_strip.tabs[0].focus = preview_work_setup_tab;
  setup_strip.tabs[1].content = run_tool_setup_tab;
  setup_strip.tabs[1].focus = preview_tool_setup_tab;
  if (probe) {
    setup_strip.tabs[2].content = run_tool_probe_cal_tab;
    setup_strip.tabs[2].focus = preview_tool_probe_cal_tab;
    setup_strip.tabs[3].content = run_work_probe_cal_tab;
    setup_strip.tabs[3].focus = preview_work_probe_cal_tab;
  }
  reset_soft_stop_limits();
  top_strip.tabs[2].content = run_face_screen;
  top_strip.tabs[2].focus = preview_face_tab;
  top_strip.tabs[3].focus = preview_drill_tab;
  drill_strip.tabs[0].content = run_bolt_circle_screen;
  drill_strip.tabs[0].focus = preview_bolt_circle_tab;
  drill_strip.tabs[1].content = run_bolt_line_screen;
  drill_strip.tabs[1].focus = preview_bolt_line_tab;
  drill_strip.tabs[2].content = run_single_hole_screen;
  drill_strip.tabs[2].focus = preview_single_hole_tab;
  top_strip.tabs[4].focus = preview_pocket_milling_tab;
  pocket_strip.tabs[0].content = run_circ_pocket_screen;
  pocket_strip.tabs[0].focus = preview_circ_pocket_tab;
  pocket_strip.tabs[1].content = run_rect_pocket_screen;
  pocket_strip.tabs[1].focus = preview_rect_pocket_tab;
  pocket_strip.tabs[2].content = run_irregular_pocket_screen;
  pocket_strip.tabs[2].focus = preview_irregular_pocket_tab;
  top_strip.tabs[5].focus = preview_engraving_tab;
  engrave_strip.tabs[0].content = run_text_engraving_screen;
  engrave_strip.tabs[0].focus = preview_text_engraving_tab;
  engrave_strip.tabs[1].content = run_serial_engraving_screen;
  engrave_strip.tabs[1].focus = preview_serial_engraving_tab;
  top_strip.tabs[quick_code_tab_index].content = run_quick_code_tab;
  top_strip.tabs[quick_code_tab_index].focus = preview_quick_code_tab;

  // 5. the language's default texts of the engraving template and the shapes
  reset_engraving_text();
  reset_shape_names();
}

void set_page_colours() {
  set_background(page_background_colour());
  set_foreground(0);
}

// The irregular pocket's content draws over the strips: both again.
void redraw_covered_strips() {
  if (!pocket_strip.tabs[2].content_shown) return;
  set_foreground(0);
  draw_tab_strip(&top_strip);
  draw_tab_strip(&pocket_strip);
}

}  // namespace

tab_list_rec* const conversational_tabs[conversational_strip_count] = {&top_strip, &setup_strip, &drill_strip, &pocket_strip,
                                              &engrave_strip};
int16_t conv_redraw_after_zero;

void run_conversational_page(int16_t full) {
  if (!top_strip.built) {
    // A tree built anew starts on no tab: it is drawn whole, whatever the
    // screen showed of the old one; a waiting key is routed on the next pass.
    build_tree();
    full = -1;
  }
  set_page_colours();
  run_conversational_tree(full, redraw_covered_strips);
}

void reset_conversational_page() {
  top_strip.built = 0;
  if (current_display == DISPLAY_CONVERSATIONAL) {
    close_shape_windows();
    set_colour(7);
    run_recorder(0, 0);
  }
}

void draw_tab_caption(const char* text) {
  window_rec* w = &top_strip.window;
  set_background(page_background_colour());
  set_window_colour(w, 0);
  font_query_rec query{20, 12, 1, {0, 0, 0}, get_font_charset()};
  font_select_rec* large = find_font_for_charset(&query);
  font_select_rec* previous = large ? select_font(large) : nullptr;
  draw_window_field_text(w, 200, 150, text, 80, 0);
  if (previous) restore_font(previous);
}

void show_not_zeroed_notice() {
  window_rec* w = &top_strip.window;
  set_background(page_background_colour());
  set_foreground(COLOUR_NOTICE);
  if (const uint8_t* picture = get_builtin_bitmap(259)) draw_window_bitmap(w, picture, 88, 154);
  set_window_colour(w, COLOUR_NOTICE);
  draw_window_field_text(w, 150, 140, get_status_text(ST_NOT_ZEROED), 80, 0);
  char joined[512] = {};
  if (append_text_if_fits(joined, sizeof joined, get_status_text(ST_PRESS_RESET)) &&
      append_text_if_fits(joined, sizeof joined, " "))
    append_text_if_fits(joined, sizeof joined, get_status_text(ST_THEN_POWER_UP));
  draw_window_wrapped_text(w, 55, 164, 525, 100, joined, 0);
}

// --- previews of this tree ---

void preview_manual_tab() {
  set_page_colours();
  hint_for_preview();
  caption_or_notice(get_screen_text(SCR_MANUAL_MODE));
}

void preview_soft_stops_tab() {
  set_colour(7);
  hint_for_preview();
  caption_or_notice(get_screen_text(SCR_SOFT_STOPS_MODE));
}

void preview_quick_code_tab() {
  set_page_colours();
  hint_for_preview();
  caption_or_notice(quick_code_title);
}

void preview_drill_tab() {
  hide_conv_message();
  if (current_page == PAGE_CONVERSATIONAL)
    show_cursor_keys_hint();
  else
    show_activate_tabs_hint();
  caption_or_notice(get_screen_text(SCR_DRILLING));
}

void run_quick_code_tab(int16_t first) {
  if (first) {
    show_hint_window();
    if (current_page == PAGE_CONVERSATIONAL)
      show_hint_text("Press F1 for JXD help.              Press F2 to select new template.", -1);
    else
      show_activate_tabs_hint();
  }
  quick_code_step(first);
}

// --- mode functions ---

void reengage_handwheel_axes() {
  if (!(common_switch_4() & CS4_MANUAL_JOG)) return;
  handwheel_mode_word = -1;
  if (!is_machine_busy()) {
    set_axis_jog_state('X', AXIS_STATE_HANDWHEEL);
    set_axis_jog_state('Y', AXIS_STATE_HANDWHEEL);
  }
}

void return_to_conversational_jog() {
  // A program that a template handed to MDI keeps its mode while it runs,
  // stands in a feed hold or at a stop: a full redraw of the page (its
  // content's first call) must not take the mode from under it. The
  // templates return to conversational jog once the machine is at rest.
  if (cycle_running || is_program_cycle_active()) return;
  reengage_handwheel_axes();
  set_operating_mode(MODE_CONV_JOG, MODE_REASON_INTERNAL);
}

void leave_conversational_for_mdi() {
  reengage_handwheel_axes();
  update_manual_jog_limits();
  if (operating_mode != MODE_DNC) {
    set_operating_mode(MODE_MDI, MODE_REASON_INTERNAL);
    reset_program_execution();
  }
}

void leave_conversational_for_edit() {
  reengage_handwheel_axes();
  update_manual_jog_limits();
  set_operating_mode(MODE_EDIT, MODE_REASON_INTERNAL);
  reset_program_execution();
}

void leave_conversational_for_jog() {
  reengage_handwheel_axes();
  set_operating_mode(MODE_JOG, MODE_REASON_INTERNAL);
}

// --- what the remote jog handle reads ---

// --- what the recorder records ---

int16_t is_recordable_screen_active() {
  if (top_strip.tabs[2].content_shown) return -1;  // FACE
  for (const tab_entry_rec& t : drill_strip.tabs)
    if (t.content_shown) return -1;
  if (pocket_strip.tabs[0].content_shown || pocket_strip.tabs[1].content_shown) return -1;
  if (pocket_strip.tabs[2].content_shown && shape_creator_open != -1) return -1;
  for (const tab_entry_rec& t : engrave_strip.tabs)
    if (t.content_shown) return -1;
  if (par<PAR_KWZ_PROBE>() != 0) {
    // The probing dispatcher also carries out F2 and an open probing window's keys here.
    if (setup_strip.tabs[0].content_shown && dispatch_probe_request(54, 0) != 0) return -1;
    if (setup_strip.tabs[1].content_shown) {
      const int16_t spindle = tool_in_spindle.load();
      const int16_t type = spindle >= 1 && spindle <= offset_tool_count ? tool_types[spindle - 1] : int16_t(0);
      if (dispatch_probe_request(type, 0) != 0) return -1;
    }
  }
  return 0;
}

void reset_conversational_tabs_words() {
  // top_strip, setup_strip, drill_strip, pocket_strip, engrave_strip
  for (tab_list_rec* t : conversational_tabs) *t = tab_list_rec{};
  clear_names(trmtab_names);
  clear_names(offset_names);
  clear_names(drill_names);
  clear_names(pocket_names);
  clear_names(engrave_names);
  conv_redraw_after_zero = 0;
}
