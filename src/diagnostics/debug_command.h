// The debug command line and the debug flags: the developer words typed into
// the input line in the hidden debug display mode (flags, watch and dump
// addresses, pokes, counters, clock, restart), the DEBUG SYSTEM DATA subpage
// that runs them, and the DEBUG FLAGS subpage that shows the flags with their
// addresses. Every typed address goes through the control address map. The
// flags and error counters live in debug_variables (address_map.h). Runs on
// the CNC thread; none of it is saved in the memory images.
#pragma once
#include <cstdint>

struct screen_window_rec;

// --- state ---
extern uint32_t debug_address;            // AD: shown on DEBUG SYSTEM DATA; a map address
extern uint32_t memory_dump_address;      // DP: first address of the memory dump
extern int16_t memory_dump_request;       // 1 after a valid DP
extern int32_t debug_mad_value;           // MAD value (-1 after an invalid text)
extern int32_t debug_mad2_value;          // MAD2 value (-1 after an invalid text)
extern int32_t first_controller_memory_address;   // the first motion controller's memory-address word
extern int32_t second_controller_memory_address;  // the second board's; no reader in the system
extern int16_t debug_command_pending;     // non-zero: KWRITE asked DEBUG SYSTEM DATA to run the line
extern int32_t stack_limit_words[3];      // max stack pointer allowed, reached, stack bottom; nothing writes them

// Which words a run of the command line may carry out.
inline constexpr uint16_t DEBUG_WORDS_FLAGS = 1;    // ZERO and the flag words C, S, L
inline constexpr uint16_t DEBUG_WORDS_OTHERS = 2;   // D, DP, AD, AD1-AD4, MAD, MAD2, DR, TR, ST, SD, counters
inline constexpr uint16_t DEBUG_WORDS_CHANGING = 4; // CB, CW, CL and RESTART: only on a KWRITE
inline constexpr uint16_t DEBUG_WORDS_ALL = 7;

// --- the command line ---
// Runs input_line: every word of the table in order (a line may match more
// than one). Poking and RESTART only with on_write set. Ends with
// debug_command_pending := 0.
void run_debug_command_line(int16_t on_write);
// The same with a choice of words; the value a D word read goes to *d_value
// (or the message line when d_value is null). Returns 1 when a D word read a value.
int16_t run_debug_words(uint16_t allowed, uint32_t* d_value);
// The number in text (the digits after the two command characters, no sign)
// into the flag named by letter and digit; C keeps 8 bits, S 16, L 32.
void set_debug_flag_from_text(char letter, char digit, const char* text);
// Zeroes the debug flags, the debug timer, the watch addresses and the MAD
// and MAD2 values (start-up and ZERO).
void clear_debug_state();
// A typed hexadecimal address (1-8 digits 0-9, A-F, length chars of text)
// that names width readable (or writable) bytes of the map; false refuses it.
bool parse_debug_address(const char* text, int32_t length, uint32_t width, bool write, uint32_t* address);

// --- helpers of the debug pages ---
// "%5u:%2u:%2u" hours, minutes, seconds of a tick count, blanks from the fifth character on as '0'.
void format_debug_time(int32_t ticks, char* buffer);
// Macro variable #3097 is written; does nothing.
void debug_variable_3097_hook(int32_t value);
// Developers' traces without callers: the text to RS-232 while debug_flagL6 is
// non-zero; "D0=%ld" with the value.
void send_debug_trace_text(const char* text);
void send_debug_value_trace(int32_t value);

// --- DEBUG SYSTEM DATA (debug subpage 10) ---
inline constexpr int system_data_rows = 26;
inline constexpr int SYSTEM_DATA_LATHE_FIRST_ROW = 16;  // marks of the LATHE's spindle lines from here
struct system_data_rec {
  int32_t system_time;       // tick_count at the last timing sample
  int32_t servo_time;
  int32_t motion_time;
  int32_t spindle_time;
  int32_t idle_time;
  char version_text[16];     // the file board's version text
  int32_t aux_axis_position; // tool-changer type 2 without the second board
  int16_t fault_code_1;      // newest fault code of each motion controller
  int16_t fault_code_2;
  uint32_t debug_address;
  double actual_speed;
  double command_distance;
  double encoder_distance;
  int32_t stack_words[3];
  const int32_t* spindle_position;  // the live word both copies point at
  // LATHE spindle lines (the counters are read when drawn).
  const int32_t* spindle_z_travel;         // the main spindle's Z-channel travel counter
  const int32_t* second_spindle_z_travel;  // the second board's; null without the board
  const int32_t* motor_z_count;            // the spindle motor's Z-channel counter
  int32_t spindle_speed;                   // measured rpm, signed
  int32_t motor_encoder_speed;             // spindle motor encoder rpm
  int16_t unclamp_mode;                    // low 16 bits of tool_release_state
  int16_t tool_release;                    // 1 while second-bank input 16 is off
  int32_t surface_speed;
  int16_t surface_speed_flag;              // -1 while the surface speed follows X
  int32_t commanded_speed;                 // programmed rpm
  int16_t marks[system_data_rows];  // -1: the row is to be redrawn
  int32_t next_sample;       // tick_count of the next timing sample
};
void take_system_data_snapshot(system_data_rec* live);
int16_t compare_system_data(system_data_rec* live, const system_data_rec* shown);
void draw_system_data(screen_window_rec* pane, system_data_rec* live, int16_t first);
int16_t filter_system_data_key(int16_t key);

// --- DEBUG FLAGS (debug subpage 12) ---
struct debug_flags_rec {
  int32_t values[19];   // C1-C5, S1-S4, L1-L8, timer start, timer stop
  int16_t changed[19];  // -1: changed
};
void take_debug_flags_snapshot(debug_flags_rec* rec);
int16_t compare_debug_flags(debug_flags_rec* live, const debug_flags_rec* shown);
void draw_debug_flags_labels(screen_window_rec* pane);
void draw_debug_flags_values(screen_window_rec* pane, debug_flags_rec* rec, int16_t full);
int16_t filter_debug_flags_key(int16_t key);
// Map address of flag i of debug_flags_rec (0..18).
uint32_t debug_flag_address(int i);

// Puts this area's RAM words back to their values at program start.
void reset_debug_command_words();
