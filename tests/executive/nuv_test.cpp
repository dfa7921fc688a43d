// The minimum-oil unit: the M-code blocks and their scaling in both units,
// the pulse timings of single and periodic squirts and of the purge, the
// overrides and the setup page keys, the repeated-command rule, the restart
// record, and the pump pulses through the periodic service.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "emulator/tick_count.h"
#include "exec_core_fixture.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/nuv.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/periodic_service.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "interpreter/block_parser.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/motion_queue.h"
#include "machine_fixture.h"
#include "screen/status_bar.h"

namespace {

struct squirt {
  int32_t on_at, off_at;  // service calls
};

struct Nuv : machine_test {
  int16_t queued = 0;  // motion queue records already handed to execute
  void SetUp() override {
    machine_test::SetUp();
    exec_core_test::install_english();
    parameter(PAR_NUV_TYPE, 2);  // pump on output 36
    current_display = 0;
    message_line_text[0] = 0;
  }
  static void metric(bool on) { exec_core_test::setting(SETTING_DIMENSIONING, on ? 1 : 0); }
  // The block's words: letter and internal value pairs.
  static void block(std::initializer_list<std::pair<char, int32_t>> words) {
    std::memset(block_word_counts, 0, sizeof block_word_counts);
    for (auto [letter, value] : words) {
      block_word_counts[letter_slot(letter)] = 1;
      block_word_values[letter_slot(letter)] = value;
    }
  }
  int16_t written() const { return motion_queue_write_index.load(); }
  // Hands the records queued since the last call to the executor's NUV step.
  void execute_queued() {
    for (; queued < written(); ++queued) {
      const motion_block_rec& r = motion_queue[queued];
      execute_nuv_block(r.value, r.radius, r.centre_i, int16_t(r.length_2), r.code);
      step_nuv_sequencer();  // the sequencer takes one command per call
    }
  }
  // Runs the service n times and returns the squirts it gave (pump on, pump off).
  static std::vector<squirt> run(int32_t n) {
    std::vector<squirt> out;
    int16_t was = read_output(OUTPUT_NUV_PUMP);
    for (int32_t i = 0; i < n; ++i) {
      run_nuv_service();
      const int16_t now = read_output(OUTPUT_NUV_PUMP);
      if (now && !was) out.push_back({i, -1});
      if (!now && was && !out.empty()) out.back().off_at = i;
      was = now;
    }
    return out;
  }
  static std::string message() { return message_line_text; }
};

TEST_F(Nuv, M101GivesTheCannedSquirtTimeInBothUnits) {
  struct {
    bool metric;
    int32_t i;  // I in internal units (0.001 mm, 0.0001 in)
    int32_t ms;
  } rows[] = {
      {true, 200, 200},  // I0.2 mm
      {false, 2000, 200},  // I0.2 in
      {true, 10, 50},      // I0.01: clamped up
      {false, 100, 50},
      {true, 900, 500},    // clamped down
  };
  for (const auto& row : rows) {
    SetUp();
    queued = 0;
    metric(row.metric);
    block({{'I', row.i}});
    handle_nuv_mcode(101);
    ASSERT_EQ(written(), 2) << row.i;
    EXPECT_EQ(motion_queue[0].length_2, NUV_CYCLE_ON);
    EXPECT_EQ(motion_queue[1].length_2, NUV_CYCLE_TIME);
    EXPECT_EQ(motion_queue[1].value, row.ms);
    EXPECT_EQ(motion_queue[1].code, 101);
    execute_queued();
    EXPECT_EQ(nuv_canned_squirt_ms, row.ms);
    // A canned cycle's squirt then lasts that long.
    send_nuv_cycle_command();
    execute_queued();
    const auto squirts = run(2000);
    ASSERT_EQ(squirts.size(), 1u) << row.i;
    EXPECT_EQ(squirts[0].off_at - squirts[0].on_at, row.ms) << row.i;
  }
}

TEST_F(Nuv, M102SquirtsPeriodically) {
  struct {
    int32_t i, j, k;
    int32_t on, off;  // ms
    size_t squirts;   // in 5 s
  } rows[] = {
      {100, 1000, 0, 100, 900, 5},   // I0.1 J1.0 K0: endless
      {100, 100, 0, 100, 1000, 5},   // J equal to I: 1000 ms off
      {100, 150, 0, 100, 100, 25},   // at least 100 ms off
      {200, 1000, 3, 200, 800, 3},   // K3: three squirts
      {0, 0, 0, 80, 420, 10},        // the setup page's times
  };
  for (const auto& row : rows) {
    SetUp();
    queued = 0;
    metric(true);
    nuv_squirt_ms = 80;
    nuv_squirt_period_ms = 500;
    block({{'I', row.i}, {'J', row.j}, {'K', row.k}});
    handle_nuv_mcode(102);
    ASSERT_EQ(written(), 1);
    execute_queued();
    const auto s = run(5000);
    ASSERT_EQ(s.size(), row.squirts) << row.i << " " << row.j;
    EXPECT_EQ(s[0].off_at - s[0].on_at, row.on) << row.j;
    EXPECT_EQ(s[1].on_at - s[0].off_at, row.off) << row.j;
    EXPECT_EQ(nuv_pump_state, row.k == 3 ? NUV_PUMP_STOPPED : NUV_PUMP_PERIODIC);
    if (row.k == 0) { EXPECT_EQ(nuv_squirts_left, nuv_endless_count); }
  }
}

TEST_F(Nuv, InchValuesOfM102AreTenthsOfAMillisecond) {
  metric(false);
  block({{'I', 1000}, {'J', 10000}});  // I0.1 J1.0 in inch
  handle_nuv_mcode(102);
  EXPECT_EQ(motion_queue[0].value, 100);
  EXPECT_EQ(motion_queue[0].radius, 1000);
}

TEST_F(Nuv, OverridesKeepM101ToM103FromTheProgram) {
  if constexpr (is_lathe) GTEST_SKIP() << "the LATHE queues these blocks through its own M-code dispatcher and builders (tests/lathe/command_blocks_test_lathe.cpp)";
  for (int16_t o : {0, 1, 2, 3}) {
    SetUp();
    block({{'I', 200}});
    nuv_override = o;
    const int16_t before = written();
    dispatch_m_code(101);
    EXPECT_EQ(written() - before, o == 0 ? 2 : 0) << "override " << o;
    EXPECT_EQ(nuv_action_pending(), o == 0 ? 0 : -1);
  }
  // A block queued before the override came is not executed with override 1.
  nuv_override = 1;
  execute_nuv_block(0, 0, 0, NUV_PERIODIC, 102);
  EXPECT_EQ(nuv_command, 0);
}

TEST_F(Nuv, NothingWithoutTheUnit) {
  parameter(PAR_NUV_TYPE, 5);
  dispatch_m_code(101);
  handle_nuv_mcode(102);
  EXPECT_EQ(written(), 0);
  handle_nuv_page_key(KFUN1);
  EXPECT_TRUE(run(500).empty());
}

TEST_F(Nuv, SetupPageKeys) {
  struct {
    int16_t override_mode;
    int16_t key;
    int16_t command;  // 0: refused
  } rows[] = {
      {0, KFUN1, NUV_ONE_SQUIRT}, {3, KFUN1, 0},          {0, KFUN2, NUV_PERIODIC}, {2, KFUN2, 0},
      {1, KFUN3, NUV_PURGE},      {2, KFUN3, 0},          {3, KFUN2, 0},           {2, KFUN1, NUV_ONE_SQUIRT},
  };
  for (const auto& row : rows) {
    SetUp();
    nuv_override = row.override_mode;
    nuv_override_seen = row.override_mode;
    handle_nuv_page_key(row.key);
    EXPECT_EQ(nuv_command, row.command) << row.override_mode << " " << row.key;
    EXPECT_EQ(message(), row.command ? "" : "NOT AVAILABLE") << row.override_mode << " " << row.key;
  }
  // With the pump not stopped any of the keys stops it.
  SetUp();
  handle_nuv_page_key(KFUN2);
  run(10);
  EXPECT_EQ(nuv_pump_state, NUV_PUMP_PERIODIC);
  handle_nuv_page_key(KFUN1);
  EXPECT_EQ(nuv_command, NUV_STOP);
  run(10);
  EXPECT_EQ(nuv_pump_state, NUV_PUMP_STOPPED);
  EXPECT_EQ(read_output(OUTPUT_NUV_PUMP), 0);
}

TEST_F(Nuv, ARepeatedCommandDoesNothingUnlessAResetReissuesIt) {
  metric(true);
  block({{'I', 100}, {'J', 1000}});
  handle_nuv_mcode(102);
  execute_queued();
  run(150);
  // The same command again, with another period, changes nothing.
  block({{'I', 100}, {'J', 500}});
  handle_nuv_mcode(102);
  execute_queued();
  EXPECT_EQ(nuv_off_time, 900);
  // M103 stops; a second M103 is not run again ...
  handle_nuv_mcode(103);
  execute_queued();
  EXPECT_EQ(nuv_pulse_mode, 0);
  nuv_pulse_mode = 2;  // the generator running regardless
  handle_nuv_mcode(103);
  execute_queued();
  EXPECT_EQ(nuv_pulse_mode, 2) << "a command equal to the last is not run";
  // ... but RESET's stop is, though stop was the last command.
  reset_nuv_state();
  run(1);
  EXPECT_EQ(nuv_pulse_mode, 0);
  EXPECT_EQ(nuv_pump_state, NUV_PUMP_STOPPED);
}

TEST_F(Nuv, EachCannedCycleGetsItsSquirt) {
  // The squirt of one hole has ended before the next hole asks for its own.
  block({});
  handle_nuv_mcode(101);
  execute_queued();
  nuv_canned_squirt_ms = 60;
  size_t total = 0;
  for (int hole = 0; hole < 3; ++hole) {
    send_nuv_cycle_command();
    execute_queued();
    total += run(300).size();
  }
  EXPECT_EQ(total, 3u);
}

TEST_F(Nuv, ResetTurnsOverride3IntoProgramControl) {
  nuv_override = 3;
  run(5);
  EXPECT_EQ(nuv_pump_state, NUV_PUMP_PERIODIC);
  reset_nuv_state();
  EXPECT_EQ(nuv_override, 0);
  run(1);
  EXPECT_EQ(nuv_pump_state, NUV_PUMP_STOPPED);
  // Not on the GRAPHICS display.
  nuv_override = 3;
  current_display = DISPLAY_GRAPHICS;
  reset_nuv_state();
  EXPECT_EQ(nuv_override, 3);
}

TEST_F(Nuv, PowerUpPurge) {
  parameter(PAR_NUV_POWERUP_PURGE, 2);
  parameter(PAR_NUV_PURGE_SIZE, 300);
  parameter(PAR_NUV_PURGE_OFF_TIME, 0);  // 100 ms
  start_nuv_powerup_purge();
  const auto s = run(3000);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].off_at - s[0].on_at, 300);
  EXPECT_EQ(s[1].on_at - s[0].off_at, 100);
  EXPECT_EQ(nuv_pump_state, NUV_PUMP_STOPPED);
  parameter(PAR_NUV_POWERUP_PURGE, 0);
  start_nuv_powerup_purge();
  EXPECT_EQ(nuv_command, 0);
}

