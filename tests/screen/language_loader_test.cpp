// The language file loader's list on a test listing: the keys of the list,
// the rows shown around the cursor, the room check of F1, and RESET and
// CANCEL leaving without a message.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "emulator/keys.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "pages_support.h"
#include "screen/language_loader.h"
#include "transfer/boot_info.h"
#include "transfer/device_manager.h"

namespace {

// The loader is driven one pass at a time. Its state, cursor and list are globals that outlive a
// test, so each test starts the loader anew and then sets the state it wants to examine.
struct LanguageLoaderList : ::testing::Test {
  void SetUp() override {
    pages_test::fresh_pages();
    // A key left over from an earlier test could otherwise end a message wait.
    clear_key_queue();
    get_boot_info()->boot_loader_flag = 2;
  }
  // A listing of n files of 100 bytes each, all selected, shown in state 5.
  static void listing(int16_t n) {
    // The start comes first and the list is filled in by hand afterwards, so no device has to be
    // read.
    start_language_file_loader(DEVICE_USB, &device_lists[DEVICE_USB]);
    run_language_file_loader(0);  // state 2: the window (the E-stop is off)
    for (int16_t i = 0; i < n; ++i) {
      char name[13];
      std::snprintf(name, sizeof name, "M1601%02d.BIN", i + 1);
      // Eleven characters and the NUL fill the 12-byte slot exactly; slots follow each other
      // without a gap.
      std::memcpy(file_loader_names + 12 * i, name, 12);
      file_loader_sizes[i] = 100;
      file_loader_selected[i] = 1;
    }
    file_loader_count = n;
    file_loader_cursor = 0;
    // State 7 shows the list again: its pass adds up the selected sizes and goes on to state 5,
    // where keys are taken.
    file_loader_state = 7;
    run_language_file_loader(0);
  }
};

TEST_F(LanguageLoaderList, UpAndDownWrapAndHomeEndJump) {
  listing(5);
  ASSERT_EQ(file_loader_state, 5);
  struct row {
    int16_t key;
    int16_t cursor;
  };
  // The rows build on each other, since the cursor carries over: with five files, up from 0 gives
  // 4 and down from 4 gives 0.
  for (const row& r : {row{KUP, 4}, row{KDOWN, 0}, row{KDOWN, 1}, row{KEND, 4}, row{KDOWN, 0}, row{KHOME, 0},
                       row{KUP, 4}}) {
    run_language_file_loader(r.key);
    EXPECT_EQ(file_loader_state, 7);
    EXPECT_EQ(file_loader_cursor, r.cursor) << r.key;
    // Without this key-less pass the loader would still be in state 7 when the next key comes.
    run_language_file_loader(0);
  }
}

TEST_F(LanguageLoaderList, CursorTwelveShowsFilesThreeToTwelve) {
  listing(14);
  struct row {
    int16_t cursor;
    int16_t first;
  };
  // Ten rows are visible, so the first row is the cursor less 9, but not below 0: cursor 13 gives
  // 4, cursor 9 gives 0.
  for (const row& r : {row{11, 2}, row{9, 0}, row{10, 1}, row{13, 4}}) {
    file_loader_cursor = r.cursor;
    file_loader_state = 7;
    run_language_file_loader(0);
    EXPECT_EQ(file_loader_first_row, r.first) << r.cursor;  // cursor 11 is the twelfth file
  }
}

TEST_F(LanguageLoaderList, WriteTogglesAndFunctionOneNeedsMoreRoomThanNeeded) {
  listing(3);
  EXPECT_EQ(file_loader_needed, 300);
  run_language_file_loader(KWRITE);
  run_language_file_loader(0);
  EXPECT_EQ(file_loader_selected[0], 0);
  EXPECT_EQ(file_loader_needed, 200);
  struct row {
    int32_t available;
    int16_t next;
  };
  // Room must exceed the 200 bytes needed: an exact fit of 200 returns to the list, 201 goes on to
  // state 8.
  for (const row& r : {row{200, 7}, row{199, 7}, row{201, 8}}) {
    file_loader_state = 5;
    file_loader_available = r.available;
    run_language_file_loader(KFUN1);
    EXPECT_EQ(file_loader_state, r.next) << r.available;
  }
}

TEST_F(LanguageLoaderList, ResetAndCancelLeaveWithoutMessage) {
  struct row {
    int16_t state;
    int16_t key;
  };
  for (const row& r : {row{4, KRESET}, row{5, KRESET}, row{5, KCANCEL}, row{9, KRESET}}) {
    // Each round ends the loader, so the list is set up again.
    listing(2);
    file_loader_state = r.state;
    EXPECT_EQ(run_language_file_loader(r.key), -1) << r.state;
    EXPECT_EQ(file_loader_state, 0);
    EXPECT_EQ(file_loader_message, -1);
    EXPECT_EQ(run_language_file_loader(0), 0) << r.state;  // no key is waited for
    EXPECT_EQ(file_loader_state, 1);
    EXPECT_EQ(run_language_file_loader(0), 0);
  }
}

TEST_F(LanguageLoaderList, WithoutEmergencyStopItAsksForIt) {
  start_language_file_loader(DEVICE_USB, &device_lists[DEVICE_USB]);
  run_language_file_loader(0);
  EXPECT_EQ(file_loader_state, 3);
  run_language_file_loader(0);
  EXPECT_EQ(file_loader_state, 4);
  EXPECT_NE(pages_test::screen_text().find("Activate E-Stop to continue or RESET to abort"), std::string::npos);
  run_language_file_loader(0);
  EXPECT_EQ(file_loader_state, 4);
}

TEST_F(LanguageLoaderList, ProgramMemoryIsNoLanguageDevice) {
  start_language_file_loader(DEVICE_MEMORY, &device_lists[DEVICE_MEMORY]);
  file_loader_state = 6;
  run_language_file_loader(0);
  EXPECT_EQ(file_loader_state, 0);
  EXPECT_EQ(file_loader_message, 1);
  // Message 1, unlike -1, is shown until a key comes, so the key is queued before the pass.
  post_key('A', 0);
  EXPECT_EQ(run_language_file_loader(0), 0);
}

}  // namespace
