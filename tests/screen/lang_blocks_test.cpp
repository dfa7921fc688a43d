// Generated language resources, the start-up language loader and the
// registration and installation of language blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "executive/settings_access.h"
#include "executive/controller_registers.h"
#ifndef ZELK_MILL
#include "lathe/control/motor_words.h"
#endif
#include "executive/parameters.h"
#include "executive/stored_tables.h"
#include "lang_support.h"
#include "screen/lang_texts.h"
#include "screen/languages.h"
#include "screen/text_bases.h"
#include "../support/temp_dir.h"

namespace {

const uint32_t text_count = is_mill ? 6099 : 5862;
const uint32_t text_area_at = is_mill ? 24724 : 23776;

// Loads the language area from a folder of language files and registers it.
void load_and_choose(const std::string& folder, int32_t setting82 = 0) {
  std::memset(flash_image, 0xFF, flash_image_size);
  set_setting(82, setting82);
  install_test_font();
  load_languages_from(folder.c_str());
  choose_language();
}

void write_file(const std::string& name, const std::vector<uint8_t>& data) {
  std::ofstream f(name, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

std::string language_file_name(const char* code) {
  return std::string(is_mill ? "M1601" : "L0901") + code + ".BIN";
}

TEST(LangResources, EnglishBlockHeaderFieldsAndSize) {
  uint32_t size = 0;
  const uint8_t* b = find_host_resource(RES_ENGLISH_BLOCK, &size);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), 12), is_mill ? "VER M16.01EN" : "VER L09.01EN");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 16), 16), std::string("__T__English   \0", 16));
  EXPECT_EQ(be32(b + 308), text_count);
  EXPECT_EQ(be32(b + 300), 328u);
  EXPECT_EQ(be32(b + 292), text_area_at);
  EXPECT_EQ(be32(b + 304), text_area_at);
  EXPECT_EQ(be32(b + 12), text_area_at + be32(b + 296));
  EXPECT_EQ(size, be32(b + 12) + 2);  // check word after the texts
  EXPECT_EQ(be16(b + 246), 8);
  EXPECT_EQ(be16(b + 248), 14);
  EXPECT_EQ(language_block_extent(b, size, true), size);
}

TEST(LangResources, MarkerRecordsAreExact) {
  struct row {
    int32_t number;
    const char* text;
  };
  for (const row& r : {row{RES_END_MARKER, "__T__END       "}, row{RES_LIST_MARKER, "__T__FLS       "},
                       row{RES_FONT_END_MARKER, "__ZELK__FEND__ "}}) {
    uint32_t size = 0;
    const uint8_t* m = find_host_resource(r.number, &size);
    ASSERT_NE(m, nullptr) << r.number;
    ASSERT_EQ(size, 20u);
    EXPECT_EQ(std::memcmp(m, r.text, 16), 0) << r.number;  // 15 characters and a 0 byte
    EXPECT_EQ(m[18], 0x2C);
    EXPECT_EQ(m[19], 0xF3);
  }
  uint32_t size = 7;
  EXPECT_EQ(find_host_resource(4242, &size), nullptr);
  EXPECT_EQ(size, 0u);
}

TEST(LangLoader, BuiltInBlocksRegisterAndGiveTheirTexts) {
  temp_dir dir;
  load_and_choose(dir.path);
  EXPECT_EQ(language_count, 1);
  ASSERT_NE(current_language_header, nullptr);
  EXPECT_STREQ(get_language_name(0), "English   ");
  EXPECT_STREQ(get_five_hundreds_alarm_text(41), "MACRO ALARM");
  EXPECT_STREQ(get_lang_text(430), "MACRO ALARM");
  EXPECT_STREQ(get_message_text(20), "INVALID NUMBER");
  EXPECT_STREQ(get_one_hundreds_alarm_text(0), "NO ALARM");
  // The built-in list ends with a second "__T__FLS" record and a cleared sector.
  EXPECT_EQ(language_builtin_end % flash_sector_size, 0u);
  uint32_t last = language_builtin_end - 20;
  while (last > 0 && std::memcmp(flash_image + last, "__T__FLS", 8) != 0) --last;
  ASSERT_GT(last, 20u + 20u);  // not the first list marker
  for (uint32_t i = last + 20; i < language_builtin_end; ++i) ASSERT_EQ(flash_image[i], 0) << i;
  // The engraving program's slot follows the end marker in MILL; the LATHE has none.
  EXPECT_EQ(builtin_engraving_program, is_mill ? flash_image + 20 : nullptr);
}

TEST(LangLoader, TextsOutsideTheBlockOrWithoutLanguageAreEmpty) {
  temp_dir dir;
  load_and_choose(dir.path);
  for (int16_t n : {int16_t(-1), int16_t(text_count), int16_t(32767)}) EXPECT_STREQ(get_lang_text(n), "") << n;
  lang_text_base = nullptr;
  lang_text_count = 0;
  EXPECT_STREQ(get_message_text(20), "");
}

