// The motion trace of a program of rapids, lines, arcs and a helix in inch
// against the reference worked out by hand (tests/fixtures/motion_trace).
// A tap writes a record's line when it is committed; a drain retires the
// records in order, standing in for the block executor.
#include "moves_support.h"

#include <fstream>
#include <sstream>

#include "../support/temp_dir.h"
#include "executive/machine_state.h"
#include "interpreter/motion_trace.h"
#include "program/directory.h"
#include "program/program_loader.h"
#include "transfer/disk_read.h"
#include "../emulator/served_program_file.h"

namespace {

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(ZELK_SOURCE_DIR) + "/tests/fixtures/motion_trace/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes the trace line of every record committed since the last call.
struct trace_tap {
  int16_t seen = 0;
  int32_t number = 0;
  int32_t position[10] = {};  // where each axis stands after the records traced so far
  int32_t offsets[10] = {};
  std::string text;

  void take() {
    const int16_t write = motion_queue_write_index.load();
    for (; seen != write; seen = next_queue_slot(seen)) {
      const motion_block_rec& r = motion_queue[seen];
      char line[256];
      if (format_motion_trace(line, sizeof line, r, number + 1, position, offsets, tool_in_spindle.load()) < 0)
        continue;
      ++number;
      text += line;
      text += '\n';
      for (int a = 0; a < 10; ++a)
        if (r.kind[a] > 0) position[a] = r.target[a];
    }
  }
};

using MotionTrace = moves_test;

TEST_F(MotionTrace, InchProgramMatchesTheHandWorkedReference) {
  served_program_file file(fixture("moves_inch.nc"), "MOVES.NC");
  save_directory_backup();
  int32_t number = -1;
  ASSERT_EQ(load_programs_from_text('2', &number), 0);
  ASSERT_EQ(number, 1000);
  current_program = find_program(1000);
  tool_in_spindle.store(1);
  start_read_ahead(program_offsets[current_program]);
  trace_tap tap;
  for (int pass = 0; pass < 40 && read_ahead_running; ++pass) {
    run_read_ahead();
    tap.take();
    drain();
  }
  EXPECT_EQ(pending_stop_code, STOP_PROGRAM_END);
  const std::string reference = fixture("moves_inch.trace");
  ASSERT_FALSE(reference.empty());
  EXPECT_EQ(tap.text, reference);
}

TEST_F(MotionTrace, NotAMotionRecordGivesNoLine) {
  motion_block_rec r{};
  r.letter = 'E';
  char line[64];
  const int32_t zero[10] = {};
  EXPECT_EQ(format_motion_trace(line, sizeof line, r, 1, zero, zero, 0), -1);
  r.letter = 'M';
  r.code = 100;
  EXPECT_EQ(format_motion_trace(line, sizeof line, r, 1, zero, zero, 0), -1);
}

TEST_F(MotionTrace, MetricAndWorkOffsets) {
  set_metric(true);
  motion_block_rec r{};
  r.code = 0;
  r.kind[AXIS_X] = 2;
  r.target[AXIS_X] = -12345;  // mm
  r.kind[AXIS_A] = 2;
  r.target[AXIS_A] = 90000;   // degrees
  r.program_index = -1;
  const int32_t zero[10] = {};
  int32_t offsets[10] = {};
  offsets[AXIS_X] = 2000;
  char line[128];
  ASSERT_GT(format_motion_trace(line, sizeof line, r, 7, zero, offsets, 3), 0);
  EXPECT_STREQ(line, "7 O- L0 RAPID X-12.345/-10.345 A90.000/90.000 T3");
}

}  // namespace
