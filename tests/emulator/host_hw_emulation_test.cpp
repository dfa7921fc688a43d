#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <tuple>

#include "emulator/hw_emulation.h"
#include "emulator/platform/platform.h"
#include "emulator/tick_count.h"
#include "executive/machine_conditions.h"
#include "executive/controller_registers.h"
#include "executive/cycle_start.h"
#include "executive/machine_parameters.h"
#include "executive/machine_services.h"
#include "executive/io_numbers.h"
#ifndef ZELK_MILL
#include "lathe/control/run_time_blocks.h"
#endif

namespace {

struct HwEmulation : ::testing::Test {
  uint64_t now = 1000;
  void SetUp() override {
    controller_mailbox.pending.store(0);
    output_word.store(0);
    input_word.store(0);
    tool_in_spindle.store(0);
    simulated_bus_register.store(0);
    for (auto& z : axis_zeroed) z.store(0);
    init_hardware_emulation();
  }
  void pass(uint64_t step = 1) {
    now += step;
    hardware_emulation_pass(now);
  }
  void post(int16_t command, int32_t argument, int16_t tool = 0) {
    controller_mailbox.command = command;
    controller_mailbox.param[2] = argument;
    controller_mailbox.tool = tool;
    controller_mailbox.pending.store(1);
  }
};

TEST_F(HwEmulation, StartSetsTheFixedInputs) {
  EXPECT_EQ((input_word.load() & input_bit_tool_in_position) != 0, is_mill);  // the lathe's board leaves input 5
  EXPECT_TRUE(input_word.load() & input_bit_tool_changer_out);
  EXPECT_FALSE(input_word.load() & input_bit_tool_changer_in);
  pass();
  uint32_t held = input_bit_14 | input_bit_draw_bar_closed | input_bit_25 | input_bit_mcode_finish;
  EXPECT_EQ(input_word.load() & held, held);
  EXPECT_EQ(keypad_switch_word.load(), KEYPAD_MEMORY_LOCK | KEYPAD_HOME_SWITCH_OFF);
  EXPECT_EQ(read_dc_bus_voltage(), 300u);  // analog word 0 of a healthy bus
  EXPECT_EQ(axis_zeroed[4].load(), is_mill ? -1 : 0);  // the lathe zeroes an axis only by its home
}

TEST_F(HwEmulation, TheBusHoldsTheReadingTheStartUpChose) {
  pass();
  EXPECT_EQ(read_dc_bus_voltage(), 300u);
  set_par<PAR_MIN_BUSS_VOLTAGE>(250);
  set_simulated_bus_voltage();
  for (int i = 0; i < 20; ++i) pass();
  EXPECT_EQ(read_dc_bus_voltage(), 280u);  // 250 x 1.12, not the fixed healthy reading
  simulated_bus_register.store(0);
}

TEST_F(HwEmulation, ToolChangeTakesTwoSeconds) {
  post(controller_tool_change, 0, 7);
  pass();  // taken
  uint64_t taken = now;
  while (tool_in_spindle.load() == 0 && now < taken + 5000) pass();
  EXPECT_EQ(tool_in_spindle.load(), 7);
  EXPECT_EQ(now - taken, 2000u);  // not a millisecond earlier
  EXPECT_NE(controller_mailbox.pending.load(), 0);
  pass();
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
}

TEST_F(HwEmulation, OutputCommandsSetAndClearBits) {
  struct {
    int16_t command;
    int32_t argument;
    uint32_t expected;
  } rows[] = {
      {controller_output_on, 0x05010000, 1u << 5},
      {controller_output_off, 0x05000000, 0},
      {controller_output_on, 0x25010000, 1u << 5},  // only the low 5 bits of the number count
      {controller_output_on, 0x1F7F0000, (1u << 5) | (1u << 31)},
      {controller_output_off, 0x25000000, 1u << 31},
  };
  for (auto& r : rows) {
    post(r.command, r.argument);
    pass();
    pass();
    EXPECT_EQ(controller_mailbox.pending.load(), 0);
    EXPECT_EQ(output_word.load(), r.expected) << std::hex << r.argument;
  }
}

TEST_F(HwEmulation, DwellAndUnknownCommandsComplete) {
  post(controller_dwell, 0);
  pass();  // taken
  EXPECT_NE(controller_mailbox.pending.load(), 0);
  pass();  // completes on the pass after it was taken
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  post(controller_dwell, 100);
  pass();
  for (int i = 0; i < 99; ++i) pass();
  EXPECT_NE(controller_mailbox.pending.load(), 0);
  pass();
  pass();
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  post(7, 0);  // unknown code: done within two passes, nothing else changes
  pass();
  pass();
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  EXPECT_EQ(output_word.load(), 0u);
}

TEST_F(HwEmulation, EmergencyStopInputIsNeverForced) {
  input_word.fetch_or(input_bit_emergency_stop);
  for (int i = 0; i < 100; ++i) pass();
  EXPECT_TRUE(input_word.load() & input_bit_emergency_stop);
}

TEST_F(HwEmulation, OneTickPerTwentyMilliseconds) {
  int32_t start = tick_count.load();
  now = 0;
  next_tick_deadline = 0;
  for (int ms = 0; ms < 2000; ++ms) hardware_emulation_pass(uint64_t(ms));
  EXPECT_EQ(tick_count.load() - start, 100);
  // Late passes do not make up missed ticks.
  start = tick_count.load();
  hardware_emulation_pass(5000);
  hardware_emulation_pass(5001);
  EXPECT_EQ(tick_count.load() - start, 1);
}

}  // namespace

