// A lathe for the turning-cycle tests: X programmed on the diameter, X and Z
// of 80000 counts an inch, inch units, no work offsets, spindle steps 4096 a
// turn and a spindle speed queued, and a runner that takes a block through
// the read-ahead's continue step pass after pass (the queue drained between
// passes as the executor would), logging every record queued.
#pragma once
#include "../interpreter/moves_support.h"

#include <string>
#include <vector>

#include "executive/check_words.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "interpreter/cutter_compensation.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_functions.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/gcode_dispatch.h"
#include "lathe/interpreter/motion_group.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/nose_comp.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "lathe/interpreter/single_pass_cycles.h"
#include "lathe/interpreter/threading.h"
#include "offsets/offset_tables.h"

struct lathe_cycle_test : moves_test {
  std::vector<motion_block_rec> log;  // every record queued, in order (block end records aside)
  int max_per_pass = 0;               // the most records one pass queued

  void SetUp() override {
    moves_test::SetUp();
    directory_check_word = int16_t(~program_directory_crc());
    set_axis_parameter(KIND_SWITCHES, AXIS_X, LSW_DIAMETER_PRG);
    set_setting(SETTING_COORDINATE_SYSTEM, 0);
    set_parameter_by_number(PAR_SPINDLE_STEPS_PER_REV, 4096);
    set_parameter_by_number(PAR_MAX_SPINDLE_RPM, 4000);
    set_parameter_by_number(PAR_MAX_SP_RPM_LOW_GEAR, 1000);
    for (int16_t r = 0; r < work_offset_row_count; ++r)
      for (int16_t a = 0; a < work_offset_axis_count; ++a) work_offset_table[r][a] = 0;
    for (int16_t a = 0; a < work_offset_axis_count; ++a) common_work_offset[a] = 0;
    reset_lathe_offset_words();
    reset_lathe_dispatch_words();
    reset_single_pass_cycle_words();
    reset_threading_words();
    reset_nose_comp_words();
    modal_codes[GROUP_FEED_MODE] = 99;
    modal_codes[GROUP_CUTTER_COMP] = 40;
    modal_codes[GROUP_WORK_OFFSET] = 54;
    reset_offsets_from_tables();
    for (int16_t a = 0; a < 10; ++a) axis_targets[a] = axis_targets_previous[a] = 0;
    main_spindle_queued_speed = 500;
    thread_chamfer_on = 0;
    cycle_expansion_active = 0;
    sequence_block_marks = 0;
    pending_stop_code = 0;
  }

  // Takes the records queued since the last call into the log and retires them.
  int collect() {
    int n = 0;
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s)) {
      const motion_block_rec& r = motion_queue[s];
      if (r.letter == 'E') continue;
      log.push_back(r);
      ++n;
    }
    drain();
    if (n > max_per_pass) max_per_pass = n;
    return n;
  }

  // Runs line's codes pass after pass until they are done; the passes taken.
  // A letter given (override) takes value before the first pass: a word the
  // parser keeps in range, as a cycle may still meet it.
  int run_block(const std::string& line, char override = 0, int32_t value = 0) {
    EXPECT_EQ(parse(line), 0) << line;
    if (override != 0) block_word_values[letter_slot(override)] = value;
    multistep_code_state = 1;
    continue_multistep_code();
    int passes = 1;
    collect();
    while (multistep_code_state != 0 && passes < 5000) {
      continue_multistep_code();
      collect();
      ++passes;
    }
    EXPECT_EQ(multistep_code_state, 0) << line << ": the code never ended";
    return passes;
  }

  // Runs lines and forgets what they queued.
  void start_at(const std::string& line) {
    run_block(line);
    log.clear();
    max_per_pass = 0;
  }

  // The moves of the log (rapids and feeds, X on the radius in the axis unit).
  std::vector<motion_block_rec> moves() const {
    std::vector<motion_block_rec> out;
    for (const motion_block_rec& r : log)
      if (r.letter == 0 && (r.code == 0 || r.code == 1)) out.push_back(r);
    return out;
  }
  // The alarm blocks of the log, as alarm numbers.
  std::vector<int16_t> alarms() const {
    std::vector<int16_t> out;
    for (const motion_block_rec& r : log)
      if (r.code < 0) out.push_back(int16_t(r.code > -100 ? 300 - r.code : -r.code));
    return out;
  }
};

// A move as the tests compare it: code (0 rapid, 1 feed), the X and Z
// targets (axis unit, X on the radius; kNone where the axis has no word).
struct xz_move {
  int16_t code;
  int32_t x, z;
};
inline constexpr int32_t kNone = INT32_MIN;

inline xz_move as_move(const motion_block_rec& r) {
  return {r.code, r.kind[AXIS_X] != 0 ? r.target[AXIS_X] : kNone, r.kind[AXIS_Z] != 0 ? r.target[AXIS_Z] : kNone};
}

inline void expect_moves(const std::vector<motion_block_rec>& got, const std::vector<xz_move>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const xz_move m = as_move(got[i]);
    EXPECT_EQ(m.code, want[i].code);
    EXPECT_EQ(m.x, want[i].x);
    EXPECT_EQ(m.z, want[i].z);
  }
}
