// The periodic service and the supervision scan: tick counting, the no-tick
// alarm, the monitors that must see a fault last, the control's own error
// word, the power-fault watch, and deadlines that a slow pass jumps over.
#include <cerrno>

#include "emulator/hw_emulation.h"
#include "emulator/hw_hooks.h"
#include "executive/devices/chip_conveyor.h"
#include "executive/periodic_service.h"
#include "executive/reset.h"
#include "executive/startup.h"
#include "executive/supervision.h"
#include "machine_fixture.h"

struct machine_service : machine_test {
  void SetUp() override {
    machine_test::SetUp();
    // A healthy machine as the emulation reports it: regen input 14 and
    // M-FIN on, drive channels' bit 15 set, spindle overheat active high.
    input_on(14);
    input_on(10);
    for (int w = 0; w < 7; ++w) controller_status_words[w].store(int16_t(0x8000));
    parameter(278, 0x4000);
    operator_station_image[11] = 0xFF;
    last_tick_seen = 0;
    no_tick_passes = 0;
    low_air_time = 0;
    gear_fault_passes = 0;
    spindle_overheat_time = 0;
    control_error_word = 0;
    power_fault_deadline = 0;
    power_on_time = idle_time = 0;
    operation_time = ready_time = 0;
  }
};

TEST_F(machine_service, StalledPassAddsTheElapsedTicks) {
  machine_ready.store(1);
  tick_count.store(10);
  run_periodic_service();
  EXPECT_EQ(power_on_time, 10);
  EXPECT_EQ(idle_time, 10);
  EXPECT_EQ(operation_time, 10);
  EXPECT_EQ(ready_time, 10);
  EXPECT_EQ(no_tick_passes, -10);
  EXPECT_EQ(alarm_count, 0) << "first alarm " << (alarm_count ? alarm_list[0] : 0);
}

TEST_F(machine_service, ThreeThousandAndOnePassesWithoutATickRaise112) {
  for (int i = 0; i < 3000; ++i) run_periodic_service();
  EXPECT_FALSE(alarm_listed(112));
  tick_count.fetch_add(1);
  run_periodic_service();  // a single tick resets the count
  EXPECT_LE(no_tick_passes, 0);
  for (int i = 0; i < 3001; ++i) run_periodic_service();
  EXPECT_TRUE(alarm_listed(112));
}

TEST_F(machine_service, LowAirMustLastLongerThanItsDelay) {
  parameter(PAR_LOW_AIR_DELAY, 5);
  input_on(12);
  for (int i = 0; i < 5; ++i) run_supervision_scan(1);
  EXPECT_FALSE(alarm_listed(120));
  input_word.fetch_and(~(1u << (31 - input_bit_map[12])));
  run_supervision_scan(1);
  EXPECT_EQ(low_air_time, 0);  // restarts whenever input 12 drops
  input_on(12);
  for (int i = 0; i < 6; ++i) run_supervision_scan(1);
  EXPECT_TRUE(alarm_listed(120));
}

TEST_F(machine_service, GearInputsAlikeFaultOnTheTwentySecondPass) {
  output_word.store(0x2);  // spindle forward
  for (int i = 0; i < 30; ++i) run_supervision_scan(1);
  EXPECT_FALSE(alarm_listed(126));  // the emulated gearbox reports its gear
  gear_sensors_fail_hw = 1;         // both gear sensors read 0
  for (int i = 0; i < 21; ++i) run_supervision_scan(1);
  EXPECT_FALSE(alarm_listed(126));
  run_supervision_scan(1);
  EXPECT_TRUE(alarm_listed(126));
  gear_sensors_fail_hw = 0;
}

TEST_F(machine_service, SpindleOverheatMustPersistForMoreThan100Ticks) {
  controller_status_words[7].store(int16_t(0x8000));  // active
  for (int32_t t = 0; t <= 90; t += 10) {
    tick_count.store(t);
    run_supervision_scan(10);
  }
  EXPECT_FALSE(alarm_listed(254));  // the time starts at 1: 91 after 90 ticks
  tick_count.store(100);
  run_supervision_scan(10);
  EXPECT_TRUE(alarm_listed(254));
  EXPECT_EQ(spindle_overheat_time, 0);
}

TEST_F(machine_service, ControlErrorWordRaises206AndErrnoDoesNot) {
  errno = EINVAL;
  run_supervision_scan(0);
  EXPECT_FALSE(alarm_listed(206));
  control_error_word = 5;
  run_supervision_scan(0);
  EXPECT_TRUE(alarm_listed(206));
  errno = 0;
}

