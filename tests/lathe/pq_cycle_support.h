// The P-Q profile cycles run as whole programs: the lathe of the turning-cycle
// tests (X on the diameter, inch, no work offsets) with programs loaded into
// the program store and the read-ahead stepped pass after pass, the queue
// drained into the log as the executor would.
#pragma once
#include <string>

#include "../emulator/served_program_file.h"
#include "cycle_run_support.h"
#include "lathe/control/machine_control.h"
#include "lathe/control/program_run.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/interpreter/profile_capture.h"
#include "lathe/interpreter/stock_removal.h"
#include "program/directory.h"
#include "program/program_loader.h"

struct pq_cycle_test : lathe_cycle_test {
  void SetUp() override {
    lathe_cycle_test::SetUp();
    reset_stock_removal_words();
    reset_pattern_cycle_words();
    reset_profile_capture_words();
    profile_pass_code = 0;
    set_setting(LSETTING_CAN_CYCLE_CUT_DEPTH, 1000);
    set_setting(LSETTING_CAN_CYCLE_RETRACTION, 500);
  }

  // Loads the programs of text (between '%' lines) into program memory.
  static void load(const std::string& text) {
    served_program_file file(text, "PQ.NC");
    save_directory_backup();
    int32_t number = -1;
    ASSERT_EQ(load_programs_from_text('2', &number), 0);
    directory_check_word = int16_t(~program_directory_crc());
  }

  // Runs program number from its first block until the read-ahead stops (M30,
  // an alarm) or passes run out; the passes taken.
  int run_program(int32_t number, int passes = 20000) {
    current_program = find_program(number);
    EXPECT_GE(current_program, 0);
    start_read_ahead(program_offsets[current_program]);
    int n = 0;
    for (; n < passes && read_ahead_running; ++n) {
      run_lathe_read_ahead();
      collect();
    }
    return n;
  }

  // Loads text and runs its program (the number after its first "O"; a
  // test that runs several programs gives each its own number).
  int run_text(const std::string& text, int passes = 20000) {
    load(text);
    const size_t o = text.find('O');
    return run_program(int32_t(std::stol(text.substr(o + 1, 5))), passes);
  }
};

// Axis units of a hand value: X inches on the diameter to 0.0001 in on the
// radius, Z inches to 0.0001 in (halves away from zero).
inline int32_t rx(double diameter) {
  const double v = diameter * 5000.0;
  return int32_t(v < 0 ? v - 0.5 : v + 0.5);
}
inline int32_t rz(double z) {
  const double v = z * 10000.0;
  return int32_t(v < 0 ? v - 0.5 : v + 0.5);
}
