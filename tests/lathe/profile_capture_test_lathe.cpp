// The profile capture of the stock-removal cycles: the copy into
// lathe_profile_text, its normalisation into profile_blocks (a ",C"/",R"
// block becomes the shortened move, the corner move and the end move with
// its motion code), the capture's refusals, reading elements and the
// direction tracking across the cut. Inch unless a test says metric; X on
// the diameter; profile values in tenths (0.00001 in).
#include "../interpreter/interpreter_support.h"

#include <string>
#include <vector>

#include "executive/alarm_numbers.h"
#include "executive/check_words.h"
#include "executive/machine_keys.h"
#include "executive/power_up.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "lathe/execution/motion_blocks.h"
#include "lathe/interpreter/corners.h"
#include "interpreter/macro_variables.h"
#include "lathe/interpreter/profile_capture.h"
#include "program/program_memory.h"
#include "program/detokenizer.h"

namespace {

struct ProfileCapture : interpreter_test {
  static constexpr int32_t program_at = 2200000;

  void SetUp() override {
    interpreter_test::SetUp();
    directory_check_word = int16_t(~program_directory_crc());
    for (int16_t a = 0; a < 12; ++a) set_axis_parameter(KIND_SWITCHES, a, 0);
    set_axis_parameter(KIND_SWITCHES, AXIS_X, LSW_DIAMETER_PRG);
    compute_axis_unit_scales();
    modal_codes[GROUP_MOTION] = 1;
    reset_profile_capture_words();
    reset_lathe_corner_words();
    block_delete_word = 0;
    start_x = 100000;  // X1. (diameter)
    start_z = 0;
    std::memset(program_memory + program_at, 0, 4000);
  }

  // Tokenises lines into stored blocks one after another at out; their offsets from out, and the end.
  static std::vector<int32_t> store_blocks(uint8_t* out, const std::vector<std::string>& lines) {
    std::vector<int32_t> at;
    int32_t p = 0;
    for (const auto& line : lines) {
      std::memcpy(token_text_buffer, line.data(), line.size());
      const int16_t n = tokenize_block_text(int16_t(line.size()));
      EXPECT_GE(n, 0) << line;
      frame_block_items(out + p, block_line_buffer, n);
      at.push_back(p);
      p += n + 4;
    }
    at.push_back(p);
    return at;
  }
  // A program of a cycle block and its profile; P is block 1, Q the last.
  std::vector<int32_t> offsets;
  void program(const std::vector<std::string>& lines) {
    offsets = store_blocks(program_memory + program_at, lines);
    profile_read_offset = program_at;
    profile_p_offset = program_at + offsets[1];
    profile_q_offset = program_at + offsets[offsets.size() - 2];
    profile_capture_step = 1;
  }
  // Runs the capture to its end (or 200 calls).
  static void capture() {
    for (int i = 0; i < 200 && profile_capture_step != 3; ++i) run_profile_capture();
    EXPECT_EQ(profile_capture_step, 3);
  }
  // The texts of the blocks of profile_blocks from 0 up to the end of the block at q.
  static std::vector<std::string> profile_texts(int32_t q) {
    std::vector<std::string> out;
    const uint8_t* d = reinterpret_cast<const uint8_t*>(profile_blocks);
    for (int32_t at = 0; at <= q && at < profile_buffer_size && d[at] == '@'; at += d[at + 1]) {
      block_to_text(at, -1, 0, d);
      out.emplace_back(reinterpret_cast<const char*>(block_line_buffer));
    }
    return out;
  }
  static std::string hex(const char* data, int32_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t b = uint8_t(data[i]);
      s += digits[b >> 4];
      s += digits[b & 15];
    }
    return s;
  }
  static std::vector<int32_t> queued_alarms() {
    std::vector<int32_t> out;
    for (int16_t s = 0; s != motion_queue_write_index.load(); s = int16_t((s + 1) % motion_queue_size))
      if (motion_queue[s].code < 0) out.push_back(-motion_queue[s].code);
    return out;
  }
};

}  // namespace

