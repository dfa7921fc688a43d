// Board detection and the "FV" text against scripted boards, the boot-info
// record, the network settings block and the device manager's question.
#include <string>

#include "../support/fake_file_server.h"
#include "../support/ticker.h"
#include "emulator/memory_images.h"
#include "executive/alarm_numbers.h"
#include "executive/key_codes.h"
#include "executive/power_up.h"
#include "executive/setting_numbers.h"
#include "file_client_support.h"
#include "screen/graphics_driver.h"
#include "screen/languages.h"
#include "transfer/boot_info.h"
#include "transfer/device_manager.h"

namespace {

using FileBoard = file_client_test;

// Builds the mailbox field a 'Y' answer carries: three bytes from mbox::board_id on, in the order
// type, major, minor.
fake_file_server::field identity(uint8_t type, uint8_t major, uint8_t minor) {
  return {mbox::board_id, {type, major, minor}};
}

TEST_F(FileBoard, OldBoardAnswersItsVersionInTheReplyWord) {
  ticker clock;
  fake_file_server fake;
  // The reply 0x16 holds the version itself, major in the high four bits and minor in the low
  // four: 1 and 6 give "1.06". No 'Y' is scripted because such a board has no identity field to
  // offer.
  fake.answer('8', 0x16);
  char fv[board_version_text_size];
  format_board_version(fv);
  EXPECT_STREQ(file_board_version_text, "1.06");
  EXPECT_EQ(file_board_type, 1);
  // The FV text pads the minor to three digits, while file_board_version_text uses two, so the
  // same board reads 1.006 here and 1.06 there.
  EXPECT_STREQ(fv, "FV 1   1.006");
  EXPECT_EQ(get_boot_info()->board_type, 1);
  EXPECT_EQ(get_boot_info()->board_major, 1);
  EXPECT_EQ(get_file_server_ready(), 0);  // a board below version 7
}

TEST_F(FileBoard, FvTextByMinorVersion) {
  ticker clock;
  struct row {
    uint8_t type, major, minor;
    const char* fv;
  };
  // The major is right-aligned and the minor zero-filled, so a one-digit and a two-digit major
  // give texts of equal length.
  const row rows[] = {{2, 12, 1, "FV 2  12.001"}, {4, 9, 13, "FV 4   9.013"}, {3, 10, 250, "FV 3  10.250"}};
  for (const row& r : rows) {
    // A new server for each row starts with an empty command log, so "88Y" below counts this row's
    // commands alone.
    fake_file_server fake;
    // A reply of 46 is not taken as a version: the client sends '8' a second time and then asks
    // for the identity with 'Y'.
    fake.answer('8', 46);
    fake.answer('8', 46);
    fake.answer('Y', 89, {identity(r.type, r.major, r.minor)});
    char fv[board_version_text_size];
    EXPECT_STREQ(format_board_version(fv), r.fv);
    EXPECT_EQ(fake.commands(), "88Y");
  }
}

TEST_F(FileBoard, SilentIdentityGivesVersion214AndFvErr) {
  ticker clock;
  fake_file_server fake;
  fake.answer('8', 46);
  fake.answer('8', 46);  // then 'Y' goes unanswered
  char fv[board_version_text_size];
  EXPECT_STREQ(format_board_version(fv), "FV ERR");
  // The version still receives a value, 2.14, when no identity arrives; the type 0 is what goes
  // with "FV ERR".
  EXPECT_EQ(file_board_type, 0);
  EXPECT_EQ(file_board_version_major, 2);
  EXPECT_EQ(file_board_version_minor, 14);
}

// The host's identity at bytes 78..80 of an initialised record is taken as
// it is: nothing is asked, the network counts as ready.
TEST_F(FileBoard, CachedIdentitySendsNoQuery) {
  // Initialising clears the board fields, so the identity has to be written after it.
  init_boot_info();
  boot_info_rec* b = get_boot_info();
  b->board_type = 2;
  b->board_major = 12;
  b->board_minor = 1;
  // The fixture marks the server ready; clearing the mark lets the last check show that detection
  // set it again.
  set_file_server_ready(0);
  init_graphics(1);
  fake_file_server fake;
  detect_file_board();
  EXPECT_EQ(fake.commands(), "");
  EXPECT_EQ(file_board_type, 2);
  EXPECT_STREQ(file_board_version_text, "12.01");
  EXPECT_EQ(network_ready, 1);
  EXPECT_EQ(get_file_server_ready(), 1);
}

TEST_F(FileBoard, StaleCacheIsDroppedAndTheBoardAsked) {
  ticker clock;
  init_boot_info();
  get_boot_info()->board_type = 4;  // above 2: not trusted
  get_boot_info()->board_major = 9;
  init_graphics(1);
  fake_file_server fake;
  fake.answer('8', 46);
  fake.answer('8', 46);
  fake.answer('8', 46);
  fake.answer('Y', 89, {identity(2, 12, 1)});
  detect_file_board();
  // Detection sends one '8' more than format_board_version does on its own, hence three scripted
  // replies before 'Y'.
  EXPECT_EQ(fake.commands(), "888Y");
  // The answer replaces the stale identity in the record, and type 2 is one that a later detection
  // accepts without asking.
  EXPECT_EQ(get_boot_info()->board_type, 2);
  EXPECT_EQ(get_boot_info()->board_major, 12);
  EXPECT_EQ(get_boot_info()->board_minor, 1);
}

TEST_F(FileBoard, BiosStringEndsAfterTheVersionMark) {
  ticker clock;
  board(2, 9, 8);
  fake_file_server fake;
  fake.answer('E', 0, {fake_file_server::text(0, "BOARD R9.08 BUILD 7")});
  fake.answer('[', 91);
  read_board_bios_string();
  // The cut falls right after 9.08, the version given to board(), and " BUILD 7" is dropped.
  EXPECT_STREQ(bios_string, "BOARD R9.08");
  EXPECT_EQ(fake.commands(), "E[");
}

TEST_F(FileBoard, ProbeWithoutAnswerShowsUsbTimeout) {
  // The ticker must run: nothing answers, so the probe can end only when its deadline in ticks
  // passes.
  ticker clock;
  fake_file_server fake;
  probe_file_server();
  EXPECT_EQ(message(), "USB TIMEOUT");
  EXPECT_EQ(network_ready, 0);
}

// --- boot-info record ---

TEST(BootInfo, ZeroedRecordGetsItsInitialValues) {
  std::memset(bbu_image + bbu::boot_info, 0, bbu::boot_info_size);
  boot_info_rec* b = get_boot_info();
  // These values go into a record not yet initialised. The image fields must survive the
  // initialisation, while the board's major version must not.
  b->active_image = 2;
  b->image1_source = 3;
  std::memcpy(b->image2_model, "ZV2", 4);
  b->board_major = 12;
  EXPECT_EQ(ensure_boot_info(), 0);
  const uint8_t* r = bbu_image + bbu::boot_info;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 6), 7), "ldvars ");
  // The word is stored low byte first: 201 is 0xC9 at byte 14 and 0 at byte 15.
  EXPECT_EQ(r[14] | r[15] << 8, 201);
  EXPECT_EQ(b->init_word_a, -1);
  EXPECT_EQ(b->init_word_b, -1);
  EXPECT_EQ(b->init_int_c, 1);
  EXPECT_EQ(b->init_int_d, 0);
  EXPECT_EQ(r[82], 2);  // boot_loader_flag
  EXPECT_EQ(b->board_major, 0);
  EXPECT_EQ(b->active_image, 2);
  EXPECT_EQ(b->image1_source, 3);
  EXPECT_STREQ(b->image2_model, "ZV2");
  // An initialised record is left alone.
  b->board_major = 12;
  ensure_boot_info();
  EXPECT_EQ(b->board_major, 12);
  EXPECT_EQ(boot_info_says_resume(), 0);
  b->boot_loader_flag = 1;
  EXPECT_EQ(boot_info_says_resume(), 1);
}

