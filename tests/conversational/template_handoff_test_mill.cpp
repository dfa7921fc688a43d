// The template screens' common frame with a test template of three fields:
// the WRITE commit in inch and metric, WRITE on an empty line, the focus
// keys, the CYCLE START hand-off into the MDI program, the return to
// conversational jog one second after rest, and the recorder output that
// changes no program when it cannot make O90000.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../program/editor_support.h"
#include "conversational/conversational.h"
#include "conversational/field_slots.h"
#include "conversational/recorder.h"
#include "emulator/tick_count.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/mode_words.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "interpreter/block_executor.h"
#include "screen/input_fields.h"
#include "screen/screen_pass.h"

namespace {

int32_t depth_value, angle_value, toggle_value;
input_field_rec depth_field, angle_field;
toggle_widget_rec toggle_field;
conv_field_slot_rec test_slots[3];

void set_up_test_template() {
  depth_field = input_field_rec{};
  depth_field.label = "DEPTH";
  set_rect(&depth_field.col0, 2, 4, 20, 5);
  depth_field.value = &depth_value;
  depth_field.kind = get_setting(SETTING_DIMENSIONING) ? 4 : 1;
  angle_field = input_field_rec{};
  angle_field.label = "ANGLE";
  set_rect(&angle_field.col0, 2, 6, 20, 7);
  angle_field.value = &angle_value;
  angle_field.kind = 3;
  toggle_field = toggle_widget_rec{};
  toggle_field.value = &toggle_value;
  test_slots[0] = {&depth_field, SLOT_NUMBER, "DEPTH HELP", nullptr, nullptr,
                   &test_slots[2], &test_slots[1], &test_slots[2], &test_slots[1]};
  test_slots[1] = {&angle_field, SLOT_NUMBER, "ANGLE HELP", nullptr, nullptr,
                   &test_slots[0], &test_slots[2], &test_slots[0], &test_slots[2]};
  test_slots[2] = {&toggle_field, SLOT_TOGGLE, "SIDE HELP", nullptr, nullptr,
                   &test_slots[1], &test_slots[0], &test_slots[1], &test_slots[0]};
  conv_current_slot = &test_slots[0];
}

int16_t format_test_lines(char (*lines)[template_line_size], int16_t) {
  std::snprintf(lines[0], template_line_size, "G00 G90 X0. Y0.");
  std::snprintf(lines[1], template_line_size, "G01 Z-%d. F10.;", int(depth_value / 10000));
  return 2;
}

template_screen_rec test_template{test_slots, 3, set_up_test_template, nullptr, nullptr, format_test_lines, 0, 0};

struct template_handoff : editor_test {
  void SetUp() override {
    editor_test::SetUp();
    reset_conversational_page_words();
    recorder_state = 0;
    cycle_running = 0;
    run_state = 0;
    test_template.run_pending = 0;
    test_template.start_tick = 0;
    depth_value = angle_value = toggle_value = 0;
    current_page = PAGE_CONVERSATIONAL;
    operating_mode = MODE_CONV_JOG;
    set_viewport(390, 34, 630, 468);
    conversational_key = 0;
    run_template_screen(&test_template, -1);
  }
  void TearDown() override { set_setting(SETTING_DIMENSIONING, 0); }
  static void key(int16_t k, const char* typed = nullptr) {
    if (typed) type_input(typed);
    conversational_key = k;
    run_template_screen(&test_template, 0);
  }
};

TEST_F(template_handoff, WriteCommitsByTheUnitRules) {
  struct commit_case {
    bool metric;
    conv_field_slot_rec* slot;
    const char* typed;
    int32_t* value;
    int32_t stored;
  };
  const commit_case cases[] = {
      {false, &test_slots[0], "12", &depth_value, 12},      // 0.0012 in
      {false, &test_slots[0], "1.2", &depth_value, 12000},  // 1.2000 in
      {true, &test_slots[0], "12", &depth_value, 12},       // 0.012 mm
      {true, &test_slots[0], "1.2", &depth_value, 1200},    // 1.200 mm
      {false, &test_slots[1], "1.2", &angle_value, 1200},   // degrees in 0.001
      {true, &test_slots[1], "1.2", &angle_value, 1200},
  };
  for (const commit_case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.metric ? " metric" : " inch"));
    set_setting(SETTING_DIMENSIONING, c.metric ? 1 : 0);
    conv_current_slot = c.slot;
    *c.value = -1;
    key(KWRITE, c.typed);
    EXPECT_EQ(*c.value, c.stored);
    EXPECT_EQ(input_line_length, 0);
    EXPECT_EQ(conversational_key, 0);
    EXPECT_EQ(conv_current_slot, c.slot->down);
  }
}

