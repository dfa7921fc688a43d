// The mill's pallet changers: configuration and state words, the pallet
// M-codes and their step blocks, the receiver changer's (type 2) APC step
// executor, the pallet schedule, the supervision and switch checks, G188 and
// M46, and the executive's keys. Built in the MILL configuration only; common
// code calls these inside `if constexpr (is_mill)`. Runs on the CNC thread.
#pragma once
#include <cstdint>

#include "executive/alarm_numbers.h"
#include "executive/bbu_layout.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"  // pallet_change_count

struct motion_block_rec;

// Prompt and label texts of the pallet changers.
inline constexpr int16_t PROMPT_PC_INPUTS = 234;           // the I/O panel's input column labels from here
inline constexpr int16_t PROMPT_PC_OUTPUTS = 242;          // its output column labels from here
inline constexpr int16_t PROMPT_PC_STATES = 247;           // its state labels from here
inline constexpr int16_t PROMPT_NONE_SCHEDULED = 201;      // "NONE SCHEDULED "
inline constexpr int16_t PROMPT_CANNOT_SCHEDULE = 202;     // "CANNOT SCHEDULE"
inline constexpr int16_t PROMPT_PAL_DOOR_HOLD = 203;       // "PAL DOOR HOLD  "
inline constexpr int16_t PROMPT_LOCK_PALLET_STATION = 207; // "LOCK PAL. STATN"
inline constexpr int16_t PROMPT_STATION_NO_PALLET = 239;           // "NO PALLET"
inline constexpr int16_t PROMPT_USER_STATUS = 327;         // "USER          ", an operator status's default name
inline constexpr int16_t LABEL_PALLET_DOOR_OPEN = 519;     // "PAL. DOOR OPEN"
inline constexpr int16_t LABEL_CLAMP_PALLET = 557;         // "CLAMP PAL?(Y)"
inline constexpr int16_t LABEL_POSITION_X = 558;           // "POSITION X?(Y)"

// Alarms of the rotary and lift-frame changers and the pool.
// Switch bits the pallet changers read.

// --- configuration (parameters 605, 606, 708, 740) ---
inline constexpr int16_t PAR_NUMBER_OF_PALLETS = 606;
inline int32_t number_of_pallets() { return par<PAR_NUMBER_OF_PALLETS>(); }
// Times of the pallet changers' step machines, in controller cycles.
inline constexpr int16_t PAR_APC_PAL_CLAMP_TIME = 316;
inline constexpr int16_t PAR_APC_PAL_UNCLAMP_TIME = 317;
inline constexpr int16_t PAR_RP_DRAWBAR_DOWN = 320;
inline constexpr int16_t PAR_RP_DRAWBAR_UP_TIME = 321;
inline constexpr int16_t PAR_APC_AIR_BLAST_RELAY = 733;   // output of the pallet changer's air blast, 0 none
inline int16_t pallet_changer_axis() { return int16_t(par<PAR_PALLET_CHANGER_AXIS>()); }

// --- the pallet location table (battery-backed) ---
inline constexpr int16_t pallet_location_limit = 9;  // entries of pallet_at_location
// Locations: with a pool, pool pallets + number_of_pallets + 1; else number_of_pallets; 0 without a changer.
inline int32_t& location_count = bbu_ref<int32_t>(bbu::location_count);
// Pallets of the system, numbered 1..pallet_count: the pool's, else the changer's; 0 without a changer.
inline int32_t& pallet_count = bbu_ref<int32_t>(bbu::pallet_count);
// The pallet standing at each location (pool only); covered by pallet_table_crc.
inline int32_t* const pallet_at_location = bbu_array<int32_t>(bbu::pallet_schedule_companion);  // [9]

