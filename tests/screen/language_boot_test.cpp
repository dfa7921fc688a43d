// The boot-up language screen against a scripted old file-server board: the
// '3' / '4' listing and its bounds, a device error, no files, and the room
// and area-end checks of the flash load. Also the automatic initialisation
// that resumes a software update.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../support/fake_file_server.h"
#include "../support/ticker.h"
#include "emulator/keys.h"
#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "executive/key_codes.h"
#include "executive/power_up.h"
#include "lang_support.h"
#include "pages_support.h"
#include "program/program_memory.h"
#include "screen/format.h"
#include "screen/language_boot.h"
#include "transfer/boot_info.h"
#include "transfer/file_board.h"

namespace {

std::string name_of(const char* code) {
  const char* v = get_version_text();
  return std::string{v[4], v[5], v[6], v[8], v[9]} + code + " BIN ";
}

// A 512-byte listing block with entries (12-character name, a blank and a
// 7-character size) at the given positions.
struct listing {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(512, ' ');
  listing& entry(size_t at, const std::string& name, const char* size) {
    std::memcpy(bytes.data() + at, name.data(), std::min<size_t>(12, 512 - at));
    // A size shorter than its 7 columns ends with its NUL; the rest stays blank.
    if (at + 13 < 512) std::memcpy(bytes.data() + at + 13, size, std::min({std::strlen(size) + 1, size_t(7), 512 - at - 13}));
    return *this;
  }
  listing& end(size_t at) {
    bytes[at] = '%';
    return *this;
  }
};

struct LanguageBootOldBoard : ::testing::Test {
  void SetUp() override {
    pages_test::fresh_pages();
    clear_key_queue();
    reset_abort_word.store(0);
    get_boot_info()->boot_loader_flag = 2;
    file_board_type = 1;
    file_board_version_major = 6;
  }
  fake_file_server fake;
};

TEST_F(LanguageBootOldBoard, ListingKeepsVerifiedEntries) {
  const char* v = get_version_text();
  const std::string other_version = std::string(1, v[4]) + "0000FR BIN ";
  fake.answer('3', 3, {{0, listing().entry(1, name_of("DE"), "  73884").entry(23, name_of("ru"), "  1 2").
                               entry(45, other_version, "    100").entry(67, name_of("XX"), "      5").end(90).bytes}});
  char list[241] = {};
  EXPECT_EQ(find_language_files(list), 2);
  EXPECT_EQ(std::string(list, 24), name_of("DE") + name_of("ru"));
  EXPECT_EQ(boot_file_total, 73884 + 102);
  EXPECT_EQ(fake.commands(), "3");
  EXPECT_EQ(pages_test::text_row(13).substr(60), "DEUTSCHE   VC");
  EXPECT_EQ(pages_test::text_row(15).substr(60), "FRANCAIS");  // known code, another version
  EXPECT_EQ(pages_test::text_row(21).substr(2), "VERSION ERROR");
}

// An entry whose size field would lie past the 512 bytes of its block is not
// read; the next block ('4') is scanned from its first byte.
TEST_F(LanguageBootOldBoard, ListingReadsNothingPastItsBlock) {
  fake.answer('3', 3, {{0, listing().entry(495, name_of("DE"), "   9999").bytes}});
  fake.answer('4', 4, {{0, listing().entry(0, name_of("FR"), "    100").end(30).bytes}});
  char list[241] = {};
  EXPECT_EQ(find_language_files(list), 1);
  EXPECT_EQ(std::string(list, 12), name_of("FR"));
  EXPECT_EQ(boot_file_total, 100);
  EXPECT_EQ(fake.commands(), "34");
}

TEST_F(LanguageBootOldBoard, DeviceErrorIsShownWithItsText) {
  fake.answer('3', -16);
  char list[241] = {};
  EXPECT_EQ(find_language_files(list), 0);
  EXPECT_EQ(pages_test::text_row(17).substr(2), "ERROR WITH DEVICE -16");
  EXPECT_EQ(pages_test::text_row(18).substr(2), "DISK NOT IN DRIVE");
}

TEST_F(LanguageBootOldBoard, NoFilesGoesBackToWaitingForTheDevice) {
  fake.answer('3', 3, {{0, listing().end(5).bytes}});
  fake.answer('8', 46);
  post_key('A', 0);  // any key on an old board
  loader_screen_state = 1;
  run_language_boot_pass();
  EXPECT_EQ(loader_screen_state, 2);
  EXPECT_TRUE(fake.wait_taken(3));
  EXPECT_EQ(fake.commands(), "380");
  EXPECT_EQ(pages_test::text_row(19).substr(2), "ERROR, OR NO LANGUAGES TO LOAD ON DISK. FIX");
  EXPECT_EQ(pages_test::text_row(7).substr(5, 32), "THEN PRESS ANY KEY TO CONTINUE..");
  EXPECT_EQ(pages_test::text_row(8).substr(5, 30), "(BEGINS LOAD VIA FLOPPY FV6-9)");
}

struct LanguageBootRoom : LanguageBootOldBoard {
  uint32_t sector = flash_sector_size;
  int32_t start = 0;
  std::vector<uint8_t> before;
  void SetUp() override {
    LanguageBootOldBoard::SetUp();
    start = int32_t(language_builtin_end);
    erase_flash_from(uint32_t(start));
    before.assign(flash_image, flash_image + flash_image_size);
    std::vector<uint8_t> first = read_binary(generated("test8.bin"));
    first.resize(512);
    first[10] = 'D';
    first[11] = 'E';
    std::vector<uint8_t> size(4);
    const int32_t claimed = this->claimed;
    std::memcpy(size.data(), &claimed, 4);
    fake.answer('1', 1, {{0, first}, {527, size}});
    // The file's blocks: as many more as claimed says, or more when it lies.
    for (int i = 0; i < more_blocks; ++i) fake.answer('2', 2, {{0, std::vector<uint8_t>(512, 'z')}});
    fake.answer('2', -1);
    post_key(KCANCEL, 0);
  }
  int32_t claimed = 1024;
  int more_blocks = 1;
  void load(int32_t end) {
    const std::string list = name_of("DE");
    load_language_files_to_flash(1, list.c_str(), start / int32_t(sector), end);
  }
};

// The room check counts what the load writes: a 1024-byte file takes three
// blocks, so 1535 bytes of room stop the load before anything is written.
TEST_F(LanguageBootRoom, RoomCountsEveryBlockAndTheRepeatedLast) {
  load(start + 1535);
  EXPECT_NE(pages_test::screen_text().find("NOT ALL LANGUAGES COULD BE LOADED, MEMORY IS FULL."), std::string::npos);
  EXPECT_EQ(pages_test::text_row(27).substr(2), "PRESS CANCEL TO REBOOT.");
  EXPECT_TRUE(std::equal(before.begin(), before.end(), flash_image));
}

// A file longer than its size said stops at the end of the room instead of
// going on at the start of flash: the built-in blocks stay whole and the
// pieces written are cleared.
struct LanguageBootAreaEnd : LanguageBootRoom {
  LanguageBootAreaEnd() {
    claimed = 100;
    more_blocks = 8;
  }
};
TEST_F(LanguageBootAreaEnd, LoadPositionNeverWrapsToTheStart) {
  load(start + 2047);
  EXPECT_NE(pages_test::screen_text().find("NOT ALL LANGUAGES COULD BE LOADED, MEMORY IS FULL."), std::string::npos);
  EXPECT_GE(flash_load_position, start);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), flash_image));
}

