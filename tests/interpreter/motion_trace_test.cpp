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
  if constexpr (is_lathe) GTEST_SKIP() << "MILL-form blocks: the LATHE's G-code groups (no G91, G90 a turning cycle) and defaults (G18, G99, no G49) differ";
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
  if constexpr (is_lathe) GTEST_SKIP() << "MILL line form; the LATHE's (X and Z in tenths, T with the offset) is tested in tests/lathe";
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

// A block of the DNC ring is named by the DNC program's number (O- for a
// DNC text without an O line) with line 0, whatever program entry the record
// holds (the ring lies behind the current program, and entry 0 is MDI's).
TEST_F(MotionTrace, DncBlockNamedByTheDncProgram) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL line form";
  set_metric(false);
  struct {
    int32_t dnc_program;
    int16_t program_index;
    const char* line;
  } cases[] = {
      {1007, 0, "1 O01007 L0 RAPID X1.0000/1.0000 T0"},
      {99999, 1, "1 O99999 L0 RAPID X1.0000/1.0000 T0"},
      {-1, 0, "1 O- L0 RAPID X1.0000/1.0000 T0"},
  };
  for (const auto& c : cases) {
    motion_block_rec r{};
    r.code = 0;
    r.kind[AXIS_X] = 2;
    r.target[AXIS_X] = 10000;
    r.program_index = c.program_index;
    r.memory_position = 0;
    program_memory[0] = 0;  // the ring's end mark: a block without words
    const int32_t zero[10] = {};
    char line[128];
    ASSERT_GT(format_motion_trace(line, sizeof line, r, 1, zero, zero, 0, 0, c.dnc_program), 0);
    EXPECT_STREQ(line, c.line);
  }
}

// The F printed is the programmed F when the feed word stands for it within
// a thousandth (its whole counts miss it by a hair), else the feed word's own rate.
TEST_F(MotionTrace, ProgrammedFeedPrinted) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL line form";
  set_metric(false);
  struct {
    int32_t feed_rate;   // the rate the feed word stands for, 0.0001 in/min
    int32_t programmed;  // the F word in force, 0 none
    const char* f;
  } cases[] = {
      {99999, 100000, " F10.0000 "}, {100016, 100000, " F10.0000 "}, {199998, 200000, " F20.0000 "},
      {99999, 0, " F9.9999 "},       {98820, 100000, " F9.8820 "},  {50000, 100000, " F5.0000 "},
  };
  for (const auto& c : cases) {
    motion_block_rec r{};
    r.code = 1;
    r.kind[AXIS_X] = 2;
    r.target[AXIS_X] = 10000;
    r.program_index = -1;
    r.feed = c.feed_rate;
    r.value = 1;
    r.length_2 = 1;
    const int32_t zero[10] = {};
    char line[160];
    ASSERT_GT(format_motion_trace(line, sizeof line, r, 1, zero, zero, 1, c.programmed), 0);
    EXPECT_NE(std::strstr(line, c.f), nullptr) << line << " for " << c.feed_rate << " / " << c.programmed;
  }
}

}  // namespace

namespace {

// Places lead_in longer blocks and then lines short ones as the blocks of
// directory entry 1 (O1000) from offset at, with program memory ending
// behind them as the program store leaves it; the offset of each block.
std::vector<int32_t> place_program(int32_t at, int16_t lines, int16_t lead_in = 0) {
  std::vector<int32_t> blocks;
  for (int16_t i = 0; i < lead_in + lines; ++i) {
    const std::string line = i < lead_in ? "G00 Z1. (LEAD-IN " + std::to_string(i) + ")" : "G01 X" + std::to_string(i) + ".";
    std::memcpy(token_text_buffer, line.data(), line.size());
    const int16_t n = tokenize_block_text(int16_t(line.size()));
    uint8_t* p = program_memory + at;
    const int16_t length = int16_t(n + 4);
    p[0] = '@';
    p[1] = uint8_t(length);
    std::memcpy(p + 2, block_line_buffer, size_t(n));
    p[length - 2] = ';';
    p[length - 1] = uint8_t(length);
    blocks.push_back(at);
    at += length;
  }
  program_memory[at] = program_memory[at + 1] = 0;
  program_offsets[1] = blocks.front();
  program_numbers[1] = 1000;
  memory_used_end = at + 2;
  return blocks;
}

// The L field of the trace line of a straight move of the block at position.
int32_t traced_line(int32_t position) {
  motion_block_rec r{};
  r.code = 1;
  r.kind[AXIS_X] = 2;
  r.program_index = 1;
  r.memory_position = position;
  const int32_t zero[10] = {};
  char line[256];
  if (format_motion_trace(line, sizeof line, r, 1, zero, zero, 0) < 0) return -1;
  const char* l = std::strstr(line, " L");
  return l ? std::atoi(l + 2) : -1;
}

}  // namespace

// The line count goes on from the block traced last; a jump back, a block
// the count passes over and a program moved by an edit are counted afresh.
TEST_F(MotionTrace, LineOfEachBlockInAnyOrder) {
  std::vector<int32_t> blocks = place_program(block_at, 40);
  // {block, expected line}: forward, the same again, back to the start, a
  // jump back into the middle, on to the end.
  const int16_t order[][2] = {{0, 1}, {4, 5}, {4, 5}, {30, 31}, {2, 3}, {17, 18}, {39, 40}};
  for (const auto& row : order) EXPECT_EQ(traced_line(blocks[size_t(row[0])]), row[1]) << row[0];
  // A position inside a block is no block start: no line.
  EXPECT_EQ(traced_line(blocks[20] + 1), 0);
  EXPECT_EQ(traced_line(blocks[25]), 26);
  // Three longer blocks inserted at the front (the program starts where it
  // did): each block's line is the new one.
  blocks = place_program(block_at, 40, 3);
  for (const auto& row : order) EXPECT_EQ(traced_line(blocks[size_t(row[0] + 3)]), row[1] + 3) << row[0];
  // The program moved elsewhere.
  blocks = place_program(block_at + 7, 40);
  for (const auto& row : order) EXPECT_EQ(traced_line(blocks[size_t(row[0])]), row[1]) << row[0];
}
