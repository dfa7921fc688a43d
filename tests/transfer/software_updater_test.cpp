// The software updater: the SOFTWARE UPDATE screen's keys and steps, the
// address and model texts, the destination question, the update file check
// and the loaders, against the host's own file-server thread (suites named
// "Host") and against a scripted board (the fake server) for the boards and
// replies the host never plays. The update binaries are the fixtures of
// tests/fixtures/update (1000 bytes each).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../emulator/file_server_client.h"
#include "../screen/pages_support.h"
#include "../support/fake_file_server.h"
#include "../support/ticker.h"
#include "emulator/host.h"
#include "emulator/keys.h"
#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "executive/control_ram.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/parameters.h"
#include "executive/power_up.h"
#include "executive/switch_bits.h"
#include "program/directory.h"
#include "screen/languages.h"
#include "transfer/boot_info.h"
#include "transfer/device_manager.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"
#include "transfer/file_requests.h"
#include "transfer/software_update.h"

namespace {

std::string fixture(const char* name) {
  return fs_test::read_file(std::string(ZELK_SOURCE_DIR) + "/tests/fixtures/update/" + name);
}

void estop(bool on) {
  const uint32_t bit = 1u << (31 - input_bit_map[INPUT_EMERGENCY_STOP]);
  if (on)
    input_word.fetch_or(bit);
  else
    input_word.fetch_and(~bit);
}

void type_text(const std::string& text) {
  clear_input_line();
  std::memcpy(input_line, text.data(), text.size());
  input_line_length = int16_t(text.size());
}

std::vector<uint8_t> boot_record() {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(get_boot_info());
  return std::vector<uint8_t>(p, p + sizeof(boot_info_rec));
}

bool shows(const std::string& text) { return pages_test::screen_text().find(text) != std::string::npos; }

// The check-list mark after a label (the first character that is not blank).
char mark_after(const std::string& label) {
  const std::string text = pages_test::screen_text();
  size_t at = text.find(label);
  if (at == std::string::npos) return 0;
  for (at += label.size(); at < text.size() && text[at] == ' '; ++at) {
  }
  return at < text.size() ? text[at] : 0;
}

// A control on fresh RAM with the English texts on a white screen, the
// E-stop pressed, the disk transfers enabled and the boot-info record as the
// control initialises it (no boot loader).
void fresh_control(uint8_t type, uint8_t major) {
  reset_control_ram();
  std::memset(bbu_image, 0, bbu_image_size);
  clear_program_memory();
  pages_test::fresh_pages();
  clear_key_queue();
  reset_abort_word.store(0);
  set_parameter(parameter_slot(209), CS2_FLOPPY_ENABLE);
  init_boot_info();
  file_board_type = type;
  file_board_version_major = major;
  file_board_version_minor = 1;
  estop(true);
  begin_updater_mode();
  updater_state = updater_start;
}

// --- against the host's file server (the emulated board 12.01) ---

struct HostUpdater : fs_test::FileServerTest {
  ticker clock;
  void SetUp() override {
    fs_test::FileServerTest::SetUp();
    fresh_control(2, 12);
    init_file_request_slots();
    flush_file_requests();
    for (const char* name : {"ZELKM.BIN", "ZELKQ.BIN", "NOSIG.BIN", "NOVER.BIN"})
      fs_test::write_file(root / "harddrive" / name, fixture(name));
  }
  void TearDown() override {
    estop(false);
    fs_test::FileServerTest::TearDown();
  }
  // The screen, F1, the hard drive as the source: the file name is asked.
  void to_file_name() {
    run_updater_step(-1);
    ASSERT_EQ(updater_state, updater_waiting);
    post_key('H', 0);
    run_updater_step(KFUN1);
    ASSERT_EQ(updater_state, updater_file_name);
    ASSERT_EQ(file_transfer_state.destination_device, DEVICE_HARD_DRIVE);
  }
};

TEST_F(HostUpdater, LoadsTheMillBinaryIntoFlashRecordsItAndRestarts) {
  std::memcpy(model_name, "ZVM-12", 7);
  to_file_name();
  EXPECT_TRUE(shows("HARD DRIVE SELECTED"));
  type_text("ZELKM.BIN");
  run_updater_step(KWRITE);
  EXPECT_TRUE(shows("FOUND MILL VERSION M16.01T1"));
  // No boot loader: no destination question, the flash from 0x20000.
  EXPECT_FALSE(shows("PLEASE PICK DESTINATION"));
  EXPECT_EQ(updater_state, updater_flash_model);
  EXPECT_EQ(update_load_address, 0x20000);
  EXPECT_EQ(update_file_size, 1000);
  run_updater_step(-1);
  ASSERT_EQ(updater_state, updater_flash_load);
  pages_test::save_region("software_update_loading", 0, 0, 640, 480);
  EXPECT_THROW(run_updater_step(-1), cnc_thread_restart);
  const boot_info_rec* b = get_boot_info();
  EXPECT_EQ(b->active_image, 1);
  EXPECT_EQ(b->image1_load_state, update_load_initialise_reload);
  EXPECT_EQ(b->image1_source, 2);
  EXPECT_STREQ(b->image1_model, "ZVM-12");
  EXPECT_TRUE(shows("BINARY LOADED, RESTARTING CONTROL"));
  EXPECT_EQ(mark_after("ESTOP"), 'X');
  EXPECT_EQ(mark_after("FILE CHECK"), 'C');
  EXPECT_EQ(mark_after("VERSION CHECK"), 'X');
  EXPECT_EQ(mark_after("MEMORY CHECK"), 'C');
  // The restart placed the built-in blocks again: English registers.
  choose_language();
  ASSERT_GE(language_count, 1);
  EXPECT_STREQ(get_language_name(0), "English   ");
}

TEST_F(HostUpdater, FlashLoaderWritesTheFixtureAtItsSectorAndNothingAfter) {
  std::memset(flash_image + 0x20000, 0xAB, 0x1000);
  file_transfer_state.destination_device = DEVICE_HARD_DRIVE;
  EXPECT_EQ(load_binary_to_flash(1, int32_t(get_flash_end()), "ZELKM.BIN"), 0);
  const std::string bytes = fixture("ZELKM.BIN");
  EXPECT_EQ(std::memcmp(flash_image + 0x20000, bytes.data(), bytes.size()), 0);
  // Two blocks: the second one's tail is the board's zero fill; the end reply writes nothing.
  for (uint32_t i = 0x20000 + 1000; i < 0x20400; ++i) ASSERT_EQ(flash_image[i], 0) << i;
  for (uint32_t i = 0x20400; i < 0x21000; ++i) ASSERT_EQ(flash_image[i], 0xAB) << i;
}

// At the flash load: 'X' answers the model question and the fit check stops
// the load with its message, before the record or the flash is touched.
void expect_past_maximum_memory() {
  const std::vector<uint8_t> record = boot_record();
  const std::vector<uint8_t> flash(flash_image, flash_image + flash_image_size);
  post_key('X', 0);
  run_updater_step(-1);
  EXPECT_EQ(updater_state, updater_start);
  EXPECT_TRUE(shows("ADDRESS AND FILE IS PAST MAXIMUM MEMORY"));
  EXPECT_EQ(boot_record(), record);
  EXPECT_TRUE(std::equal(flash.begin(), flash.end(), flash_image));
}

TEST_F(HostUpdater, BinaryThatDoesNotFitIsRefusedBeforeAnythingIsWritten) {
  struct row {
    int16_t flash;
    int32_t offset, size, fits;
  };
  const row rows[] = {
      {1, 0x20000, 1000, 0},
      {1, 0x4FFFFF - 1024, 1024, 0},
      {1, 0x4FFFFF - 1024, 1025, -1},  // its last block would pass the end
      {1, -1, 10, -1},
      {0, update_bbu_load_offset, 1000, 0},
      {0, update_bbu_load_offset, 0x30000, -1},  // beyond the battery-backed image
      // A file of 2 GB or more arrives as the largest int32: its rounding up
      // must not wrap below zero.
      {1, 0x20000, INT32_MAX, -1},
      {1, 0x20000, INT32_MAX - 511, -1},
      {0, update_bbu_load_offset, INT32_MAX, -1},
      {1, 0, 0x7FFFFE01, -1},
  };
  for (const row& r : rows) EXPECT_EQ(binary_fits(r.flash, r.offset, r.size), r.fits) << r.offset << " " << r.size;
  // Through the procedure: a size past the flash end stops before the erase.
  to_file_name();
  type_text("ZELKM.BIN");
  run_updater_step(KWRITE);
  run_updater_step(-1);
  ASSERT_EQ(updater_state, updater_flash_load);
  update_load_address = 0x4FFFFF - 512;
  expect_past_maximum_memory();
}

TEST_F(HostUpdater, ThreeGigabyteBinaryIsPastMaximumMemoryAndLeavesFlashUntouched) {
  // The mill fixture's first block, then a hole up to 3 GB (a sparse file).
  const auto big = root / "harddrive" / "HUGE.BIN";
  fs_test::write_file(big, fixture("ZELKM.BIN"));
  std::filesystem::resize_file(big, 3ull << 30);
  to_file_name();
  type_text("HUGE.BIN");
  run_updater_step(KWRITE);
  ASSERT_EQ(updater_state, updater_flash_model);
  run_updater_step(-1);
  ASSERT_EQ(updater_state, updater_flash_load);
  expect_past_maximum_memory();
}

// Behind a boot loader with battery-backed memory to spare, 'B' loads into
// the battery-backed load area, marks LOADED and records image 2.
TEST_F(HostUpdater, BatteryBackedLoadWritesItsAreaAndRecordsImageTwo) {
  get_boot_info()->boot_loader_flag = 1;
  saved_bbu_end = uint32_t(update_bbu_needed_end);
  to_file_name();
  type_text("ZELKM.BIN");
  post_key('B', 0);
  run_updater_step(KWRITE);
  EXPECT_TRUE(shows("BBU SELECTED"));
  ASSERT_EQ(updater_state, updater_bbu_model);
  EXPECT_EQ(update_load_address, update_bbu_load_offset);
  run_updater_step(-1);
  ASSERT_EQ(updater_state, updater_bbu_load);
  std::memset(bbu_image + update_bbu_load_offset, 0xAB, 0x1000);
  EXPECT_THROW(run_updater_step(-1), cnc_thread_restart);
  const std::string bytes = fixture("ZELKM.BIN");
  EXPECT_EQ(std::memcmp(bbu_image + update_bbu_load_offset, bytes.data(), bytes.size()), 0);
  for (uint32_t i = update_bbu_load_offset + 1024; i < update_bbu_load_offset + 0x1000; ++i)
    ASSERT_EQ(bbu_image[i], 0) << i;  // cleared before the load, nothing written after its two blocks
  EXPECT_EQ(mark_after("LOADED"), 'L');
  const boot_info_rec* b = get_boot_info();
  EXPECT_EQ(b->active_image, 2);
  EXPECT_EQ(b->image2_load_state, update_load_initialise_reload);
  EXPECT_EQ(b->image2_source, 2);
}

// A file that cannot be opened, has no signature, no version or an unknown
// version stops with its message and starts the screen again after a key.
TEST_F(HostUpdater, FailedChecksEndInStateOneWithTheRecordUnchanged) {
  struct row {
    const char* name;
    const char* message;
  };
  const row rows[] = {
      {"MISSING.BIN", "FILE ERROR:"},
      {"NOSIG.BIN", "INVALID CNC BINARY SIGNATURE!"},
      {"NOVER.BIN", "VERSION NOT FOUND!"},
      {"ZELKQ.BIN", "UNKNOWN VERSION"},
      {"../ZELKM.BIN", "FILE NAME INVALID"},
      {"ABCDEFGHIJKLMNOPQRSTU.BIN", "FILE NAME INVALID"},  // longer than the 20-byte buffer
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fresh_control(2, 12);
    to_file_name();
    const std::vector<uint8_t> record = boot_record();
    type_text(r.name);
    post_key('X', 0);  // the key after "ERROR WITH FILE"
    run_updater_step(KWRITE);
    EXPECT_EQ(updater_state, updater_start);
    EXPECT_EQ(binary_check_result, binary_unchecked);
    EXPECT_TRUE(shows(r.message) || std::string(message_line_text).find(r.message) != std::string::npos);
    if (std::strcmp(r.message, "FILE NAME INVALID") != 0) { EXPECT_TRUE(shows("ERROR WITH FILE, PRESS ANY KEY TO RESTART")); }
    EXPECT_EQ(boot_record(), record);
    if (std::strcmp(r.name, "ZELKQ.BIN") == 0) { EXPECT_EQ(mark_after("VERSION CHECK"), 'U'); }
  }
}

TEST_F(HostUpdater, ModelTypedForTheImageThatDoesNotRunIsRecordedByItsText) {
  struct row {
    const char* typed;
    const char* recorded;
  };
  const row rows[] = {
      {"ZVM-12", "ZVM-12"},
      {"ZVM-12  ", "ZVM-12"},    // trailing blanks cut
      {"ZVM-12XX", "@0"},        // 8 characters: "@" and the model number (none)
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.typed);
    fresh_control(2, 12);
    get_boot_info()->active_image = 2;
    to_file_name();
    type_text("ZELKM.BIN");
    run_updater_step(KWRITE);
    run_updater_step(-1);
    ASSERT_EQ(updater_state, updater_flash_model);
    EXPECT_TRUE(shows("6) PLEASE ENTER MODEL OF MACHINE"));
    type_text(r.typed);
    EXPECT_THROW(run_updater_step(KWRITE), cnc_thread_restart);
    EXPECT_STREQ(get_boot_info()->image1_model, r.recorded);
    std::string shown = r.typed;
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_TRUE(shows("MODEL: " + shown));
    // Loaded while the battery-backed image ran: initialise only.
    EXPECT_EQ(get_boot_info()->image1_load_state, update_load_initialise);
  }
}