// --- pallet state words (battery-backed) ---
inline int16_t& current_pallet = bbu_ref<int16_t>(bbu::current_pallet);  // type 2: pallet on the receiver, 0 none
inline int16_t& pallet_change_incomplete = bbu_ref<int16_t>(bbu::pallet_change_incomplete);  // 1 while a change is open
inline int32_t& pallet_change_target = bbu_ref<int32_t>(bbu::pallet_change_target);  // pallet being or last loaded
// Message-line prompt: 0 nothing, -1 clear, other negatives the empty text, n prompt (or message) text n.
extern int16_t pallet_prompt_code;
extern int32_t pallet_exchange_lock;   // lock word of the pallet pool
extern int16_t pallet_not_clamped;     // non-zero: a pallet change did not complete (blocks a spindle start)
extern int16_t pallet_fault_code;      // fault code the door sequences leave for the pallet changer

// --- the pallet schedule (battery-backed, in its stored layout) ---
inline constexpr int16_t MAX_SCHEDULE_PALLETS = 6;
inline constexpr int16_t PALLET_STATUS_COUNT = 30;
inline constexpr int16_t PALLET_STATUS_NAME_SIZE = 15;  // 14 characters and a NUL
inline constexpr int16_t PALLET_STATUS_UNSCHEDULED = 0;
inline constexpr int16_t PALLET_STATUS_SCHEDULED = 1;
inline constexpr int16_t PALLET_STATUS_LOADED = 2;
inline constexpr int16_t PALLET_STATUS_COMPLETED = 3;
inline int16_t& pallet_status_name_count = bbu_ref<int16_t>(bbu::pallet_status_name_count);
inline int16_t* const pallet_order = bbu_array<int16_t>(bbu::pallet_order);      // [6]: 0 not in the order, 1 next
inline int16_t* const pallet_status = bbu_array<int16_t>(bbu::pallet_status);    // [6]: status code 0..29
inline int32_t* const pallet_program = bbu_array<int32_t>(bbu::pallet_program);  // [6]: O-number, 0 none
inline int16_t* const pallet_usage = bbu_array<int16_t>(bbu::pallet_usage);      // [6]: uses, 15 bits
inline char (*const pallet_status_names)[PALLET_STATUS_NAME_SIZE] =
    bbu_array<char[PALLET_STATUS_NAME_SIZE]>(bbu::pallet_status_names);  // [30]

// names_only 0 also clears the four arrays and sets the name count; the 30 names get their defaults.
void init_pallet_schedule(int16_t names_only);
// Puts pallet index+1 into the load order at order (last when beyond the end), moves it, or removes it (0).
void set_pallet_order(int16_t index, int32_t order);
void set_pallet_status(int16_t index, int32_t status);
void rename_pallet_status(int16_t code);       // operator status code from the input line
void reset_pallet_status_name(int16_t code);   // operator status back to "USER"
void clear_pallet_tables();                    // memory clear of the pallet system
// Macro variables #7501-#7806 of the pallet schedule (load order, status,
// program number and usage count of pallets 1-6): 0 with *value, or -1.
int16_t read_pallet_variable(int32_t n, float* value);
// A write of one of them (#7501-#7506 through set_pallet_order); 0 or -1.
int16_t write_pallet_variable(int32_t n, int32_t value);
int16_t get_next_pallet();  // the pallet the schedule loads next (order 1), 0 none

// --- the pallet M codes of a program (read ahead, CNC thread) ---
void move_table_to_pallet_load(int16_t which);  // M14 (0 load position), M15 (1 unload position)
void move_table_to_pallet_position(int16_t index, int16_t which);
void unclamp_pallet_mcode();                    // M17
void clamp_pallet_mcode();                      // M18
void change_pallet_mcode(int16_t m);            // M50, M90
void queue_apc_change(int16_t m);               // type 2's change
void queue_apc_step_block(int16_t step, int16_t mcode);
// The 'M' block with code 50 that carries a pallet step (300 type 3; 800 types 4, 5) and a value.
void queue_pallet_step_block(int16_t step, int32_t value);
// The executor's handler of the pallet blocks (codes 17, 18, 50, 90, 144).
void execute_pallet_step_word(const motion_block_rec& r);

