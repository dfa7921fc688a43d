// The LATHE motion blocks: the commit's full ring against the done index, the
// run serial, the flags a commit stamps, the G112 point, what a clear keeps,
// and the axis setters.
#include "../interpreter/interpreter_support.h"

#include "executive/alarm_numbers.h"
#include "executive/units.h"
#include "interpreter/read_ahead.h"
#include "lathe/execution/motion_blocks.h"

namespace {

using LatheMotionBlocks = interpreter_test;

// Clears the block at the write index and commits it.
int16_t commit_fresh() {
  // The slot must be cleared before each commit, or flags and codes left from its last use would
  // be stamped again. A refused commit leaves the write index where it was, so the next call
  // clears and tries the same slot.
  clear_motion_block(motion_queue_write_index.load());
  return commit_motion_block();
}

// The cases are captureless lambdas, which convert to a plain function pointer. A failed ASSERT
// returns from its lambda only, so the cases after it still run.
struct edge_case {
  const char* name;
  void (*run)();
};

const edge_case edge_cases[] = {
    {"done index 0: 119 commits pass, the 120th posts 207 and leaves the write index at 119",
     [] {
       for (int i = 0; i < 119; ++i) ASSERT_EQ(commit_fresh(), 0) << "commit " << i + 1;
       EXPECT_EQ(motion_queue_write_index.load(), 119);
       EXPECT_EQ(motion_queue_count.load(), 119);
       // The write index may not step onto the done index. From 119 the next slot is 0, where the
       // done index stands, so one slot of the ring stays unused.
       EXPECT_EQ(commit_fresh(), -1);
       EXPECT_EQ(alarm_list[0], ALARM_QUEUE_ADVANCE_ERROR);
       EXPECT_EQ(motion_queue_write_index.load(), 119);
       EXPECT_EQ(motion_queue_count.load(), 119);
     }},
    {"the ring is full against the done index wherever it stands",
     [] {
       // 48 may step to 49, but 49 may not step to 50: the test is next slot against done index,
       // not a count of commits.
       motion_queue_done_index.store(50);
       motion_queue_write_index.store(48);
       EXPECT_EQ(commit_fresh(), 0);
       EXPECT_EQ(motion_queue_write_index.load(), 49);
       EXPECT_EQ(commit_fresh(), -1);
       EXPECT_EQ(motion_queue_write_index.load(), 49);
     }},
    {"after END with serial numbering on, the serial rises by one",
     [] {
       serial_numbering_enabled = 1;
       commit_fresh();
       // END is set after slot 0 is committed, because the commit of slot 1 looks back at the slot
       // before it to decide whether a new run starts.
       motion_queue[0].flags = int16_t(motion_queue[0].flags | BLOCK_END);
       commit_fresh();
       EXPECT_EQ(motion_queue[1].serial, motion_queue[0].serial + 1);
       EXPECT_EQ(lookahead_count, 1);
       commit_fresh();  // no END before it: same run
       EXPECT_EQ(motion_queue[2].serial, motion_queue[1].serial);
     }},
    {"after END with serial numbering off, the serial stays",
     [] {
       serial_numbering_enabled = 0;
       commit_fresh();
       motion_queue[0].flags = int16_t(motion_queue[0].flags | BLOCK_END);
       commit_fresh();
       EXPECT_EQ(motion_queue[1].serial, motion_queue[0].serial);
       // The lookahead count goes up together with the serial, so with numbering off it stays at 0
       // even after an END.
       EXPECT_EQ(lookahead_count, 0);
     }},
    {"G09 in the block gives EXT",
     [] {
       // The commit takes G09 from the parsed block's state, so a failed parse would leave nothing
       // to test.
       ASSERT_EQ(interpreter_test::parse("G09 X1."), 0);
       commit_fresh();
       EXPECT_EQ(motion_queue[0].flags & BLOCK_EXACT_STOP, BLOCK_EXACT_STOP);
     }},
    {"modal G61 gives EXT",
     [] {
       modal_codes[GROUP_EXACT_STOP] = 61;
       commit_fresh();
       EXPECT_EQ(motion_queue[0].flags & BLOCK_EXACT_STOP, BLOCK_EXACT_STOP);
       modal_codes[GROUP_EXACT_STOP] = 64;
       commit_fresh();
       // Slot 1 shows that the flag is worked out anew for each commit and not carried over from
       // slot 0.
       EXPECT_EQ(motion_queue[1].flags & BLOCK_EXACT_STOP, 0);
     }},
    {"G53 gives the machine bit 0x0080",
     [] {
       modal_codes[GROUP_NONMODAL] = 53;
       commit_fresh();
       EXPECT_EQ(motion_queue[0].flags & 0x0080, 0x0080);
       EXPECT_EQ(motion_queue[0].flags & 0x0400, 0);
     }},
    {"force_machine_coordinates gives the machine bit 0x0080",
     [] {
       // No G53 is given here: the nonzero word alone sets the bit, and setting it back to 0 frees
       // the next block.
       force_machine_coordinates = -1;
       commit_fresh();
       EXPECT_EQ(motion_queue[0].flags & 0x0080, 0x0080);
       force_machine_coordinates = 0;
       commit_fresh();
       EXPECT_EQ(motion_queue[1].flags & 0x0080, 0);
     }},
    {"a turret sequence's tap block gets TAP, CAN and ATC",
     [] {
       queued_sequence_kind = -2;
       modal_codes[GROUP_CANNED_CYCLE] = 184;
       clear_motion_block(0);
       // The Z kind has to be set between clear and commit, since the clear zeroes the kinds of
       // axes 0 to 8.
       motion_queue[0].kind[AXIS_Z] = 3;
       commit_motion_block();
       EXPECT_EQ(motion_queue[0].flags & (BLOCK_TAP | BLOCK_CANNED | BLOCK_ATC), BLOCK_TAP | BLOCK_CANNED | BLOCK_ATC);
     }},
    {"G112: a line at X radius r and C 90000 leaves the Cartesian point at (0, r)",
     [] {
       const int32_t r = 123457;
       modal_codes[GROUP_POLAR_INTERPOLATION] = G_POLAR_INTERPOLATION;
       axis_targets[AXIS_X] = r;
       axis_targets[AXIS_C] = 90000;
       axis_targets[AXIS_Z] = -5000;
       clear_motion_block(0);
       motion_queue[0].code = 1;
       commit_motion_block();
       // C is in thousandths of a degree, so 90000 is a quarter turn: r cos 90 = 0 and r sin 90 =
       // 123457. The tolerance of 1 allows for rounding; Z and C are carried over exactly.
       EXPECT_NEAR(polar_cartesian_position[0], 0, 1);
       EXPECT_NEAR(polar_cartesian_position[1], r, 1);
       EXPECT_EQ(polar_cartesian_position[2], -5000);
       EXPECT_EQ(polar_cartesian_position[5], 90000);
       EXPECT_EQ(last_move_targets[AXIS_C], 90000);
     }},
    {"an alarm block stops the reading",
     [] {
       read_ahead_running = 1;
       clear_motion_block(0);
       // A negative code holds the alarm number with its sign turned, here 207.
       motion_queue[0].code = -207;
       commit_motion_block();
       EXPECT_EQ(read_ahead_running, 0);
     }},
    {"clear keeps the S target and BEG, resets the rest",
     [] {
       // Every field gets a nonzero value first, so one that the clear misses shows up below.
       motion_block_rec& b = motion_queue[3];
       b.flags = BLOCK_BEGIN | BLOCK_END | BLOCK_EXACT_STOP;
       b.code = 5;
       b.letter = 'T';
       b.file_marker = 9;
       for (int a = 0; a < 10; ++a) b.kind[a] = 3, b.target[a] = 1000 + a;
       b.value = b.centre_i = b.centre_j = b.radius = b.length_2 = b.feed = b.feed_scale = 7;
       b.spindle_feed_offset = b.spindle_feed_ratio = b.cos = b.sin = b.spindle_distance = 7;
       b.x_start = b.c_start = 7;
       b.ready = -2;
       b.program_index = 4;
       b.block_axis_offsets[0] = 55;
       mirror_bits = 0x40;
       run_mode_marks = 0x1000;
       clear_motion_block(3);
       EXPECT_EQ(b.flags, BLOCK_BEGIN);
       // Entry 9 is the S target, which outlives the clear; the loop below therefore stops at axis
       // 8.
       EXPECT_EQ(b.kind[9], 3);
       EXPECT_EQ(b.target[9], 1009);
       // The OR is 0 only when both fields are 0.
       for (int a = 0; a < 9; ++a) EXPECT_EQ(b.kind[a] | b.target[a], 0) << "axis " << a;
       EXPECT_EQ(b.code | b.letter | b.file_marker | b.ready | b.program_index, 0);
       EXPECT_EQ(b.value | b.centre_i | b.centre_j | b.radius | b.length_2 | b.feed | b.feed_scale, 0);
       EXPECT_EQ(b.spindle_feed_offset | b.spindle_feed_ratio | b.cos | b.sin | b.spindle_distance, 0);
       EXPECT_EQ(b.x_start | b.c_start, 0);
       EXPECT_EQ(b.block_axis_offsets[0], 55);  // left for the next capture
       // The marks are not just zeroed but rebuilt from the two globals: 0x1000 | 0x40 = 0x1040.
       EXPECT_EQ(b.marks, 0x1040);
     }},
};

}  // namespace