// --- without a server ---

struct Updater : ::testing::Test {
  ticker clock;
  void SetUp() override {
    fresh_control(2, 12);
    run_updater_step(-1);  // the screen
  }
  void TearDown() override { estop(false); }
};

TEST_F(Updater, ParsesHexadecimalAddressesFromTheLastCharacter) {
  struct row {
    const char* text;
    int32_t value;
  };
  const row rows[] = {{"30000", 0x30000}, {"28000", 0x28000}, {"3G000", -1}, {"", -1},
                      {" 1 0", 0x100},     {"abc", -1},         {"7FFFFFFF", 0x7FFFFFFF}, {"123456789", -1}};
  for (const row& r : rows) EXPECT_EQ(parse_hex_address(r.text), r.value) << r.text;
}

TEST_F(Updater, TypedAddressMustLieOnASector) {
  struct row {
    const char* typed;
    int16_t state_after;
    bool sector_message;
  };
  const row rows[] = {{"30000", updater_flash_model, false}, {"28000", updater_address, true},
                      {"3G000", updater_address, true}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.typed);
    updater_state = 106;
    type_text(r.typed);
    run_updater_step(-1);
    EXPECT_EQ(updater_state, r.state_after);
    EXPECT_EQ(shows("MUST BE ON SECTOR"), r.sector_message);
    fresh_control(2, 12);
    run_updater_step(-1);
  }
}

