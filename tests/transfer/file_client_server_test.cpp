// The file-device client against the host's own file-server thread: board
// detection, the identification text, the probe, the network settings block
// and a file written block by block. Runs under ThreadSanitizer with the
// other host tests (suite names starting with "Host").
#include "../support/ticker.h"
#include "../emulator/file_server_client.h"
#include "file_client_support.h"
#include "screen/graphics_driver.h"
#include "transfer/boot_info.h"

namespace {

struct HostFileClient : fs_test::FileServerTest {
  slow_ticker clock;
  void SetUp() override {
    fs_test::FileServerTest::SetUp();
    reset_control_ram();
    reset_abort_word.store(0);
  }
};

TEST_F(HostFileClient, DetectionWithoutCacheFindsTheEmulatedBoard) {
  init_boot_info();  // no cached identity
  init_graphics(1);
  set_file_server_ready(0);
  detect_file_board();
  EXPECT_EQ(file_board_type, 2);
  EXPECT_STREQ(file_board_version_text, "12.01");
  EXPECT_GE(file_board_version_major, 10);  // long names
  EXPECT_EQ(get_file_server_ready(), 1);
  EXPECT_EQ(get_boot_info()->board_major, 12);
  char fv[board_version_text_size];
  EXPECT_STREQ(format_board_version(fv), "FV 2  12.001");
}

TEST_F(HostFileClient, IdentificationTextAndProbe) {
  file_board_version_major = 12;
  read_board_bios_string();
  EXPECT_STREQ(bios_string, "ZELKWIN ENET");
  network_ready = 0;
  probe_file_server();
  EXPECT_EQ(network_ready, 1);
  EXPECT_STREQ(file_server_id_text, "FV 2  12.001");
}

TEST_F(HostFileClient, NetworkBlockAndItsRequest) {
  file_board_version_major = 12;
  clear_network_settings_text();
  read_network_settings_reply();
  EXPECT_EQ(network_ready, 1);
  EXPECT_EQ(network_status, 1);
  EXPECT_STREQ(network_user_name, "username");
  request_network_settings();
  EXPECT_EQ(network_ready, 0);
  EXPECT_TRUE(wait_for([] {
    read_network_settings_reply();
    return network_ready == 1;
  }));
  EXPECT_STREQ(network_server_name, "server");
}

TEST_F(HostFileClient, FileWrittenBlockByBlock) {
  file_board_type = 2;
  file_board_version_major = 12;
  file_board_version_minor = 1;
  std::strcpy(file_board_version_text, "12.01");
  const std::string content = fs_test::pattern_text(1300);
  disk_byte_count = int32_t(content.size());
  std::strcpy(input_line, "PROG.NC");
  input_line_length = 7;
  ASSERT_EQ(set_device_file_name(), 0);
  disk_first_block = -1;
  disk_block_pos = 0;
  for (char c : content) ASSERT_EQ(disk_write_char(c), 0);
  ASSERT_EQ(disk_write_last_block(), 0);
  EXPECT_EQ(fs_test::read_file(root / "floppy" / "PROG.NC"), content);
  EXPECT_EQ(set_device_file_name(), 2);  // now it exists
}

}  // namespace
