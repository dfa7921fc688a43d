// The language file services: the right-aligned size field, the device error
// texts, the language code table, the version in a file name, the end of the
// language list, the load position behind the built-in blocks, the reply
// helpers, the restart code of the file-server board and the two uncalled
// routines of the language area.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../executive/exec_core_fixture.h"
#include "emulator/file_server.h"
#include "emulator/host.h"
#include "executive/display_keys.h"
#include "executive/key_codes.h"
#include "emulator/memory_images.h"
#include "emulator/resources.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/language_loader.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"

namespace {

// Each blank counts as a digit 0 wherever it stands, so "  1 2" reads as 00102 = 102 and an
// all-blank field is 0. The result -1 means refused: an empty text, a letter, a sign, or a value
// above the int32_t maximum.
TEST(LanguageServices, RightAlignedNumberCountsBlanksAsZeroDigits) {
  struct row {
    const char* text;
    int32_t value;
  };
  // The last row is about overflow: a 1 followed by ten blanks reads as 10000000000, which does
  // not fit, though only one digit was typed.
  for (const row& r : {row{"  1 2", 102}, row{"  73884", 73884}, row{"1234", 1234}, row{"   ", 0},
                       row{" 12A", -1}, row{"1 2X", -1}, row{"-5", -1}, row{"", -1},
                       row{"2147483647", 2147483647}, row{"2147483648", -1}, row{"99999999999", -1},
                       row{"1          ", -1}}) {
    EXPECT_EQ(parse_right_aligned_number(r.text), r.value) << '"' << r.text << '"';
  }
}

TEST(LanguageServices, DeviceErrorTextsByLowByte) {
  struct row {
    int16_t code;
    const char* text;
  };
  // Only the low byte, taken as signed, picks the text: 0x7FF0 has the low byte 0xF0 = -16 and so
  // gets the text of -16. Codes without a text of their own, such as -1 and -99, share the
  // undefined error.
  for (const row& r : {row{-25, "TRYING TO ACCESS SERVER FOR LANGUAGES"}, row{-23, "FLOPPY ABORT"},
                       row{-22, "DISK NOT IN DRIVE"}, row{-16, "DISK NOT IN DRIVE"}, row{-15, "DISK WRITE PROTECTED"},
                       row{-7, "FILE NOT FOUND, MAYBE CASE SENSITIVE"}, row{-6, "DISK NOT READABLE"},
                       row{-99, "UNDEFINED FLOPPY ERROR"}, row{-1, "UNDEFINED FLOPPY ERROR"},
                       row{int16_t(0x7FF0), "DISK NOT IN DRIVE"}}) {
    EXPECT_STREQ(get_device_error_text(r.code), r.text) << r.code;
  }
}

TEST(LanguageServices, TwentyCodesInEitherCaseAndNothingElse) {
  const char* codes[] = {"CS", "DE", "EN", "ES", "FR", "IT", "JP", "KO", "NL", "PL",
                         "PT", "RO", "RU", "SV", "TR", "ZH", "BG", "HR", "SR", "SK"};
  const char* names[] = {"CZECH     ", "DEUTSCHE  ", "ENGLISH   ", "ESPANOL   ", "FRANCAIS  ",
                         "ITALIANO  ", "JAPANESE  ", "KOREAN    ", "DUTCH     ", "POLISH    ",
                         "PORTUGUES ", "ROMANIAN  ", "RUSSIAN   ", "SWEDISH   ", "TURKISH   ",
                         "CHINESE   ", "BULGARIAN ", "CROATIAN  ", "SERBIAN   ", "SLOVAK    "};
  // The table must stay packed at 15 bytes a row; a wider field or padding would break this.
  static_assert(sizeof language_code_table == 20 * 15);
  for (int i = 0; i < 20; ++i) {
    const char* c = codes[i];
    EXPECT_EQ(std::string(language_code_table[i].code), c);
    // Names are padded with blanks to ten characters, so the length is given instead of relying on
    // a terminator.
    EXPECT_EQ(std::string(language_code_table[i].name, 10), names[i]);
    EXPECT_EQ(language_code_table[i].zero[0] | language_code_table[i].zero[1], 0);
    EXPECT_EQ(find_language_code(c[0], c[1], 0), 1) << c;
    // Adding 32 turns an ASCII capital into its small letter, 'D' (68) into 'd' (100). The line
    // after mixes the cases.
    EXPECT_EQ(find_language_code(char(c[0] + 32), char(c[1] + 32), 0), 1) << c;
    EXPECT_EQ(find_language_code(c[0], char(c[1] + 32), 0), 1) << c;
  }
  // "EE" and "E1" begin like EN and ES, so a match on the first letter alone would fail here.
  for (const char* other : {"XX", "EE", "GB", "  ", "E1"}) EXPECT_EQ(find_language_code(other[0], other[1], 0), 0) << other;
}

TEST(LanguageServices, FileVersionIsCharactersOneToFour) {
  const char* v = get_version_text();  // "VER M16.01X"
  // With the version text shown above, the indexes skip the dot at 7 and give "M1601DE.BIN ".
  const std::string good = std::string(1, v[4]) + v[5] + v[6] + v[8] + v[9] + "DE.BIN ";
  struct row {
    std::string name;
    int16_t result;
  };
  // The second row changes character 0 and still passes, because only characters 1 to 4 are
  // compared. The failing rows need a version that is not 0000 and does not end in 9.
  for (const row& r : {row{good, 1}, row{"X" + good.substr(1), 1}, row{std::string(1, v[4]) + "0000DE.BIN ", 0},
                       row{std::string(1, v[4]) + v[5] + v[6] + v[8] + "9DE.BIN ", 0}, row{"FILE NOT FOUND", 0}}) {
    EXPECT_EQ(check_file_version(r.name.c_str(), 0), r.result) << r.name;
  }
}

TEST(LanguageServices, ListEndIsTwentyBytesAfterTheLastMarker) {
  uint8_t area[400];
  std::memset(area, 0, sizeof area);
  EXPECT_EQ(find_language_list_end(area, area + sizeof area), nullptr);
  std::memcpy(area + 10, "__T__FLS       ", 15);
  EXPECT_EQ(find_language_list_end(area, area + sizeof area), area + 30);
  std::memcpy(area + 200, "__T__FLS       ", 15);
  // With two markers the later one wins: 200 + 20 = 220, not 30.
  EXPECT_EQ(find_language_list_end(area, area + sizeof area), area + 220);
  std::memcpy(area + 300, "__T__DE", 7);  // a language marker is no list marker
  EXPECT_EQ(find_language_list_end(area, area + sizeof area), area + 220);
  // A marker cut by the end of the range does not count.
  std::memcpy(area + 392, "__T__FLS", 8);
  // The eight marker bytes fill 392 to 399 and the end is exclusive, so an end of 399 cuts off the
  // S and the marker at 200 still counts.
  EXPECT_EQ(find_language_list_end(area, area + 399), area + 220);
  // Now the marker is whole, without its trailing blanks. The result 392 + 20 = 412 is not limited
  // to the end of the range.
  EXPECT_EQ(find_language_list_end(area, area + 400), area + 412);
}

// The loaders' load positions lie at or beyond the end of the built-in
// blocks: erasing there never cuts one.
TEST(LanguageServices, LoadPositionsLieBehindTheBuiltInBlocks) {
  exec_core_test::install_english();
  ASSERT_GT(language_builtin_end, 0u);
  EXPECT_EQ(language_load_position(0), int32_t(language_builtin_end));
  EXPECT_GE(language_load_position(1), int32_t(language_builtin_end));
  // Position 1 must also start on a sector boundary, since flash is erased in whole sectors.
  EXPECT_EQ(language_load_position(1) % int32_t(flash_sector_size), 0);
  // English is whole and registered after an erase from either position.
  erase_flash_from(uint32_t(language_load_position(0)));
  // The language list is built anew after the erase; a count of 1 shows that the built-in block
  // survived.
  choose_language();
  EXPECT_EQ(language_count, 1);
  EXPECT_STREQ(get_message_text(20), "INVALID NUMBER");
}

TEST(LanguageServices, ReplyHelpersAndTheUncalledAreaRoutines) {
  std::memset(file_device_mailbox, 'k', 512);
  copy_mailbox_text();
  EXPECT_EQ(std::string(token_text_buffer, 512), std::string(512, 'k'));
  for (int16_t code : {int16_t(2), int16_t(-7), int16_t(255)}) {
    set_reply_code(code);
    // Set to busy before each take, so that a 0 afterwards can only come from take_file_reply.
    disk_busy = -1;
    EXPECT_EQ(take_file_reply(), code);
    EXPECT_EQ(file_server_reply_code.load(), 0);
    // Taking a reply clears the code every time, but 255 leaves the disk marked busy.
    EXPECT_EQ(disk_busy, code == 255 ? -1 : 0) << code;
  }
  // The flash image is shared with other tests, so the byte is saved here and put back below.
  const uint8_t kept = flash_image[5];
  EXPECT_EQ(put_language_area_byte(5, 0x5A), 0x5A);
  EXPECT_EQ(flash_image[5], 0x5A);
  flash_image[5] = kept;
  EXPECT_EQ(put_language_area_byte(-1, 1), -1);
  // One past the flash end is refused like a negative position, with -1 instead of the written
  // byte.
  EXPECT_EQ(put_language_area_byte(int32_t(get_flash_end()) + 1, 1), -1);
  language_area_flag = 1;
  language_area_flag2 = 7;
  EXPECT_EQ(query_language_area_flag(), 1);
  // The query leaves the second flag alone while the first is set, and clears it once the first is
  // 0.
  EXPECT_EQ(language_area_flag2, 7);
  language_area_flag = 0;
  EXPECT_EQ(query_language_area_flag(), 0);
  EXPECT_EQ(language_area_flag2, 0);
  set_flash_load_position(4096);
  EXPECT_EQ(get_flash_load_position(), 4096);
  set_flash_bank_base(0x20000);
  EXPECT_EQ(flash_bank_base, 0x20000);
}

TEST(LanguageServices, BootDeviceCodeTellsNewBoardsOfTheRestart) {
  struct row {
    uint8_t major;
    uint8_t command;
  };
  // Both versions are returned unchanged, but only 12 also leaves the command 'x' in the mailbox;
  // 6 leaves it at 0.
  for (const row& r : {row{6, 0}, row{12, 'x'}}) {
    set_mailbox_command(0);
    file_board_version_major = r.major;
    EXPECT_EQ(get_boot_device_code(), r.major);
    EXPECT_EQ(mailbox_command(), r.command) << int(r.major);
  }
  set_mailbox_command(0);
}

}  // namespace

namespace {

// The RESTART display key tells the file-server board of the restart before
// the control's thread ends.
TEST(LanguageServices, RestartKeyAsksTheBootDeviceCode) {
  set_mailbox_command(0);
  // The version matters: with 6, as in the test before, no command would be written.
  file_board_version_major = 12;
  // The key handler leaves by an exception, so the command has to be in the mailbox before the
  // throw.
  EXPECT_THROW(handle_display_key(KRESTART), cnc_thread_restart);
  EXPECT_EQ(mailbox_command(), 'x');
  set_mailbox_command(0);
}

}  // namespace