TEST_F(Updater, BatteryBackedDestinationNeedsMoreMemoryThanTheImageHas) {
  get_boot_info()->boot_loader_flag = 1;  // a boot loader: the destination is asked
  reserve_bbu_image_area();
  binary_check_result = binary_mill;      // checked before
  updater_state = updater_check;
  post_key('B', 0);
  run_updater_step(-1);
  EXPECT_TRUE(shows("5) PLEASE PICK DESTINATION"));
  EXPECT_TRUE(shows("NOT ENOUGH BBU FOR THIS SELECTION. RELEASE ESTOP AND PRESS RESET"));
  EXPECT_EQ(updater_state, updater_check);
  EXPECT_EQ(updater_step, 103);
  // 'A' with a boot loader and a single-configuration binary: flash from 0x40000.
  post_key('A', 0);
  run_updater_step(-1);
  EXPECT_TRUE(shows("FLASH SELECTED"));
  EXPECT_EQ(updater_state, updater_flash_model);
  EXPECT_EQ(update_load_address, 0x40000);
}

TEST_F(Updater, FunctionKeysTwoAndThreeActAsWriteBelowVersionEight) {
  for (int16_t key : {KFUN2, KFUN3}) {
    file_board_version_major = 7;
    updater_state = 104;
    run_updater_step(key);
    EXPECT_EQ(updater_state, updater_address) << key;
    EXPECT_TRUE(shows("6) PLEASE ENTER STARTING ADDRESS:"));
  }
  // From version 8 on F2 runs the board update to its end.
  file_board_version_major = 8;
  post_key('X', 0);
  run_updater_step(KFUN2);
  EXPECT_EQ(updater_state, updater_idle);
  EXPECT_EQ(updater_active, 0);
}

