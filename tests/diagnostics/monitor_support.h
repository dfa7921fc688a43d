// A terminal on the on-line monitor: the control's RS-232 port on a
// pseudo-terminal, a reader thread that takes everything the control sends
// (so long dumps never stall the line), and typing byte by byte with one
// monitor poll per byte, as the main loop polls it.
#pragma once
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../transfer/serial_fixture.h"
#include "diagnostics/online_monitor.h"

struct monitor_test : serial_test {
  std::thread reader;
  std::mutex got_lock;
  std::string got;
  bool stopping = false;

  void SetUp() override {
    serial_test::SetUp();
    // Reads under the lock, so that take's own reads keep the order of the bytes.
    reader = std::thread([this] {
      for (;;) {
        {
          std::lock_guard<std::mutex> g(got_lock);
          if (stopping) return;
          got += read_peer(peer, 2);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  void TearDown() override {
    {
      std::lock_guard<std::mutex> g(got_lock);
      stopping = true;
    }
    reader.join();
    serial_test::TearDown();
  }
  // Everything received since the last call, once the line has been quiet a
  // while (read here too, so a busy machine cannot starve the reader).
  std::string take(int quiet_ms = 60) {
    size_t last = size_t(-1);
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(quiet_ms));
      std::lock_guard<std::mutex> g(got_lock);
      got += read_peer(peer, 0);
      if (got.size() == last) {
        std::string out;
        out.swap(got);
        return out;
      }
      last = got.size();
    }
  }
  // Types the bytes one at a time, polling the monitor after each; keys gets the K results.
  std::string type(const std::string& bytes, std::vector<int16_t>* keys = nullptr) {
    for (char c : bytes) {
      write_all(peer, std::string(1, c));
      until_waiting(2, 1);
      const int16_t k = poll_online_monitor();
      if (k != 0 && keys) keys->push_back(k);
    }
    return take();
  }
  void unlock() {
    type("K_W_P_T");
    ASSERT_EQ(monitor_unlock_count, MONITOR_UNLOCKED);
  }
  // A command line and CR, after unlocking; what came back after the echo and the first line end.
  std::string reply(const std::string& line) {
    std::string all = type(line + "\r");
    const std::string head = line + "\r\r\n";
    if (all.compare(0, head.size(), head) == 0) all.erase(0, head.size());
    return all;
  }
};
