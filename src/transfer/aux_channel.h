// The auxiliary serial channel (port 1). With auxiliary axes (setting 38
// non-zero) it carries the command lines to the auxiliary axis controller
// and the status lines it sends back, read and applied here; without them
// its input fills a small queue that macro variables #750 and #751 read.
// Every byte is also copied into the serial trace while debug display 25 is
// on. Runs on the CNC thread.
#pragma once
#include <cstdint>

inline constexpr int16_t serial_trace_size = 640;
inline constexpr int16_t aux_status_line_size = 80;  // longest status reply kept
inline constexpr int16_t aux_slot_count = 5;         // slots of the replies 'Z', 'U', 'V', 'W', '!'
inline constexpr int16_t aux_queue_size = 80;

// --- state ---
extern char serial_trace[serial_trace_size];  // bytes of the serial lines, CR as 'C', LF as 'L'
extern int16_t serial_trace_index;            // next place in the trace ring
extern char aux_status_line[aux_status_line_size + 1];  // the reply being received, NUL-ended
extern int16_t aux_status_length;             // its characters
extern int16_t aux_status_overlong;           // -1: the reply outgrew the line and is dropped at its end
extern int16_t aux_slot_state[aux_slot_count];          // -2 after L, -1 after O, 1 value ended in R, else 0
extern int32_t aux_slot_position[aux_slot_count];       // position last reported
extern int32_t aux_slot_commanded[aux_slot_count];      // position last commanded (the command poll's)
extern int16_t aux_busy_slot;                 // slot + 1 of the axis the control waits for, 0 none
extern int32_t aux_command_tick;              // tick_count when the last command line went out
extern uint8_t aux_rx_queue[aux_queue_size];  // bytes for #750/#751
extern int16_t aux_rx_count;
extern int16_t aux_rx_write;
extern int16_t aux_rx_read;

// --- sending ---
// The text byte by byte; -1 at the first byte the port refused, else 0.
int16_t send_text_aux(const char* text);
// The text, then CR LF; -1 on failure. The auxiliary axis command poll's line writer.
int16_t send_line_crlf_aux(const char* text);

// --- status replies ---
// The periodic service's read: at most two bytes a call; CR or LF ends a
// reply, which parse_aux_status_line (mode_b) applies. mode_a is the same
// "command within 16 ticks" mode (2, else 1) and not used further. -1 when
// the port reported a receive error.
int16_t poll_serial_status_line(int16_t mode_a, int16_t mode_b);
// Applies the complete reply in aux_status_line and empties it.
void parse_aux_status_line(int16_t mode);

// --- the #750/#751 queue ---
// op 0 fills the queue from the port; 1: 1 when bytes wait; 2: the next byte
// (0 when empty). Ops 1 and 2 raise alarm 457 and give 0 while setting 38 is set.
int16_t serial_receive_queue(int16_t op);

// A byte of a serial line into the trace (only while debug display 25 is on).
void trace_serial_byte(uint8_t byte);

// Puts this area's RAM words back to their values at program start.
void reset_aux_channel_words();