TEST_F(ProfileCapture, ChamferBecomesShortenedMoveChamferAndEndMove) {
  program({"G71 P10 Q30", "N10 G01 X2. Z0. F5. ,C0.1", "N20 Z-1.", "N30 X3."});
  capture();
  EXPECT_TRUE(queued_alarms().empty());
  const std::vector<std::string> want = {"G71 P10 Q30 ;", "X1.8 Z0. N10 G01 F5. ;", "G01 X2. Z-0.1 ;",
                                         "G01 N20 Z-1. ;", "N30 X3. ;"};
  EXPECT_EQ(profile_texts(profile_q_offset), want);
  // The Q offset moved by the net size change and names the Q block.
  ASSERT_EQ(profile_blocks[profile_q_offset], '@');
  block_to_text(profile_q_offset, -1, 0, reinterpret_cast<const uint8_t*>(profile_blocks));
  EXPECT_STREQ(reinterpret_cast<const char*>(block_line_buffer), "N30 X3. ;");
  const int32_t end = profile_q_offset + uint8_t(profile_blocks[profile_q_offset + 1]);
  // Stored bytes: the cycle block as copied; '@' L, X 180000 and Z 0 (codes
  // 'X' 'Z', 4 decimals, 24-bit low byte first), then the remainder N10 G01
  // F5.; the chamfer move G01 X 2.0000 Z -0.1000; G01 written in front of
  // N20 Z-1.; and N30 as copied.
  EXPECT_EQ(hex(profile_blocks, end),
            "400a8747900a911e3b0a"
            "4016585046005a000000ae0a000087014650c3003b16"
            "400e870158204e005a18fcff3b0e"
            "400e8701ae1400005af0d8ff3b0e"
            "400cae1e0000583075003b0c");
}

TEST_F(ProfileCapture, AnEndMoveThatRequestsACornerIsShortenedInItsTurn) {
  program({"G71 P10 Q30", "N10 G01 X2. Z0. F5. ,C0.1", "N20 Z-1. ,C0.1", "N30 X3."});
  capture();
  EXPECT_TRUE(queued_alarms().empty());
  const std::vector<std::string> want = {"G71 P10 Q30 ;",     "X1.8 Z0. N10 G01 F5. ;", "G01 X2. Z-0.1 ;",
                                         "X2. Z-0.9 G01 N20 ;", "G01 X2.2 Z-1. ;",         "G01 N30 X3. ;"};
  EXPECT_EQ(profile_texts(profile_q_offset), want);
}

TEST_F(ProfileCapture, RadiusBecomesAnArcWithR) {
  // +X then -Z: a left turn, G03.
  program({"G71 P10 Q30", "N10 G01 X2. Z0. F5. ,R0.1", "N20 Z-1.", "N30 X3."});
  capture();
  const std::vector<std::string> want = {"G71 P10 Q30 ;", "X1.8 Z0. N10 G01 F5. ;", "G03 X2. Z-0.1 R0.1 ;",
                                         "G01 N20 Z-1. ;", "N30 X3. ;"};
  EXPECT_EQ(profile_texts(profile_q_offset), want);
}

TEST_F(ProfileCapture, MetricTextsHaveThreeDecimals) {
  set_metric(true);
  start_x = 250000;  // X25. (0.0001 mm)
  program({"G71 P10 Q30", "N10 G01 X50. Z0. F.2 ,C2.", "N20 Z-20.", "N30 X60."});
  capture();
  const std::vector<std::string> want = {"G71 P10 Q30 ;", "X46. Z0. N10 G01 F0.2 ;", "G01 X50. Z-2. ;",
                                         "G01 N20 Z-20. ;", "N30 X60. ;"};
  EXPECT_EQ(profile_texts(profile_q_offset), want);
  // The replacement texts were written with three decimals: X and Z stored
  // as metric decimals (codes 'x' and 'z', 0.001 mm).
  const int32_t shortened = uint8_t(profile_blocks[1]);
  EXPECT_EQ(uint8_t(profile_blocks[shortened + 2]), 'x');
  EXPECT_EQ(uint8_t(profile_blocks[shortened + 6]), 'z');
  set_metric(false);
}

