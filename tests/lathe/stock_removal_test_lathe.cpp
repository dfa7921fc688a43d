// G71 and G72 stock removal (type I), G70 finishing and G73 pattern
// repeating, run as whole programs: the moves each queues, worked by hand,
// and the refusals with the alarm block they queue before anything else.
// Units of the move lists: 0.0001 in, X on the radius (rx() halves a
// diameter); kNone where the block has no word for the axis.
#include <gtest/gtest.h>

#include "pq_cycle_support.h"

#include "executive/execution_reset.h"

namespace {

using M = xz_move;
constexpr int16_t R = 0, F = 1;

// The passes of the G71 of the e2e script (tests/e2e/run_stock_removal.lathe.zks
// works them out): start (3.0, 0.1), U0.02 W0.01 D0.25, retract 0.05.
const std::vector<M> g71_roughing = {
    {R, rx(3.02), rz(0.11)},                                                            // first pass only
    {R, rx(2.52), rz(0.11)}, {F, kNone, rz(-1.6775)}, {F, rx(2.62), rz(-1.6275)}, {R, kNone, rz(0.11)},  // L 2.5
    {R, rx(2.02), rz(0.11)}, {F, kNone, rz(-1.49)},   {F, rx(2.12), rz(-1.44)},   {R, kNone, rz(0.11)},  // L 2.0
    {R, rx(1.52), rz(0.11)}, {F, kNone, rz(-0.923)},  {F, rx(1.62), rz(-0.873)},  {R, kNone, rz(0.11)},  // L 1.5
    {R, rx(1.02), rz(0.11)}, {F, kNone, rz(-0.49)},   {F, rx(1.12), rz(-0.44)},   {R, kNone, rz(0.11)},  // L 1.0
};

const char* const g71_program =
    "%\nO00001\nN1 G98 G00 X3. Z0.1\nN2 G71 P10 Q20 U0.02 W0.01 D0.25 F10.\n"
    "N10 G00 X1.\nN11 G01 Z-0.5\nN12 G02 X2. Z-1. R0.5\nN13 G01 Z-1.5\nN20 X2.8 Z-1.8\n"
    "N30 G00 X4. Z1.\nN40 M30\n%\n";

std::vector<M> first_moves(const std::vector<motion_block_rec>& all, size_t n) {
  std::vector<M> out;
  for (size_t i = 0; i < all.size() && i < n; ++i) out.push_back(as_move(all[i]));
  return out;
}

std::string describe(const std::vector<motion_block_rec>& got) {
  std::string out;
  for (const motion_block_rec& r : got) {
    const M m = as_move(r);
    out += (m.code == 0 ? "R " : "F ") + (m.x == kNone ? std::string("-") : std::to_string(m.x)) + " " +
           (m.z == kNone ? std::string("-") : std::to_string(m.z)) + "\n";
  }
  return out;
}

void expect_list(const std::vector<motion_block_rec>& got, const std::vector<M>& want, size_t from = 0) {
  SCOPED_TRACE(describe(got));
  ASSERT_GE(got.size(), from + want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    const M m = as_move(got[from + i]);
    EXPECT_EQ(m.code, want[i].code);
    EXPECT_EQ(m.x, want[i].x);
    EXPECT_EQ(m.z, want[i].z);
  }
}

}  // namespace

