// G32, G92 and G76, run as the read-ahead runs them: the records of a pass,
// the G76 depth sequence of each infeed mode with the minimum cut and the
// finish allowance, the approach shifts, the pull-out chamfer, the lead's
// scale and pitch correction, the refusals and the mends. Targets in the
// axis unit (0.0001 in), X on the radius; thread depths worked in tenths on
// the diameter. The tool stands at X1.1 Z0.2 (5500, 2000).
#include "cycle_run_support.h"

#include <cmath>

namespace {

constexpr int16_t RAPID = 0, FEED = 1;
constexpr int16_t SPINDLE_MODE_DEVICE = 58;

struct Threading : lathe_cycle_test {
  void SetUp() override {
    lathe_cycle_test::SetUp();
    set_setting(LSETTING_THREAD_MINIMUM_CUT, 0);
    set_setting(LSETTING_THREAD_FINISH_ALLOWANCE, 0);
    set_setting(LSETTING_THREAD_CHAMFER_SIZE, 1000);  // one lead
    set_setting(LSETTING_THREAD_CHAMFER_ANGLE, 45);
    set_parameter_by_number(LPAR_THRD_PTCH_FACT_PPM, 0);
    start_at("G00 X1.1 Z0.2");
  }

  // The approach rapids of the passes (the rapids with X and Z).
  std::vector<motion_block_rec> approaches() const {
    std::vector<motion_block_rec> out;
    for (const motion_block_rec& r : moves())
      if (r.code == 0 && r.kind[AXIS_X] != 0 && r.kind[AXIS_Z] != 0) out.push_back(r);
    return out;
  }
  // The threaded moves (feeds started in step with the spindle).
  std::vector<motion_block_rec> threads() const {
    std::vector<motion_block_rec> out;
    for (const motion_block_rec& r : moves())
      if (r.code == 1 && (r.marks & MARK_SPINDLE_SYNC_START)) out.push_back(r);
    return out;
  }
  static std::vector<int32_t> xs(const std::vector<motion_block_rec>& v) {
    std::vector<int32_t> out;
    for (const motion_block_rec& r : v) out.push_back(r.target[AXIS_X]);
    return out;
  }
  static std::vector<int32_t> zs(const std::vector<motion_block_rec>& v) {
    std::vector<int32_t> out;
    for (const motion_block_rec& r : v) out.push_back(r.target[AXIS_Z]);
    return out;
  }
  void expect_feed_restored() {
    EXPECT_EQ(value('F'), 625);
    EXPECT_EQ(feed_word_scale, 1);
    EXPECT_EQ(sequence_block_marks & MARK_SEQUENCE_BITS, 0);
  }
};

// One G92 pass, record by record: the approach (EXT), the spindle-mode block
// that puts the spindle to rpm, the thread (per revolution, synchronised
// start, no feed hold or single-block stop), the rapid out in X and back in
// Z (SBK). The lead is carried at scale 100: 0.0625 / 4096 steps.
TEST_F(Threading, OnePassRecordByRecord) {
  run_block("G92 X1. Z-1. F.0625");
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(as_move(log[0]).x, 5000);
  EXPECT_EQ(as_move(log[0]).z, 2000);
  EXPECT_TRUE(log[0].flags & BLOCK_EXACT_STOP);
  EXPECT_EQ(log[1].letter, 'T');
  EXPECT_EQ(log[1].value, SPINDLE_MODE_DEVICE);
  EXPECT_EQ(log[2].code, FEED);
  EXPECT_EQ(as_move(log[2]).x, kNone);
  EXPECT_EQ(as_move(log[2]).z, -10000);
  EXPECT_EQ(log[2].marks & (MARK_SPINDLE_SYNC_START | MARK_SEQUENCE_BITS | MARK_FEED_PER_REV),
            MARK_SPINDLE_SYNC_START | MARK_SEQUENCE_BITS | MARK_FEED_PER_REV);
  EXPECT_EQ(log[2].feed_scale, 2560000);  // 62500 / (100 x 4096) in 8.24
  EXPECT_EQ(log[2].spindle_distance, 0);
  EXPECT_EQ(as_move(log[3]).x, 5500);
  EXPECT_EQ(as_move(log[3]).z, kNone);
  EXPECT_EQ(log[3].marks & MARK_SEQUENCE_BITS, 0);
  EXPECT_EQ(as_move(log[4]).z, 2000);
  EXPECT_TRUE(log[4].flags & BLOCK_SINGLE_BLOCK);
  expect_feed_restored();
  EXPECT_EQ(cycle_expansion_active, 0);
}

// G92 followed by blocks with only X repeats the pass from the same start
// point at each new X; a block with the code again takes a new start point.
TEST_F(Threading, G92RepeatsFromItsStartPoint) {
  run_block("G92 X1. Z-1. F.0625");
  run_block("X0.98");
  run_block("X0.96");
  EXPECT_EQ(xs(approaches()), (std::vector<int32_t>{5000, 4900, 4800}));
  EXPECT_EQ(zs(approaches()), (std::vector<int32_t>{2000, 2000, 2000}));
  EXPECT_EQ(zs(threads()), (std::vector<int32_t>{-10000, -10000, -10000}));
  log.clear();
  run_block("G00 X1.2 Z0.3");
  run_block("G92 X1. Z-1.");
  const std::vector<motion_block_rec> m = moves();
  ASSERT_EQ(m.size(), 5u);  // G00, approach, thread, X back, Z back
  EXPECT_EQ(as_move(m[3]).x, 6000);
  EXPECT_EQ(as_move(m[4]).z, 3000);
}

// The pull-out: with M23 each pass stops short of Z by setting 95 (1000:
// one lead, 0.0625) and pulls out at 45 degrees to the end Z; after M24
// the thread runs to the end Z and X retracts. A pull-out as long as the
// thread gives 473 after the approach, and the lead, its scale and the
// sequence mode bits are put back.
TEST_F(Threading, PullOutChamfer) {
  thread_chamfer_on = -1;
  run_block("G92 X0.9 Z-1. F.0625");
  expect_moves(moves(), {{RAPID, 4500, 2000}, {FEED, kNone, -9375}, {FEED, 5125, -10000}, {RAPID, 5500, kNone},
                         {RAPID, kNone, 2000}});
  EXPECT_TRUE(moves()[2].marks & MARK_FEED_PER_REV);
  EXPECT_FALSE(moves()[2].marks & MARK_SPINDLE_SYNC_START);
  log.clear();
  thread_chamfer_on = 0;
  run_block("X0.9");
  expect_moves(moves(), {{RAPID, 4500, 2000}, {FEED, kNone, -10000}, {RAPID, 5500, kNone}, {RAPID, kNone, 2000}});
  log.clear();
  thread_chamfer_on = -1;
  set_setting(LSETTING_THREAD_CHAMFER_SIZE, 20000);  // 1.25 in against a thread of 1.2
  run_block("X0.9");
  expect_moves(moves(), {{RAPID, 4500, 2000}});
  EXPECT_EQ(alarms(), std::vector<int16_t>{473});
  expect_feed_restored();
  // G76 under M23: every pass ends with the pull-out, out by 0.125 on the
  // diameter (2 x the lead at 45 degrees) at the end Z.
  SetUp();
  thread_chamfer_on = -1;
  run_block("G76 X0.9 Z-1. K0.02 D0.005 F.0625");
  const std::vector<motion_block_rec> m = moves();
  int threads_seen = 0;
  for (size_t i = 1; i + 1 < m.size(); ++i) {
    if (!(m[i].marks & MARK_SPINDLE_SYNC_START)) continue;
    ++threads_seen;
    EXPECT_EQ(m[i].target[AXIS_Z], -9375);
    EXPECT_EQ(m[i + 1].code, FEED);
    EXPECT_EQ(m[i + 1].target[AXIS_Z], -10000);
    EXPECT_EQ(m[i + 1].target[AXIS_X], m[i - 1].target[AXIS_X] + 625);  // from the approach X
  }
  EXPECT_EQ(threads_seen, 16);
}

// Two G32 blocks in a row: only the first has the spindle-mode block in
// front, the synchronised start (0x17 with the block in front) and the
// spindle distance of Q (90 degrees: 1024 of 4096 steps); the second keeps
// the no-stop bits only. Another G code ends the chain.
TEST_F(Threading, G32ChainSynchronisedAtItsFirstMoveOnly) {
  run_block("G32 Z-0.5 F.0625 Q90000");
  run_block("Z-1.");
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].letter, 'T');
  EXPECT_EQ(log[1].marks & 0x17, 0x17);
  EXPECT_EQ(log[1].spindle_distance, 1024);
  EXPECT_TRUE(log[1].flags & BLOCK_SINGLE_BLOCK);
  EXPECT_FALSE(log[1].flags & BLOCK_EXACT_STOP);
  EXPECT_EQ(as_move(log[2]).z, -10000);
  EXPECT_EQ(log[2].marks & 0x17, 0x7);
  EXPECT_EQ(log[2].spindle_distance, 0);
  expect_feed_restored();
  log.clear();
  run_block("G00 X1.2");
  run_block("G32 X1.4 Z-1.5");  // a taper: the lead along Z (the longer travel), F over the path
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].letter, 'T');
  EXPECT_EQ(log[2].marks & 0x17, 0x17);
  EXPECT_EQ(as_move(log[2]).x, 7000);
  EXPECT_EQ(as_move(log[2]).z, -15000);
}

