// Serial keypad on a tty device or a pseudo-terminal: opened and closed on
// the UI thread (start-up and exit), read by its own reader thread, which
// posts the decoded key codes into the key queue. The line runs at 9600
// baud, 8 data bits, no parity, one stop bit, raw.
#include "emulator/serial_keypad.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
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
int slave_hold_fd = -1;   // a pseudo-terminal's own slave end, kept open so the line never hangs up
std::string port_name;

constexpr int read_wait_ms = 50;  // a read waits this long for a byte before it looks again

// 9600 8N1 raw, reads return at once (the reader waits in poll).
bool set_line_mode(int fd) {
  termios t;
  if (tcgetattr(fd, &t) != 0) return false;
  cfmakeraw(&t);
  cfsetispeed(&t, B9600);
  cfsetospeed(&t, B9600);
  t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  t.c_cflag |= CS8 | CLOCAL | CREAD;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  return tcsetattr(fd, TCSANOW, &t) == 0;
}

int open_pseudo_terminal() {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return -1;
  char name[128];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
    close(master);
    return -1;
  }
  slave_hold_fd = open(name, O_RDWR | O_NOCTTY);
  if (slave_hold_fd < 0 || !set_line_mode(slave_hold_fd)) {
    if (slave_hold_fd >= 0) close(slave_hold_fd);
    slave_hold_fd = -1;
    close(master);
    return -1;
  }
  port_name = name;
  std::printf("zelk4win: serial keypad on %s\n", name);
  std::fflush(stdout);
  return master;
}

int open_device(const char* path) {
  int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  // Only a terminal will do, and no other program may open it meanwhile.
  if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0 || !set_line_mode(fd)) {
    close(fd);
    return -1;
  }
  port_name = path;
  return fd;
}

}  // namespace

int16_t open_serial_keypad_port(const char* path) {
  if (serial_keypad_fd.load() >= 0) close_serial_keypad_port();
  std::string p = path ? path : "";
  int fd = p == "pty" ? open_pseudo_terminal() : open_device(p.c_str());
  if (fd < 0) {
    platform::message_box("Could not open serial port", "Serial", platform::box_icon::error);
    return -1;
  }
  serial_keypad_fd.store(fd);
  return 1;
}

const char* serial_keypad_port_name() { return port_name.c_str(); }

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
  int fd = serial_keypad_fd.exchange(-1);
  if (fd >= 0) close(fd);
  if (slave_hold_fd >= 0) close(slave_hold_fd);
  slave_hold_fd = -1;
  port_name.clear();
}

void start_serial_keypad() {
  const std::string& line = platform::options().serial_keypad;
  if (line.empty()) return;
  if (open_serial_keypad_port(line.c_str()) < 0) return;
  start_serial_keypad_reader();
}
