// Chamfer and corner rounding of lathe blocks parsed as the editor stores
// them and run through the motion-group step: the ",C"/",R" corner between
// two blocks, the G01 I/K/R chamfer with the next program block, and their
// refusals as queued alarm blocks. Inch, X on the diameter; targets are in
// the axis unit (0.0001 in) with X as a radius.
#include "../interpreter/interpreter_support.h"

#include <vector>

#include "executive/alarm_numbers.h"
#include "executive/check_words.h"
#include "executive/machine_keys.h"
#include "executive/power_up.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/corner_rounding.h"
#include "interpreter/read_ahead.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/corners.h"
#include "lathe/interpreter/motion_group.h"
#include "lathe/interpreter/move_builders.h"

namespace {

struct LatheCorners : interpreter_test {
  static constexpr int32_t program_at = 2100000;  // where the multi-block programs are stored

  void SetUp() override {
    interpreter_test::SetUp();
    directory_check_word = int16_t(~program_directory_crc());
    for (int16_t a = 0; a < 12; ++a) set_axis_parameter(KIND_SWITCHES, a, 0);
    set_axis_parameter(KIND_SWITCHES, AXIS_X, LSW_DIAMETER_PRG);
    set_axis_parameter(KIND_RATIO, AXIS_X, 20000);
    set_axis_parameter(KIND_RATIO, AXIS_Z, 40000);
    compute_axis_unit_scales();
    modal_codes[GROUP_FEED_MODE] = 98;
    modal_codes[GROUP_PLANE] = 18;
    modal_codes[GROUP_CUTTER_COMP] = 40;
    for (int16_t a = 0; a < 10; ++a) axis_targets[a] = axis_targets_previous[a] = axis_offsets[a] = 0;
    clear_corner_run_state();
    read_ahead_running = 1;
    offsets.clear();
  }

  // Stores lines one after another at program_at, as the read-ahead finds them.
  std::vector<int32_t> offsets;
  void program(const std::vector<std::string>& lines) {
    int32_t at = program_at;
    offsets.clear();
    for (const auto& line : lines) {
      std::memcpy(token_text_buffer, line.data(), line.size());
      const int16_t n = tokenize_block_text(int16_t(line.size()));
      ASSERT_GE(n, 0) << line;
      frame_block_items(program_memory + at, block_line_buffer, n);
      offsets.push_back(at);
      at += n + 4;
    }
    offsets.push_back(at);  // the end of the program (two zero bytes)
  }
  // Parses block i and runs its motion-group step; the slot it started at.
  int16_t step(size_t i) {
    const int16_t at = motion_queue_write_index.load();
    EXPECT_EQ(parse_block(offsets[i], program_memory), 0) << "block " << i;
    run_position = offsets[i + 1];
    multistep_code_state = 1;
    EXPECT_EQ(run_motion_group_step(), 0) << "block " << i;
    return at;
  }
  // Runs every block of lines; the slot the first one started at.
  int16_t run(const std::vector<std::string>& lines) {
    program(lines);
    const int16_t at = motion_queue_write_index.load();
    for (size_t i = 0; i < lines.size(); ++i) step(i);
    return at;
  }
  static const motion_block_rec& block(int16_t slot) { return motion_queue[slot]; }
  static int16_t write_index() { return motion_queue_write_index.load(); }
  // The alarm blocks queued from slot on, as alarm numbers.
  static std::vector<int32_t> alarms_from(int16_t slot) {
    std::vector<int32_t> out;
    for (int16_t s = slot; s != write_index(); s = int16_t((s + 1) % motion_queue_size))
      if (motion_queue[s].code < 0) out.push_back(-motion_queue[s].code);
    return out;
  }
};

}  // namespace

TEST_F(LatheCorners, ChamferBetweenLinesEndsShortAndTurnsAt45Degrees) {
  // X 0.5 -> 1.0 (radius), then Z 0 -> -1.0: chamfer 0.1 from the corner on both.
  const int16_t at = run({"G00 X1. Z0", "G01 X2. ,C0.1 F5.", "Z-1."});
  const int16_t first = int16_t(at + 1);
  EXPECT_EQ(block(first).code, 1);
  EXPECT_EQ(block(first).target[AXIS_X], 9000);  // 0.1 short on the radius
  EXPECT_EQ(block(first).target[AXIS_Z], 0);
  const motion_block_rec& chamfer = block(int16_t(first + 1));
  EXPECT_EQ(chamfer.code, 1);
  EXPECT_EQ(chamfer.target[AXIS_X], 10000);
  EXPECT_EQ(chamfer.target[AXIS_Z], -1000);  // the Z move starts 0.1 along
  EXPECT_NE(chamfer.kind[AXIS_X], 0);
  EXPECT_NE(chamfer.kind[AXIS_Z], 0);
  EXPECT_EQ(block(int16_t(first + 2)).target[AXIS_Z], -10000);
  EXPECT_EQ(write_index(), first + 3);
  EXPECT_EQ(corner_pending_plane, 0);
}

