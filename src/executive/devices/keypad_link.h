// The keyboard-interface board link (CNC thread). The board talks to the
// control over the keypad port: a first-generation board sends every key as
// one byte; a second-generation board (GWELP-2 mode) carries framed messages
// for keys, handwheel pulses, status lamps and up to two remote jog handles
// (pendants). This area detects the board at start-up, sends bytes to each
// link device, frames and escapes messages both ways, decodes what arrives,
// polls the board, sends the keypad signal and the two status lamps, and
// answers the handle jog's questions for axis and step. The pendant's own
// frames and service are in remote_jog.h. Nothing battery-backed.
#pragma once
#include <cstdint>

#include "transfer/rs232.h"

// --- link-wide state ---
extern int16_t keypad_link_mode;       // 1 first-generation board (each byte a key), 2 framed; set by the start-up
extern int16_t keypad_board_version;   // the version the board gave at start-up; 0 when it already talked framed
extern int16_t keypad_signal;          // signal code waiting for the poll: 0 none, 1..127 a code
extern int16_t keypad_switches_valid;  // -1 once the link start-up ran; keypad_switch_word is ignored while 0
extern int16_t keypad_connected;       // non-zero while a serial keypad is connected
extern int16_t handle_over_link;       // 1 when the handwheel pulses come in the board's handle frames
extern int32_t handle_pulse_slots[50];  // handwheel counts, one slot per call of the handle service
extern int16_t handle_pulse_read_index;  // 0..49: the slot the handle service takes next
extern uint8_t link_handle_axis_code;   // axis code of the last handle frame: 1..7 X Y Z A B C V
extern uint8_t link_handle_step_code;   // step code of the last handle frame: 2 x100, 3 x10, 4 x1
extern int16_t keypad_link_stopped;     // non-zero: the decoder and the poll do nothing
extern int16_t keypad_link_starting;    // 1 while the start-up probes the board: the poll waits
extern rs232_port_rec keypad_port_settings;  // the keypad port as last configured (port word 0)

// The poll's requests to the board, in phase order (phases 0, 4, 8, 12).
inline constexpr uint8_t keypad_poll_requests[4] = {246, 241, 242, 244};
struct keypad_poll_rec {
  int16_t phase;                 // 0..15
  int16_t countdowns[4];         // per request: polls until its exchange ends
  int16_t exchange_busy;         // 1 while a request's exchange runs (framed mode)
  int16_t pending_requests[4];   // 1: the pendant service sends the request next
  int16_t pending_signal;        // signal code the pendant service sends next, 0 none
};
extern keypad_poll_rec keypad_poll;

// Receive channels 0..4; 2 is the keypad port, 3 the auxiliary serial channel.
inline constexpr int16_t LINK_IDLE = 1, LINK_OPENED = 2, LINK_CLASS = 3, LINK_DATA = 4, LINK_COMPLETE = 5;
struct link_channel_rec {
  int16_t state;       // LINK_IDLE .. LINK_COMPLETE
  uint8_t escape;      // 1: the next byte's top bit is flipped
  uint8_t class_byte;  // 0x21 the board, 0x81 a pendant
  uint8_t kind;        // message kind of the frame in progress
  int16_t device;      // the link device the channel's frames belong to
};
extern link_channel_rec link_channels[5];

struct link_decoder_rec {
  int16_t nesting;         // calls inside read_link_key
  int16_t second_key_22;   // 1: kind 0x22 left its second key
  int16_t second_key_24;   // 1: kind 0x24 left its second key
  uint8_t second_key[2];   // the waiting second keys of kinds 0x22 and 0x24
  uint8_t byte;            // the byte being decoded
  int16_t channel;         // its channel
  int16_t device;          // the channel's device: the current device
};
extern link_decoder_rec link_decoder;

// Link devices 0..3: 0 the board, 1 the pendant on the board, 2 a pendant on
// the auxiliary channel, 3 never used. Link types: 0 none, 2 keypad port, 3
// auxiliary channel.
extern int16_t keypad_link_devices[5];  // link type of each device ([4] spare); [3] set keeps port 1 from the RS-232 set-up
struct link_device_rec {
  int16_t awaiting_ack;   // 1 after a frame until the device acknowledges it
  int16_t ack_countdown;  // ticks left to wait for the acknowledgement
  uint8_t rx[20];         // data bytes of the frame being received
  int16_t rx_count;
};
extern link_device_rec link_devices[4];

// Status lamps as last sent: state (0 off, 1 on, 2 blinking), on and off count.
struct keypad_lamp_rec {
  uint16_t state, on_count, off_count;
};
extern keypad_lamp_rec keypad_lamps[2];  // lamp 1 follows the green beacon lamp, lamp 2 the red

// --- start-up ---
// Once at control start-up: detects the board, chooses the mode and the link
// types. A missing board or a refused version stops the start-up there: the
// control waits, doing nothing but obey an exit or a restart.
void start_keypad_link();
// Sends byte to device 0 alone and returns the first key that answers it,
// 0xFFFF after five sends of 25 ticks each. Keys queued before are dropped.
uint16_t query_keypad(uint8_t byte);
// Reads the key queue for at most ticks: 0 once a whole frame (0xFD, at least
// one byte, 0xFD) arrived, 1 when the time ran out.
int16_t wait_link_frame(int16_t ticks);

// --- signal codes (any area) ---
void set_keypad_signal(int16_t code);    // 15 with a warning on the message line, 2 the skip input
void set_keypad_signal_code(int16_t n);  // 100 + n for n 1..27, else 105

// --- sending ---
int16_t send_link_byte(int16_t device, uint8_t byte);  // by the device's link type; the hook's result
void start_link_frame(int16_t device);                 // 0xFD 0x81: a frame to a pendant
void end_link_frame(int16_t device, int16_t ticks);    // 0 0 0xFD; waits ticks for the acknowledgement
void send_keypad_message(uint8_t byte);                // FD 21 24 byte FD to the board, byte escaped
void update_keypad_lamps();                            // each main-loop pass: the beacon lamps to the board

// --- receiving and the poll (no caller on the host; a board line needs one) ---
// The receive decoder: 1 with a key in *out, 0 when none.
int16_t read_link_key(int16_t* out);
// The handle frame in the current device's receive buffer: pulses and axis; 0.
int16_t decode_link_handle_frame(int16_t* out);
void poll_keypad_link();  // one phase of the periodic poll
void stop_keypad_link();  // ends the link traffic

// --- handle jog queries ---
int16_t get_link_handle_step();  // 100, 10, 1 or 0
int16_t get_link_handle_axis();  // 'X' .. 'V' or 0
int16_t get_remote_jog_step();   // the pendant's step, else the board handle's
int16_t get_remote_jog_axis();   // the pendant's axis letter, else the board handle's

// Puts this area's RAM words back to their values at program start.
void reset_keypad_link_words();
