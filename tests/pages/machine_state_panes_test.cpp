// The machine-state panes: the alarm and active codes window and ALL ACTIVE
// CODES, the spindle readouts, the spindle and feed box with its load bar,
// the STATUS box, the COOLANT gauge, the TC RECOVERY window and the command
// status page's position kind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "executive/alarms.h"
#include "executive/discrete_io.h"
#include "executive/global_keys.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/operator_actions.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/modal_state.h"
#include "interpreter/run_tracking.h"
#include "interpreter/subprogram_calls.h"
#include "offsets/offset_tables.h"
#include "pages/machine_state_panes.h"
#include "pages/operator_pages.h"
#include "pages/position_display.h"
#include "pages_fixture.h"
#include "screen/window_widget.h"
#include "transfer/file_views.h"

namespace {

// Indexes the shown word table by letter, 'A' at 0, so word('F') is element 5. It returns a
// reference, so tests assign through it. Pass capital letters only: nothing checks the range.
int32_t& word(char letter) { return shown_word_values[letter - 'A']; }

// Each test works on one window record that the fixture itself holds. The usual order is place,
// then draw in full, then change some state and tick_count, then draw again in part and read the
// screen back. Tests with a table of cases call SetUp again inside the loop, so anything set here
// must be set anew after that call.
struct MachineStatePanes : pages_fixture {
  screen_window_rec rec{};
  void SetUp() override {
    pages_fixture::SetUp();
    reset_spindle_readout_words();
    reset_command_status_words();
    reset_active_codes_words();
    reset_spindle_box_words();
    reset_status_pane_words();
    for (auto& v : shown_word_values) v = 0;
    // -1 marks a modal group without a code. Zero would not do, because 0 is a real code and is
    // listed as G00.
    for (auto& c : modal_codes_kept) c = -1;
    for (auto& c : modal_codes) c = -1;
    alarm_count = 0;
    // Ready, with no alarm counted, is the quiet state. Storing 0 here is enough to bring up
    // SERVOS OFF, so a test that wants another text in the title row needs this at 1.
    machine_ready.store(1);
    output_word.store(0);
    spindle_drive_command_word.store(0);
    spindle_speed_word.store(0);
    commanded_spindle_speed = 0;
    // With all overrides at 100 a commanded speed or feed shows unchanged, and the percent fields
    // take their normal colour.
    spindle_override = feed_override = applied_feed_override = rapid_override_pct = 100;
    spindle_direction = 0;
    tool_in_spindle.store(0);
    set_par<57>(0);   // COMMON SWITCH 1
    set_par<278>(0);  // COMMON SWITCH 3
    set_par<131>(12000);  // MAX SPINDLE RPM
    set_par<150>(12000);  // MAX SP RPM LOW GEAR
  }
  // Places the record as the screen pass does and draws it once in full.
  void place(int16_t page, int16_t x, int16_t y, int desc) {
    // Starting from an empty record drops the window and drawn state left by an earlier placement,
    // which matters where one test places two windows or loops over cases.
    rec = screen_window_rec{};
    rec.page_id = page;
    rec.x = x;
    rec.y = y;
    rec.desc = &window_desc_table[desc];
    // 255 asks for a full draw. Nothing is painted here; the test still has to call draw, or open
    // the window itself.
    rec.redraw = 255;
  }
  // Stands in for one turn of the screen pass. Needs a placed record, since the viewport is sized
  // from its description. With full false the drawing routine sees redraw 0 and decides for itself
  // what has changed, which is how the blink and refresh timing are tested.
  void draw(void (*fn)(screen_window_rec*), bool full) {
    set_viewport(rec.x, rec.y, desc_width(rec.desc), desc_height(rec.desc));
    rec.redraw = full ? 255 : 0;
    fn(&rec);
    // Records that the window has been painted and withdraws the request, so that a following
    // partial draw is not taken for a first one.
    rec.drawn = 255;
    rec.redraw = 0;
  }
};

// --- the alarm and active codes window ---

TEST_F(MachineStatePanes, AlarmTitleIsCutAtFortyCellsInACopy) {
  place(3, 390, 34, 0);
  alarm_list[0] = 101;  // its title is 43 characters long
  alarm_count = 1;
  const char* text = get_alarm_text(101, 0, 0);
  // The copy takes in the closing null, so the last check would also notice a terminator written
  // into the language text to shorten it.
  const std::vector<char> before(text, text + std::strlen(text) + 1);
  // The size counts the null: 40 characters would give 41, so more than 41 means the title really
  // is too long for the field and the cut is exercised.
  ASSERT_GT(before.size(), 41u);
  draw(draw_alarm_codes_window, true);
  EXPECT_EQ(text_at(&rec, 10, 10, 40), std::string(text, 40));
  // Cells are 8 pixels wide, so this reads from x 330, the first cell after the forty.
  EXPECT_EQ(text_at(&rec, 10 + 40 * 8, 10, 3), "   ");
  EXPECT_EQ(std::vector<char>(text, text + before.size()), before);  // the language text is untouched
}

TEST_F(MachineStatePanes, ShorterAlarmTitleClearsTheRestOfFortyCells) {
  place(3, 390, 34, 0);
  alarm_list[0] = 101;
  alarm_count = 1;
  draw(draw_alarm_codes_window, true);
  alarm_list[0] = ALARM_SERVOS_OFF;
  // The alarm count has not changed, and this draw is a partial one, so the clock has to move on
  // for the new title to appear.
  tick_count.fetch_add(30);  // the blink redraws the title
  draw(draw_alarm_codes_window, false);
  // SERVOS OFF fills 10 cells; the other 30 must be blanks, or the tail of the longer title would
  // stay on the screen.
  EXPECT_EQ(text_at(&rec, 10, 10, 40), std::string("SERVOS OFF") + std::string(30, ' '));
}

TEST_F(MachineStatePanes, EmergencyStopAloneBlinksServosOffWithItsExplanation) {
  place(3, 390, 34, 0);
  // No alarm is put in the list: the title has to come from the machine not being ready.
  machine_ready.store(0);
  draw(draw_alarm_codes_window, true);
  EXPECT_EQ(text_at(&rec, 10, 10, 10), "SERVOS OFF");
  EXPECT_EQ(text_at(&rec, 10, 30, 10), "The servo ");
  // Counts the pixels of colour 0 in the title's ten cells, 80 by 14 pixels. Reading the text back
  // would not do for the blink, so the count is compared instead: different after 30 ticks, the
  // same again after 60.
  const int plain = pixels_of(&rec, 10, 10, 80, 14, 0);
  tick_count.fetch_add(30);
  draw(draw_alarm_codes_window, false);
  EXPECT_NE(pixels_of(&rec, 10, 10, 80, 14, 0), plain);  // inverted now
  tick_count.fetch_add(30);
  draw(draw_alarm_codes_window, false);
  EXPECT_EQ(pixels_of(&rec, 10, 10, 80, 14, 0), plain);
}

TEST_F(MachineStatePanes, WorkOffsetG154ShowsItsPNumberAndDescription) {
  place(3, 390, 34, 0);
  modal_codes_kept[GROUP_MOTION] = 0;
  // The second row: MILL shows group 3 (G90), LATHE group 5 (G98).
  modal_codes_kept[GROUP_DISTANCE] = 90;
  modal_codes_kept[GROUP_FEED_MODE] = 98;
  modal_codes_kept[GROUP_CUTTER_COMP] = 40;
  modal_codes_kept[GROUP_CANNED_CYCLE] = 80;
  modal_codes_kept[GROUP_WORK_OFFSET] = 154;
  // G154 needs a second number to name the offset. The P number has its own field between the code
  // and the description.
  g154_p = 7;
  draw(draw_alarm_codes_window, true);
  struct row {
    int y;
    const char* text;
  } rows[] = {
      {50, "G00"}, {70, is_mill ? "G90" : "G98"}, {90, "G40"}, {110, "G80"}, {130, "G154"},
  };
  // Rows are 20 pixels apart from y 50. The length read follows the expected text, since G154
  // takes four cells and the others three.
  for (const row& r : rows) EXPECT_EQ(text_at(&rec, 20, r.y, int(std::strlen(r.text))), r.text) << r.y;
  EXPECT_EQ(text_at(&rec, 60, 130, 2), "P7");
  EXPECT_EQ(text_at(&rec, 84, 130, 16), "WORK OFFSET #154");
  EXPECT_EQ(text_at(&rec, 84, 50, 12), "RAPID MOTION");
  // Fifteen cells are read, so the MILL text ends in the middle of a word while the LATHE text
  // just fits.
  EXPECT_EQ(text_at(&rec, 84, 70, 15), is_mill ? "ABSOLUTE POSITI" : "FEED PER MINUTE");
}

TEST_F(MachineStatePanes, ThirteenGroupsFillTenRowsThenASecondColumn) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: code 90 of group 3 is never listed (LatheCodeNinetyOfGroupThreeIsNeverListed)";
  place(35, 390, 204, 11);
  current_page = previous_page = 35;
  // One entry for each modal group, in group order. Thirteen of the twenty hold a code and the -1
  // entries must take up no row. The element type has to stay int16_t, because the list is copied
  // as raw bytes.
  const int16_t codes[] = {-1, 1, 17, 90, -1, 94, 20, 40, 49, 80, 98, 50, 54, -1, -1, 64, 69, -1, -1, -1};
  std::memcpy(modal_codes_kept, codes, sizeof codes);
  draw(draw_current_commands_page, true);
  // Ten rows run from y 75 to 255. The place of an eleventh, y 275, must be free, and the
  // remaining three codes stand at x 150 from the top again, with y 135 free below them.
  for (int r = 0; r < 10; ++r) EXPECT_EQ(text_at(&rec, 75, 75 + 20 * r, 1), "G") << "row " << r;
  EXPECT_NE(text_at(&rec, 75, 275, 1), "G");
  for (int r = 0; r < 3; ++r) EXPECT_EQ(text_at(&rec, 150, 75 + 20 * r, 1), "G") << "row " << r;
  EXPECT_NE(text_at(&rec, 150, 135, 1), "G");
}

