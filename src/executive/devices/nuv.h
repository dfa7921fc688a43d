// Minimum-oil lubrication (NUV unit): the pump commands of programs, keys and
// faults. Runs on the CNC thread; the override and the three times are
// battery-backed.
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"

// --- stored values ---
inline int16_t& nuv_override = bbu_ref<int16_t>(bbu::nuv_override);  // 0 program, 1 off, 2 canned cycles, 3 periodic
inline int32_t& nuv_canned_squirt_ms = bbu_ref<int32_t>(bbu::nuv_canned_squirt_ms);  // ms, 50..500
inline int32_t& nuv_squirt_ms = bbu_ref<int32_t>(bbu::nuv_squirt_ms);                // ms, 50..500
inline int32_t& nuv_squirt_period_ms = bbu_ref<int32_t>(bbu::nuv_squirt_period_ms);  // ms, 0..100000

// A snapshot of the unit for the setup page.
struct nuv_status_rec {
  int16_t pump_on;          // 1 while the pump output is on
  int16_t relay;            // state of the pump output
  int16_t pulse_mode;       // 0 off, 1 one squirt, 2 periodic, 3 purge
  int16_t pulse_step;
  int16_t last_command;     // the last command executed
  int16_t cycle_enable;     // the canned-cycle squirt enable
  int16_t pump_state;       // 1 stopped, 2 canned-cycle squirt, 3 periodic squirting, 4 purging
  int16_t restart_kind;     // kind of the restart record
  int16_t squirts_left;
  int16_t override_mode;    // nuv_override
  int32_t canned_squirt_ms, squirt_ms, squirt_period_ms;
};

void get_nuv_status(nuv_status_rec* status);
// F1 one squirt, F2 periodic squirting on and off, F3 purge on and off; "NOT AVAILABLE" when refused.
void handle_nuv_page_key(int16_t key);

// Stops the unit (command 2, re-issued) and clears its saved state; nothing on the GRAPHICS display.
void reset_nuv_state();
void clear_nuv_restart_record();
void start_nuv_powerup_purge();
int16_t read_nuv_input();              // the unit's low-oil status input of its type, 0 without one

// --- the unit's steps around program stops, tool changes and its M codes ---
int16_t nuv_unit_type();               // minimum-oil unit type 1..4, 0 none
int16_t nuv_action_pending();          // non-zero while a minimum-oil action is pending
void nuv_program_stop_step();          // after M00, M06/M16 and M30 at interpretation time
void nuv_before_tool_change();
void nuv_after_tool_change();
void nuv_m91_step();
void nuv_mcode_step(int16_t code);     // M101-M103
void nuv_run_step();                   // run-time codes 91 and 101-103 of the block at the read index
