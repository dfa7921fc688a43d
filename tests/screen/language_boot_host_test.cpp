// The boot-up language screen with the language area emptied, against the
// host's own file-server thread: the form, the device key, the listing with
// '.' for blanks, the load behind the built-in blocks with its marks, the
// history entry and the restart in the first language. Suite names start
// with "Host" (ThreadSanitizer run).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../emulator/file_server_client.h"
#include "../support/ticker.h"
#include "emulator/host.h"
#include "emulator/keys.h"
#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "executive/alarms.h"
#include "executive/check_words.h"
#include "executive/key_codes.h"
#include "executive/settings_access.h"
#include "executive/stored_tables.h"
#include "lang_support.h"
#include "language_host_support.h"
#include "pages_support.h"
#include "screen/format.h"
#include "screen/language_boot.h"
#include "screen/languages.h"
#include "transfer/boot_info.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"

namespace {

struct HostLanguageBoot : host_language_test {
  void SetUp() override {
    host_language_test::SetUp();
    // The language area emptied: no block registers.
    std::memset(flash_image, 0, get_flash_end());
  }
  // The next start: the built-in blocks placed again, then the start-up choice.
  static void next_start() {
    load_languages_from("languages-none");
    choose_language();
  }
  static uint32_t slot_offset(int n) {
    uint32_t offset = 0;
    std::memcpy(&offset, language_slot_table[n] + lang_text_at_offset, 4);
    return offset;
  }
};

TEST_F(HostLanguageBoot, FormWaitsForTheDeviceLetter) {
  post_key('Q', 0);  // no device letter: the screen waits on
  loader_screen_state = 1;
  run_language_boot_pass();
  EXPECT_EQ(loader_screen_state, 2);
  EXPECT_EQ(loader_form_step, 5);
  using pages_test::text_row;
  EXPECT_EQ(text_row(2).substr(2, 39), "WELCOME TO THE ZELK CNC LANGUAGE LOADER");
  EXPECT_EQ(text_row(6), "  1) ENTER THE LETTER FOR THE DEVICE");
  EXPECT_EQ(text_row(7).substr(0, 31), "     HOLDING THE LANGUAGE FILE:");
  EXPECT_EQ(text_row(11), "      U)SB");
  EXPECT_EQ(text_row(30), "  Boot-up language problem:");
  EXPECT_EQ(text_row(3).back(), 'X');
  const std::string path = pages_test::save_region("language_boot_form", 0, 0, 1024, 768);
  EXPECT_FALSE(path.empty());
  // Golden: build/pages-snapshots/language_boot_form.png, viewed.
  EXPECT_EQ(pages_test::region_hash(0, 0, 1024, 768), 16691613720907256009ull) << path;
}

TEST_F(HostLanguageBoot, LoadsTheListedFilesAndRestartsInTheFirstLanguage) {
  const std::string v = version_prefix();
  put(v + "DE.BIN", test_block("test8.bin", "DE"));
  put(v + "RU.BIN", test_block("test16.bin", "RU"));
  put(v + "XX.BIN", "unknown code");
  set_setting(82, 1);
  table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum());
  const int entries_before = history_count(ALARM_LANGUAGES_LOADED);
  post_key('U', 0);
  EXPECT_THROW(run_language_boot_screen(), cnc_thread_restart);
  EXPECT_EQ(boot_file_count, 2);
  EXPECT_EQ(std::string(boot_file_list, 24), v + "DE.BIN." + v + "RU.BIN.");
  using pages_test::text_row;
  EXPECT_EQ(text_row(9).back(), 'C');
  EXPECT_EQ(text_row(10).back(), 'X');
  EXPECT_NE(text_row(12).find("LANGUAGES FOUND"), std::string::npos);
  EXPECT_EQ(history_count(ALARM_LANGUAGES_LOADED), entries_before + 1);
  pages_test::save_region("language_boot_loaded", 0, 0, 1024, 768);
  EXPECT_EQ(get_setting(82), 0);
  EXPECT_EQ(uint16_t(table_check_words[CHECK_SETTINGS]), settings_checksum());  // no alarm 202 at the restart
  next_start();
  ASSERT_EQ(language_count, 3);
  EXPECT_STREQ(get_language_name(0), "English   ");
  EXPECT_STREQ(get_language_name(1), "Test8     ");
  EXPECT_STREQ(get_language_name(2), "Test16    ");
  EXPECT_GE(slot_offset(1), language_builtin_end);
}

// The boot screen writes the last block of a file twice: a 1024-byte file
// takes three blocks and the next file starts 1536 bytes on.
TEST_F(HostLanguageBoot, AKilobyteFileTakesThreeBlocks) {
  const std::string v = version_prefix();
  put(v + "DE.BIN", test_block("test8.bin", "DE").substr(0, 1024));  // no whole block: cleared, failed
  put(v + "FR.BIN", test_block("test8.bin", "FR"));
  post_key('U', 0);
  post_key(KCANCEL, 0);  // ends the wait after the failure text
  EXPECT_THROW(run_language_boot_screen(), cnc_thread_restart);
  EXPECT_NE(pages_test::screen_text().find("1 LANGUAGES FAILED, CYCLE POWER"), std::string::npos);
  next_start();
  ASSERT_EQ(language_count, 2);
  EXPECT_STREQ(get_language_name(1), "Test8     ");
  const uint32_t start = language_builtin_end;
  EXPECT_EQ(slot_offset(1), start + 1536);
  for (uint32_t i = start; i < start + 1536; ++i) ASSERT_EQ(flash_image[i], 0) << i;
}

}  // namespace
