// Subprogram and macro calls: the call stack of a running program and the
// operations that move the read position between programs. M98 calls a
// program by number, M97 a labelled block of the same program, G65 and the
// G-code macros a macro program with a new level of locals, the M-code macros
// a program O9000-O9009 with the caller's locals; M99 returns (or with P
// jumps), GOTO is M99 P. Each call or return queues an 'E' marker so that the
// executor follows the change of program. A callee lies in program memory,
// in the temporary directory entry for a program kept outside it, or, while
// the program runs from a device file, in a file of that device. Runs on the
// CNC thread inside the read-ahead.
#pragma once
#include <cstdint>

inline constexpr int16_t max_call_depth = 20;
inline constexpr int16_t max_device_call_depth = 5;  // programs run from the USB device of board type 4
inline constexpr int16_t source_from_device_mask = 0xC0;  // (flags & mask) == 0x40: a device-file program
inline constexpr int16_t source_from_device = 0x40;
inline constexpr int16_t source_9000_program = 0x1;       // the block comes from O9000-O9999
inline constexpr int16_t source_mcode_macro = 0x2;        // entered by an M-code macro call
inline constexpr int16_t source_gcode_macro = 0x4;        // entered by a G-code macro call
inline constexpr int16_t call_level_file_marker = 999;    // a call level's marker: its M99 closes a device program
inline constexpr int16_t dynamic_program_entry = 501;     // the spare directory entry for a callee kept outside memory
inline constexpr int16_t call_file_name_size = 64;

// What a call opens.
inline constexpr int16_t CALL_MEMORY = 0;   // a program in the directory
inline constexpr int16_t CALL_DEVICE = 1;   // a program file of the device the program runs from
inline constexpr int16_t CALL_SAME = 2;     // a block of the running program (M97)

// One level of the call stack, written when a call is made at that depth.
struct call_stack_rec {
  int32_t return_position;  // memory offset or device position to go on at
  int32_t program;          // the caller's directory index or device-file record
  uint8_t local_level;      // macro_local_level at the call
  int16_t file_marker;      // call_file_marker at the call
  int16_t source_flags;     // run_source_flags at the call
  int16_t device_file;      // the device-file record opened for the callee
};

// The callee chosen before a push.
struct call_target_rec {
  int16_t kind;                    // CALL_MEMORY, CALL_DEVICE, CALL_SAME
  int16_t index;                   // directory index (CALL_MEMORY)
  char name[call_file_name_size];  // file name (CALL_DEVICE)
};

// --- state ---
extern int16_t call_stack_depth;   // 0..20
extern int16_t macro_local_level;  // 0..9, the level of the macro locals
extern int16_t run_source_flags;   // where the running program comes from
extern int16_t call_file_marker;   // block marker of a device-file call level, stamped into the next record
extern call_stack_rec call_stack[max_call_depth];
extern call_target_rec call_target;
extern int16_t dynamic_program_in_use;  // 1 while the spare directory entry holds a callee

// --- calls and jumps (results in pending_stop_code unless they return one) ---
// Position of block N label from the start of the running program, -1 when there is none.
int32_t find_sequence_from_start(int32_t label);
void set_call_target(int16_t kind, int16_t index, const char* name);
void push_subprogram_return();          // saves the caller, one level deeper, opens call_target
void return_from_subprogram();          // back to the caller; at depth 0 the program starts again
void call_subprogram(int32_t number);   // M98 P
// M98 from the block: the subprogram of its P; no P or a P with decimals is refused.
void call_subprogram_of_p();
void call_local_subprogram(int32_t label);  // M97 P
// G65 P (kind 65, and 47 for the engraving program) and the G-code macros
// (kind -1): a new level of locals; 0 or the alarm number.
int16_t call_macro_program(int32_t number, int16_t kind);
void call_mcode_macro_program(int32_t number);  // O9000-O9009 for an M-code macro, with the caller's locals
int16_t call_gcode_macro(int16_t g);   // a G code of parameters 91-100; 0 or 330
int16_t call_mcode_macro(int16_t m);   // an M code of parameters 81-90; 0 or 330
void m99_return_or_jump();             // M99
// The queue is reset: all calls end, the macro level and the program source
// are those of depth 0 again, and a memory program that called them is the
// current program again.
void drop_subprogram_calls();
int16_t jump_to_sequence_number(int32_t label);  // M99 P and GOTO; -1
// The file name of a device callee: the number's file name, behind the
// current file view's folder from file-board firmware 10 on. Its length, 0
// when no name can be formed (or the folder would lead out of the drive).
int16_t format_call_file_name(int32_t number, char* out, int16_t size);
// The same from a folder and a file name.
int16_t prefix_call_file_name(const char* folder, const char* name, char* out, int16_t size);
// Deepest nesting allowed now: 5 while board type 4 runs programs from its device, else 20.
int16_t call_depth_limit();

// Puts this area's RAM words back to their values at program start.
void reset_subprogram_call_words();
