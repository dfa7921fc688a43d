// The lathe's work holding: the chucks' clamp tests, the queued clamp and
// unclamp sequences as golden block lists, carried out through the executor
// (execute_queued_word, as the block start runs them), the run-time unclamps
// and their refusals, the outputs re-sent at reset, the T-word numbers, the
// three foot pedals on the lathe device driver and the chuck closer's pedal
// machine and step routine.
#include <string>
#include <vector>

#include "../interpreter/interpreter_support.h"
#include "../support/lathe_device_driver.h"

#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/cycle_state.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/power_up.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "interpreter/block_executor.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/devices/chuck.h"
#include "lathe/devices/turret.h"
#include "screen/status_bar.h"

namespace {

// The five delays all differ, so a dwell in a golden list shows which parameter it was taken from.
constexpr int32_t CLAMP_DELAY = 300, UNCLAMP_DELAY = 500;
constexpr int32_t AIR_ON = 4, CLOSER = 6, AIR_OFF = 100;

// An output block packs its number and state into one value: out(14, 1) is 14 x 256 + 1 = 3585.
constexpr int32_t out(int16_t n, int16_t s) { return int32_t(n) * 256 + s; }

// One queued block as the golden lists show it: letter, code, value, flag (t).
struct golden {
  int16_t letter, code;
  int32_t value, flag;
  bool operator==(const golden&) const = default;
};
std::ostream& operator<<(std::ostream& os, const golden& g) {
  return os << char(g.letter) << ' ' << g.code << ' ' << g.value << ' ' << g.flag;
}

// The list runs from slot 0 up to the write index and takes no notice of the read index. Blocks
// that were already carried out therefore still appear until the queue is reset, which is why the
// tests reset it before each new sequence.
std::vector<golden> queued_blocks(int16_t from = 0) {
  std::vector<golden> list;
  for (int16_t i = from; i != motion_queue_write_index.load(); i = next_queue_slot(i)) {
    motion_block_rec& b = motion_queue[i];
    list.push_back({b.letter, b.code, b.value, t_value(b)});
  }
  return list;
}

constexpr int16_t M = 'M', P = 'P', T = 'T';
// These three blocks switch outputs 65 and 66 off and then post the main spindle mode. They are
// shared by the sequences that stop the spindle before the chuck moves.
const golden spindle_stop[] = {{M, 100, out(65, 0), 0}, {M, 100, out(66, 0), 0}, {T, 100, LDEVICE_MAIN_SPINDLE_MODE, 0}};

// The chuck, pedal and closer words are globals, so the fixture puts each group back to rest and
// gives the delays and the unclamp limit of 248 rpm known values. The tests begin in JOG mode with
// both spindles stopped, no sub-spindle or steady rest output configured here, and no restart
// scan.
struct LatheChuck : interpreter_test {
  void SetUp() override {
    interpreter_test::SetUp();
    install_english();
    pending_stop_code = 0;
    set_parameter_by_number(PAR_TOOL_CHANGER_TYPE, 4);
    set_parameter_by_number(LPAR_CHUCK_CLAMP_DELAY, CLAMP_DELAY);
    set_parameter_by_number(LPAR_CHUCK_UNCLAMP_DELAY, UNCLAMP_DELAY);
    set_parameter_by_number(LPAR_CHUCK_UNCLAMP_RPM, 248);
    set_parameter_by_number(LPAR_CHUCK_AIR_ON_DELAY, AIR_ON);
    set_parameter_by_number(LPAR_CHUCK_CLOSER_DELAY, CLOSER);
    set_parameter_by_number(LPAR_CHUCK_AIR_OFF_DELAY, AIR_OFF);
    set_parameter_by_number(LPAR_CHUCK_CLOSER_TYPE, 0);
    set_parameter_by_number(LPAR_STDY_REST_OUT_RELAY, 0);
    set_parameter_by_number(LPAR_STDY_REST_INP_RELAY, 0);
    controller_mailbox.pending.store(0);
    restart_scan_flag = 0;
    reset_work_holding_words();
    reset_pedal_words();
    reset_chuck_closer_words();
    block_mode_bits = 0;
    saved_execution_state = 0;
    spindle_running_flag.store(0);
    commanded_spindle_speed = 0;
    sub_spindle_running_direction = 0;
    sub_spindle_commanded_speed = 0;
    sub_spindle_running_speed = 0;
    sub_spindle_output_bits.store(0);
    door_hold_active = 0;
    cycle_running = 0;
    spindle_speed_word.store(0);
    operating_mode = MODE_JOG;
    machine_ready.store(0);  // an idle machine: is_machine_busy answers 0 (the M01 case sets it)
    execution_state.store(0);
    sync_marker_wait.store(0);
  }
  void TearDown() override { controller_mailbox.pending.store(0); }

