// The PALLET SCHEDULE TABLE page driven through the screen pass and its key
// filter: the plain page's keys and refusals, the status menu, the pool
// page's shelf assignment, fetch and put-away keys and its help while the
// pool works, the shelf offsets table, the pictures' pallet numbers, the
// snapshot timing, and the older full-screen page and schedule prompts.
#include <gtest/gtest.h>

#include <string>

#include "../screen/pages_support.h"
#include "emulator/run_stats.h"
#include "emulator/script_programs.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/check_words.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/power_up.h"
#include "executive/stored_tables.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/units.h"
#include "interpreter/motion_queue.h"
#include "diagnostics/online_monitor.h"
#include "pallet/pallet_changer.h"
#include "pallet/schedule_pages.h"
#include "program/directory.h"
#include "program/program_memory.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

// Every parameter that plain() and with_pool() write is listed here, and SetUp and TearDown save
// and restore by the same index. A test that changes another machine parameter has to add it to
// this list, or the value leaks into later tests.
constexpr int16_t parameters[] = {PAR_PALLET_CHANGER_TYPE, PAR_NUMBER_OF_PALLETS, PAR_PAL_POOL_PALLETS,
                                  PAR_PALLET_CHANGER_AXIS, PAR_POOL_SLIDE_AXIS,   PAR_POOL_ROTATION_AXIS,
                                  PAR_POOL_VERTICAL_AXIS};

// Each test starts on the plain page of a changer with two pallets and no pool, and tests that
// need the pool page call with_pool() themselves. Pallets count from 1 on the screen and in
// pallet_at_location, but the order, status and program arrays are indexed from 0, so pallet 2 is
// entry 1.
struct SchedulePage : ::testing::Test {
  int32_t saved[std::size(parameters)] = {};
  int32_t saved_switches[10] = {};
  int32_t saved_ratios[2] = {}, saved_dimensioning = 0;

  void SetUp() override {
    // The saves come before plain(3, 2) below, which already overwrites three of these parameters.
    for (size_t i = 0; i < std::size(parameters); ++i) saved[i] = get_parameter_by_number(parameters[i]);
    for (int16_t a = 0; a < 10; ++a) saved_switches[a] = axis_switches(a);
    saved_ratios[0] = get_axis_parameter(KIND_RATIO, 6);
    saved_ratios[1] = get_axis_parameter(KIND_RATIO, 7);
    saved_dimensioning = get_setting(SETTING_DIMENSIONING);
    pages_test::fresh_pages();
    clear_program_memory();
    // The directory's check word holds the complement of its CRC, so it has to be worked out again
    // after the program memory is cleared. A test that loads a program does the same.
    directory_check_word = int16_t(~program_directory_crc());
    reset_alarm_words();
    reset_schedule_page_words();
    reset_shelf_table_words();
    reset_legacy_schedule_words();
    reset_pool_loader_words();
    reset_pool_services_words();
    debug_display_mode = 0;
    pallet_sequence_busy = 0;
    pallet_prompt_code = 0;
    plain(3, 2);
    for (auto& z : axis_zeroed) z.store(-1);
    current_display = DISPLAY_COMMANDS;
    current_sub_display = 15;
    current_page = previous_page = PAGE_PALLET_SCHEDULE;
    clear_input_line();
    message_line_text[0] = 0;
  }
  void TearDown() override {
    // Parameters, switches, ratios and the dimensioning setting go back first, because the unit
    // scales and the location table below are rebuilt from them.
    for (size_t i = 0; i < std::size(parameters); ++i) set_parameter_by_number(parameters[i], saved[i]);
    for (int16_t a = 0; a < 10; ++a) set_axis_parameter(KIND_SWITCHES, a, saved_switches[a]);
    set_axis_parameter(KIND_RATIO, 6, saved_ratios[0]);
    set_axis_parameter(KIND_RATIO, 7, saved_ratios[1]);
    set_setting(SETTING_DIMENSIONING, saved_dimensioning);
    compute_axis_unit_scales();
    init_pallet_location_table();
    clear_pallet_tables();
    reset_pool_loader_words();
    clear_input_line();
    debug_display_mode = 0;
    pallet_sequence_busy = 0;
  }

