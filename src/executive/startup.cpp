// Start-up stages, power-down countdown, sleep screen and warm-up prompt (CNC
// thread). The hardware-emulation thread already advances tick_count while
// this runs; the one-second wait and the help screen's time-out depend on it.
#include "executive/devices/door_interlock.h"
#include "executive/startup.h"

#include <cstdio>
#include <cstring>

#include "conversational/conversational.h"
#include "diagnostics/debug_command.h"
#include "emulator/clock_chip.h"
#include "emulator/host.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "executive/alarms.h"
#include "executive/display_update.h"
#include "executive/input_line.h"
#include "executive/machine_conditions.h"
#include "executive/devices/beacon.h"
#include "executive/control_utilities.h"
#include "executive/controller_registers.h"
#include "executive/derived_values.h"
#include "executive/discrete_io.h"
#include "executive/executive_services.h"
#include "executive/devices/lube_monitor.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "pages/manual_jog.h"
#include "executive/stored_tables.h"
#include "interpreter/execution.h"
#include "interpreter/run_state.h"
#include "offsets/offset_tables.h"
#include "offsets/pocket_table.h"
#include "pages/calculators.h"
#include "pages/help_calc_page.h"
#include "pages/operator_pages.h"
#include "pages/position_overlay.h"
#include "program/builtin_programs.h"
#include "program/program_memory.h"
#include "program/directory.h"
#include "program/directory_check.h"
#include "program/program_view.h"
#include "executive/cycle_start.h"
#include "screen/message_numbers.h"
#include "executive/devices/keypad_link.h"
#include "transfer/boot_info.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"
#include "screen/draw_primitives.h"
#include "screen/fonts.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/languages.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"
#include "transfer/device_manager.h"
#include "transfer/file_requests.h"
#include "transfer/network_settings.h"
#include "transfer/serial_transfer.h"
#ifndef ZELK_MILL
#include "lathe/control/lathe_reset.h"
#endif

const char* software_date_raw;
const char* software_time_raw;
char software_date_text[16];
int16_t ticks_per_second = 50;
int16_t number_of_tools_limit = 200;
int16_t hardware_started;
int16_t drive_power_ok;
int16_t axis_run_words[12];
int16_t power_down_state;
int32_t sleep_time_left;
int16_t sleep_wake_countdown;
int16_t sleep_screen_pending = -1;
int16_t sleep_picture_x = 10;
int16_t sleep_picture_y = 12;
int32_t sleep_redraw_deadline;
int16_t wake_flags[2];
int32_t warmup_period = -1;
int32_t warmup_remaining;
int32_t warmup_units_per_inch;
int32_t warmup_full_offset[3];
int32_t warmup_offset[3];
int16_t help_intro_shown;
uint8_t power_fault_pending;
int16_t startup_run_value = 100;
int16_t startup_run_word;
int16_t runtime_run_words[2];
startup_run_areas_rec startup_run_areas;
uint8_t display_work_area[256];

static uint8_t startup_step_bytes[4];

inline constexpr int16_t LABEL_OFF_IN = 39;
inline constexpr int16_t LABEL_SEC = 40;

static int32_t now_tick() { return tick_count.load(std::memory_order_relaxed); }

// Busy wait on tick_count; the host's pause lets the other threads (and a
// virtual clock) run meanwhile.
static void wait_ticks(int32_t ticks) {
  int32_t t0 = now_tick();
  while (now_tick() - t0 < ticks) {
    cnc_pass_boundary();
    wait_pause_hw();
  }
}

static void text_at(int16_t col, int16_t row, const char* text) {
  goto_text_cell(col, row);
  put_text(text);
}

// Text whose top left corner is at a pixel of the screen: a viewport starting there.
static void draw_text_at_pixel(int16_t x, int16_t y, const char* text) {
  set_viewport(x, y, int16_t(get_screen_metric(1) - x), int16_t(get_screen_metric(2) - y));
  goto_text_cell(0, 0);
  put_text(text);
  reset_viewport();
}

static font_select_rec* select_font_size(int32_t height, int32_t width) {
  font_query_rec q{};
  q.height = height;
  q.width = width;
  q.style = 1;
  q.charset = get_font_charset();
  return select_font(find_best_font(&q));
}

// --- start-up ---

void clear_startup_step_bytes() { std::memset(startup_step_bytes, 0, sizeof startup_step_bytes); }