TEST_F(LatheCorners, ABlockEndingOneCornerCanRequestTheNext) {
  const int16_t at = run({"G00 X1. Z0", "G01 X2. ,C0.1 F5.", "Z-1. ,C0.1", "X3."});
  const int32_t want[][2] = {{9000, 0}, {10000, -1000}, {10000, -9000}, {11000, -10000}, {15000, -10000}};
  for (int16_t i = 0; i < 5; ++i) {
    EXPECT_EQ(block(int16_t(at + 1 + i)).target[AXIS_X], want[i][0]) << "move " << i;
    EXPECT_EQ(block(int16_t(at + 1 + i)).target[AXIS_Z], want[i][1]) << "move " << i;
  }
  EXPECT_EQ(write_index(), at + 6);
}

TEST_F(LatheCorners, ChamferMoveNamesOnlyTheAxesThatChange) {
  // Two Z lines in one direction: the chamfer runs along Z alone.
  const int16_t at = run({"G00 X1. Z0", "G01 Z-1. ,C0.1 F5.", "Z-2."});
  const motion_block_rec& chamfer = block(int16_t(at + 2));
  EXPECT_EQ(block(int16_t(at + 1)).target[AXIS_Z], -9000);
  EXPECT_EQ(chamfer.target[AXIS_Z], -11000);
  EXPECT_EQ(chamfer.kind[AXIS_X], 0);
  EXPECT_NE(chamfer.kind[AXIS_Z], 0);
}

TEST_F(LatheCorners, RoundingIntoAnArcIsTangentToBoth) {
  // Z -1 -> -2 at X 1.0 (radius), then a G02 about (Z -2.2, X 1.2): the worked
  // numbers of run_corners.lathe.zks.
  const int16_t at = run({"G00 X2. Z-1.", "G01 Z-2. ,R0.05 F5.", "G02 X2. Z-2.4 I0.2 K-0.2"});
  const motion_block_rec& line = block(int16_t(at + 1));
  const motion_block_rec& round = block(int16_t(at + 2));
  const motion_block_rec& arc = block(int16_t(at + 3));
  EXPECT_EQ(line.target[AXIS_Z], -19803);
  EXPECT_EQ(round.code, 2);
  EXPECT_EQ(round.letter, 3);  // counter-clockwise: the path turns left
  EXPECT_EQ(round.radius, 500);
  EXPECT_EQ(round.target[AXIS_Z], -20133);
  EXPECT_EQ(round.target[AXIS_X], 9876);
  // Tangent to the line: the rounding centre lies straight below A.
  EXPECT_EQ(round.centre_i, 0);
  EXPECT_EQ(round.centre_j, -500);
  // The arc keeps its centre (Z -2.2, X 1.2) from its new start.
  EXPECT_EQ(arc.letter, 2);
  EXPECT_EQ(round.target[AXIS_Z] + arc.centre_i, -22000);
  EXPECT_EQ(round.target[AXIS_X] + arc.centre_j, 12000);
  EXPECT_EQ(arc.target[AXIS_Z], -24000);
  EXPECT_EQ(arc.target[AXIS_X], 10000);
}

TEST_F(LatheCorners, IkChamferAndRCornerTurnOntoTheNextAxis) {
  // K on an X move: 45 degrees towards -Z; the next block runs from there.
  int16_t at = run({"G00 X2. Z0", "G01 X1. K-0.05 F5.", "Z-2."});
  EXPECT_EQ(block(int16_t(at + 1)).target[AXIS_X], 5500);
  EXPECT_EQ(block(int16_t(at + 2)).target[AXIS_X], 5000);
  EXPECT_EQ(block(int16_t(at + 2)).target[AXIS_Z], -500);
  EXPECT_EQ(block(int16_t(at + 3)).target[AXIS_Z], -20000);
  // R on a Z move: a quarter circle tangent to both moves (its centre
  // straight below the shortened end), down towards -X.
  SetUp();
  at = run({"G00 X2. Z0", "G01 Z-1. R-0.05 F5.", "X1."});
  const motion_block_rec& corner = block(int16_t(at + 2));
  EXPECT_EQ(block(int16_t(at + 1)).target[AXIS_Z], -9500);
  EXPECT_EQ(corner.code, 2);
  EXPECT_EQ(corner.letter, 3);
  EXPECT_EQ(corner.target[AXIS_Z], -10000);
  EXPECT_EQ(corner.target[AXIS_X], 9500);
  EXPECT_EQ(corner.centre_i, 0);
  EXPECT_EQ(corner.centre_j, -500);
  // R on an X move towards -X, then -Z: clockwise.
  SetUp();
  at = run({"G00 X2. Z0", "G01 X1. R-0.05 F5.", "Z-1."});
  EXPECT_EQ(block(int16_t(at + 2)).letter, 2);
  EXPECT_EQ(block(int16_t(at + 2)).centre_i, -500);
  EXPECT_EQ(block(int16_t(at + 2)).centre_j, 0);
}

