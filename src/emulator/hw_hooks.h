// Hooks of the board hardware. On the host each has an empty body or a fixed
// result; the control branches on those results, so they are part of how the
// host build behaves. The serial hooks reach a line when one is attached. Also the small arithmetic and fixed-point formatting
// helpers that live beside them, and the pacing of the CNC thread. All run on
// the CNC thread.
#pragma once
#include <atomic>
#include <cstdint>

// Switches a discrete output; the output image follows, so the output reads
// back as on the real board.
void write_output_relay_hw(int16_t output, int16_t on);
// Sees every call of the output hooks (nullptr: none); tests log them.
inline constexpr int16_t OUTPUT_HOOK_RELAY = 1;            // write_output_relay_hw
inline constexpr int16_t OUTPUT_HOOK_SECONDARY_RELAY = 2;  // write_secondary_output_relay_hw
inline constexpr int16_t OUTPUT_HOOK_FEED_SCALE = 3;       // set_feed_scale_hw (output: the percent, on: 0)
inline constexpr int16_t OUTPUT_HOOK_SPINDLE_SCALE = 4;    // set_spindle_scale_hw (output: the percent, on: 0)
inline constexpr int16_t OUTPUT_HOOK_BOARD2_RELAY = 5;     // write_board2_output_relay_hw (LATHE)
inline constexpr int16_t OUTPUT_HOOK_ANALOG_A = 6;         // analog channel 1 (LATHE; output: the value, on: 1 written, 0 cleared)
inline constexpr int16_t OUTPUT_HOOK_ANALOG_B = 7;         // analog channel 2 (LATHE)
inline constexpr int16_t OUTPUT_HOOK_SPINDLE_SPEED = 8;    // send_spindle_speed_hw (output: the rpm, on: 0)
inline constexpr int16_t OUTPUT_HOOK_SUB_SPINDLE_SPEED = 9;  // set_subspindle_speed_hw (output: the rpm, on: 0)
inline constexpr int16_t OUTPUT_HOOK_TAP_SPEED_1 = 10;        // write_spindle_speed_hw of spindle 1 (output: the command, on)
inline constexpr int16_t OUTPUT_HOOK_TAP_SPEED_2 = 11;        // write_spindle_speed_hw of spindle 2 (LATHE)
inline constexpr int16_t OUTPUT_HOOK_SUB_SPINDLE_RELAY = 12;  // write_sub_spindle_output_hw (LATHE)
inline constexpr int16_t OUTPUT_HOOK_SPINDLE_POSITION = 13;   // the spindle position hooks (output: the value, on: the spindle)
extern void (*output_hook_observer_hw)(int16_t hook, int16_t output, int16_t on);

// --- hooks with no effect ---
void send_motion_word_hw(int32_t value, int32_t scale, int32_t register_address);
void set_feed_scale_hw(int16_t percent);
void send_spindle_speed_hw(int16_t speed);
void sync_motion_board_hw();
void sync_second_motion_board_hw();
void apply_parameters_hw();
void apply_second_board_params_1_hw();
void apply_second_board_params_2_hw();
void apply_second_board_params_3_hw();
void signal_stop_hw();
void start_up_begin_hw();
void init_board_hw();
void query_board_words_hw(int32_t* first, int32_t* second);  // writes nothing
void finish_startup_reset_hw();
void finish_memory_clear_hw();
void reboot_hw();
void poke_debug_hw(int16_t value);
void debug_window_open_hw();
void tool_changer_idle_hw();
void abort_chain_move_hw();  // stops the chain changer's axis move at the board
void conveyor_timeout_hw();
void end_keypad_link_exchange_hw();
void write_secondary_output_relay_hw(int16_t output, int16_t on);  // LATHE: the secondary spindle's relays

