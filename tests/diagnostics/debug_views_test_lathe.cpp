// The LATHE debug data views: the analog data rows (spindle temperature and
// the row SP LOAD takes), the sub-spindle line of the system data, the
// queue subpage's value rows and bottom line, the spindle lines of the
// system times subpage (negated counters, the second board's line, the
// surface speed with a radius of 10 at X 0), MS TIMER on ADDRESSES, the
// servo data view with DP and its dump paged inside the address map, the
// machine data view and its dump loop, and the sample plot's mirror.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../support/ticker.h"
#include "diagnostics/address_map.h"
#include "diagnostics/debug_command.h"
#include "diagnostics/debug_io_pages.h"
#include "diagnostics/debug_pages.h"
#include "diagnostics/debug_windows.h"
#include "diagnostics/online_monitor.h"
#include "diagnostics/queue_subpage.h"
#include "diagnostics/servo_pages.h"
#include "diagnostics/servo_plots.h"
#include "diagnostics/servo_words.h"
#include "debug_display_support.h"
#include "diagnostics_support.h"
#include "emulator/keys.h"
#include "executive/controller_registers.h"
#include "executive/cycle_state.h"
#include "executive/key_codes.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/motion_queue.h"
#include "interpreter/run_state.h"
#include "lathe/control/machine_functions.h"
#include "lathe/diagnostics/debug_views_lathe.h"
#include "screen/dual_text.h"