TEST_F(ProfileCapture, RefusalsQueueTheirAlarm) {
  struct row {
    std::vector<std::string> lines;
    int32_t alarm;
  };
  const row rows[] = {
      {{"G71 P10 Q20", "N10 G01 X2. U0.1 F5.", "N20 Z-1."}, ALARM_INVALID_G107_ROTARY_AXIS},
      {{"G71 P10 Q20", "N10 G01 X2. X3. F5.", "N20 Z-1."}, ALARM_MULTIPLE_CODES},
      {{"G71 P10 Q20", "N10 G01 X2. F5.", "/N15 Z-.5", "N20 Z-1."}, LALARM_NO_BLOCK_DELETE_IN_PQ},
      {{"G71 P10 Q20", "N10 G01 X2. F5. ,C-.1", "N20 Z-1."}, LALARM_NEGATIVE_R_OR_C},
  };
  for (const auto& r : rows) {
    SetUp();
    reset_motion_queue();
    program(r.lines);
    capture();
    const std::vector<int32_t> got = queued_alarms();
    ASSERT_FALSE(got.empty()) << r.lines[1];
    EXPECT_EQ(got[0], r.alarm) << r.lines[1];
  }
}

TEST_F(ProfileCapture, CopyOf2000BytesOrMoreQueues800) {
  for (int32_t span : {1999, 2000}) {
    SetUp();
    reset_motion_queue();
    program({"G71 P10 Q20", "N10 G01 X2. F5.", "N20 Z-1."});
    profile_q_offset = profile_read_offset + span - 80;  // the copy runs to Q + 80
    run_profile_capture();
    const std::vector<int32_t> got = queued_alarms();
    if (span < 2000) {
      EXPECT_TRUE(got.empty());
      EXPECT_EQ(profile_capture_step, 2);
    } else {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0], LALARM_PQ_EXCEEDED_MEMORY);
      EXPECT_EQ(profile_capture_step, 3);
    }
  }
}

TEST_F(ProfileCapture, ExpansionBeyondTheBufferQueues800AndStops) {
  // Chamfered corners make the normalised profile longer than its copy: a
  // copy well under 2000 bytes whose expansion does not fit.
  std::vector<std::string> lines = {"G71 P10 Q999"};
  for (int i = 0; i < 100; ++i) lines.push_back(i % 2 ? "X2. Z-.1 ,C.01" : "X1. Z-.2 ,C.01");
  lines.push_back("N999 Z-9.");
  program(lines);
  const int32_t copied = offsets.back() + 80;
  ASSERT_LT(copied, profile_buffer_size);
  reset_motion_queue();
  capture();
  const std::vector<int32_t> got = queued_alarms();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], LALARM_PQ_EXCEEDED_MEMORY);
  EXPECT_LE(profile_blocks_length, profile_buffer_size);
}