  // Carries out every block queued from the read index on, as the executor would.
  static void execute_queue() {
    // execute_queued_word works on the block at the read index, so the index is set to each slot
    // in turn. A dwell posted by one block would still be pending at the next, so pending is
    // cleared first; the dwells are thus not waited for.
    for (int16_t i = motion_queue_read_index.load(); i != motion_queue_write_index.load(); i = next_queue_slot(i)) {
      motion_queue_read_index.store(i);
      controller_mailbox.pending.store(0);
      execute_queued_word();
    }
    // The queue is left looking drained, with read and write index equal, so a second call carries
    // nothing out twice.
    motion_queue_read_index.store(motion_queue_write_index.load());
    controller_mailbox.pending.store(0);
  }
};

// --- clamp state and sequences ---

TEST_F(LatheChuck, ClampedWhenTheOutputAgreesWithTheClampingSetting) {
  lathe_device_driver d;
  struct row { int16_t output, setting, clamped; };
  // The output and the setting are compared as on or off: an output of 1 with setting 7 still
  // counts as clamped. The answer is -1 for clamped and 0 for open.
  for (const row& c : {row{0, 0, -1}, row{1, 0, 0}, row{0, 1, 0}, row{1, 1, -1}, row{1, 7, -1}}) {
    write_output_relay_hw(LOUTPUT_MAIN_CHUCK, c.output);
    write_output_relay_hw(LOUTPUT_SUB_SPINDLE_CHUCK, c.output);
    set_setting(LSETTING_CHUCK_CLAMPING, c.setting);
    set_setting(LSETTING_SS_CHUCK_CLAMPING, c.setting);
    EXPECT_EQ(chuck_clamped(), c.clamped) << c.output << " " << c.setting;
    EXPECT_EQ(sub_spindle_chuck_clamped(), c.clamped) << c.output << " " << c.setting;
  }
}

TEST_F(LatheChuck, M10ClampsByTheSettingWithItsDwellAndLeavesTheChuckClamped) {
  lathe_device_driver d;
  struct row { int16_t setting, state; int32_t dwell; };
  // The dwell follows the level the output is switched to and not the action. Clamping with
  // setting 0 writes 0 and waits the clamp delay, 300; with setting 1 it writes 1 and waits the
  // unclamp delay, 500.
  for (const row& c : {row{0, 0, CLAMP_DELAY}, row{1, 1, UNCLAMP_DELAY}}) {
    reset_motion_queue();
    set_setting(LSETTING_CHUCK_CLAMPING, c.setting);
    write_output_relay_hw(LOUTPUT_MAIN_CHUCK, int16_t(1 - c.state));  // open before
    ASSERT_EQ(chuck_clamped(), 0);
    dispatch_m_code(10);
    // The value -1 on the first block marks the beginning of the sequence and 0 on the last marks
    // its end. Executing the end marker is what returns block_mode_bits to 0.
    EXPECT_EQ(queued_blocks(), (std::vector<golden>{{M, 110, -1, 0}, {M, 100, out(14, c.state), 0},
                                                    {P, 100, c.dwell, 0}, {M, 110, 0, 0}}))
        << "setting 92 = " << c.setting;
    execute_queue();
    EXPECT_EQ(read_output(LOUTPUT_MAIN_CHUCK), c.state);
    EXPECT_EQ(chuck_clamped(), -1);
    EXPECT_EQ(block_mode_bits, 0);
  }
}

TEST_F(LatheChuck, PlainM11IsOneRunTimeBlockThatWaitsTheUnclampDelay) {
  lathe_device_driver d;
  for (int16_t setting : {0, 1}) {
    reset_motion_queue();
    set_setting(LSETTING_CHUCK_CLAMPING, setting);
    // An output equal to the setting is the clamped state, so the run-time block has something to
    // open in both rounds.
    write_output_relay_hw(LOUTPUT_MAIN_CHUCK, setting);  // clamped
    dispatch_m_code(11);
    // The queue holds a single block that names no output level. The level is worked out when the
    // block is executed, from the setting: 1 for setting 0 and 0 for setting 1.
    EXPECT_EQ(queued_blocks(), (std::vector<golden>{{M, 11, 0, 0}}));
    motion_queue_read_index.store(0);
    controller_mailbox.pending.store(0);
    execute_queued_word();
    EXPECT_EQ(read_output(LOUTPUT_MAIN_CHUCK), setting == 0 ? 1 : 0);
    EXPECT_EQ(chuck_clamped(), 0);
    EXPECT_EQ(controller_mailbox.command, controller_dwell);
    // The dwell is 500 for both settings, although the output goes to opposite levels. This
    // differs from M10, whose dwell depends on the level.
    EXPECT_EQ(controller_mailbox.param[2], UNCLAMP_DELAY) << "setting 92 = " << setting;
    EXPECT_EQ(block_mode_bits, 0);
  }
  // During a restart scan the block switches nothing.
  reset_motion_queue();
  set_setting(LSETTING_CHUCK_CLAMPING, 0);
  write_output_relay_hw(LOUTPUT_MAIN_CHUCK, 0);
  // The flag is set before the block is executed, and the output must then stay at 0, which is
  // clamped with this setting.
  restart_scan_flag = 1;
  dispatch_m_code(11);
  execute_queue();
  EXPECT_EQ(read_output(LOUTPUT_MAIN_CHUCK), 0);
}

TEST_F(LatheChuck, PlainUnclampStopsTheSpindleAndWaitsByTheNewState) {
  set_setting(LSETTING_CHUCK_CLAMPING, 1);
  queue_plain_chuck_command(0);
  // The begin marker comes before the spindle stop here, while the closer sequence puts the
  // spindle stop first. With setting 1 the open state is output 0, so the dwell is the clamp delay
  // even though the chuck is being opened.
  std::vector<golden> want{{M, 111, -1, 0}};
  want.insert(want.end(), std::begin(spindle_stop), std::end(spindle_stop));
  want.insert(want.end(), {{M, 100, out(14, 0), 0}, {P, 100, CLAMP_DELAY, 0}, {M, 111, 0, 0}});
  EXPECT_EQ(queued_blocks(), want);
}

TEST_F(LatheChuck, CloserSequenceStopsTheSpindleBeforeClampingAndUnclamping) {
  lathe_device_driver d;
  set_parameter_by_number(LPAR_CHUCK_CLOSER_TYPE, 1);
  set_setting(LSETTING_CHUCK_CLAMPING, 0);
  struct row { int16_t m, code, target; };
  for (const row& c : {row{10, 110, 0}, row{11, 111, 1}}) {
    reset_motion_queue();
    dispatch_m_code(c.m);
    std::vector<golden> want(std::begin(spindle_stop), std::end(spindle_stop));
    // The last field, 1, tells a closer marker from a plain one. The chuck output switches first;
    // after AIR ON, output 38 goes on for the CLOSER time, and the end marker waits for AIR OFF
    // after it has gone off again.
    want.insert(want.end(), {{M, c.code, -1, 1}, {M, 100, out(14, c.target), 0}, {P, 100, AIR_ON, 0},
                             {M, 100, out(38, 1), 0}, {P, 100, CLOSER, 0}, {M, 100, out(38, 0), 0},
                             {P, 100, AIR_OFF, 0}, {M, c.code, 0, 1}});
    EXPECT_EQ(queued_blocks(), want) << "M" << c.m;
  }
  // The begin marker marks the closer busy and the end marker clears it;
  // while busy the spindle may not start (298).
  reset_motion_queue();
  queue_m_class_block(CHUCK_CLAMP_CODE, MARKER_BEGIN, CLOSER_FLAG);
  execute_queue();
  EXPECT_EQ(chuck_closer_busy.load(), 1);
  // The begin marker sets the mode bit and the busy word together, and both stay set across the
  // queue reset and the refused spindle start until the end marker is carried out.
  EXPECT_EQ(block_mode_bits, BLOCK_MODE_CHUCK_WAIT);
  clear_motion_block(motion_queue_write_index.load());
  queue_mcode_block(OUTPUT_DRIVE_SPINDLE_FORWARD, 1);
  execute_queue();
  EXPECT_TRUE(alarm_posted(ALARM_ATC_DOUBLE_ARM_POSITION));
  queue_m_class_block(CHUCK_CLAMP_CODE, MARKER_END, CLOSER_FLAG);
  execute_queue();
  EXPECT_EQ(chuck_closer_busy.load(), 0);
  EXPECT_EQ(block_mode_bits, 0);
}

TEST_F(LatheChuck, SubSpindleChuckM110AndM111) {
  lathe_device_driver d;
  set_parameter_by_number(278, LCS3_SUBSPINDLE);
  for (int16_t setting : {0, 1}) {
    reset_motion_queue();
    set_setting(LSETTING_SS_CHUCK_CLAMPING, setting);
    write_output_relay_hw(LOUTPUT_SUB_SPINDLE_CHUCK, int16_t(1 - setting));
    dispatch_m_code(110);
    // The sub-spindle chuck uses output 39 and marker code 210, a hundred above the main chuck's
    // 110. Its dwell follows the new output level in the same way as M10.
    EXPECT_EQ(queued_blocks(), (std::vector<golden>{{M, 210, -1, 0}, {M, 100, out(39, setting), 0},
                                                    {P, 100, setting ? UNCLAMP_DELAY : CLAMP_DELAY, 0},
                                                    {M, 210, 0, 0}}));
    execute_queue();
    EXPECT_EQ(sub_spindle_chuck_clamped(), -1);
    // M111: one block whose run time opens the chuck; the dwell follows the setting.
    reset_motion_queue();
    dispatch_m_code(111);
    EXPECT_EQ(queued_blocks(), (std::vector<golden>{{M, 311, 0, 0}}));
    motion_queue_read_index.store(0);
    execute_queued_word();
    EXPECT_EQ(sub_spindle_chuck_clamped(), 0);
    // Opening writes the opposite of the setting, so setting 0 gives output 1 and the unclamp
    // delay, and setting 1 gives output 0 and the clamp delay. The main chuck's M11 waits the
    // unclamp delay in both cases.
    EXPECT_EQ(controller_mailbox.param[2], setting ? CLAMP_DELAY : UNCLAMP_DELAY);
    controller_mailbox.pending.store(0);
  }
}

TEST_F(LatheChuck, RunTimeUnclampRefusalsLeaveTheOutput) {
  lathe_device_driver d;
  set_setting(LSETTING_CHUCK_CLAMPING, 0);
  set_setting(LSETTING_SS_CHUCK_CLAMPING, 0);
  set_parameter_by_number(278, LCS3_SUBSPINDLE);
  struct row {
    const char* what;
    bool sub;
    int16_t rpm, on, door, turning;
    int16_t alarm;  // 0: the chuck opens
  };
  // The limit is 248 for both chucks, but the edge differs: the main chuck is refused at 248
  // itself, the sub-spindle chuck from 249. The commanded speed counts only while the spindle is
  // on, so 3000 with the spindle off opens the chuck. The door rule looks at the turning output
  // and applies at a speed of 0.
  const row rows[] = {
      {"main at the limit", false, 248, 1, 0, 0, LALARM_RPM_TOO_HIGH_TO_UNCLAMP},
      {"main below", false, 247, 1, 0, 0, 0},
      {"main fast but off", false, 3000, 0, 0, 0, 0},
      {"main door open, turning", false, 0, 0, 1, 1, LALARM_DOOR_OPEN_SPINDLE_TURNING},
      {"main door open, stopped", false, 0, 0, 1, 0, 0},
      {"sub at the limit", true, 248, 1, 0, 0, 0},
      {"sub above", true, 249, 1, 0, 0, LALARM_RPM_TOO_HIGH_TO_UNCLAMP},
      {"sub door open, turning", true, 0, 0, 1, 1, LALARM_DOOR_OPEN_SPINDLE_TURNING},
  };
  for (const row& c : rows) {
    alarm_count = 0;
    controller_mailbox.pending.store(0);
    write_output_relay_hw(LOUTPUT_MAIN_CHUCK, 0);
    write_output_relay_hw(LOUTPUT_SUB_SPINDLE_CHUCK, 0);
    d.set_input(INPUT_DOOR_SAFETY_SWITCH, c.door);
    if (c.sub) {
      sub_spindle_commanded_speed = c.rpm;
      sub_spindle_running_direction = c.on;
      // Turning is read from different places: bit 0x2 of the sub-spindle's output bits here, and
      // the forward output for the main spindle below.
      sub_spindle_output_bits.store(c.turning ? 0x2 : 0);
      execute_sub_spindle_chuck_unclamp();
    } else {
      commanded_spindle_speed = uint16_t(c.rpm);
      spindle_running_flag.store(c.on);
      write_output_relay_hw(OUTPUT_SPINDLE_FORWARD, c.turning);
      execute_chuck_unclamp();
    }
    const int16_t output = c.sub ? LOUTPUT_SUB_SPINDLE_CHUCK : LOUTPUT_MAIN_CHUCK;
    if (c.alarm != 0) {
      EXPECT_TRUE(alarm_posted(c.alarm)) << c.what;
      EXPECT_EQ(read_output(output), 0) << c.what;
    } else {
      EXPECT_EQ(alarm_count, 0) << c.what;
      EXPECT_EQ(read_output(output), 1) << c.what;
    }
    // Refused or carried out, the unclamp must leave no mode bit behind, since a bit left set
    // would keep the pedals from acting.
    EXPECT_EQ(block_mode_bits, 0) << c.what;
  }
}

TEST_F(LatheChuck, OpenChuckCheckAtCycleStart) {
  lathe_device_driver d;
  set_setting(LSETTING_CHUCK_CLAMPING, 0);
  write_output_relay_hw(LOUTPUT_MAIN_CHUCK, 1);  // open
  commanded_spindle_speed = 249;
  // With an open chuck and 249 rpm the start is still allowed, because the parameter bit is not
  // set yet. Three things must meet for the refusal: the bit, an open chuck and a speed above 248.
  EXPECT_EQ(check_chuck_open_at_cycle_start(), 0);  // CHUCK OPEN CSTART off
  set_parameter_by_number(278, LCS3_CHUCK_OPEN_CSTART);
  EXPECT_EQ(check_chuck_open_at_cycle_start(), -1);
  EXPECT_TRUE(alarm_posted(ALARM_TOOL_UNCLAMPED));
  alarm_count = 0;
  // At exactly 248 the open chuck is accepted, and at 249 a clamped chuck is too, so neither the
  // speed nor the chuck alone refuses the start.
  commanded_spindle_speed = 248;
  EXPECT_EQ(check_chuck_open_at_cycle_start(), 0);
  commanded_spindle_speed = 249;
  write_output_relay_hw(LOUTPUT_MAIN_CHUCK, 0);
  EXPECT_EQ(check_chuck_open_at_cycle_start(), 0);
  EXPECT_EQ(alarm_count, 0);
}

TEST_F(LatheChuck, ResetReSendsTheWorkHoldingOutputsFromTheImage) {
  lathe_device_driver d;
  set_parameter_by_number(278, LCS3_SUBSPINDLE);
  write_output_relay_hw(LOUTPUT_MAIN_CHUCK, 1);
  write_output_relay_hw(40, 1);
  struct row { int32_t steady; std::vector<int16_t> sent; };
  // A steady rest output is sent when it lies in 32..55, so 31 and 56 leave the two chucks by
  // themselves. For the values tried the calls come in rising output order: 32 is sent between 14
  // and 39, and 40 after them.
  for (const row& c : {row{31, {14, 39}}, row{56, {14, 39}}, row{40, {14, 39, 40}}, row{32, {14, 32, 39}}}) {
    set_parameter_by_number(LPAR_STDY_REST_OUT_RELAY, c.steady);
    d.hook_calls.clear();
    refresh_work_holding_outputs();
    std::vector<int16_t> sent;
    for (const auto& h : d.hook_calls) sent.push_back(h.output);
    EXPECT_EQ(sent, c.sent) << "parameter 692 = " << c.steady;
    // The first call is output 14 with the state written before the reset, so re-sending repeats
    // the state and does not switch the chuck.
    EXPECT_EQ(d.hook_calls[0].on, 1);
  }
  // A vertical turning centre has no sub-spindle chuck output to re-send.
  set_parameter_by_number(315, LCS4_VERT_TURNING_CENTER);
  set_parameter_by_number(LPAR_STDY_REST_OUT_RELAY, 0);
  d.hook_calls.clear();
  refresh_work_holding_outputs();
  ASSERT_EQ(d.hook_calls.size(), 1u);
  EXPECT_EQ(read_output(LOUTPUT_MAIN_CHUCK), 1);
}

TEST_F(LatheChuck, TWordToolAndOffsetNumbers) {
  struct row { int32_t t; int16_t tool, offset; };
  // Below 100 the number serves as both tool and offset; from 100 on it splits, so 312 is tool 3
  // with offset 12. Offsets end at 50: 151 gives 51 and is refused with -308. Tools may be 99 but
  // not 101, so 10100 gives -328. A refusal is a negative number, and the tool and the offset are
  // judged separately.
  for (const row& c : {row{99, 99, -308}, row{100, 1, 0}, row{303, 3, 3}, row{10100, -328, 0}, row{150, 1, 50},
                       row{151, 1, -308}, row{312, 3, 12}, row{-1, -328, -308}, row{0, 0, 0}, row{50, 50, 50}}) {
    EXPECT_EQ(tool_from_t_word(c.t), c.tool) << "T" << c.t;
    EXPECT_EQ(offset_from_t_word(c.t), c.offset) << "T" << c.t;
  }
}

// --- pedals ---

struct LathePedals : LatheChuck {
  // The begin markers of work-holding sequences queued so far.
  static int16_t sequences() {
    int16_t n = 0;
    // Only blocks with value -1 are counted, so the end marker with the same code and value 0 does
    // not make one sequence look like two.
    for (const golden& g : queued_blocks())
      if (g.letter == M && (g.code == 110 || g.code == 111 || g.code == 210 || g.code == 211) && g.value == -1) ++n;
    return n;
  }
};

TEST_F(LathePedals, AHeldPedalTogglesOncePerPress) {
  lathe_device_driver d;
  set_setting(LSETTING_CHUCK_CLAMPING, 0);
  write_output_relay_hw(LOUTPUT_MAIN_CHUCK, 0);  // clamped
  // The pedal inputs are active low: 0 is pressed and 1 is released.
  d.set_input(LINPUT_CHUCK_PEDAL, 0);
  d.tick(run_chuck_pedal, 30);
  EXPECT_EQ(sequences(), 1);
  EXPECT_EQ(queued_blocks()[0], (golden{M, 111, -1, 0}));  // clamped: the press unclamps
  // The mode bit is set at the press and not at the first block. It stays until the end marker
  // runs, and so covers the time in which the sequence is still waiting in the queue.
  EXPECT_EQ(block_mode_bits, BLOCK_MODE_SUB_CHUCK_WAIT);
  execute_queue();
  EXPECT_EQ(read_output(LOUTPUT_MAIN_CHUCK), 1);
  EXPECT_EQ(block_mode_bits, 0);
  const int16_t written = motion_queue_write_index.load();
  d.tick(run_chuck_pedal, 5);  // still held: nothing more
  // Nothing stands in the way of a new sequence now, so it is the latch that keeps the held pedal
  // from toggling the chuck back.
  EXPECT_EQ(motion_queue_write_index.load(), written);
  // The next press (the queue was reset by the press, not in a cycle) clamps.
  d.set_input(LINPUT_CHUCK_PEDAL, 1);
  // The pedal must be read released before it can act again; the two passes let the latch clear.
  d.tick(run_chuck_pedal, 2);
  d.set_input(LINPUT_CHUCK_PEDAL, 0);
  d.tick(run_chuck_pedal, 2);
  EXPECT_EQ(sequences(), 1);
  EXPECT_EQ(queued_blocks()[0], (golden{M, 110, -1, 0}));
  execute_queue();
  EXPECT_EQ(chuck_clamped(), -1);
}

TEST_F(LathePedals, RefusalsAndMessages) {
  lathe_device_driver d;
  set_setting(LSETTING_CHUCK_CLAMPING, 0);
  d.set_input(LINPUT_CHUCK_PEDAL, 0);
  struct row {
    const char* what;
    std::function<void()> arrange;
    const char* message;  // nullptr: none
  };
  // The pedal is held down through all the rows. The device operation, the door hold and the speed
  // refuse without a message, the others name their reason. The speed is judged by its size, so
  // -249 is too fast although it is negative.
  const row rows[] = {
      {"device operation", [] { block_mode_bits = BLOCK_MODE_CHUCK_WAIT; }, nullptr},
      {"door hold", [] { door_hold_active = -1; }, nullptr},
      {"lock-out", [] { set_setting(LSETTING_FOOT_PEDAL_LOCK_OUT, 1); }, "FUNCTION LOCKED"},
      {"EDIT", [] { operating_mode = MODE_EDIT; }, "WRONG MODE"},
      {"LIST", [] { operating_mode = MODE_LIST_PROG; }, "WRONG MODE"},
      {"too fast", [] { lathe_device_driver::set_spindle_speed(-249); }, nullptr},
  };
  for (const row& c : rows) {
    reset_motion_queue();
    block_mode_bits = 0;
    door_hold_active = 0;
    set_setting(LSETTING_FOOT_PEDAL_LOCK_OUT, 0);
    operating_mode = MODE_JOG;
    lathe_device_driver::set_spindle_speed(0);
    chuck_pedal_latch = 0;
    show_message("", 0);
    c.arrange();
    d.tick(run_chuck_pedal, 3);
    EXPECT_EQ(sequences(), 0) << c.what;
    // A refused press must not set the latch. The pedal still held can then act as soon as the
    // reason has gone, as the end of this test shows.
    EXPECT_EQ(chuck_pedal_latch, 0) << c.what;
    EXPECT_EQ(std::string(message_line_text), c.message ? c.message : "") << c.what;
  }
  // At the unclamp limit itself the pedal acts.
  reset_motion_queue();
  block_mode_bits = 0;
  door_hold_active = 0;
  operating_mode = MODE_JOG;
  lathe_device_driver::set_spindle_speed(248);
  d.tick(run_chuck_pedal, 1);
  EXPECT_EQ(sequences(), 1);
}

TEST_F(LathePedals, AtAProgramStopOnlyTheOtherPedalsTakeAnyPositiveState) {
  lathe_device_driver d;
  set_parameter_by_number(278, LCS3_SUBSPINDLE);
  set_parameter_by_number(LPAR_STDY_REST_OUT_RELAY, 40);
  // The parameter is one less than the input number, so 5 stands for input 6, which the pedal
  // table below uses.
  set_parameter_by_number(LPAR_STDY_REST_INP_RELAY, 5);  // input 6
  cycle_running = 1;
  machine_ready.store(1);
  struct row { int16_t state; bool main, others; };
  // At a program stop the main chuck's pedal acts in state 1, while the sub-spindle and steady
  // rest pedals act in states 1 and 2. In state 0 none of them does, because the machine is busy
  // and not stopped.
  for (const row& c : {row{1, true, true}, row{2, false, true}, row{0, false, false}}) {
    for (int16_t pedal : {0, 1, 2}) {
      reset_motion_queue();
      block_mode_bits = 0;
      chuck_pedal_latch = sub_spindle_pedal_latch = steady_rest_pedal_latch = 0;
      controller_mailbox.pending.store(1);  // the machine is busy
      execution_state.store(c.state);
      sync_marker_wait.store(SYNC_WAIT_FOR_STOP);
      const int16_t input = pedal == 0 ? LINPUT_CHUCK_PEDAL : pedal == 1 ? LINPUT_SUB_CHUCK_PEDAL : 6;
      d.set_input(input, 0);
      d.tick([] {
        // Pending is set again inside the pass so that the machine reads busy at the moment the
        // pedals are polled.
        controller_mailbox.pending.store(1);
        run_chuck_pedal();
        run_sub_spindle_chuck_pedal();
        run_steady_rest_pedal();
      }, 1);
      d.set_input(input, 1);
      const bool acts = pedal == 0 ? c.main : c.others;
      EXPECT_EQ(sequences(), acts ? 1 : 0) << "state " << c.state << " pedal " << pedal;
      if (acts) {
        // The execution state is kept for the end marker and restored by it.
        EXPECT_EQ(saved_execution_state, c.state);
        // The state is moved out to saved_execution_state and 0 is put in its place while the
        // sequence runs. The two chuck pedals also raise manual_function_active, which the steady
        // rest pedal leaves at 0.
        EXPECT_EQ(execution_state.load(), 0);
        EXPECT_EQ(manual_function_active, pedal == 2 ? 0 : -1) << "pedal " << pedal;
        execute_queue();
        EXPECT_EQ(execution_state.load(), c.state);
        EXPECT_EQ(saved_execution_state, 0);
        EXPECT_EQ(manual_function_active, 0);
      }
    }
  }
  controller_mailbox.pending.store(0);
}

TEST_F(LathePedals, SteadyRestPedalInputAndOutput) {
  lathe_device_driver d;
  set_parameter_by_number(LPAR_STDY_REST_OUT_RELAY, 41);
  struct row { int32_t p693; int16_t input; };  // input: first bank 1..32, 33.. the second bank
  // The input is the parameter plus 1. The rows take both sides of the bank border, 31 giving
  // input 32 and 32 giving input 33, and the last input, 63 giving 64.
  for (const row& c : {row{31, 32}, row{32, 33}, row{1, 2}, row{63, 64}}) {
    set_parameter_by_number(LPAR_STDY_REST_INP_RELAY, c.p693);
    // The first press switches output 41 on and the second switches it off. The sequence has no
    // dwell, and its markers have code 110 in both directions.
    for (int16_t on : {1, 0}) {
      reset_motion_queue();
      block_mode_bits = 0;
      steady_rest_pedal_latch = 0;
      d.set_input(c.input, 0);
      d.tick(run_steady_rest_pedal, 1);
      d.set_input(c.input, 1);
      d.tick(run_steady_rest_pedal, 1);
      EXPECT_EQ(queued_blocks(), (std::vector<golden>{{M, 110, -1, 0}, {M, 100, out(41, on), 0}, {M, 110, 0, 0}}))
          << "parameter 693 = " << c.p693;
      execute_queue();
      EXPECT_EQ(read_output(41), on);
      EXPECT_EQ(steady_rest_is_off(), on ? 0 : 1);
    }
  }
  // 0 disables the pedal; a number beyond the second bank names no input.
  for (int32_t p693 : {0, 64, -3}) {
    set_parameter_by_number(LPAR_STDY_REST_INP_RELAY, p693);
    reset_motion_queue();
    d.tick(run_steady_rest_pedal, 2);
    EXPECT_EQ(motion_queue_write_index.load(), 0) << p693;
  }
  // An output outside 32..55 tests no bit: the steady rest reads off.
  write_output_relay_hw(31, 1);
  write_output_relay_hw(56, 1);
  for (int32_t p692 : {31, 56, 0}) {
    set_parameter_by_number(LPAR_STDY_REST_OUT_RELAY, p692);
    EXPECT_EQ(steady_rest_is_off(), 1) << p692;
  }
}

// --- the chuck closer ---

struct LatheCloser : LathePedals {
  // Closer type 1 sends the pedal through the closer sequence in place of the plain one. With
  // setting 1 an output of 1 is clamped and 0 is open throughout these tests.
  void SetUp() override {
    LathePedals::SetUp();
    set_parameter_by_number(LPAR_CHUCK_CLOSER_TYPE, 1);
    set_setting(LSETTING_CHUCK_CLAMPING, 1);
  }
  // One lathe tick: the pedal, then the closer step, then the executor on whatever the pedal queued.
  static void tick() {
    // The order matters for the tick counts below. A toggle queued by the pedal is executed at the
    // end of the same tick, so the closer takes its first step on the tick after.
    run_chuck_pedal();
    step_chuck_closer();
    execute_queue();
  }
};

TEST_F(LatheCloser, AShortPressTogglesThroughTheCloserSequence) {
  lathe_device_driver d;
  write_output_relay_hw(LOUTPUT_MAIN_CHUCK, 1);  // clamped
  d.set_input(LINPUT_CHUCK_PEDAL, 0);
  // 249 ticks is the longest press that still counts as short; one more reaches the hold that
  // adjusts the pressure.
  d.tick(tick, 249);  // pressed on pass 1, read released on pass 250: 249 ticks
  d.set_input(LINPUT_CHUCK_PEDAL, 1);
  d.tick(tick, 40);
  EXPECT_EQ(d.changed_at(LOUTPUT_BAR_FEEDER_PUSH, 1, 0) > 0, true);
  const int32_t opened = d.changed_at(LOUTPUT_MAIN_CHUCK, 0);
  const int32_t air_on = d.changed_at(LOUTPUT_BAR_FEEDER_PUSH, 1);
  const int32_t air_off = d.changed_at(LOUTPUT_BAR_FEEDER_PUSH, 0);
  // The chuck must not move while the pedal is down, because until the release it is not known
  // whether this is a toggle or a hold.
  ASSERT_GT(opened, 249);
  // The dwells count their parameters in calls: AIR ON + 2 calls to the air, CLOSER + 2 with it.
  EXPECT_EQ(air_on - opened, AIR_ON + 2);
  EXPECT_EQ(air_off - air_on, CLOSER + 2);
  EXPECT_EQ(chuck_clamped(), 0);
  // The chuck is open already, but the closer stays busy until the AIR OFF dwell of 100 has run
  // out, which the 40 ticks above do not cover.
  EXPECT_EQ(chuck_closer_busy.load(), 1);
  d.tick(tick, AIR_OFF + 5);
  EXPECT_EQ(chuck_closer_busy.load(), 0);
  EXPECT_EQ(closer_requested, 0);
  EXPECT_EQ(block_mode_bits, 0);
  EXPECT_EQ(closer_step.load(), 0);
  // The next press toggles again.
  d.set_input(LINPUT_CHUCK_PEDAL, 0);
  d.tick(tick, 3);
  d.set_input(LINPUT_CHUCK_PEDAL, 1);
  d.tick(tick, AIR_ON + CLOSER + AIR_OFF + 20);
  EXPECT_EQ(chuck_clamped(), -1);
  EXPECT_EQ(closer_requested, 0);
}

TEST_F(LatheCloser, AnOddNumberOfExtraPressesReversesTheToggle) {
  lathe_device_driver d;
  // The longer AIR ON dwell keeps the closer in its first wait while further presses arrive. At 5
  // ticks for a press and its release, they all fall inside 40 ticks.
  set_parameter_by_number(LPAR_CHUCK_AIR_ON_DELAY, 40);
  write_output_relay_hw(LOUTPUT_MAIN_CHUCK, 1);
  for (int presses : {1, 2}) {
    // The first press of a round starts the toggle and the rest are extras, so with the press
    // after this loop the number of extras equals presses: one in the first round, two in the
    // second.
    for (int i = 0; i < presses; ++i) {
      d.set_input(LINPUT_CHUCK_PEDAL, 0);
      d.tick(tick, 2);
      d.set_input(LINPUT_CHUCK_PEDAL, 1);
      d.tick(tick, 3);
    }
    // while the closer dwells after its first switch, one more short press
    d.set_input(LINPUT_CHUCK_PEDAL, 0);
    d.tick(tick, 2);
    d.set_input(LINPUT_CHUCK_PEDAL, 1);
    d.tick(tick, 200);
    EXPECT_EQ(closer_requested, 0);
  }
  // First round: toggle to open, one extra press back to clamped. Second
  // round: a toggle to open and two extra presses (even): ends open.
  EXPECT_EQ(chuck_clamped(), 0);
}

TEST_F(LatheCloser, AHeldPressAdjustsThePressureUntilReleased) {
  lathe_device_driver d;
  write_output_relay_hw(LOUTPUT_MAIN_CHUCK, 1);
  // Pressed on pass 1; the hold is reached 250 ticks later.
  d.set_input(LINPUT_CHUCK_PEDAL, 0);
  // After 250 ticks the hold is one tick short and the push output is still off; it comes on at
  // tick 251, which is 250 after the press was read on tick 1.
  d.tick(tick, 250);
  EXPECT_EQ(read_output(LOUTPUT_BAR_FEEDER_PUSH), 0);
  d.tick(tick, 1);
  EXPECT_EQ(read_output(LOUTPUT_BAR_FEEDER_PUSH), 1);
  EXPECT_EQ(d.changed_at(LOUTPUT_BAR_FEEDER_PUSH, 1), 251);
  EXPECT_EQ(std::string(message_line_text), CHUCK_PRESSURE_ADJUST_TEXT);
  EXPECT_EQ(block_mode_bits, BLOCK_MODE_CHUCK_WAIT);
  d.tick(tick, 100);
  EXPECT_EQ(read_output(LOUTPUT_BAR_FEEDER_PUSH), 1);
  d.set_input(LINPUT_CHUCK_PEDAL, 1);
  d.tick(tick, 1);
  EXPECT_EQ(read_output(LOUTPUT_BAR_FEEDER_PUSH), 0);
  // The operation ends AIR OFF / 20 ticks after the release.
  d.tick(tick, AIR_OFF / 20 - 1);
  EXPECT_EQ(block_mode_bits, BLOCK_MODE_CHUCK_WAIT);
  d.tick(tick, 1);
  EXPECT_EQ(block_mode_bits, 0);
  EXPECT_EQ(std::string(message_line_text), "");
  EXPECT_EQ(motion_queue_write_index.load(), 0);  // no toggle was queued
  EXPECT_EQ(chuck_clamped(), -1);
}

TEST_F(LatheCloser, AHeldPressWithTheSpindleTurningIsRefused) {
  lathe_device_driver d;
  d.set_input(LINPUT_CHUCK_PEDAL, 0);
  // The press is taken with the spindle at rest, and the spindle starts turning while the pedal is
  // down. The speed is therefore judged again when the hold is reached, after 5 + 250 ticks at the
  // latest.
  d.tick(tick, 5);
  lathe_device_driver::set_spindle_speed(100);
  d.tick(tick, 250);
  EXPECT_EQ(std::string(message_line_text), "SPINDLE IN USE");
  EXPECT_EQ(read_output(LOUTPUT_BAR_FEEDER_PUSH), 0);
  d.set_input(LINPUT_CHUCK_PEDAL, 1);
  // The release takes the message away, and the push output has not been switched at any time.
  d.tick(tick, 1);
  EXPECT_EQ(std::string(message_line_text), "");
  lathe_device_driver::set_spindle_speed(0);
}

TEST_F(LatheCloser, ToggleBlockWaitsForAStoppedSpindleAndOutputsOffClearTheSequence) {
  lathe_device_driver d;
  queue_chuck_closer_toggle(0);
  // The toggle is one block that carries the wanted output level in its value and the closer flag
  // in its last field. The switching itself is left to the step routine.
  EXPECT_EQ(queued_blocks(), (std::vector<golden>{{M, 410, 0, 1}}));  // setting 92 = 1: open is 0
  lathe_device_driver::set_spindle_speed(50);
  execute_queue();
  // Executing the block while the spindle turns leaves the closer at step 0. With the spindle
  // stopped the same kind of block sets step 1 and the target, and posts a command to the
  // controller.
  EXPECT_EQ(closer_step.load(), 0);
  lathe_device_driver::set_spindle_speed(0);
  reset_motion_queue();
  queue_chuck_closer_toggle(1);
  execute_queue();
  EXPECT_EQ(closer_step.load(), 1);
  EXPECT_EQ(closer_target.load(), 1);
  EXPECT_EQ(controller_mailbox.command, 117);
  // These 8 calls take the closer through the chuck switch and the AIR ON dwell of 4 + 2 calls, so
  // the sequence is stopped in the middle, with the push output on.
  for (int i = 0; i < AIR_ON + 4; ++i) step_chuck_closer();
  EXPECT_EQ(read_output(LOUTPUT_BAR_FEEDER_PUSH), 1);
  stop_machine_outputs(0);
  EXPECT_EQ(read_output(LOUTPUT_BAR_FEEDER_PUSH), 0);
  // Switching the output off would not be enough, because a closer left at its step would go on
  // with the sequence. Twenty further calls show that the step was cleared as well.
  for (int i = 0; i < 20; ++i) step_chuck_closer();
  EXPECT_EQ(read_output(LOUTPUT_BAR_FEEDER_PUSH), 0);
  EXPECT_EQ(closer_step.load(), 0);
}

}  // namespace
