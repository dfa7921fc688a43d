// System start-up and power management. run_startup brings the control from
// a loaded battery-backed image to a running machine in two stages, before
// the first main-loop pass; it runs again after a control restart with the
// images still in memory. Also the automatic power-down countdown, the sleep
// screen of the sleep block and the warm-up compensation prompt. CNC thread;
// owns the first-run marker in battery-backed memory.
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"

// --- state ---
inline int32_t& first_run_marker = bbu_ref<int32_t>(bbu::first_run_marker);  // 1 MILL, 2 LATHE
inline constexpr int32_t this_configuration_marker = is_mill ? 1 : 2;
extern const char* software_date_raw;  // the build date text ("Oct 09 2006")
extern const char* software_time_raw;  // the build time text
extern char software_date_text[16];    // "dd-mm-yy"
extern int16_t ticks_per_second;       // 50
extern int16_t number_of_tools_limit;  // 200 (LATHE 50)
extern int16_t hardware_started;       // -1 once the hardware side was started
extern int16_t drive_power_ok;         // -1 once the drives are powered (start-up stage 2)
extern int16_t axis_run_words[12];     // per-axis run words, 1 after start-up
// Power-down countdown: 0 none; -1 idle timer, -2 program end, -3 overheat, -4 machine keys.
extern int16_t power_down_state;
// Sleep: 0 awake; above 0 asleep (milliseconds, set by the sleep block); -1 wake at the next pass.
extern int32_t sleep_time_left;
extern int16_t sleep_wake_countdown;   // 1 once the wake-up countdown has begun
extern int16_t sleep_screen_pending;   // -1: the sleep screen is set up at the next pass
extern int16_t sleep_picture_x;        // pixel position of the moving sleep picture
extern int16_t sleep_picture_y;
extern int32_t sleep_redraw_deadline;  // tick of the next sleep picture move
extern int16_t wake_flags[2];          // the two wake flags a key during sleep raises
extern int32_t warmup_period;          // ticks; -1 when no warm-up runs
extern int32_t warmup_remaining;
extern int32_t warmup_units_per_inch;  // 25400 or 10000
extern int32_t warmup_full_offset[3];  // counts, X Y Z
extern int32_t warmup_offset[3];       // counts, X Y Z
extern int16_t help_intro_shown;       // -1 while the help screen stands
extern uint8_t power_fault_pending;    // a power fault waiting to be handled, 0 from start-up
extern int16_t startup_run_value;      // run value, 100 from start-up
extern int16_t startup_run_word;       // run word, 0 from start-up
extern int16_t runtime_run_words[2];   // the run words the run-time constants clear
// Start-up's small run areas, zeroed by stage 1.
struct startup_run_areas_rec {
  uint8_t area_8[8];
  uint8_t area_10[10];
  uint8_t area_32[32];
  uint8_t area_256[256];
  uint8_t area_80[80];
  uint8_t area_100[100];
};
extern startup_run_areas_rec startup_run_areas;
extern uint8_t display_work_area[256];  // the display's 256-byte work area, zeroed by stage 1

// --- start-up ---
void run_startup();
void startup_first_stage();
void startup_second_stage();
// Stage 1 step 2: an image of the other configuration is wiped; a fresh one
// (marker 0) is kept with its check words renewed; the marker is set.
void prepare_battery_image();
void reset_startup_state();
void start_hardware_side();
void set_runtime_constants();
void show_help_intro();
void draw_startup_logo();
void draw_version_lines();
void format_software_date(char* out);
void set_view_rects_for_screen();
// RESET clears the four start-up step bytes.
void clear_startup_step_bytes();

// --- power management ---
void run_power_down_countdown();
void run_sleep_screen(int16_t key);
void show_wakeup_countdown();
// The debug display mode shortens a running sleep to 10 and raises the wake flags.
void wake_sleep_screen();

// --- warm-up compensation ---
void start_warmup_timer();
void compute_warmup_offsets();
void update_warmup_offsets();
void ask_warmup_compensation();

// Puts this area's RAM words back to their values at program start.
void reset_startup_words();