TEST_F(MachineStatePanes, CoolantSpigotLineOnlyWithTheSpigotBlankAtPositionZero) {
  if constexpr (is_lathe) GTEST_SKIP() << "LATHE: no coolant spigot line; the SUBSPINDLE rows (LatheAllActiveCodesShowDmtAndTheSubspindle)";
  struct row {
    int32_t switches;
    const char* label;
  } rows[] = {{0, "        "}, {CS1_COOLANT_SPIGOT, "CLNT POS"}};
  for (const row& r : rows) {
    // A fresh start for each case, so the second does not inherit what the first left drawn. The
    // switch is set after this call because SetUp clears COMMON SWITCH 1.
    SetUp();
    place(35, 390, 204, 11);
    current_page = previous_page = 35;
    set_par<57>(r.switches);
    draw(draw_current_commands_page, true);
    EXPECT_EQ(text_at(&rec, 498, 215, 8), r.label);
    // The value field is blank in both cases: without the switch there is no line, and with it
    // position zero shows no number.
    EXPECT_EQ(text_at(&rec, 570, 215, 3), "   ");
  }
}

// --- readouts ---

TEST_F(MachineStatePanes, ShownRpmFollowsTheSpeedSource) {
  commanded_spindle_speed = 1000;
  spindle_override = 50;
  // The speed word keeps a signed 16-bit speed as its unsigned bit pattern, hence the two casts.
  // The readout drops the sign, so -800 shows as 800.
  spindle_speed_word.store(uint16_t(int16_t(-800)));
  struct row {
    int32_t switch_1;
    uint32_t outputs;
    int32_t shown;
  } rows[] = {
      {CS1_RIGID_TAPPING, 0, 800},  // measured speed, even with both outputs off
      {0, 0, 0},                    // no output on
      {0, 0x2, 500},                // forward: the commanded speed after the override
      {0, 0x4, 500},                // reverse
  };
  // The two sources are given different values so that they cannot be confused: 800 is measured,
  // while 1000 commanded at 50 % gives 500. The rigid tapping switch selects the measured one;
  // otherwise an output bit, 0x2 or 0x4, must be on.
  for (const row& r : rows) {
    set_par<57>(r.switch_1);
    output_word.store(r.outputs);
    EXPECT_EQ(get_shown_spindle_rpm(), r.shown) << r.switch_1 << " " << r.outputs;
  }
}

