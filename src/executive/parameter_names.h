// Names of the machine parameters as the PARAMETERS page, the parameter file
// and the alarm history show them: the per-axis kind names, the spindle's own
// names under the digital spindle drive, the common names, the bit names of
// the bit-switch parameters and the axis labels of the parameter rows. The
// texts come from the installed language; this area only picks the number.
// Constant data; called on the CNC thread. Owns no battery-backed data.
#pragma once
#include <cstdint>

#include "config.h"
#include "executive/settings_access.h"

// Axis labels of the parameter rows, by axis index; the last one is the
// common parameters' blank label.
inline constexpr const char* parameter_axis_labels[parameter_axis_count + 1] =
#if defined(ZELK_LATHE)
    {"X ", "Y ", "Z ", "A ", "B ", "C ", "U ", "V ", "W ", "Sp", "Tt", "Ss", "  "};
#else
    {"X ", "Y ", "Z ", "A ", "B ", "Sp", "U ", "V ", "W ", "Tt", "  "};
#endif

// The axis whose column holds the main spindle's drive parameters; with the
// digital spindle drive its kinds take the spindle names.
inline constexpr int16_t parameter_spindle_axis = is_mill ? 5 : 9;
// LATHE: the secondary spindle's column always takes the spindle names.
inline constexpr int16_t parameter_second_spindle_axis = is_mill ? -1 : 11;

// A parameter name is cut to 20 characters; the buffer also holds the terminator.
inline constexpr int16_t parameter_name_chars = 20;
inline constexpr int16_t parameter_name_size = parameter_name_chars + 1;

// Copies the name of the parameter in slot into out (parameter_name_size
// bytes), cut to 20 characters and always terminated; an empty name for a
// slot outside the table. Result 0.
int16_t get_parameter_name(char* out, int16_t slot);

// First text number of the 32 bit names of the bit-switch parameter with
// operator number `number` (bit b is that number + b).
int16_t parameter_bit_name_base(int16_t number);
// Name of bit b (0..31) of the bit-switch parameter `number`.
const char* get_parameter_bit_name(int16_t number, int16_t bit);
