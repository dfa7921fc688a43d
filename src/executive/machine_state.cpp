// Storage of the shared machine-state words and discrete I/O words.
#include "executive/discrete_io.h"
#include "executive/machine_state.h"

std::atomic<uint32_t> input_word;
std::atomic<uint32_t> output_word;
std::atomic<uint32_t> analog_registers[analog_register_count];

std::atomic<int16_t> machine_ready;
std::atomic<int32_t> keypad_switch_word;
std::atomic<int16_t> axis_zeroed[10];
std::atomic<int16_t> door_state;
std::atomic<int16_t> tool_in_spindle;
std::atomic<int16_t> warm_up_warning_flag;
int16_t current_key;
int32_t tool_change_count;
int16_t memory_lock_armed;
int32_t zero_return_grid_distance[10];
int16_t zero_return_grid_fresh[10];
int16_t machine_function_busy;

void reset_machine_state_words() {
  // Kept: machine_ready, axis_zeroed, door_state, tool_in_spindle,
  // keypad_switch_word, warm_up_warning_flag and the board images
  // input_word, output_word and analog_registers are also written by the
  // hardware-emulation or UI thread (E-STOP); start-up and power-up set
  // them again.
  current_key = 0;
  tool_change_count = 0;
  memory_lock_armed = 0;
  for (int32_t& d : zero_return_grid_distance) d = 0;
  for (int16_t& f : zero_return_grid_fresh) f = 0;
  machine_function_busy = 0;
}