// A programmed F30. is shown as the operator wrote it, never as the stored
// 300000; kind 2 applies the feed override, truncated. The shown words hold
// 0.0001 of the unit in metric too.
TEST_F(MachineStatePanes, FeedWordsReadAsProgramFeeds) {
  struct row {
    int32_t f;
    int16_t override_pct;
    int32_t dimensioning;  // setting 9: 0 inch, 1 metric
    const char* pgm;
    const char* act;
  } rows[] = {
      {300000, 100, 0, "F30.0000", "F30.0000"},
      {12345, 50, 0, "F1.2345", "F0.6172"},
      {300000, 100, 1, "F30.000", "F30.000"},
      {12345, 50, 1, "F1.234", "F0.617"},
      {0, 100, 0, "F0.0000", "F0.0000"},
      {-5, 100, 0, "F-0.0005", "F-0.0005"},
      {10009, 100, 1, "F1.000", "F1.000"},
      {-1230050, 100, 1, "F-123.005", "F-123.005"},
      {2147483647, 100, 0, "F214748.3647", "F214748.3647"},
      {-2147483647 - 1, 100, 0, "F-214748.3648", "F-214748.3648"},
  };
  // Digits are cut, not rounded. 12345 at 50 % is 6172.5, kept as 6172 and shown as F0.6172.
  // Metric drops the fourth decimal, so 12345 reads F1.234 and 10009 reads F1.000. The lowest
  // 32-bit number is included because its magnitude does not fit in an int32_t: a plain negation
  // would overflow.
  for (const row& r : rows) {
    word('F') = r.f;
    applied_feed_override = r.override_pct;
    set_setting(SETTING_DIMENSIONING, r.dimensioning);
    char got[32];
    format_feed_word(got, 1);
    EXPECT_STREQ(got, r.pgm) << r.f;
    format_feed_word(got, 2);
    EXPECT_STREQ(got, r.act) << r.f;
  }
  // Back to inch, because the loop ends on an inch row only by the order of the table.
  set_setting(SETTING_DIMENSIONING, 0);
}

TEST_F(MachineStatePanes, PowerBelowBaseSpeedScalesWithTheSpeed) {
  set_par<183>(100);  // MAX FREQ
  set_par<189>(1);    // BASE FREQ: base speed 12000 x 1 x 100 / 100
  set_par<600>(20);   // PEAK SPIN. PWR - KW
  // 41779 is half of 83558, so the reading lies half a step below one hundred whole steps. The
  // arithmetic is unsigned and the shifted result, 2128389376, still fits in 32 bits.
  const uint32_t full_load = (100u * 83558u - 41779u) << 8;  // 100 %
  analog_registers[ANALOG_VECTOR_SPINDLE_LOAD].store(full_load);
  struct row {
    int16_t rpm;
    float kw;
  } rows[] = {{12000, 10.0f}, {6000, 5.0f}, {-6000, 5.0f}, {0, 0.0f}};
  // With base speed at 12000 the power falls in proportion below it: 10 kW at 12000, 5 kW at 6000.
  // Reverse rotation gives the same positive power, and standstill gives 0.
  for (const row& r : rows) {
    spindle_speed_word.store(uint16_t(r.rpm));
    EXPECT_FLOAT_EQ(get_spindle_power_kw(), r.kw) << r.rpm;
  }
}