// --- LATHE hooks with no effect (hw_hooks_lathe.cpp) ---
void notify_secondary_spindle_stop_hw();           // after a main-spindle stop on a SUBSPINDLE machine
void set_spindle_scale_hw(int16_t percent);        // 0 when the outputs go off, 100 at power-up
void set_subspindle_speed_hw(int16_t speed);       // the secondary spindle's speed
// The rigid tap's hooks (LATHE): a 12-bit speed command (0-4095) to spindle
// 1 or 2, or the spindle off (on 0); the spindle position hooks called
// before the latched position is read and at the reversal; an output (65,
// 66) of the secondary spindle's board. Each reports to the observer only.
void write_spindle_speed_hw(int16_t spindle, int16_t value, int16_t on);
void spindle_position_hook_hw(int16_t value);
void sub_spindle_position_hook_hw(int16_t value);
void write_sub_spindle_output_hw(int16_t output, int16_t on);
int32_t get_spindle_speed_reference_hw(int16_t gear);  // the spindle's reference speed in the gear: 1
void write_analog_output_a_hw(int32_t value);      // analog output channels 1 and 2
void write_analog_output_b_hw(int32_t value);
void clear_analog_output_a_hw();
void clear_analog_output_b_hw();
void write_board2_output_relay_hw(int16_t output, int16_t on);  // an output of the second board
void read_debug_counters_hw(int32_t* first, int32_t* second);  // writes nothing
void servo_tick_hw();                              // the servo power sequence's tick
void servo_power_off_hw();                         // the servos off on an E-stop input
void loader_hw_1();                                // the parts loader's step
void loader_hw_2();
void file_server_hw();                             // one command of the file server

// --- serial hooks: port 2 RS-232, port 1 the auxiliary channel ---
// With nothing attached to a port (D5's default) each gives the board's
// constant answer, noted after it; an attached line is reached for real.
// Applies an rs232_port_rec: speed, framing, flow; raw (non-canonical, no
// character translation).
void configure_serial_port_hw(const void* settings);
// 255: port 2 runs 8 data bits, no parity, no flow control (XMODEM passes
// 0x11 and 0x13); 0 restores the record's mode. Returns 0.
int16_t set_serial_raw_mode_hw(int16_t flag);
int16_t read_serial_byte_hw(int16_t port);     // next byte; 0 when none
int16_t get_serial_status_hw(int16_t port);    // bytes waiting (low 15 bits); 0
int16_t get_serial_errors_hw(int16_t port);    // 0x10 overrun, 0x20 parity, 0x40 framing, 0x80 break, 0x100 overflow; 0
int16_t write_serial_byte_hw(int16_t port, uint8_t byte);  // 0 sent, 1 busy, 2 refused; 0
int16_t read_aux_serial_byte_hw();             // 0
int32_t get_aux_serial_rx_count_hw(int16_t port);  // bytes waiting (low 15 bits); 0
int16_t get_aux_serial_errors_hw();            // as get_serial_errors_hw; 0
int16_t write_aux_serial_byte_hw(uint8_t byte);    // non-zero: failed; 0

// --- hooks with a fixed result ---
int16_t get_battery_status_hw();               // 100: battery good
int16_t keypad_link_byte_waiting_hw();         // 0 (bytes a test injected: 1)
int16_t read_keypad_link_byte_hw();            // 0 (the next injected byte)
// 0: sent. The emulated keyboard-interface board answers its presence query
// 0xF6 with key 254 and its version query 0xF5 with key 90, posted
// untranslated into the key queue.
int16_t write_keypad_link_byte_hw(uint8_t byte);