// The lead along a taper: |F x path / the longer travel|, X halved on the diameter.
TEST_F(Threading, TaperThreadFeed) {
  parse("G32 Z-1. F.0625");
  EXPECT_EQ(taper_thread_feed(0, -100000), 625);
  EXPECT_EQ(taper_thread_feed(20000, 0), 625);
  EXPECT_EQ(taper_thread_feed(60000, -40000), 781);   // radius 30000 over 40000: 625 x 5 / 4
  EXPECT_EQ(taper_thread_feed(-200000, 75000), 781);  // radius 100000 over 75000: 625 x 125000 / 100000
  EXPECT_EQ(taper_thread_feed(30000, -100000), 632);  // radius 15000 over 100000: 625 x 101119 / 100000
}

// G76 with K, D, P1 and no A: cumulative depths D, sqrt 2 D, sqrt 3 D ...
// without shift; from the seventh pass the increment is raised to setting
// 99 (0.001); the roughing ends when the remaining depth is within setting
// 86 (0.0002), then a pass at K less setting 86 and the finishing pass at K.
// K 0.02 and D 0.005 (tenths 2000, 500): the passes' offsets from the thread
// line on the diameter, 2 (K - total), are 3000, 2585, 2267, 2000, 1763,
// 1550, 1350, then 200 less each pass (the minimum cut) down to 150, then
// 40 (2 x setting 86) and 0. X of the approach = (0.9 dia + offset) / 2.
TEST_F(Threading, G76DepthsOfConstantVolumeWithMinimumAndFinish) {
  set_setting(LSETTING_THREAD_MINIMUM_CUT, 10);
  set_setting(LSETTING_THREAD_FINISH_ALLOWANCE, 2);
  run_block("G76 X0.9 Z-1. K0.02 D0.005 P1 F.0625");
  EXPECT_EQ(xs(approaches()), (std::vector<int32_t>{4650, 4629, 4613, 4600, 4588, 4578, 4568, 4558, 4548, 4538, 4528,
                                                    4518, 4508, 4502, 4500}));
  for (int32_t z : zs(approaches())) EXPECT_EQ(z, 2000);
  EXPECT_EQ(threads().size(), 15u);
  for (int32_t z : zs(threads())) EXPECT_EQ(z, -10000);
  EXPECT_TRUE(alarms().empty());
  EXPECT_LE(max_per_pass, 12);  // one pass a step, the last two together
  expect_feed_restored();
  EXPECT_EQ(queued_sequence_kind, 0);
  EXPECT_EQ(cycle_expansion_active, 0);
  // Without setting 86 the roughing runs to K and no pass is added.
  SetUp();
  set_setting(LSETTING_THREAD_MINIMUM_CUT, 10);
  run_block("G76 X0.9 Z-1. K0.02 D0.005 P1 F.0625");
  const std::vector<int32_t> x = xs(approaches());
  ASSERT_EQ(x.size(), 14u);
  EXPECT_EQ(x[12], 4508);
  EXPECT_EQ(x[13], 4500);
}