TEST(BootInfo, UpdateLoadStateFollowsTheActiveImage) {
  struct row {
    int32_t active, state1, state2;
    int16_t state, pending;
  };
  // Active image 1 selects state1, 2 selects state2, and 0 or 3 gives state 0 whatever the two
  // hold. States 1 to 3 count as pending (-1); 0 and 4 do not.
  const row rows[] = {{0, 1, 2, 0, 0}, {3, 1, 2, 0, 0},  {1, 1, 2, 1, -1}, {1, 0, 2, 0, 0},
                      {2, 1, 2, 2, -1}, {2, 1, 3, 3, -1}, {2, 1, 4, 4, 0}};
  for (const row& r : rows) {
    boot_info_rec* b = get_boot_info();
    b->active_image = r.active;
    b->image1_load_state = r.state1;
    b->image2_load_state = r.state2;
    EXPECT_EQ(get_update_load_state(), r.state) << r.active << " " << r.state1 << " " << r.state2;
    EXPECT_EQ(is_update_load_pending(), r.pending) << r.active << " " << r.state1 << " " << r.state2;
  }
}

TEST(BootInfo, ModelTextRule) {
  char field[8];
  store_image_model_text(field, "ABCDEFG");
  EXPECT_STREQ(field, "ABCDEFG");
  char name[bbu::model_name_size];
  copy_model_name(name, 3);
  // Appending eight X's before cutting gives exactly eight characters whatever the length of the
  // name, one more than the field can hold beside its NUL.
  store_image_model_text(field, (std::string(name) + std::string(8, 'X')).substr(0, 8).c_str());
  EXPECT_STREQ(field, "@0");  // eight characters: no such model
  if (std::strlen(name) <= 7) {
    store_image_model_text(field, name);
    EXPECT_STREQ(field, name);
  }
}