TEST_F(Updater, FloppyEnableOffShowsTheTwoLinesAndNothingElse) {
  set_parameter(parameter_slot(209), 0);
  run_updater_step(KFUN1);
  EXPECT_TRUE(shows("XXXX  NO FLOPPY INSTALLED, MAY NOT USE! XXXX"));
  EXPECT_TRUE(shows("XXXX            PRESS RESET             XXXX"));
  EXPECT_FALSE(shows("3) PLEASE CHOOSE SOURCE DEVICE"));
}

TEST_F(Updater, ReleasedEStopPausesUntilItIsPressedAgain) {
  EXPECT_TRUE(shows("2) PRESS F1 TO LOAD CONTROL BINARY"));
  estop(false);
  run_updater_step(-1);  // the step falls back; the next one draws the E-stop text
  run_updater_step(-1);
  EXPECT_TRUE(shows("-WAITING FOR ESTOP-"));
  EXPECT_EQ(updater_step, 3);
  run_updater_step(KFUN1);  // F1 is taken, the procedure waits
  EXPECT_EQ(updater_state, updater_source);
  estop(true);
  post_key('Q', 0);  // not a source: the question stays
  run_updater_step(-1);
  EXPECT_TRUE(shows("2) PRESS F1 TO LOAD CONTROL BINARY"));
  EXPECT_TRUE(shows("3) PLEASE CHOOSE SOURCE DEVICE BY ENTERING LETTER:"));
  EXPECT_EQ(updater_state, updater_source);
}