// --- the receiver changer's (type 2) APC step executor ---
struct apc_change_rec {
  int16_t apc_change_stage;     // 0 idle; 2-55 change with a pallet on the receiver; 100-107 load onto an empty one
  int16_t load_requested;       // 1 when a pallet is to be loaded
  int16_t target_pallet;        // 0 none (unload only), -1 none found
  int16_t target_side;          // 1 when target_pallet is 3 or more
  int16_t current_side;         // 1 when current_pallet is 3 or more
  int32_t unload_x, unload_y;   // unload position of current_pallet
  int16_t unload_slot;          // 0 pallets 1 and 3, 1 pallets 2 and 4
  int32_t load_x, load_y;       // load position of target_pallet
  int16_t load_slot;
  int16_t outside_safe_zone;    // 1 after step 255 found the table outside the safe zone with a door closed
  int16_t position_x_prompt;    // -1 while "POSITION X?(Y)" is asked
  int16_t clamp_pallet_prompt;  // -1 while "CLAMP PAL?(Y)" is asked
};
extern apc_change_rec apc_change;
// One APC step of a type 2 change: step is the block's word value, mcode and argument its device fields.
void run_apc_step(int16_t step, int16_t mcode, int32_t argument);
void stop_apc_outputs();
void raise_z_to_zero();
void move_table_x(int32_t x);
void move_table_y(int32_t y);
void move_table_xy(int32_t x, int32_t y);

// --- supervision, switch checks and schedule buttons ---
extern int16_t pallet_sequence_busy;   // -1 while a pallet sequence runs
extern uint8_t pallet_button_bits;     // bits 0-3: the schedule buttons of pallets 1-4 (machine status)
extern int16_t pallet_button_armed[4];
extern int16_t pallet_lamp_hold[4];
void supervise_pallet_changer();
void poll_pallet_schedule_buttons();
void arm_pallet1_button();
void arm_pallet2_button();
void update_pallet_button_lamps();
int16_t check_apc_switches();          // 0 or the alarm number
int16_t pallet_positions_unset();      // 1 when a needed position is 0
void load_apc_pallet(int16_t side, int16_t slot);
void reset_pallet_changer();           // RESET's step of the pallet changer
void init_pallet_run_state();          // power-up
void init_pallet_location_table();     // the location counts from the parameters
void run_pallet_prompt_blink(int16_t code, int16_t output1, int16_t attention, int16_t output2);
void set_pallet_sequence_busy(int16_t value);
void set_pallet_prompt_clear();
void clear_pallet_prompt();
void show_pallet_prompt();
void show_lock_station_prompt();
int32_t access_pallet_exchange_lock(int16_t set, int32_t value);

// --- G188 and M46 ---
extern int32_t g188_program;
extern int32_t m46_line;
extern int16_t m46_pallet;
// G188 (188) and M46 (301) one read-ahead step at a time: 0 call again, 1 finished.
int16_t run_pallet_gcode(int16_t code);

// The pallet at the machine: type 2 current_pallet, a pool the machine's location, else the station of the pallet axis (-1 none).
int16_t get_pallet_at_machine();

// --- the rotary pallet changer (type 3) ---
struct rotary_change_rec {
  int32_t rotary_step;             // 100, 101, 200-205, 300, 400-405, 900; 0 ended
  int16_t rotary_requested_pallet; // the step argument taken at the start of a step (-1 none)
  int16_t rotary_target_pallet;    // the pallet to bring to the machine
  int32_t rotary_timer;            // countdown in controller cycles
  int32_t rotary_timer_factor;     // 1 or 3: multiplier of the clamp and unclamp times
  int16_t drawbar_sample;          // input 27 as read when the clamp or unclamp began
  int16_t already_at_machine;      // -1 when step 200 found the wanted pallet at the machine
  int32_t resume_step;             // step to return to after the air-pressure wait
  int32_t target_angle;            // (pallet - 1) x (360000 / pallet_count), 0.001 degree
  int16_t move_axis;               // the axis moved
  int32_t saved_axis_target;       // the axis's controller target (counts) saved when a rotation is interrupted
  int16_t no_pallet_scheduled;     // -1 while step 300 finds no scheduled pallet
};
extern rotary_change_rec rotary_change;
void queue_rotary_change();                 // M50 on type 3
void queue_rotary_home();                   // the zero return of the pallet axis on type 3
void toggle_station_pallet_schedule();      // KPTRDY on types 3-5: the load-station pallet in or out of the order
void update_pallet_ready_light();           // output 18 for a scheduled pallet at location 0
void set_no_pallet_scheduled(int16_t flag);
int16_t get_no_pallet_scheduled();
int16_t get_rotary_target_pallet();
// The pallet axis's integral gain from its I GAIN parameter (on) or 0 (off).
void set_pallet_axis_integral_gain(int16_t on);
// The rotary step machine (controller side): step at the start, -1 while it
// continues; 1 done, 0 call again, or a negative alarm number.
int16_t run_rotary_step(int16_t step, int32_t argument);
// The controller side's pallet step of command 54 by changer type: the step
// code at the start (its argument from the mailbox's value argument), -1
// while it continues; -955 for a type without a step machine.
int16_t run_pallet_device_step(int16_t step);
void clear_pallet_attention();              // the operator attention signal of the pallet sequences off
void reset_rotary_changer_words();