namespace {

using diag_test::cells;
using diag_test::type_input;

using debug_test::drawn;

std::string row_with(const std::string& text) {
  for (int r = 0; r < 54; ++r) {
    std::string s = pages_test::text_row(r);
    if (s.find(text) != std::string::npos) return s;
  }
  return "";
}

int row_index_of(const std::string& text) {
  for (int r = 0; r < 54; ++r)
    if (pages_test::text_row(r).find(text) != std::string::npos) return r;
  return -1;
}

bool shows(const std::string& text) { return pages_test::screen_text().find(text) != std::string::npos; }

// True when a screen row holds text with its runs of blanks taken as one
// (window texts are drawn in pixels, so cells between fields vary).
bool shows_squeezed(const std::string& text) {
  for (int r = 0; r < 54; ++r) {
    std::string row = pages_test::text_row(r), out;
    for (char c : row)
      if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
    if (out.find(text) != std::string::npos) return true;
  }
  return false;
}

// --- the debug window subpages ---

struct LatheDebugViews : ::testing::Test {
  ticker clock;  // the debug display mode's passes wait for ticks
  void SetUp() override {
    diag_test::plain_machine();
    reset_lathe_debug_view_words();
    reset_queue_subpage_words();
    reset_motion_queue();
    debug_test::start_debug_display();
  }
  void TearDown() override {
    debug_test::stop_debug_display();
    sub_spindle_speed = 0;
    reset_lathe_debug_view_words();
  }
  void key(int16_t k) { debug_test::press(k); }
  void enter(int tops, int nested) { debug_test::enter_tab(tops, nested); }
  static std::string at(int16_t x, int16_t y) { return debug_test::drawn_at(x, y); }
  static int16_t row_y(int r) { return int16_t(45 + 14 * r); }
};

TEST_F(LatheDebugViews, AnalogDataShowsTheSpindleTemperatureWithTheLathesConstants) {
  set_parameter_by_number(57, CS1_SPINDLE_TEMP_MONITOR);
  const struct { uint32_t word; const char* shown; } rows[] = {
      {0x000000FF, "  0F/-18C"},         // upper 24 bits 0
      {uint32_t(30063) << 8, "  1F/-17C"},  // (r + 30051) / 60114 = 1 (the MILL constants give -18)
  };
  for (const auto& r : rows) {
    analog_registers[ANALOG_SPINDLE_TEMP].store(r.word);
    analog_data_rec rec{};
    take_analog_data_snapshot(&rec);
    drawn.clear();
    screen_window_rec* pane = find_screen_window(PAGE_DEBUG_1);
    draw_analog_data_labels(pane);
    draw_analog_data_values(pane, &rec, 1);
    EXPECT_EQ(at(400, row_y(4)), "SP TEMP:") << r.shown;
    EXPECT_EQ(at(550, row_y(4)), r.shown);
  }
  EXPECT_EQ(at(400, row_y(0)), "ANALOG DATA");
  EXPECT_EQ(at(400, row_y(1)), "COOLANT LEVEL");
  EXPECT_EQ(at(170, row_y(6)), "X METERS:");
  EXPECT_EQ(at(170, row_y(9)), "SP REV:");
}

TEST_F(LatheDebugViews, SpLoadTakesTheRowAfterTheLastRowDrawn) {
  const struct { int32_t cs1, cs3; int load_row; } rows[] = {
      {CS1_SPINDLE_LOAD_MONITOR, 0, 2},
      {CS1_SPINDLE_LOAD_MONITOR, CS3_DIGITAL_SPINDLE_DRIVE, 3},
      {CS1_SPINDLE_LOAD_MONITOR, CS3_CABINET_TEMPERATURE, 3},
      {CS1_SPINDLE_LOAD_MONITOR, CS3_DIGITAL_SPINDLE_DRIVE | CS3_CABINET_TEMPERATURE, 4},
      {CS1_SPINDLE_LOAD_MONITOR | CS1_SPINDLE_TEMP_MONITOR, 0, 5},
  };
  for (const auto& r : rows) {
    set_parameter_by_number(57, r.cs1);
    set_parameter_by_number(278, r.cs3);
    drawn.clear();
    draw_analog_data_labels(find_screen_window(PAGE_DEBUG_1));
    for (int row = 2; row <= 5; ++row) {
      if (row == r.load_row) EXPECT_EQ(at(400, row_y(row)), "SP LOAD:") << r.cs1 << " " << r.cs3;
      else EXPECT_NE(at(400, row_y(row)), "SP LOAD:") << row << " " << r.cs1 << " " << r.cs3;
    }
  }
  // DC BUSS stands on row 2 and uP TEMP on the next row.
  EXPECT_EQ(at(400, row_y(2)), "<none>");
  set_parameter_by_number(278, CS3_DIGITAL_SPINDLE_DRIVE | CS3_CABINET_TEMPERATURE);
  drawn.clear();
  draw_analog_data_labels(find_screen_window(PAGE_DEBUG_1));
  EXPECT_EQ(at(400, row_y(2)), "DC BUSS:");
  EXPECT_EQ(at(400, row_y(3)), "uP TEMP:");
}

TEST_F(LatheDebugViews, SystemDataShowsTheSubSpindleSpeedAndDirection) {
  set_parameter_by_number(278, CS3_DIGITAL_SPINDLE_DRIVE | CS3_CABINET_TEMPERATURE);
  const struct { int16_t speed; const char* shown; const char* direction; } rows[] = {
      {-1200, " 1200 ", "CCW"}, {300, "  300 ", "CW"}, {0, "    0 ", "CW"}};
  for (const auto& r : rows) {
    sub_spindle_speed = r.speed;
    static teldo_two_rec rec;
    rec = {};
    take_teldo_two_snapshot(&rec);
    // The DC bus, processor temperature and counters read 0 in the LATHE.
    EXPECT_EQ(rec.dc_bus, 0u);
    EXPECT_EQ(rec.proc_present, 0);
    drawn.clear();
    draw_teldo_two(find_screen_window(PAGE_DEBUG_1), &rec, 1);
    EXPECT_EQ(at(400, 142), "TS SPEED");
    EXPECT_EQ(at(540, 142), r.shown);
    EXPECT_EQ(at(590, 142), r.direction);
    EXPECT_EQ(at(400, 128), "SP LOAD:");
    EXPECT_EQ(at(400, 72), "<none>");  // no DC BUSS
    EXPECT_EQ(at(400, 86), "<none>");  // no uP TEMP
  }
}

// --- the queue subpage ---

struct LatheQueueRows : LatheDebugViews {
  screen_window_rec* pane = nullptr;
  queue_view_rec rec{};
  void SetUp() override {
    LatheDebugViews::SetUp();
    pane = find_screen_window(PAGE_DEBUG_1);
    ASSERT_NE(pane, nullptr);
    motion_queue_read_index.store(0);
    motion_queue_write_index.store(0);
  }
  void draw() {
    rec = {};
    take_queue_view_snapshot(&rec);
    set_viewport(pane->x, pane->y, desc_width(pane->desc), desc_height(pane->desc));
    pane->window.shown = -1;
    draw_queue_subpage(pane, &rec, 1);
    reset_viewport();
  }
};

TEST_F(LatheQueueRows, FeedOrPerRevolutionWordThenTheRowsBelow) {
  motion_block_rec& b = motion_queue[0];
  b.length_2 = 55555;   // t
  b.feed_scale = 777777;  // f
  b.feed = 0;
  draw();
  const int f_row = row_index_of("777777");
  ASSERT_GE(f_row, 0);
  EXPECT_EQ(row_index_of("55555"), f_row + 1);  // t at 100 after f at 86
  clear_screen_text_map();
  b.feed = 4444;
  draw();
  const int feed_row = row_index_of("4444");
  ASSERT_GE(feed_row, 0);
  EXPECT_EQ(feed_row, f_row);
  EXPECT_EQ(row_index_of("55555"), feed_row + 2);  // t at 114 after F
  EXPECT_EQ(row_index_of("777777"), -1);
}

TEST_F(LatheQueueRows, CTargetClassLetterAndTheLathesBottomLine) {
  motion_block_rec& b = motion_queue[0];
  b.kind[5] = 2;
  b.target[5] = 90000;
  b.letter = 'M';
  b.value = 5;
  b.spindle_distance = 360000;
  b.x_start = -12;
  b.c_start = 7;
  draw();
  EXPECT_NE(row_with(" 2       90000"), "");
  EXPECT_NE(row_with(" M           5"), "");
  EXPECT_NE(row_with("SpDIST:   360000 XSTARG:     -12 CSTARG:       7"), "");
  EXPECT_EQ(row_with("maxFRte:       0"), "");
}

TEST_F(LatheQueueRows, XAndZConvertedValuesAreATenth) {
  motion_block_rec& b = motion_queue[0];
  b.kind[0] = 3;
  b.target[0] = 12345;
  b.kind[2] = 3;
  b.target[2] = -12345;
  draw();
  char x[64], z[64];
  std::snprintf(x, sizeof x, " 3       12345 (%11ld)", long(counts_to_display_units(12345, 0) / 10));
  std::snprintf(z, sizeof z, " 3      -12345 (%11ld)", long(counts_to_display_units(-12345, 2) / 10));
  EXPECT_NE(row_with(x), "") << x;
  EXPECT_NE(row_with(z), "") << z;
}

// --- the system times subpage ---

TEST_F(LatheDebugViews, SpindleLinesNegateTheCountersAndShowTheSecondBoardsOnlyWithIt) {
  spindle_z_channel_travel = 250;
  spindle_motor_z_channel_count = -40;
  second_spindle_z_channel_travel = 99;
  enter(1, 0);  // VAR > RAW DATA
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_SYSTEM_DATA);
  EXPECT_TRUE(shows_squeezed("SP Z CH Travel: -250"));
  EXPECT_TRUE(shows_squeezed("SP Mtr Zctra: 40"));
  EXPECT_TRUE(shows_squeezed("SPINDLE POS: -250"));
  EXPECT_TRUE(shows_squeezed("Tool Release: 1"));
  EXPECT_FALSE(shows("SS Z CH Travel:"));
  EXPECT_FALSE(shows("AUX AX POSIT"));
  // The counters are read when drawn.
  spindle_z_channel_travel = 251;
  run_screen_pass();
  run_screen_pass();
  EXPECT_TRUE(shows_squeezed("SP Z CH Travel: -251"));
  second_board_present.store(1);
  key(KCANCEL);
  enter(0, 0);
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_SYSTEM_DATA);
  EXPECT_TRUE(shows_squeezed("SS Z CH Travel: -99"));
}

