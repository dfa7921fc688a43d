// G71 type II stock removal run as whole programs: the reading's markers and
// refusals, and the moves of the roughing engine worked by hand (units of the
// move lists: 0.0001 in, X on the radius; kNone where the block has no word
// for the axis).
#include <gtest/gtest.h>

#include "pq_cycle_support.h"
#include "type2_support.h"

#include "interpreter/read_ahead.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "lathe/interpreter/profile_geometry.h"
#include "lathe/interpreter/stock_removal_type2.h"
#include "program/program_memory.h"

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

namespace {

// The profile pass as moves and allowance changes: "R x z", "F x z" and
// "S z" for an offset block that changes the profile shift (its Z shift in
// axis units: the negated Z allowance), from the first record after the
// last roughing move given.
std::vector<std::string> pass_events(const std::vector<motion_block_rec>& log, size_t from) {
  std::vector<std::string> out;
  for (size_t i = from; i < log.size(); ++i) {
    const motion_block_rec& r = log[i];
    if (r.letter == 'G' && r.kind[AXIS_A] == -1) {
      out.push_back("S " + std::to_string(r.feed_scale));
    } else if (r.letter == 0 && (r.code == 0 || r.code == 1)) {
      const M m = as_move(r);
      out.push_back(std::string(m.code == 0 ? "R " : "F ") + (m.x == kNone ? std::string("-") : std::to_string(m.x)) +
                    " " + (m.z == kNone ? std::string("-") : std::to_string(m.z)));
    }
  }
  return out;
}

std::string mv(int16_t code, int32_t x, int32_t z) {
  return std::string(code == 0 ? "R " : "F ") + (x == kNone ? std::string("-") : std::to_string(x)) + " " +
         (z == kNone ? std::string("-") : std::to_string(z));
}

}  // namespace

// The one-trough profile with W0.05 and a program that lies past byte 2000
// of program memory (a long program stored before it). The finishing pass,
// worked by hand (allowance near +0.05 on the Q-side walls, far -0.05 on the
// P-side walls; the machine Z is the profile Z plus the allowance):
//   the pass starts with the P-side allowance: the approach (a feed, as the
//   first element's kind asks) to (3.0, 0.1 + 0.05) under no shift, then the
//   shift of -0.05 (S 500);
//   N10 rapid (1.0, 0.05);
//   N11 turns out of the material at its end (E2 rises): it ends at the
//     corner of the floor and E2 shifted by +0.05, Z -0.5 + 0.1 - 0.05 =
//     -0.45; the allowance goes over: S 0, S -500;
//   N12 (2.0, -0.95), a turn into the cut at the peak: the extra feed Z by
//     -0.1 to -1.05, then S 0, S 500;
//   N13 (1.5, -1.55); N14 turns out at the bottom: the corner with E5 shifted
//     +0.05 at X 1.5 is Z -2.0 + 0.05, machine -2.0 + 0.1 - 0.05 = -1.95;
//     S 0, S -500; N20 (2.8, -2.15).
TEST_F(pq_cycle_test, Type2FinishingPassMovesTheZAllowanceAtEachTurn) {
  std::string filler = "%\nO00020\n";
  for (int i = 0; i < 120; ++i) filler += "(FILLER LINE TO PUSH THE NEXT PROGRAM ON)\n";
  filler += "M30\n%\n";
  load(filler);
  const std::string text = program("G71 P10 Q20 D0.25 W0.05 F10.",
                                   "N10 G00 X1. Z0.1\nN11 G01 Z-0.5\nN12 X2. Z-1.\nN13 X1.5 Z-1.5\nN14 Z-2.\n"
                                   "N20 X2.8 Z-2.2\n", 5);
  load(text);
  ASSERT_GT(program_offsets[find_program(15)], 2000);
  run_program(15);
  EXPECT_TRUE(alarms().empty());
  // The pass begins with its approach, the one rapid to (3.0, 0.15).
  size_t from = log.size();
  for (size_t i = 0; i < log.size() && from == log.size(); ++i)
    if (log[i].letter == 0 && as_move(log[i]).x == rx(3.0) && as_move(log[i]).z == rz(0.15)) from = i;
  const std::vector<std::string> want = {
      mv(F, rx(3.0), rz(0.15)), "S 500",                     // the approach, the P-side allowance
      mv(R, rx(1.0), rz(0.05)),                              // N10
      mv(F, kNone, rz(-0.45)), "S 0", "S -500",              // N11 to the corner
      mv(F, rx(2.0), rz(-0.95)), mv(F, rx(2.0), rz(-1.05)),  // N12 and the feed over the peak
      "S 0", "S 500",
      mv(F, rx(1.5), rz(-1.55)),                             // N13
      mv(F, kNone, rz(-1.95)), "S 0", "S -500",              // N14 to the corner
      mv(F, rx(2.8), rz(-2.15)),                             // N20
      "S 0",                                                 // the pass over: no shift
  };
  std::vector<std::string> got = pass_events(log, from);
  std::string all;
  for (const auto& g : got) all += g + "\n";
  SCOPED_TRACE(all);
  ASSERT_GE(got.size(), want.size());
  got.resize(want.size());
  EXPECT_EQ(got, want);
}