TEST_F(ProfileCapture, ReadingElements) {
  char* buffer = profile_blocks;
  const std::vector<int32_t> at =
      store_blocks(reinterpret_cast<uint8_t*>(buffer),
                   {"N10 G01 F5.", "G02 X2. Z-1. I.5 K0", "G03 X3. Z-2. R.5", "G02 X4. Z-3.", "X5. U.1"});
  profile_motion_code = 1;
  current_x = 100000, current_z = 0;
  // No axis word: -1.
  EXPECT_EQ(read_profile_element(at[0], buffer), -1);
  // I and K carry to the next arc; the element is not R-programmed.
  ASSERT_EQ(read_profile_element(at[1], buffer), 0);
  EXPECT_EQ(profile_element.kind, 2);
  EXPECT_EQ(profile_element.x_end, 200000);
  EXPECT_EQ(profile_element.z_end, -100000);
  EXPECT_EQ(profile_element.centre_i, 50000);
  EXPECT_EQ(profile_element.element_flags & PROFILE_BY_RADIUS, 0);
  EXPECT_EQ(default_i, 50000);
  EXPECT_EQ(default_k, 0);
  // R: marked R-programmed; the defaults stay.
  ASSERT_EQ(read_profile_element(at[2], buffer), 0);
  EXPECT_EQ(profile_element.kind, 3);
  EXPECT_EQ(profile_element.radius, 50000);
  EXPECT_NE(profile_element.element_flags & PROFILE_BY_RADIUS, 0);
  EXPECT_EQ(default_i, 50000);
  // X with U: 396.
  EXPECT_EQ(read_profile_element(at[4], buffer), ALARM_INVALID_G107_ROTARY_AXIS);
  // The ring: the 65535th element is 601.
  ring_enabled = 1;
  elements_read = profile_element_limit - 2;
  EXPECT_EQ(read_profile_element(at[3], buffer), 0);
  EXPECT_EQ(read_profile_element(at[3], buffer), LALARM_MAX_PQ_BLOCKS);
  EXPECT_EQ(ring_head, 2);
  // The modes in force at a block: the G codes from the P block up to it.
  profile_p_offset = at[1];
  profile_read_offset = at[4];
  profile_motion_code = 0;
  scan_profile_modes(buffer);
  EXPECT_EQ(profile_motion_code, 2);  // G02, G03, then the G02 before the block
  EXPECT_EQ(profile_start_offset(), at[1]);
}

TEST_F(ProfileCapture, TrackingReportsTheTurnAcrossTheCut) {
  char* buffer = profile_blocks;
  // G72 follows Z: Z runs -, -, then + (the turn at element 3), then an arc
  // that turns in Z inside (a half circle), reported first as a pending turn.
  const std::vector<int32_t> at = store_blocks(
      reinterpret_cast<uint8_t*>(buffer), {"G01 X2. Z-1.", "Z-2.", "X3. Z-1.", "G03 X5. Z-1. R.5", "G01 Z-3."});
  profile_p_offset = at[0];
  profile_q_offset = at[4];
  start_x = 100000, start_z = 0;
  EXPECT_EQ(track_profile_direction(1, 72, buffer), 0);
  EXPECT_EQ(track_profile_direction(2, 72, buffer), 0);   // Z-2.: on along -Z
  EXPECT_EQ(track_profile_direction(2, 72, buffer), 1);   // X3. Z-1.: back along +Z
  const int16_t arc = track_profile_direction(2, 72, buffer);  // the half circle: its extreme pending
  EXPECT_EQ(arc, 0);
  // Its first half runs on along +Z (no turn at its start); the turn at its
  // extreme is reported as the way after it, -Z, by op 2 and op 3 alike.
  const int16_t pending = track_profile_direction(2, 72, buffer);
  EXPECT_EQ(pending, -1);
  EXPECT_EQ(track_profile_direction(3, 72, buffer), pending);
  // The cycle's reader words are left as they were.
  EXPECT_EQ(current_x, 0);
}

TEST_F(ProfileCapture, TrackingFollowsXForG71) {
  char* buffer = profile_blocks;
  // A trough: X runs down (-), on along Z (no change), down again, then up
  // (+, the turn out of the trough), then down (-, back into the cut), and
  // an arc whose X extreme lies inside it (a G02 half circle from X 2.0
  // down to 1.0 and back).
  const std::vector<int32_t> at = store_blocks(reinterpret_cast<uint8_t*>(buffer),
                                               {"G01 X2. Z-1.", "Z-2.", "X1.5 Z-2.5", "X2.5 Z-3.", "X2. Z-3.5",
                                                "G02 X2. Z-4.5 R.5", "G01 X3. Z-5."});
  profile_p_offset = at[0];
  profile_q_offset = at[6];
  start_x = 300000, start_z = 0;
  const int16_t want[] = {0, 0, 1, -1};  // Z-2., X1.5, X2.5 (turns up), X2. (turns down)
  EXPECT_EQ(track_profile_direction(1, 71, buffer), 0);
  for (int16_t w : want) EXPECT_EQ(track_profile_direction(2, 71, buffer), w);
  // The arc (centre X 1.0 on the diameter, Z -4.0) dips to X 1.0 at Z -4.0:
  // its first half goes on down (no turn at its start); the turn at its
  // extreme is pending, reported on the next call as the way after it, up
  // (+1), by op 2 and op 3 alike, on the arc itself.
  EXPECT_EQ(track_profile_direction(2, 71, buffer), 0);
  EXPECT_EQ(track_profile_direction(2, 71, buffer), 1);
  EXPECT_EQ(track_profile_direction(3, 71, buffer), 1);
  EXPECT_EQ(strk2.kind, 2);
  EXPECT_EQ(strk2.z_end, -450000);
  EXPECT_EQ(track_profile_direction(2, 71, buffer), 0);  // X3. Z-5.: on up, as after the extreme
  EXPECT_EQ(track_profile_direction(3, 71, buffer), 0);
}