  // A changer without a pool: type and pallets.
  static void plain(int16_t type, int16_t pallets) {
    // The parameters are written before the location table is built, since the table follows from
    // them. A pool of 0 pallets is what selects the page without shelves.
    set_parameter_by_number(PAR_PALLET_CHANGER_TYPE, type);
    set_parameter_by_number(PAR_NUMBER_OF_PALLETS, pallets);
    set_parameter_by_number(PAR_PAL_POOL_PALLETS, 0);
    init_pallet_location_table();
    clear_pallet_tables();
    current_pallet = 1;
  }
  // A lift-frame changer with a pool of `pool` pallets, every location empty.
  static void with_pool(int16_t pool) {
    // The location table ends up three entries longer than the pool: 6 pool pallets give nine
    // locations, 0 to 8, shown as A to I. The last three are the frame, the machine and the
    // lifter, in that order.
    set_parameter_by_number(PAR_PALLET_CHANGER_TYPE, 4);
    set_parameter_by_number(PAR_NUMBER_OF_PALLETS, 2);
    set_parameter_by_number(PAR_PAL_POOL_PALLETS, pool);
    set_parameter_by_number(PAR_PALLET_CHANGER_AXIS, 3);
    set_parameter_by_number(PAR_POOL_SLIDE_AXIS, 6);
    set_parameter_by_number(PAR_POOL_ROTATION_AXIS, 7);
    set_parameter_by_number(PAR_POOL_VERTICAL_AXIS, 0);
    // An inch slide (a linear axis) and a rotation in degrees.
    set_setting(SETTING_DIMENSIONING, 0);
    set_axis_parameter(KIND_SWITCHES, 6, SW_LINEAR_DISPL);
    set_axis_parameter(KIND_SWITCHES, 7, 0);
    set_axis_parameter(KIND_RATIO, 6, 1000);
    set_axis_parameter(KIND_RATIO, 7, 1000);
    // The scales depend on the switches, ratios and dimensioning set just above, so this call has
    // to follow them.
    compute_axis_unit_scales();
    init_pallet_location_table();
    clear_pallet_tables();
    // A 0 in a location means that no pallet stands there. With the machine's location emptied
    // too, current_pallet must also be 0 for the two to agree.
    for (int16_t k = 0; k < pallet_location_limit; ++k) pallet_at_location[k] = 0;
    current_pallet = 0;
    reset_schedule_page_cursor();
  }

  // One screen pass some ticks later.
  static void pass(int32_t ticks = 6) {
    // The default of 6 ticks is just over the 5 tick minimum between snapshots, so each default
    // pass is able to take a new one.
    tick_count.store(tick_count.load() + ticks);
    run_screen_pass();
  }
  // A key through the page's filter, acted on at the next drawing and shown at the one after.
  static void press(int16_t key) {
    // A return of 0 means that the filter has consumed the key. The first pass carries out the
    // edit and the second draws its result, so a test that looked at the screen after one pass
    // could still see the old text.
    EXPECT_EQ(filter_pallet_schedule_key(key), 0) << key;
    pass();
    pass();
  }
  static void type(const char* text) {
    // The line is emptied first, so each call replaces what was typed before: "3" followed by "0"
    // leaves "0" and not "30".
    clear_input_line();
    for (const char* p = text; *p; ++p) input_line[input_line_length++] = *p;
  }
  static std::string screen() { return pages_test::screen_text(); }
  static std::string message() { return message_line_text; }
  static bool shows(const char* text) { return screen().find(text) != std::string::npos; }
};

// --- the plain page ---

TEST_F(SchedulePage, CursorRowsWrapAndATypedRowIsChecked) {
  pass();
  // Row 0 is the heading and rows 1 and 2 are the pallets, so UP from 0 wraps to 2 and DOWN from 2
  // wraps to 0.
  schedule_cursor_row = 0;
  press(KUP);
  EXPECT_EQ(schedule_cursor_row, 2);  // the last pallet
  press(KDOWN);
  EXPECT_EQ(schedule_cursor_row, 0);  // the heading row
  schedule_cursor_row = 1;
  // Row 3 is beyond the two pallets. The refusal leaves both the cursor and the typed text as they
  // were, while an accepted row such as 0 moves the cursor and empties the line.
  type("3");
  press(KDOWN);
  EXPECT_EQ(message(), "INVALID NUMBER");
  EXPECT_EQ(schedule_cursor_row, 1);
  EXPECT_EQ(input_line_length, 1);
  type("0");
  press(KDOWN);
  EXPECT_EQ(schedule_cursor_row, 0);
  EXPECT_EQ(input_line_length, 0);
}