TEST(BootInfo, ReservedAreaKeepsTheOldEnd) {
  memory_area_table.battery.last = 0x2FFFFF;
  saved_bbu_end = 0;
  reserve_bbu_image_area();
  EXPECT_EQ(get_saved_bbu_end(), 0x2FFFFFu);
  // The end moves down by 0x55557 bytes, so the reserved area runs from 0x2AAAA9 to the old end
  // 0x2FFFFF.
  EXPECT_EQ(memory_area_table.battery.last, 0x2AAAA8u);
}

// --- network settings block ---

TEST_F(FileBoard, NoBlockByTheDeadlineRaises971) {
  fake_file_server silent;
  // The tick is set before the clearing call because the wait is measured from there: at 4600 it
  // is still open, at 4601 it has run out.
  tick_count.store(1000);
  clear_network_settings_text();
  tick_count.store(1000 + 3600);
  read_network_settings_reply();
  EXPECT_FALSE(alarm_posted(ALARM_FAILED_TO_LOAD));
  EXPECT_EQ(network_ready, 0);
  tick_count.store(1000 + 3601);
  read_network_settings_reply();
  EXPECT_TRUE(alarm_posted(ALARM_FAILED_TO_LOAD));
  // Ready also becomes 1 on failure, so it means the wait is over, not that a block came; status 2
  // tells the difference.
  EXPECT_EQ(network_ready, 1);
  EXPECT_EQ(network_status, 2);
}

TEST_F(FileBoard, BlockIsCopiedAndItsModeRecorded) {
  board(2, 12, 1);
  setting(SETTING_NETWORK_TYPE, 1);
  // The fields have fixed widths and no separators: 'N', user 8, password 8, path 20, two
  // addresses of 15, server 8, mode 1. That is why the "d" of "password" falls into the path.
  const char block[] = "Nusername1passwordpath/of/the/share/x10.0.0.1       255.255.255.0  srvname1S";
  std::memcpy(file_device_mailbox, block, sizeof block - 1);
  clear_network_settings_text();
  read_network_settings_reply();
  EXPECT_EQ(network_ready, 1);
  EXPECT_EQ(network_status, 3);  // mode 'S'
  EXPECT_STREQ(network_user_name, "username");
  EXPECT_STREQ(network_password, "1passwor");
  EXPECT_STREQ(network_share_path, "dpath/of/the/share");  // 18 of the 20 characters
  EXPECT_STREQ(network_server_name, "srvname1");
  EXPECT_EQ(get_setting(SETTING_NETWORK_TYPE), 4);  // a version-12 board runs the network
  // Receiving the block changed a setting, so the stored check word must match the new checksum.
  EXPECT_EQ(table_check_words[CHECK_SETTINGS], int16_t(settings_checksum()));
}

