// Bytes from a serial keypad: through the decoder into the key queue, which
// the control then empties.
#include <cstdint>

#include "emulator/keys.h"
#include "emulator/serial_keypad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  clear_key_queue();
  serial_keypad_decoder_rec state{true, false};
  for (size_t i = 0; i < size; ++i) {
    serial_keypad_decoded d = decode_serial_keypad_byte(state, data[i]);
    state = d.state;
    if (d.code >= 0) post_key(d.code, 0);
    if (i % 8 == 7)
      while (poll_key_queue()) (void)pop_key();
  }
  while (poll_key_queue()) (void)pop_key();
  return 0;
}
