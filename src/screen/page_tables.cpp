// The static page tables: the 52 window descriptors (each page's size and
// its draw and key functions) and the screen windows (75 in MILL, 68 in
// LATHE) that place the pages on the screen under mode, display and
// sub-display conditions.
// Runs on the CNC thread; owns no battery-backed data.
#include <initializer_list>

#include "conversational/conversational.h"
#include "diagnostics/debug_windows.h"
#include "diagnostics/raw_data_pages.h"
#include "executive/alarm_pages.h"
#include "executive/operating_modes.h"
#include "interpreter/graphics_page.h"
#include "lathe/pages/tool_offset_pages.h"
#include "offsets/combined_offsets_page.h"
#include "offsets/pocket_table.h"
#include "offsets/tool_life.h"
#include "offsets/tool_management.h"
#include "offsets/tool_offsets_page.h"
#include "offsets/work_offsets_page.h"
#include "pages/help_calc_page.h"
#include "pages/input_line_pane.h"
#include "pages/clock_page.h"
#include "pages/machine_state_panes.h"
#include "pages/macro_variables_page.h"
#include "pages/operator_pages.h"
#include "pages/parameters_page.h"
#include "program/edit_pages.h"
#include "program/editor_menus.h"
#include "program/program_view.h"
#include "program/second_edit.h"
#include "pages/settings_page.h"
#include "pages/position_boxes.h"
#include "pages/timers_pages.h"
#include "pallet/pallet_changer.h"
#include "lathe/devices/tailstock_window.h"
#include "lathe/pages/bar_feeder_page.h"
#include "lathe/pages/loader_page.h"
#include "pallet/schedule_pages.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "transfer/device_manager.h"

namespace {

// No screen window uses descriptor 4, so its page is never drawn.
void draw_unused_alarm_pane(screen_window_rec*) {}

// LATHE: the MILL's pallet recovery page has no lathe page in its place; it
// draws nothing and takes every key.
void draw_empty_page(screen_window_rec*) {}
int16_t take_every_key(int16_t) { return 0; }

// A row's function by configuration. The LATHE's pages link only into the
// LATHE, so the other configuration's name must not be odr-used: a template
// drops the branch it does not take.
using page_draw_fn = void (*)(screen_window_rec*);
using page_filter_fn = int16_t (*)(int16_t);
template <page_draw_fn mill, page_draw_fn lathe>
constexpr page_draw_fn config_page() {
  if constexpr (is_mill) return mill;
  else return lathe;
}
template <page_filter_fn mill, page_filter_fn lathe>
constexpr page_filter_fn config_filter() {
  if constexpr (is_mill) return mill;
  else return lathe;
}

}  // namespace