TEST_F(SchedulePage, ThePalletOnTheMachineCannotBeScheduled) {
  schedule_cursor_row = 1;  // pallet 1, on the machine
  schedule_cursor_column = 1;
  type("1");
  press(KWRITE);
  EXPECT_EQ(message(), "CANNOT SCHEDULE");
  EXPECT_EQ(pallet_order[0], 0);
  // The pallet on the machine shows a star where the others show their order number.
  EXPECT_TRUE(shows("1       *   UNSCHEDULED"));
  // Pallet 2 takes the order; writing the same order again leaves the input line.
  schedule_cursor_row = 2;
  type("1");
  press(KWRITE);
  EXPECT_EQ(pallet_order[1], 1);
  EXPECT_EQ(pallet_status[1], PALLET_STATUS_SCHEDULED);
  EXPECT_EQ(input_line_length, 0);
  type("1");
  press(KWRITE);
  EXPECT_EQ(input_line_length, 1);
  EXPECT_TRUE(shows("2       1   SCHEDULED"));
}

TEST_F(SchedulePage, AProgramAbove32767IsShownInFullWithItsComment) {
  std::string error;
  ASSERT_EQ(load_program_file(ZELK_SOURCE_DIR "/tests/fixtures/programs/pallet_schedule_comment.nc", &error), 0)
      << error;
  // Loading the fixture changed the directory, so its check word has to be renewed before the page
  // looks the program up.
  directory_check_word = int16_t(~program_directory_crc());
  schedule_cursor_row = 2;
  schedule_cursor_column = 4;
  type("O40000");
  press(KWRITE);
  // 40000 does not fit a signed 16-bit number, where it would turn into -25536, so the program
  // number has to stay 32 bits wide from the typed text to the table.
  EXPECT_EQ(pallet_program[1], 40000);
  EXPECT_TRUE(shows(" O40000 (SECOND PALLET FIXTURE)"));
  // A comment too long for its cell is cut to it.
  char comment[48];
  // The limit of 10 counts visible characters without the terminator: "(SECOND PA" is exactly 10
  // long, so the buffer needs at least 11 bytes.
  find_pallet_comment(40000, comment, 10);
  EXPECT_STREQ(comment, "(SECOND PA");
}

TEST_F(SchedulePage, TheStatusMenuKeepsStatusesAndOrdersTogether) {
  schedule_cursor_row = 2;
  schedule_cursor_column = 2;
  press(KFUN1);
  ASSERT_EQ(schedule_menu_state, 1);
  // The menu opens with its cursor on the pallet's status, 0 here, so one DOWN reaches status 1.
  // That status needs an order, and the refusal closes the menu and leaves the status at 0.
  press(KDOWN);  // status 1 for a pallet without an order
  press(KWRITE);
  EXPECT_EQ(message(), "CHANGE ORDER");
  EXPECT_EQ(schedule_menu_state, 0);
  EXPECT_EQ(pallet_status[1], 0);
  press(KFUN1);
  // Five steps down from 0 select status 5, which may be set without an order. F2 confirms the
  // choice just as WRITE does.
  for (int i = 0; i < 5; ++i) press(KDOWN);
  press(KFUN2);
  EXPECT_EQ(pallet_status[1], 5);
  EXPECT_EQ(schedule_menu_state, 0);
  // The menu's list: cursor 10 shows 7 to 12, cursor 29 shows 24 to 29.
  struct row {
    int16_t cursor, first;
  } rows[] = {{10, 7}, {29, 24}, {2, 0}};
  // The three cases fit a six-line window that starts three above the cursor and is held between 0
  // and 24: 10 gives 7, 29 would give 26 and is held to 24, and 2 would give -1 and is held to 0.
  for (const row& r : rows) {
    press(KFUN1);
    schedule_menu_cursor = r.cursor;
    // The cursor was set directly and not by a key, so the redraw has to be asked for by hand.
    schedule_redraw_request = 10;
    pass();
    pass();
    for (int16_t line = 0; line < 6; ++line) {
      char code[8];
      // The blanks on both sides keep a one-digit status from matching the end of a two-digit one,
      // so 7 is not found in 27.
      std::snprintf(code, sizeof code, " %2d ", r.first + line);
      EXPECT_NE(pages_test::text_row(2 + 9 + 2 + line).find(code), std::string::npos) << r.cursor << " " << line;
    }
    // F1 also closes the open menu. Without this press the next round's F1 would close it instead
    // of opening it.
    press(KFUN1);
  }
}