// --- the lift-frame pallet changer (types 4 and 5) ---
// Battery-backed: an interrupted change is still known after a power-off.
inline int32_t& pallet_changer_state = bbu_ref<int32_t>(bbu::pallet_changer_state);  // step + sub-state ("PC STATE")
inline int32_t& pallet_changer_alarm_state = bbu_ref<int32_t>(bbu::pallet_changer_alarm_state);  // the state at the last alarm
inline int32_t& pallet_changer_alarm = bbu_ref<int32_t>(bbu::pallet_changer_alarm);  // the last alarm, negated
inline int16_t& frame_turned = bbu_ref<int16_t>(bbu::frame_turned);  // 1 when the frame stands below -90 after a turn
inline constexpr int16_t PAR_APC_AIR_BLAST_TIMER = 760;  // ms
struct lift_frame_rec {
  int32_t lift_frame_step;           // the step code being run
  int16_t lift_frame_target_pallet;
  int16_t sub;                       // sub-state of the running routine
  int32_t timer;                     // its countdown
  int32_t settle;                    // the settling count of step 2400
  int16_t frame_axis;
  int32_t turn_angle;
  int32_t saved_axis_target;         // counts, saved at a hold
  int32_t previous_position;         // counts, for the air-blast rate
  int32_t air_blast_deadline;        // tick, 0 none
};
extern lift_frame_rec lift_frame;
void queue_lift_frame_change(int16_t m);   // M50 and M90 on types 4 and 5
void queue_lift_frame_home();              // the zero return of the frame axis
int16_t check_lift_frame_switches();       // 950, 951 or 0
int16_t read_frame_up();
int16_t read_frame_down();
int16_t read_clamped_switch();
int16_t read_unclamped_switch();
void service_air_blast();
// The lift-frame step machine (controller side): step at the start, -1 while
// it continues; 1 done, 0 again, a negative alarm number.
int16_t run_lift_frame_step(int16_t step, int32_t argument);
void reset_lift_frame_words();

// --- the executive's keys and pages (rotary, lift-frame and pool issues) ---
// Changer type 3: -1 when the pallet axis is not zeroed or not at a station and input 27 is on; else 0.
int16_t pallet_changer_needs_recovery();
// Types 4 and 5 outside the debug display mode: alarm 952 and -1 when input 27 or 28 is on; else 0.
int16_t check_lift_frame_position();
// The recovery key of pallet changer types 3-5: -1 refused (alarm or not ready), else the recovery start; then its page.
void enter_pallet_recovery(int16_t start);
// The PALLET READY key of changer types 3 to 5, with its recovery hand-over.
void pallet_ready_action(int16_t flag);
// The PALLET READY key of changer type 2 (with PAL READY BUTTON): arms a schedule button.
void type2_pallet_ready();
void supervise_pallets();              // the pallet supervision at the end of the scan
int16_t pallet_shuttle_home();         // non-zero when the type-3 shuttle is home
void pallet_pool_zero_return();        // the pallet pool takes over the zero return
void queue_pallet_changer_home_steps();  // the zero return's pallet-changer steps
void queue_pallet_home_short();          // type 3: unclamp, home the pallet axis, clamp
void queue_pallet_home_long();           // types 4, 5: lift, turn the frame home, lower and clamp
// 1 for the lift-frame changers (types 4 and 5), else 0.
inline int16_t is_lift_frame_pallet_changer() {
  int16_t t = pallet_changer_type();
  return t == 4 || t == 5 ? 1 : 0;
}
// The PC INPUTS / PC OUTPUTS / PC STATES panel at its own fixed positions.
void draw_pallet_changer_io_panel();

