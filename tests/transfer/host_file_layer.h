// The file request layer at rest against the host's own file-server thread:
// fresh RAM, the texts, the file board of a current network board, empty
// request slots and no alarm. Files are put into the hard-drive folder and
// named by the path the control uses for it.
#pragma once
#include <string>

#include "../emulator/file_server_client.h"
#include "../executive/exec_core_fixture.h"
#include "../support/ticker.h"
#include "executive/alarms.h"
#include "executive/reset.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"

struct host_file_layer_test : fs_test::FileServerTest {
  slow_ticker clock;
  // The texts the suite reads back; a suite that needs the pages too installs them here.
  virtual void install_texts() { exec_core_test::install_english(); }
  void SetUp() override {
    fs_test::FileServerTest::SetUp();
    reset_control_ram();
    install_texts();
    reset_abort_word.store(0);
    file_board_type = 2;
    file_board_version_major = 12;
    file_board_version_minor = 1;
    init_file_request_slots();
    flush_file_requests();  // the layer at rest, as after power-up
    alarm_count = 0;
  }
  void TearDown() override {
    close_all_file_slots();
    fs_test::FileServerTest::TearDown();
  }
  void put(const std::string& name, const std::string& content) { fs_test::write_file(root / "harddrive" / name, content); }
  static std::string path(const std::string& name) { return "/mnt/C/FILESTOR/" + name; }
  static bool alarm_posted(int16_t n) {
    for (int i = 0; i < alarm_count; ++i)
      if (alarm_list[i] == n) return true;
    return false;
  }
};