TEST_F(Updater, ErrorCountersWrapAfterAHundred) {
  for (int i = 0; i < 100; ++i) count_update_write_error();
  EXPECT_EQ(get_update_write_errors(), 100);
  count_update_write_error();
  EXPECT_EQ(get_update_write_errors(), 1);
  count_update_read_error();
  EXPECT_EQ(get_update_read_errors(), 1);
}

// --- against a scripted board ---

std::vector<fake_file_server::field> block_of(const std::string& bytes, size_t from) {
  std::vector<uint8_t> b(512, 0);
  for (size_t i = 0; i < 512 && from + i < bytes.size(); ++i) b[i] = uint8_t(bytes[from + i]);
  std::vector<fake_file_server::field> f{{mbox::data, b}};
  int32_t size = int32_t(bytes.size());
  std::vector<uint8_t> s(4);
  std::memcpy(s.data(), &size, 4);
  f.push_back({mbox::file_size, s});
  return f;
}

struct FakeBoardUpdater : ::testing::Test {
  ticker clock;
  std::string bytes = fixture("ZELKM.BIN");
  void SetUp() override { fresh_control(4, 6); }  // a type-4 board with 8.3 names
  void TearDown() override { estop(false); }
};

TEST_F(FakeBoardUpdater, TypeFourReachesTheSourceQuestionWithoutF1) {
  fake_file_server fake;
  post_key('H', 0);
  run_updater_step(-1);
  EXPECT_EQ(updater_state, updater_file_name);
  EXPECT_FALSE(shows("F2 TO UPDATE PC104"));
  EXPECT_TRUE(shows("2) PRESS F1 TO LOAD CONTROL BINARY"));
  EXPECT_EQ(file_transfer_state.destination_device, DEVICE_HARD_DRIVE);
}