TEST(LatheSurfaceSpeed, AtXZeroTheRadiusIsTen) {
  diag_test::plain_machine();
  const struct { int16_t metric; int32_t rpm, sf; } rows[] = {
      {0, 30000, 15},  // 10 x 71 x 30000 / 1356000 = 15.7
      {1, 30000, 1},   // 10 x 71 x 30000 / 11300000 = 1.88
      {0, -30000, -15},
      {0, 0, 0},
  };
  for (const auto& r : rows) {
    set_setting(SETTING_DIMENSIONING, r.metric);
    EXPECT_EQ(lathe_debug_surface_speed(r.rpm), r.sf) << r.metric << " " << r.rpm;
  }
  set_setting(SETTING_DIMENSIONING, 0);
}

TEST_F(LatheDebugViews, AddressesShowsTheMillisecondTimer) {
  enter(1, 2);  // VAR > ADDRESSES
  ASSERT_EQ(get_debug_window_subpage(), SUBPAGE_ADDRESSES);
  EXPECT_NE(row_with("MS TIMER"), "");
  addresses_rec rec{};
  take_addresses_snapshot(&rec);
  EXPECT_EQ(rec.ms_timer, access_ms_timer(1, 0));
}

// --- the servo data view and the machine data view ---

struct LatheServoView : ::testing::Test {
  ticker clock;  // the views wait for ticks
  void SetUp() override {
    debug_test::fresh_servo_pages();
    reset_lathe_debug_view_words();
    for (uint32_t i = 0; i < 0x100; ++i) write_address_byte(0x1000 + i, uint8_t(i));
  }
  void TearDown() override {
    clear_key_queue();
    second_board_present.store(0);
    reset_lathe_debug_view_words();
  }
  static void write_line(const char* text, std::initializer_list<int16_t> keys) {
    type_input(text);
    current_key = KWRITE;
    for (int16_t k : keys) post_key(k, 0);
    draw_lathe_servo_data_view();
  }
};