TEST_F(Nuv, RestartScanRecordsAndReissues) {
  metric(true);
  restart_scan_flag = -2;
  block({{'I', 100}, {'J', 2000}, {'K', 0}});
  handle_nuv_mcode(102);
  EXPECT_EQ(written(), 0) << "the scan queues nothing";
  EXPECT_EQ(nuv_restart_record.kind, 2);
  restart_scan_flag = 0;
  queue_nuv_restart_state();
  ASSERT_EQ(written(), 1);
  EXPECT_EQ(motion_queue[0].length_2, NUV_PERIODIC);
  EXPECT_EQ(motion_queue[0].radius, 2000);
  // M103 in the scan clears the record: the restart stops the unit.
  restart_scan_flag = -2;
  handle_nuv_mcode(102);
  handle_nuv_mcode(103);
  EXPECT_EQ(nuv_restart_record.kind, 0);
  restart_scan_flag = 0;
  queue_nuv_restart_state();
  EXPECT_EQ(motion_queue[1].length_2, NUV_STOP);
  // An override decides by itself.
  nuv_override = 2;
  queue_nuv_restart_state();
  EXPECT_EQ(motion_queue[2].length_2, NUV_CYCLE_ON);
}

TEST_F(Nuv, SavedStateComesBack) {
  struct {
    int16_t override_mode;
    int16_t command;  // what ran before the save
    int16_t reason;
    int16_t restored;
  } rows[] = {
      {0, NUV_PERIODIC, 1, NUV_PERIODIC}, {0, NUV_CYCLE_ON, 2, NUV_CYCLE_ON}, {0, NUV_STOP, 3, NUV_STOP},
      {2, NUV_CYCLE_ENABLE, 1, NUV_CYCLE_ON}, {0, NUV_PERIODIC, 4, 0},
  };
  for (const auto& row : rows) {
    SetUp();
    nuv_override = nuv_override_seen = row.override_mode;
    nuv_command = row.command;
    run(5);
    save_nuv_state(row.reason);
    run(5);
    EXPECT_EQ(nuv_pump_state, NUV_PUMP_STOPPED);
    restore_nuv_state();
    EXPECT_EQ(nuv_command, row.restored) << row.command << " " << row.reason;
  }
}

