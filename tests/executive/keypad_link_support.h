// Helpers shared by the keypad-link and remote jog handle tests: the bytes the
// control sent on the keypad port, a link framed as a version-90 board leaves
// it, and the keys the decoder gives for bytes arriving on the port.
#pragma once

#include <cstdint>
#include <vector>

#include "emulator/hw_hooks.h"
#include "executive/devices/keypad_link.h"
#include "executive/remote_jog.h"

namespace keypad_test {

using bytes = std::vector<uint8_t>;

inline bytes sent_bytes() {
  uint8_t out[512];
  int16_t n = take_keypad_link_sent_hw(out, 512);
  return bytes(out, out + n);
}

// Framed mode with device 1 on the keypad port; the sent bytes so far dropped.
inline void framed_link() {
  init_pendant_devices();
  keypad_link_mode = 2;
  keypad_link_devices[1] = 2;
  link_channels[2].device = 1;
  sent_bytes();
}

// Feeds bytes to the keypad port and returns every key the decoder gives.
inline std::vector<int16_t> decode(const bytes& in) {
  inject_keypad_link_bytes_hw(in.data(), int16_t(in.size()));
  std::vector<int16_t> keys;
  for (int i = 0; i < 200; ++i) {
    int16_t key = 0;
    if (read_link_key(&key))
      keys.push_back(key);
    else if (!keypad_link_byte_waiting_hw())
      break;
  }
  return keys;
}

}  // namespace keypad_test