// P2 A60 (alternating): odd passes start shifted in Z by tan 30 degrees
// times the depth increment, even passes are not shifted. Increments 353.6,
// 353.6, 146.4, 146.4, 112.4 tenths: shifts 204, 0, 84, 0, 64 tenths.
TEST_F(Threading, AlternatingInfeedShiftsOddPasses) {
  run_block("G76 X0.9 Z-1. K0.02 D0.005 P2 A60 F.0625");
  const std::vector<int32_t> z = zs(approaches());
  ASSERT_GE(z.size(), 5u);
  EXPECT_EQ(std::vector<int32_t>(z.begin(), z.begin() + 5), (std::vector<int32_t>{2020, 2000, 2008, 2000, 2006}));
  EXPECT_EQ(z.back(), 2000);  // the last pass is not shifted
}

// P1 A60 (single flank): each pass starts on the flank line through the
// thread's root at its start; a straight thread gives no X shift. On a taper
// (I-0.05: the start end at 0.8 on the diameter) the start of each pass moves
// along the flank line: (X - root) / 2h = (Z - start) / (tan 30 x h).
TEST_F(Threading, FlankInfeedStartsOnTheFlankLine) {
  run_block("G76 X0.9 Z-1. K0.02 D0.005 P1 A60 F.0625");
  const std::vector<motion_block_rec> straight = approaches();
  ASSERT_EQ(straight.size(), 16u);
  // Pass 1 at 3000 on the diameter: no X shift, Z by tan 30 x 1500 = 866.
  EXPECT_EQ(as_move(straight[0]).x, 4650);
  EXPECT_EQ(as_move(straight[0]).z, 2087);
  EXPECT_EQ(as_move(straight.back()).z, 2000);
  SetUp();
  run_block("G76 X0.9 Z-1. K0.02 D0.005 P1 A60 I-0.05 F.0625");
  const double h = 2000, t = std::tan(M_PI / 6), root = 80000, start = 20000;
  const std::vector<motion_block_rec> taper = approaches();
  ASSERT_GE(taper.size(), 10u);
  for (size_t i = 0; i + 1 < taper.size(); ++i) {
    SCOPED_TRACE(i);
    const double x = taper[i].target[AXIS_X] * 20.0, z = taper[i].target[AXIS_Z] * 10.0;
    EXPECT_NEAR((x - root) / (2 * h), (z - start) / (t * h), 0.02);
    EXPECT_GT(z, start);
  }
  // The threads run from the shifted start to the taper's end.
  for (const motion_block_rec& r : threads()) EXPECT_EQ(r.target[AXIS_Z], -10000);
}