TEST_F(Nuv, StatusInputAndRecord) {
  struct {
    int16_t type, input;  // second-bank input that reads low oil
  } rows[] = {{1, 6}, {2, 6}, {3, 19}, {4, 0}};
  for (const auto& row : rows) {
    SetUp();
    parameter(PAR_NUV_TYPE, row.type);
    EXPECT_EQ(read_nuv_input(), 0);
    if (row.input) input_word_2.fetch_or(1u << (31 - input_bit_map[row.input]));
    EXPECT_EQ(read_nuv_input(), row.input ? 1 : 0) << row.type;
  }
  SetUp();
  nuv_override = nuv_override_seen = 2;
  nuv_canned_squirt_ms = 120;
  handle_nuv_page_key(KFUN1);
  run(3);
  nuv_status_rec s{};
  get_nuv_status(&s);
  EXPECT_EQ(s.pump_on, 1);
  EXPECT_EQ(s.relay, 1);
  EXPECT_EQ(s.pulse_mode, 1);
  EXPECT_EQ(s.pump_state, NUV_PUMP_CYCLE);
  EXPECT_EQ(s.override_mode, 2);
  EXPECT_EQ(s.canned_squirt_ms, 120);
}

TEST_F(Nuv, PumpOutputOfTheUnitType) {
  for (int16_t type : {1, 2, 3, 4}) {
    SetUp();
    parameter(PAR_NUV_TYPE, type);
    handle_nuv_page_key(KFUN1);
    run(3);
    EXPECT_EQ(read_output(OUTPUT_AIR_BLAST), type == 1 ? 1 : 0) << type;
    EXPECT_EQ(read_output(OUTPUT_NUV_PUMP), type == 2 || type == 3 ? 1 : 0) << type;
    EXPECT_EQ(set_nuv_pump(2), 1);
  }
}

