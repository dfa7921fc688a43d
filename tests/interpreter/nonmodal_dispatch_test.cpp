// The non-modal G codes: the alarms each handler leaves, the records of G28
// and G29, G92 in both coordinate-system modes, the circular pocket G12 (also
// when the queue is nearly full), mirror image by G101/G100, the position
// output record and G52 as a code that does nothing.
#include "moves_support.h"

#include <vector>

#include "executive/alarm_numbers.h"
#include "executive/setting_numbers.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/nonmodal_dispatch.h"
#include "offsets/offset_tables.h"
#include "diagnostics/queue_subpage.h"

namespace {

struct NonModal : moves_test {
  void SetUp() override {
    moves_test::SetUp();
    set_setting(SETTING_COORDINATE_SYSTEM, 0);
  }

  static void step(int n) {
    for (int i = 0; i < n && read_ahead_running; ++i) run_read_ahead();
  }

  static std::vector<motion_block_rec> records() {
    std::vector<motion_block_rec> out;
    for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s))
      out.push_back(motion_queue[s]);
    return out;
  }

  // Records with an axis kind (moves, arcs, the G92 and G102 records).
  static std::vector<motion_block_rec> axis_records() {
    std::vector<motion_block_rec> out;
    for (const motion_block_rec& r : records()) {
      bool axis = false;
      for (int a = 0; a < 10; ++a) axis = axis || r.kind[a] != 0;
      if (axis) out.push_back(r);
    }
    return out;
  }

  static int16_t queued_alarm() {
    for (const motion_block_rec& r : records())
      if (r.code < 0) return r.code <= -100 ? int16_t(-r.code) : int16_t(300 - r.code);
    return 0;
  }
};

struct alarm_case {
  const char* block;
  int16_t pending;  // pending_stop_code after the block
  int16_t record;   // alarm record queued, 0 none
};

TEST_F(NonModal, HandlersLeaveTheirAlarms) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL non-modal codes (G12, G91 G28, G92 as a shift); the LATHE has its own dispatcher";
  const alarm_case cases[] = {
      {"G04", ALARM_G04_WITHOUT_P, 0},
      {"G10 L2 P2.5 X1.", ALARM_INVALID_G10_CODE, 0},
      {"G10 L2 X1.", ALARM_INVALID_G10_CODE, 0},
      {"G103 P16", ALARM_INVALID_P_CODE, 0},
      {"G187 E0", ALARM_RANGE_ERROR, 0},
      {"G187 P4", ALARM_RANGE_ERROR, 0},
      {"G187 E.3", ALARM_RANGE_ERROR, 0},
      {"G12 I1. K1. F10.", 0, ALARM_INVALID_IKQ_IN_G12},
      {"G12 I1. K1. Q0 F10.", 0, ALARM_INVALID_IKQ_IN_G12},
      {"G65", ALARM_NO_P_CODE, 0},
  };
  for (const alarm_case& c : cases) {
    SCOPED_TRACE(c.block);
    reset_motion_queue();
    pending_stop_code = 0;
    ASSERT_EQ(run(c.block), 0);
    EXPECT_EQ(pending_stop_code, c.pending);
    EXPECT_EQ(queued_alarm(), c.record);
    // A stopped block queues nothing; an alarm record stands alone.
    EXPECT_EQ(committed(), c.record != 0 ? 1 : 0);
  }
}

TEST_F(NonModal, G12WithADToolLargerThanIIs359) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL non-modal codes (G12, G91 G28, G92 as a shift); the LATHE has its own dispatcher";
  set_tool_offset_axis_value(TOOL_DIAMETER_GEOMETRY, 0, 5000);  // radius 0.5
  ASSERT_EQ(run("G12 I.4 D1 F10."), 0);
  EXPECT_EQ(queued_alarm(), ALARM_INVALID_IKQ_IN_G12);
}

TEST_F(NonModal, G103SetsClearsOrRefusesUnderCompensation) {
  ASSERT_EQ(run("G103 P5"), 0);
  EXPECT_EQ(lookahead_limit, 5);
  ASSERT_EQ(run("G103"), 0);
  EXPECT_EQ(lookahead_limit, 0);
  modal_codes[GROUP_CUTTER_COMP] = 41;
  ASSERT_EQ(run("G103 P5"), 0);
  EXPECT_EQ(pending_stop_code, ALARM_COMP_WITH_G103);
  EXPECT_EQ(lookahead_limit, 0);
}

TEST_F(NonModal, G187AloneAsksForTheSmoothingReset) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL G187 (E and P marks); the LATHE G187 has its own test";
  ASSERT_EQ(run("G187"), 0);
  const motion_block_rec r = records().front();
  EXPECT_EQ(r.letter, 'M');
  EXPECT_EQ(r.code, 187);
  EXPECT_EQ(r.feed, -2);
  EXPECT_EQ(read_queue_mill_words(r).feed_limit, 0);
  EXPECT_EQ(r.length_2, -2);
  reset_motion_queue();
  ASSERT_EQ(run("G187 P2 E.01"), 0);
  EXPECT_EQ(records().front().feed, 100);
  // The MILL record marks that E or P was given; the LATHE record has no word for it.
  EXPECT_EQ(read_queue_mill_words(records().front()).feed_limit, is_mill ? -1 : 0);
  EXPECT_EQ(records().front().length_2, 2);
}

