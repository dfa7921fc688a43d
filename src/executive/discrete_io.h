// Discrete inputs and outputs as the controller side reports them. The words
// are written by the hardware-emulation thread and by the keypad window (the
// E-STOP input), read by the CNC thread; bits change by fetch_or / fetch_and
// so no writer loses another's bits.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<uint32_t> input_word;   // first discrete input word (inputs 1..32)
extern std::atomic<uint32_t> output_word;  // discrete outputs 0..31, one bit each
extern std::atomic<uint32_t> dc_bus_register;  // analog register read as the DC bus voltage

// Bit of input_word that holds input n (1..32), as the board maps them.
inline constexpr uint32_t input_bit_tool_changer_in = 0x1000000;  // input 1
inline constexpr uint32_t input_bit_tool_changer_out = 0x10000;   // input 2
inline constexpr uint32_t input_bit_tool_in_position = 0x2000000; // input 5
inline constexpr uint32_t input_bit_emergency_stop = 0x2;         // input 8
inline constexpr uint32_t input_bit_mcode_finish = 0x40000;       // input 10
inline constexpr uint32_t input_bit_14 = 0x80000;                 // input 14
inline constexpr uint32_t input_bit_draw_bar_closed = 0x8;        // input 16
inline constexpr uint32_t input_bit_25 = 0x40000000;              // input 25
