// Serial keypad on a tty device or a pseudo-terminal: opened and closed on
// the UI thread (start-up and exit), read by its own reader thread, which
// posts the decoded key codes into the key queue. The line runs at 9600
// baud, 8 data bits, no parity, one stop bit, raw.
#include "emulator/serial_keypad.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <thread>

#include "emulator/keys.h"
#include "emulator/platform/platform.h"

std::atomic<int> serial_keypad_fd{-1};
serial_keypad_decoder_rec serial_keypad_decoder;
std::atomic<bool> serial_keypad_reader_running{false};

namespace {

std::thread reader_thread;
std::atomic<bool> reader_stop;
platform::serial_line keypad_line;  // opened and closed on the UI thread

constexpr int read_wait_ms = 50;  // a read waits this long for a byte before it looks again

}  // namespace

int16_t open_serial_keypad_port(const char* path) {
  if (serial_keypad_fd.load() >= 0) close_serial_keypad_port();
  std::string p = path ? path : "";
  // 9600 8N1 raw is the line's opening mode.
  if (!platform::serial_open(p, &keypad_line)) {
    platform::message_box("Could not open serial port", "Serial", platform::box_icon::error);
    return -1;
  }
  if (p == "pty") {
    std::printf("zelk4win: serial keypad on %s\n", keypad_line.name.c_str());
    std::fflush(stdout);
  }
  serial_keypad_fd.store(keypad_line.fd);
  return 1;
}

const char* serial_keypad_port_name() { return keypad_line.name.c_str(); }

void start_serial_keypad_reader() {
  if (serial_keypad_reader_running.load()) {
    platform::message_box("Thread already running", "SERIAL", platform::box_icon::error);
    return;
  }
  // A reader that ended after a line failure is gone; only its thread is left to join.
  if (reader_thread.joinable()) reader_thread.join();
  serial_keypad_decoder = serial_keypad_decoder_rec{true, false};
  send_serial_keypad_byte(246);
  reader_stop.store(false);
  serial_keypad_reader_running.store(true);
  try {
    reader_thread = std::thread(run_serial_keypad_reader);
  } catch (const std::system_error&) {
    serial_keypad_reader_running.store(false);
    platform::message_box("Could not start serial thread", "SERIAL", platform::box_icon::error);
  }
}

namespace {

// Reads and posts bytes until the line fails, closes, or the reader is asked to stop.
void read_serial_keypad_line() {
  int fd = serial_keypad_fd.load();
  while (fd >= 0 && !reader_stop.load()) {
    pollfd p{fd, POLLIN, 0};
    int r = poll(&p, 1, read_wait_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (p.revents & (POLLERR | POLLNVAL))) return;
    if (r == 0) continue;
    uint8_t byte;
    ssize_t n = read(fd, &byte, 1);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n < 0) return;  // the line failed: the reader ends
    if (n == 0) {
      if (p.revents & POLLHUP) return;
      continue;  // a read without a byte is ignored
    }
    serial_keypad_decoded d = decode_serial_keypad_byte(serial_keypad_decoder, byte);
    serial_keypad_decoder = d.state;
    if (d.code >= 0) post_key(d.code, 0);
  }
}

}  // namespace

void run_serial_keypad_reader() {
  read_serial_keypad_line();
  serial_keypad_reader_running.store(false);
}

void send_serial_keypad_byte(uint8_t byte) {
  int fd = serial_keypad_fd.load();
  if (fd < 0) return;
  ssize_t n = write(fd, &byte, 1);
  (void)n;  // a keypad that is not listening loses the byte, as on the real line
}

void close_serial_keypad_port() {
  reader_stop.store(true);
  if (reader_thread.joinable()) reader_thread.join();
  serial_keypad_fd.store(-1);
  platform::serial_close(&keypad_line);
}

void start_serial_keypad() {
  const std::string& line = platform::options().serial_keypad;
  if (line.empty()) return;
  if (open_serial_keypad_port(line.c_str()) < 0) return;
  start_serial_keypad_reader();
}