TEST_F(pq_cycle_test, G71RoughsThenRunsTheProfileShiftedThenReturns) {
  run_text(g71_program);
  EXPECT_TRUE(alarms().empty());
  const auto m = moves();
  // N1, the roughing, the approach to the first profile point plus U, the
  // five profile moves (the arc is not a rapid or feed record), the return
  // X then Z, N30.
  expect_list(m, {{R, rx(3.0), rz(0.1)}});
  expect_list(m, g71_roughing, 1);
  expect_list(m,
              {{R, rx(1.02), kNone},                      // approach X to E0's end + U
               {R, rx(1.02), kNone},                      // N10 shifted
               {F, kNone, rz(-0.49)},                     // N11 shifted
               {F, kNone, rz(-1.49)},                     // N13 shifted
               {F, rx(2.82), rz(-1.79)},                  // N20 shifted
               {R, rx(3.0), kNone}, {R, kNone, rz(0.1)},  // the return, X first: X is deeper than the start
               {R, rx(4.0), rz(1.0)}},                    // N30: the program goes on after N20
              1 + g71_roughing.size());
  EXPECT_EQ(m.size(), 1 + g71_roughing.size() + 8);
  EXPECT_EQ(profile_pass_code, 0);
}

// G72, the twin: start (3.0, 0.1), levels down in Z by D0.1 (not scaled),
// cuts along X. Profile E0 (3.0, 0.1)-(3.0, -0.3) the plunge, E1 to (2.0,
// -0.3), E2 the taper to (1.0, 0.0), E3 to (0.0, 0.0), E4 the closing line
// back to Z 0.1 (E3 ends short of the start Z). X on E2 at level z:
// 1.0 + z x 1.0 / -0.3, truncated in 0.00001 in.
//   L 0.0:  E3 ends at Z 0.0, on the level: still E4, X 0.0: cut to X 0.02
//   L -0.1: E3, E2 end above it: E2, X 1.33333: cut to 1.35333
//   L -0.2: E2, X 1.66666: cut to 1.68666
//   L -0.3: E1 ends on the level: E2, X 2.0: cut to 2.02
//   L -0.4: E1, E0 end above it: roughing ends.
// Each pass: rapid (3.02, L + 0.01), feed X to the cut, feed out 0.1 in X
// (twice the retract on the diameter) and up 0.05 in Z, rapid X to 3.02.
TEST_F(pq_cycle_test, G72CutsAlongXLevelByLevelInZ) {
  run_text(
      "%\nO00001\nN1 G98 G00 X3. Z0.1\nN2 G72 P10 Q20 U0.02 W0.01 D0.1 F10.\n"
      "N10 G00 Z-0.3\nN11 G01 X2.\nN12 X1. Z0.\nN20 X0.\nN30 G00 X4. Z1.\nN40 M30\n%\n");
  EXPECT_TRUE(alarms().empty());
  const auto m = moves();
  expect_list(m, {
                     {R, rx(3.0), rz(0.1)},    // N1
                     {R, rx(3.02), rz(0.11)},  // first pass only
                     {R, rx(3.02), rz(0.01)}, {F, rx(0.02), kNone}, {F, rx(0.12), rz(0.06)}, {R, rx(3.02), kNone},
                     {R, rx(3.02), rz(-0.09)}, {F, rx(1.35333), kNone}, {F, rx(1.45333), rz(-0.04)},
                     {R, rx(3.02), kNone},
                     {R, rx(3.02), rz(-0.19)}, {F, rx(1.68666), kNone}, {F, rx(1.78666), rz(-0.14)},
                     {R, rx(3.02), kNone},
                     {R, rx(3.02), rz(-0.29)}, {F, rx(2.02), kNone}, {F, rx(2.12), rz(-0.24)}, {R, rx(3.02), kNone},
                     {R, kNone, rz(-0.29)},    // approach Z to E0's end + W
                     {R, kNone, rz(-0.29)},    // N10 shifted
                     {F, rx(2.02), kNone},     // N11
                     {F, rx(1.02), rz(0.01)},  // N12
                     {F, rx(0.02), kNone},     // N20
                     {R, kNone, rz(0.1)}, {R, rx(3.0), kNone},  // Z first: Z 0.01 lies below the start, in dir_z
                     {R, rx(4.0), rz(1.0)},
                 });
}