TEST_F(ProfileCapture, ClosingLineRunsBackToTheStart) {
  ring_enabled = 1;
  element_ring[0] = profile_element_rec{1, 0, 300000, -200000, 200000, -100000, 0, 0, 0, 0};
  ring_head = 1;
  elements_read = 1;
  start_x = 400000, start_z = 10000;
  ASSERT_EQ(close_profile_g71(), 0);
  EXPECT_EQ(element_ring[1].x_start, 300000);
  EXPECT_EQ(element_ring[1].x_end, 400000);
  EXPECT_EQ(element_ring[1].z_end, -200000);
  ASSERT_EQ(close_profile_g72(), 0);
  EXPECT_EQ(element_ring[2].x_end, 400000);
  EXPECT_EQ(element_ring[2].z_end, 10000);
  EXPECT_EQ(elements_read, 3);
  elements_read = profile_element_limit - 1;
  reset_motion_queue();
  EXPECT_EQ(close_profile_g71(), LALARM_MAX_PQ_BLOCKS);
}

TEST_F(ProfileCapture, ItemValuesByClassUnitAndMacroVariable) {
  struct row {
    std::vector<uint8_t> item;
    bool metric;
    int16_t result;
    int32_t value;  // tenths
  };
  const row rows[] = {
      {{'X', 0x39, 0x30, 0x00}, false, 0, 123450},             // inch decimal, 0.0001 in
      {{'x', 0x39, 0x30, 0x00}, false, 0, 1234500},            // a metric decimal read in inch mode
      {{'X', 0x39, 0x30, 0x00}, true, 0, 12350},               // metric: halves away from zero
      {{'X', 0xC7, 0xCF, 0xFF}, true, 0, -12350},
      {{0xEE, 0, 0, 0, 0x30, 0x39}, true, 0, 123450},          // N: never divided
      {{0xF8, 0, 0, 0, 0x30, 0x39}, true, 0, 12350},           // a long X is
      {{'x', 0x00, 0xE0, 0x7F}, false, ALARM_RANGE_ERROR, 0},  // beyond the largest metric decimal
  };
  for (const auto& r : rows) {
    set_metric(r.metric);
    uint8_t data[8] = {};
    std::memcpy(data, r.item.data(), r.item.size());
    int32_t v = 0;
    EXPECT_EQ(read_profile_value(letter_class_table[data[0]], 0, data, &v), r.result) << int(data[0]);
    if (r.result == 0) EXPECT_EQ(v, r.value) << int(data[0]);
  }
  set_metric(false);
  // Macro items: a vacant variable, a number that is no variable, a value.
  uint8_t item[4] = {uint8_t('X' + 128), 100, 0, 0};
  int32_t v = 0;
  write_macro_variable(100, -16777215.0f);
  EXPECT_EQ(read_macro_item_value('X', 0, item, &v), ALARM_MACRO_VARIABLE_UNDEFINED);
  ASSERT_EQ(write_macro_variable(100, 1.5f), 0);
  EXPECT_EQ(read_macro_item_value('X', 0, item, &v), 0);
  EXPECT_EQ(v, 150000);
  item[1] = 0xFF, item[2] = 0xFF;
  EXPECT_EQ(read_macro_item_value('X', 0, item, &v), ALARM_ILLEGAL_MACRO_VARIABLE);
}
