// The lathe's return of the main spindle to the direction of the last output
// block (CNC thread), run before a cycle starts or goes on from a feed hold,
// and of both spindles at the end of a door hold.
// The waits are busy waits on tick_count, which only the hardware-emulation
// thread advances: the CNC thread makes no other progress meanwhile. Nothing
// in battery-backed memory.
#include "executive/mode_words.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/alarm_numbers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/spindle.h"
#include "executive/startup.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/machine_control.h"
#include "lathe/control/program_run.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/control/spindle_io.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {

int32_t now_tick() { return tick_count.load(std::memory_order_relaxed); }

// A RESET the operator pressed ends a wait at once: a spindle that never
// comes up to speed cannot hold the control.
bool reset_pressed() { return reset_abort_word.load() != 0; }

// Waits until tick deadline, until done() holds or until RESET; true when
// done() ended it.
template <typename F>
bool wait_until(int32_t deadline, F done) {
  for (;;) {
    if (done()) return true;
    if (now_tick() - deadline >= 0 || reset_pressed()) return false;
    wait_pause_hw();
  }
}

int32_t ms_to_ticks(int32_t ms) { return int32_t(ticks_per_second) * ms / 1000; }

}  // namespace

void restore_spindle_state() {
  // A GRAPHICS run drives no spindle: the real one stays as it is.
  if (current_display == DISPLAY_GRAPHICS) return;
  const int16_t wanted = int16_t(spindle_output_bits.load(std::memory_order_relaxed) & 0x6);
  const int16_t actual = int16_t(main_spindle_output_bits());
  // Already right, a gear fault, or a restart scan that only prepares blocks:
  // only the interlock is brought up to date.
  if (wanted == actual || check_gear_for_spindle() != 0 || restart_mode != 0) {
    update_spindle_interlock();
    return;
  }
  const int16_t before = spindle_direction;
  if (wanted == 0x2) {
    write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
    write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 1);
    spindle_running_flag.store(1, std::memory_order_relaxed);
    spindle_direction = 1;
  } else if (wanted == 0x4) {
    write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
    write_output_relay_hw(OUTPUT_DRIVE_SPINDLE_REVERSE, 1);
    spindle_running_flag.store(-1, std::memory_order_relaxed);
    spindle_direction = -1;
  } else {
    switch_main_spindle_off();
  }
  update_spindle_interlock();
  // The spindle has at least MIN SPIN DELAY TIME to follow.
  const int32_t least = now_tick() + ms_to_ticks(par<PAR_MIN_SPIN_DELAY_TIME>());
  wait_until(least, [] { return false; });
  show_message(get_message_text(MESSAGE_PLEASE_WAIT), -1);
  // Then up to MAX SPIN DELAY TIME, twice it when the direction reverses.
  int32_t window = ms_to_ticks(par<PAR_MAX_SPIN_DELAY_TIME>());
  const int16_t turn = int16_t(before - spindle_direction);
  if (turn == 2 || turn == -2) window *= 2;
  const int32_t deadline = now_tick() + window;
  auto at_speed = [] { return read_input(INPUT_DRIVE_SPINDLE_AT_SPEED) == 0; };
  auto speed = [] { return int16_t(spindle_speed_word.load(std::memory_order_relaxed)); };
  if (wanted == 0x2) {
    wait_until(deadline, [&] { return at_speed() && speed() >= 0; });
  } else if (wanted == 0x4) {
    wait_until(deadline, [&] { return at_speed() && speed() <= 0; });
  } else if (!wait_until(deadline, [] { return main_spindle_stopped(); }) && !reset_pressed()) {
    post_alarm(ALARM_SPINDLE_TURNING);
  }
  show_message("", 0);
  update_spindle_interlock();
}

// The end of a door hold brings the secondary spindle back exactly as a
// cycle start or a feed-hold resume does, so it shares that routine (which
// itself does nothing without SUBSPINDLE).
void restart_secondary_spindle() { restore_secondary_spindle(); }