namespace {

// The moves of the profile's N11 (a feed of Z alone): one per profile pass.
std::vector<int32_t> z_feeds_to(const std::vector<motion_block_rec>& m, int32_t around, int32_t span) {
  std::vector<int32_t> out;
  for (const motion_block_rec& r : m)
    if (r.code == 1 && r.kind[AXIS_X] == 0 && r.kind[AXIS_Z] != 0 && r.target[AXIS_Z] >= around - span &&
        r.target[AXIS_Z] <= around + span)
      out.push_back(r.target[AXIS_Z]);
  return out;
}

std::string long_taper_program(int segments, const char* number) {
  // The taper from (1.0, -1.0) to (2.96, -1.98), in segments of 0.02 in X
  // and -0.01 in Z (or in one block), then the closing line to X 3.0.
  std::string p = std::string("%\nO") + number + "\nN1 G98 G00 X3. Z0.1\nN2 G71 P10 Q20 U0.02 W0.01 D0.25 F10.\nN10 G00 X1.\nN11 G01 Z-1.\n";
  const int per = 98 / segments;
  for (int k = 1; k <= segments; ++k) {
    const int n = k * per;
    char line[64];
    std::snprintf(line, sizeof line, "%sX%.2f Z%.2f\n", k == segments ? "N20 " : "", 1.0 + 0.02 * n, -1.0 - 0.01 * n);
    p += line;
  }
  return p + "N30 G00 X4. Z1.\nN40 M30\n%\n";
}

}  // namespace

// With I and K the profile runs twice: shifted by (U + 2 I, W + K), then by
// (U, W) alone. N11 (Z-0.5): at -0.5 + 0.01 + 0.02 = -0.47 (as the last
// roughing cut at X 1.0 before it), then -0.49.
TEST_F(pq_cycle_test, IAndKGiveASecondProfilePassWithoutThem) {
  run_text(
      "%\nO00001\nN1 G98 G00 X3. Z0.1\nN2 G71 P10 Q20 U0.02 W0.01 I0.05 K0.02 D0.25 F10.\n"
      "N10 G00 X1.\nN11 G01 Z-0.5\nN20 X2.8 Z-1.8\nN30 G00 X4. Z1.\nN40 M30\n%\n");
  EXPECT_TRUE(alarms().empty());
  const auto m = moves();
  EXPECT_EQ(z_feeds_to(m, rz(-0.48), 200), (std::vector<int32_t>{rz(-0.47), rz(-0.47), rz(-0.49)})) << describe(m);
  // N10 of each pass: X 1.0 + 0.02 + 0.1, then 1.0 + 0.02.
  int first = 0, second = 0;
  for (const auto& r : m) {
    if (r.code == 0 && r.kind[AXIS_X] != 0 && r.kind[AXIS_Z] == 0 && r.target[AXIS_X] == rx(1.12)) ++first;
    if (r.code == 0 && r.kind[AXIS_X] != 0 && r.kind[AXIS_Z] == 0 && r.target[AXIS_X] == rx(1.02)) ++second;
  }
  EXPECT_GE(first, 1);
  EXPECT_GE(second, 1);
  EXPECT_EQ(as_move(m.back()).x, rx(4.0));  // N30 after both passes and the return
  EXPECT_EQ(as_move(m.back()).z, rz(1.0));
}