TEST_F(LatheMotionBlocks, EdgeCases) {
  for (const edge_case& c : edge_cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture and count on slot 0 and fresh modal codes, so the state is set
    // up again before each.
    SetUp();
    c.run();
  }
}

TEST_F(LatheMotionBlocks, TheNextSlotOpensWithTheMirrorAndRunModeBits) {
  mirror_bits = 0x80;
  run_mode_marks = 0x8000;
  sequence_block_marks = 0xF;
  modal_codes[GROUP_CONSTANT_SURFACE_SPEED] = 96;
  clear_motion_block(0);
  // Slot 1 is dirtied beforehand to prove that committing slot 0 also clears the slot after it.
  motion_queue[1].flags = BLOCK_END;
  motion_queue[1].ready = 3;
  commit_motion_block();
  // The committed block: its mode bits (three of the four) and constant surface speed.
  EXPECT_EQ(uint16_t(motion_queue[0].marks), 0x8000 | 0x80 | 0x7 | 0x1000);
  EXPECT_EQ(motion_queue[1].flags, 0);
  // Only the mirror and run mode bits carry over, 0x8000 | 0x80; the sequence bits and the surface
  // speed bit belong to the committed block.
  EXPECT_EQ(uint16_t(motion_queue[1].marks), 0x8080);
  EXPECT_EQ(motion_queue[1].ready, 0);
}