TEST_F(MachineStatePanes, ControllerLoadIsZeroWithoutParameter106) {
  set_par<106>(0);
  EXPECT_EQ(get_controller_load_percent(), 0);
}

TEST_F(MachineStatePanes, TrailingZerosGoOnlyAfterADecimalPoint) {
  struct row {
    const char* in;
    const char* out;
  } rows[] = {{"1.2500", "1.25"}, {"100", "100"}, {"3.000", "3."}, {"0.0", "0."}, {"", ""}};
  // The point itself stays, so 3.000 becomes "3." and 0.0 becomes "0.". Without a point nothing is
  // removed, or 100 would turn into 1. An empty text comes back empty.
  for (const row& r : rows) {
    // The routine takes a writable buffer, so the literal is copied first.
    char text[16];
    std::strcpy(text, r.in);
    EXPECT_STREQ(trim_trailing_zeros(text), r.out) << r.in;
  }
}

TEST_F(MachineStatePanes, ChipLoadCases) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe box shows no chip load and its own surface speed (spindle_feed_box_test_lathe.cpp)";
  // Lets each case set the speed through spindle_speed_word alone, without output bits or an
  // override.
  set_par<57>(CS1_RIGID_TAPPING);  // the shown speed is the measured one
  tool_flutes[0] = 2;
  struct row {
    int16_t rpm;
    int32_t feed;
    int32_t h;
    int16_t flutes;
    float chip;
  } rows[] = {
      {1000, 100000, 1, 2, 100000.0f / (2.0f * 1000.0f * 10000.0f + 1.0f)},
      {0, 100000, 1, 2, 0.0f},               // no speed
      {1, 999999999, 1, 2, 9.99999f},         // capped
      {1000, 100000, 0, 2, 0.0f},             // no tool
      {1000, 100000, 1, 0, 0.0f},             // no flutes
  };
  // Chip load is feed over flutes x speed x 10000 + 1: 100000 / 20000001, about 0.005. At speed 1
  // the feed of 999999999 would give nearly 50000 and is held at 9.99999. No speed, tool or flutes
  // gives 0.
  for (const row& r : rows) {
    spindle_speed_word.store(uint16_t(r.rpm));
    word('F') = r.feed;
    word('H') = r.h;
    // The tables count from 0 and the H word from 1, so H1 reads the flutes at index 0.
    tool_flutes[0] = r.flutes;
    // Both results start at a value the routine should not return, so an output it failed to write
    // would show.
    int32_t surface = -1;
    float chip = -1.0f;
    compute_surface_speed_and_chip_load(&surface, &chip);
    EXPECT_FLOAT_EQ(chip, r.chip) << r.rpm << " " << r.h << " " << r.flutes;
  }
}

TEST_F(MachineStatePanes, SurfaceSpeedTakesTheGeometryColumnAsARadius) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe box shows no chip load and its own surface speed (spindle_feed_box_test_lathe.cpp)";
  set_par<57>(CS1_RIGID_TAPPING);
  spindle_speed_word.store(1000);
  word('H') = 1;
  tool_flutes[0] = 2;
  // Offsets are held in 0.0001 in, so 10000 is 1.0000 in. Read as a radius that is a 2.0 in
  // diameter: 1000 x pi x 2 / 12 = 523.6, cut to 523. Read as a diameter it gives 261.8, cut to
  // 261.
  set_tool_offset_axis_value(TOOL_DIAMETER_GEOMETRY, 0, 10000);  // 1.0000 in
  struct row {
    int32_t actual;
    int32_t measure;
    int32_t surface;
  } rows[] = {
      {0, 0, 523},      // radius column: twice the speed, 2000 x pi x 1.0 / 12
      {0, 1, 261},      // diameter column
      {20000, 0, 523},  // ACTUAL DIAMETER 2.0 in wins
  };
  for (const row& r : rows) {
    set_tool_offset_axis_value(TOOL_ACTUAL_DIAMETER, 0, r.actual);
    set_setting(SETTING_TOOL_OFFSET_MEASURE, r.measure);
    int32_t surface = 0;
    float chip = 0;
    compute_surface_speed_and_chip_load(&surface, &chip);
    EXPECT_EQ(surface, r.surface) << r.actual << " " << r.measure;
  }
  // Clears the two offsets again, since this fixture's SetUp does not touch the tool tables.
  set_tool_offset_axis_value(TOOL_ACTUAL_DIAMETER, 0, 0);
  set_tool_offset_axis_value(TOOL_DIAMETER_GEOMETRY, 0, 0);
}

// --- the spindle and feed box ---

