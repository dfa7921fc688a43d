// G71 type II stock removal run as whole programs: the reading's markers and
// refusals, and the moves of the roughing engine worked by hand (units of the
// move lists: 0.0001 in, X on the radius; kNone where the block has no word
// for the axis).
#include <gtest/gtest.h>

#include "pq_cycle_support.h"
#include "type2_support.h"

#include "interpreter/read_ahead.h"
#include "lathe/interpreter/stock_removal_type2.h"

// Runs the program until the first domain has been read (state 4) or the run stops.
struct type2_reading_test : pq_cycle_test {
  void read_first_domain(const std::string& text) {
    load(text);
    current_program = find_program(int32_t(std::stol(text.substr(text.find('O') + 1, 5))));
    start_read_ahead(program_offsets[current_program]);
    for (int n = 0; n < 2000 && read_ahead_running; ++n) {
      run_lathe_read_ahead();
      collect();
      if (profile_type_g71 == 2 && multistep_code_state == 4) return;
    }
  }
};

// Start (3.0, 0.1), D0.25 (0.5 on the diameter), no allowances, retract 0.05.
// Profile E0 (3.0, 0.1)-(1.0, 0.1) the rapid plunge, E1 to (1.0, -0.5), E2
// up to (2.8, -1.0), E3 the closing line to (3.0, -1.0). E2 leaves the
// material: no inner peak, the first bottom is E1 (index 1).
// Each level: entry on E0 at Z 0.1, exit on E2 at Z -0.5 - (L - 1.0) x 0.5 / 1.8
// (truncated in 0.00001 in), climb to the previous exit, retract.
//   L 2.5: exit -0.91666; climb along E2 to (2.8, -1.0), along E3 to (3.0, -1.0)
//   L 2.0: exit -0.77777; climb to (2.5, -0.91666)
//   L 1.5: exit -0.63888; climb to (2.0, -0.77777)
//   L 1.0: the level reaches E1 (the first bottom): the floor E0, E1 to its
//          end, then the last move to the previous exit (1.5, -0.63888).
TEST_F(pq_cycle_test, Type2WithoutInnerPeakRoughsOneDomainThenItsFloor) {
  run_text(program("G71 P10 Q20 D0.25 F10.", "N10 G00 X1. Z0.1\nN11 G01 Z-0.5\nN20 X2.8 Z-1.\n"));
  EXPECT_TRUE(alarms().empty());
  EXPECT_EQ(has_trough, 0);
  expect_list(moves(), {
      {R, rx(3.0), rz(0.1)},                                                         // N1
      {R, rx(3.0), rz(0.1)}, {R, rx(3.0), kNone},                                    // the approach
      {F, rx(2.5), rz(0.1)}, {F, kNone, rz(-0.91666)}, {F, rx(2.8), rz(-1.0)},       // L 2.5
      {F, rx(3.0), rz(-1.0)}, {F, rx(3.1), kNone}, {R, kNone, rz(0.1)}, {R, rx(2.5), kNone},
      {F, rx(2.0), rz(0.1)}, {F, kNone, rz(-0.77777)}, {F, rx(2.5), rz(-0.91666)},   // L 2.0
      {F, rx(2.6), kNone}, {R, kNone, rz(0.1)}, {R, rx(2.0), kNone},
      {F, rx(1.5), rz(0.1)}, {F, kNone, rz(-0.63888)}, {F, rx(2.0), rz(-0.77777)},   // L 1.5
      {F, rx(2.1), kNone}, {R, kNone, rz(0.1)}, {R, rx(1.5), kNone},
      {F, rx(1.0), rz(0.1)}, {F, rx(1.0), rz(-0.5)}, {F, rx(1.5), rz(-0.63888)},     // the floor
      {R, rx(3.0), kNone}, {R, kNone, rz(0.1)}, {R, rx(3.0), rz(0.1)},              // the profile pass
  });
}

