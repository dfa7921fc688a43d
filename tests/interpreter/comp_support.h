// Compensation and pocket tests: the move machine with tool offsets set
// directly and programs run block by block as the read-ahead would.
#pragma once
#include <string>
#include <vector>

#include "moves_support.h"
#include "executive/setting_numbers.h"
#include "interpreter/cutter_compensation.h"
#include "offsets/offset_tables.h"

struct comp_test : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    reset_cutter_compensation_words();
    for (int16_t t = 0; t < tool_offset_count; ++t)
      for (int16_t c = 0; c < tool_offset_column_count; ++c) tool_offset_table[c][t] = 0;
    for (auto& t : axis_targets) t = 0;
    for (auto& t : last_move_targets) t = 0;
    read_ahead_running = 1;
    pending_stop_code = 0;
  }

  // Tool n's radius (diameter geometry column, which holds radii with setting 40 off).
  static void set_tool_radius(int16_t n, int32_t r) { tool_offset_table[TOOL_DIAMETER_GEOMETRY][n - 1] = r; }

  // Runs the lines one by one; stops at a parser error or a pending stop.
  static void run_lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      ASSERT_EQ(run(line), 0) << line;
      if (pending_stop_code != 0) return;
    }
  }

  // The committed motion and alarm records in queue order.
  static std::vector<motion_block_rec> records() {
    std::vector<motion_block_rec> out;
    int16_t slot = motion_queue_read_index.load();
    for (int16_t n = motion_queue_count.load(); n > 0; --n, slot = next_queue_slot(slot)) {
      const motion_block_rec& r = motion_queue[slot];
      if (r.code <= 2 && (r.letter == 0 || r.letter == 2 || r.letter == 3)) out.push_back(r);
    }
    return out;
  }
};