TEST_F(LatheCorners, RefusalsAreQueuedAsAlarmBlocks) {
  struct row {
    std::vector<std::string> lines;
    int32_t alarm;
  };
  const row rows[] = {
      {{"G00 X2. Z0", "G01 Z-1. ,R0.05 F5.", "G19 G01 Z-2."}, ALARM_CORNER_PLANE_CHANGE},
      {{"G00 X2. Z0", "G01 Z-1. ,C0.05 F5.", "M08"}, ALARM_NO_END_MOVE_FOR_CORNER},
      {{"G00 X2. Z0", "G01 Z-1. ,C0.05 F5.", "G00 X3."}, ALARM_NO_END_MOVE_FOR_CORNER},
      {{"G00 X2. Z0", "G01 X1. K-0.05 F5.", "G02 X0.8 Z-0.15 R0.1"}, LALARM_NOT_G01_AFTER_CHAMFER},
      {{"G00 X2. Z0", "G01 X1. I0.05 F5.", "Z-1."}, LALARM_IK_CHAMFER_AXIS_MISMATCH},
      {{"G00 X2. Z0", "G01 X1. K-0.05 F5.", "Z-0.03"}, LALARM_INVALID_IKR_IN_G01},
      {{"G00 X2. Z0", "G01 X1.95 K-0.05 F5.", "Z-1."}, LALARM_INVALID_IKR_IN_G01},
      {{"G00 X2. Z0", "G01 X1. K-0.05 F5.", "X0.5"}, LALARM_INVALID_MOVE_AFTER_CHAMFER},
      {{"G00 X2. Z0", "G01 X1. K-0.05 F5.", "F4."}, LALARM_INVALID_MOVE_AFTER_CHAMFER},
      {{"G00 X2. Z0", "G01 X1. K-0.05 F5.", "Z-1. R0.1"}, LALARM_NOT_ONE_AXIS_CHAMFER},
      {{"G00 X2. Z0", "G01 X1. K-0.05 R0.05 F5.", "Z-1."}, ALARM_MULTIPLE_CODES},
      {{"G00 X2. Z0", "G01 X1. Z-1. K-0.05 F5.", "Z-2."}, LALARM_IK_CHAMFER_AXIS_MISMATCH},
      {{"G00 X2. Z0", "G01 R0.05 F5.", "Z-2."}, ALARM_INVALID_ADDRESS_FORMAT},
  };
  for (const auto& r : rows) {
    SetUp();
    program(r.lines);
    const int16_t at = write_index();
    for (size_t i = 0; i + 1 < r.lines.size(); ++i) step(i);
    // The block after the corner block, when the refusal is its own.
    if (r.alarm == ALARM_CORNER_PLANE_CHANGE || r.alarm == ALARM_NO_END_MOVE_FOR_CORNER) step(r.lines.size() - 1);
    const std::vector<int32_t> got = alarms_from(at);
    ASSERT_EQ(got.size(), 1u) << r.lines[1] << " / " << r.lines[2];
    EXPECT_EQ(got[0], r.alarm) << r.lines[1] << " / " << r.lines[2];
    EXPECT_EQ(corner_pending_plane, 0);
  }
}

TEST_F(LatheCorners, IkChamferLooksPastADeletedBlockAndPassesForADeviceFile) {
  // The next block is read past one the BLOCK DELETE switch leaves out.
  program({"G00 X2. Z0", "G01 X1. K-0.05 F5.", "/X0.5", "Z-1."});
  step(0);
  block_delete_word = -1;
  int16_t at = write_index();
  step(1);
  EXPECT_TRUE(alarms_from(at).empty());
  EXPECT_EQ(check_next_file_block(500), 0);
  block_delete_word = 0;
}