// The pallet door switch (input 24): 1 while the pallet is in place and its door closed.
int16_t read_pallet_switch_input();

// --- the restore page and the rotary tables ---
// The station 1..N at which the pallet axis stands (raw position, its IN POSITION LIMIT as tolerance), -1 none.
int16_t get_rotary_station_index();
int16_t test_pallet_clamp_switches();   // 1 when both pallet clamp switches read clamped, else 0
int16_t set_pallet_changer_mode(int16_t mode);  // stores a non-zero mode; returns the stored mode
// A repeating alert: code, the lamp and the outputs for 375 calls, then -code for 125; code 0 ends it.
void signal_pallet_fault(int16_t code, int16_t output_a, int16_t lamp, int16_t output_b);
void reset_pallet_fault_words();

// --- the pallet pool's shelves (battery-backed, under the pallet check word) ---
inline constexpr int16_t shelf_position_count = 7;  // shelves 0..6 have a position
inline constexpr int16_t shelf_count = 9;           // shelves 0..8 have a pallet number
// Slide A, rotation B, lift C of shelves 0..6, in the axes' units.
inline int32_t (*const pool_shelf_offsets)[3] = bbu_array<int32_t[3]>(bbu::pallet_schedule);

// --- the pallet pool's loader (lift-frame changers with a pool) ---
inline constexpr int16_t PROMPT_LOADING_PALLET = 307;    // "LOADING PALLET"
inline constexpr int16_t PAR_POOL_SLIDE_AXIS = 741;      // PAL POOL LINEAR AX
inline constexpr int16_t PAR_POOL_ROTATION_AXIS = 742;   // PAL POOL ROTARY AX
inline constexpr int16_t PAR_POOL_VERTICAL_AXIS = 743;   // PAL POOL VERT AX
inline constexpr int16_t PAR_POOL_CLEAR_POSITION = 759;  // PAL POOL CLEAR POS (0.0001 in)
inline int16_t pool_slide_axis() { return int16_t(par<PAR_POOL_SLIDE_AXIS>()); }
inline int16_t pool_rotation_axis() { return int16_t(par<PAR_POOL_ROTATION_AXIS>()); }
// Pool locations: 0 the load station, 1 .. location_count - 4 shelves, then
// the frame's outer station, the machine and the lifter arm.
struct pool_loader_rec {
  int16_t pool_step;                  // 0 idle, 200-212 fetch, 300-312 put away, 400-401 clear; +1000, +2000 holds
  int32_t pool_job_location;          // the location served, -1 none; above 1000: + 1000 with load_station_after
  int32_t pool_queued_location;       // the next fetch, -1 none; above 1000 likewise
  int16_t load_station_after;         // -1: after the fetch the pallet goes to the load station
  int16_t queued_load_station_after;
  int32_t pool_return_location;       // where the lifter's pallet came from, -1 none
  int32_t pool_saved_job;             // the job location kept while waiting for the changer
  int32_t changer_wait_count;         // passes left waiting for the changer
  int32_t pool_count;                 // settle or timeout countdown in passes
  int32_t slide_target, rotation_target;  // units
  int32_t slide_clear_limit;          // counts
  int32_t slide_stopped_at_limit;     // -1 while the slide waits at the clear limit for the arm
  int32_t saved_slide_target;         // counts, kept at a hold
  int32_t pool_request;               // 1 go to the clear position, 2 act now
  int32_t pool_priority_lock;         // 1 keeps jobs that involve the frame from starting
  int16_t pool_abort_code;            // alarm left for the changer's running step
  int16_t pool_run_delay;             // passes to wait after the machine became ready
};
extern pool_loader_rec pool_loader;
// -1 while the lifter arm is up, 0 down; battery-backed, restores output 21 at power-up.
inline int16_t& lifter_up = bbu_ref<int16_t>(bbu::lifter_up);
void run_pool_loader();                 // one pass of the loader
int32_t pool_clear_position();          // PAL POOL CLEAR POS in the slide's units
// -981 when the lifter arm stands at the changer angle below its clear position (pool only), else 0.
int16_t check_lifter_danger_zone();
void request_pool_pallet(int16_t pallet);
// First location first..last other than exclude that holds pallet (0: an empty one), -1 none.
int32_t find_pallet_location(int32_t pallet, int32_t first, int32_t last, int32_t exclude);
int32_t get_pallet_at_location(int32_t location);
void set_location_pallet(int32_t location, int32_t pallet);
int16_t get_pool_activity();
int32_t access_pool_next_shelf(int32_t v);     // sets the job location when v >= -1; returns it
int32_t access_pool_pending_shelf(int32_t v);  // the same for the queued location
void request_pool_operation(int32_t op);
int32_t access_pool_priority_lock(int32_t v);  // sets the lock unless v is -2; returns it
int16_t pool_axes_moving();
void clean_pool_table();                       // power-up
int16_t take_pool_abort_code(int16_t default_value);  // the pool's alarm negated (once), else default_value
void reset_pool_loader();
void reset_pool_loader_words();

