// Minimum-oil lubrication (NUV unit): the pump commands of programs, keys and
// faults. Runs on the CNC thread.
#pragma once
#include <cstdint>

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
