// Graphics driver: colour attributes, metrics and viewport, the installers,
// overlay save areas with their alarms, and the screen saver's conditions.
#include <gtest/gtest.h>

#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/executive_services.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
// sleep_time_left moves from executive_services.h to startup.h with the
// start-up area; either place serves.
#if __has_include("executive/startup.h")
#include "executive/startup.h"
#endif
#include "interpreter/execution.h"
#include "screen_support.h"

using namespace screen_test;

namespace {

// Checks the graphics driver through its public calls and the globals they change, reading results
// from driver records, the pixel buffer, alarm counts and the saver's deadline. GoogleTest builds
// a new fixture and runs SetUp, and with it fresh_screen, before each test. Drivers, settings and
// clock values are globals that outlive a fixture, so several tests put back what they altered
// before they end. The order of calls inside a test matters: colours come before drawing, a save
// before its restore, and a timer restart before the saver runs.
class GraphicsDriver : public ::testing::Test {
 protected:
  void SetUp() override { fresh_screen(); }
};

// The high hex digit picks the foreground and the low one the background, so 0x42 gives 7 on 56.
// Code 5 differs by role: 207 as foreground in 0x57, 199 as background in 0x75.
TEST_F(GraphicsDriver, ColourAttributesGivePaletteBytesAndBack) {
  struct row {
    int16_t attribute;
    uint8_t foreground, background;
  };
  const row rows[] = {
      {0x17, 192, 255}, {0x57, 207, 255}, {0x75, 255, 199}, {0x00, 0, 0},
      {0x42, 7, 56},    {0x31, 248, 192}, {0x64, 63, 7},    {0x26, 56, 63},
  };
  for (const row& r : rows) {
    set_colour(r.attribute);
    EXPECT_EQ(frame_buffer_driver.foreground, r.foreground) << std::hex << r.attribute;
    EXPECT_EQ(frame_buffer_driver.background, r.background) << std::hex << r.attribute;
    EXPECT_EQ(frame_buffer_driver.drawing_colour, r.foreground);
    EXPECT_EQ(get_colour(), r.attribute);
  }
}

// Here foreground and background hold the raw codes 1 and 7, while drawing_colour still holds a
// palette byte, 192 for code 1. get_colour must rebuild 0x17 from the codes.
TEST_F(GraphicsDriver, CodeDriversKeepColourCodes) {
  install_null_driver();
  set_colour(0x17);
  EXPECT_EQ(host_screen_driver.foreground, 1);
  EXPECT_EQ(host_screen_driver.background, 7);
  EXPECT_EQ(host_screen_driver.drawing_colour, 192);
  EXPECT_EQ(get_colour(), 0x17);
  set_colour(0x97);  // code 9 has no palette byte
  EXPECT_EQ(host_screen_driver.drawing_colour, 0);
  // Slots the null driver leaves empty do nothing.
  fill_rect(0, 0, 10, 10);
  draw_hline(0, 10, 0);
  EXPECT_EQ(get_pixel(0, 0), 0);
}

// A request equal to a black background turns white, and white on red becomes 248. Red on red and
// white on white pass unchanged.
TEST_F(GraphicsDriver, ContrastColourMatchesOnlyBlackAndRedBackgrounds) {
  struct row {
    uint8_t background, requested, drawn;
  };
  const row rows[] = {{0, 0, 255}, {0, 7, 7}, {7, 255, 248}, {7, 7, 7}, {255, 255, 255}, {192, 192, 192}};
  for (const row& r : rows) {
    // 99 appears nowhere in the table, so finding it after the restore proves the foreground came
    // back, not a leftover from the row.
    set_foreground(99);
    set_background(r.background);
    set_contrast_colour(r.requested);
    EXPECT_EQ(frame_buffer_driver.drawing_colour, r.drawn) << int(r.background) << " " << int(r.requested);
    restore_drawing_colour();
    EXPECT_EQ(frame_buffer_driver.drawing_colour, 99);
  }
}

TEST_F(GraphicsDriver, MetricsViewportAndCursor) {
  EXPECT_EQ(get_screen_metric(10), 0);
  EXPECT_EQ(get_screen_metric(99), 0);
  EXPECT_FLOAT_EQ(get_screen_aspect(10), 1.0f);
  EXPECT_FLOAT_EQ(get_screen_aspect(1), 0.0f);
  EXPECT_EQ(get_screen_metric(5), 87);
  // A negative column is held at 0.
  goto_text_cell(-3, 5);
  EXPECT_EQ(get_text_cursor_column(), 0);
  EXPECT_EQ(get_text_cursor_row(), 5);
  // Text cells are 8 by 14 pixels and divisions drop the remainder: 100/8 = 12, 100/14 = 7, 300/8
  // = 37, 150/14 = 10.
  set_viewport(100, 100, 300, 150);
  EXPECT_EQ(frame_buffer_driver.viewport_column, 12);
  EXPECT_EQ(frame_buffer_driver.viewport_row, 7);
  EXPECT_EQ(get_screen_metric(3), 37);
  EXPECT_EQ(get_screen_metric(4), 10);
  // Cell positions are relative to the viewport, so column 2 lands at 12 + 2 = 14 on the screen,
  // while metrics 8 and 9 report the relative 2 and 1.
  goto_text_cell(2, 1);
  EXPECT_EQ(get_text_cursor_column(), 14);
  EXPECT_EQ(get_screen_metric(8), 2);
  EXPECT_EQ(get_screen_metric(9), 1);
  reset_viewport();
  EXPECT_EQ(get_screen_metric(1), 1024);
  EXPECT_EQ(get_screen_metric(4), 54);
}

TEST_F(GraphicsDriver, RevisionTextSelectsTheDriver) {
  EXPECT_EQ(get_video_type_digit("Rev. 2.00WIN  "), 2);
  EXPECT_EQ(get_video_type_digit("Rev. X.YYWIN  "), 0);
  EXPECT_EQ(get_video_type_digit("ABCDEFGHIJ5"), 0);  // only the first 10 characters count
  EXPECT_EQ(get_video_type_digit("1"), 1);
  // The host's text selects the frame buffer, white on white, both dash switches.
  EXPECT_EQ(current_graphics_driver, &frame_buffer_driver);
  init_graphics(1);
  EXPECT_EQ(frame_buffer_driver.foreground, 255);
  EXPECT_EQ(frame_buffer_driver.background, 255);
  EXPECT_EQ(dashed_line_switches[0], 255);
  EXPECT_EQ(dashed_line_switches[1], 255);
  EXPECT_EQ(screen_redraw_request, -1);
  EXPECT_EQ(video_mode_word, 80);
  EXPECT_EQ(graphics_initialized, 1);
  init_graphics(0);
  EXPECT_EQ(current_graphics_driver, &host_screen_driver);
  // Puts the frame buffer driver back after the switch to the host screen driver.
  init_graphics(1);
}

TEST_F(GraphicsDriver, OverlaySaveWhitensAndRestorePutsBack) {
  set_colour(0x40);  // red on black
  fill_rect(0, 0, 1024, 768);
  set_foreground(7);
  draw_line(0, 0, 319, 419);
  // The right and bottom cells are exclusive. 40 by 30 cells cover pixels 0 to 319 across and 0 to
  // 419 down, which is why the line ends at (319, 419) and x = 320 must stay untouched.
  int16_t handle = save_overlay_rect(0, 0, 40, 30);  // 1,200 cells: the limit
  // Handles have the top bit set and are negative as int16_t, so the cast is needed to compare
  // with 0x8000.
  EXPECT_EQ(uint16_t(handle), 0x8000);
  EXPECT_EQ(pixel(0, 0), 255);
  EXPECT_EQ(frame_buffer[100 * 1024 + 100], 255);
  EXPECT_EQ(pixel(320, 0), 0);  // outside the block
  EXPECT_EQ(restore_overlay_rect(handle), 0);
  EXPECT_EQ(pixel(0, 0), 7);
  // The diagonal passes x = 100 near y = 131, so this pixel shows the restored fill rather than
  // the line.
  EXPECT_EQ(pixel(100, 100), 0);
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(GraphicsDriver, OverlayLimitsPostTheirAlarms) {
  EXPECT_EQ(save_overlay_rect(0, 0, 41, 30), -1);  // 1,230 cells
  EXPECT_EQ(alarm_count, 1);
  // Declarators are initialised left to right, so c takes the third record and its handle is
  // 0x8000 + 2.
  int16_t a = save_overlay_rect(0, 0, 1, 1), b = save_overlay_rect(1, 0, 2, 1), c = save_overlay_rect(2, 0, 3, 1);
  EXPECT_EQ(uint16_t(c), 0x8002);
  alarm_count = 0;
  EXPECT_EQ(save_overlay_rect(3, 0, 4, 1), -1);  // a fourth without a restore
  EXPECT_EQ(alarm_count, 1);
  alarm_count = 0;
  EXPECT_EQ(restore_overlay_rect(b), 0);
  EXPECT_EQ(restore_overlay_rect(b), -1);  // twice on one handle
  EXPECT_EQ(alarm_count, 1);
  EXPECT_EQ(restore_overlay_rect(0), 0);  // no handle is ignored
  // As 16 bits, -1 is 0xFFFF and has the top bit set like a real handle, so testing that bit alone
  // would not reject it.
  EXPECT_EQ(restore_overlay_rect(-1), -1);  // a failed save's result is no record
  // Frees the two records still held; b was released above.
  restore_overlay_rect(a);
  restore_overlay_rect(c);
}

TEST_F(GraphicsDriver, OverlayOffTheScreenStaysInside) {
  int16_t h = save_overlay_rect(120, 50, 140, 60);  // reaches past column 127 and row 53
  ASSERT_NE(h, -1);
  // 768 lines hold 54 full rows of 14 plus 12 lines. This last pixel lies in the partial row 54,
  // which must be whitened too.
  EXPECT_EQ(pixel(1023, 767), 255);
  // The first byte after 768 lines of 1024; it must keep 0xA5 through both the save and the
  // restore, or a write ran past the screen.
  EXPECT_EQ(frame_buffer_shadow[768 * 1024], 0xA5);
  EXPECT_EQ(restore_overlay_rect(h), 0);
  EXPECT_EQ(frame_buffer_shadow[768 * 1024], 0xA5);
}

// One row of saver conditions; each row after the first changes a single value from the all-clear
// row, so a failure points to one condition.
struct saver_case {
  const char* name;
  int32_t delay;
  int16_t alarms, mode, display, sleep;
  bool starts;
};

TEST_F(GraphicsDriver, ScreenSaverStartsOnlyWhenEveryConditionHolds) {
  const saver_case cases[] = {
      {"all clear", 1, 0, MODE_MEM, DISPLAY_PROGRAM, 0, true},
      {"delay 0 keeps it off", 0, 0, MODE_MEM, DISPLAY_PROGRAM, 0, false},
      {"an alarm is listed", 1, 1, MODE_MEM, DISPLAY_PROGRAM, 0, false},
      {"jog mode", 1, 0, MODE_JOG, DISPLAY_PROGRAM, 0, false},
      {"graphics display", 1, 0, MODE_MEM, DISPLAY_GRAPHICS, 0, false},
      {"sleep screen", 1, 0, MODE_MEM, DISPLAY_PROGRAM, 5, false},
  };
  for (const saver_case& c : cases) {
    set_setting(100, c.delay);
    tick_count = 1000;
    // -1 restarts the timer unconditionally, from the tick count set just before. One unit of
    // setting 100 is 3000 ticks, so a delay of 1 gives 4000.
    restart_screen_saver_timer(-1);
    EXPECT_EQ(screen_saver_deadline, c.delay * 3000 + 1000);
    // The clock stands exactly on the deadline, which is enough to start. With delay 0 the
    // deadline has also been reached, so only the zero setting holds the saver off.
    tick_count = 1000 + c.delay * 3000;
    alarm_count = c.alarms;
    operating_mode = c.mode;
    current_display = c.display;
    sleep_time_left = c.sleep;
    // Cleared for each row, since the first one leaves the saver running.
    screen_saver_active = 0;
    run_screen_saver();
    EXPECT_EQ(screen_saver_active != 0, c.starts) << c.name;
  }
  // A condition that fails while it runs ends it and asks the pages to redraw.
  alarm_count = 1;
  screen_saver_active = 1;
  run_screen_saver();
  EXPECT_EQ(screen_saver_active, 0);
  // Ending the saver requests -2, unlike the -1 that init_graphics leaves.
  EXPECT_EQ(screen_redraw_request, -2);
  alarm_count = 0;
  sleep_time_left = 0;
  operating_mode = MODE_MEM;
  current_display = DISPLAY_PROGRAM;
  set_setting(100, 0);
}

// With a delay of 2 the deadline is the restart tick plus 6000. An argument of 0 moves it only on
// activity: 50 gives 6050, which stands at tick 60 until the handle count changes and makes it
// 6060.
TEST_F(GraphicsDriver, SaverTimerRestartsOnKeysHandleOrCycle) {
  set_setting(100, 2);
  tick_count = 50;
  restart_screen_saver_timer(-1);
  tick_count = 60;
  restart_screen_saver_timer(0);  // nothing happened
  EXPECT_EQ(screen_saver_deadline, 6050);
  jog_handle_count = jog_handle_count + 1;
  restart_screen_saver_timer(0);
  EXPECT_EQ(screen_saver_deadline, 6060);
  tick_count = 70;
  // The handle count has not moved since the last call, so the running cycle alone accounts for 70
  // + 6000 = 6070.
  cycle_running = 1;
  restart_screen_saver_timer(0);
  EXPECT_EQ(screen_saver_deadline, 6070);
  cycle_running = 0;
  set_setting(100, 0);
}

}  // namespace