TEST_F(template_handoff, WriteOnAnEmptyLineOnlyMovesTheFocus) {
  depth_value = 5;
  key(KWRITE);
  EXPECT_EQ(depth_value, 5);
  EXPECT_EQ(conv_current_slot, &test_slots[1]);
  EXPECT_EQ(conversational_key, KWRITE);  // the key stays set
}

TEST_F(template_handoff, FocusKeysFollowTheLinks) {
  const struct {
    int16_t key;
    int expected;
  } moves[] = {{KDOWN, 1}, {KDOWN, 2}, {KDOWN, 0}, {KUP, 2}, {KLEFT, 1}, {KRIGHT, 2}};
  for (const auto& m : moves) {
    key(m.key);
    EXPECT_EQ(conv_current_slot, &test_slots[m.expected]);
    EXPECT_EQ(conversational_key, 0);
  }
  EXPECT_TRUE(screen_shows("SIDE HELP"));
}

TEST_F(template_handoff, CycleStartWritesTheLinesAndM30IntoMdiAndReturnsAfterRest) {
  depth_value = 20000;  // 2 in
  key(KSTART);
  EXPECT_EQ(operating_mode, MODE_MDI);
  EXPECT_EQ(conversational_key, KSTART);  // left for the machine keys, which start the program
  const std::string mdi = blocks_text(program_offsets[0]);
  EXPECT_NE(mdi.find(shown("G00 G90 X0. Y0.")), std::string::npos) << mdi;
  EXPECT_NE(mdi.find(shown("G01 Z-2. F10.")), std::string::npos) << mdi;
  EXPECT_NE(mdi.find(shown("M30")), std::string::npos) << mdi;
  EXPECT_LT(mdi.find(shown("G00 G90 X0. Y0.")), mdi.find(shown("M30"))) << mdi;
  EXPECT_EQ(test_template.run_pending, 1);

  // at rest: one second later conversational jog again
  conversational_key = 0;
  tick_count.store(1000);
  run_template_screen(&test_template, 0);
  EXPECT_EQ(test_template.start_tick, 1000);
  tick_count.store(1050);
  run_template_screen(&test_template, 0);
  EXPECT_EQ(operating_mode, MODE_MDI);
  tick_count.store(1051);
  run_template_screen(&test_template, 0);
  EXPECT_EQ(operating_mode, MODE_CONV_JOG);
  EXPECT_EQ(test_template.run_pending, 0);
  tick_count.store(0);
}

// Conversational jog leaves X on the handle; a CYCLE START with one axis on
// the handle would only release it. The hand-off releases it, so the same
// press starts the program. While that program runs (or stands in a hold) a
// full redraw of the page keeps MDI; after RESET the redraw takes the mode back.
TEST_F(template_handoff, CycleStartReleasesTheHandleAxisAndARedrawKeepsTheRunningProgramsMode) {
  axis_jog_states[0] = 1;
  key(KSTART);
  EXPECT_EQ(operating_mode, MODE_MDI);
  for (int16_t s : axis_jog_states) EXPECT_EQ(s, 0);
  conversational_key = 0;
  cycle_running = 1;  // the machine keys started the program
  run_template_screen(&test_template, -1);
  EXPECT_EQ(operating_mode, MODE_MDI);
  cycle_running = 0;  // RESET ended it
  run_template_screen(&test_template, -1);
  EXPECT_EQ(operating_mode, MODE_CONV_JOG);
}