TEST_F(FileBoard, NetworkTypeGoesToTheModeByte) {
  // Types 0 to 3 map to '1' to '4', and 4 shares '4' with 3. Outside that range the byte is left
  // as it was, which the 'z' written beforehand reveals.
  const std::pair<int32_t, uint8_t> rows[] = {{0, '1'}, {1, '2'}, {2, '3'}, {3, '4'}, {4, '4'}, {5, 'z'}, {-1, 'z'}};
  for (auto [type, mode] : rows) {
    file_device_mailbox[mbox::net_mode] = 'z';
    setting(SETTING_NETWORK_TYPE, type);
    put_network_type_in_mailbox();
    EXPECT_EQ(file_device_mailbox[mbox::net_mode], mode) << type;
  }
}

TEST_F(FileBoard, SettingsGoBackAsTheBlock) {
  setting(SETTING_NETWORK_TYPE, 2);
  clear_network_settings_text();
  std::strcpy(network_user_name, "operator");
  std::strcpy(network_server_name, "srv");
  send_network_settings();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(file_device_mailbox + mbox::net_user), 8), "operator");
  // The explicit length 4 brings the NUL after "srv" into the comparison.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(file_device_mailbox + mbox::net_server), 4), std::string("srv\0", 4));
  EXPECT_EQ(file_device_mailbox[mbox::net_mode], '3');
  EXPECT_EQ(mailbox_command(), 'N');
}

TEST_F(FileBoard, PrintLineEndsWithLfCr) {
  send_print_line("OK");  // no board: the last character stays in the mailbox
  // Each character passes through this same byte, so only the closing CR can still be seen.
  EXPECT_EQ(file_device_mailbox[mbox::file_size], '\r');
  EXPECT_EQ(mailbox_command(), 'T');
}

TEST(BootInfo, LastLanguageIndexIsTheCountLessOne) {
  // The count is a global that other tests share, so it is put back at the end.
  const int16_t kept = language_count;
  language_count = 3;
  EXPECT_EQ(get_last_language_index(), 2);
  language_count = kept;
}

// --- the device manager's question ---

TEST_F(FileBoard, QuestionAnswersByKind) {
  struct row {
    int16_t kind;
    std::vector<int16_t> keys;
    int16_t result;
    const char* message;
  };
  // Kinds 0 and 2 turn the key into 0 or -1, whereas kind 1 hands back the key itself. A null
  // message means the text is not checked.
  const row rows[] = {
      {0, {'Y'}, 0, ""},
      {0, {'N'}, -1, "FUNCTION ABORT"},
      {2, {'Y'}, 0, ""},
      {2, {'X'}, -1, "FUNCTION ABORT"},
      {1, {'X', 'Q', 'A'}, 'A', nullptr},  // other keys are ignored
      {1, {KCANCEL}, KCANCEL, nullptr},
      {1, {KRESET}, KRESET, nullptr},
  };
  for (const row& r : rows) {
    // The old message, the queued keys and the typed name are all in place before the call: the
    // question reads its answer from the queue, and must leave the input line empty.
    show_message("BEFORE", 0);
    for (int16_t k : r.keys) post_key(k, 0);
    type_name("TYPED");
    EXPECT_EQ(confirm_file_overwrite("O00010", r.kind), r.result) << r.kind;
    if (r.message) {
      EXPECT_EQ(message(), r.message) << r.kind;
    }
    EXPECT_EQ(input_line_length, 0);
  }
}

}  // namespace