// Two troughs: E0 (3.0, 0.1)-(1.0, 0.1), E1 to (1.0, -0.5), E2 up to peak A
// (2.0, -1.0), E3 down to (1.5, -1.5), E4 to (1.5, -2.0), E5 up to peak B
// (2.5, -2.5), E6 down to (2.0, -3.0), E7 to (2.0, -3.5), E8 up to (2.8,
// -3.7), E9 the closing line to (3.0, -3.7). No allowances.
//   L 2.5 lies at peak B: one pass across it, exit on E8 at -3.5 - 0.5 x
//     0.2 / 0.8 = -3.625, climb along E8 and E9.
//   L 2.0 lies below peak B: the domain is saved (level 2.5) and N10-N15
//     read as a domain of its own (rapid X to the level 2.5), its far corner
//     peak B. L 2.0 lies at peak A: one pass across it, exit on E5 at -2.25,
//     climb to peak B.
//   L 1.5 lies below peak A: saved again (level 2.0), N10-N12 read (rapid X
//     2.0): L 1.5 exit on E2 at -0.75, climb to peak A; L 1.0 is its bottom
//     E1: floor E0, E1, then to the previous exit (1.5, -0.75).
//   The inner saved domain (after peak A): rapid X 2.0 + 0.1, rapid Z -1.0,
//     rapid X 2.0; its first level 1.5 is its bottom E4: floor E3, E4, then
//     to the previous exit (2.0, -2.25).
//   The outer saved domain (after peak B): rapid X 2.5 + 0.1, rapid Z -2.5,
//     rapid X 2.5; its first level 2.0 is its bottom E7: floor E6, E7, then
//     to the previous exit (2.5, -3.625).
//   The profile pass and the return as written.
TEST_F(pq_cycle_test, Type2WithTwoTroughsWorksTheInnerDomainFirst) {
  run_text(program("G71 P10 Q20 D0.25 F10.",
                   "N10 G00 X1. Z0.1\nN11 G01 Z-0.5\nN12 X2. Z-1.\nN13 X1.5 Z-1.5\nN14 Z-2.\nN15 X2.5 Z-2.5\n"
                   "N16 X2. Z-3.\nN17 Z-3.5\nN20 X2.8 Z-3.7\n", 6));
  EXPECT_TRUE(alarms().empty());
  expect_list(moves(), {
      {R, rx(3.0), rz(0.1)},                                                         // N1
      {R, rx(3.0), rz(0.1)}, {R, rx(3.0), kNone},                                    // the approach
      {F, rx(2.5), rz(0.1)}, {F, kNone, rz(-3.625)}, {F, rx(2.8), rz(-3.7)},         // L 2.5
      {F, rx(3.0), rz(-3.7)}, {F, rx(3.1), kNone}, {R, kNone, rz(0.1)}, {R, rx(2.5), kNone},
      {R, rx(2.5), kNone},                                                           // the domain before peak B
      {F, rx(2.0), rz(0.1)}, {F, kNone, rz(-2.25)}, {F, rx(2.5), rz(-2.5)},          // L 2.0
      {F, rx(2.6), kNone}, {R, kNone, rz(0.1)}, {R, rx(2.0), kNone},
      {R, rx(2.0), kNone},                                                           // the domain before peak A
      {F, rx(1.5), rz(0.1)}, {F, kNone, rz(-0.75)}, {F, rx(2.0), rz(-1.0)},          // L 1.5
      {F, rx(2.1), kNone}, {R, kNone, rz(0.1)}, {R, rx(1.5), kNone},
      {F, rx(1.0), rz(0.1)}, {F, rx(1.0), rz(-0.5)}, {F, rx(1.5), rz(-0.75)},        // its floor
      {R, rx(2.1), kNone}, {R, kNone, rz(-1.0)}, {R, rx(2.0), kNone},               // after peak A
      {F, rx(1.5), rz(-1.5)}, {F, rx(1.5), rz(-2.0)}, {F, rx(2.0), rz(-2.25)},       // its floor
      {R, rx(2.6), kNone}, {R, kNone, rz(-2.5)}, {R, rx(2.5), kNone},               // after peak B
      {F, rx(2.0), rz(-3.0)}, {F, rx(2.0), rz(-3.5)}, {F, rx(2.5), rz(-3.625)},      // its floor
      {R, rx(3.0), kNone}, {R, kNone, rz(0.1)}, {F, rx(3.0), rz(0.1)},              // the profile pass
      {R, rx(1.0), rz(0.1)}, {F, kNone, rz(-0.5)}, {F, rx(2.0), rz(-1.0)}, {F, rx(1.5), rz(-1.5)},
      {F, kNone, rz(-2.0)}, {F, rx(2.5), rz(-2.5)}, {F, rx(2.0), rz(-3.0)}, {F, kNone, rz(-3.5)},
      {F, rx(2.8), rz(-3.7)},
      {R, rx(3.0), kNone}, {R, kNone, rz(0.1)},                                      // the return
      {R, rx(4.0), rz(1.0)},                                                         // N30
  });
  EXPECT_EQ(moves().size(), 54u) << describe(moves());
  EXPECT_EQ(domain_depth, 0);
}