// A CYCLE START while the handed-off program stands in a feed hold, at a
// single-block stop or at M00/M01 with the machine at rest resumes that
// program: the hand-off writes nothing and leaves the key to the machine keys.
// Once the cycle has ended the next CYCLE START hands off again.
TEST_F(template_handoff, CycleStartOfAHeldOrStoppedProgramWritesNothing) {
  key(KSTART);
  ASSERT_EQ(operating_mode, MODE_MDI);
  const std::string written = blocks_text(program_offsets[0]);
  struct stop_case {
    const char* name;
    int16_t execution, single_block, hold;
  };
  const stop_case cases[] = {
      {"feed hold", EXEC_FEED_HOLD, 0, 0},
      {"hold asked", 0, 0, -1},
      {"single-block stop", 0, -1, 0},
      {"program stop", EXEC_PROGRAM_STOP, 0, 0},
  };
  for (const stop_case& c : cases) {
    SCOPED_TRACE(c.name);
    cycle_running = 1;
    execution_state.store(c.execution);
    single_block_stop.store(c.single_block);
    hold_request.store(c.hold);
    depth_value = 30000;  // a changed field: a new hand-off would write Z-3.
    key(KSTART);
    EXPECT_EQ(conversational_key, KSTART);
    EXPECT_EQ(blocks_text(program_offsets[0]), written);
  }
  cycle_running = 0;
  execution_state.store(0);
  single_block_stop.store(0);
  hold_request.store(0);
  key(KSTART);
  EXPECT_NE(blocks_text(program_offsets[0]).find(shown("G01 Z-3. F10.")), std::string::npos);
}

TEST_F(template_handoff, RecorderOutputGoesIntoO90000AndTheProgramStaysCurrent) {
  ASSERT_EQ(add_program(1234, {"G00 X1."}), 0);
  type_input("O1234");
  ASSERT_EQ(select_program_command(0), 0);
  recorder_state = 4;
  key(0);
  recorder_state = 0;
  ASSERT_GE(find_program(RECORDER_PROGRAM_NUMBER), 0);
  const std::string text = blocks_text(program_offsets[find_program(RECORDER_PROGRAM_NUMBER)]);
  EXPECT_NE(text.find("(KWZ RECORDER TEMP)"), std::string::npos) << text;
  EXPECT_NE(text.find(shown("G00 G90 X0. Y0.")), std::string::npos) << text;
  EXPECT_EQ(text.find(shown("M30")), std::string::npos) << text;
  EXPECT_EQ(program_numbers[current_program], 1234);
}

TEST_F(template_handoff, RefusedRecorderOutputChangesNoProgram) {
  struct refusal {
    const char* what;
    void (*prepare)();
    const char* message;
  };
  const refusal cases[] = {
      {"memory locked", [] { set_setting(8, 1); }, "MEMORY LOCKED"},
      {"O90000 current",
       [] {
         ASSERT_EQ(add_program(RECORDER_PROGRAM_NUMBER, {"G00 X1."}), 0);
         type_input("O90000");
         ASSERT_EQ(select_program_command(0), 0);
       },
       "PROGRAM IN USE"},
      {"directory full",
       [] {
         for (int32_t n = 1; program_count < max_directory_count; ++n) ASSERT_EQ(add_program(n, {}), 0);
       },
       nullptr},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_program_store();
    c.prepare();
    const int16_t current = current_program;
    const bytes before = memory();
    message_line_text[0] = 0;
    recorder_state = 4;
    key(0);
    recorder_state = 0;
    EXPECT_EQ(open_recorder_program(), 0);
    EXPECT_EQ(memory(), before);
    EXPECT_EQ(current_program, current);
    if (c.message) {
      EXPECT_EQ(message(), c.message);
    }
    set_setting(8, 0);
  }
}

TEST_F(template_handoff, ALineLongerThanTheInputLineIsRefusedAndNotInserted) {
  type_input("O2000");
  ASSERT_EQ(select_program_command(1), 0);
  const bytes before = memory();
  const std::string long_line = "G01 X1. (" + std::string(300, 'A') + ")";
  EXPECT_EQ(append_template_line(long_line.c_str()), -1);
  EXPECT_EQ(message(), "BAD CODE");
  EXPECT_EQ(memory(), before);
  EXPECT_EQ(append_template_line("G01 X1."), 0);  // ';' added
  EXPECT_EQ(append_template_line("G01 X2.;"), 0);  // none added
  const std::string text = program_text();
  EXPECT_NE(text.find(shown("G01 X1.")), std::string::npos) << text;
  EXPECT_LT(text.find(shown("G01 X1.")), text.find(shown("G01 X2."))) << text;
}

}  // namespace
