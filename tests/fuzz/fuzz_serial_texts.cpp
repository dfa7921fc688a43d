// Texts received on the RS-232 port: the port is one end of a local socket
// pair and the input's bytes are what the peer sends. The first byte picks
// the receiver: the line reader a table text or program receive uses, the
// offsets text, the tool-management text, DNC, the programs receive (every
// program of the stream under its own O number, or one program under a
// number), and the readers of the parameter file, the settings, the macro
// variables and the pallet positions, each as its RECV operation starts it.
// The second byte picks the synchronisation (XON/XOFF, RTS/CTS, DC CODES or
// XMODEM, whose frames the bytes then are) and the end-of-block pattern.
// The peer (a second thread, fuzz::quick_pauses) sends the bytes when the
// receive first waits for one; once the control has taken every byte and
// waits again, the peer presses RESET, as an operator ends a receive whose
// sender went quiet. The battery-backed area goes back to its snapshot after
// every input.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sys/ioctl.h>

#include "emulator/host.h"
#include "emulator/hw_hooks.h"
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
#include "transfer/program_texts.h"
#include "transfer/rs232.h"
#include "transfer/table_texts.h"
#include "transfer/transfer_frame.h"

namespace {

uint8_t bbu_snapshot[bbu_area_size];
int peer = -1;  // the sender's end of the line

// What the peer thread still has to do for the current input, under `lock`.
std::mutex lock;
bool input_active = false;
const uint8_t* unsent = nullptr;  // bytes to send at the receive's first wait
size_t unsent_size = 0;
uint32_t pauses_seen = 0;  // the control's waits counted when the peer last acted
fuzz::quiet_operator quiet;

void drain(int fd) {
  char buffer[4096];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
}

// Run by the peer thread whenever the control waits: sends the input's
// bytes; once the control has taken them all it meets the quiet operator
// (RESET, as an operator ends a receive whose sender went quiet). It acts only
// after the control waited again since its last step, so the bytes never go
// before the receive has started (which drops what is on the line).
void peer_step() {
  std::lock_guard<std::mutex> held(lock);
  if (!input_active) return;
  const uint32_t pauses = wait_pause_passes.load(std::memory_order_acquire);
  if (pauses == pauses_seen) return;
  pauses_seen = pauses;
  if (unsent_size > 0) {
    if (write(peer, unsent, unsent_size) != ssize_t(unsent_size)) std::abort();
    unsent_size = 0;
    return;
  }
  int waiting = 0;
  if (ioctl(serial_port_lines[2].fd, FIONREAD, &waiting) != 0 || waiting == 0) quiet.waited();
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
    fuzz::quick_pauses();
    fuzz::peer_step.store(peer_step);
    return true;
  }();
  (void)ready;
  if (size < 2) return 0;
  fuzz::restore_bbu(bbu_snapshot);
  fuzz::fresh_text_control();
  quiet.start();
  set_setting(SETTING_SYNCHRONIZATION, data[1] & 3);
  set_setting(SETTING_EOB_PATTERN, (data[1] >> 2) & 3);
  drain(serial_port_lines[2].fd);
  drain(peer);
  const int16_t receiver = data[0] % 10;
  // The first four receivers are started here and their bytes are on the
  // line before they read; the others start the receive themselves (which
  // drops what waits on the line), so their bytes go at their first wait.
  const bool started_here = receiver <= 3;
  {
    std::lock_guard<std::mutex> held(lock);
    input_active = true;
    pauses_seen = wait_pause_passes.load(std::memory_order_acquire);
    unsent = data + 2;
    unsent_size = started_here ? 0 : size - 2;
  }
  try {
    if (receiver == 3) {
      operating_mode = MODE_DNC;
      start_dnc();
    } else if (started_here) {
      receive_text_line(DEST_RS232, 0, 0);
    }
    if (started_here && write(peer, data + 2, size - 2) != ssize_t(size - 2)) std::abort();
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
      case 3:
        for (int pass = 0; pass < 2000 && serial_bytes_waiting(); ++pass)
          if (poll_dnc_input() < 0) break;
        break;
      case 4: receive_programs_rs232(-1); break;
      case 5: receive_programs_rs232(1234); break;
      case 6: read_parameter_file(DEST_RS232); break;
      case 7: receive_settings(DEST_RS232); break;
      case 8: receive_macro_variables(DEST_RS232); break;
      default: receive_pallet_positions(DEST_RS232); break;
    }
  } catch (const cnc_thread_stop&) {
    // The receive was stopped where it waited.
  }
  {
    std::lock_guard<std::mutex> held(lock);
    input_active = false;
    unsent_size = 0;
  }
  quiet.finish();
  return 0;
}
