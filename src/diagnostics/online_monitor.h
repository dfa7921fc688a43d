// The serial on-line monitor: a line-oriented command interpreter on the
// RS-232 port. A terminal types one-letter commands and gets replies: machine
// data queries and macro-variable writes for data-collection software (Q and
// E), and, once the stored unlock sequence has been typed, service commands
// that read, search and patch memory through the control address map, dump
// the screen, list stored blocks and the motion queue, inject key codes and
// trace the screen's texts. Every byte from the line is outside input. Also
// the hidden debug display mode word. Runs on the CNC thread (the main loop
// and the key wait loops poll it); owns nothing in battery-backed memory.
#pragma once
#include <cstdint>

inline constexpr int16_t DEBUG_DISPLAY_MODE_ON = 25;  // debug_display_mode value of the hidden debug display mode

inline constexpr int16_t MONITOR_UNLOCKED = 7;       // monitor_unlock_count once the sequence is complete
inline constexpr int16_t monitor_line_limit = 20;    // characters a command line keeps
inline constexpr int16_t monitor_recall_limit = 14;  // '>' recalls while the length is at most this
inline constexpr char monitor_unlock_sequence[8] = "K_W_P_T";

// Data-collection reply framing (Q replies and E refusals), without end of block.
inline constexpr char MONITOR_STX = 0x02;
inline constexpr char MONITOR_ETB = 0x17;

// --- state ---
extern int16_t debug_display_mode;     // DEBUG_DISPLAY_MODE_ON in the hidden debug display mode, else 0
extern int16_t monitor_unlock_count;   // 0..6 characters of the unlock sequence matched; MONITOR_UNLOCKED
extern char monitor_line[monitor_line_limit + 1];  // the command line; kept after a command for '>'
extern int16_t monitor_line_length;    // write position in monitor_line, 0..20
extern int32_t block_trace_tick;       // tick_count at the last write_block_trace
extern int16_t monitor_held_byte;      // a byte a dump read while looking for CTRL-C, -1 none; the poll takes it first
// Two debug words the pool schedule page shows in the debug display mode; no
// control path writes them, so they stay 0 (debug_state.cpp).
extern int16_t debug_state_1, debug_state_2;

// --- the monitor ---
// Reads at most one waiting byte of the RS-232 port and processes it; the
// key code of a K command, else 0. Clears the main loop's key marker
// whenever a byte was waiting.
int16_t poll_online_monitor();
// What the poll does with one byte read from the line: unlock count, echo,
// line editing and commands; the key code of a K command, else 0.
int16_t take_monitor_byte(uint8_t b);
// Interprets monitor_line; the key code of a K command, else 0.
int16_t run_monitor_command();
// Value of the hexadecimal digits monitor_line[start..end-1] (0-9, A-F):
// 0 for an empty range, -1 for more than 8 digits or another character.
// (parse_hex_field reads the tokeniser's buffer; the monitor keeps its own line.)
int32_t parse_monitor_hex(int16_t start, int16_t end);

// --- dumps and listings ---
// The next screen pass reports its texts (screen_text_dump_request := -1).
void request_screen_text_dump();
// Command G: the frame buffer region as run-length records; with letters
// (region false: 640 x 480 from column 16, row 14) or hexadecimal values.
void send_screen_dump(int16_t x, int16_t y, int16_t w, int16_t h, bool region);
// The command block queue listing: 120 slot lines behind a header, through
// the destination's line writer (0 the disk file, 1 RS-232). 0, or -1 at
// the first line the writer refused.
int16_t write_block_queue(int16_t writer);
// The same through any line writer (the disk file writer of a table save).
int16_t write_block_queue_lines(int16_t (*write_line)(const char*));
// The listing framed as an RS-232 transfer; "SERIAL SND DONE" or "RS-232 ERROR".
void send_block_queue_rs232();
// The block at the queue's read position, in debug display mode with the
// monitor unlocked. Nothing calls it.
void write_block_trace();

// Puts this area's RAM words back to their values at program start.
void reset_online_monitor_words();
void reset_debug_state_words();
