// The lathe's axis and motor mapping: the register images of the two
// motion-controller boards (six axis channels and two spindle slots each),
// kept in step with the parameters and the machine state, and the
// controller's configuration registers. Channels 0-5 are the first board's,
// 6-11 the second's (written only while second_board_present is set). CNC
// thread; nothing in battery-backed memory.
#pragma once
#include <cstdint>

inline constexpr int16_t lathe_axis_count = 12;       // X Y Z A B C U V W Sp Tt Ss
inline constexpr int16_t LATHE_AXIS_Y = 1;
inline constexpr int16_t LATHE_AXIS_Z = 2;
inline constexpr int16_t LATHE_AXIS_B = 4;
inline constexpr int16_t LATHE_AXIS_MAIN_SPINDLE = 9;
inline constexpr int16_t board_channel_slots = 8;     // six axis channels and two spindle slots per board
inline constexpr int16_t x_comp_offset_count = 50;    // entries of the X compensation's per-offset table

// Per-axis parameter kinds of the servo words beside the gains that
// machine_parameters.h names (KIND_P_GAIN, KIND_I_GAIN).
inline constexpr int16_t KIND_D_GAIN = 2, KIND_MAX_ERROR = 8, KIND_MAX_CURRENT = 15, KIND_DD_GAIN = 16;

// One channel of a board's register image.
struct motor_channel_rec {
  int32_t motor_word;         // the axis switch word as sent; bit 0x8 DISABLED
  int16_t p_gain_word;
  int16_t i_gain_word;
  int16_t comp_word;          // compensation, counts
  int16_t feed_forward_word;
  int32_t speed_reg;          // commanded speed per servo tick
  int32_t position_reg_a;
  int32_t position_reg_b;
  int16_t status_word;
  int32_t parameter_words[27];  // the axis's parameters of kinds 0..26 as downloaded
};

struct motor_board_rec {
  motor_channel_rec channel[board_channel_slots];
  uint8_t board_enable;       // 255 while the board's servos are enabled
  int16_t board_fault_code;   // a fault code the board reports, 0 none
  uint8_t board_busy;         // non-zero while the board reads its position registers
  int32_t board_tick_count;
  int16_t servo_status_word;  // the status word the servo power sequence clears each count
  uint8_t drive_enable_bytes[2];  // the second board's drive enables, cleared with its servos
  int16_t drive_command_word;     // the second board's drive command, cleared with its servos
};

// The motion controller's configuration registers.
struct controller_config_rec {
  int16_t tool_changer_type;
  int16_t tool_count;
  int16_t turret_tool;
  uint8_t parts_loader;
  uint8_t auto_door;
  uint8_t gear_mode;          // 0 gearbox disabled, 1 normal, 2 inverted signals
  uint8_t bus_power_fault_inversion;
  int32_t grid_offset[5];     // X Y Z A B
  int32_t vector_drive;
};

// --- state ---
extern motor_board_rec motor_boards[2];
extern controller_config_rec controller_config_image;
extern controller_config_rec controller_config_sent;  // the values last sent
extern int16_t controller_config_first_call;          // 0 never sent, 1 sending, 2 sent
extern int32_t channel_map_copy[lathe_axis_count];    // the channels as the last download took them
extern int16_t live_tool_state;                       // 0 at power-up, 2 after stop_live_tooling
extern int16_t abc_brake_words[3];                    // brake words of A, B, C; 0 lets NO I IN BRAK drop the I gain
extern int16_t sub_spindle_speed_shown;               // the secondary spindle's speed-display flag
extern int32_t x_comp_table[x_comp_offset_count];     // the X compensation's entry per tool offset
extern int16_t x_comp_offset_number;                  // the active tool offset (1..50), 0 none
extern int32_t x_comp_stored_z;                       // the stored Z value of the X compensation (tenths)
extern int32_t x_comp_block_z;                        // the executing block's Z reference (tenths)
extern int32_t x_comp_z_distance;                     // Z counts term of the X compensation
extern int32_t x_comp_factor;                         // factor term of the X compensation

// --- queries ---
// The register image of channel c (0..11); nullptr outside, or for 6..11
// while the second board is absent.
motor_channel_rec* motor_channel(int32_t c);
// AXIS TELDO CHANNEL of axis (0..11).
int32_t axis_channel(int16_t axis);

// --- called every tick, at RESET and at power-up ---
void update_motor_integral_gains();
void update_x_compensation_terms();
void reset_motor_words();
void clear_motor_disable_bit();

// --- the download of axis parameters (nothing starts it) ---
// 456 for each channel outside 0..11 and for the first repeated channel
// (unless at the main spindle); -1 when an alarm was posted, else 0.
int16_t check_axis_channel_map();
void copy_axis_parameters_to_boards();
// The axis's commanded position into its channel's position registers.
void set_channel_position(int16_t axis, int32_t commanded);

// Puts this area's RAM words back to their values at program start.
void reset_motor_board_words();

// The LATHE's sync_controller_registers: each configuration register that
// changed, every one on the first call after start-up.
void sync_lathe_controller_registers();
