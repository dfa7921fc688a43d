// The lathe move builders: the records they queue for lathe blocks parsed as
// the editor stores them (diameter X, U and W, taper by angle, arcs by R and
// by centre words, the feed fields of G98 and G99, G112), the G112 point
// conversions, the machine-coordinate moves and the spindle-select block.
#include "../interpreter/interpreter_support.h"

#include <cmath>
#include <functional>

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/check_words.h"
#include "executive/power_up.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/corner_rounding.h"
#include "interpreter/read_ahead.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/move_builders.h"

namespace {

constexpr int32_t ratio_x = 20000, ratio_z = 40000;  // counts per inch

struct LatheMoveBuilders : interpreter_test {
  void SetUp() override {
    interpreter_test::SetUp();
    feed_mode(98);
    polar(false);
    directory_check_word = int16_t(~program_directory_crc());
    for (int16_t a = 0; a < 12; ++a) set_axis_parameter(KIND_SWITCHES, a, 0);
    set_axis_parameter(KIND_SWITCHES, AXIS_X, LSW_DIAMETER_PRG);
    set_axis_parameter(KIND_RATIO, AXIS_X, ratio_x);
    set_axis_parameter(KIND_RATIO, AXIS_Y, ratio_x);
    set_axis_parameter(KIND_RATIO, AXIS_Z, ratio_z);
    set_axis_parameter(KIND_RATIO, AXIS_C, 1000);
    set_axis_parameter(KIND_SWITCHES, AXIS_C, LSW_ROTARY_AXIS);
    set_parameter_by_number(PAR_SPINDLE_STEPS_PER_REV, 4096);
    compute_axis_unit_scales();
    commanded_spindle_speed = 1000;
    for (int16_t a = 0; a < 10; ++a) axis_targets[a] = axis_targets_previous[a] = axis_offsets[a] = 0;
  }

  // G98 or G99 (feed per minute or per revolution) in force.
  static void feed_mode(int16_t g) { modal_codes[GROUP_FEED_MODE] = g; }
  static void polar(bool on) { modal_codes[GROUP_POLAR] = on ? int16_t(112) : int16_t(113); }
  // Parses line and builds its move; the slot the builder started at.
  static int16_t run(const std::string& line) {
    const int16_t at = motion_queue_write_index.load();
    EXPECT_EQ(parse(line), 0) << line;
    EXPECT_EQ(block_words_in_tenths, 1) << line;
    queue_lathe_block_move();
    return at;
  }
  static const motion_block_rec& block(int16_t slot) { return motion_queue[slot]; }
  // The last block committed.
  static const motion_block_rec& last() { return motion_queue[previous_queue_slot(motion_queue_write_index.load())]; }
};

}  // namespace

