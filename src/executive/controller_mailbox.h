// The motion-controller mailbox: one record shared by the CNC thread (which
// posts commands) and the controller side (the hardware-emulation thread,
// which carries them out). Protocol: the poster fills the record, then stores
// `pending` with release; the controller side loads `pending` with acquire,
// reads the record, and clears `pending` last (release) when done.
#pragma once
#include <atomic>
#include <cstdint>

struct controller_mailbox_rec {
  std::atomic<int16_t> pending;  // non-zero while a posted command is outstanding
  std::atomic<int16_t> busy;     // controller busy word; the control only reads it
  int32_t axis_value[10];        // per-axis value in motor counts, X Y Z A B C U V W T
  int16_t command;               // command code
  int16_t axis_kind[10];         // 0 not involved, 1 move to axis_value, 6 home
  int16_t block_slot;            // motion-queue slot of the executing block
  int32_t param[10];             // parameters; [2] argument, [6] and [7] device arguments
  int16_t tool;                  // tool of command 4; short argument of device commands
  int16_t block_flags;           // flag word of the executing block
  int16_t program_index;         // program index of the executing block, -1 after reset
  int16_t aux_word;              // short word of motion codes 17 and 18
  int32_t memory_position;       // program-memory position of the block, -1 after reset
  int32_t block_link;            // overtravel permission word of the block
  int32_t serial;                // serial number of the executing block
  int16_t source_flags;          // source flags of the executing block
  // Move words of a motion command from the block executor (counts and controller feed words).
  int32_t centre_i, centre_j, radius;  // an arc's centre offsets and radius
  int32_t arc_cos, arc_sin;            // an arc's lengths on its two axes
  int32_t path_length;                 // length_2 of the record
  int32_t feed[2];                     // feed and feed limit (or the handle feed pair)
  int32_t max_feed[2];
};

// Command codes.
inline constexpr int16_t controller_jog_home = 0;       // jog one axis (kind 1) or home axes (kind 6)
inline constexpr int16_t controller_gearbox_start = 7;  // gearbox start-up at POWER UP/RESTART
inline constexpr int16_t controller_tool_change = 4;
inline constexpr int16_t controller_output_on = 9;
inline constexpr int16_t controller_dwell = 11;
inline constexpr int16_t controller_output_off = 14;
inline constexpr int16_t controller_axis_offset = 72;   // shift an axis's count (run-time code 172)
inline constexpr int16_t controller_device_step = 180;  // a tool-changer device step: code and argument
// Commands of the run-time words of a program.
inline constexpr int16_t controller_spindle_speed = 10;  // argument: the speed in the upper 16 bits
inline constexpr int16_t controller_spigot_position = 53;
inline constexpr int16_t controller_pallet_step = 54;
inline constexpr int16_t controller_pallet_orient = 55;
inline constexpr int16_t controller_sleep = 76;            // M95: argument the sleep time in ms
inline constexpr int16_t controller_air_blast_time = 202;
inline constexpr int16_t controller_user_input = 210;     // LATHE: controller_user_input_lathe
inline constexpr int16_t controller_user_input_lathe = 114;
inline constexpr int16_t controller_apc_step_a = 212;     // APC sequence step (set_apc_sequence_step) on side A, table 1
inline constexpr int16_t controller_apc_step_b = 213;     // the same on side B, table 2
inline constexpr int16_t controller_pallet_select = 214;
inline constexpr int16_t controller_pallet_change = 215;

extern controller_mailbox_rec controller_mailbox;
extern std::atomic<int16_t> controller_status_words[8];  // bit 15 set by the controller side
// Bits of an axis channel's status word (controller_status_words 0-4, the
// second board's axis words).
inline constexpr int16_t STATUS_LIMIT_SWITCH = 0x2000;        // the limit switch, read against INV HOME SW
inline constexpr int16_t STATUS_OVERHEAT = int16_t(0x8000);   // the motor-overheat signal, read against SWITCHES bit 14
extern uint8_t operator_station_image[32];  // station and controller status bits; 0xFF unreported
extern int16_t restart_scan_flag;  // non-zero while a restart scan runs: posters do not raise pending
extern std::atomic<int16_t> controller_device_command;  // device command the controller reports as executing
extern std::atomic<int16_t> controller_motion_state;    // the controller's motion state; 1 and 2 while it moves the axes
extern int16_t b_function_wait;    // non-zero while the control waits for a B-function finish
extern int8_t manual_motion_active;  // -1 from queueing a manual motion until its J or Z word executes
extern int16_t jog_axis;             // axis of the last executed J word
extern int32_t axis_minus_limit[10]; // minus travel limit of each axis in counts (-MAX TRAVEL)
extern int16_t jog_rate;             // current jog rate
extern int32_t jog_rate_counts;      // jog rate in counts, sent with a J command

// Clears the axis values and kinds (the C axis keeps its kind) and stores the code.
void prepare_controller_command(int16_t code);
// Stores flag in pending (1 = command posted).
void set_controller_mailbox_pending(int16_t flag);
// Posts the command in the record unless a restart scan runs (the record is
// filled either way).
void post_controller_command();
// Dwell of ms milliseconds (negative taken as 0): command 11.
void post_controller_dwell(int32_t ms);
// Executor of the J word of the block at the queue's read index: command 0
// moving one axis to the block's target (mirrored, clamped to the minus limit).
void execute_jog_block();
// Executor of the H word of the block at the read index: command 0 homing
// the axes of the block's mask (kind 6).
void execute_home_block();
// The two executors with the block's values given: jog axis to target
// (axis units), home the axes of mask.
void post_axis_jog(int16_t axis, int32_t target);
void post_home_axes(int32_t mask);

// Puts this area's RAM words back to their values at program start.
void reset_controller_mailbox_words();