TEST_F(SchedulePage, EditsOutsideTheirRowsDoNothingAndBusyEditsWait) {
  // The three edits are DELETE on the heading row, ORIGIN on a pallet row and WRITE with nothing
  // typed. When idle they do nothing and say nothing, but while a pallet sequence runs the same
  // keys are answered with a message, so the busy check comes before the check of the row.
  struct edit {
    int16_t row, column, key;
  } edits[] = {{0, 1, KDELETE}, {1, 1, KZORIG}, {2, 1, KWRITE}};
  for (int busy : {0, 1}) {
    for (const edit& e : edits) {
      // Busy runs add 1000 to the key number, which tells the two rounds apart in a failure
      // report.
      SCOPED_TRACE(e.key + busy * 1000);
      pallet_sequence_busy = busy ? int16_t(-1) : int16_t(0);
      pallet_order[1] = 1;
      pallet_status[1] = PALLET_STATUS_SCHEDULED;
      message_line_text[0] = 0;
      schedule_cursor_row = e.row;
      schedule_cursor_column = e.column;
      clear_input_line();
      press(e.key);
      EXPECT_EQ(message(), busy ? "WAIT OR RESET" : "");
      EXPECT_EQ(pallet_order[1], 1);
      EXPECT_EQ(pallet_status[1], PALLET_STATUS_SCHEDULED);
    }
  }
}

TEST_F(SchedulePage, AStoredStatusOutsideTheNamesShowsTheLastName) {
  pallet_status[1] = 99;  // as #7602 can store it
  pallet_status[0] = -5;
  // No key was pressed, so the pause is made longer than 25 ticks to force a full redraw of the
  // rows.
  pass(30);
  pass();
  EXPECT_EQ(pallet_status[1], 99);  // kept as stored
  // The stored value is limited only for display: 99 shows the last name and -5 the first. The
  // table itself must keep 99, since drawing the page is not allowed to alter stored data.
  EXPECT_TRUE(shows("2       0   USER"));
  EXPECT_TRUE(shows("1       *   UNSCHEDULED"));
}

TEST_F(SchedulePage, MoreThanFourPalletsWithoutAPoolPost917AndDrawNothing) {
  plain(3, 5);
  pass(30);
  // Only the newest alarm is compared, and the count is tested first so that an empty list is
  // never indexed.
  EXPECT_TRUE(alarm_count > 0 && alarm_list[alarm_count - 1] == ALARM_APC_INVALID_NUMBER_OF_PALLETS);
  EXPECT_FALSE(shows("UNSCHEDULED"));
}

// --- snapshot timing ---

TEST_F(SchedulePage, SnapshotsComeAtMostEveryFiveTicksAndALongPauseRedrawsAll) {
  pass();
  pass();
  const int32_t next = schedule_next_snapshot_tick;
  // These two passes add 0 and 3 ticks, which is still short of 5, so the time of the next
  // snapshot must not move. The pass of 6 that follows brings the total to 9.
  pass(0);
  pass(3);
  EXPECT_EQ(schedule_next_snapshot_tick, next);  // no snapshot within 5 ticks
  uint64_t before = screen_drawn_pixels.load();
  pass(6);
  EXPECT_NE(schedule_next_snapshot_tick, next);
  EXPECT_EQ(screen_drawn_pixels.load(), before);  // an idle page draws nothing
  before = screen_drawn_pixels.load();
  // The 40 ticks count as a long pause, and more than 240000 pixels have to be drawn. That is far
  // more than single changed rows would need.
  pass(40);  // more than 25 ticks: everything again
  EXPECT_GT(screen_drawn_pixels.load() - before, uint64_t(600 * 400));
}

