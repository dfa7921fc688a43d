// The lathe main cycle and periodic service on the test's own thread: tick
// counting and the no-tick alarm, the idle power-off, which key sources end
// the operator alert, DNC polling on a ready machine, the execution hold, the
// status outputs and the running relay, and the line-power shutdown.
#include <gtest/gtest.h>

#include "../executive/machine_fixture.h"
#include "emulator/hw_emulation.h"
#include "emulator/hw_hooks.h"
#include "executive/cycle_start.h"
#include "executive/devices/chip_conveyor.h"
#include "executive/periodic_service.h"
#include "executive/remote_jog.h"
#include "executive/settings_access.h"
#include "executive/startup.h"
#include "executive/supervision.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "lathe/control/main_cycle.h"

namespace {

// Runs the main loop and the periodic service by hand, one call at a time, and reads the effect
// from the global words, the alarm list and the relay outputs. service_at stores a tick and runs
// one service, which works on the ticks since last_tick_seen; pass runs one turn of the main loop.
// SetUp puts the last seen tick at 0, so each test counts its ticks from there and raises them
// itself. Keys arrive by two separate ways, the pendant ring filled by pendant_key and the queue
// filled by post_key, and the tests rely on the main loop treating them differently.
struct lathe_cycle : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    init_hardware_emulation();
    hold_emulated_inputs();
    last_tick_seen = 0;
    no_tick_passes = 0;
    power_on_time = idle_time = 0;
    // Fixes the tick rate that the minute-based limits below are worked out with: one minute is 60
    // * 50 = 3000 ticks.
    ticks_per_second = 50;
  }
  void TearDown() override {
    freeze_history_request = 0;
    clear_key_queue();
  }
  static void pass() { run_main_loop_pass(); }
  static void service_at(int32_t tick) {
    tick_count.store(tick);
    run_periodic_service();
  }
  static void pendant_key(int16_t key) {
    // The ring has four places and equal indexes mean empty, so a fourth unread key would make it
    // look empty; at most three may wait.
    pendant_key_ring[pendant_key_write] = key;
    pendant_key_write = int16_t((pendant_key_write + 1) % 4);
  }
  static bool pendant_empty() { return pendant_key_read == pendant_key_write; }
};

TEST_F(lathe_cycle, ServicesWithoutATickCountNothingAndRaise112Beyond3000) {
  service_at(10);
  EXPECT_EQ(power_on_time, 10);
  run_periodic_service();  // same tick
  EXPECT_EQ(power_on_time, 10);
  EXPECT_EQ(idle_time, 10);
  EXPECT_EQ(no_tick_passes, 0);  // -10 after the tick, then back to 0
  run_periodic_service();
  EXPECT_EQ(no_tick_passes, 1);
  // One pass is already counted, so 2999 more reach exactly 3000, which is still allowed; the
  // alarm needs the pass after it.
  for (int i = 0; i < 2999; ++i) run_periodic_service();
  EXPECT_EQ(no_tick_passes, 3000);
  EXPECT_FALSE(alarm_listed(ALARM_NO_INTERRUPT));
  run_periodic_service();
  EXPECT_TRUE(alarm_listed(ALARM_NO_INTERRUPT));
}

TEST_F(lathe_cycle, IdlePowerOffStartsAfterSettingOneMinutes) {
  struct row {
    int32_t minutes;
    int32_t idle_ticks;
    bool starts;
  };
  // The limit must be exceeded, not just reached: two minutes are 6000 ticks, so 6000 starts
  // nothing and 6001 does. Zero minutes turns the function off, even after 30000 ticks.
  const row rows[] = {{2, 6000, false}, {2, 6001, true}, {0, 30000, false}, {1, 3001, true}};
  for (const row& r : rows) {
    set_setting(SETTING_AUTO_POWER_OFF_TIMER, r.minutes);
    power_down_state = 0;
    beep_request = 0;
    idle_time = 0;
    // With the last tick back at 0, a single service call sees the row's whole idle time pass at
    // once.
    last_tick_seen = 0;
    service_at(r.idle_ticks);
    EXPECT_EQ(power_down_state == -1, r.starts) << r.minutes << " min, " << r.idle_ticks;
    EXPECT_EQ(beep_request == -1, r.starts) << r.minutes << " min, " << r.idle_ticks;
    EXPECT_EQ(idle_time, r.starts ? 0 : r.idle_ticks);
  }
  power_down_state = 0;
}

TEST_F(lathe_cycle, OnlyAQueuedKeyEndsTheAlertAndRestartsTheConveyorTimer) {
  parameter(PAR_CONVEYOR_TIMEOUT, 1);
  tick_count.store(100);
  beep_request = -1;
  conveyor_timeout_deadline = 0;
  pendant_key('5');
  pass();
  // The pendant key has been taken from the ring, so the unchanged alert and deadline are not
  // merely due to an unread key.
  EXPECT_TRUE(pendant_empty());
  EXPECT_EQ(beep_request, -1);
  EXPECT_EQ(conveyor_timeout_deadline, 0);
  post_key('5', 0);
  pass();
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(beep_request, 0);
  EXPECT_EQ(conveyor_timeout_deadline, 100 + 60 * 50);
}