// All allowances 0: no corner is worked out and no offset block shifts the
// profile, in roughing or in the finishing pass (the moves are those of
// Type2WithOneTroughFinishesThePocketBeforeThePeakFirst).
TEST_F(pq_cycle_test, Type2WithoutAllowancesShiftsNothing) {
  run_text(program("G71 P10 Q20 D0.25 U0 W0 F10.",
                   "N10 G00 X1. Z0.1\nN11 G01 Z-0.5\nN12 X2. Z-1.\nN13 X1.5 Z-1.5\nN14 Z-2.\nN20 X2.8 Z-2.2\n", 7));
  EXPECT_TRUE(alarms().empty());
  for (const std::string& e : pass_events(log, 0)) EXPECT_NE(e[0], 'S') << e;
  EXPECT_EQ(moves().size(), 44u) << describe(moves());
}

// A domain of 84 elements: E0 (3.0, 0.1)-(1.0, 0.1), E1 to (1.0, -0.5), 80
// stairs, stair j ending at (1.0 + 0.02 j, -0.5 - 0.025 j), E82 N20 up to
// (2.8, -2.7), E83 the closing line to (3.0, -2.7). No inner peak. The
// reading keeps E0-E39 (up to stair 38) in follow_table and the last 40
// (stair 43 on) in the ring.
//   L 2.5 exits at the end of stair 75 (Z -2.375), in the ring: climb along
//     stairs 76-80, N20 and the closing line.
//   L 2.0 exits at the end of stair 50 (Z -1.75), in the ring: climb along
//     stairs 51-75 to the previous exit.
//   L 1.5 exits at stair 25 (Z -1.125), which the ring no longer holds: the
//     ring is read again from the domain's start up to the count it had at
//     the cut, and the pass goes on at 1.5: the climb along stairs 26-50.
//   L 1.0 is the bottom (E1, the first turn in the table): the floor E0, E1
//     and stairs 1-25 from the table, which end at the previous exit.
//   The profile pass runs the 83 blocks as written.
TEST_F(pq_cycle_test, Type2DomainOfMoreThan40ElementsIsReadAgain) {
  auto sx = [](int j) { return 1.0 + 0.02 * j; };
  auto sz = [](int j) { return -0.5 - 0.025 * j; };
  std::string profile = "N10 G00 X1. Z0.1\nN11 G01 Z-0.5\n";
  char line[64];
  for (int j = 1; j <= 80; ++j) {
    std::snprintf(line, sizeof line, "X%.3f Z%.4f\n", sx(j), sz(j));
    profile += line;
  }
  profile += "N20 X2.8 Z-2.7\n";
  run_text(program("G71 P10 Q20 D0.25 F10.", profile, 8));
  EXPECT_TRUE(alarms().empty());
  std::vector<M> want = {{R, rx(3.0), rz(0.1)}, {R, rx(3.0), rz(0.1)}, {R, rx(3.0), kNone}};
  auto stairs = [&](int from, int to) {
    for (int j = from; j <= to; ++j) want.push_back({F, rx(sx(j)), rz(sz(j))});
  };
  auto retract = [&](double level) {
    want.push_back({F, rx(level + 0.1), kNone});
    want.push_back({R, kNone, rz(0.1)});
  };
  want.push_back({F, rx(2.5), rz(0.1)});  // L 2.5
  want.push_back({F, kNone, rz(sz(75))});
  stairs(76, 80);
  want.push_back({F, rx(2.8), rz(-2.7)});
  want.push_back({F, rx(3.0), rz(-2.7)});
  retract(3.0);
  want.push_back({R, rx(2.5), kNone});
  want.push_back({F, rx(2.0), rz(0.1)});  // L 2.0
  want.push_back({F, kNone, rz(sz(50))});
  stairs(51, 75);
  retract(2.5);
  want.push_back({R, rx(2.0), kNone});
  want.push_back({F, rx(1.5), rz(0.1)});  // L 1.5, after the ring's re-read
  want.push_back({F, kNone, rz(sz(25))});
  stairs(26, 50);
  retract(2.0);
  want.push_back({R, rx(1.5), kNone});
  want.push_back({F, rx(1.0), rz(0.1)});  // the floor
  want.push_back({F, rx(1.0), rz(-0.5)});
  stairs(1, 25);
  want.push_back({R, rx(3.0), kNone});  // the profile pass
  want.push_back({R, kNone, rz(0.1)});
  want.push_back({R, rx(3.0), rz(0.1)});  // a rapid, as E0 is
  want.push_back({R, rx(1.0), rz(0.1)});
  want.push_back({F, kNone, rz(-0.5)});
  stairs(1, 80);
  want.push_back({F, rx(2.8), rz(-2.7)});
  want.push_back({R, rx(3.0), kNone});  // the return
  want.push_back({R, kNone, rz(0.1)});
  want.push_back({R, rx(4.0), rz(1.0)});  // N30
  expect_list(moves(), want);
  EXPECT_EQ(moves().size(), want.size());
}

