#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "emulator/host.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "executive/key_codes.h"
#include "executive/cycle_state.h"
#include "executive/mode_words.h"
#include "executive/spindle.h"
#include "interpreter/motion_queue.h"
#include "transfer/file_requests.h"

TEST(HostHooks, Arithmetic) {
  EXPECT_EQ(int_sqrt(99), 9);
  EXPECT_EQ(int_sqrt(-4), 0);
  EXPECT_EQ(mul_div(2000000000, 3, 4), 1500000000);
  EXPECT_EQ(mul_div(-2000000000, 2000000000, 2000000000), -2000000000);
  EXPECT_EQ(mul_div(5, 5, 0), 0);
}

TEST(HostHooks, FixedPointFormats) {
  char out[64];
  struct {
    int which;
    int32_t value;
    int16_t decimals;
    const char* expected;
  } rows[] = {
      {0, 12345, 2, "    123.45"},
      {0, -5, 0, "        -5"},
      {0, -2147483647 - 1, 0, "-2147483648"},  // longer than the field: written whole
      {1, 12345, 1, "        1.2"},
      {1, -2147483647 - 1, 4, "-214748.3648"},
      {2, 12345, 0, "    1.2345"},
      {3, -1500, 0, "    -1.500"},
  };
  for (auto& r : rows) {
    switch (r.which) {
      case 0: format_scaled_int(r.value, out, r.decimals); break;
      case 1: format_fixed4_w11(r.value, out, r.decimals); break;
      case 2: format_fixed4(r.value, out); break;
      case 3: format_fixed3(r.value, out); break;
    }
    EXPECT_EQ(std::string(out), r.expected) << r.which << " " << r.value;
  }
}

TEST(HostHooks, FixedResultsTheControlBranchesOn) {
  EXPECT_EQ(get_battery_status_hw(), 100);
  EXPECT_NE(get_gear_switch_a_hw(), get_gear_switch_b_hw());
  // The gear sensors follow the commanded gear: never both alike.
  for (int16_t gear : {0, 41, 42}) {
    gear_state = gear;
    EXPECT_NE(get_gear_high_hw(), get_gear_low_hw()) << gear;
    EXPECT_EQ(get_gear_low_hw(), gear == 41 ? 1 : 0);
  }
  gear_state = 0;
  EXPECT_EQ(std::string(get_hardware_revision_text()), "Rev. 2.00WIN  ");
  EXPECT_EQ(read_board_flag_hw(), 1);
  int32_t move[3] = {3000, 4000, 0};
  EXPECT_EQ(compute_move_length_hw(move, 3), 5000);
}

// The counter runs 1..10 and the call that finds it at 1 sleeps 2 ms.
TEST(HostHooks, ThrottleSleepsOnceInTenCalls) {
  throttle_counter = 2;
  for (int call = 0; call < 20; ++call) {
    const uint8_t before = throttle_counter;
    const auto t0 = std::chrono::steady_clock::now();
    throttle_cnc_loop();
    const auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_EQ(throttle_counter, before % 10 + 1) << call;
    if (before == 1) {
      EXPECT_GE(took, std::chrono::milliseconds(2)) << call;
    }
  }
}

// In a plain memory run a pass that committed a motion record keeps the owed
// sleep for the first pass that committed none; a DNC run, a device-file run and
// the GRAPHICS simulation sleep on the tenth call as before.
TEST(HostHooks, ThrottleDefersItsSleepWhileAPlainMemoryRunCommitsMoves) {
  struct {
    const char* what;
    int32_t mode;
    int16_t display;
    int16_t fnc;
    bool defers;
  } rows[] = {
      {"memory run", MODE_MEM, DISPLAY_PROGRAM, 0, true},
      {"DNC run", MODE_DNC, DISPLAY_PROGRAM, 0, false},
      {"device-file run", MODE_MEM, DISPLAY_PROGRAM, 1, false},
      {"GRAPHICS simulation", MODE_MEM, DISPLAY_GRAPHICS, 0, false},
  };
  const int32_t saved_mode = operating_mode;
  const int16_t saved_display = current_display;
  for (auto& r : rows) {
    operating_mode = r.mode;
    current_display = r.display;
    fnc_active = r.fnc;
    cycle_running = 1;
    throttle_sleep_owed = false;
    throttle_counter = 1;
    // Ten passes that each commit a record: the tenth owes a sleep.
    for (int call = 0; call < 10; ++call) {
      motion_queue_write_index.store(int16_t((motion_queue_write_index.load() + 1) % motion_queue_size));
      throttle_cnc_loop();
    }
    EXPECT_EQ(throttle_sleep_owed, r.defers) << r.what;
    // A pass that moved nothing takes the owed sleep.
    const auto t0 = std::chrono::steady_clock::now();
    throttle_cnc_loop();
    if (r.defers) {
      EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(2)) << r.what;
    }
    EXPECT_FALSE(throttle_sleep_owed) << r.what;
  }
  cycle_running = 0;
  fnc_active = 0;
  operating_mode = saved_mode;
  current_display = saved_display;
  motion_queue_write_index.store(0);
}

TEST(HostHooks, ThrottleClearsTheNoTickCounter) {
  no_tick_pass_count = 2999;
  throttle_cnc_loop();
  EXPECT_EQ(no_tick_pass_count, 0);
}

// When the program ends, a waiting loop's pause first ends its operation
// as RESET does (RESET posted, the abort word set); a send that waits on a
// silent peer and never looks at RESET still cannot hold up the exit: the
// CNC thread stops in the pause once the grace has passed.
TEST(HostHooks, WaitingLoopPauseEndsTheOperationThenStopsTheCncThread) {
  clear_key_queue();
  reset_abort_word.store(0);
  reset_exit_words();
  host_stopping.store(true);
  EXPECT_NO_THROW(wait_pause_hw());
  EXPECT_EQ(pop_key(), KRESET);
  EXPECT_EQ(reset_abort_word.load(), -1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(
      for (;;) wait_pause_hw(), cnc_thread_stop);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(exit_operation_grace_ms - 100));
  EXPECT_LT(waited, std::chrono::milliseconds(exit_operation_grace_ms + 3000));
  EXPECT_EQ(pop_key(), 0);  // RESET is posted once
  host_stopping.store(false);
  reset_exit_words();
  reset_abort_word.store(0);
  EXPECT_NO_THROW(wait_pause_hw());
}
