// The parts loader's RUN MODE screen: the loader program the set-up calls
// for, the checks of its fields, the counters that follow the variables, and
// CYCLE START with its refusals and the program it writes into MDI.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "loader_screen_support.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_start.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/parameters.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/block_executor.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/loader_setup.h"
#include "lathe/devices/parts_loader.h"
#include "screen/frame_buffer_driver.h"

namespace {

// Drives the RUN MODE tab's handler key by key against the real field table and loader variables.
// A test writes the job into the variables, calls enter() to open the screen, then sends keys with
// pass(), where 0 stands for a pass without a key. The results are read back from the current
// slot, the counter values, loader_program, the message texts and the MDI program. Changes to the
// variables show only after a further pass, and CYCLE START also needs the automatic door fitted
// and switched on.
struct run_mode : loader_screen_test<handle_run_mode_tab, run_mode_slot, run_mode_fields, run_mode_values> {
  void reset_screen_words() override {
    reset_loader_setup_words();
    reset_grid_pattern_words();
    reset_run_mode_words();
    // Variables 100, 101 and 102 are the pick-up, put-away and current part counters. The range
    // 500 to 542 takes in the job words and the two operation programs, 501 and 517.
    for (int16_t n : {100, 101, 102}) *loader_variable(n) = 0.0f;
    for (int16_t n = 500; n <= 542; ++n) *loader_variable(n) = 0.0f;
    grid_operations() = 0;
  }
  // The operation count is kept twice, in variable 500 and in grid_operations(), so both are
  // written together. A fraction stays in the variable but is cut off in the word: 1.9 gives 1.
  static void set_up_job(float operations, float work_type, float stacked) {
    *loader_variable(500) = operations;
    *loader_variable(542) = work_type;
    *loader_variable(518) = stacked;
    grid_operations() = int16_t(operations);
  }
  // Both words count: a non-zero error time with the setting at 0 is still refused at CYCLE START,
  // as the "door off" case shows.
  static void door_fitted(bool on) {
    set_parameter_by_number(PAR_A_DOOR_OPEN_ERRTIME, on ? 500 : 0);
    set_setting(SETTING_AUTO_DOOR, on ? 1 : 0);
  }
  static std::string screen() {
    std::string out;
    // The rows are copied by their full size, so a zero byte inside one does not cut it short. The
    // newline keeps a search from matching across two rows.
    for (const auto& row : screen_text_map) out.append(row, sizeof row).push_back('\n');
    return out;
  }
  // message() is the message line here; the screen's own texts are conv_message().
  using editor_test::message;
  static std::string conv_message() { return loader_screen_test::message(); }
  static bool has(const std::string& text, const char* line) { return text.find(shown(line)) != std::string::npos; }
};

TEST_F(run_mode, CurrentProgramFollowsTheSetUp) {
  struct row {
    float operations, work_type, stacked;
    int32_t program;
  } rows[] = {
      {1, 1, 1, 9711}, {2, 1, 1, 9712}, {1, 0, 1, 9713}, {1, 0, 2, 9714}, {1, 0, 3, 9714},
      {0, 0, 0, 9711},  // an empty set-up
      {2, 0, 1, 9711}, {1, 1, 2, 9711}, {1.9f, 0, 1.9f, 9713},  // truncated
  };
  enter();
  // Each row overwrites all three inputs, so one enter() serves the whole table and a single pass
  // must pick up the new job.
  for (const row& r : rows) {
    set_up_job(r.operations, r.work_type, r.stacked);
    pass(0);
    EXPECT_EQ(loader_program, r.program) << r.operations << " " << r.work_type << " " << r.stacked;
  }
}

TEST_F(run_mode, ChecksAndStores) {
  set_up_job(1, 0, 1);
  enter();
  EXPECT_EQ(run_mode_slot, &run_mode_fields[RUN_OP1_PROGRAM]);
  EXPECT_NE(static_cast<input_field_rec*>(run_mode_fields[RUN_OP2_PROGRAM].widget)->greyed, 0);
  struct row {
    int16_t slot;
    const char* typed;
    const char* message;  // nullptr: accepted
    int16_t variable;
    float stored;
  } rows[] = {
      {RUN_OP1_PROGRAM, "O100", "Invalid input!", 501, 0.0f},
      {RUN_OP1_PROGRAM, "123456", "Invalid input!", 501, 0.0f},
      {RUN_OP1_PROGRAM, "100", nullptr, 501, 100.0f},
      {RUN_OP2_PROGRAM, "200", "Unavailable! Only one operation", 517, 0.0f},
      {RUN_CURRENT_PART, "-3", "Invalid input!", 102, 0.0f},
      {RUN_CURRENT_PART, "3", nullptr, 102, 3.0f},
      {RUN_PICK_UP, "4", nullptr, 100, 4.0f},
      {RUN_PUT_AWAY, "2", nullptr, 101, 2.0f},
  };
  // The order of the rows matters: refused entries for a variable come before the accepted one, so
  // the 0 they expect shows that nothing was stored.
  for (const row& r : rows) {
    SCOPED_TRACE(r.typed);
    // Without this the "Invalid input!" of a refused row would still stand when the next, accepted
    // row expects no message.
    hide_conv_message();
    write(r.slot, r.typed);
    if (r.message)
      EXPECT_NE(conv_message().find(r.message), std::string::npos) << conv_message();
    else
      EXPECT_EQ(conv_message(), "");
    EXPECT_EQ(*loader_variable(r.variable), r.stored);
  }
  // two operations open OP 2 PROGRAM
  set_up_job(2, 1, 1);
  // The screen is entered again after the job changes, before the greyed word is read.
  enter();
  EXPECT_EQ(static_cast<input_field_rec*>(run_mode_fields[RUN_OP2_PROGRAM].widget)->greyed, 0);
  write(RUN_OP2_PROGRAM, "O200");
  EXPECT_NE(conv_message().find("Invalid input!"), std::string::npos);
  write(RUN_OP2_PROGRAM, "200");
  EXPECT_EQ(*loader_variable(517), 200.0f);
}

TEST_F(run_mode, LinksRingAndSkipCurrentProgram) {
  enter();
  const int16_t down[] = {RUN_OP2_PROGRAM, RUN_CURRENT_PART, RUN_PICK_UP, RUN_PUT_AWAY, RUN_OP1_PROGRAM};
  for (int16_t want : down) {
    pass(KDOWN);
    EXPECT_EQ(run_mode_slot, &run_mode_fields[want]);
  }
  // The downward walk ended on down[4], so going up starts at its neighbour: i = 4 gives index 3,
  // and i = 0 wraps to index 4, OP 1 PROGRAM again.
  for (int i = 4; i >= 0; --i) {
    pass(KUP);
    EXPECT_EQ(run_mode_slot, &run_mode_fields[down[(i + 4) % 5]]);
  }
  struct side {
    int16_t from, key, to;
  } sides[] = {
      {RUN_OP2_PROGRAM, KLEFT, RUN_CURRENT_PART}, {RUN_OP2_PROGRAM, KRIGHT, RUN_CURRENT_PART},
      {RUN_CURRENT_PART, KLEFT, RUN_OP2_PROGRAM}, {RUN_CURRENT_PART, KRIGHT, RUN_OP2_PROGRAM},
      {RUN_OP1_PROGRAM, KLEFT, RUN_OP1_PROGRAM},  {RUN_PICK_UP, KRIGHT, RUN_PICK_UP},
      {RUN_PUT_AWAY, KLEFT, RUN_PUT_AWAY},
  };
  for (const side& s : sides) {
    // The slot is set directly, so no row depends on where the one before it ended. Fields without
    // a side neighbour must keep the cursor.
    run_mode_slot = &run_mode_fields[s.from];
    pass(s.key);
    EXPECT_EQ(run_mode_slot, &run_mode_fields[s.to]) << s.from << " " << s.key;
  }
}

TEST_F(run_mode, CountersFollowTheVariablesAndSaturate) {
  enter();
  *loader_variable(100) = 7.0f;
  *loader_variable(101) = 5.9f;
  *loader_variable(102) = 6.0f;
  *loader_variable(501) = 1e20f;  // beyond int32: saturated, not undefined
  pass(0);
  EXPECT_EQ(run_mode_values[RUN_PICK_UP], 7);
  // The fraction is dropped, not rounded: 5.9 shows as 5.
  EXPECT_EQ(run_mode_values[RUN_PUT_AWAY], 5);
  EXPECT_EQ(run_mode_values[RUN_CURRENT_PART], 6);
  EXPECT_EQ(run_mode_values[RUN_OP1_PROGRAM], INT32_MAX);
}

TEST_F(run_mode, CycleStartWritesTheLoaderCallIntoMdi) {
  struct row {
    float operations, work_type, stacked;
    const char* qdx;
    const char* lines[4];
  } rows[] = {
      {1, 0, 1, "M98 P9713; ; M98 P100; M99;", {"M98 P9713", "M98 P100", "M99", nullptr}},
      {2, 1, 1, "M98 P9712; ;M30;", {"M98 P9712", "M30", nullptr, nullptr}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.qdx);
    empty_program_store();
    // Computed from the emptied store, so it has to follow empty_program_store().
    directory_check_word = int16_t(~program_directory_crc());
    door_fitted(true);
    // The previous row left the control in MDI; starting from here makes the change to MODE_MDI
    // visible for each row.
    operating_mode = MODE_CONV_JOG;
    set_up_job(r.operations, r.work_type, r.stacked);
    *loader_variable(501) = 100.0f;
    *loader_variable(517) = 200.0f;
    enter();
    pass(KSTART);
    EXPECT_STREQ(QDX_code, r.qdx);
    EXPECT_EQ(conversational_key, KSTART);  // left for the machine keys
    EXPECT_EQ(operating_mode, MODE_MDI);
    EXPECT_EQ(run_mode_sent_flag, 1);
    const std::string text = mdi();
    // The nullptr entries only pad the shorter list.
    for (const char* line : r.lines)
      if (line) {
        EXPECT_TRUE(has(text, line)) << line << "\n" << text;
      }
    // Variable 517 holds 200 in both rows, yet the OP 2 program is not called from the MDI text,
    // even with two operations.
    EXPECT_EQ(text.find(shown("M98 P200")), std::string::npos) << text;
  }
}

TEST_F(run_mode, RefusedCycleStartsWriteNothing) {
  set_up_job(1, 0, 1);
  struct refusal {
    const char* what;
    void (*prepare)();
    void (*undo)();
    // With nullptr no text is checked, only that the memory and the mode are unchanged.
    const char* message;
    bool hint;
  };
  const refusal cases[] = {
      {"no automatic door", [] { door_fitted(false); }, [] {}, "AUTO DOOR is not enabled.", true},
      {"door off", [] { set_parameter_by_number(PAR_A_DOOR_OPEN_ERRTIME, 500); set_setting(SETTING_AUTO_DOOR, 0); },
       [] {}, "AUTO DOOR is not enabled.", true},
      {"alarm", [] { door_fitted(true); alarm_count = 1; }, [] { alarm_count = 0; }, nullptr, false},
      {"busy", [] { door_fitted(true); controller_mailbox.busy.store(1); },
       [] { controller_mailbox.busy.store(0); }, "WAIT OR RESET", false},
      {"program stop", [] { door_fitted(true); execution_state.store(EXEC_PROGRAM_STOP); },
       [] { execution_state.store(0); }, nullptr, false},
      {"single block in a cycle", [] { door_fitted(true); run_state = 2; single_block_switch = -1; },
       [] { run_state = 0; single_block_switch = 0; }, nullptr, false},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.what);
    enter();
    // Taken after enter(), so anything written on opening the screen does not count as a change.
    const bytes before = memory();
    // Emptied so that a text left by an earlier case cannot satisfy the search below.
    message_line_text[0] = 0;
    c.prepare();
    pass(KSTART);
    // Takes back the alarm, busy, execution and run words before the next case. The door words
    // need no undo, since each prepare sets them itself.
    c.undo();
    EXPECT_EQ(memory(), before);
    EXPECT_EQ(operating_mode, MODE_CONV_JOG);
    if (c.message) {
      // Door refusals are looked for in the whole screen text, the others in the message line.
      const std::string shown_text = c.hint ? screen() : message();
      EXPECT_NE(shown_text.find(c.message), std::string::npos) << shown_text;
    }
    if (c.hint) {
      // the refusal stays on the hint line until the next key
      pass(0);
      EXPECT_NE(screen().find(c.message), std::string::npos);
      pass(KDOWN);
      EXPECT_EQ(screen().find(c.message), std::string::npos);
    }
  }
}

}  // namespace
