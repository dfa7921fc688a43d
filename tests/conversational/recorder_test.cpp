// The recorder's copy of O90000 into the program being edited: its lines
// land after the cursor block and O90000 goes; a copy refused for want of
// memory keeps O90000 (and the destination unchanged); the refusals of a
// locked memory, O90000 current or missing change nothing.
#include <gtest/gtest.h>

#include <string>

#include "../program/editor_support.h"
#include "conversational/field_slots.h"
#include "conversational/recorder.h"
#include "executive/setting_numbers.h"

namespace {

struct recorder : editor_test {
  void SetUp() override {
    editor_test::SetUp();
    reset_recorder_words();
    ASSERT_EQ(add_program(RECORDER_PROGRAM_NUMBER, {"(KWZ RECORDER TEMP)", "G00 X1.", "G01 Z-0.5 F10."}), 0);
    open(1234, {"G00 G90 X0. Y0.", "G00 Z1.", "M01", "G00 X0.5", "M30"});
    put_cursor(3, 0);  // the fourth block, M01
  }
  void TearDown() override { set_setting(SETTING_PROG_MEMORY_LOCK, 0); }
};

TEST_F(recorder, TheLinesLandAfterTheCursorBlockAndO90000Goes) {
  insert_recorded_blocks();
  EXPECT_LT(find_program(RECORDER_PROGRAM_NUMBER), 0);
  const std::string text = blocks_text(program_offsets[find_program(1234)]);
  const size_t m01 = text.find(shown("M01"));
  const size_t temp = text.find("(KWZ RECORDER TEMP)");
  const size_t x1 = text.find(shown("G00 X1."));
  const size_t x05 = text.find(shown("G00 X0.5"));
  ASSERT_NE(temp, std::string::npos) << text;
  EXPECT_LT(m01, temp) << text;
  EXPECT_LT(temp, x1) << text;
  EXPECT_LT(x1, x05) << text;
  EXPECT_LT(block_selection.end, block_selection.begin + 1);  // no marks left
  expect_sound();
}

TEST_F(recorder, RefusalsKeepO90000AndTheDestination) {
  struct refusal {
    const char* what;
    void (*prepare)();
    const char* message;
  };
  const refusal cases[] = {
      {"memory full", [] { program_memory_size = memory_used_end + 4; }, "MEMORY FULL"},
      {"memory locked", [] { set_setting(SETTING_PROG_MEMORY_LOCK, 1); }, "MEMORY LOCKED"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t size = program_memory_size;
    const std::string before = blocks_text(program_offsets[find_program(1234)]);
    c.prepare();
    insert_recorded_blocks();
    EXPECT_NE(message().find(c.message), std::string::npos) << message();
    EXPECT_GE(find_program(RECORDER_PROGRAM_NUMBER), 0);
    EXPECT_EQ(blocks_text(program_offsets[find_program(1234)]), before);
    program_memory_size = size;
    set_setting(SETTING_PROG_MEMORY_LOCK, 0);
  }
  // the recorded lines are still there for another try
  insert_recorded_blocks();
  EXPECT_LT(find_program(RECORDER_PROGRAM_NUMBER), 0);
  EXPECT_NE(blocks_text(program_offsets[find_program(1234)]).find("(KWZ RECORDER TEMP)"), std::string::npos);
}

TEST_F(recorder, O90000CurrentOrMissingIsRefused) {
  type_input("O90000");
  ASSERT_EQ(select_program_command(0), 0);
  insert_recorded_blocks();
  EXPECT_NE(message().find("PROGRAM IN USE"), std::string::npos) << message();
  edit(1234);
  ASSERT_GE(find_program(RECORDER_PROGRAM_NUMBER), 0);
  remove_program_entry(RECORDER_PROGRAM_NUMBER);
  recompute_program_pointers();
  insert_recorded_blocks();
  EXPECT_NE(message().find("NOT FOUND"), std::string::npos) << message();
}

}  // namespace