window_desc_rec window_desc_table[window_desc_count] = {
    {pack_window_size(394, 166), draw_alarm_codes_window, nullptr},  // 0 alarm and active-codes pane
    {pack_window_size(154, 166), draw_current_tool_pane, nullptr},  // 1 current-tool pane, small
    {pack_window_size(216, 188), draw_current_tool_pane, nullptr},  // 2 current-tool pane, large
    {pack_window_size(630, 468), messages_page_draw, messages_page_key},  // 3 MESSAGES page
    {pack_window_size(394, 166), draw_unused_alarm_pane, nullptr},  // 4 alarm pane
    {pack_window_size(630, 468), draw_alarms_page, alarms_page_key},  // 5 ALARM page
    {pack_window_size(482, 188), draw_jog_positions, filter_jog_positions_key},  // 6 positions box of JOG mode
    // 7 MILL: tool-management pane of JOG mode; LATHE: the tailstock settings window (page 74)
    {pack_window_size(278, 188), config_page<draw_group_summary_pane, draw_tailstock_settings_window>(), nullptr},
    {pack_window_size(630, 468), draw_tool_management_page, filter_tool_management_key},  // 8 advanced tool management page
    {pack_window_size(630, 188), draw_clipboard_page, nullptr},  // 9 CLIPBOARD pane
    {pack_window_size(630, 298), draw_clock_page, filter_clock_key},  // 10 REAL-TIME CLOCK page
    {pack_window_size(630, 298), draw_current_commands_page, nullptr},  // 11 current commands pane
    {pack_window_size(74, 166), draw_coolant_pane, nullptr},  // 12 COOLANT pane
    {pack_window_size(382, 468), draw_program_view, program_view_key},  // 13 program view
    {pack_window_size(382, 136), draw_debug_help_page, nullptr},  // 14 help pane of the debug display mode
    {pack_window_size(630, 328), draw_debug_window, filter_debug_window_key},  // 15 debug window 1
    {pack_window_size(382, 232), draw_raw_data_page, filter_raw_data_key},  // 16 raw-data pane of the debug display mode
    {pack_window_size(1016, 328), draw_servo_plot_page, servo_plot_page_key},  // 17 servo history plot page
    {pack_window_size(630, 328), draw_second_debug_window, filter_second_debug_window_key},  // 18 debug window 2
    {pack_window_size(622, 26), draw_status_box, nullptr},  // 19 STATUS pane
    {pack_window_size(506, 468), draw_active_pane, active_pane_key},  // 20 editor page, active program
    {pack_window_size(506, 468), draw_inactive_pane, inactive_pane_key},  // 21 editor page, background editor
    {pack_window_size(382, 188), draw_editor_help_window, nullptr},  // 22 EDITOR HELP pane
    {pack_window_size(630, 468), graphics_page_draw, graphics_page_key},  // 23 GRAPHICS page
    {pack_window_size(630, 468), draw_help_calc_page, filter_help_calc_key},  // 24 HELP and calculator page
    {pack_window_size(390, 26), draw_input_line_pane, filter_input_line_key},  // 25 input line pane
    {pack_window_size(630, 468), draw_conversational_page, filter_conversational_key},  // 26 conversational page
    {pack_window_size(630, 468), draw_device_manager_page, handle_device_manager_page_key},  // 27 device manager page
    {pack_window_size(630, 298), draw_macro_variables_page, filter_macro_variables_key},  // 28 MACRO SYSTEM VARIABLES page
    {pack_window_size(630, 468), draw_maintenance_page, filter_maintenance_key},  // 29 MAINTENANCE page
    {pack_window_size(1016, 36), draw_status_bar, nullptr},  // 30 status bar
    // 31 MILL: minimum-oil machining set-up page; LATHE: the bar feeder page (page 72)
#ifdef ZELK_MILL
    {pack_window_size(630, 298), draw_nuv_setup_page, filter_nuv_setup_key},
#else
    {pack_window_size(630, 298), draw_bar_feeder_page, handle_bar_feeder_page_key},
#endif
    {pack_window_size(1016, 26), draw_mode_window, nullptr},  // 32 title bar
    // 33 MILL: pallet schedule page; LATHE: the parts loader page in its place (page 23)
    {pack_window_size(630, 468), config_page<draw_pallet_schedule_page, draw_loader_page_window>(),
     config_filter<filter_pallet_schedule_key, filter_loader_page_key>()},
    {pack_window_size(630, 468), draw_parameters_page, filter_parameters_page_key},  // 34 PARAMETERS page
    {pack_window_size(630, 468), draw_pocket_tool_table_page, filter_pocket_table_key},  // 35 POCKET TOOL TABLE page
    {pack_window_size(630, 232), draw_pocket_legend_window, nullptr},  // 36 heavy and large tool legend
    {pack_window_size(410, 188), draw_positions_box, filter_positions_box_key},  // 37 one-system positions box
    {pack_window_size(630, 468), draw_positions_pane, filter_positions_pane_key},  // 38 positions pane of the COMMANDS display
    {pack_window_size(382, 136), draw_servo_tool_help, nullptr},  // 39 SERVO TOOL HELP pane
    {pack_window_size(630, 468), draw_settings_page, filter_settings_key},  // 40 SETTINGS page
    {pack_window_size(248, 188), draw_main_spindle_pane, nullptr},  // 41 MAIN SPINDLE pane
    {pack_window_size(382, 188), draw_spindle_feed_box, nullptr},  // 42 spindle and feed status box
    {pack_window_size(630, 298), draw_operation_timers_page, filter_operation_timers_key},  // 43 OPERATION TIMERS & SETUP page
    {pack_window_size(216, 188), draw_timers_pane, nullptr},  // 44 TIMERS & COUNTERS pane
    {pack_window_size(630, 468), draw_tc_recovery_window, filter_tc_recovery_key},  // 45 TOOL CHANGER RECOVERY page
    {pack_window_size(630, 468), config_page<draw_pallet_recovery_page, draw_empty_page>(),
     config_filter<record_pallet_recovery_key, take_every_key>()},  // 46 PALLET CHANGER RECOVERY page
    {pack_window_size(630, 468), draw_tool_life_page, filter_tool_life_key},  // 47 TOOL LIFE page
    {pack_window_size(630, 468), draw_tool_load_page, filter_tool_load_key},  // 48 TOOL LOAD page
    // 49 MILL: combined tool and work offsets page; LATHE: the program offsets page
    {pack_window_size(630, 298), config_page<draw_combined_offsets_page, draw_program_offsets_page>(),
     config_filter<filter_combined_offsets_key, filter_program_offsets_key>()},
    // 50 MILL: PROGRAM TOOL OFFSETS page; LATHE: the tool geometry page
    {pack_window_size(630, 232), config_page<draw_tool_offsets_page, draw_tool_geometry_page>(),
     config_filter<filter_tool_offsets_key, filter_tool_geometry_key>()},
    {pack_window_size(630, 232), draw_work_zero_offset_page, filter_work_offset_key},  // 51 WORK ZERO OFFSET page
};

