// The hand-over of the pallet changers' step commands (controller command
// 54) from the emulation thread to the CNC thread, with the protocol of the
// tool changer's device commands (board_devices.cpp), and the emulation's
// side of the emulated mechanisms' switches (pallet changer, loader rotator).
#include "emulator/board_devices.h"
#include "emulator/hw_emulation.h"
#include "executive/discrete_io.h"

std::atomic<int16_t> pallet_device_state;
std::atomic<int32_t> pallet_device_code;
std::atomic<int16_t> board_pallet_type;
std::atomic<uint32_t> mechanism_inputs_on[2];
std::atomic<uint32_t> mechanism_inputs_off[2];
std::atomic<int16_t> mechanism_inputs_live;

bool post_pallet_device_step(int32_t code) {
  if (board_pallet_type.load(std::memory_order_acquire) == 0) return false;
  pallet_device_code.store(code, std::memory_order_relaxed);
  pallet_device_state.store(BOARD_DEVICE_POSTED, std::memory_order_release);
  return true;
}

bool pallet_device_step_done() {
  int16_t done = BOARD_DEVICE_DONE;
  return pallet_device_state.compare_exchange_strong(done, BOARD_DEVICE_IDLE, std::memory_order_acq_rel);
}

void apply_mechanism_inputs() {
  if (mechanism_inputs_live.load(std::memory_order_acquire) == 0) return;
  for (int bank = 0; bank < 2; ++bank) {
    std::atomic<uint32_t>& word = bank == 0 ? input_word : input_word_2;
    const uint32_t held_on = held_inputs_on[bank].load(std::memory_order_acquire);
    const uint32_t held_off = held_inputs_off[bank].load(std::memory_order_acquire);
    if (const uint32_t set = mechanism_inputs_on[bank].load(std::memory_order_relaxed) & ~held_off) word.fetch_or(set);
    if (const uint32_t clear = mechanism_inputs_off[bank].load(std::memory_order_relaxed) & ~held_on)
      word.fetch_and(~clear);
  }
}
