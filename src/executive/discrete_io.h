// Discrete inputs and outputs as the controller side reports them: the input,
// output and status images and the readers through which the control asks for
// "input n" or "output n". The words are written by the hardware-emulation
// thread (and the keypad window for the E-STOP input), read by the CNC thread;
// bits change by fetch_or / fetch_and so no writer loses another's bits. Every
// reader takes one plain load, so a bit is seen before or after a change.
#pragma once
#include <atomic>
#include <cstdint>

#include "executive/io_numbers.h"

extern std::atomic<uint32_t> input_word;   // first discrete input word (inputs 1..32)
extern std::atomic<uint32_t> output_word;  // discrete outputs 0..31, one bit each
// Analog words of the motion controller (raw readings, the value in the upper bits).
inline constexpr int analog_register_count = 9;
inline constexpr int ANALOG_DC_BUS = 0;          // DC bus voltage (read_dc_bus_voltage)
inline constexpr int ANALOG_Y_SCREW_TEMP = 1;    // ball-screw temperature sensors
inline constexpr int ANALOG_X_SCREW_TEMP = 2;
inline constexpr int ANALOG_Z_SCREW_TEMP = 3;
inline constexpr int ANALOG_COOLANT_LEVEL = 4;   // coolant level in the upper 16 bits; spindle load without the vector drive
inline constexpr int ANALOG_SPINDLE_TEMP = 5;    // spindle motor temperature sensor; LATHE: also the X thermal sensor
inline constexpr int ANALOG_Z_THERMAL = 6;       // LATHE: the Z thermal sensor
inline constexpr int ANALOG_SECOND_SPINDLE_LOAD = 7;  // LATHE: the second spindle's load
inline constexpr int ANALOG_VECTOR_SPINDLE_LOAD = 8;  // spindle load of the digital spindle drive
extern std::atomic<uint32_t> analog_registers[analog_register_count];
extern std::atomic<uint32_t> vibration_sensor_register;  // spindle vibration, 1/13107 g in the upper 16 bits
extern std::atomic<uint16_t> spindle_speed_word;   // spindle speed in rpm, read as signed for its direction
extern std::atomic<int32_t> spindle_encoder_position;  // the spindle encoder's position in counts
extern std::atomic<uint8_t> spindle_z_channel_flag;  // the spindle encoder's Z channel
extern std::atomic<int32_t> indexer_status_word;   // A indexer: bits 20-23 A_HA, A_HB, A_HC, A_HD
extern std::atomic<int8_t> output15_state_byte;    // controller's state of output 15 (SP D:Y)
extern std::atomic<int8_t> relay_state_bytes[8];   // spigot and M-function relays as the controller reports them
extern std::atomic<int16_t> board2_axis_input_words[4];  // second board's axes 6-9, bits as controller_status_words
extern std::atomic<uint32_t> input_word_2;    // discrete inputs 33..64
extern std::atomic<uint32_t> output_word_2;   // discrete outputs 32..63, bit n-32
extern std::atomic<uint32_t> spindle_drive_status_word;   // inputs 65..96 with the digital spindle drive
extern std::atomic<uint32_t> sub_spindle_drive_status_word;  // LATHE: the secondary spindle's drive status (bits 1-2 turning)
extern std::atomic<uint32_t> spindle_drive_command_word;  // outputs 64.. with the digital spindle drive
extern std::atomic<uint32_t> board2_status_word;  // status bits of the second controller board
extern std::atomic<uint32_t> m2_input_word;       // inputs of the second controller board
extern std::atomic<uint32_t> encoder_z_word;      // encoder Z-channel inputs
extern std::atomic<int16_t> axis_status_words[10];  // per-axis controller status (bit 15 tested)
extern std::atomic<uint8_t> second_board_present;   // non-zero when the second controller board was found

// Input n (1..32) of an input word is bit 31 - input_bit_map[n]; entry 0 is never read.
inline constexpr int16_t input_bit_map[33] = {
    0, 7, 15, 23, 31, 6, 14, 22, 30, 5, 13, 21, 29, 4, 12, 20, 28,
    3, 11, 19, 27, 2, 10, 18, 26, 1, 9, 17, 25, 0, 8, 16, 24,
};

// Bit of input_word that holds input n (1..32), as the board maps them.
inline constexpr uint32_t input_bit_tool_changer_in = 0x1000000;  // input 1
inline constexpr uint32_t input_bit_tool_changer_out = 0x10000;   // input 2
inline constexpr uint32_t input_bit_tool_in_position = 0x2000000; // input 5
inline constexpr uint32_t input_bit_emergency_stop = 0x2;         // input 8
inline constexpr uint32_t input_bit_mcode_finish = 0x40000;       // input 10
inline constexpr uint32_t input_bit_14 = 0x80000;                 // input 14
inline constexpr uint32_t input_bit_draw_bar_closed = 0x8;        // input 16
inline constexpr uint32_t input_bit_25 = 0x40000000;              // input 25
inline constexpr uint32_t input_bit_arm_at_origin = 0x4;           // input 44 of input_word_2: the side-mount arm at origin

// --- readers (each returns the bit, 1 or 0) ---
// Input n: 1..32 from input_word (LATHE: 33..64 from input_word_2), above 64
// entry n-64 of the map from the digital drive's status word or input_word.
// Numbers the map does not cover (0, negative, above 96; MILL 33..64) read 0.
int16_t read_input(int16_t n);
int16_t read_input_bank2(int16_t n);            // input 32+n, n 1..32; 0 outside
int16_t read_output(int16_t n);                 // output n (0..), 0 for a negative n
// Output n as the board reads it, with the spindle drive's kind given: the
// emulation thread passes its own copy (emulated_board_setup), since the
// parameters it would come from may be written meanwhile on the CNC thread.
int16_t read_output_image(int16_t n, bool digital_drive);
int16_t read_output_bank2(int16_t n);           // bit (n-32) mod 32 of output_word_2
int16_t read_board2_status_bit(int16_t n);      // 0 without the second board
int16_t read_board2_input(int16_t n);           // second board's input n; 0 outside the map
int16_t read_controller_status_bit(int16_t word, int16_t bit);  // 0 for a word outside 0..7
int16_t read_axis_status_bit(int16_t axis, int16_t bit);        // 0 for an axis outside 0..9
int16_t read_encoder_z_bit(int16_t n);          // 0 outside the map
// Debounced skip input (input 30): mode -1 reports, -2 restarts the settle
// count, any other mode reads and updates; -1 while the skip is active, else 0.
int16_t read_skip_input(int16_t mode);

// --- board checks that nothing calls ---
// An index/data register pair of a board chip: the index byte selects which
// register the data byte shows. The board reaches it through these two accesses.
struct indexed_port_rec {
  void (*write_index)(uint8_t index);
  uint8_t (*read_data)();
};
// Register `index` as the high byte and register index + 1 as the low byte.
uint16_t read_port_word(const indexed_port_rec& port, uint8_t index);
// -1 at the first 32-bit word of the block (length in bytes; a part word at
// the end is not read) whose two reads, with a read elsewhere between them,
// differ; 0 when every word reads the same twice.
int16_t memory_reads_stable(const volatile uint32_t* block, int32_t length);
// The read of another location between the two reads (a test can put a
// memory that changes under the reader in its place).
extern uint32_t (*memory_check_between_read)();

// --- controller side ---
// Sets or clears the bit of output `output` in the image read_output reads
// (the emulated board's answer to an output command or the output hook).
void set_output_image_bit(int16_t output, int16_t on);

// Puts this area's RAM words back to their values at program start.
void reset_discrete_io_words();
