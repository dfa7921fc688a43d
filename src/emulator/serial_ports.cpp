// The control's serial ports on the host: the lines the options attach and
// the mode each one last asked for.
#include "emulator/serial_ports.h"

#include <cstdio>
#include <string>

// Keeps a host line, a requested mode and a raw flag for each port, indexed by port number.
// Start-up attaches the lines the options name, which resets that port's mode and flag. Later
// changes to either reach the host line through apply_serial_port_mode.
platform::serial_line serial_port_lines[3];
platform::serial_line_mode serial_port_modes[3];
bool serial_port_raw[3];

bool attach_serial_port(int16_t port, const char* what) {
  if (port < 1 || port > 2) return false;
  std::string w = what ? what : "";
  if (!platform::serial_open(w, &serial_port_lines[port])) return false;
  serial_port_raw[port] = false;
  serial_port_modes[port] = platform::serial_line_mode{};
  if (w == "pty") {
    std::printf("zelk4win: serial port %d on %s\n", int(port), serial_port_lines[port].name.c_str());
    std::fflush(stdout);
  }
  return true;
}

// The range test comes first, so a bad port number never indexes the array.
bool serial_port_attached(int16_t port) { return port >= 1 && port <= 2 && serial_port_lines[port].fd >= 0; }

bool open_serial_ports() {
  const platform::run_options& o = platform::options();
  bool ok = true;
  const std::string* names[3] = {nullptr, &o.aux_serial_port, &o.serial_port};
  for (int16_t port = 1; port <= 2; ++port) {
    if (names[port]->empty()) continue;
    // A failure does not end the loop: port 2 is still tried after port 1 fails.
    if (!attach_serial_port(port, names[port]->c_str())) {
      std::fprintf(stderr, "zelk4win: cannot open serial line %s\n", names[port]->c_str());
      ok = false;
    }
  }
  return ok;
}

void close_serial_ports() {
  for (int16_t port = 1; port <= 2; ++port) {
    platform::serial_close(&serial_port_lines[port]);
    serial_port_raw[port] = false;
  }
}

void apply_serial_port_mode(int16_t port) {
  if (!serial_port_attached(port)) return;
  platform::serial_line_mode m = serial_port_modes[port];
  // Only the local copy changes, so a stored 9600 baud 7-bit mode goes out as 9600 8N1 and returns
  // once raw is cleared and the mode applied again.
  if (serial_port_raw[port]) m = platform::serial_line_mode{m.baud, 8, platform::serial_parity::none, 1, false, false};
  platform::serial_set_mode(serial_port_lines[port], m);
}
