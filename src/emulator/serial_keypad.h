// Serial keypad: an optional keypad on a serial line (a tty device, or a
// pseudo-terminal the program creates), 9600 baud 8N1, read by a thread of
// its own that posts every key byte into the key queue untranslated. Nothing
// starts it unless the --serial-keypad option names a line. The byte
// protocol is a pure function so it can be tested byte by byte.
#pragma once
#include <atomic>
#include <cstdint>

// Decoder state: the first byte after the start may be the keypad's
// greeting 224, and a 240 announces a key release whose code follows.
struct serial_keypad_decoder_rec {
  bool skip_first;    // armed at start: a first byte 224 is dropped
  bool release_next;  // the byte after a 240 is a release and is dropped
};
struct serial_keypad_decoded {
  serial_keypad_decoder_rec state;
  int16_t code;  // code to post, -1 nothing
};

// --- state ---
extern std::atomic<int> serial_keypad_fd;  // the open line, -1 none (opened and closed on the UI thread)
extern serial_keypad_decoder_rec serial_keypad_decoder;  // armed by the start, then the reader's
extern std::atomic<bool> serial_keypad_reader_running;  // set by the start, cleared as the reader ends

// One received byte: the decoder's next state and the code to post.
constexpr serial_keypad_decoded decode_serial_keypad_byte(serial_keypad_decoder_rec state, uint8_t byte) {
  if (state.skip_first) {
    state.skip_first = false;
    if (byte == 224) return {state, -1};
  }
  if (state.release_next) {
    state.release_next = false;
    return {state, -1};
  }
  if (byte == 240) {
    state.release_next = true;
    return {state, -1};
  }
  return {state, int16_t(byte)};
}

// Opens the line: a tty device path, or "pty" for a new pseudo-terminal whose
// name is printed. 1 when open; -1 after the message box "Could not open
// serial port" (also for a path that is not a terminal).
int16_t open_serial_keypad_port(const char* path);
// Name of the open line (the pseudo-terminal's slave name for "pty").
const char* serial_keypad_port_name();
// Arms the decoder, sends 246 to the keypad and starts the reader thread;
// refuses with a message box when a reader runs or cannot start. A reader
// that has ended (its line failed) is joined first.
void start_serial_keypad_reader();
// The reader thread: byte by byte until a read fails or the port closes.
void run_serial_keypad_reader();
// Writes one byte when the line is open.
void send_serial_keypad_byte(uint8_t byte);
// Stops and joins the reader, then closes the line.
void close_serial_keypad_port();
// Host start-up: opens the line of the --serial-keypad option and starts the
// reader; does nothing without the option.
void start_serial_keypad();
