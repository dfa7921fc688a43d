// Home actions, auxiliary axes and carousel moves: the home-switch queue that
// lifts Z first, the G28 action of one typed axis, the 'B' block executor's
// refusals (position mismatch, the channel range on every changer type), the
// auxiliary line protocol on a pseudo-terminal, and the carousel's short way
// round.
#include <gtest/gtest.h>

#include "config.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "emulator/serial_ports.h"
#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/home_actions.h"
#include "executive/input_line.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/startup.h"
#include "executive/supervision.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_queue.h"
#include "exec_core_fixture.h"
#include "machine_fixture.h"
#include "offsets/offset_tables.h"
#include "screen/status_bar.h"

namespace {

// Base for the homing, auxiliary axis and carousel tests: an empty queue, every axis marked as
// zeroed, and tool changer type 1 standing home. Tests that need another changer type overwrite
// parameter 710 themselves.
struct HomeActions : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    exec_core_test::install_english();
    // moved_axes and the direct checks of motion_queue[0] count from slot 0, so the queue has to
    // start there.
    reset_motion_queue();
    machine_ready.store(1);
    for (auto& z : axis_zeroed) z.store(-1);
    operating_mode = MODE_MEM;
    // A fixed rate makes one second equal 50 calls' worth of ticks, which the link timeout test
    // counts out exactly.
    ticks_per_second = 50;
    parameter(710, 1);
    input_on(INPUT_TOOL_CHANGER_OUT);  // the changer stands home
  }
  // Stands in for the operator's typing. The text and its length are kept separately, so both must
  // be set, and the text must fit the input line's buffer.
  static void type(const char* text) {
    std::strcpy(input_line, text);
    input_line_length = int16_t(std::strlen(text));
  }
  // Machine-side records from the queue's start: the axes (letters) each moves.
  static std::vector<std::string> moved_axes() {
    std::vector<std::string> out;
    // Walks from slot 0 up to the write index, so it is meaningful only after reset_motion_queue
    // and before the queue wraps.
    for (int16_t s = 0; s != motion_queue_write_index.load(); s = next_queue_slot(s)) {
      std::string axes;
      for (int16_t a = 0; a < 10; ++a)
        if (motion_queue[s].kind[a] == 2) axes += "XYZABCUVWT"[a];
      // Records that move no axis are left out, so an index into the result need not be the queue
      // slot of the same number.
      if (!axes.empty()) out.push_back(axes);
    }
    return out;
  }
  static std::string message() { return message_line_text; }
};

TEST_F(HomeActions, HomeSwitchLiftsZFirstWhenBelowZero) {
  for (int16_t axis = 0; axis < 3; ++axis) axis_par(KIND_SPARE_2, axis, 0x10);
  // The home position is the offset with its sign turned: -5000 here becomes a target of +5000 in
  // the third record.
  set_work_offset_axis_value(home_switch_row, 0, -5000);  // home X at 5000
  for (int16_t axis = 0; axis < 3; ++axis) {  // one count per axis unit
    axis_par(KIND_RATIO, axis, 1000);
    axis_unit_scale[axis] = 1000;
  }
  axis_command_position[0].store(0);
  axis_command_position[2].store(-20000);  // Z stands below 0
  run_home_switch_action();
  // Z goes up alone before X and Y may move; the two joint moves follow. If the lift came later, X
  // and Y would travel with Z still at -20000.
  const std::vector<std::string> want = {"Z", "XYZ", "XYZ"};
  EXPECT_EQ(moved_axes(), want);
  EXPECT_EQ(motion_queue[0].target[2], 0) << "Z lifted to 0 first";
  EXPECT_EQ(motion_queue[2].target[0], 5000);
}

TEST_F(HomeActions, HomeSwitchWithZAboveZeroMovesZLast) {
  for (int16_t axis = 0; axis < 3; ++axis) axis_par(KIND_SPARE_2, axis, 0x10);
  axis_targets[2] = 0;
  // With Z not below 0 there is no lift, and the single Z move comes after the joint ones.
  run_home_switch_action();
  const std::vector<std::string> want = {"XYZ", "XYZ", "Z"};
  EXPECT_EQ(moved_axes(), want);
}

TEST_F(HomeActions, G28OfOneTypedAxis) {
  struct {
    const char* typed;
    const char* message;
    std::vector<std::string> moves;
  } rows[] = {
      {"X", "", {"X"}},
      {"x", "INVALID AXIS", {}},  // taken as it is: lower case is invalid
      {"XY", "INVALID AXIS", {}},
      {"Q", "INVALID AXIS", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.typed);
    // Queue and message are cleared for each row, so that a refused row cannot pass or fail on
    // what the row before left.
    reset_motion_queue();
    show_message("", 0);
    // A target other than 0 beforehand, so that the 0 checked in the record must come from the
    // home action.
    axis_targets[0] = 1234;
    type(row.typed);
    run_g28_home_action();
    EXPECT_EQ(message(), row.message);
    EXPECT_EQ(moved_axes(), row.moves);
    if (!row.moves.empty()) {
      EXPECT_EQ(motion_queue[0].target[0], 0);
    }
  }
}