// The mend: a straight G76 after a tapered one cuts on its own thread line;
// the start end of the line is the end X itself without a taper, not the
// tapered start left from the block before.
TEST_F(Threading, AStraightG76AfterATaperedOne) {
  run_block("G76 X0.9 Z-1. K0.02 D0.005 I-0.05 F.0625");
  ASSERT_FALSE(approaches().empty());
  EXPECT_EQ(as_move(approaches()[0]).x, 4150);  // (0.8 + 0.03) / 2
  log.clear();
  run_block("G76 X0.9 Z-1. K0.02 D0.005 F.0625");
  ASSERT_FALSE(approaches().empty());
  EXPECT_EQ(as_move(approaches()[0]).x, 4650);
  for (const motion_block_rec& r : threads()) EXPECT_EQ(r.kind[AXIS_X], 0);
}

// The mend: a flank line parallel to the pass line leaves both shifts 0.
TEST_F(Threading, ParallelFlankLeavesNoShift) {
  const double angle = 2.0 * std::atan(0.25);
  ASSERT_EQ(std::tan(angle / 2.0), 0.25);
  g76_thread.x_at_start = 90000;
  g76_thread.x_at_end = 10000;
  g76_thread.start_point_z = g76_thread.pass_start_z = 20000;
  g76_thread.z_end = 10000;  // slope 80000 / 10000 = 8, as the flank's 2h / (0.25 h)
  g76_thread.pass_shift_x = g76_thread.pass_shift_z = 777;
  compute_flank_infeed_shift(angle, 2000.0, 1000, 2000.0);
  EXPECT_EQ(g76_thread.pass_shift_x, 0);
  EXPECT_EQ(g76_thread.pass_shift_z, 0);
}