TEST(LangLoader, HostFilesRegisterInNameOrderAndWideBlocksAreSwapped) {
  temp_dir dir;
  std::filesystem::copy_file(generated("test16.bin"), dir.file(language_file_name("RU")));
  std::filesystem::copy_file(generated("test8.bin"), dir.file(language_file_name("DE")));
  load_and_choose(dir.path, 1);
  ASSERT_EQ(language_count, 3);
  EXPECT_STREQ(get_language_name(1), "Test8     ");
  EXPECT_STREQ(get_language_name(2), "Test16    ");
  EXPECT_STREQ(get_language_name(3), "");  // one past the count reads empty
  EXPECT_STREQ(get_language_name(-5), "English   ");
  // Setting 82 = 1 installs the 8-bit test language.
  EXPECT_STREQ(get_message_text(20), "T8 758");
  ASSERT_NE(select_language(2), nullptr);
  EXPECT_EQ(get_setting(82), 2);
  const char* t = get_message_text(20);
  char16_t units[4];
  std::memcpy(units, t, sizeof units);  // native order after loading
  EXPECT_EQ(units[0], 0xFFFE);
  EXPECT_EQ(units[1], 0x0422);
  EXPECT_EQ(units[2], 0x0415);
}

// Choosing another language renews the settings check word the way every
// settings writer does, which also brings an 'S' controller's copies of the
// settings up to date.
TEST(LangLoader, ChoosingALanguageRenewsTheSettingsCheckWord) {
  temp_dir dir;
  std::filesystem::copy_file(generated("test8.bin"), dir.file(language_file_name("DE")));
  load_and_choose(dir.path, 1);
  set_setting(131, 0x5A);  // AUTO DOOR, mirrored into the controller
  controller_registers.auto_door = 0;
  controller_s_version = 1;
  ASSERT_NE(select_language(0), nullptr);
  controller_s_version = 0;
  EXPECT_EQ(get_setting(82), 0);
  EXPECT_EQ(uint16_t(table_check_words[CHECK_SETTINGS]), settings_checksum());
#ifdef ZELK_MILL
  EXPECT_EQ(controller_registers.auto_door, 0x5A);
#else
  EXPECT_EQ(controller_config_image.auto_door, 0x5A);  // the LATHE's configuration registers
#endif
  set_setting(131, 0);
}

TEST(LangLoader, SettingOutsideTheSlotsInstallsTheFirstLanguage) {
  temp_dir dir;
  for (int32_t setting : {-1, 24, 25, 1000}) {
    load_and_choose(dir.path, setting);
    EXPECT_STREQ(get_message_text(20), "INVALID NUMBER") << setting;
  }
  EXPECT_EQ(select_language(7), nullptr);  // no such language: nothing changes
  EXPECT_STREQ(get_message_text(20), "INVALID NUMBER");
}

// Damaged files: each is skipped, the area after the built-in blocks holds
// only what was accepted, and the English block still works.
TEST(LangLoader, InconsistentFilesAreSkipped) {
  std::vector<uint8_t> good = read_binary(generated("test8.bin"));
  ASSERT_GT(good.size(), 1000u);
  struct damage {
    const char* what;
    void (*apply)(std::vector<uint8_t>&);
  };
  const damage cases[] = {
      {"truncated", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }},
      {"header only", [](std::vector<uint8_t>& b) { b.resize(200); }},
      {"offsets descend", [](std::vector<uint8_t>& b) { std::memset(&b[328 + 4 * 100], 0xFF, 4); }},
      {"offset past texts", [](std::vector<uint8_t>& b) { std::memset(&b[328 + 4 * 5000], 0x7F, 4); }},
      {"length too long", [](std::vector<uint8_t>& b) { std::memset(&b[12], 0x7F, 4); }},
      {"count wrong", [](std::vector<uint8_t>& b) { b[308] = 0x40; }},
      {"no marker", [](std::vector<uint8_t>& b) { b[16] = 'X'; }},
  };
  for (const damage& d : cases) {
    temp_dir dir;
    std::vector<uint8_t> bad = good;
    d.apply(bad);
    write_file(dir.file(language_file_name("DE")), bad);
    load_and_choose(dir.path);
    EXPECT_EQ(language_count, 1) << d.what;
    EXPECT_STREQ(get_message_text(20), "INVALID NUMBER") << d.what;
  }
}

TEST(LangLoader, FileLargerThanTheAreaIsSkipped) {
  temp_dir dir;
  std::vector<uint8_t> big(flash_used_size, 'x');
  write_file(dir.file(language_file_name("DE")), big);
  load_and_choose(dir.path);
  EXPECT_EQ(language_count, 1);
}