// A battery-backed image that no configuration has used yet: the host has just
// made it and put model 1's factory values in. Sound form: it is kept, its
// program store is set up empty and every table's check word is written, so
// the first start raises no table alarm. An image of the other configuration
// is wiped.
static void take_fresh_image() {
  if (program_count < 1 || program_count > 501) clear_program_memory();  // never a store that holds programs
  load_builtin_programs();
  if (model_name[0] == 0) copy_model_name(model_name, 1);
  // Zeroed calculator records would read as solver results, which refuse
  // every typed value; the calculators start empty instead.
  reset_calculators(0);
  // A zeroed word would read as work material 0 chosen: none is chosen yet.
  work_material = WORK_MATERIAL_NONE;
  // MILL: the jog travel limits and index distances a memory clear stores,
  // from the factory travels (zeroed limits would hold every limited jog at
  // machine zero and every index step at no distance).
  if constexpr (is_mill) {
    compute_axis_unit_scales();
    set_default_jog_travel_limits();
  }
  renew_all_check_words();
}

void prepare_battery_image() {
  if (first_run_marker == this_configuration_marker) return;
  if (first_run_marker == 0)
    take_fresh_image();
  else
    wipe_control_data();
  first_run_marker = this_configuration_marker;
}

void reset_startup_state() {
  starting_up = -1;
  clear_startup_step_bytes();
  software_date_text[0] = 0;
  software_date_raw = software_date_text;
  finish_startup_reset_hw();
  set_simulated_bus_voltage();
}

void startup_first_stage() {
  int32_t board_a = 0, board_b = 0;
  query_board_words_hw(&board_a, &board_b);  // 1
  prepare_battery_image();  // 2
  reset_startup_state();  // 3
  clear_wide_text_language();  // 4
  disable_glyph_drawing();
  starting_up = -1;
  clear_debug_state();  // 5
  clear_alarms_at_power_up();
  invalidate_conversational_tabs();
  ensure_boot_info();
  if (boot_info_says_resume()) reserve_bbu_image_area();
  init_graphics(read_board_flag_hw());  // 6
  goto_text_cell(0, 0);
  draw_startup_logo();
  format_software_date(software_date_text);  // 7
  install_fonts();  // 8
  select_startup_fonts();
  goto_text_cell(0, int16_t(get_screen_metric(4) - 2));
  put_text("                                ");
  enable_glyph_drawing();
  choose_language();  // 9
  // Labels never written (an image the host has just made or wiped; the
  // operator cannot store an empty one) read as the memory clear leaves them,
  // in the language now chosen.
  if (macro_label_1[0] == 0 && macro_label_2[0] == 0) set_default_macro_labels();
  prepare_engraving_slot();
  draw_version_lines();
  invalidate_help_page();
  reset_transfer_globals();  // 10
  clear_program_block_pointer();
  rebuild_input_inversion_mask();
  clear_execution_areas();  // 11
  clear_input_line();
  std::memset(display_work_area, 0, sizeof display_work_area);
  for (auto& entry : alarm_list) entry = 0;
  std::memset(program_flags, 0, sizeof program_flags);
  std::memset(&startup_run_areas, 0, sizeof startup_run_areas);
  configure_serial_ports();  // 12
  parameter_crc_bad = 0;  // 13
  estop_alarm_posted = 0;
  signal_stop_hw();
  init_macro_function_table();
  check_parameters_at_start();  // 14
  set_runtime_constants();
  compare_parameter_check_word();
  for (int16_t& w : axis_run_words) w = 1;  // 15
  highest_parameter_number = 0;
  for (int16_t n : parameter_numbers)
    if (n > highest_parameter_number) highest_parameter_number = n;
  init_beacon();  // 16
  reset_quick_code_state();
  set_file_request_state(2);
  board_version_refresh = 1;  // the main loop renews the "FV" text once the network is ready
  reset_position_overlay();
  start_hardware_side();
}

