// Key history: recording into the battery-backed ring, the listing order,
// the listing texts, snapshots with change marks and the transfer text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "emulator/host.h"
#include "executive/bbu_layout.h"
#include "executive/key_codes.h"
#include "executive/key_history.h"
#include "executive/settings_access.h"
#include "screen/format.h"

namespace {

// Checks the key history kept in the battery-backed image: recording into a ring of 200 slots,
// reading it newest first, and turning it into text. Tests record keys, then read the ring through
// its write index or send it line by line to capture_line, which stands in for the transfer's
// writer and can refuse. The image and the captured lines outlive a test, so SetUp clears both.
// Snapshots copy the ring so that two moments can be compared slot by slot.
std::vector<std::string> sent_lines;
int refuse_from_line = -1;  // the writer refuses this line (0-based) and every later one

int16_t capture_line(const char* text) {
  // The count of accepted lines is also the number of the next line. A refused line is not stored,
  // so the count stops there and later lines are refused too.
  if (refuse_from_line >= 0 && int(sent_lines.size()) >= refuse_from_line) return -1;
  sent_lines.push_back(text);
  return 0;
}

struct KeyHistory : ::testing::Test {
  void SetUp() override {
    // Clears the ring and the write index in one go; keys from an earlier test would otherwise
    // appear in the listing.
    std::memset(bbu_image + bbu::key_history, 0, bbu::key_history_end - bbu::key_history);
    key_history_changed = 0;
    sent_lines.clear();
    refuse_from_line = -1;
  }
  // Reads the codes the way a listing does: entry 1 is the newest key, and the entry count comes
  // from ring and index together.
  std::vector<int16_t> listing() {
    std::vector<int16_t> codes;
    const int16_t* ring = key_history_ring();
    int16_t index = key_history_write_index();
    for (int n = 1; n <= key_history_entry_count(ring, index); ++n) codes.push_back(key_history_entry(ring, index, n));
    return codes;
  }
};

TEST_F(KeyHistory, EmptyHistoryListsNothing) {
  EXPECT_TRUE(listing().empty());
  EXPECT_EQ(write_key_history_text(capture_line), 0);
  EXPECT_EQ(sent_lines.size(), 2u);  // the two head lines only
}

TEST_F(KeyHistory, ListsNewestFirstNumberedFromOne) {
  record_key_history('A');
  record_key_history(KLEFT);
  record_key_history('b');
  EXPECT_EQ(listing(), (std::vector<int16_t>{'b', KLEFT, 'A'}));
  EXPECT_EQ(key_history_write_index(), 3);
  EXPECT_NE(key_history_changed, 0);
}

TEST_F(KeyHistory, TwoHundredKeysWrapTheRing) {
  for (int i = 1; i <= 200; ++i) record_key_history(int16_t(i));
  // The index is 0 after 200 keys just as it is for an empty history, so the index alone cannot
  // tell full from empty; the ring's content has to.
  EXPECT_EQ(key_history_write_index(), 0);
  EXPECT_EQ(key_history_ring()[0], 1);
  std::vector<int16_t> codes = listing();
  ASSERT_EQ(codes.size(), 200u);
  for (int n = 1; n <= 200; ++n) EXPECT_EQ(codes[n - 1], 201 - n);  // the newest from slot 199
  // Key 201 goes into slot 0 over code 1. The count stays at 200 and the oldest entry is now 2.
  record_key_history(500);
  codes = listing();
  ASSERT_EQ(codes.size(), 200u);
  EXPECT_EQ(codes.front(), 500);
  EXPECT_EQ(codes.back(), 2);
}

TEST_F(KeyHistory, DamagedIndexStartsAtSlotZero) {
  // An index of 4000 is far outside the 200 slots. Reading must treat the history as empty, and
  // the next key must go to slot 0 and set the index to 1.
  bbu_ref<int16_t>(bbu::key_history_index) = 4000;
  EXPECT_TRUE(listing().empty());
  record_key_history(KWRITE);
  EXPECT_EQ(key_history_ring()[0], KWRITE);
  EXPECT_EQ(key_history_write_index(), 1);
}

TEST_F(KeyHistory, ClearEmptiesRingAndIndex) {
  for (int i = 0; i < 10; ++i) record_key_history(KUP);
  clear_key_history();
  EXPECT_TRUE(listing().empty());
  EXPECT_EQ(key_history_write_index(), 0);
}

TEST_F(KeyHistory, ListingTexts) {
  // The refused characters sit just outside the accepted ranges: ':' follows '9', '@' comes before
  // 'A', '[' follows 'Z' and '{' follows 'z'. The refused numbers are codes without a name.
  struct {
    int16_t code;
    const char* text;  // nullptr: the buffer is left as it was
  } rows[] = {
      {'A', "(7: 'A')"},  {'Z', "(7: 'Z')"},  {' ', "(7: ' ')"},      {'9', "(7: '9')"},
      {'a', "(7: 'a')"},  {'z', "(7: 'z')"},  {KLEFT, "(7: KLEFT)"},  {1, "(7: KHOME_ALL_SCR)"},
      {206, "(7: KPOFF/KTCREC)"}, {238, "(7: KSCHPAL2)"},
      {':', nullptr},     {'@', nullptr},     {'[', nullptr},      {'{', nullptr},
      {7, nullptr},       {224, nullptr},     {230, nullptr},      {239, nullptr},
  };
  for (auto& r : rows) {
    // Filled anew for each row, so text left by a good code cannot pass for the result of a
    // refused one.
    char buffer[key_name_text_size] = "unchanged";
    int16_t wrote = format_key_name(r.code, buffer, sizeof buffer, 7);
    EXPECT_STREQ(buffer, r.text ? r.text : "unchanged") << r.code;
    EXPECT_EQ(wrote, r.text ? -1 : 0) << r.code;
  }
  // The line formatter falls back to the decimal code where format_key_name writes nothing: ':' is
  // 58.
  char line[key_name_text_size] = "previous line";
  format_key_history_line(':', line, sizeof line, 12);
  EXPECT_STREQ(line, "(12: 58)");  // not the previous entry's text again
}

TEST_F(KeyHistory, TransferText) {
  std::strcpy(build_stamp[0], "Oct 09 2006");
  std::strcpy(build_stamp[1], "10:00:00");
  // Setting 26 supplies the number in the S/N line.
  set_setting(26, 1234567);
  record_key_history('G');
  record_key_history(KWRITE);
  // 225 has no name, so its line carries the bare number; as the last key recorded it is also
  // entry 1.
  record_key_history(225);
  ASSERT_EQ(write_key_history_text(capture_line), 0);
  std::vector<std::string> expected = {
      std::string("(Key press history ") + get_version_text() + " Oct 09 2006 10:00:00)",
      "(S/N 1234567)",
      "(1: 225)",
      "(2: KWRITE)",
      "(3: 'G')",
  };
  EXPECT_EQ(sent_lines, expected);
}

TEST_F(KeyHistory, FailedLineEndsTheTransfer) {
  for (int i = 0; i < 5; ++i) record_key_history('X');
  // The two head lines and the first entry are accepted; the second entry is refused and ends the
  // transfer with -1, leaving three lines.
  refuse_from_line = 3;
  EXPECT_EQ(write_key_history_text(capture_line), -1);
  EXPECT_EQ(sent_lines.size(), 3u);
  sent_lines.clear();
  refuse_from_line = 0;
  EXPECT_EQ(write_key_history_text(capture_line), -1);
  EXPECT_TRUE(sent_lines.empty());
}

TEST_F(KeyHistory, SnapshotAndChangeMarks) {
  record_key_history('A');
  static key_history_snapshot_rec older, newer;
  snapshot_key_history(&older);
  EXPECT_EQ(older.index, 1);
  EXPECT_EQ(older.codes[0], 'A');
  record_key_history('B');
  snapshot_key_history(&newer);
  // The result is -1 for equal snapshots and 0 when they differ. Marks go into the first argument:
  // 'B' went into slot 1 after the older snapshot, so slot 1 alone of the three checked is marked.
  EXPECT_EQ(mark_key_history_changes(&newer, &newer), -1);
  EXPECT_EQ(mark_key_history_changes(&newer, &older), 0);
  EXPECT_EQ(newer.marks[0], 0);
  EXPECT_EQ(newer.marks[1], -1);
  EXPECT_EQ(newer.marks[2], 0);
  // The record's stored layout: marks from short 205, the index at short 410.
  static_assert(offsetof(key_history_snapshot_rec, marks) == 205 * 2);
  static_assert(offsetof(key_history_snapshot_rec, index) == 410 * 2);
}

TEST_F(KeyHistory, EnteringThePageRedrawsTheFirstPage) {
  key_history_page = 1;
  enter_key_history_page();
  EXPECT_EQ(key_history_page, 0);
  EXPECT_NE(key_history_changed, 0);
}

}  // namespace
