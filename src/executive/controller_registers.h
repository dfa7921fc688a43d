// The controller register block and the per-axis controller registers: the
// values the control mirrors into the controller (tool changer, pallets,
// door, gearbox, grid offsets), the position registers the controller keeps
// for each axis, and the controller software version check of start-up.
// Written by the CNC thread; the position, command and status registers are
// also written by the controller side (hardware-emulation thread), so those
// are atomics.
#pragma once
#include <atomic>
#include <cstdint>

#include "config.h"

struct controller_registers_rec {
  int16_t tool_changer_type;    // 0: TOOL CHANGER TYPE
  int16_t number_of_tools;      // 1: NUMBER OF TOOLS
  int16_t pallet_changer_type;  // 2: PALLET CHANGER TYPE
  int16_t pallet_count;         // 3: pallets of the pallet pool
  int16_t carousel_pocket;      // 4: current carousel pocket
  uint8_t auto_door;            // 5: AUTO DOOR (setting 131), low byte
  uint8_t gearbox_code;         // 6: 0 no gearbox, 1 normal, 2 inverted signals
  uint8_t inv_buss_pwr_fault;   // 7: INV BUSS PWR FAULT
  uint8_t air_tc_door;          // 8: AIR TC DOOR DELAY non-zero
  int32_t grid_offset[5];       // 9-13: GRID OFFSET of X Y Z A B
  uint8_t option_byte;          // written by the on-line monitor ('I')
  int16_t option_words[8];      // written by the on-line monitor ('J')
  uint8_t start_flag;           // 1 once the control has started the controller
  uint8_t board2_start_flag;    // the same for the second board
  uint8_t busy_byte;            // the controller's busy byte of the block (0 idle)
};

// Registers through which the control sets an axis's position.
struct axis_set_registers_rec {
  int16_t handshake;         // cleared before and after a set
  int32_t clear;             // 0 written first
  int32_t set_position[2];   // second and first measured position
};

// The spindle registers the control-side rigid tap reads (LATHE); index 0
// the main spindle, 1 the secondary. Written by the controller side.
struct spindle_tap_registers_rec {
  std::atomic<int32_t> delta_counts[2];      // encoder counts since the control last took them (signed); taking clears
  std::atomic<int32_t> latched_position[2];  // encoder counts at the last index pulse
  std::atomic<int16_t> index_flag[2];        // 1 once the index pulse came; the control clears it
  std::atomic<int32_t> gear_ratio[2];        // R: the gearbox ratio in hundredths
  std::atomic<int32_t> speed_scale[2];       // the speed command's scale (10000: the command as computed)
  std::atomic<int32_t> tap_bottom;           // B: the tap's depth in encoder counts
};

// --- state ---
extern controller_registers_rec controller_registers;
extern spindle_tap_registers_rec spindle_tap_registers;
extern axis_set_registers_rec axis_set_registers[10];
extern axis_set_registers_rec board2_set_registers[5];
extern uint8_t board2_busy_byte;                           // second board's busy byte
extern std::atomic<int32_t> axis_position_regs[10][3];     // counts: two measured positions, the target
extern std::atomic<int32_t> axis_command_position[10];     // commanded position in counts
extern std::atomic<int16_t> axis_command_word[10];         // 14 move to target / stop, 2 take a set position
extern int16_t axis_i_gain_reg[10];                        // integral gain in force
extern int16_t axis_brake_hold[5];                         // A and B (axes 3, 4): 2 keeps the rotary brake released
// The controller's motion registers of each axis that the axis stop reads
// (stop_axis_motion); no host code writes them.
extern std::atomic<int32_t> axis_velocity_regs[10][2];      // counts per cycle; [1] the fraction in its top byte
extern std::atomic<int32_t> axis_deceleration_regs[10][2];  // counts per cycle squared; [1] the fraction in its top 16 bits
extern std::atomic<int32_t> axis_slow_threshold[10];        // velocity at and below which the short estimate is used
extern std::atomic<int32_t> axis_slow_divisor[10];          // divisor of the short estimate
extern std::atomic<int32_t> axis_lag_allowance[10];         // counts added to the long estimate
// Servo register words of each axis that the motion controller reads.
inline constexpr int16_t SERVO_P_GAIN = 0, SERVO_I_GAIN = 1, SERVO_D_GAIN = 2, SERVO_DD_GAIN = 3, SERVO_MAX_CURRENT = 4;
inline constexpr int16_t servo_register_count = 5;
extern int16_t axis_servo_registers[10][servo_register_count];
// Commanded target of each axis in motor counts (the jog and manual-jog services write it).
inline constexpr int16_t axis_target_count = is_mill ? 11 : 13;
extern int32_t axis_target_counts[axis_target_count];
extern uint8_t linear_scale_board_present;  // non-zero when the controller reports the linear-scale encoder board
extern int32_t controller_dead_zone[10];                   // DEAD ZONE of each axis as the controller uses it
extern int32_t axis_reference_words[10];                   // controller reference word of each axis
extern int32_t controller_max_feed;                        // maximum feed word: MAX FEED x 65536 x 138718 / 60000
extern int32_t controller_reference_word;                  // 665846400 once power-up has run
extern int32_t controller_spindle_parameter;               // spindle parameter of the digital drive
extern std::atomic<int32_t> controller_feed_scale;         // feed scale, 16.16 (0x10000 = 1.0)
extern std::atomic<int32_t> a_scale_register;              // the A axis's scale position, scale counts
extern std::atomic<int16_t> controller_servo_state;        // 0 when the servos are on and settled
extern std::atomic<int16_t> controller_servo_busy;         // non-zero while the servo-on runs
extern std::atomic<uint32_t> controller_temperature;       // raw cabinet temperature reading
extern std::atomic<int32_t> controller_jog_test_word;      // bit 0x8: the controller skips its jog test (keypad link start-up)
extern char controller_version_text[9];                    // controller's version text (8 characters)
extern char board2_version_code[5];                        // second board's four-character version code, empty when none
extern char board2_version_text[9];                        // second board's version text (8 characters)
extern int16_t controller_s_version;                       // 1 when the version text begins with 'S'
extern uint8_t controller_version_ok;                      // cleared when the controller software is too old

// --- operations ---
// Brings the register block up to date, writing only what changed.
void sync_controller_registers();
// On-line monitor: 'I' stores (b << 7) | a in the option byte, 'J' b in option
// word a (0..7); only with an 'S' controller.
void write_controller_register(int16_t a, int16_t b, char letter);
// Start-up: clears controller_version_ok for a controller software that is
// too old; nothing once the software id is stored.
void check_controller_version();
// Sets the axis's position registers on the controller from its measured positions.
void load_axis_position_registers(int16_t axis);
void load_board2_position_registers(int16_t row);
// value plus the rotary compensation entry for the axis's present angle.
int32_t add_rotary_compensation(int16_t axis, int32_t value);
void set_controller_start_flags();
// Load reading of each axis as the controller boards report it (axes 0-5 the
// first board's table, the others the second board's).
extern std::atomic<int32_t> axis_load_readings[12];
// The controller's load word (signed 16-bit) that the LATHE load readouts scale by parameter 106.
extern std::atomic<int16_t> controller_load_word;
int16_t read_controller_load_word();

// Puts this area's RAM words back to their values at program start.
void reset_controller_register_words();