void startup_second_stage() {
  if (clock_present) {  // 1
    put_dos_time_in_mailbox();
    put_dos_date_in_mailbox();
  }
  start_keypad_link();  // 2
  apply_machine_parameters();  // 3
  check_program_directory_at_start();  // a damaged directory is mended before any program is read
  if (is_mill && tool_changer_type() == 1) tool_in_spindle.store(0);  // 4 (the umbrella changer; the LATHE's turret keeps its tool)
  // The chain, hydraulic and cage changers write each exchange into the
  // spindle entry of the battery-backed pocket table: the spindle's tool is
  // taken back from there, so that after a power loss the control knows
  // again which tool the spindle holds (and the chain and hydraulic
  // changers' arm records, also battery-backed, agree with it) instead of
  // taking the spindle for empty.
  if (is_mill && (tool_changer_type() == 7 || tool_changer_type() == 8 || tool_changer_type() == 10)) {
    const int16_t spindle = pocket_tool_table[0];
    if (spindle >= 0 && spindle <= number_of_tools()) tool_in_spindle.store(spindle);
  }
  write_output_relay_hw(OUTPUT_TSC_PURGE, 0);  // 5
  write_output_relay_hw(OUTPUT_TSC_PRE_CHARGE, 0);
  write_output_relay_hw(OUTPUT_TSC_PUMP, 0);
  freeze_history_request = 0;  // 6
  power_fault_pending = 0;
  drive_power_ok = -1;         // the servo-ready byte: the drives are powered
  display_update_mask = 0;
  startup_run_value = 100;
  startup_run_word = 0;
  reset_calculator();  // 7
  reset_lube_monitor();
#ifndef ZELK_MILL
  start_lathe_run_state();
#endif
  power_up_initialisation();
  init_file_request_slots();
  restart_screen_saver_timer(-1);  // 8
  if (clock_present) record_alarm_history(HISTORY_MACHINE_POWERED_UP);  // 9
  wait_ticks(ticks_per_second);  // 10
  clear_network_settings_text();  // 11
  starting_up = 0;
  clear_viewport();
  update_interlock_permission(INTERLOCK_DOOR_CYCLE);
  if (get_setting(SETTING_HELP_SPLASH_SCREEN) == 1) show_help_intro();  // 12
}

void run_startup() {
  startup_first_stage();
  startup_second_stage();
}

void start_hardware_side() {
  start_up_begin_hw();
  check_clock_chip();
  init_real_time_clock();
  init_board_hw();
  hardware_started = -1;
  check_controller_version();  // once at start-up, with the board running
}

void set_runtime_constants() {
  ticks_per_second = 50;
  number_of_tools_limit = is_mill ? 200 : 50;
  // The text-line limit (500) and the block limit (250) are the program
  // store's constants, line_text_limit and block_length_limit.
  int16_t rows = get_screen_metric(4);
  program_view_first_row = 2;
  program_view_last_rows[0] = int16_t(rows - 5);
  program_view_last_rows[1] = int16_t(rows - 7);
  if (!find_model_name(model_name, 0)) find_model_name(model_name, 1);
  runtime_run_words[0] = 0;
  runtime_run_words[1] = 0;
  set_view_rects_for_screen();
}

void set_view_rects_for_screen() {
  int16_t h = get_screen_metric(2);
  float a = get_screen_aspect(10);
  bool video0 = get_video_type_digit(get_hardware_revision_text()) == 0;
  auto& r = view_rect_table;
  r[1].y1 = int16_t(a * 240) + 115;
  r[2].y0 = int16_t(a * 244) + 112;
  r[2].y1 = int16_t(r[2].y0 + 59);
  r[4].y1 = int16_t(a * 237) + 117;
  r[5].y0 = int16_t(a * 244) + 112;
  r[5].y1 = int16_t(r[2].y0 + 59);
  r[6].y1 = r[8].y1 = int16_t(h - (video0 ? 58 : 62));
  r[7].y1 = int16_t(video0 ? h - 151 : h - 170);
  r[13].y0 = int16_t(video0 ? 215 : h - 138);
  r[13].y1 = int16_t(video0 ? 255 : h - 95);
  r[9].y1 = r[10].y1 = int16_t(h - 76);
  r[11].y1 = int16_t(h - 151);
  r[12].y1 = int16_t(h - 74);
}

void format_software_date(char* out) {
  software_date_raw = build_stamp[0];
  software_time_raw = build_stamp[1];
  static constexpr const char* months = "JanFebMarAprMayJunJulAugSepOctNovDec";
  int month = 0;
  for (int m = 0; m < 12; ++m)
    if (std::strncmp(months + m * 3, software_date_raw, 3) == 0) month = m + 1;
  char day[3] = {software_date_raw[4], software_date_raw[5], 0};
  int year = 0;
  std::sscanf(software_date_raw + 7, "%d", &year);
  int yy = ((year - 2000) % 100 + 100) % 100;  // two digits whatever the year
  std::snprintf(out, 16, "%2s-%02d-%02d", day, month % 100, yy);
}

