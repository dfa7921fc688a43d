// A machine for the move tests: X, Y and Z of 80000 motor counts per inch
// (8 counts per 0.0001 in), A and B of 1 count per 0.001 degree, and
// helpers that run a block through the modal motion step or a whole program
// through the read-ahead, with a drain that retires records in order as the
// block executor would.
#pragma once
#include <string>
#include <vector>

#include "interpreter_support.h"
#include "executive/power_up.h"
#include "interpreter/block_words.h"
#include "interpreter/execution.h"
#include "interpreter/modal_motion.h"
#include "interpreter/read_ahead.h"

struct moves_test : interpreter_test {
  void SetUp() override {
    interpreter_test::SetUp();
    for (int16_t axis : {AXIS_X, AXIS_Y, AXIS_Z}) set_axis_parameter(KIND_RATIO, axis, 80000);
    for (int16_t axis : {AXIS_A, AXIS_B}) set_axis_parameter(KIND_RATIO, axis, 1000);
    compute_axis_unit_scales();
    reset_modal_codes();
    reset_motion_queue();
  }

  // Parses line and interprets it as the read-ahead would; the parser's
  // result (the block is not interpreted when it is not 0).
  static int16_t run(const std::string& line) {
    const int16_t r = parse(line);
    if (r != 0) return r;
    multistep_code_state = 1;
    continue_multistep_code();
    return 0;
  }

  // Stores lines as consecutive blocks at block_at, ending in the 0 of a
  // program end, and arms the read-ahead there.
  static void store_program(const std::vector<std::string>& lines) {
    int32_t at = block_at;
    for (const std::string& line : lines) {
      std::memcpy(token_text_buffer, line.data(), line.size());
      const int16_t n = tokenize_block_text(int16_t(line.size()));
      ASSERT_GE(n, 0) << line;
      uint8_t* p = program_memory + at;
      const int16_t length = int16_t(n + 4);
      p[0] = '@';
      p[1] = uint8_t(length);
      std::memcpy(p + 2, block_line_buffer, size_t(n));
      p[length - 2] = ';';
      p[length - 1] = uint8_t(length);
      at += length;
    }
    program_memory[at] = program_memory[at + 1] = 0;
    start_read_ahead(block_at);
  }

  static void start_read_ahead(int32_t position) {
    run_position = position;
    read_ahead_running = 1;
    read_ahead_state = READ_BLOCK;
    cycle_running = 1;
  }

  static int16_t committed() { return motion_queue_count.load(); }

  // Retires the oldest record as the executor would; false when none is left.
  static bool retire_one() {
    const int16_t slot = motion_queue_read_index.load();
    if (slot == motion_queue_write_index.load()) return false;
    if ((motion_queue[slot].flags & BLOCK_END) && lookahead_count > 0) --lookahead_count;
    const int16_t next = next_queue_slot(slot);
    motion_queue_read_index.store(next);
    motion_queue_prep_index.store(next);
    motion_queue_done_index.store(next);
    motion_queue_count.fetch_sub(1);
    return true;
  }
  static void drain() {
    while (retire_one()) {
    }
  }
};
