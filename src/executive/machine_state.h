// Machine-state words shared between the CNC thread and the emulated
// controller side (hardware-emulation thread), and the words of the CNC
// thread that several executive areas read.
#pragma once
#include <atomic>
#include <cstdint>

#include "executive/bbu_layout.h"

extern std::atomic<int16_t> machine_ready;       // 1 when servos are on and the machine may run
extern std::atomic<int32_t> keypad_switch_word;  // keyboard-interface switches; 0x400 memory lock
inline constexpr int32_t KEYPAD_MEMORY_LOCK = 0x400;  // keypad_switch_word: the memory-lock key switch reads unlocked
inline constexpr int32_t KEYPAD_HOME_SWITCH_OFF = 0x800;  // keypad_switch_word: the home switch is not pressed
extern std::atomic<int16_t> axis_zeroed[10];     // -1 when the axis has been homed
extern std::atomic<int16_t> door_state;          // door state; -1 closed as the emulation reports
extern std::atomic<int16_t> tool_in_spindle;     // number of the tool in the spindle, 0 none
extern std::atomic<int16_t> warm_up_warning_flag;  // 1: the cold-machine warning is not given
extern int32_t zero_return_grid_distance[10];
extern int16_t zero_return_grid_fresh[10];      // per axis: -1 once the zero return measured the grid distance, until GRID uses it  // per axis, motor counts: the grid distance the zero return measured
extern int16_t machine_function_busy;  // non-zero while a machine-function sequence (tool changer, device steps) runs
extern int16_t current_key;                      // key of the current main-loop pass
extern int32_t tool_change_count;                // tool changes since start, +1 per change
// Completed pallet loads of the pallet changer, battery-backed (MILL; the LATHE has no pallet changer).
inline int32_t& pallet_change_count = bbu_ref<int32_t>(bbu::pallet_change_count);
extern int16_t memory_lock_armed;                // non-zero while the memory-lock key switch guards memory

// Puts this area's RAM words back to their values at program start.
void reset_machine_state_words();