TEST_F(NonModal, G91G28ZThenG29BringsZBack) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL non-modal codes (G12, G91 G28, G92 as a shift); the LATHE has its own dispatcher";
  store_program({"G00 G90 X1. Z-2.", "G91 G28 Z0", "G90 G00 X3.", "G29"});
  step(4);
  const std::vector<motion_block_rec> m = axis_records();
  ASSERT_EQ(m.size(), 5u);
  // The intermediate point (where Z stands), then Z alone to machine zero.
  EXPECT_EQ(m[1].target[AXIS_Z], -20000);
  EXPECT_EQ(m[2].kind[AXIS_Z], 2);
  EXPECT_EQ(m[2].target[AXIS_Z], 0);
  EXPECT_EQ(m[2].kind[AXIS_X], 0);
  EXPECT_EQ(g28_returned_axes[AXIS_Z], -1);
  EXPECT_EQ(g28_return_points[AXIS_Z], -20000);
  // G29: Z back to -2., X stays at 3.
  EXPECT_EQ(m[4].target[AXIS_Z], -20000);
  EXPECT_EQ(m[4].target[AXIS_X], 30000);
  EXPECT_EQ(axis_targets[AXIS_Z], -20000);
}

TEST_F(NonModal, G28WithoutAxisWordsReturnsEveryAxis) {
  ASSERT_EQ(run("G00 X1. Y2. Z-1."), 0);
  reset_motion_queue();
  ASSERT_EQ(run("G28"), 0);
  for (int16_t a : {AXIS_X, AXIS_Y, AXIS_Z}) EXPECT_EQ(axis_targets[a], 0) << a;
}

TEST_F(NonModal, G92ShiftsTheCoordinatesInBothModes) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL non-modal codes (G12, G91 G28, G92 as a shift); the LATHE has its own dispatcher";
  // X stands at machine 2.; G54 holds X 0.1.
  work_offset_copy[1][AXIS_X] = 1000;
  ASSERT_EQ(run("G00 X2."), 0);
  ASSERT_EQ(axis_targets[AXIS_X], 20000);
  struct mode_case {
    int32_t setting;
    int16_t code;        // the G92 record's code
    int32_t recorded;    // its X target
    int32_t g92_row;     // the G92 shift afterwards
    int32_t row0;        // the interpreter's row 0 afterwards
  };
  // Setting 33 not 1: offset 5. - 2. = 3.; the shift is that less G54's 0.1.
  // Setting 33 = 1: row 0 takes the whole 3.
  const mode_case cases[] = {{0, 192, 29000, 29000, 0}, {1, 92, 30000, 0, 30000}};
  for (const mode_case& c : cases) {
    SCOPED_TRACE(c.setting);
    set_setting(SETTING_COORDINATE_SYSTEM, c.setting);
    g92_offset[AXIS_X] = 0;
    work_offset_copy[0][AXIS_X] = 777;
    axis_offsets[AXIS_X] = 0;
    axis_targets[AXIS_X] = 20000;
    reset_motion_queue();
    ASSERT_EQ(run("G92 X5."), 0);
    const motion_block_rec r = records().front();
    EXPECT_EQ(r.letter, 'G');
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.kind[AXIS_X], c.code);
    EXPECT_EQ(r.target[AXIS_X], c.recorded);
    EXPECT_EQ(g92_offset[AXIS_X], c.g92_row);
    EXPECT_EQ(work_offset_copy[0][AXIS_X], c.row0);
    EXPECT_EQ(axis_offsets[AXIS_X], 30000);
    // The next move is programmed in the new coordinates.
    ASSERT_EQ(run("G00 X6."), 0);
    EXPECT_EQ(axis_targets[AXIS_X], 30000);
  }
}

TEST_F(NonModal, G52WithSetting33Of0ChangesNothing) {
  if constexpr (is_lathe) GTEST_SKIP() << "the MILL G52 is a work offset code of group 12; the LATHE G52 is the local shift of the dispatcher (gcode_dispatch_test_lathe)";
  work_offset_copy[0][AXIS_X] = 1234;
  axis_offsets[AXIS_X] = 555;
  ASSERT_EQ(run("G52 X1."), 0);
  EXPECT_EQ(pending_stop_code, 0);
  EXPECT_EQ(axis_offsets[AXIS_X], 555);
  EXPECT_EQ(work_offset_copy[0][AXIS_X], 1234);
  EXPECT_EQ(axis_records().size(), 0u);
}