TEST_F(LatheServoView, DpShowsTheDumpPageDownMovesOnAnotherKeyReturnsToTheTable) {
  write_line("DP 1000", {KPDOWN, KCANCEL});
  EXPECT_EQ(memory_dump_address, 0x1080u);
  EXPECT_EQ(memory_dump_request, 0);
  EXPECT_EQ(servo_view_dump_flag_saved, 0);
  EXPECT_TRUE(shows("(END_PT) (COMMAND) (ACTUAL)  (ERROR)  (TARGET)"));
  EXPECT_FALSE(shows("Press Any Key"));
  EXPECT_EQ(current_key, 0);
  // The dump as PAGE DOWN left it, before the key that ended it.
  clear_screen_text_map();
  write_line("DP 1000", {KPDOWN, KPUP, KPUP, KRESET});
  EXPECT_EQ(memory_dump_address, 0x1000u - 0x80u);
}

TEST_F(LatheServoView, TheDumpShowsTheAddressAndItsBytes) {
  // With the key queue empty the loop would wait: a key ends it at once, so
  // look at the dump through the routine it draws with.
  memory_dump_address = 0x1080;
  draw_memory_dump(memory_dump_address);
  EXPECT_EQ(cells(5, 2, 31), "0001080 80 81 82 83 84 85 86 87");
}