// --- the pictures ---

TEST_F(SchedulePage, ThePlainPictureShowsTheOtherPalletAtTheFirstPlace) {
  // A highlighted pallet would be drawn in another colour, and the hashes of the same digit would
  // then differ.
  schedule_cursor_row = 0;  // no pallet highlighted
  // Returns the hashes of the two number cells, each 12 by 20 pixels. The cells are compared only
  // with each other, so no stored picture is needed, and the pause of 40 ticks makes each call
  // redraw everything.
  auto places = [](int16_t current) {
    current_pallet = current;
    pass(40);
    screen_window_rec* rec = find_screen_window(PAGE_PALLET_SCHEDULE);
    const int x = rec->x, y = rec->y;
    return std::pair(pages_test::region_hash(x + 397, y + 300, 12, 20), pages_test::region_hash(x + 315, y + 300, 12, 20));
  };
  const auto one = places(1), two = places(2), none = places(0);
  EXPECT_NE(one.first, one.second);
  EXPECT_EQ(two.first, one.second);  // 2 at (397, 300)
  EXPECT_EQ(two.second, one.first);  // 1 at (315, 300)
  // With no pallet on the machine the picture is the same as with pallet 2 there.
  EXPECT_EQ(none, two);
}

TEST_F(SchedulePage, ThePoolPictureHighlightsTheRowsPalletAndMovesWithTheShelfTable) {
  with_pool(6);
  pallet_at_location[2] = 3;
  pallet_at_location[5] = 1;
  screen_window_rec* rec = find_screen_window(PAGE_PALLET_SCHEDULE);
  // Looks for a single pixel of the given colour inside the 12 by 20 cell of location k.
  // pallet_number_place gives positions relative to the window, so the window's own corner is
  // added.
  auto has = [&](int16_t k, int16_t open, uint8_t byte) {
    int16_t x = 0, y = 0;
    pallet_number_place(1, k, open, &x, &y);
    for (int dy = 0; dy < 20; ++dy)
      for (int dx = 0; dx < 12; ++dx)
        if (pages_test::px(rec->x + x + dx, rec->y + y + dy) == byte) return true;
    return false;
  };
  // Bits 4 to 6 of a picture colour select the foreground entry, so a value of 0x70 would select
  // entry 7.
  const uint8_t white = colour_foreground_bytes[(PICTURE_COLOUR_ROW_PALLET >> 4) & 7];
  const uint8_t red = colour_foreground_bytes[(PICTURE_COLOUR_PALLET >> 4) & 7];
  schedule_cursor_row = 3;
  pass(40);
  pass();
  EXPECT_TRUE(has(2, 0, white) && !has(2, 0, red));  // pallet 3, highlighted, on C
  EXPECT_TRUE(has(5, 0, red));                       // pallet 1 on F
  int16_t x = 0, y = 0, open_x = 0, open_y = 0;
  pallet_number_place(1, 5, 0, &x, &y);
  const uint64_t closed = pages_test::region_hash(rec->x + x, rec->y + y, 12, 20);
  pallet_number_place(1, 5, 1, &open_x, &open_y);
  // Opening the shelf table moves the picture 168 pixels to the left. Pallet 1 is not highlighted
  // before or after the move, so the hash of its cell can be compared directly.
  EXPECT_EQ(x - open_x, 168);
  schedule_menu_state = 2;
  schedule_cursor_row = 0;
  schedule_redraw_request = 1;
  pass();
  pass();
  EXPECT_EQ(pages_test::region_hash(rec->x + open_x, rec->y + open_y, 12, 20), closed);
}

// --- the pool page ---

