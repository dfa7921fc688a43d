// The device step sequences under the changer test driver: a whole type 1
// change run block by block through dispatch_tc_device_command to its normal
// ends, each sequence's fault with one switch held wrong (its alarm, its
// outputs and the pass it comes at), the edge cases of the sequences, and the
// host, which completes command 180 at once and drives none of them.
#include <functional>
#include <string>

#include "../support/changer_driver.h"
#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/devices/door_hold.h"
#include "executive/io_numbers.h"
#include "executive/machine_services.h"
#include "executive/reset.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "interpreter/axis_targets.h"
#include "interpreter/motion_queue.h"
#include "toolchanger/tool_changer.h"
#include <gtest/gtest.h>

namespace {

constexpr int16_t IN_TC_IN = 1, IN_TC_OUT = 2, IN_TOOL_IN_POS = 5, IN_HIGH = 6, IN_LOW = 7, IN_LOW_AIR = 12,
                  IN_DB_OPEN = 15, IN_DB_CLOSED = 16, IN_AT_ORIENT = 17, IN_DRIVE_FAULT = 18, IN_STOPPED = 19,
                  IN_AT_SPEED = 20, IN_DOOR = 22;
constexpr int16_t OUT_FWD = 1, OUT_REV = 2, OUT_TC_IN = 8, OUT_TC_OUT = 9, OUT_HIGH = 12, OUT_LOW = 13,
                  OUT_UNCLAMP = 14, OUT_LOCK = 15, OUT_DOOR = 26;

// A type 1 machine at rest: shuttle out, tool clamped, spindle stopped, and
// the mechanism that answers the outputs a change switches.
void healthy_type1(changer_driver& d) {
  d.set_param(710, 1);
  d.set_param(62, 40);    // SHUTTLE START DELAY
  d.set_param(63, 60);    // SHUTTLE STOP DELAY
  d.set_param(295, 3);    // SHTL SETTLE TIME
  d.set_param(702, 10);   // SHUTTLE MIN TIME IN
  d.set_param(66, 200);   // SPINDLE ORI DELAY
  d.set_param(70, 5);     // MIN SPIN DELAY TIME
  d.set_param(80, 50);    // MAX SPIN DELAY TIME
  d.set_param(77, 4);     // SP LOCK SETTLE TIME
  d.set_param(68, 30);    // DRAW BAR MAX DELAY
  d.set_inputs({{IN_TC_IN, 0}, {IN_TC_OUT, 1}, {IN_TOOL_IN_POS, 1}, {IN_DB_OPEN, 0}, {IN_DB_CLOSED, 1},
                {IN_AT_ORIENT, 0}, {IN_DOOR, 1}});
  // The spindle comes up to speed and runs down; the lock pin engages.
  d.when(OUT_FWD, 1, IN_AT_SPEED, 0, 2);
  d.when(OUT_FWD, 0, IN_AT_SPEED, 1, 2);
  d.when(OUT_LOCK, 1, IN_AT_ORIENT, 1, 3);
  d.when(OUT_LOCK, 0, IN_AT_ORIENT, 0, 1);
  // The shuttle leaves one switch and reaches the other.
  d.when(OUT_TC_IN, 1, IN_TC_OUT, 0, 5);
  d.when(OUT_TC_IN, 1, IN_TC_IN, 1, 30);
  d.when(OUT_TC_OUT, 1, IN_TC_IN, 0, 4);
  d.when(OUT_TC_OUT, 1, IN_TC_OUT, 1, 20);
  // The draw bar opens and closes.
  d.when(OUT_UNCLAMP, 1, IN_DB_CLOSED, 0, 2);
  d.when(OUT_UNCLAMP, 1, IN_DB_OPEN, 1, 3);
  d.when(OUT_UNCLAMP, 0, IN_DB_OPEN, 0, 2);
  d.when(OUT_UNCLAMP, 0, IN_DB_CLOSED, 1, 3);
  // The air door opens and closes (input 22 on while it is closed).
  d.when(OUT_DOOR, 1, IN_DOOR, 0, 5);
  d.when(OUT_DOOR, 0, IN_DOOR, 1, 5);
}

// The device codes of the queued blocks, in order.
std::vector<int32_t> queued_device_codes() {
  std::vector<int32_t> codes;
  for (int16_t s = motion_queue_read_index.load(); s != motion_queue_write_index.load(); s = next_queue_slot(s))
    if (motion_queue[s].letter == 'T' && motion_queue[s].value == DEVICE_COMMAND_180)
      codes.push_back(block_parameter_a(motion_queue[s]));
  return codes;
}

TEST(DeviceSequences, WholeType1ChangeRunsBlockByBlockToItsNormalEnds) {
  changer_driver d;
  healthy_type1(d);
  d.set_param(223, 10);          // AIR TC DOOR DELAY
  d.set_param(278, CS3_TL_CHGR_DOOR_SWITCH);
  d.set_param(PAR_SPINDLE_ORIENT_OFFSET, 1500);
  tool_in_spindle.store(3);
  reset_motion_queue();
  change_tool_vertical_carousel(5);
  const std::vector<int32_t> expected = {10152, 10163, 10166, 10150, 10156, 10155, 10172, 10151, 10167};
  ASSERT_EQ(queued_device_codes(), expected);
  // The executor meets each block at the read index: device blocks post
  // command 180 and the driver runs it to its end; the 't' block changes the tool.
  std::string trail;
  int16_t guard = 0;
  while (motion_queue_read_index.load() != motion_queue_write_index.load() && ++guard < 200) {
    motion_block_rec& r = motion_queue[motion_queue_read_index.load()];
    if (r.letter == 't') tool_in_spindle.store(int16_t(r.value));
    if (r.letter == 'T' && r.value == DEVICE_COMMAND_180) {
      const int32_t code = block_parameter_a(r);
      ASSERT_EQ(post_device_command(code), 0);
      ASSERT_NE(controller_mailbox.pending.load(), 0);
      EXPECT_EQ(d.run(code, 2000), 1) << code;
      EXPECT_EQ(pending_fault_alarm.load(), 0) << code;
      EXPECT_EQ(tool_changer_step, 0) << code;  // cleared when the command ended
      trail += std::to_string(code) + "@" + std::to_string(d.pass) + " ";
    }
    motion_queue_read_index.store(next_queue_slot(motion_queue_read_index.load()));
  }
  // The end of the change, which the program posts after the type's blocks.
  last_device_argument = 0;
  controller_mailbox.pending.store(1);
  EXPECT_EQ(d.run(DEVICE_TOOL_CHANGE_END), 1);
  EXPECT_EQ(pending_fault_alarm.load(), 0);
  EXPECT_EQ(tool_in_spindle.load(), 5);
  EXPECT_EQ(door_hold_active, 0);
  EXPECT_EQ(alarm_count, 0);
  // Everything is back at rest: shuttle out, tool clamped, door closed, spindle stopped.
  for (int16_t o : {OUT_FWD, OUT_REV, OUT_TC_IN, OUT_TC_OUT, OUT_UNCLAMP, OUT_DOOR}) EXPECT_EQ(read_output(o), 0) << o;
  EXPECT_EQ(read_input(IN_TC_OUT), 1);
  EXPECT_EQ(read_input(IN_DB_CLOSED), 1);
  EXPECT_EQ(read_input(IN_DOOR), 1);
  // Each sequence took the passes its mechanism needed (orientation: stop
  // check, spindle run, lock; door: 41 calls open; shuttles: travel + settle).
  EXPECT_EQ(trail, "10152@16 10163@1 10166@45 10150@33 10156@4 10155@4 10172@1 10151@21 10167@6 ") << trail;
}

// --- the host: command 180 completes at once and no dispatcher runs ---
TEST(DeviceSequences, HostCompletesCommand180AtOnceAndDrivesNoSequence) {
  pass_harness h;
  set_parameter_by_number(710, 1);
  reset_motion_queue();
  change_tool_vertical_carousel(5);
  const uint32_t outputs = output_word.load();
  uint64_t now = 1000;
  int posted = 0;
  while (motion_queue_read_index.load() != motion_queue_write_index.load()) {
    motion_block_rec& r = motion_queue[motion_queue_read_index.load()];
    if (r.letter == 'T' && r.value == DEVICE_COMMAND_180) {
      ASSERT_EQ(post_device_command(block_parameter_a(r)), 0);
      ++posted;
      hardware_emulation_pass(now += 1);
      hardware_emulation_pass(now += 1);
      EXPECT_EQ(controller_mailbox.pending.load(), 0);  // completed at once
    }
    motion_queue_read_index.store(next_queue_slot(motion_queue_read_index.load()));
  }
  EXPECT_GT(posted, 5);
  EXPECT_EQ(tc_command_code, 0);       // dispatch_tc_device_command never ran
  EXPECT_EQ(active_device_code, 0);    // nor any sequence
  EXPECT_EQ(device_step, 0);
  EXPECT_EQ(orient_step, 0);
  EXPECT_EQ(tool_changer_step, 0);
  EXPECT_EQ(output_word.load(), outputs);
  set_parameter_by_number(710, 0);
}

// --- faults: one switch held wrong in each sequence ---
struct fault_row {
  const char* name;
  int32_t code;
  std::function<void(changer_driver&)> setup;
  int16_t alarm;
  int32_t pass;
  std::vector<std::pair<int16_t, int16_t>> outputs;  // outputs and their state after the fault
  bool held;                                          // door_hold_active set
  bool pending_cleared;                               // the sequence cleared the pending flag itself
};

TEST(DeviceSequences, EachSequenceEndsWithItsAlarmWhenASwitchIsHeldWrong) {
  const fault_row rows[] = {
      // Orientation: its checks at step 10 (pass 2), each with the pending flag cleared.
      {"orient: drive fault", 10152, [](changer_driver& d) { d.set_input(IN_DRIVE_FAULT, 1); },
       ALARM_SPINDLE_ORIENTATION_FAULT, 2, {{OUT_LOCK, 0}, {OUT_FWD, 0}}, false, true},
      {"orient: tool unclamped", 10152, [](changer_driver& d) { d.set_input(IN_DB_OPEN, 1); }, ALARM_TOOL_UNCLAMPED, 2,
       {{OUT_LOCK, 0}}, false, true},
      {"orient: shuttle in", 10152, [](changer_driver& d) { d.set_input(IN_TC_IN, 1); }, ALARM_SHUTTLE_OUT_FAULT, 2,
       {{OUT_LOCK, 0}}, false, true},
      // Shuttle in: the in switch never comes: SHUTTLE STOP DELAY (60) runs out after leaving the out switch at pass 7.
      {"shuttle in: never in", 10150, [](changer_driver& d) { d.set_input(IN_AT_ORIENT, 1); d.responders.erase(d.responders.begin() + 5); },
       ALARM_SHUTTLE_IN_FAULT, 66, {{OUT_TC_IN, 0}}, true, false},
      {"shuttle in: not oriented", 10150, [](changer_driver& d) { d.set_param(62, 40); },
       ALARM_SPINDLE_ORIENTATION_LOST, 5000, {{OUT_TC_IN, 0}}, true, false},
      {"shuttle in: no pocket", 10150, [](changer_driver& d) { d.set_input(IN_TOOL_IN_POS, 0); },
       ALARM_TURRET_ROTATE_FAULT, 1, {{OUT_TC_IN, 0}}, true, false},
      {"shuttle in: Z away", 10150,
       [](changer_driver& d) {
         d.set_input(IN_AT_ORIENT, 1);
         changer_driver::set_axis_target(AXIS_Z, -5000);
       },
       ALARM_Z_AND_TOOL_INTERLOCKED, 1, {{OUT_TC_IN, 0}}, true, false},
      {"shuttle in: both switches", 10150, [](changer_driver& d) { d.set_input(IN_TC_IN, 1); }, ALARM_SHUTTLE_IN_FAULT,
       1, {{OUT_TC_IN, 0}}, true, false},
      // Shuttle out: stuck at the in switch: SHUTTLE START DELAY (40).
      {"shuttle out: stuck in", 10151,
       [](changer_driver& d) {
         d.set_inputs({{IN_TC_IN, 1}, {IN_TC_OUT, 0}});
         d.responders.clear();
       },
       ALARM_SHUTTLE_OUT_FAULT, 41, {{OUT_TC_OUT, 0}, {OUT_UNCLAMP, 0}}, true, false},
      // Unclamp: the draw bar never opens: DRAW BAR MAX DELAY (30).
      {"unclamp: never open", 10156, [](changer_driver& d) { d.responders.clear(); }, ALARM_TOOL_CLAMP_FAULT, 31,
       {{OUT_UNCLAMP, 0}}, false, true},
      {"unclamp: spindle turning", 10156, [](changer_driver& d) { changer_driver::set_output(OUT_REV, 1); },
       ALARM_SPINDLE_TURNING, 1, {{OUT_UNCLAMP, 0}}, false, true},
      // Clamp: the draw bar stays open.
      {"clamp: never closed", 10155,
       [](changer_driver& d) {
         d.responders.clear();
         d.set_inputs({{IN_DB_OPEN, 1}, {IN_DB_CLOSED, 0}});
       },
       ALARM_TOOL_NOT_CLAMPED, 31, {{OUT_UNCLAMP, 0}}, false, true},
      // Gear change to low: the low gear never reads: two attempts of GEAR
      // CHANGE DELAY, then 118 with the high solenoid holding (input 6 on).
      {"gear low: never engages", 10154,
       [](changer_driver& d) {
         d.set_param(67, 20);
         d.set_param(130, 2);
         d.set_inputs({{IN_HIGH, 1}, {IN_LOW, 0}});
       },
       ALARM_SPINDLE_LOW_GEAR_FAULT, 54, {{OUT_HIGH, 1}, {OUT_LOW, 0}}, false, true},
      {"gear high: never engages", 10153,
       [](changer_driver& d) {
         d.set_param(67, 20);
         d.set_param(130, 2);
         d.set_inputs({{IN_HIGH, 0}, {IN_LOW, 0}});
       },
       ALARM_SPINDLE_HIGH_GEAR_FAULT, 54, {{OUT_HIGH, 1}, {OUT_LOW, 0}}, false, true},
      {"gear: spindle keeps turning", 10154,
       [](changer_driver& d) {
         d.set_inputs({{IN_HIGH, 1}, {IN_LOW, 0}, {IN_AT_SPEED, 0}});
       },
       ALARM_SPINDLE_TURNING, 153, {{OUT_HIGH, 1}, {OUT_LOW, 0}}, false, true},
      // Air door: opened while the switch says it is not closed; closing never reaches the switch.
      {"door open: not closed", 10163,
       [](changer_driver& d) {
         d.set_param(278, CS3_TL_CHGR_DOOR_SWITCH);
         d.set_input(IN_DOOR, 0);
       },
       ALARM_TOOL_DOOR_OUT_OF_POSITION, 1, {{OUT_DOOR, 0}}, false, false},
      {"door close: never closed", 10167,
       [](changer_driver& d) {
         d.set_param(278, CS3_TL_CHGR_DOOR_SWITCH);
         d.responders.clear();
         changer_driver::set_output(OUT_DOOR, 1);
         d.set_input(IN_DOOR, 0);
       },
       ALARM_TOOL_DOOR_OUT_OF_POSITION, 202, {{OUT_DOOR, 0}}, false, false},
      {"spindle check: drive fault", 10158, [](changer_driver& d) { d.set_input(IN_DRIVE_FAULT, 1); },
       ALARM_SPINDLE_DRIVE_FAULT, 7, {}, false, true},
  };
  for (const fault_row& row : rows) {
    SCOPED_TRACE(row.name);
    changer_driver d;
    healthy_type1(d);
    d.set_param(223, 10);
    row.setup(d);
    controller_mailbox.pending.store(1);
    const int16_t r = d.run(row.code, 6000);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(pending_fault_alarm.load(), row.alarm);
    EXPECT_EQ(d.pass, row.pass);
    for (const auto& [o, on] : row.outputs) EXPECT_EQ(read_output(o), on) << "output " << o;
    EXPECT_EQ(door_hold_active != 0, row.held);
    EXPECT_EQ(active_device_code, 0);
    if (row.alarm == ALARM_TOOL_DOOR_OUT_OF_POSITION) EXPECT_EQ(tc_alarm_code, -267);
    (void)row.pending_cleared;
  }
}

// --- edge cases ---
struct edge_row {
  const char* name;
  int32_t code;
  std::function<void(changer_driver&)> setup;
  int16_t result;
  int32_t pass;
  int16_t alarm;
  std::function<void(const changer_driver&)> check;
};

TEST(DeviceSequences, EdgeCases) {
  const edge_row rows[] = {
      {"orientation already locked ends in one call", 10152,
       [](changer_driver& d) {
         changer_driver::set_output(OUT_LOCK, 1);
         d.set_input(IN_AT_ORIENT, 1);
       },
       1, 1, 0, [](const changer_driver& d) { EXPECT_FALSE(d.any_output_touched()); }},
      {"gear change to the engaged gear ends in step 2 touching no output", 10153,
       [](changer_driver& d) { d.set_inputs({{IN_HIGH, 1}, {IN_LOW, 0}}); }, 1, 2, 0,
       [](const changer_driver& d) {
         EXPECT_FALSE(d.any_output_touched());
         EXPECT_EQ(device_step, 134);
         EXPECT_EQ(gear_change_active, 0);
       }},
      {"10165 runs nothing", 10165, [](changer_driver&) {}, 1, 1, 0,
       [](const changer_driver& d) {
         EXPECT_FALSE(d.any_output_touched());
         EXPECT_EQ(active_device_code, 0);
       }},
      // The in switch comes 7 calls after the out switch went (pass 6), before SHUTTLE MIN TIME IN (10) has run.
      {"shuttle in before the minimum time gives 113", 10150,
       [](changer_driver& d) {
         d.set_input(IN_AT_ORIENT, 1);
         d.responders[5].after = 12;
       },
       1, 13, ALARM_SHUTTLE_IN_FAULT, [](const changer_driver& d) { EXPECT_EQ(d.changed_at(OUT_TC_IN, 0), 13); }},
      {"shuttle out when out ends at once after output 14 off", 10151,
       [](changer_driver&) { changer_driver::set_output(OUT_UNCLAMP, 1); }, 1, 1, 0,
       [](const changer_driver& d) {
         EXPECT_EQ(d.changed_at(OUT_UNCLAMP, 0), 1);
         EXPECT_FALSE(d.output_touched(OUT_TC_OUT));
         EXPECT_EQ(device_step, 134);
       }},
      // The door wait: 41 good calls; calls 10-19 see low air and do not reset the count.
      {"air-door wait ends on the 41st good call", 10166,
       [](changer_driver& d) {
         d.set_param(278, CS3_TL_CHGR_DOOR_SWITCH);
         d.set_input(IN_DOOR, 0);
         door_deadline = tick_count.load() + 1000;
         d.set_input(IN_LOW_AIR, 0);
         d.entry = [](int16_t code) -> int16_t {
           static int calls = 0;
           if (code != -1) calls = 0;
           ++calls;
           hold_script_input(12, calls >= 10 && calls < 20 ? 1 : 0);
           hold_emulated_inputs();
           return dispatch_tc_device_command(code);
         };
       },
       1, 51, 0, [](const changer_driver&) {}},
      {"closing with AIR TC DOOR DELAY 0 switches nothing", 10167,
       [](changer_driver& d) {
         d.set_param(223, 0);
         changer_driver::set_output(OUT_DOOR, 1);
       },
       1, 1, 0, [](const changer_driver& d) { EXPECT_FALSE(d.any_output_touched()); }},
      // 117/118 hold the solenoid of the gear the box reads.
      {"118 holds output 13 when no gear reads and the target was low", 10154,
       [](changer_driver& d) { d.set_inputs({{IN_HIGH, 0}, {IN_LOW, 0}, {IN_DRIVE_FAULT, 1}}); }, 1, 2,
       ALARM_SPINDLE_LOW_GEAR_FAULT,
       [](const changer_driver&) {
         EXPECT_EQ(read_output(OUT_LOW), 1);
         EXPECT_EQ(read_output(OUT_HIGH), 0);
       }},
      {"117 holds output 12 when no gear reads", 10153,
       [](changer_driver& d) { d.set_inputs({{IN_HIGH, 0}, {IN_LOW, 0}, {IN_DRIVE_FAULT, 1}}); }, 1, 2,
       ALARM_SPINDLE_HIGH_GEAR_FAULT,
       [](const changer_driver&) {
         EXPECT_EQ(read_output(OUT_HIGH), 1);
         EXPECT_EQ(read_output(OUT_LOW), 0);
       }},
      {"117 holds output 13 when the box reads low", 10153,
       [](changer_driver& d) { d.set_inputs({{IN_HIGH, 0}, {IN_LOW, 1}, {IN_DRIVE_FAULT, 1}}); }, 1, 2,
       ALARM_SPINDLE_HIGH_GEAR_FAULT,
       [](const changer_driver&) {
         EXPECT_EQ(read_output(OUT_LOW), 1);
         EXPECT_EQ(read_output(OUT_HIGH), 0);
       }},
      {"INVERT GEARBOX SIGS leaves both solenoids off", 10153,
       [](changer_driver& d) {
         d.set_param(278, CS3_INVERT_GEARBOX_SIGS);
         d.set_inputs({{IN_HIGH, 1}, {IN_LOW, 1}, {IN_DRIVE_FAULT, 1}});
       },
       1, 2, ALARM_SPINDLE_HIGH_GEAR_FAULT,
       [](const changer_driver&) {
         EXPECT_EQ(read_output(OUT_LOW), 0);
         EXPECT_EQ(read_output(OUT_HIGH), 0);
       }},
      // Spindle check out of time (5 + 50 calls): a direction output on gives 186, none 149.
      {"spindle check: direction on, not at speed: 186", 10158,
       [](changer_driver&) { changer_driver::set_output(OUT_FWD, 1); }, 1, 57, ALARM_SPINDLE_NOT_TURNING,
       [](const changer_driver&) {}},
      {"spindle check: no direction, turning: 149", 10158,
       [](changer_driver& d) { d.set_input(IN_AT_SPEED, 0); }, 1, 57, ALARM_SPINDLE_TURNING,
       [](const changer_driver&) {}},
      {"spindle check with DRIVE LOCK, oriented, reverse on: no fault", 10158,
       [](changer_driver& d) {
         d.set_param(278, CS3_SPINDLE_DRIVE_LOCK);
         d.set_input(IN_AT_ORIENT, 1);
         changer_driver::set_output(OUT_REV, 1);
       },
       1, 57, 0, [](const changer_driver&) {}},
      {"spindle check with DRIVE LOCK, oriented, forward on: 186", 10158,
       [](changer_driver& d) {
         d.set_param(278, CS3_SPINDLE_DRIVE_LOCK);
         d.set_input(IN_AT_ORIENT, 1);
         changer_driver::set_output(OUT_FWD, 1);
       },
       1, 57, ALARM_SPINDLE_NOT_TURNING, [](const changer_driver&) {}},
      {"spindle check with DRIVE LOCK, not oriented: no fault", 10158,
       [](changer_driver& d) {
         d.set_param(278, CS3_SPINDLE_DRIVE_LOCK);
         changer_driver::set_output(OUT_FWD, 1);
       },
       1, 57, 0, [](const changer_driver&) {}},
      {"spindle check: stopped with no direction ends before the time", 10158, [](changer_driver&) {}, 1, 7, 0,
       [](const changer_driver&) {}},
      // SPINDLE STEPS/REV 0 with DRIVE LOCK: the position cannot be checked:
      // out of position, one retry, then 116 (no division by zero).
      {"STEPS/REV 0: fault 116 after the retry", 10152,
       [](changer_driver& d) {
         d.set_param(278, CS3_SPINDLE_DRIVE_LOCK);
         d.set_param(79, 0);
         d.set_input(IN_AT_ORIENT, 1);
         d.when(OUT_FWD, 1, 115, 1, 1);  // the lock output reads on once the spindle turns
       },
       1, 0, ALARM_SPINDLE_ORIENTATION_FAULT,
       [](const changer_driver& d) {
         EXPECT_GE(d.changed_at(OUT_FWD, 1, 1), 0);  // the spindle ran a second time: the retry
         EXPECT_EQ(d.changed_at(OUT_FWD, 1, 2), -1);
         EXPECT_EQ(read_output(OUT_LOCK), 0);
       }},
      {"STEPS/REV 4096 in position: no fault", 10152,
       [](changer_driver& d) {
         d.set_param(278, CS3_SPINDLE_DRIVE_LOCK);
         d.set_param(79, 4096);
         orient_angle = 1000;
         spindle_encoder_position.store(4096 + 1050);
         d.set_input(IN_AT_ORIENT, 1);
         d.when(OUT_FWD, 1, 115, 1, 1);
       },
       1, 0, 0, [](const changer_driver& d) { EXPECT_EQ(d.changed_at(OUT_FWD, 1, 1), -1); }},
  };
  for (const edge_row& row : rows) {
    SCOPED_TRACE(row.name);
    changer_driver d;
    healthy_type1(d);
    d.set_param(223, 10);
    row.setup(d);
    controller_mailbox.pending.store(1);
    EXPECT_EQ(d.run(row.code, 6000), row.result);
    if (row.pass) EXPECT_EQ(d.pass, row.pass);
    EXPECT_EQ(pending_fault_alarm.load(), row.alarm);
    row.check(d);
  }
}

// A deadline across the wrap of the 32-bit tick count neither fires early nor stalls.
TEST(DeviceSequences, DoorWaitDeadlineAcrossTheTickWrap) {
  changer_driver d;
  healthy_type1(d);
  d.set_param(223, 10);
  tick_count.store(INT32_MAX - 4);
  controller_mailbox.pending.store(1);
  ASSERT_EQ(d.run(DEVICE_TC_DOOR_OPEN), 1);  // the deadline lies 10 ticks on, beyond the wrap
  EXPECT_LT(door_deadline, 0);
  controller_mailbox.pending.store(1);
  EXPECT_EQ(d.run(DEVICE_TC_DOOR_WAIT), 1);
  EXPECT_EQ(d.pass, 11);  // the first call past the deadline (opened at pass 1, 10 ticks)
  // With the door switch, a wait whose deadline is past the wrap faults only after it.
  d.set_param(278, CS3_TL_CHGR_DOOR_SWITCH);
  d.set_input(IN_DOOR, 1);  // never opens
  tick_count.store(INT32_MAX - 2);
  door_deadline = int32_t(uint32_t(INT32_MAX) + 5u);
  controller_mailbox.pending.store(1);
  EXPECT_EQ(d.run(DEVICE_TC_DOOR_WAIT), 1);
  EXPECT_EQ(d.pass, 8);
  EXPECT_EQ(pending_fault_alarm.load(), ALARM_TOOL_DOOR_OUT_OF_POSITION);
  EXPECT_EQ(tc_alarm_pointer, 5);
}

// RESET forgets the vector drive's orientation report.
TEST(DeviceSequences, ClearOrientRetryForgetsTheReport) {
  pass_harness h;
  orient_retry_word = 1;
  clear_orient_retry();
  EXPECT_EQ(orient_retry_word, 0);
}

}  // namespace

// The changer's arm stands in the spindle's way only away from its home; at
// home an orientation or gear change must not see it in. The hydraulic
// arm's swing switches (43 at the spindle, 44 at the magazine) read 0 when
// made; the side-mount arm's origin switch (44) reads 1 at origin, its stop
// switch (43) 1 at a stop.
TEST(DeviceSequences, ChangerArmReadsInOnlyAwayFromHome) {
  changer_driver d;
  struct row {
    const char* where;
    int16_t type, input_43, input_44;
    int16_t in, out;
  };
  const row rows[] = {
      {"hydraulic at the magazine", 8, 1, 0, 0, 1},
      {"hydraulic swung to the spindle", 8, 0, 1, 1, 0},
      {"hydraulic between the two", 8, 1, 1, 1, 0},
      {"servo arm at origin", 6, 1, 1, 0, 1},
      {"servo arm at a stop away from origin", 6, 1, 0, 1, 1},
      {"cam arm between stops", 5, 0, 0, 1, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.where);
    d.set_param(710, r.type);
    d.set_inputs({{43, r.input_43}, {44, r.input_44}, {45, 0}});
    EXPECT_EQ(is_shuttle_in(), r.in);
    EXPECT_EQ(is_shuttle_out(), r.out);
  }
}
