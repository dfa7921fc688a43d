// Storage of the shared machine-state words and discrete I/O words.
#include "executive/discrete_io.h"
#include "executive/machine_state.h"

std::atomic<uint32_t> input_word;
std::atomic<uint32_t> output_word;
std::atomic<uint32_t> dc_bus_register;

std::atomic<int16_t> machine_ready;
std::atomic<int32_t> keypad_switch_word;
std::atomic<int16_t> axis_zeroed[10];
std::atomic<int16_t> door_state;
std::atomic<int16_t> tool_in_spindle;
std::atomic<int16_t> warm_up_warning_flag;
int16_t current_key;