// Kind 90 is absolute and 91 incremental. An incremental move is accepted only when the reported
// position equals the last target: 100 against 0 raises the mismatch alarm, 100 against 100 moves
// on to 600. The channel rule depends on the changer: type 2 accepts its carousel channel, 3 or
// with the second board 2, even when the servo channel count does not reach it.
TEST_F(HomeActions, AuxBlockRefusals) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe has no tool changer of these types";
  struct {
    const char* name;
    int16_t changer_type, board2, channels, channel, kind;
    int32_t reported, target;
    int16_t alarm;
  } rows[] = {
      {"a good absolute move", 1, 0, 1, 0, 90, 0, 0, 0},
      {"incremental after a mismatch", 1, 0, 1, 0, 91, 100, 0, ALARM_AUX_AXIS_POSITION_MISMATCH},
      {"incremental in place", 1, 0, 1, 0, 91, 100, 100, 0},
      {"a channel not fitted", 1, 0, 1, 1, 90, 0, 0, ALARM_AUX_AXIS_DISABLED},
      {"the carousel of type 2", 2, 0, 1, 3, 90, 0, 0, 0},
      {"type 2 with the second board, channel 5", 2, 1, 4, 5, 90, 0, 0, ALARM_AUX_AXIS_DISABLED},
      {"type 2 with the second board, channel 2", 2, 1, 0, 2, 90, 0, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    reset_motion_queue();
    // Each row judges the alarm list by itself, so an alarm from the row before must not remain.
    alarm_count = 0;
    parameter(710, row.changer_type);
    second_board_present.store(uint8_t(row.board2));
    servo_channel_count = row.channels;
    for (int16_t n = 0; n < aux_channels; ++n) {
      aux_axis_state[n] = 0;
      aux_command_position[n] = row.reported;
      aux_target[n] = row.target;
      parameter(int16_t(240 + n), 1000000);  // max travel
      // Parameters 240 and up hold the upper travel limits and 244 and up the lower ones, one per
      // channel. Wide limits keep the target of 500 or 600 from being refused for its travel.
      parameter(int16_t(244 + n), -1000000);
    }
    queue_axis_move_block(500, row.kind, row.channel, 0);
    execute_aux_axis_block();
    if (row.alarm) {
      EXPECT_TRUE(alarm_listed(row.alarm));
    } else {
      EXPECT_EQ(alarm_count, 0);
      EXPECT_EQ(aux_target[row.channel], 500 + (row.kind == 91 ? row.target : 0));
      // An accepted block only hands the move to the link: the state 'S' and the channel number
      // are what run_aux_axis_link goes on from.
      EXPECT_EQ(aux_axis_motion_state[row.channel], 'S');
      EXPECT_EQ(aux_link_channel, row.channel);
    }
  }
}

// The zero return marks an auxiliary channel for homing ('H', its next
// link command) only when the channel exists; the channel count it homes is
// the servo channel count, within the home block's auxiliary bits.
TEST_F(HomeActions, AuxChannelsMarkedForHomingOnlyWhenFitted) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe has no tool changer of these types";
  parameter(710, 1);
  second_board_present.store(0);
  struct {
    int16_t channels;
    char letter;
    int16_t marked;  // the channel marked, -1 none
  } rows[] = {{0, 'C', -1}, {1, 'C', 0}, {1, 'U', -1}, {2, 'U', 1}, {4, 'W', 3}, {4, 'X', -1}, {4, 'c', -1}};
  // The letters C, U and W map to channels 0, 1 and 3. A channel must be below the count, so U
  // fails with one channel and succeeds with two; X and lower-case c name no auxiliary channel at
  // all.
  for (const auto& row : rows) {
    servo_channel_count = row.channels;
    // Every channel starts at 'P', so a mark put on the wrong channel is seen as well as a missing
    // one.
    for (int16_t n = 0; n < aux_channels; ++n) aux_axis_motion_state[n] = 'P';
    EXPECT_EQ(mark_aux_channel_for_homing(row.letter), row.marked >= 0 ? -1 : 0) << row.letter << row.channels;
    for (int16_t n = 0; n < aux_channels; ++n)
      EXPECT_EQ(aux_axis_motion_state[n], n == row.marked ? 'H' : 'P') << row.letter << row.channels << n;
  }
  // More servo channels than the home block has bits for: 7 is cut to 5, and to 4 once the second
  // board is present.
  servo_channel_count = 7;
  EXPECT_EQ(aux_channel_count(), 5);  // five auxiliary bits without the second board
  second_board_present.store(1);
  EXPECT_EQ(aux_channel_count(), 4);
  servo_channel_count = 0;
  EXPECT_EQ(aux_channel_count(), 0);
  second_board_present.store(0);
}

TEST_F(HomeActions, DisconnectedChannelPosts354) {
  servo_channel_count = 1;
  // The state is set before the block runs: a channel already known as disconnected refuses even a
  // plain absolute move.
  aux_axis_state[0] = AUX_STATE_DISCONNECTED;
  queue_axis_move_block(500, 90, 0, 0);
  execute_aux_axis_block();
  EXPECT_TRUE(alarm_listed(ALARM_AUX_AXIS_DISCONNECTED));
}