namespace {

// The emulation sleeps at rest only while nothing is posted or queued; a
// command taken and finished leaves it at rest again.
TEST_F(HwEmulation, AtRestOnlyWithNothingPosted) {
  pass();
  EXPECT_TRUE(hardware_emulation_at_rest());
  post(controller_tool_change, 0, 3);
  EXPECT_FALSE(hardware_emulation_at_rest());
  pass();
  EXPECT_FALSE(hardware_emulation_at_rest());
  pass(2000);
  pass();
  EXPECT_TRUE(hardware_emulation_at_rest());
}

// A sleeper on a word ends when another thread wakes it, long before its
// limit; a word that already moved on does not sleep at all.
TEST(SleepUntilWoken, WakeEndsTheSleepAndAChangedWordDoesNotSleep) {
  std::atomic<uint32_t> word{0};
  std::atomic<bool> woke{false};
  auto start = std::chrono::steady_clock::now();
  std::thread sleeper([&] {
    platform::sleep_until_woken(&word, 0, 60000);
    woke.store(true);
  });
  while (!woke.load()) {
    platform::wake_word(&word);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  sleeper.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  start = std::chrono::steady_clock::now();
  platform::sleep_until_woken(&word, word.load() + 1, 60000);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace

namespace {

// The emulated board's answers: each word the control reads, the value a
// healthy machine publishes, and the injection that changes it (the key
// script's `inject` command). Clearing the injection brings the healthy value back.
struct BoardAnswers : HwEmulation {
  void TearDown() override { clear_board_faults(); }
};

TEST_F(BoardAnswers, HealthyValuesAndTheirInjections) {
  struct row {
    const char* word;
    int32_t (*read)();
    int32_t healthy;
    const char* fault;
    int32_t index, value;
    int32_t injected;
  };
  const row rows[] = {
      {"axis_fault_words[Y]", [] { return int32_t(axis_fault_words[1].load()); }, 0, "axis-fault", 1, 9, 9},
      {"Y overheat bit (status word 1, bit 15)", [] { return int32_t(read_controller_status_bit(1, 15)); }, 1,
       "axis-fault", 1, 9, 0},
      {"axis_state_words[W]", [] { return int32_t(axis_state_words[8].load()); }, 0, "axis-state", 8, 20, 20},
      {"axis_load_readings[7]", [] { return axis_load_readings[7].load(); }, 0, "axis-load", 7, 4321, 4321},
      {"read_controller_load_word", [] { return int32_t(read_controller_load_word()); }, 0, "load-word", -1, -300, -300},
      {"hold_to_run_input", [] { return int32_t(hold_to_run_input.load()); }, 0, "hold-to-run", -1, 1, 1},
      {"X limit switch (status word 0, bit 13)", [] { return int32_t(read_controller_status_bit(0, 13)); }, 0,
       "limit-switch", 0, 1, 1},
      {"T limit switch (status word 4, bit 13)", [] { return int32_t(read_controller_status_bit(4, 13)); }, 0,
       "limit-switch", 9, 1, 1},
      {"controller_indexer_status in position", [] { return int32_t((controller_indexer_status.load() >> 22) & 1); },
       1, "indexer-fault", -1, 1, 0},
      {"keypad home switch released", [] { return int32_t((keypad_switch_word.load() & KEYPAD_HOME_SWITCH_OFF) != 0); },
       1, "home-switch", -1, 1, 0},
  };
  for (const row& r : rows) {
    clear_board_faults();
    pass();
    EXPECT_EQ(r.read(), r.healthy) << r.word << " healthy";
    ASSERT_TRUE(inject_board_fault(r.fault, r.index, r.value)) << r.fault;
    pass();
    EXPECT_EQ(r.read(), r.injected) << r.word << " injected";
  }
  EXPECT_EQ(controller_mailbox_pending_2.load(), 0);  // one command channel: never raised
  EXPECT_FALSE(inject_board_fault("axis-fault", 10, 1));
  EXPECT_FALSE(inject_board_fault("axis-load", 12, 1));
  EXPECT_FALSE(inject_board_fault("brake", -1, 1));
  EXPECT_FALSE(inject_board_fault("hold-to-run", 0, 1));  // takes no index
  EXPECT_FALSE(inject_board_fault("limit-switch", -1, 1));  // needs one
}

// Limit switches and overheat signals read healthy for either polarity the
// axis parameters give; the injected trip reads the other way.
TEST_F(BoardAnswers, SwitchesFollowTheParametersPolarity) {
  const int32_t saved = axis_switches(2);
  for (int32_t polarity : {0, int32_t(SW_INV_HOME_SW | SW_OVERHEAT_POLARITY)}) {
    set_axis_parameter(KIND_SWITCHES, 2, (saved & ~(SW_INV_HOME_SW | SW_OVERHEAT_POLARITY)) | polarity);
    load_emulated_board_setup();
    clear_board_faults();
    pass();
    const int16_t inverted = polarity ? 1 : 0;
    EXPECT_EQ(read_controller_status_bit(2, 13), inverted) << "untripped, polarity " << polarity;
    EXPECT_EQ(read_controller_status_bit(2, 15), 1 - inverted) << "no overheat, polarity " << polarity;
    ASSERT_TRUE(inject_board_fault("limit-switch", 2, 1));
    ASSERT_TRUE(inject_board_fault("axis-fault", 2, 3));
    pass();
    EXPECT_EQ(read_controller_status_bit(2, 13), 1 - inverted) << "tripped, polarity " << polarity;
    EXPECT_EQ(read_controller_status_bit(2, 15), inverted) << "overheat, polarity " << polarity;
  }
  set_axis_parameter(KIND_SWITCHES, 2, saved);
  load_emulated_board_setup();
}

// The board writes its words on every pass, whether or not anything was
// injected since: a word the control wrote over (a reset clears the load
// word and the indexer status, the lathe's tap and loader write axis
// states) reads the board's value again after the next pass, on the healthy
// machine, with faults injected, and with the second board fitted.
TEST_F(BoardAnswers, WordsTheControlWroteArePutBackAtTheNextPass) {
  struct row {
    const char* word;
    void (*write)();
    int32_t (*read)();
    int32_t healthy, injected;  // -1: as the setup gives it
    bool second_board = false;  // a word of the second board, written only while it is fitted
  };
  // The second board's word 3: T's limit switch, and on the lathe the
  // secondary spindle motor's overheat switch.
  static constexpr int16_t word_3_bits = int16_t(STATUS_LIMIT_SWITCH | (is_lathe ? STATUS_OVERHEAT : 0));
  const row rows[] = {
      {"axis_fault_words[Y]", [] { axis_fault_words[1].store(77); }, [] { return int32_t(axis_fault_words[1].load()); },
       0, 9},
      {"axis_fault_words[A]", [] { axis_fault_words[3].store(5); }, [] { return int32_t(axis_fault_words[3].load()); },
       0, 0},
      {"axis_state_words[Z]", [] { axis_state_words[2].store(33); }, [] { return int32_t(axis_state_words[2].load()); },
       0, 20},
      {"axis_load_readings[5]", [] { axis_load_readings[5].store(99); }, [] { return axis_load_readings[5].load(); }, 0,
       4321},
      {"controller_load_word", [] { controller_load_word.store(55); }, [] { return int32_t(controller_load_word.load()); },
       0, -300},
      {"hold_to_run_input", [] { hold_to_run_input.store(3); }, [] { return int32_t(hold_to_run_input.load()); }, 0, 1},
      {"X limit switch", [] { controller_status_words[0].fetch_xor(STATUS_LIMIT_SWITCH); },
       [] { return int32_t(read_controller_status_bit(0, 13)); }, 0, 1},
      {"Y overheat", [] { controller_status_words[1].fetch_xor(STATUS_OVERHEAT); },
       [] { return int32_t(read_controller_status_bit(1, 15)); }, 1, 0},
      {"T limit switch (word 4)", [] { controller_status_words[4].fetch_xor(STATUS_LIMIT_SWITCH); },
       [] { return int32_t(read_controller_status_bit(4, 13)); }, 0, 0},
      {"B overheat (word 4)", [] { controller_status_words[4].fetch_xor(STATUS_OVERHEAT); },
       [] { return int32_t(read_controller_status_bit(4, 15)); }, -1, -1},
      {"word 7 overheat", [] { controller_status_words[7].fetch_xor(STATUS_OVERHEAT); },
       [] { return int32_t(read_controller_status_bit(7, 15)); }, -1, -1},
      {"indexer in position", [] { controller_indexer_status.fetch_xor(CONTROLLER_INDEXER_IN_POSITION); },
       [] { return int32_t((controller_indexer_status.load() & CONTROLLER_INDEXER_IN_POSITION) != 0); }, 1, 0},
      {"second board: V overheat", [] { axis_status_words[7].fetch_xor(STATUS_OVERHEAT); },
       [] { return int32_t((axis_status_words[7].load() & STATUS_OVERHEAT) != 0); }, -1, -1, true},
      {"second board: U limit switch", [] { board2_axis_input_words[0].fetch_xor(STATUS_LIMIT_SWITCH); },
       [] { return int32_t((board2_axis_input_words[0].load() & STATUS_LIMIT_SWITCH) != 0); }, -1, -1, true},
      {"second board: word 3", [] { board2_axis_input_words[3].fetch_xor(word_3_bits); },
       [] { return int32_t(board2_axis_input_words[3].load() & word_3_bits); }, -1, -1, true},
  };
  for (int injected = 0; injected < 2; ++injected) {
    for (int board2 = 0; board2 < 2; ++board2) {
      clear_board_faults();
      ASSERT_TRUE(inject_board_fault("second-board", -1, board2));
      if (injected) {
        for (auto [fault, index, value] : {std::tuple{"axis-fault", 1, 9}, {"axis-state", 2, 20}, {"axis-load", 5, 4321},
                                           {"load-word", -1, -300}, {"hold-to-run", -1, 1}, {"limit-switch", 0, 1},
                                           {"indexer-fault", -1, 1}})
          ASSERT_TRUE(inject_board_fault(fault, index, value)) << fault;
      }
      pass();
      for (const row& r : rows) {
        if (r.second_board && !board2) continue;
        const std::string where = std::string(r.word) + (injected ? ", injected" : ", healthy") +
                                  (board2 ? ", second board" : "");
        const int32_t expected = injected ? r.injected : r.healthy;
        const int32_t before = r.read();
        if (expected >= 0) {
          EXPECT_EQ(before, expected) << where;
        }
        for (int k = 0; k < 20; ++k) pass();  // passes with nothing changed
        EXPECT_EQ(r.read(), before) << where;
        r.write();
        EXPECT_NE(r.read(), before) << where << ": the control's write";
        pass();
        EXPECT_EQ(r.read(), before) << where << ": put back";
      }
    }
  }
  ASSERT_TRUE(inject_board_fault("second-board", -1, 0));
}

// The indexer reports in position while A stands within a degree of an index.
TEST_F(BoardAnswers, IndexerInPositionOnAnIndex) {
  const int32_t spacing = par<PAR_A_INDEXER_INCREMENT>(), ratio = get_axis_parameter(KIND_RATIO, 3);
  set_par<PAR_A_INDEXER_INCREMENT>(45000);  // every 45 degrees
  set_axis_parameter(KIND_RATIO, 3, 2000);  // counts per degree
  load_emulated_board_setup();
  struct {
    int32_t counts;
    bool in_position;
  } rows[] = {{0, true}, {2000 * 45, true}, {2000 * 44 - 1, false}, {2000 * 44, true},
              {-2000 * 45 - 1000, true}, {2000 * 20, false}};
  for (auto& r : rows) {
    axis_position_regs[3][0].store(r.counts);
    pass();
    EXPECT_EQ((controller_indexer_status.load() & CONTROLLER_INDEXER_IN_POSITION) != 0, r.in_position) << r.counts;
  }
  set_par<PAR_A_INDEXER_INCREMENT>(spacing);
  set_axis_parameter(KIND_RATIO, 3, ratio);
  load_emulated_board_setup();
  axis_position_regs[3][0].store(0);
}

// A move command marks its axes moving until the mailbox is freed, and the
// board reports the block it executes.
TEST_F(BoardAnswers, MovesShowMotionAndTheBlockIdentity) {
  controller_mailbox.axis_kind[0] = 1;
  controller_mailbox.axis_value[0] = 500;
  controller_mailbox.memory_position = 1234;
  controller_mailbox.program_index = 7;
  post(controller_jog_home, 0);
  pass();  // taken and carried out
  EXPECT_EQ(axis_state_words[0].load(), 1);  // 'J'
  EXPECT_EQ(axis_state_words[1].load(), 0);
  EXPECT_EQ(controller_reported_position.load(), 1234);
  EXPECT_EQ(controller_reported_program.load(), 7);
  pass();  // freed
  EXPECT_EQ(controller_mailbox.pending.load(), 0);
  EXPECT_EQ(axis_state_words[0].load(), 0);
  controller_mailbox.axis_kind[0] = 0;
}

}  // namespace

#ifndef ZELK_MILL
// The spindle tap registers follow the emulated main spindle: 600 rpm on a
// 4096-count encoder is 819.2 counts a tick, a whole turn in five ticks,
// where the index latches the position within the turn; reverse counts
// down; a tap command gives the bottom; gear ratio and scale read healthy.
TEST_F(HwEmulation, SpindleTapRegistersFollowTheSpindle) {
  set_parameter_by_number(PAR_SPINDLE_STEPS_PER_REV, 4096);
  load_emulated_board_setup();
  spindle_tap_registers_rec& t = spindle_tap_registers;
  pass(20);
  EXPECT_EQ(t.gear_ratio[0].load(), 100);
  EXPECT_EQ(t.speed_scale[0].load(), 10000);
  EXPECT_EQ(t.delta_counts[0].load(), 0);  // no spindle command yet
  post(controller_spindle_speed, 600 << 16);
  pass();
  pass();
  post(controller_output_on, (OUTPUT_DRIVE_SPINDLE_FORWARD << 24) | (1 << 16));
  pass();
  pass();
  t.delta_counts[0].store(0);
  for (int i = 0; i < 4; ++i) pass(20);
  EXPECT_EQ(t.delta_counts[0].load(), 3276);  // 819.2 x 4, the fraction kept
  EXPECT_EQ(t.index_flag[0].load(), 0);
  pass(20);
  EXPECT_EQ(t.delta_counts[0].exchange(0), 4096);
  EXPECT_EQ(t.index_flag[0].load(), 1);
  EXPECT_EQ(t.latched_position[0].load(), 0);
  t.index_flag[0].store(0);
  pass(20);
  EXPECT_EQ(t.delta_counts[0].exchange(0), 819);
  // Reverse: the counts go down and the index passes again on the way back.
  post(controller_output_on, (OUTPUT_DRIVE_SPINDLE_FORWARD << 24));  // state 0: off
  pass();
  pass();
  post(controller_output_on, (OUTPUT_DRIVE_SPINDLE_REVERSE << 24) | (1 << 16));
  pass();
  pass();
  t.delta_counts[0].store(0);
  pass(20);
  EXPECT_EQ(t.delta_counts[0].load(), -819);
  EXPECT_EQ(t.index_flag[0].load(), 0);
  pass(20);
  EXPECT_EQ(t.index_flag[0].load(), 1);
  EXPECT_EQ(t.latched_position[0].load(), 4096 - 819);
  // A tap command carries its spindle counts: the tap's bottom.
  controller_block.t_value = 40960;
  post(17, 0);
  pass();
  pass();
  EXPECT_EQ(t.tap_bottom.load(), 40960);
}
#endif