TEST_F(SchedulePage, AlterPutsAPalletOnAShelfOrTakesItOff) {
  with_pool(6);  // nine locations: H (7) is the machine
  schedule_cursor_row = 3;
  schedule_cursor_column = 1;
  // A shelf letter is its distance from A, so H is location 7. That is the machine, and placing a
  // pallet there also has to update current_pallet.
  type("H");
  press(KALTER);
  EXPECT_EQ(pallet_at_location[7], 3);
  EXPECT_EQ(current_pallet, 3);
  EXPECT_EQ(input_line_length, 0);
  // Pallet 3 already stands on H, and a pallet cannot be in two places. Its old shelf must be
  // cleared with a blank before it can be put on another.
  type("B");
  press(KALTER);
  EXPECT_EQ(message(), "PALLET EXISTS");
  schedule_cursor_row = 4;
  // Here the shelf is the obstacle, because H is held by pallet 3 while the row is pallet 4. Z
  // lies past the last location, I, and gets a message of its own.
  type("H");
  press(KALTER);
  EXPECT_EQ(message(), "CLEAR SHELF");
  type("Z");
  press(KALTER);
  EXPECT_EQ(message(), "INVALID SHELF");
  // A blank on a pallet on no location only unschedules it.
  pallet_order[3] = 1;
  pallet_status[3] = PALLET_STATUS_SCHEDULED;
  // A typed blank is an input line of length 1, which is not the same as an empty line.
  type(" ");
  press(KALTER);
  EXPECT_EQ(pallet_order[3], 0);
  EXPECT_EQ(pallet_status[3], PALLET_STATUS_UNSCHEDULED);
  for (int16_t k = 0; k < 9; ++k) EXPECT_EQ(pallet_at_location[k], k == 7 ? 3 : 0) << k;
  // A blank on the machine's pallet takes it off and leaves no current pallet.
  schedule_cursor_row = 3;
  type(" ");
  press(KALTER);
  EXPECT_EQ(pallet_at_location[7], 0);
  EXPECT_EQ(current_pallet, 0);
}

TEST_F(SchedulePage, FunctionKeysPutAwayAndFetchPallets) {
  with_pool(6);
  // The fixed stations are counted from the end of the table, so these stay right for other pool
  // sizes. With nine locations they are 8, 7 and 6.
  const int32_t lifter = location_count - 1, machine = location_count - 2, frame = location_count - 3;
  pallet_at_location[lifter] = 2;
  pallet_order[1] = 1;
  pallet_status[1] = PALLET_STATUS_SCHEDULED;
  schedule_cursor_row = 1;
  schedule_cursor_column = 2;
  press(KFUN1);  // column 2 on pallet row 1: the lifter's pallet goes away
  EXPECT_EQ(pool_loader.pool_request, 2);
  // The cursor is on pallet 1, yet pallet 2 loses its order and status: the pallet concerned is
  // the one on the lifter, not the one in the row.
  EXPECT_EQ(pallet_order[1], 0);
  EXPECT_EQ(pallet_status[1], PALLET_STATUS_UNSCHEDULED);
  pallet_at_location[lifter] = 0;
  // The first request must be gone before F4 is tried, otherwise the pool would still count as
  // having work.
  reset_pool_loader_words();
  // F4 on the pallet at the load station, then on the one at the machine,
  // with the station locked (input 25 off).
  input_word.store(input_word.load() & ~input_bit_25);
  ASSERT_EQ(read_input(INPUT_TOOL_UNCLAMP_REMOTE), 0);
  pallet_at_location[0] = 4;
  pallet_at_location[machine] = 5;
  current_pallet = 5;
  schedule_cursor_row = 4;
  press(KFUN4);
  EXPECT_EQ(message(), "ALREADY UNLOADED");
  schedule_cursor_row = 5;
  // The queue's write index is noted before the key, so any entry added by F4 shows as a change.
  const int16_t queued = motion_queue_write_index.load();
  press(KFUN4);
  EXPECT_NE(motion_queue_write_index.load(), queued);  // the unloading change is queued
  // Passing -2 asks these functions for the value they hold.
  EXPECT_EQ(access_pool_priority_lock(-2), 1);
  EXPECT_EQ(access_pool_next_shelf(-2), 0);        // the station's pallet goes away first
  EXPECT_EQ(access_pool_pending_shelf(-2), frame);  // then the frame's outer station
}