TEST_F(MachineStatePanes, OverridePercentColours) {
  // Colour attributes 0, 22 and 192 show as the screen bytes 0, 192 and 7.
  struct row {
    int16_t percent;
    uint8_t colour;
  } rows[] = {{100, 0}, {101, 192}, {99, 7}};
  for (const row& r : rows) {
    SetUp();
    // Has to follow SetUp, which puts the override back to 100.
    spindle_override = r.percent;
    place(256, 4, 506, 42);
    set_setting(SETTING_BACKGROUND_COLOR, 235);
    draw(draw_spindle_feed_box, true);
    EXPECT_GT(pixels_of(&rec, 95, 165, 40, 17, r.colour), 0) << r.percent;
    // The other two colours must be absent from the field, so a percent painted twice in different
    // colours would fail as well.
    for (const row& other : rows)
      if (other.colour != r.colour) { EXPECT_EQ(pixels_of(&rec, 95, 165, 40, 17, other.colour), 0) << r.percent; }
  }
}

TEST_F(MachineStatePanes, GearFieldBlankWithoutAGearbox) {
  struct row {
    int32_t switch_1;
    const char* gear;
  } rows[] = {{0, "GEAR:"}, {CS1_DISABLE_GEAR_BOX, "     "}};
  for (const row& r : rows) {
    SetUp();
    set_par<57>(r.switch_1);
    place(256, 4, 506, 42);
    draw(draw_spindle_feed_box, true);
    // Five blank cells are expected with the gearbox disabled: the label goes away together with
    // the gear.
    EXPECT_EQ(text_at(&rec, 242, 130, 5), r.gear);
  }
}

TEST_F(MachineStatePanes, LoadBarMovesSegmentBySegment) {
  place(256, 4, 506, 42);
  open_window(&rec);
  // Reads one pixel inside the segment that starts at the given length. The bar begins at 10, 120
  // in the client area; one pixel right and five down keeps clear of the segment's edge.
  auto segment = [&](int length) { return pages_test::px(rec.x + rec.window.client_x0 + 10 + length + 1,
                                                          rec.y + rec.window.client_y0 + 120 + 5); };
  // update_load_bar moves on from this kept length, so the test sets it to say what is on the
  // screen already.
  spindle_box_bar_length = 0;
  update_load_bar(&rec.window, 250);
  // Segments are 4 pixels long and the bar stops at 168, that is 42 segments, however far the load
  // goes beyond.
  EXPECT_EQ(spindle_box_bar_length, 168);
  for (int l = 0; l <= 84; l += 4) EXPECT_EQ(segment(l), 56) << l;   // up to 100 %
  for (int l = 88; l <= 124; l += 4) EXPECT_EQ(segment(l), 63) << l;  // 100-150 %
  for (int l = 128; l < 168; l += 4) EXPECT_EQ(segment(l), 7) << l;   // above 150 %
  update_load_bar(&rec.window, 50);
  // The same 50 % ends at different lengths depending on the direction. With 100 % at 84 pixels it
  // lies at 42, between two segments: falling from 168 the bar stops at 40, growing from 0 it
  // stops at 44. The segments given up must return to 255.
  EXPECT_EQ(spindle_box_bar_length, 40);
  EXPECT_EQ(segment(36), 56);
  EXPECT_EQ(segment(40), 255);
  EXPECT_EQ(segment(164), 255);
  spindle_box_bar_length = 0;
  update_load_bar(&rec.window, 50);
  EXPECT_EQ(spindle_box_bar_length, 44);
}

// --- STATUS box, COOLANT pane, TC RECOVERY window ---

TEST_F(MachineStatePanes, StatusBoxLinesOneToFourOfFifteenCharacters) {
  char before[4][status_box_line_size];
  // Keeps all four lines, so the comparison shows that line numbers 0 and 5 changed none of them.
  std::memcpy(before, status_box_lines, sizeof before);
  set_status_box_line("IGNORED", 0);
  set_status_box_line("IGNORED", 5);
  EXPECT_EQ(std::memcmp(before, status_box_lines, sizeof before), 0);
  set_status_box_line("ABCDEFGHIJKLMNOPQRST", 2);
  EXPECT_STREQ(status_box_lines[1], "ABCDEFGHIJKLMNO");
  place(70, 398, 738, 19);
  draw(draw_status_box, true);
  EXPECT_EQ(text_at(&rec, 150, 5, 15), "ABCDEFGHIJKLMNO");
  set_status_box_line("TC MANUAL", 2);
  draw(draw_status_box, false);  // within 5 ticks: not yet
  EXPECT_EQ(text_at(&rec, 150, 5, 15), "ABCDEFGHIJKLMNO");
  // Five ticks after the last refresh the new text may appear. The check searches the fifteen
  // cells, so it does not depend on where in the field the shorter text is put.
  tick_count.fetch_add(5);
  draw(draw_status_box, false);
  EXPECT_NE(text_at(&rec, 150, 5, 15).find("TC MANUAL"), std::string::npos);
}

TEST_F(MachineStatePanes, StatusBoxRefreshHoldsAcrossTheTickWrap) {
  // Two below the end of the positive signed range, so the next 3 ticks cross it. The refresh must
  // go by the difference between ticks, 3 and then 5; comparing the counts themselves would go
  // wrong here.
  tick_count.store(0x7FFFFFFE);
  place(70, 398, 738, 19);
  draw(draw_status_box, true);
  set_status_box_line("WRAPPED", 1);
  tick_count.fetch_add(3);
  draw(draw_status_box, false);  // 3 ticks on: not yet
  EXPECT_EQ(text_at(&rec, 25, 5, 7).find("WRAPPED"), std::string::npos);
  tick_count.fetch_add(2);
  draw(draw_status_box, false);
  EXPECT_NE(text_at(&rec, 25, 5, 15).find("WRAPPED"), std::string::npos);
}

