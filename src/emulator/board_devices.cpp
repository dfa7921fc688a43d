// The hand-over of the controller's device commands from the emulation
// thread to the CNC thread, which runs the control's own step machines for
// them (board_devices_mill.cpp). The protocol: the emulation stores the code,
// then POSTED (release); the CNC thread takes POSTED to RUNNING and RUNNING to
// DONE by compare-and-swap, so a command posted anew after the control freed
// the mailbox is never overwritten by the end of the old one.
#include "emulator/board_devices.h"

std::atomic<int16_t> board_device_state;
std::atomic<int32_t> board_device_code;
std::atomic<int16_t> board_changer_type;
std::atomic<uint32_t> board_inputs_on[2];
std::atomic<uint32_t> board_inputs_off[2];
std::atomic<int16_t> board_gear_engaged;
std::atomic<int16_t> board_tool_change_state;
std::atomic<int16_t> board_tool_change_tool;

bool post_board_device_command(int32_t code) {
  if (board_changer_type.load(std::memory_order_acquire) == 0) return false;
  board_device_code.store(code, std::memory_order_relaxed);
  board_device_state.store(BOARD_DEVICE_POSTED, std::memory_order_release);
  return true;
}

bool board_device_command_done() {
  int16_t done = BOARD_DEVICE_DONE;
  return board_device_state.compare_exchange_strong(done, BOARD_DEVICE_IDLE, std::memory_order_acq_rel);
}

bool post_board_tool_change(int16_t tool) {
  const int16_t type = board_changer_type.load(std::memory_order_acquire);
  if (type < 1 || type > 4) return false;
  board_tool_change_tool.store(tool, std::memory_order_relaxed);
  board_tool_change_state.store(BOARD_DEVICE_POSTED, std::memory_order_release);
  return true;
}

bool board_tool_change_done() {
  int16_t done = BOARD_DEVICE_DONE;
  return board_tool_change_state.compare_exchange_strong(done, BOARD_DEVICE_IDLE, std::memory_order_acq_rel);
}

void reset_board_devices() {
  board_device_state.store(BOARD_DEVICE_IDLE, std::memory_order_release);
  board_tool_change_state.store(BOARD_DEVICE_IDLE, std::memory_order_release);
}
