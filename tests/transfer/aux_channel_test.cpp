// The auxiliary channel through its own pseudo-terminal (port 1).
#include <gtest/gtest.h>

#include <string>

#include "diagnostics/online_monitor.h"
#include "executive/alarm_numbers.h"
#include "executive/home_actions.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "serial_fixture.h"
#include "transfer/aux_channel.h"

struct aux_channel : serial_test {
  void SetUp() override {
    serial_test::SetUp();
    attach_aux();
    machine_ready.store(1);
  }
  static bool alarm_listed(int16_t n) {
    for (int i = 0; i < alarm_count; ++i)
      if (alarm_list[i] == n) return true;
    return false;
  }
  // The reply through the periodic service's poll, two bytes a call.
  void reply(const std::string& text, int16_t mode) {
    write_all(aux_peer, text);
    until_waiting(1, int32_t(text.size()));
    while (get_aux_serial_rx_count_hw(1) > 0) poll_serial_status_line(mode, mode);
  }
};

TEST_F(aux_channel, StatusReplies) {
  const struct { const char* reply; int32_t tick, command_tick; int16_t slot, state; bool alarm_398; } rows[] = {
      {"UO\r", 100, 0, 1, -1, true},     // servo off, no command for 100 ticks
      {"UO\r", 100, 90, 1, -1, false},   // within 15 ticks of a command
      {"UO\r", 100, 85, 1, -1, false},   // 15 ticks is not yet more than 15
      {"WL\n", 100, 0, 3, -2, false},    // L reply
      {"V1.5R\r", 100, 0, 2, 1, false},  // R: busy
  };
  for (const auto& r : rows) {
    alarm_count = 0;
    tick_count.store(r.tick);
    aux_command_tick = r.command_tick;
    const int16_t mode = r.tick - r.command_tick < 16 ? 2 : 1;
    // The LATHE's one auxiliary axis answers as V (slot 2).
    std::string text = r.reply;
    if constexpr (is_lathe) text[0] = 'V';
    reply(text, mode);
    EXPECT_EQ(aux_slot_state[is_mill ? r.slot : 2], r.state) << r.reply;
    EXPECT_EQ(alarm_listed(ALARM_AUX_AXIS_SERVO_OFF), r.alarm_398) << r.reply << r.command_tick;
  }
}

TEST_F(aux_channel, BusyReplyAndTheReplyAtTheCommandedPosition) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill's Z slot; the lathe's V axis: LatheReplies";
  // 12.5 in the B format: 0.001 on the mill.
  const int32_t at = 12500;
  aux_slot_commanded[0] = at;
  reply("Z12.5R\r", 1);
  EXPECT_EQ(aux_busy_slot, 1);
  EXPECT_EQ(aux_slot_state[0], 1);
  reply("Z12.5\r", 1);
  EXPECT_EQ(aux_busy_slot, 0);
  EXPECT_EQ(aux_slot_position[0], at);
  reply("?12\r", 1);  // not a slot: dropped
  EXPECT_EQ(aux_status_length, 0);
}

// The polled channel's answer ends the wait for it (no disconnection when
// the wait would have run out) and gives the channel its reported state; an
// answer at rest also ends the move or homing the link sent it. Another
// channel's answer leaves the wait running.
TEST_F(aux_channel, AnsweredPollEndsTheWaitAndAtRestTheMove) {
  if constexpr (is_lathe) GTEST_SKIP() << "the mill's carousel channel W";
  const struct {
    const char* reply;
    int16_t state_before, timer_after, state_after, homing_after;
  } rows[] = {
      {"W12.5R\r", -3, 0, 1, 4},  // answered, still moving
      {"W12.5\r", 1, 0, 0, 0},    // answered at rest: the move is over
      {"WO\r", 0, 0, -1, 4},      // servo off: a fault state, the move not over
      {"U1.5\r", -3, 50, -3, 4},  // another channel's answer
  };
  for (const auto& r : rows) {
    aux_poll_channel = 3;
    aux_poll_timer = 50;
    aux_axis_state[3] = r.state_before;
    aux_axis_homing = 4;
    reply(r.reply, 1);
    EXPECT_EQ(aux_poll_timer, r.timer_after) << r.reply;
    EXPECT_EQ(aux_axis_state[3], r.state_after) << r.reply;
    EXPECT_EQ(aux_axis_homing, r.homing_after) << r.reply;
  }
  aux_poll_timer = 0;
  aux_axis_state[3] = 0;
  aux_axis_homing = 0;
}