TEST_F(FakeBoardUpdater, LastBlockReplyEndsTheLoadAfterTwoBlocks) {
  fake_file_server fake;
  fake.answer('1', 1, block_of(bytes, 0));
  fake.answer('2', 255, block_of(bytes, 512));
  std::memset(flash_image + 0x20000, 0xAB, 0x1000);
  EXPECT_EQ(load_binary_to_flash(1, int32_t(get_flash_end()), "ZELKM.BIN"), 0);
  EXPECT_EQ(fake.commands(), "12");
  EXPECT_EQ(std::memcmp(flash_image + 0x20000, bytes.data(), bytes.size()), 0);
  for (uint32_t i = 0x20400; i < 0x21000; ++i) ASSERT_EQ(flash_image[i], 0xAB) << i;
}

TEST_F(FakeBoardUpdater, LoadFailingMidwayLeavesTheRecordAndStartsAgain) {
  fake_file_server fake;
  post_key('H', 0);
  run_updater_step(-1);
  ASSERT_EQ(updater_state, updater_file_name);
  fake.answer('1', 1, block_of(bytes, 0));  // the check's open
  type_text("ZELKM.BIN");
  run_updater_step(KWRITE);
  ASSERT_EQ(binary_check_result, binary_mill);
  EXPECT_EQ(update_file_size, 1000);
  run_updater_step(-1);
  ASSERT_EQ(updater_state, updater_flash_load);
  const std::vector<uint8_t> record = boot_record();
  fake.answer('1', 1, block_of(bytes, 0));
  fake.answer('2', -5);  // the board fails on the second block
  post_key(KCANCEL, 0);  // after "BINARY LOAD FAILED, CYCLE POWER"
  run_updater_step(-1);
  EXPECT_TRUE(shows("BINARY LOAD FAILED, CYCLE POWER"));
  EXPECT_EQ(updater_state, updater_start);
  EXPECT_EQ(boot_record(), record);
  // The erase reached the language area: its built-in blocks are back.
  choose_language();
  ASSERT_GE(language_count, 1);
  EXPECT_STREQ(get_language_name(0), "English   ");
}

TEST_F(FakeBoardUpdater, UsbAndNetworkSourcesMountTheirDevice) {
  struct row {
    int16_t key;
    char command;
    int16_t device;
  };
  for (const row& r : {row{'U', 'p', DEVICE_USB}, row{'Z', 'p', DEVICE_USB}, row{'N', 'o', DEVICE_NET_SHARE}}) {
    fake_file_server fake;
    post_key(r.key, 0);
    EXPECT_EQ(wait_source_device_key(0), r.key);
    EXPECT_TRUE(fake.wait_taken(1));
    EXPECT_EQ(fake.commands(), std::string(1, r.command));
    EXPECT_EQ(file_transfer_state.destination_device, r.device);
  }
  post_key('Q', 0);
  EXPECT_EQ(wait_source_device_key(0), 0);
}

}  // namespace