// One trough: E0 (3.0, 0.1)-(1.0, 0.1), E1 to (1.0, -0.5), E2 up to (2.0,
// -1.0), E3 down to (1.5, -1.5) (its start is the inner peak at X 2.0), E4
// to (1.5, -2.0), E5 up to (2.8, -2.2), E6 the closing line to (3.0, -2.2).
//   L 2.5, L 2.0: above the peak, or at it: one pass across it, exits on E5
//     at -2.0 - (L - 1.5) x 0.2 / 1.3: -2.15384, -2.07692.
//   L 1.5 lies below the peak: the domain is saved (level 2.0, previous exit
//     (2.0, -2.07692)) and N10-N12 read as a domain of its own, its far
//     corner the peak.
//   L 1.5 in it: entry (1.5, 0.1), exit on E2 at -0.75, climb along E2 to
//     the peak, retract.
//   L 1.0: the bottom E1: floor E0, E1, the last move to (1.5, -0.75).
//   The saved domain comes back: rapid X to the level 2.0 + 0.1, rapid Z to
//     the peak's Z, N13-N20 read, rapid X to the peak; its first level 1.5
//     is its bottom (E4): floor E3, E4, last move to (2.0, -2.07692).
TEST_F(pq_cycle_test, Type2WithOneTroughFinishesThePocketBeforeThePeakFirst) {
  run_text(program("G71 P10 Q20 D0.25 F10.",
                   "N10 G00 X1. Z0.1\nN11 G01 Z-0.5\nN12 X2. Z-1.\nN13 X1.5 Z-1.5\nN14 Z-2.\nN20 X2.8 Z-2.2\n"));
  EXPECT_TRUE(alarms().empty());
  expect_list(moves(), {
      {R, rx(3.0), rz(0.1)},                                                         // N1
      {R, rx(3.0), rz(0.1)}, {R, rx(3.0), kNone},                                    // the approach
      {F, rx(2.5), rz(0.1)}, {F, kNone, rz(-2.15384)}, {F, rx(2.8), rz(-2.2)},       // L 2.5
      {F, rx(3.0), rz(-2.2)}, {F, rx(3.1), kNone}, {R, kNone, rz(0.1)}, {R, rx(2.5), kNone},
      {F, rx(2.0), rz(0.1)}, {F, kNone, rz(-2.07692)}, {F, rx(2.5), rz(-2.15384)},   // L 2.0
      {F, rx(2.6), kNone}, {R, kNone, rz(0.1)}, {R, rx(2.0), kNone},
      {R, rx(2.0), kNone},                                                           // the domain before the peak
      {F, rx(1.5), rz(0.1)}, {F, kNone, rz(-0.75)}, {F, rx(2.0), rz(-1.0)},          // L 1.5
      {F, rx(2.1), kNone}, {R, kNone, rz(0.1)}, {R, rx(1.5), kNone},
      {F, rx(1.0), rz(0.1)}, {F, rx(1.0), rz(-0.5)}, {F, rx(1.5), rz(-0.75)},        // its floor
      {R, rx(2.1), kNone}, {R, kNone, rz(-1.0)},                                     // back to the saved domain
      {R, rx(2.0), kNone},                                                           // at the peak
      {F, rx(1.5), rz(-1.5)}, {F, rx(1.5), rz(-2.0)}, {F, rx(2.0), rz(-2.07692)},   // its floor
      {R, rx(3.0), kNone}, {R, kNone, rz(0.1)}, {F, rx(3.0), rz(0.1)},              // the profile pass
      {R, rx(1.0), rz(0.1)}, {F, kNone, rz(-0.5)}, {F, rx(2.0), rz(-1.0)}, {F, rx(1.5), rz(-1.5)},
      {F, kNone, rz(-2.0)}, {F, rx(2.8), rz(-2.2)},
      {R, rx(3.0), kNone}, {R, kNone, rz(0.1)},                                      // the return
      {R, rx(4.0), rz(1.0)},                                                         // N30
  });
  EXPECT_EQ(moves().size(), 44u) << describe(moves());
  EXPECT_EQ(domain_depth, 0);
}

