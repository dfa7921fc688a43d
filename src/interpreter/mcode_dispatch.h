// The M-code dispatcher: while a block is interpreted, each M code of the
// block becomes the run-time word blocks of the motion queue that act when
// the executor reaches them (outputs, stops and ends, spindle, coolant, tool
// and pallet steps), or an alarm left in pending_stop_code, an alarm block
// raised when it is reached, or an alarm posted at once. The address-word
// interpreter (block_dispatch.h) calls it for every M code of kind 1. Runs on
// the CNC thread inside the read-ahead; owns nothing in battery-backed memory.
#pragma once
#include <cstdint>

// What the restart scan remembers instead of switching (1 on / released, 2 off / engaged, 0 not seen).
struct restart_states_rec {
  int16_t coolant;          // M08 / M09
  int16_t shower;           // M07 / M09 with the shower relay
  int16_t a_brake;          // M11 / M10
  int16_t b_brake;          // M13 / M12
  int16_t relays[8];        // the user relays of M51-M58 (1) and M61-M68 (2)
  int16_t air_blast;        // M83 without P (1), M84 (2)
  int16_t through_spindle;  // M88 (1), M89 (2)
  int32_t spigot_position;  // the coolant spigot position of the last H word
};

// Run-time codes of 'M' word blocks that the dispatcher queues besides the M code itself.
inline constexpr int16_t RUN_OUTPUT_BLOCK = 100;  // value n x 256 + s: output or relay n to state s
inline constexpr int16_t RUN_PROGRAM_STOP = 31;
inline constexpr int16_t RUN_OPTIONAL_STOP = 32;
inline constexpr int16_t RUN_PROGRAM_END_NO_REWIND = 33;
inline constexpr int16_t RUN_MACRO_STOP = 131;
inline constexpr int16_t RUN_MACRO_ALARM = 132;
inline constexpr int16_t RUN_PALLET_CHANGE = 150;
inline constexpr int16_t RUN_SPIGOT_POSITION = 108;
inline constexpr int16_t RUN_SPIGOT_STEP = 208;
inline constexpr int16_t RUN_CONVEYOR_FORWARD = 231;
inline constexpr int16_t RUN_CONVEYOR_REVERSE = 232;
inline constexpr int16_t RUN_CONVEYOR_STOP = 233;
inline constexpr int16_t SYNC_WAIT_FOR_STOP = 131;  // sync_marker_wait: the read-ahead waits until the executor reaches the stop

// --- state ---
extern restart_states_rec restart_remembered_states;
extern int16_t last_m39_tool;  // the tool of the last M39 turret rotation, 0 none

// --- interpretation ---
// Marks the write slot 'M' and acts by the M code; a code it does not know
// posts 329 at once (LATHE: M0-M164, src/lathe/control/machine_functions.cpp;
// an unknown code leaves 329 in pending_stop_code).
void dispatch_m_code(int16_t m);
// True when the A indexer stands in a clamping position (controller status bit 0x400000).
bool indexer_in_position();

// --- the algorithms of the table (also called by cycles and the restart) ---
void queue_program_stop();      // M00 (a LATHE body of its own)
void queue_program_end();       // M30 (a LATHE body of its own)
void queue_tool_change();       // M06, M16
void queue_spindle_orientation();  // M19
void queue_output_set(int16_t m);  // M59, M69
void queue_input_jump();        // M96
void queue_user_input();        // M109
void queue_capture_start();     // M93
void queue_pallet_ready();      // M36, M60
void queue_pallet_change();     // the preparation of M50
void queue_turret_rotation();   // M39
void queue_tsc_code(int16_t m, int16_t unused);  // M88, M89
// M97: the local call (subprogram_calls.cpp).
void queue_local_call();

// Puts this area's RAM words back to their values at program start.
void reset_mcode_dispatch_words();
