// The language file loader against the host's own file-server thread: the
// generator's 8-bit and 16-bit test language files on the USB device are
// listed, selected, loaded behind the built-in blocks, registered at once,
// and registered again from the saved flash image at the next start with the
// built-in blocks unchanged. Suite names start with "Host" (ThreadSanitizer run).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../emulator/file_server_client.h"
#include "../executive/exec_core_fixture.h"
#include "../support/temp_dir.h"
#include "../support/ticker.h"
#include "emulator/keys.h"
#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "executive/alarms.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "lang_support.h"
#include "language_host_support.h"
#include "pages_support.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/language_loader.h"
#include "screen/languages.h"
#include "transfer/boot_info.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"

namespace {

void estop(bool on) {
  const uint32_t bit = 1u << (31 - input_bit_map[INPUT_EMERGENCY_STOP]);
  if (on) input_word.fetch_or(bit);
  else input_word.fetch_and(~bit);
}

struct HostLanguageLoader : host_language_test {
  void SetUp() override {
    host_language_test::SetUp();
    estop(true);
  }
  void TearDown() override {
    estop(false);
    host_language_test::TearDown();
  }
  // Runs passes with the keys given, then key-less passes until the loader ends.
  int16_t run(std::initializer_list<int16_t> keys) {
    int16_t result = -1;
    for (int16_t k : keys) result = run_language_file_loader(k);
    for (int i = 0; i < 20 && result != 0; ++i) result = run_language_file_loader(0);
    return result;
  }
};

TEST_F(HostLanguageLoader, LoadsTheTestLanguagesAndTheSavedImageRegistersThemAtTheNextStart) {
  const std::string v = version_prefix();
  put(v + "DE.BIN", test_block("test8.bin", "DE"));
  put(v + "RU.BIN", test_block("test16.bin", "RU"));
  put(v + "XX.BIN", "not a language");     // unknown code: not listed
  put("M0000DE.BIN", "another version");   // not listed
  const std::vector<uint8_t> builtin(flash_image, flash_image + language_builtin_end);
  const int entries_before = history_count(ALARM_LANGUAGES_LOADED);
  start_language_file_loader(DEVICE_USB, &device_lists[DEVICE_USB]);
  EXPECT_EQ(file_loader_position, int32_t(language_builtin_end));
  // Window, list (both selected), F1, F3: loaded and registered at once.
  for (int16_t k : {int16_t(0), int16_t(0)}) run_language_file_loader(k);
  ASSERT_EQ(file_loader_state, 5);
  ASSERT_EQ(file_loader_count, 2);
  EXPECT_EQ(std::string(file_loader_names, 12), v + "DE.BIN ");
  EXPECT_EQ(std::string(file_loader_names + 12, 12), v + "RU.BIN ");
  EXPECT_EQ(file_loader_selected[0] + file_loader_selected[1], 2);
  run_language_file_loader(KFUN1);
  run_language_file_loader(0);
  EXPECT_EQ(file_loader_state, 9);
  run_language_file_loader(KFUN3);
  run_language_file_loader(0);  // state 10: the loaded languages cleared
  EXPECT_EQ(run_language_file_loader(0), -1);  // 11 and 12: loaded and registered
  EXPECT_EQ(file_loader_failures, 0);
  EXPECT_EQ(language_count, 3);
  EXPECT_STREQ(get_language_name(1), "Test8     ");
  EXPECT_STREQ(get_language_name(2), "Test16    ");
  EXPECT_NE(pages_test::screen_text().find("Reloading language tables.."), std::string::npos);
  post_key('A', 0);
  EXPECT_EQ(run_language_file_loader(0), 0);  // the message, a key, the window goes
  EXPECT_EQ(history_count(ALARM_LANGUAGES_LOADED), entries_before + 1);
  // English stays intact and installed; setting 82 = 1 installs the first loaded block.
  EXPECT_EQ(get_setting(82), 0);
  EXPECT_STREQ(get_message_text(20), "INVALID NUMBER");
  ASSERT_NE(select_language(1), nullptr);
  EXPECT_STREQ(get_message_text(20), "T8 758");
  EXPECT_TRUE(std::equal(builtin.begin(), builtin.end(), flash_image));

  // The next start: the images saved and read back, the language area built
  // again over the start of flash, then the start-up choice.
  temp_dir dir;
  const std::string here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path);
  std::filesystem::create_directories("memory");
  ASSERT_NE(save_memory_images(), 0);
  std::memset(flash_image, 0xFF, flash_image_size);
  const uint8_t loaded = load_memory_images();
  std::filesystem::current_path(here);
  ASSERT_TRUE(loaded & 2);
  load_languages_from("languages-none");
  EXPECT_TRUE(std::equal(builtin.begin(), builtin.end(), flash_image));
  set_setting(82, 2);
  choose_language();
  EXPECT_EQ(language_count, 3);
  EXPECT_STREQ(get_language_name(2), "Test16    ");
  const char* t = get_message_text(20);
  char16_t units[2];
  std::memcpy(units, t, sizeof units);  // native order
  EXPECT_EQ(units[0], 0xFFFE);
  EXPECT_EQ(units[1], 0x0422);
}

