// The mill's pallet changers as the executive's keys see them: recovery and
// lift-frame checks, the PALLET READY key and the schedule page reset. Built
// in the MILL configuration only; common code calls these inside
// `if constexpr (is_mill)`. Runs on the CNC thread.
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"
#include "executive/machine_parameters.h"

// Changer type 3: -1 when the pallet axis is not zeroed or not at a station and input 27 is on; else 0.
int16_t pallet_changer_needs_recovery();
// Types 4 and 5 outside the debug display mode: alarm 952 and -1 when input 27 or 28 is on; else 0.
int16_t check_lift_frame_position();
// The recovery key of pallet changer types 3-5: -1 refused (alarm or not ready), else the recovery start; then its page.
void enter_pallet_recovery(int16_t start);
// The PALLET READY key of changer types 3 to 5, with its recovery hand-over.
void pallet_ready_action(int16_t flag);
// The PALLET READY key of changer type 2.
void type2_pallet_ready();
// Puts the pallet schedule page back to its first entry.
void reset_pallet_schedule_page();
extern int16_t pallet_pool_count;     // pallets of the pallet pool (factory value 2)
extern int16_t pallet_fault_code;     // fault code the door sequences leave for the pallet changer
void pallet_changer_reset_step();      // RESET's step of the pallet changer
void derive_pallet_numbering();        // the pallet numbering from the parameters
void supervise_pallet_changer();
void supervise_pallets();              // the pallet supervision at the end of the scan
void init_pallet_state_at_power_up();
int16_t pallet_shuttle_home();         // non-zero when the type-3 shuttle is home
void pallet_pool_zero_return();        // the pallet pool takes over the zero return
void queue_pallet_changer_home_steps();  // the zero return's pallet-changer steps
void reset_pallet_state();             // clear memory
// The pallet at the machine: the current pallet (type 2), the pool's current entry, or the station of the pallet axis.
int16_t get_pallet_at_machine();
// Macro variables #7501-#7806 of the pallet schedule (load order, status,
// program number and usage count of pallets 1-6): 0 with *value, or -1.
int16_t read_pallet_variable(int32_t n, float* value);
// A write of one of them (#7501-#7506 through the scheduler's load order); 0 or -1.
int16_t write_pallet_variable(int32_t n, int32_t value);
int16_t get_next_pallet();  // the pallet the schedule loads next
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
// Until the pallet changers are built, the pallet at the machine that
// get_pallet_at_machine reports (0 none; -1 between stations).
extern int16_t pallet_at_machine_stand_in;
int16_t get_rotary_station_index();     // the station 1..N of the rotary pallet axis, 0 none
int16_t test_pallet_clamp_switches();   // 1 when both pallet clamp switches read clamped, else 0
int16_t set_pallet_changer_mode(int16_t mode);  // stores a non-zero mode; returns the stored mode
// A repeating alert: code, the lamp and the outputs for 375 calls, then -code for 125; code 0 ends it.
void signal_pallet_fault(int16_t code, int16_t output_a, int16_t lamp, int16_t output_b);
void leave_restore_page();              // puts back the mode, display and rapid override saved when the restore page opened

// --- the pallet M codes of a program ---
extern int16_t pallet_not_clamped;  // non-zero: a pallet change did not complete (blocks a spindle start)
// The 'M' block with code 50 that carries a pallet step (300 type 3; 800 types 4, 5) and a value.
void queue_pallet_step_block(int16_t step, int32_t value);
void pallet_m14_m15_operation(int16_t state);  // M14 (0), M15 (1)
void pallet_m17_step();
void pallet_m18_step();
void pallet_change_operation(int16_t code);    // the changer's part of M50 and M90
void step_pallet_sequence(int16_t value);      // run-time pallet step of changer type 2
// G188 and the pallet jump (code 301): the program the schedule lists for the pallet at the machine; 0.
int16_t run_program_for_pallet(int16_t code);

// --- the pallet pool's shelves (battery-backed, under the pallet check word) ---
inline constexpr int16_t shelf_position_count = 7;  // shelves 0..6 have a position
inline constexpr int16_t shelf_count = 9;           // shelves 0..8 have a pallet number
// Slide A, rotation B, lift C of shelves 0..6, in the axes' units.
inline int32_t (*const shelf_positions)[3] = bbu_array<int32_t[3]>(bbu::pallet_schedule);
inline int32_t* const shelf_pallet_numbers = bbu_array<int32_t>(bbu::pallet_schedule_companion);  // [9]

// Puts this area's RAM words back to their values at program start.
void reset_pallet_changer_words();