void draw_startup_logo() {
  goto_text_cell(0, int16_t(get_screen_metric(4) - 2));
  set_colour(23);
  draw_bitmap(288, 240, get_builtin_bitmap(258));
}

void draw_version_lines() {
  char line[64];
  char version[10] = {0};
  if (software_id_text[0])
    std::snprintf(version, sizeof version, "%.4s", software_id_text);
  else
    std::snprintf(version, sizeof version, "%.8s", controller_version_text);
  text_at(58, 25, get_version_text());
  std::snprintf(line, sizeof line, "TELDO %s", version);
  text_at(58, 26, line);
  text_at(53, 27, software_date_text);
  text_at(66, 27, software_time_raw ? software_time_raw : "");
  std::snprintf(line, sizeof line, "Model: %.31s", model_name);
  text_at(58, 28, line);
}

void show_help_intro() {
  help_intro_shown = -1;
  font_select_rec* previous = select_font_size(17, 10);
  set_colour(7);
  text_at(20, 3, "Your new and improved ZELK control has been updated for ease of use.");
  select_font(previous);
  set_colour(0);
  text_at(5, 8, "It has 3 general items.");
  set_colour(192);
  text_at(10, 10, "OPERATION - allows the operator to access every control feature needed to make a part from only one screen");
  text_at(10, 12, "SET-UP - allows access to all of the control features necessary to setup the machine from only one screen");
  text_at(10, 14, "EDIT - simplifies program management with easy program edit functions and easy file transfer from one screen");
  set_colour(0);
  text_at(40, 44, "Uses most traditional ZELK keystrokes");
  text_at(40, 19, "New Features Include:");
  static constexpr const char* features[10] = {
      "Quickly Test Edited Programs", "Easily Setup Offsets", "Settings Tab System", "Help Tab System",
      "Quick Start Alarm", "Advanced Editor Balloons", "Increased Clipboard Functionality", "Program Tab System",
      "F1 File Commands List", "Settable Counters"};
  set_colour(192);
  for (int16_t i = 0; i < 10; ++i) text_at(45, int16_t(21 + 2 * i), features[i]);
  set_colour(7);
  text_at(25, 49, "Set Setting 200 to OFF if you would like to ignore this help screen.");
  text_at(35, 52, "Press 'C' to continue or 'H' for more help.");
  int32_t t0 = now_tick();
  while (now_tick() - t0 < 5000) {
    cnc_pass_boundary();
    run_periodic_service();
    if (key_waiting()) {
      current_key = pop_key();
      if (current_key == 'C' || current_key == 'H') break;
    }
  }
  clear_viewport();
  help_intro_shown = 0;
}

// --- power-down countdown ---

static void put_blinking(const char* text, bool inverse) {
  if (inverse)
    put_text_inverse(text);
  else
    put_text(text);
}

// "OFF IN", 15 - s, "SEC" at (col, row), inverse on odd seconds.
static void show_countdown_line(int16_t col, int16_t row, int32_t s, int16_t number_col) {
  bool odd = (s & 1) != 0;
  char number[16];
  std::snprintf(number, sizeof number, "%-2d", int(15 - s));
  goto_text_cell(col, row);
  put_blinking(get_label_text(LABEL_OFF_IN), odd);
  if (number_col >= 0) goto_text_cell(number_col, row);
  put_blinking(number, odd);
  put_blinking(get_label_text(LABEL_SEC), odd);
}

// Output 6 (Auto Power Off) on; if the machine is still running 50 ticks later, alarm 132.
static void switch_power_off() {
  write_output_relay_hw(OUTPUT_AUTO_POWER_OFF, 1);
  show_message(get_message_text(MESSAGE_POWER_DOWN), 0);
  wait_ticks(50);
  post_alarm(ALARM_POWER_DOWN_FAILURE);
  power_down_state = 0;
}

static void stop_outputs_before_power_off() {
  stop_machine_outputs(0);
  if constexpr (is_mill) {
    if (tool_changer_type() == 10) reset_side_mount_sequencer();
  }
}

static bool countdown_interrupted() { return key_waiting() || serial_bytes_waiting(); }