// A block placed in flash after the built-in list whose offset table is bad
// is not registered; a good one behind it still is.
TEST(LangRegistration, BadOffsetTableIsSkippedAndScanMovesOn) {
  temp_dir dir;
  load_and_choose(dir.path);
  std::vector<uint8_t> bad = read_binary(generated("test8.bin"));
  std::vector<uint8_t> good = bad;
  ASSERT_GT(convert_language_block(good.data(), uint32_t(good.size())), 0u);
  std::vector<uint8_t> b2 = good;
  // Native copy with a table entry that points back: registration refuses it.
  uint32_t back = 0;
  std::memcpy(&b2[328 + 4 * 3000], &back, 4);
  uint32_t at = language_builtin_end;
  std::memcpy(flash_image + at, b2.data(), b2.size());
  std::memcpy(flash_image + at + b2.size() + 64, good.data(), good.size());
  choose_language();
  EXPECT_EQ(language_count, 2);
  EXPECT_STREQ(get_language_name(1), "Test8     ");
  uint32_t offset;
  std::memcpy(&offset, language_slot_table[1] + lang_text_at_offset, 4);
  EXPECT_EQ(offset, at + b2.size() + 64);
}

// A block at the very end of the area whose length runs past it is refused
// without reading beyond the area.
TEST(LangRegistration, BlockRunningPastTheAreaEndIsRefused) {
  temp_dir dir;
  load_and_choose(dir.path);
  std::vector<uint8_t> b = read_binary(generated("test8.bin"));
  ASSERT_GT(convert_language_block(b.data(), uint32_t(b.size())), 0u);
  const uint32_t at = flash_used_size - 400;  // header fits, texts do not
  std::memcpy(flash_image + at, b.data(), 400);
  EXPECT_EQ(check_language_block(reinterpret_cast<const char*>(flash_image + at + 16), 0), 260);
  choose_language();
  EXPECT_EQ(language_count, 1);
  // A marker in the last bytes of the area is no block at all.
  std::memcpy(flash_image + flash_used_size - 5, "__T__", 5);
  EXPECT_EQ(check_language_block(reinterpret_cast<const char*>(flash_image + flash_used_size - 5), 0), 0);
}

TEST(LangRegistration, CheckResultsForCopyMarkerAndVersion) {
  temp_dir dir;
  load_and_choose(dir.path);
  const char* english = language_slots[0];
  EXPECT_EQ(check_language_block(english, 0), -1);  // a registered copy checks its block
  const char* end_marker = reinterpret_cast<const char*>(flash_image);
  EXPECT_EQ(check_language_block(end_marker, 0), 0);
  // Another software version in the first 10 characters: 259; after them: valid.
  // After END, the program slot (MILL) and FLS.
  uint8_t* header = flash_image + 20 + (is_mill ? engraving_slot_size : 0) + 20;
  ASSERT_EQ(std::memcmp(header + 16, "__T__English", 12), 0);
  header[9] = '2';
  EXPECT_EQ(check_language_block(reinterpret_cast<const char*>(header + 16), 0), 259);
  header[9] = '1';
  header[11] = 'X';
  EXPECT_EQ(check_language_block(reinterpret_cast<const char*>(header + 16), 0), -1);
}

TEST(LangRegistration, AtMostTwentyFiveBlocks) {
  temp_dir dir;
  load_and_choose(dir.path);
  std::vector<uint8_t> b = read_binary(generated("test8.bin"));
  ASSERT_GT(convert_language_block(b.data(), uint32_t(b.size())), 0u);
  uint32_t at = language_builtin_end;
  for (int i = 0; i < 30 && at + b.size() < flash_used_size; ++i, at += uint32_t(b.size())) std::memcpy(flash_image + at, b.data(), b.size());
  choose_language();
  EXPECT_EQ(language_count, 25);
}

TEST(LangBases, AccessorsAddTheirCategoryBase) {
  temp_dir dir;
  std::filesystem::copy_file(generated("test8.bin"), dir.file(language_file_name("DE")));
  load_and_choose(dir.path, 1);
  struct row {
    const char* (*fn)(int16_t);
    text_category cat;
  };
  const row rows[] = {{get_label_text, TC_LABEL}, {get_heading_text, TC_HEADING}, {get_status_text, TC_STATUS},
                      {get_setting_name_text, TC_SETTING_NAME}, {get_reference_table_text, TC_REFERENCE_TABLE},
                      {get_common_parameter_name_text, TC_COMMON_PARAMETER_NAME}};
  for (const row& r : rows)
    EXPECT_EQ(std::string(r.fn(2)), "T8 " + std::to_string(text_category_base(r.cat, is_mill) + 2));
#if defined(ZELK_LATHE)
  EXPECT_STREQ(get_bar_feeder_help_text(0), "T8 2972");
  EXPECT_STREQ(get_second_reserved_name_text(1), "T8 4828");
#endif
}

}  // namespace
