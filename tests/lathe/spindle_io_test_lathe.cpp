// The lathe's spindle, coolant and I/O helpers: the output image, the input
// readers, the spindle limits and the door interlock's spindle scale, the
// coolant keys, the auxiliary-axis link over a pseudo-terminal, the
// transmission-oil pump and the skip-input indicator.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "../executive/machine_fixture.h"
#include "emulator/hw_hooks.h"
#include "emulator/serial_ports.h"
#include "executive/alarm_numbers.h"
#include "executive/devices/door_interlock.h"
#include "executive/key_codes.h"
#include "executive/supervision.h"
#include "lathe/control/machine_control.h"
#include "executive/home_actions.h"
#include "executive/io_numbers.h"
#include "executive/operator_actions.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/spindle.h"
#include "executive/startup.h"
#include "executive/switch_bits.h"
#include "lathe/control/high_pressure_coolant.h"
#include "lathe/control/lathe_supervision.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/control/spindle_io.h"
#include "screen/status_bar.h"

namespace {

// Global because the observer that fills it is a free function with no fixture to reach; it
// outlives a test, so SetUp empties it.
std::vector<int16_t> feed_scales;
// Keeps the output of the feed-scale hook and drops every other hook, so the size of the list
// counts the scales sent and nothing else.
void record_scale(int16_t hook, int16_t output, int16_t) {
  if (hook == OUTPUT_HOOK_FEED_SCALE) feed_scales.push_back(output);
}

struct spindle_io : machine_test {
  // The base SetUp runs first, then the tick rate is fixed at 50 a second: the tick counts in the
  // tests below are worked out for that rate, 3000 ticks being one minute.
  void SetUp() override {
    machine_test::SetUp();
    ticks_per_second = 50;
    feed_scales.clear();
    output_hook_observer_hw = record_scale;
  }
  // The observer pointer is global too, so it is taken out again before another test can feed the
  // list.
  void TearDown() override { output_hook_observer_hw = nullptr; }
};

TEST_F(spindle_io, SetOutputRelayKeepsToOutputs0To55) {
  struct row {
    int16_t output, on;
    uint32_t word, word_2;
  };
  // Outputs 0 to 31 are the bits of the first word from bit 0 up, and 32 onward those of the
  // second: 33 is bit 1 (0x2), 55 is bit 23 (0x800000).
  const row rows[] = {
      {56, 1, 0, 0},    // past the last output
      {-1, 1, 0, 0},    // no output
      {33, 5, 0, 0x2},  // on above 1 sets
      {0, 1, 0x1, 0},
      {55, 1, 0, 0x800000},
      {5, -1, 0, 0},    // a negative on is ignored
  };
  // Both words start at zero and are compared whole, so a row also fails when a bit other than its
  // own changes.
  for (const row& r : rows) {
    output_word.store(0);
    output_word_2.store(0);
    set_output_relay(r.output, r.on);
    EXPECT_EQ(output_word.load(), r.word) << r.output << ", " << r.on;
    EXPECT_EQ(output_word_2.load(), r.word_2) << r.output << ", " << r.on;
  }
  // Switching off needs a bit that is already set; from the zeroed words of the loop a clear would
  // not show.
  output_word_2.store(0x2);
  set_output_relay(33, 0);
  EXPECT_EQ(output_word_2.load(), 0u);
}

TEST_F(spindle_io, ReadInputOutsideTheMapReadsZero) {
  input_word.store(0xFFFFFFFF);
  input_word_2.store(0xFFFFFFFF);
  // With every input bit set, a zero here can come only from the number being refused, not from an
  // input that happens to be off.
  for (int16_t n : {0, -1, 200, 97}) EXPECT_EQ(read_input(n), 0) << n;
  EXPECT_EQ(read_input(1), 1);
  // Inputs 33..64 are the second word's (the remote tool release is 48).
  input_word_2.store(0);
  EXPECT_EQ(read_input(LINPUT_REMOTE_TOOL_RELEASE), 0);
  // The map gives a position counted from the top bit, hence 31 minus it. Input 48 is entry 48 -
  // 32 = 16, and its neighbour 47 must stay 0.
  input_word_2.store(1u << (31 - input_bit_map[16]));
  EXPECT_EQ(read_input(LINPUT_REMOTE_TOOL_RELEASE), 1);
  EXPECT_EQ(read_input(47), 0);
}

TEST_F(spindle_io, ClampSpindleSpeedByGearLimitAndChuckStep) {
  parameter(PAR_MAX_SPINDLE_RPM, 4000);
  parameter(PAR_MAX_SP_RPM_LOW_GEAR, 1500);
  parameter(LPAR_CHUCK_UNCLAMP_RPM, 300);
  struct row {
    int32_t rpm;
    int16_t gear;  // 41 low, 42 high
    int32_t g50_limit;
    int16_t mode_bits;
    int32_t closer_type;
    int32_t want;
  };
  // A G50 limit of 0 means no limit, as the first row shows. Mode bit 0x4000 caps at the 300 of
  // the unclamp parameter but does not raise 200, and 0x8000 with closer type 1 gives 0. The cast
  // is needed because 0x8000 does not fit a signed 16-bit field in a braced list.
  const row rows[] = {
      {3000, 42, 0, 0, 0, 3000},     {5000, 42, 0, 0, 0, 4000},     {3000, 41, 0, 0, 0, 1500},
      {3000, 42, 2500, 0, 0, 2500},  {3000, 42, 0, 0x4000, 0, 300}, {200, 42, 0, 0x4000, 0, 200},
      {3000, 42, 0, int16_t(0x8000), 1, 0},
  };
  for (const row& r : rows) {
    gear_state = r.gear;
    spindle_speed_limit = r.g50_limit;
    block_mode_bits = r.mode_bits;
    parameter(LPAR_CHUCK_CLOSER_TYPE, r.closer_type);
    EXPECT_EQ(clamp_spindle_speed(r.rpm), r.want) << r.rpm;
  }
  EXPECT_EQ(clamp_spindle_speed(-5), 0);
  EXPECT_TRUE(alarm_listed(ALARM_NEGATIVE_RPM));
}

TEST_F(spindle_io, DoorOpenSpindleScaleKeepsToMaxDoorOpenRpm) {
  parameter(PAR_MAX_DOOR_OPN_SP_RPM, 500);
  struct row {
    int16_t override_percent, speed, want;
  };
  // 150 % of 2000 would be 3000, so the scale becomes 500 x 100 / 2000 = 25. 400 is below the
  // limit and 500 exactly on it, so both keep 100. At speed 0 there is nothing to divide by and
  // the override passes unchanged.
  const row rows[] = {{150, 2000, 25}, {100, 400, 100}, {100, 500, 100}, {150, 0, 150}};
  for (const row& r : rows) {
    feed_scales.clear();
    spindle_override = r.override_percent;
    main_spindle_speed = r.speed;
    apply_spindle_interlock_speed();
    // An assert, not an expect: the next line reads element 0, which an empty list does not have.
    ASSERT_EQ(feed_scales.size(), 1u);
    EXPECT_EQ(feed_scales[0], r.want) << r.override_percent << " % of " << r.speed;
  }
}

TEST_F(spindle_io, CoolantKeyTogglesOutput5AndStopsTheHighPressureCoolant) {
  set_setting(SETTING_COOLANT_OVERRIDE, 1);
  coolant_key();
  EXPECT_EQ(read_output(OUTPUT_COOLANT_PUMP), 1);
  coolant_key();
  EXPECT_EQ(read_output(OUTPUT_COOLANT_PUMP), 0);
  // The same running state that coolant_alt_key leaves behind, -1 and 5. A single press must then
  // stop this pump and start the ordinary one.
  hpc_on = -1;
  hpc_state = 5;
  write_output_relay_hw(LOUTPUT_HPC_PUMP, 1);
  coolant_key();
  EXPECT_EQ(read_output(LOUTPUT_HPC_PUMP), 0);
  EXPECT_EQ(hpc_state, 0);
  EXPECT_EQ(read_output(OUTPUT_COOLANT_PUMP), 1);
  // The ordinary pump is on at this point, so a key that was not refused would show by switching
  // it off.
  set_setting(SETTING_COOLANT_OVERRIDE, 0);
  coolant_key();
  EXPECT_EQ(read_output(OUTPUT_COOLANT_PUMP), 1) << "FUNCTION LOCKED";
}

TEST_F(spindle_io, HighPressureCoolantKeyRefusalsThenOnAndOff) {
  set_setting(SETTING_COOLANT_OVERRIDE, 1);
  parameter(209, LCS2_HPC_ENABLE);
  operating_mode = MODE_MDI;
  coolant_alt_key();  // the servos are off
  EXPECT_EQ(read_output(LOUTPUT_HPC_PUMP), 0);
  // The refusals are lifted one at a time: ready but in EDIT still refuses, and only ready
  // together with MDI starts the pump.
  machine_ready.store(1);
  operating_mode = MODE_EDIT;
  coolant_alt_key();
  EXPECT_EQ(read_output(LOUTPUT_HPC_PUMP), 0);
  operating_mode = MODE_MDI;
  // Switched on beforehand so that the start can be seen to turn the ordinary pump off.
  write_output_relay_hw(OUTPUT_COOLANT_PUMP, 1);
  coolant_alt_key();
  EXPECT_EQ(read_output(LOUTPUT_HPC_PUMP), 1);
  EXPECT_EQ(read_output(OUTPUT_COOLANT_PUMP), 0);
  EXPECT_EQ(hpc_on, -1);
  EXPECT_EQ(hpc_state, 5);
  coolant_alt_key();
  EXPECT_EQ(read_output(LOUTPUT_HPC_PUMP), 0);
  EXPECT_EQ(hpc_state, 0);
}

TEST_F(spindle_io, FinishDeviceStopEndsOnlyAStopState) {
  struct row {
    int16_t state;
    int32_t coolant_override;
    bool pump_off, words_cleared;
  };
  // States 20 and 6 are ended, 5 and 0 left alone. With the override setting at 2 the words are
  // cleared but the pump output stays on.
  const row rows[] = {{20, 1, true, true}, {6, 1, true, true}, {6, 2, false, true}, {5, 1, false, false},
                      {0, 1, false, false}};
  for (const row& r : rows) {
    set_setting(SETTING_COOLANT_OVERRIDE, r.coolant_override);
    write_output_relay_hw(LOUTPUT_HPC_PUMP, 1);
    hpc_state = r.state;
    hpc_on = -1;
    finish_device_stop();
    EXPECT_EQ(read_output(LOUTPUT_HPC_PUMP) == 0, r.pump_off) << r.state;
    // Both words are tested because the last row starts with hpc_state already 0; there only
    // hpc_on, still -1, shows that nothing was cleared.
    EXPECT_EQ(hpc_state == 0 && hpc_on == 0, r.words_cleared) << r.state;
  }
}

TEST_F(spindle_io, TransmissionOilPumpStartsRunsOnAndWatchesPressure) {
  parameter(PAR_SPIN_FAN_OFF_DELAY, 20);
  parameter(57, CS1_TRANS_OIL_LOW_PRESS);
  output_word.fetch_or(0x2);  // the spindle turns
  // The argument is the ticks elapsed since the last call and adds up over calls: 50 is not yet
  // past the delay, the one more below is.
  monitor_transmission_oil(50);
  EXPECT_EQ(read_output(LOUTPUT_TRANS_OIL_PUMP), 0) << "the pump starts once 50 ticks have passed";
  monitor_transmission_oil(1);
  EXPECT_EQ(read_output(LOUTPUT_TRANS_OIL_PUMP), 1);
  input_on(LINPUT_LOW_TRANS_OIL);
  // The low-pressure input has to last longer than 3000 ticks, so the alarm comes with tick 3001.
  monitor_transmission_oil(3000);
  EXPECT_FALSE(alarm_listed(ALARM_LOW_TRANS_OIL));
  monitor_transmission_oil(1);
  EXPECT_TRUE(alarm_listed(ALARM_LOW_TRANS_OIL));
  EXPECT_EQ(read_output(OUTPUT_DRIVE_SPINDLE_FORWARD), 0) << "the spindle stops";
  // The spindle stopped: the pump runs on SPIN. FAN OFF DELAY ticks.
  monitor_transmission_oil(20);
  EXPECT_EQ(read_output(LOUTPUT_TRANS_OIL_PUMP), 1);
  monitor_transmission_oil(1);
  EXPECT_EQ(read_output(LOUTPUT_TRANS_OIL_PUMP), 0);
}

TEST_F(spindle_io, SkipInputReportsChangesAfterFiveRecordingCalls) {
  // A non-zero argument comes straight back; the calls with 0 are the ones that record the input.
  EXPECT_EQ(monitor_skip_input(7), 7);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(monitor_skip_input(0), 0);
  input_word.fetch_or(0x800000);
  EXPECT_EQ(monitor_skip_input(0), -1) << "the skip became active";
  EXPECT_EQ(monitor_skip_input(0), 0) << "no change";
  input_word.fetch_and(~0x800000u);
  // Only the change to active returns -1; the release returns 0, like no change.
  EXPECT_EQ(monitor_skip_input(0), 0);
}

struct aux_link : spindle_io {
  int peer = -1;
  void SetUp() override {
    spindle_io::SetUp();
    ASSERT_TRUE(attach_serial_port(1, "pty"));
    peer = open(serial_port_lines[1].name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(peer, 0);
  }
  // gtest calls TearDown even when an assert ended SetUp early, so peer may still be -1 here.
  void TearDown() override {
    if (peer >= 0) close(peer);
    close_serial_ports();
    spindle_io::TearDown();
  }
  // Gathers whatever arrives until the line has been silent for 50 ms. An empty string therefore
  // means nothing was sent, and a surplus line would spoil the comparison.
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

TEST_F(aux_link, LinesOfAMoveThenASilentPoll) {
  set_setting(SETTING_AUX_AXIS_NUMBER, 1);
  aux_axis_motion_state[0] = 'S';
  // 12500 / 10000 goes out as S1.25 and 20 / 10000 as F0.002, without trailing zeros.
  aux_target[0] = 12500;
  aux_feed[0] = 20;  // both in the address format: S and F with four decimals
  const char* want[] = {"VS1.25\r\n", "VG90\r\n", "VF0.002\r\n", "VB\r\n", "VP\r\n"};
  for (const char* w : want) {
    service_aux_axis_link(0);
    EXPECT_EQ(line(), w);
    // Where a line is followed by a pause, three ticks must stay silent and the fourth uses it up,
    // so the next round can send.
    if (aux_send_gap) {
      service_aux_axis_link(3);
      EXPECT_EQ(line(), "") << "the pause after a line";
      service_aux_axis_link(1);
    }
  }
  EXPECT_EQ(aux_axis_homing, 1) << "busy while S, G and F went out";
  EXPECT_EQ(aux_poll_timer, ticks_per_second);
  // The peer never answers. 49 of the 50 ticks leave the state alone, and the fiftieth marks the
  // axis disconnected.
  service_aux_axis_link(int16_t(ticks_per_second - 1));
  EXPECT_EQ(aux_axis_state[0], 0);
  service_aux_axis_link(1);
  EXPECT_EQ(aux_axis_state[0], AUX_STATE_DISCONNECTED) << "no answer within a second";
}

}  // namespace

namespace {

struct door_lock : spindle_io {
  void SetUp() override {
    spindle_io::SetUp();
    parameter(57, CS1_SAFETY_CIRCUIT);
    std::memset(operator_station_image, 0xFF, sizeof operator_station_image);  // fully reported
    update_door_state(-1);
  }
  // Input 83 (the drive's stopped signal) is input 19 without the vector
  // drive: 1 while the spindle turns.
  static void spindle_turns(bool on) {
    const uint32_t bit = 1u << (31 - input_bit_map[19]);
    if (on) {
      input_word.fetch_or(bit);
      // The input is the feedback that the spindle turns; this bit is the forward drive output,
      // which the tests read back to see a stop.
      output_word.fetch_or(0x2);
    } else {
      input_word.fetch_and(~bit);
    }
  }
  static void door(bool open) {
    const uint32_t bit = 1u << (31 - input_bit_map[INPUT_DOOR_SAFETY_SWITCH]);
    if (open)
      input_word.fetch_or(bit);
    else
      input_word.fetch_and(~bit);
  }
};

TEST_F(door_lock, ShutDoorUnlocksOnlyWhileTheSpindleStands) {
  ASSERT_EQ(get_door_state(), -1) << "the door needs no cycling";
  supervise_door_lock();
  EXPECT_EQ(read_output(OUTPUT_CE_DOOR_LOCK), 0) << "idle with the spindle standing: unlocked";
  spindle_turns(true);
  supervise_door_lock();
  EXPECT_EQ(read_output(OUTPUT_CE_DOOR_LOCK), 1) << "the spindle turns: locked";
  // The lock output is still on from the step before, which is what makes an open door a lock
  // failure here.
  door(true);  // forced open while locked
  supervise_door_lock();
  EXPECT_TRUE(alarm_listed(ALARM_DOOR_LOCK_FAILURE));
  EXPECT_EQ(spindle_fault_flag, 255);
}

TEST_F(door_lock, ASpindleTurningWithTheDoorOpenStopsAfterFiveTicks) {
  door(true);
  spindle_turns(true);
  tick_count.store(100);
  door_open_stamp = 100;
  current_key = KSPINO;  // SPINDLE ON renews the stamp
  supervise_door_lock();
  // The key must be gone before time moves on, or the next call would renew the stamp again. From
  // 100, tick 105 is still within the five and 106 is past them.
  current_key = 0;
  tick_count.store(105);
  supervise_door_lock();
  EXPECT_EQ(read_output(OUTPUT_DRIVE_SPINDLE_FORWARD), 1);
  tick_count.store(106);
  supervise_door_lock();
  EXPECT_EQ(read_output(OUTPUT_DRIVE_SPINDLE_FORWARD), 0);
}

}  // namespace