namespace {

constexpr uint32_t all = 0xFFFFFFFF;
constexpr uint32_t bits(std::initializer_list<int> list) {
  uint32_t m = 0;
  for (int b : list) m |= uint32_t(1) << b;
  return m;
}
constexpr uint32_t all_but(std::initializer_list<int> list) { return ~bits(list); }

screen_window_rec row(int16_t page, int16_t x, int16_t y, int desc, uint32_t modes, uint32_t displays,
                      uint32_t subs) {
  screen_window_rec r{};
  r.page_id = page;
  r.mode_mask = modes;
  r.display_mask = displays;
  r.sub_display_mask = subs;
  r.x = x;
  r.y = y;
  r.desc = &window_desc_table[desc];
  r.redraw = 255;
  return r;
}

// Record 15, the title bar, and record 59, the status bar, are framed by
// the screen pass itself through their init hooks.
screen_window_rec with_hooks(screen_window_rec r, screen_window_hook hook, screen_window_hook hook_2, int16_t colour,
                             const char* title) {
  r.init_hook = hook;
  r.init_hook_2 = hook_2;
  r.colour = colour;
  r.style = 0;
  r.title = title;
  return r;
}

// Screen windows in table order (page, x, y, descriptor, modes, displays, sub-displays).
const screen_window_rec mill_screen_windows[75] = {
    row(69, 4, 738, 25, all, all, all),  // 0
    row(1, 390, 34, 34, all, bits({5}), all),  // 1
    row(2, 390, 34, 40, all, bits({8}), all),  // 2
    row(3, 390, 34, 0, bits({0}), bits({0, 1, 2}), all),  // 3
    row(10, 788, 34, 12, bits({0}), bits({0, 1, 2}), all),  // 4
    row(30, 866, 34, 1, bits({0}), bits({0, 1, 2}), all),  // 5
    row(30, 866, 34, 1, bits({0, 1, 2, 3, 4, 5, 6, 7}), bits({3}), bits({0, 1, 2, 11, 12, 14})),  // 6
    row(3, 390, 34, 0, bits({0, 1, 2, 3, 4, 5, 6, 7}), bits({3}), bits({0, 1, 2, 11, 12, 14})),  // 7
    row(35, 390, 204, 11, bits({0, 1, 2, 3, 4, 5, 6, 7}), bits({3}), bits({12})),  // 8
    row(10, 788, 34, 12, bits({0, 1, 2, 3, 4, 5, 6, 7}), bits({3}), bits({0, 1, 2, 11, 12, 14})),  // 9
    row(31, 804, 506, 2, bits({4}), bits({1, 4, 5, 6, 7, 8, 9}), all),  // 10
    row(31, 804, 506, 2, bits({0}), bits({7}), all),  // 11
    row(31, 804, 506, 2, bits({1, 6, 7}), all_but({3, 22, 23}), all),  // 12
    row(40, 390, 506, 37, bits({4}), bits({1, 2, 4, 5, 6, 7, 8, 9}), all),  // 13
    row(75, 390, 34, 38, all, bits({3}), bits({16})),  // 14
    row(4, 4, 4, 32, all, all, all),  // 15
    row(53, 390, 204, 49, bits({0}), bits({0, 1, 2}), all),  // 16
    row(23, 390, 34, 33, bits({0, 1, 2, 3, 4, 5, 6, 7}), bits({3}), bits({15})),  // 17
    row(58, 390, 34, 29, bits({0, 1, 2, 3, 4, 5, 6, 7}), bits({3}), bits({7})),  // 18
    row(68, 390, 34, 47, bits({0, 1, 2, 3, 4, 5, 6, 7}), bits({3}), bits({6})),  // 19
    row(67, 390, 34, 48, bits({0, 1, 2, 3, 4, 5, 6, 7}), bits({3}), bits({5})),  // 20
    row(57, 390, 34, 35, bits({0, 1, 2, 3, 4, 5, 6, 7}), bits({3}), bits({10})),  // 21
    row(55, 390, 34, 50, bits({1, 3, 4, 5, 6}), bits({1, 2, 13}), all),  // 22
    row(55, 390, 34, 50, bits({7}), bits({2}), all),  // 23
    row(64, 390, 270, 36, bits({1, 3, 4, 5, 6, 7}), bits({13}), all),  // 24
    row(56, 390, 270, 51, bits({1, 3, 4, 5, 6}), bits({1, 2, 13}), all),  // 25
    row(56, 390, 270, 51, bits({7}), bits({2}), all),  // 26
    row(256, 4, 506, 42, all_but({2, 4}), all_but({DISPLAY_EDIT, 22, 23}), all),  // 27
    row(256, 4, 506, 42, bits({0, 1, 2, 3, 4, 5}), bits({22}), all),  // 28
    row(256, 4, 506, 42, bits({4}), bits({1, 2, 4, 5, 6, 7, 8, 9}), all),  // 29
    row(255, 4, 506, 41, bits({2}), all_but({22, 23}), all),  // 30
    row(5, 390, 34, 27, bits({5}), bits({0}), all),  // 31
    row(5, 390, 34, 27, all, bits({12}), all),  // 32
    row(6, 4, 34, 20, bits({4}), bits({0, DISPLAY_EDIT}), all),  // 33
    row(8, 514, 34, 21, bits({4}), bits({0, DISPLAY_EDIT}), all),  // 34
    row(8, 514, 34, 21, bits({0}), bits({11}), all),  // 35
    row(22, 4, 506, 22, bits({4}), all_but({1, 2, 4, 5, 6, 7, 8, 9, 21, 22, 23}), all),  // 36
    row(21, 390, 506, 9, bits({4}), all_but({1, 2, 4, 5, 6, 7, 8, 9, 21, 22, 23}), all),  // 37
    row(32, 390, 34, 26, bits({6, 7}), bits({0, 1, 21}), all),  // 38
    row(32, 390, 34, 26, bits({1}), bits({0, 21}), all),  // 39
    row(32, 390, 34, 26, bits({3}), bits({21}), all),  // 40
    row(33, 4, 34, 13, bits({0, 1, 2, 3, 5, 6, 7}), all, all),  // 41
    row(33, 4, 34, 13, bits({4}), bits({7}), all),  // 42
    row(55, 390, 34, 50, bits({3}), bits({0, 1, 2}), all),  // 43
    row(56, 390, 270, 51, bits({3}), bits({0, 1, 2}), all),  // 44
    row(33, 4, 34, 13, bits({4}), all_but({DISPLAY_EDIT}), all),  // 45
    row(9, 390, 34, 24, all, bits({6}), all),  // 46
    row(7, 390, 34, 23, bits({0, 1, 4, 6}), bits({7}), all),  // 47
    row(11, 804, 506, 44, bits({0, 3, 5}), all_but({7, 22, 23}), all),  // 48
    row(11, 804, 506, 44, bits({4}), bits({2}), all),  // 49
    row(11, 804, 506, 44, bits({1}), bits({3}), all),  // 50
    row(24, 390, 204, 43, bits({0, 1, 2, 3, 4, 5, 6, 7}), bits({3}), bits({1})),  // 51
    row(12, 390, 204, 10, bits({0, 1, 2, 3, 4, 5, 6, 7}), bits({3}), bits({2})),  // 52
    row(71, 390, 204, 31, bits({0, 1, 2, 3, 5, 6, 7}), bits({3}), bits({11})),  // 53
    row(13, 390, 204, 28, bits({0, 1, 2, 3, 4, 5, 6, 7}), bits({3}), bits({0})),  // 54
    row(40, 390, 506, 37, bits({0, 1, 3, 5, 6, 7}), all_but({22, 23}), all),  // 55
    row(41, 256, 506, 6, bits({2}), all_but({22, 23}), all),  // 56
    row(50, 742, 506, 7, bits({2}), all_but({22, 23}), all),  // 57
    row(51, 390, 34, 8, bits({0, 1, 2, 3, 4, 5, 6, 7}), bits({3}), bits({4})),  // 58
    row(14, 4, 698, 30, all, all, all),  // 59
    row(70, 398, 738, 19, all, all, all),  // 60
    row(20, 390, 34, 5, all, bits({4}), all),  // 61
    row(18, 390, 34, 3, all, bits({9}), all),  // 62
    row(52, 390, 34, 45, all, bits({14}), all),  // 63
    row(123, 390, 34, 46, all, bits({20}), all),  // 64
    row(57, 390, 34, 35, all, bits({14}), all),  // 65
    row(55, 390, 34, 50, bits({2}), bits({0, 1, 2, 13}), all),  // 66
    row(64, 390, 270, 36, bits({2}), bits({13}), all),  // 67
    row(56, 390, 270, 51, bits({2}), bits({0, 1, 2, 13}), all),  // 68
    row(59, 390, 34, 15, all, bits({22, 23}), all),  // 69
    row(60, 390, 366, 18, all, bits({22}), all),  // 70
    row(65, 4, 366, 17, bits({0, 1, 2, 3, 4, 5}), bits({23}), all),  // 71
    row(62, 4, 130, 16, all, bits({22}), all),  // 72
    row(63, 4, 366, 14, all, bits({22}), all),  // 73
    row(66, 4, 226, 39, bits({0, 1, 2, 3, 4, 5}), bits({23}), all),  // 74
};

// The LATHE table: the MILL table without the pocket tool table (57), the
// heavy-tool legend (64), the tool-management page (51), the tool changer
// recovery window (52) and the pallet changer recovery page (123); the bar
// feeder page (72) takes the row of the minimum-oil set-up page (71) and the
// tailstock settings window (74) that of the tool-management box (50).
// False for a row the LATHE leaves out.
bool lathe_row(const screen_window_rec& mill, screen_window_rec* out) {
  switch (mill.page_id) {
    case 57:
    case 64:
    case 51:
    case 52:
    case 123: return false;
    case 71: *out = row(72, 390, 204, 31, all, bits({DISPLAY_COMMANDS}), bits({14})); return true;
    case 50: *out = row(74, 742, 506, 7, bits({MODE_JOG}), all_but({22}), all); return true;
    default: *out = mill; return true;
  }
}

}  // namespace

screen_window_rec screen_window_table[screen_window_count];
int16_t screen_window_table_count = screen_window_count;

void init_screen_window_table() {
  int n = 0;
  for (const screen_window_rec& r : mill_screen_windows) {
    if (n == screen_window_count) break;
    if constexpr (is_mill) screen_window_table[n++] = r;
    else if (lathe_row(r, &screen_window_table[n])) ++n;
  }
  screen_window_table[title_bar_record] =
      with_hooks(screen_window_table[title_bar_record], create_screen_window, nullptr, 9, nullptr);
  screen_window_table[status_bar_record] =
      with_hooks(screen_window_table[status_bar_record], create_screen_window, init_status_window, 243, "MESSAGES");
  screen_window_table_count = screen_window_count;
}

namespace {
// The tables exist from program start.
const int screen_windows_ready = (init_screen_window_table(), 0);
}  // namespace

void reset_page_table_words() {
  init_screen_window_table();  // screen_window_table and screen_window_table_count
}