void run_power_down_countdown() {
  if (power_down_state == 0) return;
  int16_t rows = get_screen_metric(4);
  if (power_down_state != -1 && power_down_state != -2) {
    // The rest of the control keeps running while the line blinks.
    int32_t s = idle_time / ticks_per_second;
    show_countdown_line(0, int16_t(rows - 2), s, -1);
    if (countdown_interrupted()) {
      idle_time = 0;
      power_down_state = 0;
      show_message(get_message_text(MESSAGE_EMPTY), 0);
      return;
    }
    if (s > 15)
      switch_power_off();
    else if (s >= 6 && s <= 10)
      stop_outputs_before_power_off();
    return;
  }
  // Idle timer or program end: only the periodic service runs until a key comes.
  show_power_down_warning(1);
  while (!countdown_interrupted()) {
    cnc_pass_boundary();
    int32_t s = idle_time / ticks_per_second;
    show_countdown_line(2, int16_t(rows - 3), s, 9);
    if (s > 15 && power_down_state != 0)
      switch_power_off();
    else if (s >= 6 && s <= 10)
      stop_outputs_before_power_off();
    run_periodic_service();
  }
  show_power_down_warning(0);
  clear_text_viewport();
  idle_time = 0;
  power_down_state = 0;
}

// --- sleep screen ---

void show_wakeup_countdown() {
  int32_t s = idle_time / ticks_per_second;
  char line[64];
  std::snprintf(line, sizeof line, "%s %d %s   ", "WAKEUP IN", int(30 - s), get_label_text(LABEL_SEC));
  goto_text_cell(0, int16_t(get_screen_metric(4) - 2));
  bool green = (common_switch_2() & CS2_GREEN_BEACON) != 0;
  if (s & 1) {
    put_text_inverse(line);
    if (green) write_output_relay_hw(OUTPUT_GREEN_BEACON, 1);
  } else {
    put_text(line);
    if (green) write_output_relay_hw(OUTPUT_GREEN_BEACON, 0);
  }
}

// Step 5: the picture moves 20 pixels right and down every 50 ticks.
static void move_sleep_picture() {
  sleep_redraw_deadline = now_tick() + 50;
  font_select_rec* previous = select_font_size(20, 12);
  reset_viewport();
  int16_t x = sleep_picture_x, y = sleep_picture_y;
  clear_area(x, y, int16_t(x + 450), int16_t(y + 150));
  y = int16_t(y + 20);
  if (y >= 600) y = 10;
  x = int16_t(x + 20);
  if (x >= 560) x = y = 10;
  sleep_picture_x = x;
  sleep_picture_y = y;
  char text[64];
  int32_t minutes = sleep_time_left / 1000 / 60;
  if (minutes != 0)
    std::snprintf(text, sizeof text, "REMAINING TIME %ld MIN.", long(minutes + 1));
  else
    std::snprintf(text, sizeof text, "REMAINING TIME %ld SEC.", long(sleep_time_left / 1000));
  draw_bitmap(x, y, get_builtin_bitmap(258));
  draw_text_at_pixel(int16_t(x + 160), int16_t(y + 110), "SLEEP MODE");
  draw_text_at_pixel(int16_t(x + 100), int16_t(y + 130), text);
  select_font(previous);
}

void run_sleep_screen(int16_t key) {
  if (sleep_screen_pending) {  // 1
    set_background(255);
    clear_viewport();
    set_foreground(0);
    text_at(59, 4, "SLEEP MODE");
    sleep_picture_x = 464;
    sleep_picture_y = 42;
    sleep_screen_pending = 0;
  }
  if (sleep_time_left == -1) {  // 2
    sleep_time_left = 0;
    sleep_wake_countdown = 0;
    busy_lamp_state = 0;
    sleep_screen_pending = -1;
    if (display_update_mask == 0) display_update_mask = 1;
    clear_viewport();
    mark_page_for_redraw(-1);
    if ((common_switch_2() & CS2_GREEN_BEACON) && machine_ready.load()) write_output_relay_hw(OUTPUT_GREEN_BEACON, 1);
  }
  if (sleep_time_left <= 0) return;  // 3
  if (sleep_time_left < 30000) {  // 4
    if (sleep_wake_countdown) {
      busy_lamp_state = -1;
      show_wakeup_countdown();
    } else {
      idle_time = 0;
      sleep_wake_countdown = 1;
    }
  }
  if (now_tick() - sleep_redraw_deadline >= 0) move_sleep_picture();  // 5
  // 6. Wake checks.
  if (key == 0 && current_key == 0 && !read_input(INPUT_DOOR_SAFETY_SWITCH) && !read_input(INPUT_EMERGENCY_STOP)) return;
  if (current_key == 196 || read_input(INPUT_EMERGENCY_STOP)) {  // KESTOP or the E-STOP input
    sleep_time_left = -1;
    sleep_wake_countdown = 0;
  } else if (sleep_time_left > 10) {
    sleep_time_left = 200;
    single_block_switch = 1;
    single_block_stop = -1;
  }
}

