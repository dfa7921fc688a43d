// The remote jog handle (pendant) protocol and service (CNC thread). A pendant
// has a small graphic display, soft keys, CYCLE START and FEED HOLD, an axis
// selector, a handwheel and a shuttle ring. Device 1 hangs on the keyboard-
// interface board, device 2 on the auxiliary channel; keypad_link.h carries
// their bytes. This area keeps each pendant's state, sends it commands and
// waits for their acknowledgement, turns its status frames into keys, watches
// its enable input and its silence, and runs one service step per pendant and
// main-loop pass. It also owns the four-slot key ring that the pendant pages
// fill and the main loop reads first. Nothing battery-backed.
#pragma once
#include <cstdint>

#include "config.h"

// --- per-device state (devices 0..3; only 1 and 2 are pendants) ---
struct pendant_device_rec {
  uint8_t disabled;            // 1 while the enable input switches the pendant off
  uint8_t previous_disabled;   // disabled at the last enable update
  int16_t wake_state;          // -1 while wake frames run; 0 once enabled
  int16_t wake_divider;        // passes to the next wake count (reloaded with 10)
  int16_t wake_count;          // wake counts to the next wake frame
  int32_t watchdog_deadline;   // tick by which the next status frame is due; 0 not armed
  int32_t last_tick;           // tick of the last acknowledgement count-down
  uint8_t shuttle_position;    // 0..40, 20 centred
  uint8_t status_flag;         // bit 7 of status byte 2
  int8_t handwheel_delta;      // handwheel counts of the last status frame
  uint8_t axis_selector;       // axis selector position of the last status frame
  uint8_t last_axis_selector;  // axis selector position last acted on
  uint16_t buttons;            // button bits of the last status frame
  uint16_t previous_buttons;   // buttons of the frame before
  uint16_t gathered_buttons;   // newly pressed buttons the page keys have not handled
  int32_t seen_mode;           // operating mode the service step saw last
  // page machine state
  int16_t step;                // step of the active page's step table
  int16_t selected_page;       // page id the display and mode select
  int16_t current_page;        // page id being drawn; 0 sets the page up afresh
  int16_t sub_step;
  int16_t full_redraw;         // 1: every field is sent even when unchanged
  int32_t position_cache[config_axis_count];  // axis positions last sent
};
extern pendant_device_rec pendant_devices[4];

// Button bits of a status frame.
inline constexpr uint16_t PENDANT_UP = 0x0001, PENDANT_CYCLE_START = 0x0002, PENDANT_FEED_HOLD = 0x0004,
                          PENDANT_SOFT_KEY_5 = 0x0010, PENDANT_SOFT_KEY_4 = 0x0020, PENDANT_SOFT_KEY_3 = 0x0040,
                          PENDANT_SOFT_KEY_2 = 0x0200, PENDANT_SOFT_KEY_1 = 0x0400, PENDANT_X10 = 0x1000,
                          PENDANT_DIV10 = 0x2000, PENDANT_DOWN = 0x4000;
inline constexpr uint8_t PENDANT_SHUTTLE_CENTRE = 20;
inline constexpr int16_t PENDANT_ACK_TICKS = 100;  // longest wait for a command's acknowledgement

// Pendant commands.
inline constexpr uint8_t PENDANT_WAKE = 0x81;        // argument 1: wakes a disabled pendant
inline constexpr uint8_t PENDANT_PAGE_START = 0x91;  // start of a page
inline constexpr uint8_t PENDANT_TEXT = 0x93;        // y, x, length, font, attributes, characters
inline constexpr uint8_t PENDANT_VALUES = 0x95;      // four 16-bit values, two bytes
inline constexpr uint8_t PENDANT_CLEAR = 0x96;       // clear the display

// --- link-wide state ---
extern int16_t current_pendant_device;  // 1 or 2: the device the page functions use
extern int32_t inactive_reason;         // 0 active; 1..6 why the handle stopped (inactive_lines)
extern int16_t pendant_hold_latch;      // set while the pendant's FEED HOLD is held
extern int16_t pendant_release_latch;   // set when FEED HOLD was released: one more KHOLD
extern int32_t handwheel_reference;     // hardware handwheel count last taken ((count + 2) >> 2)
extern int16_t remote_jog_active;       // non-zero while the remote jog handle has control

// The inactive page's three lines for each inactive reason.
inline constexpr const char* inactive_lines[7][3] = {
    {" ", " ", " "},
    {"Shuttle off center", " ", "No axis selected"},
    {"Button pressed while", "axis was moving", "Reselect axis"},
    {"Conflicting jog", "commands", "Reselect axis"},
    {"Axis selection changed", "while axis was moving", "Reselect axis"},
    {"zkb/control", "communication fault", "Reselect axis"},
    {"Shuttle not centered", "when jog mode entered", "Reselect axis"},
};

// --- key ring: pendant pages to the main loop ---
extern int16_t pendant_key_ring[4];  // holds at most three keys: one slot tells full from empty
extern int16_t pendant_key_write;    // 0..3
extern int16_t pendant_key_read;     // 0..3
int16_t push_pendant_key(int16_t key);  // 1 when the ring is full (the key is dropped), else 0
int16_t pop_pendant_key();              // the oldest key, 0 when empty

// --- set-up and frames ---
// Every device back to its start values; device 0 gets the keypad port.
void init_pendant_devices();
// A pendant's status frame in the current device's receive buffer: 1 with a key in *out, else 0.
int16_t decode_pendant_status_frame(int16_t* out);
// The buttons of the last status frame: 1 with a key in *out, else 0.
int16_t decode_pendant_buttons(int16_t* out);
// Stops the handle for reason 1..6; the device's shuttle counts as centred again.
void set_inactive_reason(int32_t reason, int16_t device);

// --- commands (each waits for its acknowledgement before the next) ---
// Frame FD 81 command args 00 00 FD.
void send_pendant_command(int16_t device, uint8_t command, const uint8_t* args, int16_t count);
// Text at pixel (x, y): n characters of text, each OR-ed with or_mask (0x80 inverted).
void send_pendant_text(int16_t device, int16_t y, int16_t x, int16_t n, uint8_t font, uint8_t a2, uint8_t a3,
                       uint8_t or_mask, const char* text);
void send_pendant_values_command(int16_t device, const int16_t values[4], uint8_t b1, uint8_t b2);

// --- enable input of device 1 (no caller on the host: device 1 stays disabled) ---
void set_pendant_enable_status(int16_t status);  // bit 7 set: disabled
int16_t is_pendant_disabled();                   // 1 when disabled at the last enable update

// --- main-loop steps, after update_keypad_lamps ---
void service_remote_jog_handle();         // device 1
void service_second_remote_jog_handle();  // device 2

// --- pendant pages and jogging ---
// The page machine of the device: one step of its active page per pass.
void run_pendant_page_machine(int16_t device);
// The gathered buttons to the page keys of the device's current page.
void handle_pendant_page_keys(int16_t device);
// The pendant's jog step: 0 while device 1 is off, else the shuttle step or the increment.
int16_t get_pendant_jog_step();
// The axis letter the selector picks: 0 while device 1 is off, 0xFF when refused.
int16_t read_pendant_axis_selector();

// Puts this area's RAM words back to their values at program start.
void reset_remote_jog_words();
