// A clean control for the file-device client tests: fresh RAM, the English
// texts (so messages can be read back), an empty mailbox, a ready server and
// no RESET pending. The board identity is set per test.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "../executive/exec_core_fixture.h"
#include "emulator/file_server.h"
#include "emulator/keys.h"
#include "executive/input_line.h"
#include "screen/status_bar.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"
#include "transfer/network_settings.h"

struct file_client_test : exec_core_test {
  void SetUp() override {
    exec_core_test::SetUp();
    install_english();
    std::memset(file_device_mailbox, 0, sizeof file_device_mailbox);
    set_reply_code(0);
    set_file_server_ready(1);
    reset_abort_word.store(0);
  }
  // The identity board detection would have found.
  static void board(uint8_t type, uint8_t major, uint8_t minor) {
    file_board_type = type;
    file_board_version_major = major;
    file_board_version_minor = minor;
    std::snprintf(file_board_version_text, sizeof file_board_version_text, "%d.%02d", major, minor);
  }
  static void type_name(const std::string& name) {
    clear_input_line();
    std::memcpy(input_line, name.data(), name.size());
    input_line_length = int16_t(name.size());
  }
  static std::string message() { return message_line_text; }
  static bool alarm_posted(int16_t n) {
    for (int i = 0; i < alarm_count; ++i)
      if (alarm_list[i] == n) return true;
    return false;
  }
  static std::string bytes(const std::vector<uint8_t>& mailbox, uint32_t offset, size_t n) {
    return std::string(reinterpret_cast<const char*>(mailbox.data()) + offset, n);
  }
};