// Puts a pseudo-terminal on serial port 1 and opens its other end as the auxiliary controller, so
// that tests can read the exact bytes the link sends.
struct AuxLink : HomeActions {
  int peer = -1;
  void SetUp() override {
    HomeActions::SetUp();
    ASSERT_TRUE(attach_serial_port(1, "pty"));
    // Non-blocking, so that a read with no data cannot hang the test; O_NOCTTY keeps the terminal
    // from becoming the process's controlling one.
    peer = open(serial_port_lines[1].name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(peer, 0);
  }
  void TearDown() override {
    // TearDown runs even when an assertion in SetUp failed, and then peer may still be -1.
    if (peer >= 0) close(peer);
    close_serial_ports();
  }
  // Gathers bytes until 50 ms pass in silence, since one line may arrive in several reads. An
  // empty result means that nothing was sent.
  std::string line() {
    std::string got;
    for (;;) {
      pollfd p{peer, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) return got;
      char buf[256];
      ssize_t n = read(peer, buf, sizeof buf);
      if (n <= 0) return got;
      got.append(buf, size_t(n));
    }
  }
};

TEST_F(AuxLink, LinesOfAMoveThenASilentPoll) {
  servo_channel_count = 1;
  parameter(240, 1000000);
  parameter(244, -1000000);
  // The value is in ten-thousandths: 12500 goes out as 1.25.
  queue_axis_move_block(12500, 90, 0, 200);
  execute_aux_axis_block();
  // Set after the block has run, so that the feed line carries this 20.
  aux_feed[0] = 20;
  const char* want[] = {"ZS1.25\r\n", "ZG90\r\n", "ZF20\r\n", "ZB\r\n", "ZP\r\n"};
  for (const char* w : want) {
    // Called with no ticks elapsed, each call sends at most the one line expected; a pending gap
    // is then run down with 4 ticks before the next.
    run_aux_axis_link(0);
    EXPECT_EQ(line(), w);
    if (aux_send_gap) run_aux_axis_link(4);  // the gap between lines
  }
  EXPECT_EQ(aux_poll_timer, ticks_per_second);
  EXPECT_EQ(aux_axis_state[0], 0);
  // 49 of the 50 ticks pass without an answer and the channel is still connected; the single tick
  // after that ends the second.
  run_aux_axis_link(int16_t(ticks_per_second - 1));
  EXPECT_EQ(aux_axis_state[0], 0);
  run_aux_axis_link(1);
  EXPECT_EQ(aux_axis_state[0], AUX_STATE_DISCONNECTED) << "no answer within a second";
}

// A carousel of 24 pockets. set_pocket_angle has to follow the parameter, because it derives the
// angle from the pocket count.
struct Carousel : HomeActions {
  void SetUp() override {
    HomeActions::SetUp();
    parameter(65, 24);
    set_pocket_angle();
  }
};

// A full turn is 360000, and 360000 / 24 = 15000.
TEST_F(Carousel, PocketAngleOfTwentyFourTools) { EXPECT_EQ(pocket_angle, 15000); }

TEST_F(Carousel, TwentyThreeToOneGoesTheShortWayThroughZero) {
  parameter(710, 2);  // the carousel on auxiliary channel 3
  carousel_pocket = 23;
  carousel_angle = 23 * 15000;
  move_carousel_to_pocket(1, 1);
  // The angle is not wrapped at a full turn: 345000 + 2 * 15000 = 375000, which is past 360000.
  // Wrapping it to 15000 would send the absolute move 22 pockets backwards.
  EXPECT_EQ(carousel_angle, 375000) << "two pockets forward through 0, not 22 back";
  const motion_block_rec& r = motion_queue[0];
  EXPECT_EQ(r.letter, 'B');
  EXPECT_EQ(r.value, 375000);
  EXPECT_EQ(r.target[3], 3);
}

TEST_F(Carousel, StepCarouselDirectionAtHalfATurn) {
  if constexpr (is_lathe) GTEST_SKIP() << "the lathe has no tool changer of these types";
  // Here d is the target pocket minus the current one and P the 24 pockets. From 1 to 20, d = 19
  // is more than 12, so the way is 24 - 19 = 5 pockets backwards, or -75000. At exactly half a
  // turn the sign of d decides.
  parameter(710, 3);  // the carousel on B
  struct {
    int16_t from, to;
    int32_t want;
  } rows[] = {
      {1, 13, 12 * 15000},    // d = P/2: forwards
      {13, 1, -12 * 15000},   // d = -P/2: backwards
      {1, 20, -5 * 15000},    // d > P/2: P - d backwards
      {20, 1, 5 * 15000},     // d < -P/2: P + d forwards
      {5, 8, 3 * 15000},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.from) + " to " + std::to_string(row.to));
    // Puts each row's move into slot 0, where the checks look for it.
    reset_motion_queue();
    carousel_pocket = row.from;
    step_carousel(row.to, 2);
    EXPECT_EQ(motion_queue[0].kind[4], 2);
    EXPECT_EQ(motion_queue[0].target[4], row.want);
  }
}

}  // namespace