TEST_F(machine_service, BusDipThatRecoversIsNoPowerFault) {
  parameter(PAR_PWR_FAULT_THRESHOLD, 200);
  parameter(PAR_PWR_FAULT_MAX_TIME, 10);
  analog_registers[ANALOG_DC_BUS].store(150);
  watch_power_fault();
  tick_count.store(5);
  analog_registers[ANALOG_DC_BUS].store(300);
  watch_power_fault();
  EXPECT_EQ(power_fault_deadline, 0);
  analog_registers[ANALOG_DC_BUS].store(150);
  watch_power_fault();
  tick_count.store(20);
  watch_power_fault();
  EXPECT_EQ(freeze_history_request, 0xFF);
  freeze_history_request = 0;
}

// The emulation holds the healthy machine's bus register; with the power-fault
// watch on, two seconds of passes raise nothing and leave the history open.
TEST_F(machine_service, EmulatedBusIsNoPowerFault) {
  parameter(PAR_PWR_FAULT_THRESHOLD, 1000);
  parameter(PAR_PWR_FAULT_MAX_TIME, 10);
  next_tick_deadline = 0;
  for (uint64_t ms = 1; ms < 2000; ms += 20) {
    hardware_emulation_pass(ms);
    run_periodic_service();
  }
  EXPECT_GT(tick_count.load(), 50);
  EXPECT_FALSE(alarm_listed(937));
  EXPECT_EQ(freeze_history_request, 0);
  EXPECT_EQ(power_fault_deadline, 0);
}

TEST_F(machine_service, ConveyorOnTimeEndsOnceAfterAMissedTick) {
  set_setting(114, 1);
  set_setting(115, 1);
  parameter(209, 0x8);  // ENABLE CHIP CONVEYR
  last_tick_seen = 90;
  tick_count.store(90);
  conveyor_command = 1;
  conveyor_direction = 1;
  conveyor_cycle_deadline = 5000;
  conveyor_on_deadline = 100;
  run_periodic_service();
  EXPECT_EQ(conveyor_command, 1);
  tick_count.store(105);  // the pass never saw tick 100
  run_periodic_service();
  EXPECT_EQ(conveyor_command, 3);
  conveyor_command = 1;  // running again with the same deadline: not given twice
  tick_count.store(110);
  run_periodic_service();
  EXPECT_EQ(conveyor_command, 1);
}

// A due cycle restarts the conveyor once and starts the next cycle and
// on-time from now.
TEST_F(machine_service, ConveyorCycleRestartRenewsItsDeadlines) {
  set_setting(114, 2);  // CONVEYOR CYCLE (MIN)
  set_setting(115, 1);  // CONVEYOR ON-TIME(MIN)
  parameter(209, 0x8);  // ENABLE CHIP CONVEYR
  last_tick_seen = 500;
  tick_count.store(500);
  conveyor_command = 1;
  conveyor_direction = 1;
  conveyor_cycle_deadline = 500;
  conveyor_on_deadline = 400;
  run_periodic_service();
  EXPECT_EQ(conveyor_cycle_deadline, 500 + 2 * 3000);
  EXPECT_EQ(conveyor_on_deadline, 500 + 1 * 3000);
  EXPECT_EQ(conveyor_command, 1);
  tick_count.store(501);
  run_periodic_service();
  EXPECT_EQ(conveyor_cycle_deadline, 500 + 2 * 3000);
}

TEST_F(machine_service, ServoOnCompletesWhenTheControllerSettles) {
  drive_power_ok = -1;
  servo_on_pending = -1;
  controller_servo_state.store(1);
  tick_count.store(1);
  run_periodic_service();
  EXPECT_EQ(machine_ready.load(), 0);
  controller_servo_state.store(0);
  tick_count.store(2);
  run_periodic_service();
  EXPECT_EQ(machine_ready.load(), 1);
  EXPECT_EQ(servo_on_pending, 0);
}

TEST_F(machine_service, IdleTimerStartsThePowerDownCountdown) {
  set_setting(1, 1);  // AUTO POWER OFF TIMER, minutes
  power_down_state = 0;
  idle_time = 3000;
  tick_count.store(1);
  run_periodic_service();
  EXPECT_EQ(power_down_state, -1);
  EXPECT_EQ(idle_time, 0);
  power_down_state = 0;
}
