// A clean control with port 2 (and, for the auxiliary tests, port 1) on a
// pseudo-terminal, and a peer on its slave end: raw, non-blocking, read and
// written by the test as a terminal program would.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "../executive/exec_core_fixture.h"
#include "../support/wait_until.h"
#include "emulator/hw_hooks.h"
#include "emulator/serial_ports.h"
#include "screen/status_bar.h"

struct serial_test : exec_core_test {
  int peer = -1;      // the slave end of port 2
  int aux_peer = -1;  // the slave end of port 1, when attached

  void SetUp() override {
    exec_core_test::SetUp();
    install_english();
    reset_abort_word.store(0);
    ASSERT_TRUE(attach_serial_port(2, "pty"));
    peer = open_peer(2);
  }
  void TearDown() override {
    if (peer >= 0) close(peer);
    if (aux_peer >= 0) close(aux_peer);
    close_serial_ports();
    clear_key_queue();
  }
  static int open_peer(int16_t port) {
    int fd = open(serial_port_lines[port].name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    return fd;
  }
  void attach_aux() {
    ASSERT_TRUE(attach_serial_port(1, "pty"));
    aux_peer = open_peer(1);
  }
  static void write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n > 0) done += size_t(n);
      else std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The peer's bytes reach the control's side of the line a moment later.
  static void until_waiting(int16_t port, int32_t count) {
    wait_until([=] { return get_serial_status_hw(port) >= count; });
  }
  void send(const std::string& bytes) {
    write_all(peer, bytes);
    until_waiting(2, int32_t(bytes.size()));
  }
  // Everything the peer can read within quiet_ms of the last byte.
  static std::string read_peer(int fd, int quiet_ms = 50) {
    std::string got;
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, quiet_ms) <= 0) return got;
      char buf[4096];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) return got;
      got.append(buf, size_t(n));
    }
  }
  std::string received(int quiet_ms = 50) { return read_peer(peer, quiet_ms); }
};