TEST_F(Nuv, PumpPulsesThroughThePeriodicService) {
  nuv_squirt_ms = 100;
  nuv_squirt_period_ms = 1000;
  // The alarms of a machine without servos are posted in the first passes (each posting stops the unit).
  for (int pass = 0; pass < 1000; ++pass) {
    tick_count.fetch_add(1);
    run_periodic_service();
  }
  const int16_t alarms = alarm_count;
  handle_nuv_page_key(KFUN2);
  int rising = 0, on_passes = 0;
  int16_t was = 0;
  for (int pass = 0; pass < 200; ++pass) {  // 200 ticks: 4 s
    tick_count.fetch_add(1);
    run_periodic_service();
    const int16_t now = read_output(OUTPUT_NUV_PUMP);
    rising += now && !was;
    on_passes += now;
    was = now;
  }
  ASSERT_EQ(alarm_count, alarms) << "no alarm stopped the unit meanwhile";
  EXPECT_EQ(rising, 4);
  EXPECT_EQ(on_passes, 4 * 5) << "100 ms on is 5 ticks";
}

TEST(InputLineInteger, DigitsOnly) {
  struct {
    const char* text;
    int32_t want;
  } rows[] = {{"12", 12}, {"0", 0}, {"1234567", 1234567}, {"12345678", -1}, {"", -1}, {"1.5", -1}, {"-3", -1}, {"4a", -1}};
  for (const auto& row : rows) {
    std::strcpy(input_line, row.text);
    input_line_length = int16_t(std::strlen(row.text));
    EXPECT_EQ(parse_input_line_integer(), row.want) << row.text;
  }
}

}  // namespace