TEST_F(LatheMotionBlocks, MirroredBlocksKeepTheirOffsets) {
  axis_offsets[AXIS_X] = 11;
  axis_offsets[AXIS_C] = 66;
  for (int16_t mirrored : {0, 0x40}) {
    mirror_bits = mirrored;
    // The record starts at zero, so offsets of 0 in the first pass mean that none were captured
    // without a mirror bit.
    motion_block_rec b{};
    capture_block_axis_offsets(b);
    EXPECT_EQ(b.block_axis_offsets[0], mirrored ? 11 : 0);
    EXPECT_EQ(b.block_axis_offsets[5], mirrored ? 66 : 0);
  }
}

TEST_F(LatheMotionBlocks, AxisMovesRecordTheXAndCDistancesInCountsOfAxisX) {
  // X: 5 tenths a count; C has its own scale, which the distances do not use.
  set_axis_parameter(KIND_RATIO, AXIS_X, 20000);
  axis_unit_scale[AXIS_X] = 10000;
  set_axis_parameter(KIND_RATIO, AXIS_C, 1000);
  axis_unit_scale[AXIS_C] = 1000;
  struct row {
    int16_t axis;
    int32_t start, end;
    int32_t x_distance, x_start, c_distance, c_start;
  };
  // At 5 units a count, X from 10000 to 30000 gives 20000 / 5 = 4000 with its start at 2000. C
  // from -90000 to 0 gives 90000 / 5 = 18000 with its start at -18000. Z records neither.
  for (const row& r : {row{AXIS_X, 10000, 30000, 4000, 2000, 0, 0}, row{AXIS_C, -90000, 0, 0, 0, 18000, -18000},
                       row{AXIS_Z, 0, 50000, 0, 0, 0, 0}}) {
    const int16_t w = motion_queue_write_index.load();
    // Nothing is committed in this loop, so the rows reuse one slot; without the clear, the
    // distances of the row before would remain.
    clear_motion_block(w);
    EXPECT_EQ(set_block_axis_move(r.axis, 3, r.end, r.start, r.end), 0);
    const motion_block_rec& b = motion_queue[w];
    EXPECT_EQ(b.kind[r.axis], 3);
    EXPECT_EQ(b.target[r.axis], r.end);
    // For a line the centre fields carry distances: centre_i that of X, centre_j that of C.
    EXPECT_EQ(b.centre_i, r.x_distance) << r.axis;
    EXPECT_EQ(b.x_start, r.x_start) << r.axis;
    EXPECT_EQ(b.centre_j, r.c_distance) << r.axis;
    EXPECT_EQ(b.c_start, r.c_start) << r.axis;
  }
}

TEST_F(LatheMotionBlocks, TheMCodeStubQueuesNothing) {
  queue_m_code_block_stub(3, 100);
  // A queued block would have moved both the index and the count to 1.
  EXPECT_EQ(motion_queue_write_index.load(), 0);
  EXPECT_EQ(motion_queue_count.load(), 0);
}