// The G72 side of the finishing adjustment, its blocks run one by one as the
// profile pass would run them (the tracking reads the stored program). A
// face with a trough in Z, U0.1 (near +0.1 on the diameter on the walls a
// pass runs into, far -0.1 on those it starts from; the machine X is the
// profile X plus the allowance): E0 (3.0, 0.1)-(3.0, -1.0), E1 to (2.5,
// -1.0), E2 up in Z to (2.0, -0.5), E3 down to (1.5, -1.0), E4 to (1.0,
// -1.0), E5 up to (0.5, 0.0).
//   the pass starts far (S 500: the negated radius shift); N10 Z -1.0;
//   N11 turns out of the material at its end: the corner with E2 shifted
//     +0.1 at Z -1.0 is X 2.6, so X 2.5 + 0.2 - 0.1; S 0, S -500;
//   N12 (2.1, -0.5), a turn into the cut: the extra feed X by -0.2 to 1.9;
//     S 0, S 500;
//   N13 (1.4, -1.0); N14 to the corner with E5 shifted: X 1.1; S 0, S -500;
//   N20 (0.6, 0.0).
TEST_F(pq_cycle_test, Type2FinishingPassG72MovesTheXAllowanceAtEachTurn) {
  const char* blocks[] = {"N10 G00 Z-1.", "N11 G98 G01 X2.5 F10.", "N12 G01 X2. Z-0.5", "N13 G01 X1.5 Z-1.",
                          "N14 G01 X1.", "N20 G01 X0.5 Z0."};
  std::string text = "%\nO00031\n";
  for (const char* b : blocks) text += std::string(b) + "\n";
  text += "M30\n%\n";
  load(text);
  // The stored blocks: the O line, then the profile.
  std::vector<int32_t> at;
  for (int32_t p = program_offsets[find_program(31)]; program_memory[p] == '@' && at.size() < 8; p += program_memory[p + 1])
    at.push_back(p);
  ASSERT_EQ(at.size(), 8u);
  profile_p_offset = at[1];
  profile_q_offset = at[6];
  start_x = 300000;
  start_z = 10000;
  stock_removal_type = 2;
  dir_x = dir_z = -1;
  x_allowance_near = 10000;
  x_allowance_far = -10000;
  // The feed of the cycle block: under G72 N11's own F10. is dropped.
  run_block("G98 F10.");
  profile_pass_code = 72;
  track_profile_direction(1, 72, reinterpret_cast<const char*>(program_memory));
  EXPECT_EQ(stock_removal.finish_allowance_x, -10000);
  queue_offset_block();
  for (const char* b : blocks) run_block(b);
  profile_pass_code = 0;
  std::vector<std::string> got;
  for (const motion_block_rec& r : log) {
    if (r.letter == 'G' && r.kind[AXIS_A] == -1) got.push_back("S " + std::to_string(r.feed));
    else if (r.letter == 0 && (r.code == 0 || r.code == 1)) got.push_back(mv(r.code, as_move(r).x, as_move(r).z));
  }
  const std::vector<std::string> want = {
      "S 500",                                              // far
      mv(R, kNone, rz(-1.0)),                               // N10
      mv(F, rx(2.6), kNone), "S 0", "S -500",               // N11 to the corner
      mv(F, rx(2.1), rz(-0.5)), mv(F, rx(1.9), rz(-0.5)),   // N12 and the feed across
      "S 0", "S 500",
      mv(F, rx(1.4), rz(-1.0)),                             // N13
      mv(F, rx(1.1), kNone), "S 0", "S -500",               // N14 to the corner
      mv(F, rx(0.6), rz(0.0)),                              // N20
  };
  EXPECT_EQ(got, want);
}