TEST_F(MachineStatePanes, CoolantGaugeLevels) {
  struct row {
    int32_t reading, min, max;
    int16_t level;
  } rows[] = {
      {100, 200, 1200, 0},     // below the minimum: empty
      {5000, 200, 1200, 93},   // above the maximum: full
      {700, 200, 1200, 46},    // half way
      {700, 500, 500, 0},      // no scale
  };
  // The gauge is 93 high. Half way, (700 - 200) x 93 / 1000 is 46.5, cut to 46. Readings outside
  // the range stay at 0 or 93, and equal limits give 0 where the scaling would divide by zero.
  for (const row& r : rows) EXPECT_EQ(coolant_gauge_level(r.reading, r.min, r.max), r.level) << r.reading;
}

TEST_F(MachineStatePanes, CoolantPaneShowsNaWithoutAScale) {
  struct row {
    int32_t p603, p604;
    const char* shown;
  } rows[] = {{1256, 3000, "NA"}, {1300, 2296, "NA"}, {1300, 3000, "  "}};
  // Each of the first two rows changes one limit from the pair that works, so either limit alone
  // is enough to bring up NA.
  for (const row& r : rows) {
    SetUp();
    set_par<603>(r.p603);  // COOLANT LEVEL MIN
    set_par<604>(r.p604);  // COOLANT LEVEL MAX
    place(10, 788, 34, 12);
    draw(draw_coolant_pane, true);
    EXPECT_EQ(text_at(&rec, 25, 73, 2), r.shown) << r.p603 << " " << r.p604;
  }
}

TEST_F(MachineStatePanes, CoolantPaneNamesTheSpigotPosition) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE pane has the HPC line instead (positions_display_test_lathe.cpp)";
  set_par<603>(1300);  // COOLANT LEVEL MIN
  set_par<604>(3000);  // COOLANT LEVEL MAX
  place(10, 788, 34, 12);
  draw(draw_coolant_pane, true);
  EXPECT_EQ(text_at(&rec, 5, 39, 5), "PCOOL");
}

TEST_F(MachineStatePanes, AnswerOnTheRecoveryWindowClearsItBeforeTheNextQuestion) {
  place(52, 390, 34, 45);
  draw(draw_tc_recovery_window, true);
  // The test writes the question itself, in place of the recovery step that would ask it.
  draw_window_text(&rec.window, 10, 40, "RETURN TOOL (Y/N)?", 20);
  EXPECT_EQ(text_at(&rec, 10, 40, 6), "RETURN");
  EXPECT_EQ(filter_tc_recovery_key('N'), 'N');
  EXPECT_EQ(filter_tc_recovery_key('Y'), 'Y');  // passed on for the recovery step
  // A partial draw, so the question disappears because of the answer and not because the whole
  // window is painted again. The flag must be back at 0 afterwards.
  draw(draw_tc_recovery_window, false);
  EXPECT_EQ(text_at(&rec, 10, 40, 6), "      ");
  EXPECT_EQ(tc_recovery_answer_flag, 0);
}

// --- windows no page row places ---

TEST_F(MachineStatePanes, LoadBarsAre128PixelsFor200PercentAndShrinkBack) {
  set_viewport(0, 0, 1024, 768);
  // Samples the row three pixels below the top of the bar drawn at 100, 100; p counts from the
  // bar's left end.
  auto at = [](int p) { return pages_test::px(100 + p, 103); };
  draw_load_bar(100, 100, 0, 100);
  EXPECT_EQ(get_load_bar_length(0), 64);
  EXPECT_EQ(at(63), 23);
  EXPECT_EQ(at(64), 255);
  // 100 % is 64 pixels, so 250 % would be 160 and is held at 128. Colours change at pixels 64 and
  // 95.
  draw_load_bar(100, 100, 0, 250);
  EXPECT_EQ(get_load_bar_length(0), 128);
  struct row {
    int pixel;
    uint8_t colour;
  } rows[] = {{0, 23}, {63, 23}, {64, 103}, {94, 103}, {95, 71}, {127, 71}};
  for (const row& r : rows) EXPECT_EQ(at(r.pixel), r.colour) << r.pixel;
  draw_load_bar(100, 100, 0, 50);
  EXPECT_EQ(get_load_bar_length(0), 32);
  // Pixels from 32 on were painted by the longer bar and must have been taken back.
  for (int p : {32, 64, 127}) EXPECT_NE(at(p), 23) << p;
  EXPECT_EQ(get_load_bar_length(-1), 0);  // the average bar of the same axis is its own
  draw_load_bar(100, 120, -1, 1);
  // 1 % is 0.64 of a pixel and rounds up, so a small load still shows.
  EXPECT_EQ(get_load_bar_length(-1), 1);  // 1 % rounds to one pixel
}