void wake_sleep_screen() {
  if (sleep_time_left > 10) sleep_time_left = 10;
  wake_flags[0] = wake_flags[1] = 1;
}

// --- warm-up compensation ---

void compute_warmup_offsets() {
  for (int32_t& w : warmup_offset) w = 0;
  warmup_units_per_inch = get_setting(SETTING_DIMENSIONING) == 1 ? 25400 : 10000;
  for (int16_t axis = 0; axis < 3; ++axis) {
    int32_t full = mul_div(get_setting(int16_t(110 + axis)), get_axis_parameter(KIND_RATIO, axis), warmup_units_per_inch);
    if (full > 351 || full < -351) full = 0;
    // The LATHE warms up X and Z only (settings 110 and 112); its Y keeps no correction.
    if (is_lathe && axis == 1) full = 0;
    warmup_full_offset[axis] = full;
  }
}

void start_warmup_timer() {
  compute_warmup_offsets();
  int32_t minutes = get_setting(SETTING_WARMUP_TIME);
  if (minutes != 0) {
    warmup_period = held_word(int64_t(minutes) * 3000);
    warmup_remaining = warmup_period - now_tick();
    if (warmup_remaining > 0) return;
  }
  warmup_period = -1;
}

void update_warmup_offsets() {
  warmup_period = held_word(int64_t(get_setting(SETTING_WARMUP_TIME)) * 3000);
  warmup_remaining = warmup_period - now_tick();
  if (warmup_remaining <= 0) {
    warmup_period = -1;
    for (int32_t& w : warmup_offset) w = 0;
    return;
  }
  for (int16_t axis = 0; axis < 3; ++axis)
    if (warmup_full_offset[axis] != 0)
      warmup_offset[axis] = mul_div(warmup_remaining, warmup_full_offset[axis], warmup_period);
}

void ask_warmup_compensation() {
  if (warmup_period < 1) return;
  update_warmup_offsets();
  if (warmup_offset[0] == 0 && warmup_offset[1] == 0 && warmup_offset[2] == 0) return;
  clear_text_viewport();
  clear_input_line();
  text_at(20, 15, get_setup_page_text(30));
  text_at(20, 16, get_setup_page_text(31));
  text_at(20, 17, get_setup_page_text(32));
  for (;;) {
    int16_t key = wait_key();
    if (key == 'Y') break;
    if (key == 'N') {
      for (int32_t& w : warmup_offset) w = 0;
      warmup_period = -1;
      break;
    }
  }
  clear_input_line();
  // The time spent in the prompt does not count against the auxiliary-axis link.
  if (aux_link_deadline != 0) aux_link_deadline = now_tick() + 250;
}

void reset_startup_words() {
  software_date_raw = nullptr;
  software_time_raw = nullptr;
  std::memset(software_date_text, 0, sizeof software_date_text);
  ticks_per_second = 50;
  number_of_tools_limit = 200;
  hardware_started = 0;
  drive_power_ok = 0;
  for (auto& w : axis_run_words) w = 0;
  power_down_state = 0;
  sleep_time_left = 0;
  sleep_wake_countdown = 0;
  sleep_screen_pending = -1;
  sleep_picture_x = 10;
  sleep_picture_y = 12;
  sleep_redraw_deadline = 0;
  for (auto& f : wake_flags) f = 0;
  warmup_period = -1;
  warmup_remaining = 0;
  warmup_units_per_inch = 0;
  for (auto& o : warmup_full_offset) o = 0;
  for (auto& o : warmup_offset) o = 0;
  help_intro_shown = 0;
  power_fault_pending = 0;
  startup_run_value = 100;
  startup_run_word = 0;
  for (auto& w : runtime_run_words) w = 0;
  startup_run_areas = {};
  std::memset(display_work_area, 0, sizeof display_work_area);
  std::memset(startup_step_bytes, 0, sizeof startup_step_bytes);
}