// The running total includes the files left out: with 350 bytes of room
// 100, 300 and 50 bytes select only the first.
TEST_F(HostLanguageLoader, InitialSelectionKeepsTheRunningTotalBelowTheRoom) {
  const std::string v = version_prefix();
  put(v + "DE.BIN", std::string(100, 'a'));
  put(v + "FR.BIN", std::string(300, 'b'));
  put(v + "IT.BIN", std::string(50, 'c'));
  start_language_file_loader(DEVICE_USB, &device_lists[DEVICE_USB]);
  file_loader_available = 350;
  run_language_file_loader(0);
  run_language_file_loader(0);
  ASSERT_EQ(file_loader_count, 3);
  EXPECT_EQ(file_loader_sizes[1], 300);
  EXPECT_EQ(file_loader_selected[0], 1);
  EXPECT_EQ(file_loader_selected[1], 0);
  EXPECT_EQ(file_loader_selected[2], 0);
  EXPECT_EQ(file_loader_needed, 100);
}

// A file that is not a language block, and one whose letters differ from its
// name, are not loaded; the others are, and the count of failures is shown
// instead of the success message.
TEST_F(HostLanguageLoader, InvalidFilesAreCountedAndReported) {
  const std::string v = version_prefix();
  put(v + "DE.BIN", test_block("test8.bin", "DE"));
  put(v + "FR.BIN", test_block("test8.bin", "IT"));   // letters differ from the name
  std::string broken = test_block("test8.bin", "PL");
  broken.resize(2000);                                 // cut: not a consistent block
  put(v + "PL.BIN", broken);
  start_language_file_loader(DEVICE_USB, &device_lists[DEVICE_USB]);
  for (int16_t k : {int16_t(0), int16_t(0), KFUN1, int16_t(0), KFUN3, int16_t(0), int16_t(0)})
    run_language_file_loader(k);
  EXPECT_EQ(file_loader_failures, 2);
  EXPECT_EQ(language_count, 2);
  EXPECT_STREQ(get_language_name(1), "Test8     ");
  EXPECT_EQ(file_loader_message, 4);
  EXPECT_STREQ(file_loader_failure_text, "2 language files could not be loaded");
  post_key('A', 0);
  EXPECT_EQ(run_language_file_loader(0), 0);
}

// A file of exactly 1024 bytes is written as two blocks: the next selected
// file starts 1024 bytes on.
TEST_F(HostLanguageLoader, AKilobyteFileTakesTwoBlocks) {
  const std::string v = version_prefix();
  std::string kilobyte = test_block("test8.bin", "DE").substr(0, 1024);  // a header, but no whole block
  put(v + "DE.BIN", kilobyte);
  put(v + "FR.BIN", test_block("test8.bin", "FR"));
  start_language_file_loader(DEVICE_USB, &device_lists[DEVICE_USB]);
  const int32_t start = file_loader_position;
  for (int16_t k : {int16_t(0), int16_t(0), KFUN1, int16_t(0), KFUN3, int16_t(0), int16_t(0)})
    run_language_file_loader(k);
  EXPECT_EQ(file_loader_failures, 1);  // the cut block is cleared, not registered
  for (int32_t i = start; i < start + 1024; ++i) ASSERT_EQ(flash_image[i], 0) << i;
  ASSERT_EQ(language_count, 2);
  uint32_t offset = 0;
  std::memcpy(&offset, language_slot_table[1] + lang_text_at_offset, 4);
  EXPECT_EQ(offset, uint32_t(start + 1024));
}

}  // namespace
