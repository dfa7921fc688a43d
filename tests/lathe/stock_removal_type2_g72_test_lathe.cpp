// G72 type II stock removal run as whole programs: the moves of the roughing
// engine worked by hand, levels stepping in Z and cuts along X (units of the
// move lists: 0.0001 in, X on the radius; kNone where the block has no word
// for the axis).
#include <gtest/gtest.h>

#include "pq_cycle_support.h"
#include "type2_support.h"

#include "lathe/interpreter/stock_removal_type2.h"

// Start (3.0, 0.1), D0.25 (in Z), no allowances, retract 0.05 (in Z).
// Profile E0 (3.0, 0.1)-(3.0, -0.5) the rapid plunge, E1 across to (2.0,
// -0.5), E2 up to (0.2, -0.1), E3 the closing line to (0.2, 0.1). E2 leaves
// the material: no inner peak, the first bottom is E1 (index 1).
// Each level: entry on E0 at X 3.0, exit on E2 at X 0.2 - (L + 0.1) x 4.5,
// climb to the previous exit, retract 0.05 in Z from where the climb ended.
//   L -0.15: exit 0.425; climb along E2 to (0.2, -0.1), along E3 to (0.2, 0.1)
//   L -0.4:  exit 1.55; climb to (0.425, -0.15)
//   L -0.65 lies beyond the bottom E1 (Z -0.5): the floor E0, E1 to its end,
//            then the last move to the previous exit (1.55, -0.4).
TEST_F(pq_cycle_test, G72Type2WithoutInnerPeakRoughsOneDomainThenItsFloor) {
  run_text(program("G72 P10 Q20 D0.25 F10.", "N10 G00 X3. Z-0.5\nN11 G01 X2.\nN20 X0.2 Z-0.1\n"));
  EXPECT_TRUE(alarms().empty());
  EXPECT_EQ(has_trough, 0);
  EXPECT_EQ(first_turn_index_z, 1);
  expect_list(moves(), {
      {R, rx(3.0), rz(0.1)},                                                          // N1
      {R, rx(3.0), rz(0.1)}, {R, kNone, rz(0.1)},                                     // the approach
      {F, rx(3.0), rz(-0.15)}, {F, rx(0.425), kNone}, {F, rx(0.2), rz(-0.1)},         // L -0.15
      {F, rx(0.2), rz(0.1)}, {F, kNone, rz(0.15)}, {R, rx(3.0), kNone}, {R, kNone, rz(-0.15)},
      {F, rx(3.0), rz(-0.4)}, {F, rx(1.55), kNone}, {F, rx(0.425), rz(-0.15)},        // L -0.4
      {F, kNone, rz(-0.1)}, {R, rx(3.0), kNone}, {R, kNone, rz(-0.4)},
      {F, rx(3.0), rz(-0.5)}, {F, rx(2.0), rz(-0.5)}, {F, rx(1.55), rz(-0.4)},        // the floor
      {R, kNone, rz(0.1)}, {R, rx(3.0), kNone}, {R, rx(3.0), rz(0.1)},                // the profile pass
      {R, rx(3.0), rz(-0.5)}, {F, rx(2.0), kNone}, {F, rx(0.2), rz(-0.1)},
      {R, kNone, rz(0.1)}, {R, rx(3.0), kNone},                                       // the return
      {R, rx(4.0), rz(1.0)},                                                          // N30
  });
  EXPECT_EQ(moves().size(), 28u) << describe(moves());
}