// The set-up's refusals queue their alarm alone and end the code; L0 and a
// block without X, U, Z or W (the mend: the code ends instead of staying in
// its first step) queue nothing.
TEST_F(Threading, G76Refusals) {
  struct refusal {
    const char* block;
    std::vector<int16_t> alarms;
  };
  const refusal cases[] = {
      {"G76 X0.9 Z-1. K0.02 D0.02 F.0625", {397}},         // D equal to K
      {"G76 X0.9 Z-1. K0.02 D0.0195 F.0625", {397}},       // D not below K less setting 86 (0.0005)
      {"G76 X0.9 Z-1. K0.02 F.0625", {397}},               // no D
      {"G76 X0.9 Z-1. D0.005 F.0625", {306}},              // no K
      {"G76 X0.9 Z-1. K0.02 D0.005 A121 F.0625", {605}},   // tool angle above 120
      {"G76 X0.9 U-0.2 Z-1. K0.02 D0.005 F.0625", {396}},  // X with U
      {"G41 G76 X0.9 Z-1. K0.02 D0.005 F.0625", {613}},    // nose compensation
      {"G76 K0.02 D0.005 F.0625", {}},                     // no end word
      {"G76 X0.9 Z-1. K0.02 D0.005 L0 F.0625", {}},        // L0
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.block);
    SetUp();
    set_setting(LSETTING_THREAD_FINISH_ALLOWANCE, 5);
    const int passes = run_block(c.block);
    EXPECT_EQ(alarms(), c.alarms);
    EXPECT_TRUE(moves().empty());
    EXPECT_LE(passes, 2);
    EXPECT_EQ(cycle_expansion_active, 0);
  }
  // G92 under G41: 613 before any move of the block.
  SetUp();
  run_block("G41 G92 X1. Z-1. F.0625");
  EXPECT_EQ(alarms(), std::vector<int16_t>{613});
  EXPECT_TRUE(moves().empty());
}

// Q375000 is taken as Q15000 (15 degrees: 170 of 4096 steps); parameter 575
// at 2000 corrects the lead by 1000 ppm only (62500 x 1.001 = 62562 at scale
// 100), as at 1000; -2000 as -1000.
TEST_F(Threading, SpindleStartAndPitchFactor) {
  run_block("G76 X0.9 Z-1. K0.02 D0.01 Q375000 F.0625");
  EXPECT_EQ(value('Q'), 15000);
  for (const motion_block_rec& r : threads()) EXPECT_EQ(r.spindle_distance, 170);
  const struct {
    int32_t ppm, feed_scale;
  } factors[] = {{0, 2560000}, {1000, 2562540}, {2000, 2562540}, {-1000, 2557420}, {-2000, 2557420}};
  for (const auto& f : factors) {
    SCOPED_TRACE(f.ppm);
    SetUp();
    set_parameter_by_number(LPAR_THRD_PTCH_FACT_PPM, f.ppm);
    run_block("G92 X1. Z-1. F.0625");
    ASSERT_EQ(threads().size(), 1u);
    EXPECT_EQ(threads()[0].feed_scale, f.feed_scale);
    expect_feed_restored();
  }
}

// The mend: G32 whose path feed comes out 0 posts 320 at once, queues
// nothing, and the F scale goes back to the block's.
TEST_F(Threading, G32WithoutFeedPosts320AndRestoresTheScale) {
  feed_word_scale = 10;
  run_block("G32 X1.4 Z-1.", 'F', 0);
  EXPECT_TRUE(alarm_posted(320));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(feed_word_scale, 10);
}

}  // namespace