TEST_F(NonModal, G101MirrorsTheFollowingXMovesUntilG100) {
  store_program({"G00 X1. Y1.", "G101 X0", "G00 X2. Y2.", "G100 X0", "G00 X3. Y3."});
  step(5);
  const std::vector<motion_block_rec> m = axis_records();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].target[AXIS_X], 10000);
  EXPECT_EQ(m[1].target[AXIS_X], -20000);
  EXPECT_EQ(m[1].target[AXIS_Y], 20000);
  EXPECT_EQ(m[2].target[AXIS_X], 30000);
  EXPECT_EQ(mirror_active, 0);
}

TEST_F(NonModal, G102RecordNamesTheAxesOfTheBlock) {
  ASSERT_EQ(run("G102 X0 Z0"), 0);
  const motion_block_rec r = records().front();
  EXPECT_EQ(r.letter, 'G');
  EXPECT_EQ(r.code, 102);
  EXPECT_NE(r.kind[AXIS_X], 0);
  EXPECT_EQ(r.kind[AXIS_Y], 0);
  EXPECT_NE(r.kind[AXIS_Z], 0);
}

// G12 of a tool of radius 0.25 in: I0.5 K1.5 Q0.3, clockwise about X0 Y0.
const std::vector<std::string> pocket_program = {"G00 X0 Y0", "G12 I.5 K1.5 Q.3 D1 F10.", "G00 Z1."};

struct pocket_arc {
  int32_t step;  // signed diameter along X
  bool full;
  int32_t end_x;
};
// Out to 0.25, once round; half circles widening by Q (twice per pass) until
// the rest to 1.25 (K less the tool) is smaller than Q; once round at 1.25;
// back to the centre.
const pocket_arc expected_arcs[] = {
    {2500, false, 2500},     {-5000, true, 2500},     {-8000, false, -5500},  {11000, false, 5500},
    {-14000, false, -8500},  {17000, false, 8500},    {-20000, false, -11500}, {23000, false, 11500},
    {-24000, false, -12500}, {25000, false, 12500},   {-25000, true, 12500},  {-12500, false, 0},
};

void check_pocket_stream(const std::vector<motion_block_rec>& m, size_t first) {
  ASSERT_EQ(m.size(), first + std::size(expected_arcs) + 1);
  for (size_t i = 0; i < std::size(expected_arcs); ++i) {
    SCOPED_TRACE(i);
    const motion_block_rec& r = m[first + i];
    const pocket_arc& e = expected_arcs[i];
    EXPECT_EQ(r.letter, 2);  // clockwise
    EXPECT_EQ(r.centre_i, e.step / 2);
    EXPECT_EQ(r.radius, std::abs(e.step / 2));
    EXPECT_EQ(r.target[AXIS_X], e.end_x);
    EXPECT_EQ(r.target[AXIS_Y], 0);
  }
}

TEST_F(NonModal, G12QueuesTheWideningHalfCircles) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL non-modal codes (G12, G91 G28, G92 as a shift); the LATHE has its own dispatcher";
  set_tool_offset_axis_value(TOOL_DIAMETER_GEOMETRY, 0, 2500);
  store_program(pocket_program);
  step(20);
  EXPECT_EQ(pending_stop_code, STOP_PROGRAM_END);
  // The rapid, the feed move to the centre (nothing to move: none), the arcs, the Z rapid.
  check_pocket_stream(axis_records(), 1);
  EXPECT_EQ(queued_sequence_kind, 0);
}

TEST_F(NonModal, G12WithANearlyFullQueueWaitsAndGivesTheSameStream) {
  if constexpr (is_lathe) GTEST_SKIP() << "MILL non-modal codes (G12, G91 G28, G92 as a shift); the LATHE has its own dispatcher";
  set_tool_offset_axis_value(TOOL_DIAMETER_GEOMETRY, 0, 2500);
  for (int i = 0; i < 110; ++i) {
    clear_motion_block(motion_queue_write_index.load());
    motion_queue[motion_queue_write_index.load()].letter = 'E';
    commit_motion_block();
  }
  store_program(pocket_program);
  step(5);
  EXPECT_EQ(committed(), 110);  // nothing fits yet
  EXPECT_EQ(read_ahead_running, 1);
  // The executor takes one record a pass; the stream comes as room frees.
  std::vector<motion_block_rec> stream;
  int16_t seen = motion_queue_write_index.load();
  for (int pass = 0; pass < 400 && read_ahead_running; ++pass) {
    run_read_ahead();
    for (; seen != motion_queue_write_index.load(); seen = next_queue_slot(seen)) stream.push_back(motion_queue[seen]);
    retire_one();
  }
  EXPECT_EQ(pending_stop_code, STOP_PROGRAM_END);
  std::vector<motion_block_rec> m;
  for (const motion_block_rec& r : stream) {
    bool axis = false;
    for (int a = 0; a < 10; ++a) axis = axis || r.kind[a] != 0;
    if (axis) m.push_back(r);
  }
  check_pocket_stream(m, 1);
}

}  // namespace