// --- the automatic initialisation after an update ---

struct AutoInitializeModel : ::testing::Test {
  ticker clock;
  void SetUp() override {
    pages_test::fresh_pages();
    clear_key_queue();
    boot_info_rec* info = get_boot_info();
    info->boot_loader_flag = 2;
    info->image1_load_state = 1;
    info->image2_load_state = 1;
    std::memset(info->image1_model, 0, sizeof info->image1_model);
    std::memset(info->image2_model, 0, sizeof info->image2_model);
    std::strcpy(model_name, "BEFORE");
  }
  static std::string model(int16_t n) {
    char out[bbu::model_name_size];
    copy_model_name(out, n);
    return out;
  }
  // A model whose name fits the 7 characters of an image's model text.
  static int16_t short_model() {
    for (int16_t n = 1; n <= model_count; ++n)
      if (model(n).size() <= 7 && find_model_name(model(n).c_str(), 0) == n) return n;
    return 0;
  }
};

TEST_F(AutoInitializeModel, NumberAfterTheAtSignNamesTheModel) {
  boot_info_rec* info = get_boot_info();
  info->active_image = 2;
  std::strcpy(info->image2_model, "@3");
  auto_initialize_model();
  EXPECT_EQ(info->image2_model[0], ' ');
  EXPECT_EQ(int32_t{info->image2_load_state}, 2);
  EXPECT_EQ(int32_t{info->image1_load_state}, 1);
  EXPECT_EQ(std::string(model_name), model(3));
}

TEST_F(AutoInitializeModel, NameIsTakenAsItIs) {
  const int16_t n = short_model();
  ASSERT_NE(n, 0);
  boot_info_rec* info = get_boot_info();
  info->active_image = 1;
  std::strcpy(info->image1_model, model(n).c_str());
  info->image1_load_state = 3;
  auto_initialize_model();
  EXPECT_EQ(int32_t{info->image1_load_state}, 0);  // only 1 advances to 2
  EXPECT_EQ(std::string(model_name), model(n));
  EXPECT_EQ(pages_test::screen_text().find("Model not found!"), std::string::npos);
}

TEST_F(AutoInitializeModel, WithoutActiveImageNothingIsInitialised) {
  get_boot_info()->active_image = 0;
  auto_initialize_model();
  EXPECT_EQ(int32_t{get_boot_info()->image1_load_state}, 0);
  EXPECT_EQ(int32_t{get_boot_info()->image2_load_state}, 0);
  EXPECT_STREQ(model_name, "BEFORE");
}

// A model number outside the table names no model.
TEST_F(AutoInitializeModel, NumberOutsideTheTableIsNotFound) {
  for (const char* text : {"@999", "@0"}) {
    boot_info_rec* info = get_boot_info();
    info->active_image = 2;
    std::strcpy(info->image2_model, text);
    auto_initialize_model();
    EXPECT_STREQ(model_name, "") << text;
    EXPECT_NE(pages_test::screen_text().find("Model not found!"), std::string::npos) << text;
  }
}

}  // namespace