// One table of builder records, read from the queue after each builder.
TEST_F(LatheMoveBuilders, BuilderRecords) {
  struct row {
    const char* name;
    std::function<void()> check;
  };
  const row rows[] = {
      {"G01 U1.0 on a diameter axis moves X by 0.5 on the radius", [] {
         const auto& r = block(run("G01 U1.0 F10."));
         EXPECT_EQ(r.code, 1);
         EXPECT_EQ(r.kind[AXIS_X], 3);
         EXPECT_EQ(r.target[AXIS_X], 5000);
         EXPECT_EQ(r.kind[AXIS_Z], 0);
         EXPECT_EQ(r.value, 10000);   // 0.5 in at 20000 counts
         EXPECT_EQ(r.length_2, 5000);  // units
         EXPECT_EQ(r.feed, 200000);    // 10 in/min in X counts
         EXPECT_EQ(r.feed_scale, 60000);
       }},
      {"X with U in one block gives 484", [] {
         const auto& r = block(run("G01 X1.0 U1.0 F10."));
         EXPECT_EQ(r.code, -ALARM_CONFLICTING_AXES);
       }},
      {"X2.0 A45. from X1.0 (diameter) moves Z by the radius change 0.5", [] {
         axis_targets[AXIS_X] = 5000;  // X1.0 on the diameter
         const auto& r = block(run("G01 X2.0 A45. F10."));
         EXPECT_EQ(r.code, 1);
         EXPECT_EQ(r.target[AXIS_X], 10000);
         EXPECT_EQ(r.kind[AXIS_Z], 3);
         EXPECT_EQ(r.target[AXIS_Z], 5000);
         EXPECT_EQ(r.kind[AXIS_A], 0) << "A is the taper, no axis move";
       }},
      {"A90. with X alone adds no Z travel", [] {
         const auto& r = block(run("G01 X2.0 A90. F10."));
         EXPECT_EQ(r.code, 1);
         EXPECT_EQ(r.target[AXIS_X], 10000);
         EXPECT_EQ(r.kind[AXIS_Z], 0);
       }},
      {"A180. with Z alone adds no X travel", [] {
         const auto& r = block(run("G01 Z-1.0 A180. F10."));
         EXPECT_EQ(r.code, 1);
         EXPECT_EQ(r.target[AXIS_Z], -10000);
         EXPECT_EQ(r.kind[AXIS_X], 0);
       }},
      {"A30. with W adds X travel tan 30 x W, doubled on the diameter", [] {
         const auto& r = block(run("G01 W-1.0 A30. F10."));
         EXPECT_EQ(r.target[AXIS_Z], -10000);
         // dx = tan 30 x -1.0 = -0.57735 on the diameter, -0.28868 on the radius.
         EXPECT_EQ(r.target[AXIS_X], -5774);
       }},
      {"A90. with W: no finite tangent, 606", [] {
         const auto& r = block(run("G01 W-1.0 A90. F10."));
         EXPECT_EQ(r.code, -ALARM_INVALID_A_CODE);
         EXPECT_EQ(axis_targets[AXIS_Z], 0) << "nothing moved";
       }},
      {"A with both X and Z gives 484", [] {
         EXPECT_EQ(block(run("G01 X1.0 Z1.0 A30. F10.")).code, -ALARM_CONFLICTING_AXES);
       }},
      {"R short of half the chord by up to 50 units runs as a half circle", [] {
         // From (Z0, X0) to Z-1.0: chord 10000 units, R 0.4996 is 40 tenths short.
         const int16_t at = run("G18 G02 Z-1.0 R0.4998 F10.");
         const auto& r = block(at);
         EXPECT_EQ(r.code, 2);
         EXPECT_EQ(r.letter, 2);
         EXPECT_EQ(r.radius, 5000);
         EXPECT_EQ(r.centre_i, -5000);  // Z offset of the centre
         EXPECT_EQ(r.centre_j, 0);
         EXPECT_EQ(r.length_2, 15708);  // pi x 0.5
         EXPECT_EQ(r.kind[AXIS_Z], 4);
         EXPECT_EQ(r.kind[AXIS_X], 5);
         EXPECT_EQ(r.cos, 20000);  // 0.5 in on Z
         EXPECT_EQ(r.sin, 10000);  // on X
         EXPECT_EQ(r.value, 20000);
       }},
      {"R short by more than 50 units gives 302", [] {
         EXPECT_EQ(block(run("G18 G02 Z-1.0 R0.4994 F10.")).code, -ALARM_INVALID_R_IN_ARC);
       }},
      {"I0 K0 gives 304", [] {
         EXPECT_EQ(block(run("G18 G03 Z-1.0 I0 K0 F10.")).code, -ALARM_INVALID_IJK_IN_ARC);
       }},
      {"X and U in an arc give 396", [] {
         EXPECT_EQ(block(run("G18 G02 X1.0 U1.0 R1. F10.")).code, -LALARM_ARC_AXIS_CONFLICT);
       }},
      {"G03 by centre: a quarter circle", [] {
         // From (Z0, X0) to Z-0.5 X1.0 (radius 0.5) around the centre K-0.5.
         const auto& r = block(run("G18 G03 X1.0 Z-0.5 K-0.5 F10."));
         EXPECT_EQ(r.code, 2);
         EXPECT_EQ(r.letter, 3);
         EXPECT_EQ(r.target[AXIS_X], 5000);
         EXPECT_EQ(r.target[AXIS_Z], -5000);
         EXPECT_EQ(r.radius, 5000);
         EXPECT_EQ(r.length_2, 7854);
       }},
      {"Mirror image of Z: the arc is reflected and turns the other way", [] {
         // The quarter circle above with Z mirrored: the end and the centre
         // word K reflect to +Z, and G03 runs as G02.
         mirror_bits = mirror_bit(AXIS_Z);
         mirror_active = -1;
         const auto& r = block(run("G18 G03 X1.0 Z-0.5 K-0.5 F10."));
         const auto& by_r = block(run("G18 G03 U-1.0 W-0.5 R0.5 F10."));
         mirror_bits = 0;
         mirror_active = 0;
         EXPECT_EQ(r.code, 2);
         EXPECT_EQ(r.letter, 2);
         EXPECT_EQ(r.target[AXIS_X], 5000);
         EXPECT_EQ(r.target[AXIS_Z], 5000);
         EXPECT_EQ(r.radius, 5000);
         EXPECT_EQ(r.length_2, 7854);
         // Back to the start by R: the incremental W reflects as well.
         EXPECT_EQ(by_r.code, 2);
         EXPECT_EQ(by_r.letter, 2);
         EXPECT_EQ(by_r.target[AXIS_X], 0);
         EXPECT_EQ(by_r.target[AXIS_Z], 10000);
       }},
      {"G99: F / P79 of 256 or more gives 629", [] {
         // 256 x 4096 = 1048576 ten-thousandths per revolution.
         feed_mode(99);
         EXPECT_EQ(block(run("G01 U1.0 F104.8576 S1")).code, -LALARM_EXCEEDED_MAX_FEED_PER_REV);
       }},
      {"G99: the ratio fields of a feed per revolution", [] {
         feed_mode(99);
         const auto& r = block(run("G01 U1.0 F.01 S100"));
         EXPECT_EQ(r.code, 1);
         EXPECT_EQ(r.feed, 0);
         EXPECT_EQ(r.feed_scale, 409600);  // 100 / 4096 x 2^24
         EXPECT_NE(r.marks & MARK_FEED_PER_REV, 0);
         // 20000 x (10^6 / (100 x 10000)) / 4096 x 2^24
         EXPECT_EQ(r.spindle_feed_ratio, 81920000);
       }},
      {"G99 with the spindle speed at 0 gives 390", [] {
         feed_mode(99);
         commanded_spindle_speed = 0;
         EXPECT_EQ(block(run("G01 U1.0 F.01")).code, -ALARM_NO_SPINDLE_SPEED);
       }},
      {"Y1.2345: the Y target in the axis unit", [] {
         const auto& r = block(run("G01 Y1.2345 F10."));
         EXPECT_EQ(r.target[AXIS_Y], 12345);
         EXPECT_EQ(axis_targets[AXIS_Y], 12345);
       }},
      {"G00 with U and W: rapid targets, X halved", [] {
         const auto& r = block(run("G00 U-2.0 W-0.5"));
         EXPECT_EQ(r.code, 0);
         EXPECT_EQ(r.kind[AXIS_X], 2);
         EXPECT_EQ(r.target[AXIS_X], -10000);
         EXPECT_EQ(r.target[AXIS_Z], -5000);
       }},
      {"G00 Z with W gives 484", [] {
         EXPECT_EQ(block(run("G00 Z1.0 W1.0")).code, -ALARM_CONFLICTING_AXES);
       }},
      {"G112: a move with U is refused with 623", [] {
         polar(true);
         EXPECT_EQ(run("G01 U1.0 F10."), 0);
         EXPECT_TRUE(alarm_posted(ALARM_INVALID_CODE_IN_G112));
       }},
      {"G112: an arc in G18 with X words is refused with 623", [] {
         polar(true);
         run("G18 G02 X1.0 Z-1.0 R1. F10.");
         EXPECT_TRUE(alarm_posted(ALARM_INVALID_CODE_IN_G112));
       }},
      {"G112: a line in X and Y becomes X radius and C angle", [] {
         axis_targets[AXIS_X] = 10000;  // the tool at radius 1.0, C 0
         polar(true);
         const auto& r = block(run("G01 X0 Y1.0 F10."));
         EXPECT_EQ(r.code, 1);
         EXPECT_EQ(r.kind[AXIS_X], 17);
         EXPECT_EQ(r.kind[AXIS_C], 17);
         EXPECT_EQ(axis_targets[AXIS_X], 10000);
         EXPECT_EQ(axis_targets[AXIS_C], 90000);
         EXPECT_EQ(r.centre_i, -20000);  // Cartesian X from 1.0 to 0 in counts
         EXPECT_EQ(r.centre_j, 20000);   // Cartesian Y from 0 to 1.0
       }},
      {"G112: an arc about the centre line turns C the way the arc turns", [] {
         axis_targets[AXIS_X] = 10000;  // radius 1.0, C 0: the Cartesian point (1.0, 0)
         polar(true);
         const auto& r = block(run("G17 G03 X0 Y1.0 R1.0 F10."));
         EXPECT_EQ(r.code, 2);
         EXPECT_EQ(axis_targets[AXIS_X], 10000);
         EXPECT_EQ(axis_targets[AXIS_C], 90000) << "a quarter turn counterclockwise, not three the other way";
         EXPECT_EQ(r.x_start, 20000);
         EXPECT_EQ(r.c_start, 0);
       }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    SetUp();
    r.check();
  }
}

TEST_F(LatheMoveBuilders, CountsOfXAndZTargetsInInchAndMetric) {
  // Inch: 0.0001 in units, X 20000 and Z 40000 counts an inch.
  EXPECT_EQ(units_to_counts(12345, AXIS_X), 24690);
  EXPECT_EQ(tenth_units_to_counts(123450, AXIS_Z), 49380);
  run("G00 X2.4690 Z1.2345");
  EXPECT_EQ(last().target[AXIS_X], 12345);
  EXPECT_EQ(units_to_counts(last().target[AXIS_X], AXIS_X), 24690);
  EXPECT_EQ(units_to_counts(last().target[AXIS_Z], AXIS_Z), 49380);
  // Metric: 0.001 mm units, 25400 units an inch.
  set_metric(true);
  compute_axis_unit_scales();
  run("G00 X50.8 Z-25.4");
  EXPECT_EQ(last().target[AXIS_X], 25400);
  EXPECT_EQ(last().target[AXIS_Z], -25400);
  EXPECT_EQ(units_to_counts(last().target[AXIS_X], AXIS_X), 20000);
  EXPECT_EQ(units_to_counts(last().target[AXIS_Z], AXIS_Z), -40000);
}

TEST_F(LatheMoveBuilders, FeedFields) {
  motion_block_rec b{};
  // G98 by the F word's scale.
  for (auto [scale, expected] : {std::pair{1, 60000}, {10, 600000}, {100, 6000000}}) {
    feed_word_scale = int16_t(scale);
    EXPECT_EQ(set_block_feed(b, 1234, 98, 0), 0);
    EXPECT_EQ(b.feed, 1234);
    EXPECT_EQ(b.feed_scale, expected) << "scale " << scale;
  }
  feed_word_scale = 1;
  // G99 with no speed: no feed from a zero speed, the block becomes alarm 390.
  commanded_spindle_speed = 0;
  block_word_counts[letter_slot('S')] = 0;
  block_word_values[letter_slot('F')] = 100;
  const int16_t at = motion_queue_write_index.load();
  EXPECT_EQ(set_block_feed(b, 0, 99, 0), ALARM_NO_SPINDLE_SPEED);
  EXPECT_EQ(motion_queue[at].code, -ALARM_NO_SPINDLE_SPEED);
  clear_per_rev_feed_cache();
  EXPECT_EQ(per_rev_feed_cache, 0);
}

TEST_F(LatheMoveBuilders, RotaryMoveLengthIsCOnTheSurface) {
  set_setting(LSETTING_C_AXIS_DIAMETER, 20000);  // 2.0 in
  EXPECT_EQ(rotary_move_length(0, 90000, AXIS_C), 15708);
  EXPECT_EQ(rotary_move_length(2, -90000, AXIS_C), -15708);
  EXPECT_EQ(rotary_move_length(0, 90000, AXIS_A), 0) << "only C";
}

TEST_F(LatheMoveBuilders, PolarConversionsRoundTripInAllQuadrants) {
  const int32_t points[][2] = {{10000, 0},     {7071, 7071},  {0, 10000},   {-5000, 8660}, {-10000, 1},
                               {-7071, -7071}, {1, -10000},   {8660, -5000}, {3, 4},        {-12345, 65432}};
  for (const auto& p : points) {
    int32_t angle = -1;
    polar_angle_of_point(p[0], p[1], &angle);
    EXPECT_GE(angle, 0);
    EXPECT_LT(angle, 360000);
    int32_t x = 0, y = 0;
    polar_to_cartesian(hypot_int(p[0], p[1]), angle, &x, &y);
    EXPECT_LE(std::abs(x - p[0]), 1) << p[0] << "," << p[1];
    EXPECT_LE(std::abs(y - p[1]), 1) << p[0] << "," << p[1];
  }
  // The hook: a quarter turn is 2^30, the negative Y axis three of them.
  uint32_t fraction = 0;
  compute_point_angle_hw(0, 5, &fraction);
  EXPECT_EQ(fraction, 1u << 30);
  compute_point_angle_hw(0, -5, &fraction);
  EXPECT_EQ(fraction, 3u << 30);
  int32_t angle = 0;
  polar_angle_of_point(-1, 0, &angle);
  EXPECT_EQ(angle, 180000);
}

TEST_F(LatheMoveBuilders, MachineMoves) {
  // SIMPLE TAILSTOCK: every axis of the mask but B moves; B stays at 0.
  set_parameter_by_number(315, LCS4_SIMPLE_TAILSTOCK);
  axis_targets[AXIS_B] = 777;
  int16_t at = motion_queue_write_index.load();
  queue_machine_move(1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, MACHINE_MOVE_XYZABC);
  const int32_t expected[6] = {1, 2, 3, 4, 0, 6};
  for (int16_t a = 0; a <= AXIS_C; ++a) {
    EXPECT_EQ(block(at).kind[a], a == AXIS_B ? 0 : 2) << a;
    EXPECT_EQ(block(at).target[a], expected[a]) << a;
    EXPECT_EQ(axis_targets[a], expected[a]) << a;
  }
  EXPECT_EQ(block(at).code, 0);
  // One axis by its letter; B under SIMPLE TAILSTOCK is an empty block.
  at = motion_queue_write_index.load();
  queue_single_axis_machine_move('B', 4321);
  for (int16_t a = 0; a < 9; ++a) EXPECT_EQ(block(at).kind[a], 0) << a;
  EXPECT_EQ(motion_queue_write_index.load(), next_queue_slot(at)) << "committed all the same";
  at = motion_queue_write_index.load();
  queue_single_axis_machine_move('C', 9000);
  EXPECT_EQ(block(at).kind[AXIS_C], 2);
  EXPECT_EQ(block(at).target[AXIS_C], 9000);
  EXPECT_EQ(block(at).kind[AXIS_A], 0);
  // HYDRAULIC TAILSTOCK: B only with the tailstock bit.
  set_parameter_by_number(315, 0);
  set_parameter_by_number(278, LCS3_HYDRAULIC_TAILSTOCK);
  at = motion_queue_write_index.load();
  queue_machine_move(0, 0, 0, 0, 55, 0, 0, 0, 0, 0, 0, WORD_B);
  EXPECT_EQ(block(at).kind[AXIS_B], 0);
  at = motion_queue_write_index.load();
  queue_machine_move(0, 0, 0, 0, 55, 0, 0, 0, 0, 0, 0, WORD_B | MACHINE_MOVE_TAILSTOCK_B);
  EXPECT_EQ(block(at).kind[AXIS_B], 2);
  EXPECT_EQ(block(at).target[AXIS_B], 55);
}

TEST_F(LatheMoveBuilders, SpindleSelectBlocks) {
  for (int32_t v : {0, 1}) {
    const int16_t at = motion_queue_write_index.load();
    queue_spindle_select_block(v);
    EXPECT_EQ(block(at).letter, 'S');
    EXPECT_EQ(block(at).code, 102);
    EXPECT_EQ(block(at).value, v);
  }
}

TEST_F(LatheMoveBuilders, YWordsRoundHalfAwayFromZero) {
  const int32_t rows[][2] = {{123450, 12345}, {123455, 12346}, {-123455, -12346}, {4, 0}, {-5, -1}};
  for (const auto& r : rows) EXPECT_EQ(tenths_to_axis_units(r[0]), r[1]) << r[0];
}

TEST_F(LatheMoveBuilders, OtherBlocksKeepTheirWordsInTheAxisUnit) {
  // A non-modal code the LATHE dispatcher does not take in tenths runs the
  // common handlers, which still take the axis unit; one it takes (G10)
  // keeps the tenths.
  EXPECT_EQ(parse("G100 X1.0"), 0);
  EXPECT_EQ(block_words_in_tenths, 0);
  EXPECT_EQ(value('X'), 10000);
  EXPECT_EQ(parse("G10 L2 P1 X1.0"), 0);
  EXPECT_EQ(block_words_in_tenths, 1);
  EXPECT_EQ(value('X'), 100000);
  EXPECT_EQ(parse("G01 X1.0 F10."), 0);
  EXPECT_EQ(block_words_in_tenths, 1);
  EXPECT_EQ(value('X'), 100000);
  // Once the move is built the words go back to the axis unit, as the
  // address-word variables and later blocks read them.
  queue_lathe_block_move();
  EXPECT_EQ(block_words_in_tenths, 0);
  EXPECT_EQ(value('X'), 10000);
  float x = 0;
  EXPECT_EQ(read_macro_variable(4124, &x), 0);
  EXPECT_EQ(x, 1.0f);
}