TEST_F(SchedulePage, WhileThePoolWorksTheHelpShowsOnlyTheWaitLineOnce) {
  with_pool(6);
  schedule_cursor_row = 1;
  schedule_cursor_column = 2;
  pass(40);
  const std::string wait_line = get_prompt_text(PROMPT_POOL_WAIT);
  EXPECT_FALSE(shows(wait_line.c_str()));
  // A step other than 0 means that the loader is at work. Setting it directly avoids running a
  // real fetch.
  pool_loader.pool_step = 200;  // the loader fetches
  pass();
  EXPECT_TRUE(shows(wait_line.c_str()));
  EXPECT_FALSE(shows("F4 - GET A PALLET"));
  const uint64_t before = screen_drawn_pixels.load();
  pool_loader.pool_job_location = 3;  // the snapshot changes, the help stays
  pass();
  pass();
  EXPECT_TRUE(shows(wait_line.c_str()));
  // The limit is 136400 + 63000 = 199400 pixels. Staying below it shows that the wait line was not
  // drawn again although the snapshot changed.
  EXPECT_LT(screen_drawn_pixels.load() - before, uint64_t(620 * 220 + 630 * 100));
  pool_loader.pool_step = 0;
  pass();
  EXPECT_FALSE(shows(wait_line.c_str()));
  EXPECT_TRUE(shows("F4 - GET A PALLET"));
}

// --- the shelf offsets table ---

TEST_F(SchedulePage, TheShelfTableListsThePoolAxesAndShelves) {
  with_pool(4);
  // Slide offsets are stored in ten-thousandths of an inch, so -250000 is shown as -25.0000. The
  // first index is the shelf, the second the axis slot.
  pool_shelf_offsets[1][0] = -250000;
  schedule_cursor_row = 0;
  schedule_cursor_column = 1;
  // What F1 does depends on the cursor: on the heading row of the pool page it opens the shelf
  // table, on a pallet row in column 2 it puts a pallet away.
  press(KFUN1);
  ASSERT_EQ(schedule_menu_state, 2);
  EXPECT_TRUE(shows("PALLET POOL SHELF OFFSETS"));
  EXPECT_EQ(shelf_table_axis_count, 2);
  EXPECT_TRUE(shows(" SHELF     U           V"));
  EXPECT_TRUE(shows("  A        0.           0."));  // a zero inch slide, a zero rotation
  EXPECT_TRUE(shows("  B      -25.0000       0."));
  // A pool of 4 gives seven locations. The machine and the lifter are no shelves, which leaves
  // five rows.
  EXPECT_EQ(shelf_table_rows, 5);  // A to E
  EXPECT_TRUE(shows("  E        0.  "));
  press(KRIGHT);
  EXPECT_EQ(shelf_table_slot, 1);
  EXPECT_EQ(shelf_table_axis, 7);
  press(KRIGHT);
  EXPECT_EQ(shelf_table_slot, 0);
  EXPECT_EQ(shelf_table_axis, 6);
  for (int i = 0; i < 4; ++i) press(KDOWN);
  EXPECT_EQ(shelf_table_row, 4);  // E
  press(KDOWN);
  EXPECT_EQ(shelf_table_row, 0);  // A
  // PART ZERO SET with the rotation at 90 degrees.
  press(KRIGHT);
  // The offset is kept in thousandths of a degree, so 90000 is 90 degrees. It is turned into
  // counts for the position register, and the key has to turn it back into exactly 90000.
  const int32_t counts = units_to_counts(90000, 7);
  axis_position_regs[7][0].store(counts);
  press(KZSET);
  EXPECT_EQ(pool_shelf_offsets[0][1], 90000);
  // The edit has to renew the table's check word as well. This one holds the CRC itself, unlike
  // the directory's word, which holds the complement.
  EXPECT_EQ(table_check_words[CHECK_PALLET], int16_t(pallet_table_crc()));
  // TearDown does not reset the position registers, so the test puts this one back itself.
  axis_position_regs[7][0].store(0);
  press(KDELETE);
  EXPECT_EQ(message(), "NOT AVAILABLE");
  press(KFUN1);
  EXPECT_EQ(schedule_menu_state, 0);
}

// --- the legacy page and the prompts ---

