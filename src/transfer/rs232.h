// RS-232: the set-up of both serial ports from the settings, sending on the
// transfer port (port 2) with the protocol of setting 14, the line input that
// the program, table and DNC receivers read, and the port test of the
// diagnostics pages. The port is reached through the host's serial hooks.
// Runs on the CNC thread; only RESET's abort word comes from the UI thread.
#pragma once
#include <cstdint>

// The record handed to configure_serial_port_hw, fields in this order.
struct rs232_port_rec {
  int16_t port;       // 2 RS-232 transfer port, 1 auxiliary channel
  int32_t baud;       // bits per second
  uint8_t parity;     // 0 even, 4 odd, 16 none, 128 zero (setting 12 value 0..3)
  uint8_t data_bits;  // 2 = 7 bits, 3 = 8 bits (setting 37 value + 2)
  uint8_t stop_bits;  // 7 = one stop bit, 15 = two (setting 13 value 0 or 1)
  uint8_t flow;       // 1 XON/XOFF, 0x30 RTS/CTS, 0 none
};

// Baud rate by the value of setting 11 (port 2, 0..12) or setting 54 (port 1, 0..11).
inline constexpr int32_t serial_baud_table[13] = {50,   110,  200,  300,   600,   1200,  2400,
                                                  4800, 7200, 9600, 19200, 38400, 115200};
inline constexpr uint8_t serial_parity_codes[4] = {0, 4, 16, 128};  // by setting 12

inline constexpr uint8_t XON = 0x11;
inline constexpr uint8_t XOFF = 0x13;
inline constexpr uint8_t DC2 = 0x12;
inline constexpr uint8_t DC4 = 0x14;
inline constexpr uint8_t CTRL_Z = 0x1A;

// --- state ---
extern rs232_port_rec rs232_port;        // the record last built for a port
extern int32_t serial_bytes_sent;         // bytes the line took
extern int32_t serial_busy_retries;       // busy answers, modulo 1000
extern int32_t serial_busy_thousands;     // thousands of busy answers
extern int32_t serial_send_failures;      // sends the line refused
extern int32_t serial_sends_given_up;     // busy sends given up after RESET
extern int16_t send_abort_flag;           // -1 after RESET gave up a busy send, until a byte goes out
extern int16_t serial_rx_flow;            // receive in progress: 0 none, 2 DC codes, 3 XMODEM
extern int16_t serial_rx_aborted;         // -1 once the receive failed or was aborted
// -1 while a receiver clears up a cut receive before RESET's action: a RESET
// that ends a line's wait only sets serial_rx_reset, and the receiver runs
// reset_control itself once its cut part is gone.
extern int16_t serial_rx_reset_deferred;
extern int16_t serial_rx_reset;           // -1 once RESET ended this receive's wait (deferred)
extern int16_t serial_rx_eob;             // setting 25 as the receive found it
extern int32_t spinner_next_tick;         // tick of the next "LOADING..." spinner step
extern int16_t spinner_index;             // 0..3 into "-\|/"

// --- set-up ---
// Sets both ports up from the settings; out-of-range values take their
// defaults with alarm 202. Returns 0.
int16_t configure_serial_ports();

// --- sending on port 2 ---
// 0 sent; 1 when the line stayed busy and RESET gave the send up; other
// values as the line reports.
int16_t send_byte_rs232(uint8_t byte);
// Retries a byte the line refuses (showing "WAITING..." after every 1000
// refusals) until it goes out (0) or a key is waiting (-1).
int16_t send_byte_retrying(uint8_t byte);
// One character with the protocol: 3 into the XMODEM packet, others to the
// line. -1 when a key is waiting (the operator ended the send) or the
// XMODEM packet could not go out, else 0.
int16_t put_transfer_char(int32_t protocol, char ch);
// The text through put_transfer_char; -1 when a character failed or a key
// is waiting, else 0.
int16_t send_text_rs232(const char* text);

// --- receiving on port 2 ---
int16_t serial_bytes_waiting();       // non-zero while received bytes wait
uint8_t read_serial_byte();           // the next received byte
int16_t get_serial_error_bits();      // line errors since the last look
int16_t flush_serial_input();         // drops every waiting byte; 0
// Alarms 414..418 for the error bits; -1 when any of them is set.
int16_t check_serial_errors(int16_t bits);
// Mode 0 starts a receive, 1 reads one line into token_text_buffer (state
// above 0: program text; 0 or below: looking for the first '%') and returns
// its length or -1, 2 ends with "SERIAL RCV DONE" or "RS-232 ABORT", 3 ends
// without a message.
int16_t serial_receive_line(int16_t mode, int16_t state);

// The port test: 'A' to 'Y' out and back; "SERIAL PASSED" or "SERIAL FAILED".
void test_serial_loopback();

// Puts this area's RAM words back to their values at program start.
void reset_rs232_words();
