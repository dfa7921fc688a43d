// The chuck closer of a machine with CHUCK CLOSER TYPE 1: the main chuck
// pedal's state machine (a short press toggles the chuck, a press held for
// 250 ticks with the spindle stopped opens the closer air while it stays
// down, so the operator can set the chuck pressure) and the closer sequence
// that a toggle block starts (output 14 to its target, the closer air
// pulsed, each with its dwell). The sequence is stepped once per lathe tick
// after the pedals; its dwells count the CHUCK AIR ON, CHUCK CLOSER and
// CHUCK AIR OFF DELAY parameters in calls of the step routine. Short presses
// while a toggle is under way are counted; an odd count reverses the target
// and restarts the sequence from the output switch. The closer's air is
// output 38, which the bar feeder's push relay uses on bar feeder machines
// (LOUTPUT_BAR_FEEDER_PUSH). CNC thread.
#include "lathe/devices/chuck.h"

#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "interpreter/block_executor.h"
#include "lathe/control/run_time_blocks.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

uint8_t closer_pedal_state;
int32_t closer_pedal_deadline;
std::atomic<int16_t> closer_step;
std::atomic<int16_t> closer_target;
int16_t closer_requested;
int16_t closer_repeat_presses;
int32_t closer_step_timer;

namespace {

// States of the closer pedal machine.
constexpr uint8_t PEDAL_IDLE = 0, PEDAL_TIMING = 1, PEDAL_SHORT_PRESS = 2, PEDAL_WAIT_RELEASE = 3;
constexpr uint8_t PEDAL_PRESSURE_ADJUST = 4, PEDAL_AIR_OFF_WAIT = 5, PEDAL_REFUSED = 6;
constexpr int32_t MS_PER_TICK = 20;

int16_t spindle_rpm() { return int16_t(spindle_speed_word.load(std::memory_order_relaxed)); }
bool deadline_reached(int32_t now) { return now - closer_pedal_deadline >= 0; }

void show_message_text(int16_t n) { show_message(get_message_text(n), 0); }

// The decision of states 2 (a short press) and 4 (the pressure adjust).
void decide(bool pressed) {
  const bool refused = chuck_pedal_refused(0) != 0;
  if (closer_pedal_state == PEDAL_SHORT_PRESS) {
    if (refused || closer_requested != 0) {
      ++closer_repeat_presses;
    } else {
      const int16_t clamped = begin_pedal_operation();
      queue_chuck_closer_toggle(clamped == 0 ? int16_t(1) : int16_t(0));
      closer_requested = 1;
      closer_repeat_presses = 0;
    }
    closer_pedal_state = pressed ? PEDAL_WAIT_RELEASE : PEDAL_IDLE;
    return;
  }
  // The pressure adjust.
  if (refused) {
    show_message_text(MESSAGE_WAIT_OR_RESET);
    closer_pedal_state = PEDAL_REFUSED;
    return;
  }
  if (spindle_rpm() != 0) {
    show_message_text(MESSAGE_SPINDLE_IN_USE);
    closer_pedal_state = PEDAL_REFUSED;
    return;
  }
  set_machine_function_busy(-1);
  write_output_relay_hw(LOUTPUT_BAR_FEEDER_PUSH, 1);
  show_message(CHUCK_PRESSURE_ADJUST_TEXT, 0);
}

}  // namespace