TEST_F(MachineStatePanes, AxisLoadsWindowListsTheAxesInUse) {
  // Clears the switches of the first five axes, so all of them count as in use and fill rows 16
  // pixels apart, from X at y 4 to B at y 68.
  for (int16_t a = 0; a < 5; ++a) set_axis_parameter(KIND_SWITCHES, a, 0);
  place(0, 390, 204, 11);
  draw(draw_axis_loads_window, true);
  EXPECT_EQ(text_at(&rec, 4, 4, 1), "X");
  EXPECT_EQ(text_at(&rec, 4, 20, 1), "Y");
  EXPECT_EQ(text_at(&rec, 4, 68, 1), "B");
  set_axis_parameter(KIND_SWITCHES, 1, SW_DISABLED);
  draw(draw_axis_loads_window, false);  // Y left: drawn again in full
  // With Y disabled the axes below it move up one row. The fifth row must then be blank, or B
  // would stand there a second time.
  EXPECT_EQ(text_at(&rec, 4, 20, 1), "Z");
  EXPECT_EQ(text_at(&rec, 4, 68, 1), " ");
}

TEST_F(MachineStatePanes, CommandStatusPageDrawsItsFourPhases) {
  set_viewport(0, 0, 1024, 768);
  clear_screen_text_map();
  // One call draws one of the four phases, so it takes four calls for the page to be complete and
  // the phase to return to 0.
  for (int k = 0; k < 4; ++k) draw_command_status_page();
  EXPECT_EQ(command_status_phase, 0);
  const std::string pgm = std::string(&screen_text_map[5][67], 4), cmd = std::string(&screen_text_map[8][67], 4);
  EXPECT_EQ(pgm, "PGM ");
  EXPECT_EQ(cmd, "CMD ");
}

// A program run from a device file: the program area is the current file
// view, placed in the page's left half as a framed view.
TEST_F(MachineStatePanes, CommandStatusPageShowsADeviceProgramInItsFileView) {
  set_viewport(0, 0, 1024, 768);
  clear_screen_text_map();
  const int16_t saved = run_source_flags;
  run_source_flags = source_from_device;
  draw_command_status_page();
  // Restored before the checks, so a failing one cannot leave the device source set for later
  // tests.
  run_source_flags = saved;
  const file_view_rec& v = file_view_table[current_file_view];
  EXPECT_EQ(v.column, 1);
  EXPECT_EQ(v.row, 3);
  // The view is sized from the screen metrics: half the width less one column, and ten lines fewer
  // than the height.
  EXPECT_EQ(v.width, get_screen_metric(3) / 2 - 1);
  EXPECT_EQ(v.lines, get_screen_metric(4) - 10);
  EXPECT_EQ(v.mode, 1);
  // The memory program's heading is not drawn over the view.
  EXPECT_EQ(std::string(&screen_text_map[2][12], 16), std::string(16, ' '));
}

TEST_F(MachineStatePanes, CountPaneShowsTheTwoM30Counters) {
  m30_counter_1 = 12;
  m30_counter_2 = 34;
  place(11, 804, 506, 44);
  draw(draw_count_pane, true);
  struct row {
    int y;
    const char* label;
    const char* value;
  } rows[] = {{27, "#1", "      12"}, {49, "#2", "      34"}, {71, "#3", "       0"}, {159, "#7", "       0"}};
  // Rows are 22 pixels apart, so #7 is at 27 + 6 x 22 = 159. Values are set right in eight cells,
  // which lets 13 replace 12 in a partial draw without shifting.
  for (const row& r : rows) {
    EXPECT_EQ(text_at(&rec, 4, r.y, 2), r.label);
    EXPECT_EQ(text_at(&rec, 30, r.y, 8), r.value);
  }
  m30_counter_1 = 13;
  draw(draw_count_pane, false);
  EXPECT_EQ(text_at(&rec, 30, 27, 8), "      13");
  // This fixture's SetUp does not reset the counters, so the test does.
  m30_counter_1 = m30_counter_2 = 0;
}

TEST_F(MachineStatePanes, CurrentCommandsKeyRoutineTakesItsKeysAsPending) {
  struct row {
    int16_t key, left;
  } rows[] = {{KUP, 0}, {KPUP, 0}, {KPDOWN, 0}, {KZORIG, 0}, {KWRITE, 0}, {KHELP, KHELP}, {'A', 'A'}};
  for (const row& r : rows) {
    current_commands_pending_key = 0;
    EXPECT_EQ(current_commands_page_key(r.key), r.left) << r.key;
    // A key the page takes returns 0 and is kept as pending; one it does not take comes back
    // unchanged and leaves the pending word at 0.
    EXPECT_EQ(current_commands_pending_key, r.left ? 0 : r.key) << r.key;
  }
  place(35, 390, 204, 11);
  current_page = previous_page = 35;
  current_commands_pending_key = KPDOWN;
  // The key routine only notes the key. The page acts on it while drawing, then clears the word so
  // that the next draw does not act again.
  draw(draw_current_commands_page, true);
  EXPECT_EQ(current_page, 13);  // PAGE DOWN went on to the macro variables page
  EXPECT_EQ(current_commands_pending_key, 0);
}

// --- command status page ---