TEST_F(aux_channel, EndlessLineIsDroppedAtItsEnd) {
  const char letter = is_mill ? 'W' : 'V';
  const int16_t slot = is_mill ? 3 : 2;
  reply(std::string(300, letter) + "\r", 1);
  EXPECT_EQ(aux_status_length, 0);
  EXPECT_EQ(aux_slot_state[slot], 0);
  EXPECT_EQ(aux_slot_position[slot], 0);
  reply(std::string(1, letter) + "2.5\r", 1);
  EXPECT_EQ(aux_slot_position[slot], 25000);  // the U format in inch (0.0001)
}

// The LATHE's auxiliary axis V: a reply of another letter changes nothing;
// the busy mark and the position in inch (U format) and in metric (F format,
// then a tenth).
TEST_F(aux_channel, LatheReplies) {
  if constexpr (is_mill) GTEST_SKIP() << "the lathe's one auxiliary axis";
  for (const char* other : {"Z12.5R\r", "UO\r", "WL\r", "!3\r"}) {
    alarm_count = 0;
    tick_count.store(100);
    aux_command_tick = 0;
    reply(other, 1);
    EXPECT_EQ(aux_status_length, 0) << other;
    for (int16_t s = 0; s < aux_slot_count; ++s) {
      EXPECT_EQ(aux_slot_state[s], 0) << other << s;
      EXPECT_EQ(aux_slot_position[s], 0) << other << s;
    }
    EXPECT_EQ(aux_busy_slot, 0) << other;
    EXPECT_FALSE(alarm_listed(ALARM_AUX_AXIS_SERVO_OFF)) << other;
  }
  aux_slot_commanded[2] = 125000;
  reply("V12.5R\r", 1);
  EXPECT_EQ(aux_busy_slot, 3);
  EXPECT_EQ(aux_slot_state[2], 1);
  reply("V12.5\r", 1);
  EXPECT_EQ(aux_busy_slot, 0);
  EXPECT_EQ(aux_slot_position[2], 125000);
  set_setting(SETTING_DIMENSIONING, 1);
  reply("V12.5\r", 1);
  EXPECT_EQ(aux_slot_position[2], 1250);  // the F format's 12500, a tenth of it
  set_setting(SETTING_DIMENSIONING, 0);
}

TEST_F(aux_channel, QueueForMacroVariables) {
  write_all(aux_peer, std::string(81, 'q'));
  until_waiting(1, 81);
  serial_receive_queue(0);
  EXPECT_EQ(aux_rx_count, 80);
  EXPECT_EQ(get_aux_serial_rx_count_hw(1), 1);  // the 81st stays in the port
  EXPECT_EQ(serial_receive_queue(1), 1);
  EXPECT_EQ(serial_receive_queue(2), 'q');
  serial_receive_queue(0);
  EXPECT_EQ(aux_rx_count, 80);
  EXPECT_EQ(get_aux_serial_rx_count_hw(1), 0);
  setting(SETTING_AUX_AXIS_NUMBER, 2);
  EXPECT_EQ(serial_receive_queue(1), 0);  // #750 with auxiliary axes
  EXPECT_TRUE(alarm_listed(ALARM_AUX_AXIS_ENABLED));
  alarm_count = 0;
  EXPECT_EQ(serial_receive_queue(2), 0);  // #751
  EXPECT_TRUE(alarm_listed(ALARM_AUX_AXIS_ENABLED));
}

TEST_F(aux_channel, CommandLineAndTheTrace) {
  debug_display_mode = DEBUG_DISPLAY_MODE_ON;
  EXPECT_EQ(send_line_crlf_aux("U10."), 0);
  EXPECT_EQ(read_peer(aux_peer), "U10.\r\n");
  EXPECT_EQ(std::string(serial_trace, 6), "U10.CL");
  debug_display_mode = 0;
  send_line_crlf_aux("V");
  EXPECT_EQ(serial_trace_index, 6);
}