// 101 elements (the plunge, N11, 98 taper segments, the closing line) are
// read three times: 62 elements kept to 40, then 23 ... and cut 39 at a
// time from the Q end; the passes are those of the one-block taper.
TEST_F(pq_cycle_test, LongProfileIsCutInChunksLikeItsShortEquivalent) {
  run_text(long_taper_program(1, "00001"));
  const auto short_moves = moves();
  EXPECT_TRUE(alarms().empty());
  log.clear();
  reset_stock_removal_words();
  run_text(long_taper_program(98, "00002"));
  EXPECT_TRUE(alarms().empty());
  const auto long_moves = moves();
  EXPECT_EQ(elements_read, 23);  // the third reading: 101, then 62, then 23 elements
  // The roughing: everything up to the approach to the profile pass.
  const size_t roughing = 1 + 1 + 4 * 4;  // N1, the first-pass rapid, four levels
  ASSERT_GE(short_moves.size(), roughing);
  ASSERT_GE(long_moves.size(), roughing);
  for (size_t i = 0; i < roughing; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(as_move(long_moves[i]).code, as_move(short_moves[i]).code);
    EXPECT_EQ(as_move(long_moves[i]).x, as_move(short_moves[i]).x);
    EXPECT_EQ(as_move(long_moves[i]).z, as_move(short_moves[i]).z);
  }
  // Level 2.5 on the taper: Z = -1.0 - (2.5 - 1.0) / 2 = -1.75, plus W.
  EXPECT_EQ(as_move(short_moves[3]).z, rz(-1.74));
}

// The one-block form sets the depth and retract of the next cycles; RESET
// (op 1) forgets them, and settings 72 and 73 apply again.
TEST_F(pq_cycle_test, OneBlockFormSetsDepthAndRetractUntilReset) {
  run_text("%\nO00001\nN1 G98 G00 X3. Z0.1\nN2 G71 U0.1 R0.02\nN3 M30\n%\n");
  EXPECT_EQ(moves().size(), 1u);  // N1 alone
  EXPECT_TRUE(alarms().empty());
  EXPECT_EQ(stock_removal.cut_depth, 20000);  // U0.1 on the radius: 0.2 on the diameter, in 0.00001 in
  EXPECT_EQ(stock_removal.retract_amount, 2000);
  run_g71_cycle(CYCLE_OP_ABORT);
  EXPECT_EQ(stock_removal.cut_depth, -1);
  EXPECT_EQ(stock_removal.retract_amount, -1);
  // The next P-Q cycle without D takes setting 72 (0.1 on the radius).
  log.clear();
  run_text("%\nO00002\nN1 G98 G00 X3. Z0.1\nN2 G71 P10 Q20 F10.\nN10 G00 X1.\nN20 G01 Z-1.\nN30 M30\n%\n");
  EXPECT_EQ(stock_removal.cut_depth, 20000);
  EXPECT_EQ(stock_removal.retract_amount, 5000);
}

// Refusals: the alarm block is the first record queued, and nothing moves after it.
TEST_F(pq_cycle_test, RefusalsQueueTheirAlarmBeforeAnything) {
  struct row {
    const char* cycle;   // the cycle block (N2)
    const char* before;  // blocks before it (after N1)
    int16_t alarm;
  };
  const row rows[] = {
      {"G71 P10 Q20 D0", "", LALARM_INVALID_D_CODE},
      {"G71 U0", "", LALARM_INVALID_U_CODE},
      {"G72 W-0.1", "", LALARM_INVALID_W_CODE},
      {"G71 R-0.1", "", ALARM_INVALID_R_IN_ARC},
      {"G71 P11 Q20", "", ALARM_GOTO_LINE_NOT_FOUND},
      {"G71 P10 Q21", "", ALARM_INVALID_Q_IN_CANNED_CYCLE},
      {"G71 Q20", "", ALARM_INVALID_P_CODE_IN_CALL},
      {"G71 P10", "", ALARM_INVALID_Q_IN_CANNED_CYCLE},
      {"G71 P10 Q20 M08", "", LALARM_INVALID_CODE_IN_CANNED_CYCLE},
      {"G73 P10 Q20 D1", "", LALARM_INVALID_D_CODE},
      {"G73 P10 Q20", "", LALARM_INVALID_D_CODE},
      {"G70 P11 Q20", "", ALARM_GOTO_LINE_NOT_FOUND},
      {"G70 P10 Q21", "", ALARM_INVALID_Q_IN_CANNED_CYCLE},
  };
  int number = 10;
  for (const row& r : rows) {
    SCOPED_TRACE(r.cycle);
    log.clear();
    reset_stock_removal_words();
    run_text(std::string("%\nO000") + std::to_string(number++) + "\nN1 G98 G00 X3. Z0.1\nN2 " + r.cycle +
                 " F10.\nN10 G00 X1.\nN20 G01 Z-1.\nN30 M30\n%\n",
             400);
    ASSERT_FALSE(log.empty());
    // N1's rapid, then the alarm block.
    size_t at = 0;
    while (at < log.size() && log[at].code >= 0) ++at;
    ASSERT_LT(at, log.size());
    EXPECT_EQ(alarms().front(), r.alarm);
    EXPECT_EQ(moves().size(), 1u);
  }
}