// One trough: E0 (3.0, 0.1)-(3.0, -0.9), E1 to (2.4, -0.9), E2 up to (2.0,
// -0.4), E3 down to (1.6, -0.9) (its start is the inner peak at Z -0.4), E4
// to (1.0, -0.9), E5 up to (0.2, -0.1), E6 the closing line to (0.2, 0.1).
//   L -0.15, L -0.4: above the peak, or at it: one pass across it, exits on
//     E5 at X 0.2 - (L + 0.1): 0.25, 0.5.
//   L -0.65 lies below the peak: the domain is saved (level -0.4, previous
//     exit (0.5, -0.4)) and N10-N12 read as a domain of its own, its far
//     corner the peak: rapid Z to the entry -0.4.
//   L -0.65 in it: entry (3.0, -0.65), exit on E2 at 2.2, climb along E2 to
//     the peak, retract.
//   L -0.9: the bottom E1: floor E0, E1, the last move to (2.2, -0.65).
//   The saved domain comes back: rapid Z to the level -0.4 + 0.05, rapid X
//     to the peak's X, N13-N20 read, rapid Z to the peak; L -0.65: entry on
//     E3 at X 1.8, exit on E5 at 0.75, climb to (0.5, -0.4), retract; L -0.9
//     is its bottom (E4): floor E3, E4, last move to (0.75, -0.65).
TEST_F(pq_cycle_test, G72Type2WithOneTroughFinishesThePocketBeforeThePeakFirst) {
  run_text(program("G72 P10 Q20 D0.25 F10.",
                   "N10 G00 X3. Z-0.9\nN11 G01 X2.4\nN12 X2. Z-0.4\nN13 X1.6 Z-0.9\nN14 X1.\nN20 X0.2 Z-0.1\n"));
  EXPECT_TRUE(alarms().empty());
  expect_list(moves(), {
      {R, rx(3.0), rz(0.1)},                                                          // N1
      {R, rx(3.0), rz(0.1)}, {R, kNone, rz(0.1)},                                     // the approach
      {F, rx(3.0), rz(-0.15)}, {F, rx(0.25), kNone}, {F, rx(0.2), rz(-0.1)},          // L -0.15
      {F, rx(0.2), rz(0.1)}, {F, kNone, rz(0.15)}, {R, rx(3.0), kNone}, {R, kNone, rz(-0.15)},
      {F, rx(3.0), rz(-0.4)}, {F, rx(0.5), kNone}, {F, rx(0.25), rz(-0.15)},          // L -0.4
      {F, kNone, rz(-0.1)}, {R, rx(3.0), kNone}, {R, kNone, rz(-0.4)},
      {R, kNone, rz(-0.4)},                                                           // the domain before the peak
      {F, rx(3.0), rz(-0.65)}, {F, rx(2.2), kNone}, {F, rx(2.0), rz(-0.4)},           // L -0.65
      {F, kNone, rz(-0.35)}, {R, rx(3.0), kNone}, {R, kNone, rz(-0.65)},
      {F, rx(3.0), rz(-0.9)}, {F, rx(2.4), rz(-0.9)}, {F, rx(2.2), rz(-0.65)},        // its floor
      {R, kNone, rz(-0.35)}, {R, rx(2.0), kNone},                                     // back to the saved domain
      {R, kNone, rz(-0.4)},                                                           // at the peak
      {F, rx(1.8), rz(-0.65)}, {F, rx(0.75), kNone}, {F, rx(0.5), rz(-0.4)},          // L -0.65
      {F, kNone, rz(-0.35)}, {R, rx(1.8), kNone}, {R, kNone, rz(-0.65)},
      {F, rx(1.6), rz(-0.9)}, {F, rx(1.0), rz(-0.9)}, {F, rx(0.75), rz(-0.65)},       // its floor
      {R, kNone, rz(0.1)}, {R, rx(3.0), kNone}, {F, rx(3.0), rz(0.1)},                // the profile pass
      {R, rx(3.0), rz(-0.9)}, {F, rx(2.4), kNone}, {F, rx(2.0), rz(-0.4)}, {F, rx(1.6), rz(-0.9)},
      {F, rx(1.0), kNone}, {F, rx(0.2), rz(-0.1)},
      {R, kNone, rz(0.1)}, {R, rx(3.0), kNone},                                       // the return
      {R, rx(4.0), rz(1.0)},                                                          // N30
  });
  EXPECT_EQ(moves().size(), 50u) << describe(moves());
  EXPECT_EQ(domain_depth, 0);
}

// Eleven teeth, each shallower than the one before: each level below a
// peak saves the domain and splits off the teeth before it, one inside the
// other; the eleventh split finds 10 domains saved: 610, tagged 612.
TEST_F(pq_cycle_test, G72Type2EleventhNestedDomainIs610) {
  std::string profile = "N10 G00 X3. Z-2.5\n";
  char line[64];
  for (int k = 1; k <= 11; ++k) {
    std::snprintf(line, sizeof line, "G01 X%.2f Z%.2f\nX%.2f Z-2.5\n", 3.0 - 0.1 * (2 * k - 1), -2.5 + 0.15 * k,
                  3.0 - 0.2 * k);
    profile += line;
  }
  profile += "N20 X0.2 Z-0.1\n";
  run_text(program("G72 P10 Q20 D0.05 F10.", profile));
  EXPECT_EQ(tagged_alarms(log), (tagged{{LALARM_DOMAIN_NESTING, LALARM_CYCLE_TYPE_II}}));
  EXPECT_EQ(domain_depth, MAX_DOMAIN_NESTING);
}

