// Minimum-oil lubrication (NUV unit): a pump output that squirts oil at the
// tool. Programs command it with M101 (a squirt at each canned cycle), M102
// (periodic squirting) and M103 (stop) through NUV blocks of the motion queue,
// so commands act in program order; at execution they go to a sequencer that
// sets the mode of a pulse generator switching the pump. The setup page offers
// a single squirt, periodic squirting and a purge. Fitted when NUV TYPE
// (parameter 696) is 1..4; every operation does nothing otherwise. Runs on the
// CNC thread; run_nuv_service runs once per millisecond (20 times per tick)
// from the periodic service. The override and the three times are
// battery-backed.
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"

// --- stored values ---
inline int16_t& nuv_override = bbu_ref<int16_t>(bbu::nuv_override);  // 0 program, 1 off, 2 canned cycles, 3 periodic
inline int32_t& nuv_canned_squirt_ms = bbu_ref<int32_t>(bbu::nuv_canned_squirt_ms);  // ms, 50..500
inline int32_t& nuv_squirt_ms = bbu_ref<int32_t>(bbu::nuv_squirt_ms);                // ms, 50..500
inline int32_t& nuv_squirt_period_ms = bbu_ref<int32_t>(bbu::nuv_squirt_period_ms);  // ms, 0..100000

// Commands handed to the sequencer (nuv_command).
inline constexpr int16_t NUV_ENABLE = 1;        // canned-cycle squirts by the override
inline constexpr int16_t NUV_STOP = 2;
inline constexpr int16_t NUV_PAUSE = 3;         // before a tool change
inline constexpr int16_t NUV_CYCLE_ON = 4;      // M101
inline constexpr int16_t NUV_CYCLE_ENABLE = 5;  // override 2 chosen
inline constexpr int16_t NUV_CYCLE_TIME = 6;    // M101 I: the canned-cycle squirt time
inline constexpr int16_t NUV_CYCLE_SQUIRT = 7;  // a canned cycle asks for its squirt
inline constexpr int16_t NUV_ONE_SQUIRT = 8;    // F1
inline constexpr int16_t NUV_PERIODIC = 9;      // M102, F2
inline constexpr int16_t NUV_PURGE = 10;        // F3, the power-up purge

// Pump states (nuv_pump_state) as the setup page names them.
inline constexpr int16_t NUV_PUMP_STOPPED = 1, NUV_PUMP_CYCLE = 2, NUV_PUMP_PERIODIC = 3, NUV_PUMP_PURGING = 4;
inline constexpr int16_t nuv_endless_count = 30001;  // a squirt count that never runs out

// The program-restart record: what the scan last saw of M101/M102.
struct nuv_restart_rec {
  int16_t kind;     // 0 none, 1 M101, 2 M102
  int32_t i, j, k;  // the block's I, J and K words
  int16_t command;
  int16_t m;
};

// --- state (RAM) ---
extern int16_t nuv_command;             // the command handed to the sequencer, 0 none
extern int16_t nuv_last_command;        // the last command executed (99 forces a re-issue)
extern int16_t nuv_last_nonzero_command;
extern int16_t nuv_reissue;             // -1: the next command runs even when it equals the last
extern int16_t nuv_override_seen;       // nuv_override at the last sequencer step
extern int16_t nuv_cycle_enable;        // 1: canned cycles squirt (override 0 or 1)
extern int16_t nuv_pump_state;          // NUV_PUMP_*
extern int16_t nuv_pulse_mode;          // 0 off, 1 one squirt, 2 periodic, 3 purge
extern int16_t nuv_pulse_command;       // the command that chose the pulse mode
extern int16_t nuv_mode_changed;        // -1: the pulse generator is set up anew
extern int16_t nuv_pulse_step;          // the generator's step (0 idle, 1, 10-14)
extern int16_t nuv_squirts_left;        // squirts still to give, nuv_endless_count for ever
extern int16_t nuv_pump_on;             // 1 while the pump output is on
extern int32_t nuv_value_i, nuv_value_j, nuv_value_k;  // the I, J, K of the last block executed (ms, ms, count)
extern int16_t nuv_count_k;             // K as a squirt count
extern int16_t nuv_block_command, nuv_block_m;  // command and M number of the last block executed
extern nuv_restart_rec nuv_restart_record;
extern int16_t nuv_paused_pump_state;   // the pump state before a tool change
extern int16_t nuv_saved_pump_state, nuv_saved_enable;  // save_nuv_state's record
extern int16_t nuv_saved_reason;        // save_nuv_state's reason, 0 nothing saved
extern int16_t nuv_purge_count;         // purge squirts asked for, 0 endless
extern int32_t nuv_on_time, nuv_off_time, nuv_countdown;  // pulse generator, ms
extern int32_t nuv_spigot_wait;         // ms the first squirt waits for the coolant spigot
extern int16_t nuv_setup_mode, nuv_setup_command;  // what the generator was last set up for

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

// --- queries ---
int16_t nuv_unit_type();               // minimum-oil unit type 1..4, 0 none
int16_t nuv_action_pending();          // non-zero while the override keeps M101-M103 from the program
void get_nuv_status(nuv_status_rec* status);
int16_t read_nuv_input();              // the unit's low-oil status input of its type, 0 without one
// Pump output: cmd 1 on, 0 off, 2 query; returns 1 while on. Switches only on a change.
int16_t set_nuv_pump(int16_t cmd);

// --- program side (interpretation time) ---
void handle_nuv_mcode(int16_t m);      // M101-M103 (the dispatcher checks the unit and the override)
void handle_nuv_m91();                 // M91: an internal NUV block with the block's I, J/K and P
void send_nuv_cycle_command();         // a canned cycle's squirt, before its retract
// Queues a NUV block for command with its values scaled and clamped; commands 5, 8 and others are not queued.
void queue_nuv_command(int32_t value_i, int32_t value_j, int32_t value_k, int16_t command, int16_t m);
void queue_nuv_block(int32_t value_i, int32_t value_j, int32_t value_k, int16_t command, int16_t m);
void queue_nuv_enable();               // command 1 (no caller)
void pause_nuv_for_tool_change();      // remembers the pump state and queues command 3
void resume_nuv_after_tool_change();   // queues 4 (override 2) or 9 (override 3) after the change
// The restart scan's record: M101 (kind 1), M102 (kind 2); cleared by M00, M01, M06, M16, M30, M103, the program reset.
void record_nuv_restart_state(int16_t kind, int32_t i, int32_t j, int32_t k, int16_t m);
void clear_nuv_restart_record();
void queue_nuv_restart_state();        // the end of the restart scan: the blocks that restore the unit

// --- run time ---
// The M-code executor's NUV block (codes 91, 101-103).
void execute_nuv_block(int32_t value_i, int32_t value_j, int32_t value_k, int16_t command, int16_t m);
// Stops the unit (command 2, re-issued) and turns override 3 into 0; nothing on the GRAPHICS display.
void reset_nuv_state();
void start_nuv_powerup_purge();
void save_nuv_state(int16_t reason);   // remember the pump and enable flag, then stop (no caller)
void restore_nuv_state();              // give back what save_nuv_state stopped (no caller)
// F1 one squirt, F2 periodic squirting on and off, F3 purge on and off; "NOT AVAILABLE" when refused.
void handle_nuv_page_key(int16_t key);

// --- the millisecond service ---
void run_nuv_service();                // step_nuv_sequencer, then step_nuv_pulses
void step_nuv_sequencer();
void step_nuv_pulses();

// Puts this area's RAM words back to their values at program start.
void reset_nuv_words();