// The mend: a profile before its cycle block (337) or a Q before P (305) is
// refused instead of being read outside the capture.
TEST_F(pq_cycle_test, ProfileMustFollowItsCycleBlock) {
  run_text("%\nO00001\nN1 G98 G00 X3. Z0.1 F10.\nN10 G00 X1.\nN20 G01 Z-1.\nN2 G71 P10 Q20 F10.\nN30 M30\n%\n", 400);
  ASSERT_FALSE(alarms().empty());
  EXPECT_EQ(alarms().front(), ALARM_GOTO_LINE_NOT_FOUND);
  log.clear();
  reset_stock_removal_words();
  run_text("%\nO00002\nN1 G98 G00 X3. Z0.1\nN2 G71 P10 Q20 F10.\nN20 G01 Z-1.\nN10 G00 X1.\nN30 M30\n%\n", 400);
  ASSERT_FALSE(alarms().empty());
  EXPECT_EQ(alarms().front(), ALARM_INVALID_Q_IN_CANNED_CYCLE);
}

// The first moving block decides the type: X alone type I, X and Z type II;
// with setting 33 = 1 only R1 in the cycle block gives type II.
TEST_F(pq_cycle_test, FirstMovingBlockDecidesTheType) {
  struct row {
    int32_t setting33;
    const char* cycle_words;
    const char* first_move;
    int16_t type;
  };
  const row rows[] = {
      {0, "", "G00 X1.", 1},      {0, "", "G00 X1. Z0.", 2},  {0, "", "G00 U-2.", 1},
      {1, "", "G00 X1. Z0.", 1},  {1, " R1", "G00 X1.", 2},   {1, " R1.", "G00 X1.", 1},
  };
  int number = 10;
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.first_move) + r.cycle_words);
    log.clear();
    reset_stock_removal_words();
    set_setting(SETTING_COORDINATE_SYSTEM, r.setting33);
    run_text(std::string("%\nO000") + std::to_string(number++) + "\nN1 G98 G00 X3. Z0.1\nN2 G71 P10 Q20 F10." + r.cycle_words + "\nN10 " +
                 r.first_move + "\nN20 G01 Z-1.\nN30 M30\n%\n",
             2000);
    EXPECT_EQ(stock_removal_type, r.type);
  }
}

// With fewer than 6 free records the cutting step changes nothing.
TEST_F(pq_cycle_test, CuttingWaitsForSixFreeRecords) {
  load(g71_program);
  current_program = find_program(1);
  start_read_ahead(program_offsets[current_program]);
  for (int n = 0; n < 2000 && multistep_code_state != 4; ++n) {
    run_lathe_read_ahead();
    collect();
  }
  ASSERT_EQ(multistep_code_state, 4);
  const int16_t count = motion_queue_count.load();
  motion_queue_count.store(int16_t(queue_space_limit - 6));
  const int16_t write = motion_queue_write_index.load();
  const int32_t level = current_x;
  const int16_t head = ring_head, pending = stock_removal.ring_pending;
  run_g71_cycle(CYCLE_OP_STEP);
  EXPECT_EQ(motion_queue_write_index.load(), write);
  EXPECT_EQ(current_x, level);
  EXPECT_EQ(ring_head, head);
  EXPECT_EQ(stock_removal.ring_pending, pending);
  EXPECT_EQ(multistep_code_state, 4);
  motion_queue_count.store(count);
}