// The profile without an inner peak with U0.04 W0.02: the X allowance lies
// against the cut (near +0.04 on the Q side, far -0.04 on the P side), W
// lifts every move by 0.02. On the floor the turn out of the material at the
// end of E1 is worked out as a corner: the bottom at Z -0.48 meets E2 moved
// by +0.04 in X and +0.02 in Z at X 2.04, not at E1's end X 2.0 - 0.04.
TEST_F(pq_cycle_test, G72Type2AllowancesMeetAtTheFloorCorner) {
  run_text(program("G72 P10 Q20 U0.04 W0.02 D0.25 F10.", "N10 G00 X3. Z-0.5\nN11 G01 X2.\nN20 X0.2 Z-0.1\n"));
  EXPECT_TRUE(alarms().empty());
  EXPECT_EQ(x_allowance_near, 4000);
  EXPECT_EQ(x_allowance_far, -4000);
  expect_list(moves(), {
      {R, rx(3.0), rz(0.1)},                                                          // N1
      {R, rx(2.96), rz(0.12)}, {R, kNone, rz(0.12)},                                  // the approach
      {F, rx(2.96), rz(-0.13)}, {F, rx(0.465), kNone}, {F, rx(0.24), rz(-0.08)},      // L -0.15
      {F, rx(0.24), rz(0.12)}, {F, kNone, rz(0.17)}, {R, rx(2.96), kNone}, {R, kNone, rz(-0.13)},
      {F, rx(2.96), rz(-0.38)}, {F, rx(1.59), kNone}, {F, rx(0.465), rz(-0.13)},      // L -0.4
      {F, kNone, rz(-0.08)}, {R, rx(2.96), kNone}, {R, kNone, rz(-0.38)},
      {F, rx(2.96), rz(-0.48)}, {F, rx(2.04), rz(-0.48)}, {F, rx(1.59), rz(-0.38)},   // the floor
      // The profile pass: its approach with the far (P-side) allowance in
      // force, the finishing adjustment's starting side.
      {R, kNone, rz(0.12)}, {R, rx(2.96), kNone}, {R, rx(3.04), rz(0.12)},
  });
}

// The trough with U0.04 W0.02: the saved domain is taken back at the peak's
// P side: rapid Z to the level -0.4 + 0.02 + the retract, rapid X to the
// peak + near, feed Z to the peak + 0.02, feed X by far - near (-0.08), so
// the trough's first entry lies 0.04 inside E3 (1.76). Both floors meet the
// rising element after their bottom at its Q-side offset (2.44, 1.04).
TEST_F(pq_cycle_test, G72Type2TroughWithAllowancesComesBackAtThePeaksPSide) {
  run_text(program("G72 P10 Q20 U0.04 W0.02 D0.25 F10.",
                   "N10 G00 X3. Z-0.9\nN11 G01 X2.4\nN12 X2. Z-0.4\nN13 X1.6 Z-0.9\nN14 X1.\nN20 X0.2 Z-0.1\n"));
  EXPECT_TRUE(alarms().empty());
  expect_list(moves(), {
      {R, rx(3.0), rz(0.1)},                                                          // N1
      {R, rx(2.96), rz(0.12)}, {R, kNone, rz(0.12)},                                  // the approach
      {F, rx(2.96), rz(-0.13)}, {F, rx(0.29), kNone}, {F, rx(0.24), rz(-0.08)},       // L -0.15
      {F, rx(0.24), rz(0.12)}, {F, kNone, rz(0.17)}, {R, rx(2.96), kNone}, {R, kNone, rz(-0.13)},
      {F, rx(2.96), rz(-0.38)}, {F, rx(0.54), kNone}, {F, rx(0.29), rz(-0.13)},       // L -0.4
      {F, kNone, rz(-0.08)}, {R, rx(2.96), kNone}, {R, kNone, rz(-0.38)},
      {R, kNone, rz(-0.38)},                                                          // the domain before the peak
      {F, rx(2.96), rz(-0.63)}, {F, rx(2.24), kNone}, {F, rx(2.04), rz(-0.38)},       // L -0.65
      {F, kNone, rz(-0.33)}, {R, rx(2.96), kNone}, {R, kNone, rz(-0.63)},
      {F, rx(2.96), rz(-0.88)}, {F, rx(2.44), rz(-0.88)}, {F, rx(2.24), rz(-0.63)},   // its floor
      {R, kNone, rz(-0.33)}, {R, rx(2.04), kNone},                                    // back to the saved domain
      {F, kNone, rz(-0.38)}, {F, rx(1.96), kNone}, {R, kNone, rz(-0.38)},             // at the peak
      {F, rx(1.76), rz(-0.63)}, {F, rx(0.79), kNone}, {F, rx(0.54), rz(-0.38)},       // L -0.65
      {F, kNone, rz(-0.33)}, {R, rx(1.76), kNone}, {R, kNone, rz(-0.63)},
      {F, rx(1.56), rz(-0.88)}, {F, rx(1.04), rz(-0.88)}, {F, rx(0.79), rz(-0.63)},   // its floor
  });
}
