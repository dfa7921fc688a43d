// The subprogram and macro call stack as the parser and the motion queue see
// it: the nesting depth, the level of the macro locals and where the running
// program comes from. Runs on the CNC thread.
#pragma once
#include <cstdint>

inline constexpr int16_t max_call_depth = 20;
inline constexpr int16_t source_from_device_mask = 0xC0;  // (flags & mask) == 0x40: a device-file program
inline constexpr int16_t source_from_device = 0x40;
inline constexpr int16_t source_9000_program = 0x1;       // the block comes from O9000-O9999

// --- state ---
extern int16_t call_stack_depth;   // 0..20
extern int16_t macro_local_level;  // 0..9, the level of the macro locals
extern int16_t run_source_flags;   // where the running program comes from
extern int16_t call_file_marker;   // block marker of a device-file call level, stamped into the next record

// --- calls and jumps ---
// Position of block N label from the start of the running program, -1 when there is none.
int32_t find_sequence_from_start(int32_t label);
void call_subprogram(int32_t number);  // M98 P: result in pending_stop_code
void m99_return_or_jump();             // M99
int16_t call_gcode_macro(int16_t g);   // a G code of parameters 91-100; 0 or 330
int16_t call_mcode_macro(int16_t m);   // an M code of parameters 81-90; 0 or 330

// Puts this area's RAM words back to their values at program start.
void reset_subprogram_call_words();