// The blocks between a cycle block and its P block are part of nothing: the
// program goes on after the Q block.
TEST_F(pq_cycle_test, ProgramGoesOnAfterTheQBlock) {
  run_text(
      "%\nO00001\nN1 G98 G00 X3. Z0.1\nN2 G71 P10 Q20 D0.25 F10.\nN3 G00 X7.\nN4 G00 X8.\n"
      "N10 G00 X1.\nN20 G01 Z-1.\nN30 G00 X4. Z1.\nN40 M30\n%\n");
  EXPECT_TRUE(alarms().empty());
  for (const auto& r : moves()) EXPECT_NE(as_move(r).x, rx(7.0));
  EXPECT_EQ(as_move(moves().back()).x, rx(4.0)) << describe(moves());
}

// G73 P10 Q20 U0.02 W0.01 I0.1 K0.05 D3: I' = 0.2 on the diameter, the step
// 0.1 in X and 0.025 in Z; the passes start at the start point shifted by
// (0.22, 0.06), (0.12, 0.035), (0.02, 0.01); then one rapid back to the
// start targets, and the program goes on after N20.
TEST_F(pq_cycle_test, G73ShiftsEachPassAStepLess) {
  run_text(
      "%\nO00001\nN1 G98 G00 X3. Z0.1\nN2 G73 P10 Q20 U0.02 W0.01 I0.1 K0.05 D3 F10.\n"
      "N10 G00 X1.\nN20 G01 Z-1.\nN30 G00 X4. Z1.\nN40 M30\n%\n");
  EXPECT_TRUE(alarms().empty());
  expect_list(moves(), {
                           {R, rx(3.0), rz(0.1)},
                           {R, rx(3.22), rz(0.16)}, {R, rx(1.22), kNone}, {F, kNone, rz(-0.94)},
                           {R, rx(3.12), rz(0.135)}, {R, rx(1.12), kNone}, {F, kNone, rz(-0.965)},
                           {R, rx(3.02), rz(0.11)}, {R, rx(1.02), kNone}, {F, kNone, rz(-0.99)},
                           {R, rx(3.0), rz(0.1)},  // the return in one move
                           {R, rx(4.0), rz(1.0)},  // N30
                       });
  EXPECT_EQ(moves().size(), 12u);
}

TEST_F(pq_cycle_test, G73WithoutUOrWHasNoAllowanceInThatAxis) {
  run_text(
      "%\nO00001\nN1 G98 G00 X3. Z0.1\nN2 G73 P10 Q20 I0.1 D2 F10.\n"
      "N10 G00 X1.\nN20 G01 Z-1.\nN30 M30\n%\n");
  EXPECT_TRUE(alarms().empty());
  expect_list(moves(), {
                           {R, rx(3.0), rz(0.1)},
                           {R, rx(3.2), rz(0.1)}, {R, rx(1.2), kNone}, {F, kNone, rz(-1.0)},
                           {R, rx(3.0), rz(0.1)}, {R, rx(1.0), kNone}, {F, kNone, rz(-1.0)},
                           {R, rx(3.0), rz(0.1)},
                       });
}

// G70 with its profile after it: the profile runs once, then the block after G70.
TEST_F(pq_cycle_test, G70GoesOnAfterItsBlockAndRunsTheProfileOnce) {
  run_text(
      "%\nO00001\nN1 G98 G00 X3. Z0.1\nN2 G70 P10 Q20 F10.\nN3 G00 X5. Z1.\nN4 M30\n"
      "N10 G00 X1.\nN20 G01 Z-1.\n%\n");
  EXPECT_TRUE(alarms().empty());
  expect_list(moves(), {
                           {R, rx(3.0), rz(0.1)},
                           {R, rx(1.0), kNone}, {F, kNone, rz(-1.0)},
                           {R, rx(3.0), rz(0.1)},  // back to where G70 began
                           {R, rx(5.0), rz(1.0)},  // N3
                       });
  EXPECT_EQ(moves().size(), 5u);
}