TEST_F(LatheServoView, AnOutOfMapOrInvalidAddressLeavesTheFlagAndReadsNothing) {
  for (const char* text : {"DP 500000", "DP 7FFFFFFF", "DP XYZ", "DP "}) {
    SetUp();
    write_line(text, {KCANCEL});
    EXPECT_EQ(memory_dump_request, 0) << text;
    EXPECT_EQ(memory_dump_address, 0u) << text;
    EXPECT_FALSE(shows("Press Any Key")) << text;
    EXPECT_TRUE(shows("INTEG   CURR FUSE   LAG")) << text;
    clear_key_queue();
  }
}

TEST_F(LatheServoView, SixAxesWithTheirLetters) {
  axis_integrator_words[5] = 7 << 16;
  axis_fuse_words[5] = 9 << 8;
  current_key = 0;
  draw_lathe_servo_data_view();
  EXPECT_EQ(cells(3, 20, 1), "X");
  EXPECT_EQ(cells(8, 20, 1), "C");
  EXPECT_EQ(cells(16, 20, 27), "C     7     0     9       0");
  EXPECT_EQ(cells(17, 20, 1), " ");
}

TEST(LatheDumpSteps, PagingStaysInsideTheMapArea) {
  const address_area_rec battery = find_address_area(ADDRESS_BATTERY);
  const uint32_t battery_end = battery.first + battery.size;
  const address_area_rec debug = find_address_area(ADDRESS_DEBUG_VARIABLES);
  const struct { uint32_t address; int32_t delta; uint32_t next; } rows[] = {
      {0x1000, 128, 0x1080},
      {0x1000, -128, 0x0F80},
      {0x0040, -128, 0x0000},                          // stops at the area's start
      {battery_end - 128, 128, battery_end - 128},     // the last page ends at the area's end
      {battery_end - 200, 128, battery_end - 128},
      {ADDRESS_DEBUG_VARIABLES, -128, ADDRESS_DEBUG_VARIABLES},
      {0x7FFFFFF0, 128, 0x7FFFFFF0},                   // outside the map: unchanged
  };
  for (const auto& r : rows) EXPECT_EQ(step_dump_address(r.address, r.delta), r.next) << std::hex << r.address;
  // An area smaller than a page keeps its first address.
  if (debug.size < 128) {
    EXPECT_EQ(step_dump_address(ADDRESS_DEBUG_VARIABLES, 128), ADDRESS_DEBUG_VARIABLES);
  }
}

TEST_F(LatheServoView, MachineDataViewRowsAndTheSecondBoardsLine) {
  spindle_z_channel_travel = 250;
  current_key = 0;
  const int32_t before = tick_count.load();
  draw_lathe_machine_data_view();
  // The path speed waits 3 ticks from the start, then two more tick changes.
  EXPECT_GE(tick_count.load() - before, 4);
  EXPECT_EQ(cells(2, 0, 15), "SYSTEM TIME    ");
  EXPECT_EQ(cells(6, 0, 15), "IDLE TIME      ");
  EXPECT_EQ(cells(9, 0, 24), "SPIN Z CHAN TRAV    -250");
  EXPECT_EQ(cells(10, 0, 24), std::string(24, ' '));
  EXPECT_EQ(cells(8, 29, 1), "F");
  EXPECT_EQ(cells(9, 29, 2), "DC");
  EXPECT_EQ(cells(10, 29, 2), "DE");
  EXPECT_EQ(cells(13, 29, 8), "SCM    0");
  EXPECT_EQ(cells(16, 30, 8), "00000000");
  second_board_present.store(1);
  second_spindle_z_channel_travel = -5;
  draw_lathe_machine_data_view();
  EXPECT_EQ(cells(10, 0, 24), "SS   Z CHAN TRAV       5");
}