// --- the pool pages' services ---
inline constexpr int16_t PROMPT_PRESS_F1 = 340;          // "PRESS F1"
inline constexpr int16_t PROMPT_NO_EMPTY_SHELF = 341;    // "NO EMPTY SHELF"
inline constexpr int16_t PROMPT_ENABLE_ALL_AXES = 363;   // "ENABLE ALL AXES"
// Puts the load station's pallet away or gives the loader its job (flag 1: only a scheduled pallet).
void command_load_station_pallet(int16_t flag);
void toggle_pool_lifter();                      // END: the lifter arm up or down (not in normal running)
// WRITE (or F2, negated) on the shelf offsets table: the input line into a shelf's slot.
void set_shelf_offset_from_input(int16_t location, int16_t slot, int16_t key);
// -1 toggles the positions-table mode; 2: 3 the table may be used, 4 not; else the mode.
int16_t access_pool_positions_mode(int16_t a);
void reset_pool_services_words();

// Puts this area's RAM words back to their values at program start.
void reset_pallet_changer_words();
void reset_pallet_gcode_words();
void reset_pallet_mcode_words();
void reset_apc_step_words();

// --- the pallet changer's recovery page (page 123 on the RECOVERY display) ---
inline constexpr int16_t PAGE_PALLET_RECOVERY = 123;
inline constexpr int16_t pallet_recovery_snapshot_size = 36;
// -3 leave the page, -1 alarms present, 0 choose tool-changer or pallet-changer
// restore, 1 tool-changer restore chosen, 2 pallet-changer restore.
extern int16_t pallet_recovery_state;
extern int16_t pallet_recovery_key;      // the last key the page recorded, 0 none
extern int16_t pallet_recovery_message;  // message row: 0 none, -1 "NO ZERO", else a prompt number
extern int16_t recovery_page_drawn;      // 0 not drawn, 1 drawn as "RECOVERY", 2 retitled
extern int16_t pallet_recovery_snapshot[pallet_recovery_snapshot_size];
void set_pallet_recovery_state(int16_t state);
void request_pallet_recovery_redraw();
void set_pallet_recovery_message(int16_t code);
// The recovery key's start state when no alarm stands: type 3 1 when no change
// is open (an open change is closed first when input 27 is off), else 0.
int16_t choose_pallet_recovery_state();
void leave_pallet_recovery();
void take_pallet_recovery_snapshot();
int32_t sum_axis_move_states(int16_t last_axis);  // non-zero while one of axes 0..last_axis moves
struct screen_window_rec;
void draw_pallet_recovery_page(screen_window_rec* rec);
int16_t record_pallet_recovery_key(int16_t key);
// The page's keys, once per pass while the page is up.
void run_pallet_recovery_keys();
void reset_pallet_recovery_words();
