// Serial lines of the platform layer: a tty device or a pseudo-terminal,
// raw, never blocking. The host's serial keypad and its two control ports
// (RS-232 and the auxiliary channel) open their lines here. A pseudo-terminal
// keeps its own slave end open, so a peer that closes never hangs the line
// up, and its mode is set on that slave end, where the line discipline is.
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "emulator/platform/platform.h"

namespace platform {
namespace {

speed_t speed_code(int32_t baud) {
  struct row { int32_t baud; speed_t code; };
  static constexpr row rows[] = {
      {50, B50},       {110, B110},     {200, B200},     {300, B300},     {600, B600},
      {1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},   {19200, B19200},
      {38400, B38400}, {57600, B57600}, {115200, B115200},
  };
  for (const row& r : rows)
    if (r.baud == baud) return r.code;
  return B9600;  // 7200 baud has no code of its own here: the nearest one above
}

int open_pseudo_terminal(serial_line* line) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master < 0) return -1;
  char name[128];
  if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
    close(master);
    return -1;
  }
  line->hold_fd = open(name, O_RDWR | O_NOCTTY);
  if (line->hold_fd < 0) {
    close(master);
    return -1;
  }
  line->mode_fd = line->hold_fd;
  line->name = name;
  return master;
}

int open_device(const std::string& path, serial_line* line) {
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  // Only a terminal will do, and no other program may open it meanwhile.
  if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0) {
    close(fd);
    return -1;
  }
  line->mode_fd = fd;
  line->name = path;
  return fd;
}

}  // namespace

bool serial_open(const std::string& what, serial_line* line) {
  serial_close(line);
  int fd = what == "pty" ? open_pseudo_terminal(line) : open_device(what, line);
  if (fd < 0) {
    serial_close(line);
    return false;
  }
  line->fd = fd;
  if (!serial_set_mode(*line, serial_line_mode{})) {
    serial_close(line);
    return false;
  }
  // The peer of a pseudo-terminal sets its own mode (an XMODEM program its
  // read time-outs); later set-ups of the control must not undo it.
  if (line->hold_fd >= 0) line->mode_fd = -1;
  serial_error_bits(line);  // counts from now on
  return true;
}

void serial_close(serial_line* line) {
  if (line->fd >= 0) close(line->fd);
  if (line->hold_fd >= 0) close(line->hold_fd);
  *line = serial_line{};
}

bool serial_set_mode(const serial_line& line, const serial_line_mode& mode) {
  if (line.mode_fd < 0) return line.fd >= 0;
  termios t;
  if (tcgetattr(line.mode_fd, &t) != 0) return false;
  cfmakeraw(&t);
  speed_t speed = speed_code(mode.baud);
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  t.c_cflag |= (mode.data_bits == 7 ? CS7 : CS8) | CLOCAL | CREAD;
  if (mode.parity != serial_parity::none) {
    t.c_cflag |= PARENB;
    if (mode.parity == serial_parity::odd) t.c_cflag |= PARODD;
    if (mode.parity == serial_parity::space) t.c_cflag |= CMSPAR;
    t.c_iflag |= INPCK;
  }
  if (mode.stop_bits == 2) t.c_cflag |= CSTOPB;
  if (mode.rts_cts) t.c_cflag |= CRTSCTS;
  if (mode.xon_xoff) t.c_iflag |= IXON | IXOFF;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  return tcsetattr(line.mode_fd, TCSANOW, &t) == 0;
}

int32_t serial_bytes_waiting(const serial_line& line) {
  if (line.fd < 0) return 0;
  int n = 0;
  if (ioctl(line.fd, FIONREAD, &n) != 0) return 0;
  return n;
}

int serial_read_byte(const serial_line& line) {
  if (line.fd < 0) return -1;
  uint8_t byte;
  for (;;) {
    ssize_t n = read(line.fd, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

int serial_write_byte(const serial_line& line, uint8_t byte) {
  if (line.fd < 0) return -1;
  for (;;) {
    ssize_t n = write(line.fd, &byte, 1);
    if (n == 1) return 0;
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) return 1;
    return -1;
  }
}

uint16_t serial_error_bits(serial_line* line) {
  serial_icounter_struct c{};
  if (line->fd < 0 || ioctl(line->fd, TIOCGICOUNT, &c) != 0) return 0;
  const int32_t now[5] = {c.overrun, c.parity, c.frame, c.brk, c.buf_overrun};
  static constexpr uint16_t bits[5] = {0x10, 0x20, 0x40, 0x80, 0x100};
  uint16_t result = 0;
  for (int i = 0; i < 5; ++i) {
    if (now[i] != line->error_counts[i]) result |= bits[i];
    line->error_counts[i] = now[i];
  }
  return result;
}

}  // namespace platform