TEST_F(SchedulePage, TheLegacyPageRefusesFivePalletsWithoutAPool) {
  plain(3, 5);
  // The older page is called directly and takes its key from current_key, not through the key
  // filter. It sets current_key to 0 once it has used the key.
  current_key = 0;
  show_legacy_schedule_page();
  EXPECT_TRUE(alarm_count > 0 && alarm_list[alarm_count - 1] == ALARM_APC_INVALID_NUMBER_OF_PALLETS);
  EXPECT_FALSE(shows("UNSCHEDULED"));
}

TEST_F(SchedulePage, TheLegacyOriginKeepsTheOperatorsStatusNames) {
  pallet_order[1] = 1;
  pallet_status[1] = 5;
  // The name fills 14 characters with blanks, and the copy of 15 bytes includes the terminator.
  std::memcpy(pallet_status_names[5], "WASHED        ", 15);
  legacy_schedule_row = 1;
  legacy_schedule_column = 1;
  current_key = KZORIG;
  show_legacy_schedule_page();
  EXPECT_EQ(current_key, 0);
  EXPECT_EQ(pallet_order[1], 0);
  EXPECT_EQ(pallet_status[1], 0);
  EXPECT_STREQ(pallet_status_names[5], "WASHED        ");
}

TEST_F(SchedulePage, NoneScheduledFlashesUntilAPalletIsScheduled) {
  // The argument 0 starts the prompt's cycle and -2 advances it by one call.
  run_none_scheduled_prompt(0);
  // The starting call counts as the first cleared one, so 499 more calls make a cycle of 500: 375
  // with the negative code, which clears the prompt, then 125 with it shown.
  int cleared = 1, shown = 0;
  for (int i = 1; i < 500; ++i) {
    run_none_scheduled_prompt(-2);
    (pallet_prompt_code == -PROMPT_NONE_SCHEDULED ? cleared : shown) += 1;
    if (i < 375) EXPECT_EQ(pallet_prompt_code, -PROMPT_NONE_SCHEDULED) << i;
  }
  EXPECT_EQ(cleared, 375);
  EXPECT_EQ(shown, 125);
  pallet_status[1] = PALLET_STATUS_SCHEDULED;
  run_none_scheduled_prompt(-2);
  EXPECT_EQ(pallet_prompt_code, 0);
}

TEST_F(SchedulePage, ScheduleAndUnscheduleSetTheirPrompts) {
  // The pallet argument counts from 0, so 2 writes #3 into the prompt text. A second argument of 0
  // gives the positive code that shows the prompt, and 1 gives the negative code that clears it.
  set_schedule_pallet_prompt(2, 0);
  EXPECT_EQ(pallet_prompt_code, 195);
  EXPECT_STREQ(get_prompt_text(195), "SCHEDULE PAL #3");
  set_unschedule_pallet_prompt(0, 1);
  EXPECT_EQ(pallet_prompt_code, -197);
  EXPECT_STREQ(get_prompt_text(197), "UNSCHED PAL #1 ");
}

}  // namespace

namespace {

TEST_F(SchedulePage, TheLegacyPoolPageShowsItsHelpAndOpensThePositionsTable) {
  with_pool(4);
  pallet_at_location[0] = 2;  // a pallet at the load station
  legacy_pool_row = 3;         // pallet 2
  legacy_pool_column = 2;
  current_key = 0;
  show_legacy_schedule_page();
  EXPECT_TRUE(shows("F2 - SCHEDULE LOAD STATION PALLET (SHELF A)"));
  EXPECT_TRUE(shows("WRITE - KEY A NUMBER FIRST TO SET PRIORITY"));
  EXPECT_TRUE(shows("2       A      0    UNSCHEDULED"));
  // The positions table takes the keys while it is open; F1 closes it.
  access_pool_positions_mode(-1);
  // Both schedule pages move the same shelf_table_row, which SetUp has reset to 0, so one DOWN
  // leads to row 1.
  current_key = KDOWN;
  show_legacy_schedule_page();
  EXPECT_EQ(current_key, 0);
  EXPECT_EQ(shelf_table_row, 1);
  EXPECT_TRUE(shows("PALLET POOL SHELF OFFSETS"));
  current_key = KFUN1;
  show_legacy_schedule_page();
  EXPECT_EQ(access_pool_positions_mode(-2), 0);
}

}  // namespace
