// Test support for the language loaders against the host's own file-server
// thread: a fresh screen, the emulated long-name board with its request slots
// emptied, no software update to resume, and language files put into the USB
// folder.
#pragma once
#include <string>

#include "../emulator/file_server_client.h"
#include "../support/ticker.h"
#include "emulator/keys.h"
#include "pages_support.h"
#include "transfer/boot_info.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"

struct host_language_test : fs_test::FileServerTest {
  slow_ticker clock;
  void SetUp() override {
    fs_test::FileServerTest::SetUp();
    pages_test::fresh_pages();
    reset_abort_word.store(0);
    clear_key_queue();
    get_boot_info()->boot_loader_flag = 2;  // no update to resume
    file_board_type = 2;
    file_board_version_major = 12;
    file_board_version_minor = 1;
    init_file_request_slots();
    flush_file_requests();
  }
  void put(const std::string& name, const std::string& content) { fs_test::write_file(root / "usb" / name, content); }
};
