// Texts received on the RS-232 port: the port is one end of a local socket
// pair and the input's bytes are what the peer sends once the receive has
// started. The first byte picks the receiver (the line reader a table text
// or program receive uses, the offsets text, the tool-management text, or
// DNC), the second the synchronisation (XON/XOFF, RTS/CTS, DC CODES or
// XMODEM, whose frames the bytes then are) and the end-of-block pattern.
// When the peer has nothing more the control's stop word ends the wait. The
// battery-backed image goes back to its snapshot after every input.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "emulator/host.h"
#include "emulator/keys.h"
#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "emulator/serial_ports.h"
#include "emulator/tick_count.h"
#include "executive/control_ram.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "fuzz_support.h"
#include "program/directory.h"
#include "program/tokenizer.h"
#include "screen/languages.h"
#include "transfer/dnc.h"
#include "transfer/offsets_text.h"
#include "transfer/rs232.h"
#include "transfer/table_texts.h"
#include "transfer/transfer_frame.h"

namespace {

uint8_t bbu_snapshot[bbu_area_size];
int peer = -1;  // the sender's end of the line

void drain(int fd) {
  char buffer[4096];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::work_folder();
  static bool ready = [] {
    fuzz::first_text_control(bbu_snapshot, bbu_area_size);
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) std::abort();
    int room = 1 << 20;
    for (int fd : pair) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
      setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    }
    serial_port_lines[2].fd = pair[0];
    peer = pair[1];
    return true;
  }();
  (void)ready;
  if (size < 2) return 0;
  std::memcpy(bbu_image, bbu_snapshot, bbu_area_size);
  fuzz::fresh_text_control();
  set_setting(SETTING_SYNCHRONIZATION, data[1] & 3);
  set_setting(SETTING_EOB_PATTERN, (data[1] >> 2) & 3);
  drain(serial_port_lines[2].fd);
  drain(peer);
  const int16_t receiver = data[0] % 4;
  host_stopping.store(true);
  try {
    if (receiver == 3) {
      operating_mode = MODE_DNC;
      start_dnc();
    } else {
      receive_text_line(DEST_RS232, 0, 0);
    }
    if (write(peer, data + 2, size - 2) != ssize_t(size - 2)) std::abort();
    switch (receiver) {
      case 0: {
        // The lines as every receive takes them: after the first '%' line
        // in the framed state, up to the one after the closing '%'.
        int16_t state = 0;
        for (int lines = 0; lines < 400; ++lines) {
          const int16_t length = receive_text_line(DEST_RS232, 1, state);
          if (length < 0) break;
          if (token_text_buffer[0] == '%') state = 1;
        }
        receive_text_line(DEST_RS232, 2, 0);
        break;
      }
      case 1: read_offsets_text(DEST_RS232, 0); break;
      case 2: read_tool_management_text(DEST_RS232, 0); break;
      default:
        for (int pass = 0; pass < 2000 && serial_bytes_waiting(); ++pass)
          if (poll_dnc_input() < 0) break;
        break;
    }
  } catch (const cnc_thread_stop&) {
    // The receive waited for more bytes than the peer sent.
  }
  host_stopping.store(false);
  return 0;
}