TEST_F(MachineStatePanes, UpAndDownStepThePositionKindRoundTheFour) {
  struct row {
    int16_t kind, key, next;
  } rows[] = {{1, KUP, 4}, {2, KUP, 1}, {4, KDOWN, 1}, {3, KDOWN, 4}};
  // KUP steps down in number and KDOWN up, wrapping at the ends: 1 goes to 4 and 4 to 1.
  for (const row& r : rows) {
    command_status_kind = r.kind;
    current_key = r.key;
    EXPECT_EQ(command_status_page_key(r.key), 0);
    EXPECT_EQ(command_status_kind, r.next) << r.kind << " " << r.key;
    // The page routine also clears the global key, so a key it has used is not handled a second
    // time.
    EXPECT_EQ(current_key, 0);
  }
  // -1 means no kind has been chosen here yet, and the page follows the positions pages. KUP then
  // steps from that kind, 3 to 2, and stores the result as the page's own choice.
  command_status_kind = -1;
  position_box_records[POSITION_BOX].shown_systems = SHOW_MACHINE;  // kind 3 on the positions pages
  EXPECT_EQ(get_command_status_kind(), 3);
  command_status_page_key(KUP);
  EXPECT_EQ(command_status_kind, 2);
  EXPECT_EQ(command_status_page_key(KLEFT), KLEFT);
}

// --- LATHE forms ---

TEST_F(MachineStatePanes, LatheCodeNinetyOfGroupThreeIsNeverListed) {
  if constexpr (is_mill) GTEST_SKIP() << "LATHE form";
  place(3, 390, 34, 0);
  // Six groups hold a code, but 90 stands in group 3, so five rows are expected and G99 moves up
  // directly below G18.
  const int16_t codes[] = {-1, 1, 18, 90, -1, 99, -1, 40, -1, -1, -1, -1, 54, -1, -1, -1, -1, -1, -1, -1};
  std::memcpy(modal_codes_kept, codes, sizeof codes);
  word('D') = 3;
  word('M') = 8;
  word('T') = 101;
  draw(draw_alarm_codes_window, true);
  const char* rows[] = {"G01", "G18", "G99", "G40", "G54"};
  for (int r = 0; r < 5; ++r) EXPECT_EQ(text_at(&rec, 20, 50 + 20 * r, 3), rows[r]) << r;
  EXPECT_NE(text_at(&rec, 20, 150, 1), "G");
  // D, M and T: three rows.
  EXPECT_EQ(text_at(&rec, 316, 50, 1), "D");
  EXPECT_EQ(text_at(&rec, 316, 70, 1), "M");
  EXPECT_EQ(text_at(&rec, 316, 90, 1), "T");
  EXPECT_NE(text_at(&rec, 316, 110, 1), "T");
  // The same on the ALL ACTIVE CODES page: G90 is left out there too.
  place(35, 390, 204, 11);
  current_page = previous_page = 35;
  draw(draw_current_commands_page, true);
  for (int r = 0; r < 5; ++r) EXPECT_EQ(text_at(&rec, 75, 75 + 20 * r, 3), rows[r]) << r;
  // The sixth row, at y 175, would be filled if the 90 were listed.
  EXPECT_NE(text_at(&rec, 75, 175, 1), "G");
}

TEST_F(MachineStatePanes, LatheRowsStayInsideTheWindow) {
  if constexpr (is_mill) GTEST_SKIP() << "LATHE form";
  place(3, 390, 34, 0);
  for (int16_t g = 0; g < modal_group_count; ++g) modal_codes_kept[g] = 0;  // every group has a code
  draw(draw_alarm_codes_window, true);
  // The lowest y at which a 20-pixel row still fits in the window.
  const int last = desc_height(rec.desc) - 20;
  int rows = 0;
  for (int y = 50; y <= last; y += 20) rows += text_at(&rec, 20, y, 1) == "G";
  // The count must equal the number of rows that fit, so the list fills the window before it
  // stops. With last at 150, for example, that is (150 - 50) / 20 + 1 = 6.
  EXPECT_EQ(rows, (last - 50) / 20 + 1);
}

TEST_F(MachineStatePanes, LatheAllActiveCodesShowDmtAndTheSubspindle) {
  if constexpr (is_mill) GTEST_SKIP() << "LATHE form";
  struct row {
    int32_t switches;
    const char* ssc;
    const char* ssa;
  } rows[] = {{0, "    ", "    "}, {LCS3_SUBSPINDLE, "SSC ", "SSA "}};
  for (const row& r : rows) {
    SetUp();
    place(35, 390, 204, 11);
    current_page = previous_page = 35;
    // Set after SetUp, which clears COMMON SWITCH 3. The D, M and T rows must appear in both
    // cases; the two SUBSPINDLE labels depend on this switch.
    set_par<278>(r.switches);
    draw(draw_current_commands_page, true);
    EXPECT_EQ(text_at(&rec, 390, 75, 1), "D");
    EXPECT_EQ(text_at(&rec, 390, 95, 1), "M");
    EXPECT_EQ(text_at(&rec, 390, 115, 1), "T");
    EXPECT_EQ(text_at(&rec, 498, 195, 4), r.ssc);
    EXPECT_EQ(text_at(&rec, 498, 215, 4), r.ssa);
  }
}

}  // namespace
