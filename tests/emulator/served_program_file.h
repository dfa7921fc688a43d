// A program text as a file on the emulated floppy, opened for reading as the
// control opens it: the host's file-server thread runs for the object's
// lifetime in a fresh data folder, the board identity is that of the host's
// server (long names), the file's path goes to the server by a find-first
// and '1' is posted. The program loader then waits for the open answer and
// reads the file through the disk line reader.
//
//   served_program_file file("%\nO1234\nG01 X1.\n%\n");
//   save_directory_backup();
//   load_programs_from_text('2', &last);
#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "../support/wait_until.h"
#include "file_server_client.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"
#include "transfer/file_requests.h"

struct served_program_file {
  fs_test::fsys::path root;
  std::thread server;
  bool (*before_owes)() = nullptr;

  explicit served_program_file(const std::string& text, const std::string& name = "PROGRAM.NC") {
    root = fs_test::make_temp_root();
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    fs_test::write_file(root / "floppy" / name, text);
    std::snprintf(file_server_data_root, sizeof file_server_data_root, "%s", root.c_str());
    file_server_start_delay_ms = 0;
    host_stopping.store(false);
    set_file_server_ready(0);
    std::memset(file_device_mailbox, 0, sizeof file_device_mailbox);
    // The server writes its default network block over the start of the
    // mailbox once, as soon as the control has run 100 ticks. Written in
    // the middle of the transfer it would overwrite the fields of a pending
    // command or of a read block, so the clock is brought past that point
    // first (a ticker may still be starting, or none runs) and the transfer
    // begins only after the block went out.
    for (int32_t t = tick_count.load(); t <= 100 && !tick_count.compare_exchange_weak(t, 101);) {
    }
    // The control counts its wait for an answer in ticks: while a command
    // is posted and not yet answered (reply code 0) a test's ticker holds,
    // so that a late server thread is not taken for a silent board.
    file_server_reply_code.store(-1);
    before_owes = peer_owes_answer.exchange([] { return mailbox_command() != 0 || file_server_reply_code.load() == 0; });
    server = std::thread(run_file_server);
    EXPECT_TRUE(wait_until([] { return get_file_server_ready() == 1 && mailbox_network_mark() == 'N'; }));
    file_board_type = 2;
    file_board_version_major = 12;
    file_board_version_minor = 1;
    std::snprintf(file_board_version_text, sizeof file_board_version_text, "12.01");
    reset_abort_word.store(0);
    EXPECT_EQ(find_first_file(("A:\\" + name).c_str(), 0), 0);
    disk_block_pos = 0;
    disk_command_char = '1';
    post_disk_command();
  }

  ~served_program_file() {
    host_stopping.store(true);
    if (server.joinable()) server.join();
    set_file_server_ready(0);  // the server is gone: later tests see none
    host_stopping.store(false);
    peer_owes_answer.store(before_owes);
    std::error_code ignored;
    fs_test::fsys::remove_all(root, ignored);
  }
};
