// Support of the table-text tests: a control with its RS-232 port on a
// pseudo-terminal, the texts its writers send read off the peer, texts fed
// back to its readers from a second thread (the receive drops what waits on
// the line when it starts), and the golden texts of the writers.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "executive/alarms.h"
#include "executive/parameters.h"
#include "../support/wait_until.h"
#include "emulator/hw_hooks.h"
#include "serial_fixture.h"
#include "transfer/rs232.h"

struct table_text_test : serial_test {
  void SetUp() override {
    serial_test::SetUp();
    int16_t highest = 0;
    for (int16_t n : parameter_numbers) highest = n > highest ? n : highest;
    highest_parameter_number = highest;
  }
  // Runs op (a send) and returns what the peer read: everything up to the
  // end of op, which wrote its last byte to the line before it returned,
  // however long the sender was held up on the way.
  template <typename F>
  std::string capture(F op, int16_t* result = nullptr) {
    std::string got;
    std::atomic<bool> sent{false};
    std::thread reader([&] {
      while (!sent.load()) got += read_peer(peer, 20);
      got += read_peer(peer, 50);
    });
    const int16_t r = int16_t(op());
    if (result) *result = r;
    sent.store(true);
    reader.join();
    return got;
  }
  // Runs read (a receive) while a second thread types text once the receive
  // has started: it drops what waits on the line when it starts and then
  // waits for the first byte in its pause, so the text goes out after the
  // receive's first pass through the pause.
  // A reader that stops early leaves the rest of the text unread: the writer
  // then gives up once the reader returned.
  template <typename F>
  int16_t feed(const std::string& text, F read) {
    std::atomic<bool> done{false};
    const uint32_t passes = wait_pause_passes.load();
    std::thread writer([&] {
      EXPECT_TRUE(wait_until([&] { return wait_pause_passes.load() != passes || done.load(); }));
      size_t at = 0;
      while (at < text.size()) {
        ssize_t n = write(peer, text.data() + at, text.size() - at);
        if (n > 0) at += size_t(n);
        else if (done.load()) break;
        else std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    const int16_t r = int16_t(read());
    done.store(true);
    writer.join();
    read_peer(peer, 1);  // what the control sent back (XON and the like)
    flush_serial_input();
    return r;
  }
  // Alarm numbers in the active list, in order.
  static std::vector<int16_t> alarms() {
    std::vector<int16_t> v;
    for (int16_t i = 0; i < alarm_count; ++i) v.push_back(int16_t(alarm_list[i]));
    return v;
  }
  // The alarms of the text transfers among them (check words, file and RS-232
  // codes); machine-parameter checks of unusual test values are left out.
  static std::vector<int16_t> transfer_alarms() {
    std::vector<int16_t> v;
    for (int16_t a : alarms())
      if ((a >= 201 && a <= 204) || (a >= 261 && a <= 265) || a == 323 || (a >= 402 && a <= 420)) v.push_back(a);
    return v;
  }
  // The text with its clock, build and board-version lines masked.
  static std::string masked(const std::string& text) {
    static const std::regex lines(R"(\((DATE: |TIME: |RUN TIME |VER |TELDO#|FLOPPY VERSION |VIDEO VERSION )[^)\r\n]*\))");
    return std::regex_replace(text, lines, "(MASKED)");
  }
  // Compares with tests/fixtures/texts/name; ZELK_WRITE_GOLDEN=1 writes the file instead.
  static void expect_golden(const std::string& name, const std::string& text) {
    const std::string path = std::string(ZELK_SOURCE_DIR) + "/tests/fixtures/texts/" + name;
    if (std::getenv("ZELK_WRITE_GOLDEN")) {
      std::ofstream(path, std::ios::binary) << masked(text);
      return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream want;
    want << in.rdbuf();
    EXPECT_EQ(masked(text), want.str()) << name;
  }
};