TEST_F(LatheServoView, MachineDataViewWatchWordsReadThroughTheMap) {
  write_address_long(0x1000, 0x12345678);
  debug_address = 0x1000;
  debug_watch_address_3 = 0x7FFFFFF0;  // unmapped: reads 0
  debug_watch_word_2 = 0xABCD;
  current_key = 0;
  draw_lathe_machine_data_view();
  EXPECT_EQ(cells(16, 30, 8), "00001000");
  EXPECT_EQ(cells(17, 30, 8), "12345678");
  EXPECT_EQ(cells(18, 30, 8), "0000abcd");
  EXPECT_EQ(cells(19, 30, 8), "00000000");
}

TEST_F(LatheServoView, MachineDataViewWithTheDumpFlagDrawsTheDumpInstead) {
  memory_dump_request = 1;
  memory_dump_address = 0x1000;
  post_key(KPDOWN, 0);
  post_key(KCANCEL, 0);
  draw_lathe_machine_data_view();
  EXPECT_EQ(memory_dump_request, 0);
  EXPECT_EQ(memory_dump_address, 0x1080u);
  // restart_screen cleared what the dump drew; the view itself was not drawn.
  EXPECT_FALSE(shows("SYSTEM TIME"));
}

// --- the sample plot ---

struct LathePlot : ::testing::Test {
  static constexpr uint8_t ink = 0, paper = 255;
  void SetUp() override {
    diag_test::plain_machine();
    reset_servo_plot_words();
    reset_servo_words();
    reset_viewport();
    set_foreground(ink);
    set_background(paper);
    fill_screen_rect(0, 0, 1024, 768, paper);
    cycle_running = 2;
    set_axis_parameter(KIND_RATIO, 1, 100);
    set_axis_parameter(KIND_MAX_TRAVEL, 1, 100);  // k = 100 x 100 / 100 x 10 / 10 = 100
    set_setting(SETTING_GRAPH_SCALE, 10);
    for (int16_t a = 0; a < 3; ++a) set_axis_parameter(KIND_MAX_TRAVEL, a, 1000);
    set_parameter(int16_t(first_common_parameter_slot + 48), 6000);  // MAX SPINDLE RPM
    live_plot_column = 5;
    live_plot_next_time = 1 << 30;  // no new column
  }
  void TearDown() override { cycle_running = 0; }
  static uint8_t px(int x, int y) { return pages_test::px(x, y); }
};

TEST_F(LathePlot, ANegativeValueIsMirroredBeforeItIsBroughtBelowHundred) {
  // v = 100 x ((p - 0) x 100 / 1000): p = -3 gives 0 (X), Z at -17 gives
  // 100 x -1 = -100 -> 100 -> 0; a graphics offset of -37000 gives -37 -> 37.
  set_setting(SETTING_GRAPHICS_X_OFFSET, -37000);
  set_setting(int16_t(SETTING_GRAPHICS_X_OFFSET + 2), -123000);
  draw_live_servo_plot();
  EXPECT_EQ(px(5, 40 + 37), ink);        // X mirrored: 37, not 63
  EXPECT_EQ(px(5, 40 + 63), paper);
  EXPECT_EQ(px(5, 164 + 23), ink);       // Z: -123 -> 123 -> 23 (not 77)
  EXPECT_EQ(px(5 + 518, 40), paper);     // Y is computed and not drawn
  EXPECT_EQ(px(5 + 518, 264), ink);      // the spindle at rest
  set_setting(SETTING_GRAPHICS_X_OFFSET, 0);
  set_setting(int16_t(SETTING_GRAPHICS_X_OFFSET + 2), 0);
}

TEST_F(LathePlot, WithoutACycleNothingIsDrawnAndTheColumnResets) {
  cycle_running = 0;
  live_plot_next_time = 1234;
  draw_live_servo_plot();
  EXPECT_EQ(live_plot_column, 0);
  EXPECT_EQ(live_plot_next_time, 0);
  for (int y = 0; y < 300; ++y) EXPECT_EQ(px(5, y), paper) << y;
}

}  // namespace