// Eleven teeth, each shallower than the one before: each level below a
// peak saves the domain and splits off the teeth before it, one inside the
// other; the eleventh split finds 10 domains saved: 610, tagged 612.
TEST_F(pq_cycle_test, Type2EleventhNestedDomainIs610) {
  std::string profile = "N10 G00 X0.5 Z0.1\n";
  char line[64];
  for (int k = 1; k <= 11; ++k) {
    std::snprintf(line, sizeof line, "G01 X%.2f Z%.2f\nX0.5 Z%.2f\n", 0.5 + 0.15 * k, -0.2 * (2 * k - 1), -0.4 * k);
    profile += line;
  }
  profile += "N20 X2.8 Z-4.6\n";
  run_text(program("G71 P10 Q20 D0.05 F10.", profile));
  EXPECT_EQ(tagged_alarms(log), (tagged{{LALARM_DOMAIN_NESTING, LALARM_CYCLE_TYPE_II}}));
  EXPECT_EQ(domain_depth, MAX_DOMAIN_NESTING);
}

// The reading's markers, looked at once the first domain is read.
TEST_F(type2_reading_test, MarkersOfTheFirstDomain) {
  // No inner peak: E2 leaves the material after the bottom E1.
  read_first_domain(program("G71 P10 Q20 D0.25 F10.", "N10 G00 X1. Z0.1\nN11 G01 Z-0.5\nN20 X2.8 Z-1.\n"));
  EXPECT_EQ(has_trough, 0);
  EXPECT_EQ(trough_offset, -1);
  EXPECT_EQ(type2_first_x_turn, 1);
  EXPECT_EQ(elements_read, 4);  // and the closing line
  // Two peaks at X 2.0: the later one (Z -1.5) is recorded.
  reset_stock_removal_words();
  log.clear();
  read_first_domain(program("G71 P10 Q20 D0.25 F10.",
                            "N10 G00 X1. Z0.1\nN11 G01 X2. Z-0.5\nN12 X1.5 Z-1.\nN13 X2. Z-1.5\nN14 X1.5 Z-2.\n"
                            "N20 X2.8 Z-2.5\n", 2));
  EXPECT_EQ(has_trough, 1);
  EXPECT_EQ(peak_x, 200000);
  EXPECT_EQ(peak_z, -150000);
  EXPECT_EQ(type2_first_x_turn, 0);  // E0 ends at the first bottom
  // An arc turning back in X is kept as two elements, split at its extreme.
  reset_stock_removal_words();
  log.clear();
  read_first_domain(program("G71 P10 Q20 D0.25 F10.",
                            "N10 G00 X1. Z0.1\nN11 G01 Z-0.5\nN12 G03 X1. Z-1.5 R0.5\nN20 G01 X2.8 Z-2.\n", 3));
  EXPECT_TRUE(alarms().empty());
  EXPECT_EQ(elements_read, 6);
  EXPECT_EQ(element_ring[2].z_end, -100000);
  EXPECT_EQ(element_ring[3].z_start, -100000);
  EXPECT_EQ(element_ring[2].x_end, element_ring[3].x_start);
}

// The refusals of the reading, each tagged as a type II alarm.
TEST_F(pq_cycle_test, Type2ReadingRefusals) {
  const struct {
    const char* profile;
    int16_t alarm;
  } cases[] = {
      {"N10 G00 X1. Z0.1\nN11 G01 X3.5 Z-0.5\nN20 X2.8 Z-1.\n", LALARM_STROKE_EXCEEDS_START},  // E2 starts above X 3.0
      {"N10 G00 X1. Z0.1\nN11 G01 Z-0.5\nN12 X1.5 Z-0.3\nN20 X2.8 Z-1.\n", LALARM_NON_MONOTONOUS_Z},
      {"N10 G00 X1. Z0.1\nN11 G01 Z-0.5\nN12 G02 X2. Z-0.5 R0.25\nN20 G01 X2.8 Z-1.\n", LALARM_NON_MONOTONOUS_ARC},
  };
  int number = 4;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.profile);
    reset_stock_removal_words();
    log.clear();
    run_text(program("G71 P10 Q20 D0.25 F10.", c.profile, number++), 400);
    EXPECT_EQ(tagged_alarms(log), (tagged{{c.alarm, LALARM_CYCLE_TYPE_II}}));
  }
}
