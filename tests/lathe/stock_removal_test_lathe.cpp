// G71 and G72 stock removal (type I), G70 finishing and G73 pattern
// repeating, run as whole programs: the moves each queues, worked by hand,
// and the refusals with the alarm block they queue before anything else.
// Units of the move lists: 0.0001 in, X on the radius (rx() halves a
// diameter); kNone where the block has no word for the axis.
#include <gtest/gtest.h>

#include "pq_cycle_support.h"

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