// A P-Q cycle inside the profile of a running G73 is refused (616).
TEST_F(pq_cycle_test, CycleInsideAProfilePassIs616) {
  run_text(
      "%\nO00001\nN1 G98 G00 X3. Z0.1\nN2 G73 P10 Q20 I0.1 D2 F10.\nN10 G00 X1.\nN11 G70 P10 Q20\n"
      "N20 G01 Z-1.\nN30 M30\n%\n",
      2000);
  ASSERT_FALSE(alarms().empty());
  EXPECT_EQ(alarms().front(), LALARM_PQ_CYCLE_ACTIVE);
}

// The profile blocks of G71-G73 lose their F, S and T words (the cycle's
// stay in force); under G70 they keep them.
TEST_F(pq_cycle_test, ProfileBlocksDropFSAndTUnderG71ToG73) {
  for (const int16_t code : {0, 70, 71, 72, 73, -73}) {
    SCOPED_TRACE(code);
    profile_pass_code = code;
    ASSERT_EQ(parse("G01 X1. F5. S100"), 0);
    const bool kept = code == 0 || code == 70;
    EXPECT_EQ(block_word_counts[letter_slot('F')] > 0, kept);
    EXPECT_EQ(block_word_counts[letter_slot('S')] > 0, kept);
    if (kept) continue;
    // A tool word the turret could not take is never looked at.
    ASSERT_EQ(parse("G01 X1. T101"), 0);
    EXPECT_EQ(block_word_counts[letter_slot('T')], 0);
  }
  profile_pass_code = 0;
}


// The execution reset (RESET, program end) ends a profile pass and forgets
// the one-block form's depth and retract.
TEST_F(pq_cycle_test, ExecutionResetEndsTheProfilePass) {
  stock_removal.cut_depth = 20000;
  stock_removal.retract_amount = 2000;
  profile_pass_code = 71;
  end_program_reset();
  EXPECT_EQ(profile_pass_code, 0);
  EXPECT_EQ(stock_removal.cut_depth, -1);
  EXPECT_EQ(stock_removal.retract_amount, -1);
}

// At the Q block the first op 2 ends the local call (the run is back at the
// cycle's level, -71); the second turns the cycle to its next state: 8 with
// I or K (the second profile pass), 9 without (the return).
TEST_F(pq_cycle_test, QBlockEndsTheCallThenTheCycleResumes) {
  struct row {
    const char* number;
    const char* allowances;
    int16_t next;
  };
  for (const row& r : {row{"00001", " I0.05", 8}, row{"00002", "", 9}}) {
    SCOPED_TRACE(r.allowances);
    load(std::string("%\nO") + r.number + "\nN1 G98 G00 X3. Z0.1\nN2 G71 P10 Q20 U0.02 D0.25 F10." + r.allowances +
         "\nN10 G00 X1.\nN20 G01 Z-1.\nN30 M30\n%\n");
    current_program = find_program(std::stol(r.number));
    start_read_ahead(program_offsets[current_program]);
    int n = 0;
    while (n++ < 2000 && read_ahead_running && profile_pass_code != -71) {
      run_lathe_read_ahead();
      collect();
    }
    ASSERT_EQ(profile_pass_code, -71);
    EXPECT_EQ(call_stack_depth, 0);
    EXPECT_EQ(multistep_code_state, 0);
    EXPECT_EQ(run_g71_cycle(CYCLE_OP_PROFILE_END), 0);
    EXPECT_EQ(profile_pass_code, 0);
    EXPECT_EQ(multistep_code_state, r.next);
    EXPECT_EQ(modal_codes[GROUP_NONMODAL], 71);
    multistep_code_state = 0;
    read_ahead_running = 0;
    drain();
  }
}