// --- the emulated keyboard-interface board, as tests drive it ---
// Nothing on the host fills the receive side or reads the sent bytes; tests
// play a board or a pendant through them.
extern int16_t keypad_board_presence_hw;  // key posted for 0xF6: 254; -1 a silent board
extern int16_t keypad_board_version_hw;   // key posted for 0xF5: 90; -1 no answer
// Queues bytes for the keypad port's receive hooks; bytes past 256 waiting are dropped.
void inject_keypad_link_bytes_hw(const uint8_t* bytes, int16_t count);
// Moves the bytes sent over the keypad port since the last call to out (at
// most capacity, oldest first; the log keeps the last 512) and returns their count.
int16_t take_keypad_link_sent_hw(uint8_t* out, int16_t capacity);
// Gear sensors follow the commanded gear (high unless low was commanded), so
// a turning spindle never reads as a gearbox fault on the emulated machine.
// Tests set gear_sensors_fail_hw to read both sensors as 0 (a gearbox fault).
extern int16_t gear_sensors_fail_hw;
int16_t get_gear_high_hw();
int16_t get_gear_low_hw();
int16_t get_gear_switch_a_hw();  // 0
int16_t get_gear_switch_b_hw();  // 1: the gear check never sees a fault
int16_t read_board_flag_hw();    // 1: board present
// Length of a move from per-axis values; computed for real (the host's
// constant 0 would leave queued blocks without a length).
int32_t compute_move_length_hw(const int32_t* values, int16_t count);
// The angle of the point (x, y), counterclockwise from +x, as an unsigned
// fraction of a half turn (2^31 = 180 degrees); computed for real. The
// origin has the angle 0.
void compute_point_angle_hw(int32_t x, int32_t y, uint32_t* angle);
const char* get_hardware_revision_text();  // "Rev. 2.00WIN  ": video type 2
int16_t get_aux_sensor_a_hw();  // aux_sensor_a_result_hw: 0
int16_t get_aux_sensor_b_hw();  // aux_sensor_b_result_hw: 0
extern int16_t aux_sensor_a_result_hw;  // what the sensor hooks answer (tests set them)
extern int16_t aux_sensor_b_result_hw;

// --- arithmetic and fixed-point formatting ---
int32_t int_sqrt(int32_t n);                        // truncated root; 0 for n < 0
int32_t mul_div(int32_t x, int32_t y, int32_t z);   // x*y/z in 64 bits; 0 when z is 0
// x*y/z in 64 bits rounded to the nearest, halves away from zero (so -v gives
// exactly the negation of v), held within int32; 0 when z is 0.
int32_t mul_div_rounded(int64_t x, int64_t y, int64_t z);
// value / 10^decimals right-aligned in 10 characters; out holds at least 41 bytes.
void format_scaled_int(int32_t value, char* out, int16_t decimals);
// value / 10000 with `decimals` decimals right-aligned in 11 characters;
// out holds at least 41 bytes.
void format_fixed4_w11(int32_t value, char* out, int16_t decimals);
void format_fixed4(int32_t value, char* out);  // "%10.4f" of value / 10000
void format_fixed3(int32_t value, char* out);  // "%10.3f" of value / 1000

// A waiting loop of the control (on tick_count or a board status) gives the
// processor away for a moment: 1 ms on the host. Every such loop calls it, so
// the loop neither burns a core nor holds a scripted run's clock still.
// When the program is ending it stops the CNC thread there (cnc_thread_stop).
void wait_pause_hw();
// Passes through wait_pause_hw, counted at its start: a thread that made one
// more pass has looked at what its loop waits for (a test holding the clock
// sees this way that a waiting loop took its starting tick).
extern std::atomic<uint32_t> wait_pause_passes;
// A wait for the file server's answer: the ticket is taken before the loop
// looks for the answer, and the pause that follows ends as soon as the CNC
// thread is woken after it (the server wakes it with every answer; a tick or
// a key wakes it too), at 1 ms at the latest. So an answer costs no more time
// than the server takes to give it, on either clock.
uint32_t answer_wait_ticket();
void wait_pause_for_answer_hw(uint32_t ticket);
// Tick waits made of such passes (a headless run on the virtual clock ends
// them): until tick_count differs from start, returning the tick reached; and
// until ticks have passed since start.
int32_t wait_tick_change(int32_t start);
void wait_ticks_since(int32_t start, int32_t ticks);

// The control gave the hardware something to do (a mailbox command, a queued
// block): an emulation that sleeps until its next tick looks at it now.
void wake_hardware_emulation();

// Pacing of the CNC thread, once per periodic-service pass: sleeps 2 ms on
// every tenth call (in a plain memory run, at the first later call whose pass
// committed no motion record) and clears the no-tick pass counter.
void throttle_cnc_loop();
extern uint8_t throttle_counter;     // runs 1..10; the call that finds 1 owes a sleep
extern bool throttle_sleep_owed;     // a 2 ms sleep waits for a pass that committed no motion record
extern int16_t throttle_write_mark;  // the motion queue's write index at the last call
extern int32_t no_tick_pass_count;  // service passes without a new tick (alarm 112 above 3000)

// Puts this area's RAM words back to their values at program start.
void reset_hw_hook_words();