TEST_F(lathe_cycle, DncModeOnAReadyMachineReadsNoPendantKey) {
  operating_mode = MODE_DNC;
  machine_ready.store(1);
  pendant_key('5');
  pass();
  EXPECT_FALSE(pendant_empty());
  // The mode stays DNC and the same key still waits; only the ready flag changes, so that flag
  // decides whether the ring is read.
  machine_ready.store(0);
  pass();
  EXPECT_TRUE(pendant_empty());
  operating_mode = MODE_MEM;
}

TEST_F(lathe_cycle, ExecutionHoldStartsNoBlockAndKeepsTheFlags) {
  machine_ready.store(1);
  execution_hold = 1;
  word_block_pending.store(1);
  executing_block_flags.store(0x10);
  pass();
  EXPECT_EQ(word_block_pending.load(), 1);
  EXPECT_EQ(executing_block_flags.load(), 0x10);
  machine_ready.store(0);
  pass();
  EXPECT_EQ(executing_block_flags.load(), 0);  // cleared while the machine is not ready
  word_block_pending.store(0);
  execution_hold = 0;
}

TEST_F(lathe_cycle, StatusOutputsEveryFiftyTicksWithBothSwitches) {
  parameter(315, CS4_STATUS_RELAYS);
  parameter(209, CS2_MCODE_RELAY_BOARD);
  operating_mode = MODE_EDIT;
  service_at(10);
  EXPECT_EQ(read_output(47), 1);
  EXPECT_EQ(read_output(41) + read_output(42), 0);
  operating_mode = MODE_MEM;
  // The outputs were written at tick 10, so the next write is due at 60. At 59 they still show
  // EDIT although the mode is already MEM.
  service_at(59);  // not yet rewritten
  EXPECT_EQ(read_output(47), 1);
  EXPECT_EQ(read_output(41), 0);
  service_at(60);
  EXPECT_EQ(read_output(47), 0);
  EXPECT_EQ(read_output(41), 1);
  EXPECT_EQ(read_output(42), 1);
  single_block_switch = -1;
  alarm_list[0] = ALARM_NO_INTERRUPT, alarm_count = 1;
  service_at(110);
  EXPECT_EQ(read_output(42), 1);
  EXPECT_EQ(read_output(41), 0);
  EXPECT_EQ(read_output(44), 1);
  EXPECT_EQ(read_output(43), 0);
  single_block_switch = 0;
}

TEST_F(lathe_cycle, RunningRelayOnlyFromParameter721WithoutTheSwitches) {
  struct row {
    int32_t relay;
    int32_t switch_4;
    bool written;  // the idle machine's relay is switched off
  };
  const row rows[] = {{35, 0, true}, {32, 0, true}, {31, 0, false}, {0, 0, false}, {35, CS4_STATUS_RELAYS, true}};
  for (const row& r : rows) {
    status_lamp_deadline = 0;
    // Rows with a number below 32 watch output 35 instead, to show that no relay is switched in
    // their place.
    const int16_t out = int16_t(r.relay < 32 ? 35 : r.relay);
    // The relay is switched on first, because only then can the idle machine's switching off be
    // seen.
    write_output_relay_hw(out, 1);
    parameter(PAR_RUNNING_RELAY, r.relay);
    parameter(315, r.switch_4);  // STATUS RELAYS without MCODE RELAY BOARD is not the relay board
    service_at(tick_count.load() + 1);
    EXPECT_EQ(read_output(out) == 0, r.written) << r.relay;
  }
}

TEST_F(lathe_cycle, LinePowerAtZeroShutsDownAfterParameter731Ticks) {
  parameter(PAR_PWR_FAULT_THRESHOLD, 200);
  parameter(PAR_PWR_FAULT_MAX_TIME, 10);
  write_output_relay_hw(OUTPUT_POWER_SERVOS, 1);
  analog_registers[ANALOG_DC_BUS].store(0);  // the line reads 0
  service_at(1);
  service_at(10);
  EXPECT_FALSE(alarm_listed(ALARM_INPUT_LINE_POWER_FAULT));
  EXPECT_EQ(read_output(OUTPUT_POWER_SERVOS), 1);
  service_at(12);
  service_at(13);
  EXPECT_TRUE(alarm_listed(ALARM_INPUT_LINE_POWER_FAULT));
  EXPECT_EQ(spindle_fault_flag, 0xFF);
  EXPECT_EQ(read_output(OUTPUT_POWER_SERVOS), 0);
  // The line still reads 0 for 26 more services, and the fault must not be listed again on each of
  // them.
  for (int t = 14; t < 40; ++t) service_at(t);
  int listed = 0;
  for (int16_t i = 0; i < alarm_count; ++i) listed += alarm_list[i] == ALARM_INPUT_LINE_POWER_FAULT;
  EXPECT_EQ(listed, 1);
}

}  // namespace