void run_chuck_closer_pedal() {
  const bool pressed = read_input(LINPUT_CHUCK_PEDAL) == 0;
  const int32_t now = tick_count.load(std::memory_order_relaxed);
  switch (closer_pedal_state) {
    case PEDAL_IDLE:
      if (pressed) {
        closer_pedal_deadline = now + CLOSER_HOLD_TICKS;
        closer_pedal_state = PEDAL_TIMING;
      }
      return;
    case PEDAL_TIMING:
      if (!deadline_reached(now)) {
        if (!pressed) closer_pedal_state = PEDAL_SHORT_PRESS;
        return;
      }
      if (spindle_rpm() != 0) {
        show_message_text(MESSAGE_SPINDLE_IN_USE);
        closer_pedal_state = PEDAL_REFUSED;
        return;
      }
      closer_pedal_state = PEDAL_PRESSURE_ADJUST;
      decide(pressed);
      return;
    case PEDAL_SHORT_PRESS: decide(pressed); return;
    case PEDAL_WAIT_RELEASE:
      if (!pressed) closer_pedal_state = PEDAL_IDLE;
      return;
    case PEDAL_PRESSURE_ADJUST:
      if (pressed) return;
      write_output_relay_hw(LOUTPUT_BAR_FEEDER_PUSH, 0);
      closer_pedal_deadline = now + par<LPAR_CHUCK_AIR_OFF_DELAY>() / MS_PER_TICK;
      closer_pedal_state = PEDAL_AIR_OFF_WAIT;
      return;
    case PEDAL_AIR_OFF_WAIT:
      if (!deadline_reached(now)) return;
      set_machine_function_busy(0);
      show_message_text(MESSAGE_EMPTY);
      closer_pedal_state = PEDAL_IDLE;
      return;
    case PEDAL_REFUSED:
      if (pressed) return;
      show_message_text(MESSAGE_EMPTY);
      closer_pedal_state = PEDAL_IDLE;
      return;
    default:
      chuck_closer_busy.store(1);
      closer_pedal_state = PEDAL_WAIT_RELEASE;
      return;
  }
}

void queue_chuck_closer_toggle(int16_t clamp) {
  const int32_t setting = get_setting(LSETTING_CHUCK_CLAMPING);
  const int16_t target = clamp != 0 ? int16_t(setting & 0xFFFF) : (setting == 0 ? int16_t(1) : int16_t(0));
  queue_m_class_block(CLOSER_TOGGLE_CODE, target, CLOSER_FLAG);
}

void apply_closer_repeat_presses() {
  if (closer_repeat_presses & 1) {
    closer_target.store(int16_t((closer_target.load() + 1) & 1));
    closer_step.store(2);
  }
  closer_repeat_presses = 0;
}

int16_t step_chuck_closer() {
  if (closer_step.load() > 1 && closer_repeat_presses != 0) apply_closer_repeat_presses();
  int16_t step = closer_step.load();
  switch (step) {
    case 0: break;
    case 1:
      if (spindle_rpm() != 0) break;
      block_mode_bits = int16_t(block_mode_bits | BLOCK_MODE_CHUCK_WAIT);
      chuck_closer_busy.store(1);
      step = 2;
      break;
    case 2:
      // The hook switches the relay and the output image with it.
      write_output_relay_hw(LOUTPUT_MAIN_CHUCK, closer_target.load());
      closer_step_timer = par<LPAR_CHUCK_AIR_ON_DELAY>();
      step = 3;
      break;
    case 3: case 5: case 7:
      if (--closer_step_timer < 0) ++step;
      break;
    case 4:
      write_output_relay_hw(LOUTPUT_BAR_FEEDER_PUSH, 1);
      closer_step_timer = par<LPAR_CHUCK_CLOSER_DELAY>();
      step = 5;
      break;
    case 6:
      write_output_relay_hw(LOUTPUT_BAR_FEEDER_PUSH, 0);
      closer_step_timer = par<LPAR_CHUCK_AIR_OFF_DELAY>();
      step = 7;
      break;
    case 8:
      set_machine_function_busy(0);
      closer_requested = 0;
      chuck_closer_busy.store(0);
      step = 0;
      break;
    default: step = 0; break;
  }
  closer_step.store(step);
  return step;
}

void clear_chuck_closer_state() {
  closer_step.store(0);
  closer_requested = 0;
  closer_target.store(0);
  closer_repeat_presses = 0;
}

void reset_chuck_closer_words() {
  closer_pedal_state = 0;
  closer_pedal_deadline = 0;
  closer_step.store(0);
  closer_target.store(0);
  closer_requested = 0;
  closer_repeat_presses = 0;
  closer_step_timer = 0;
}
