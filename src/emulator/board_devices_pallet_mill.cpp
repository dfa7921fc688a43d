// The mill's emulated pallet changers and the run of their step machines
// for the pallet steps (controller command 54) the emulation hands over (CNC
// thread, from the periodic service, once per tick). The step machines count
// controller cycles of 0.1 ms: each tick runs two hundred of them, so the
// factory clamp and drawbar times (1500 and 500 cycles) take 0.15 and 0.05 s
// beyond the switch's own travel, and a zero return on a pallet machine is
// not held up by seconds. The mechanism is
// a healthy machine that follows its valves at once while a step runs and
// stays where it stands between steps (the valves share their outputs with
// the spindle's): the rotary changer's drawbar (output 1) lifts the
// turntable and reports up on input 27; the lift frame goes up on output 2
// and down on output 3 (inputs 27 and 28 both on when up, both off when
// down) and unclamps its pallet on output 24 (input 33 on and 34 off
// unclamped, the other way round clamped) with its load station locked
// (input 25 off); the pallet axis stands at its
// target as soon as the step machine gives it one (a line of the motion
// trace). With a pallet pool the steps still complete at once.
#include "emulator/board_devices.h"

#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/units.h"
#include "interpreter/motion_trace.h"
#include "pallet/pallet_changer.h"

namespace {

constexpr int cycles_per_tick = 200;  // controller cycles of the step machines per 20 ms tick

int32_t last_tick;       // tick of the last run
bool drawbar_up;         // rotary changer: the turntable unclamped and lifted
bool frame_up;           // lift frame: up
bool frame_unclamped;    // lift frame: the pallet unclamped

bool carried_out(int16_t type) { return type >= 3 && type <= 5 && pallet_pool_present() <= 0; }

// The switch masks the mechanism publishes.
struct switches_rec {
  uint32_t on[2] = {0, 0};
  uint32_t off[2] = {0, 0};
  void set(int16_t input, bool level) {
    const int bank = input > 32 ? 1 : 0;
    const uint32_t mask = 1u << (31 - input_bit_map[input - 32 * bank]);
    (level ? on : off)[bank] |= mask;
    (level ? off : on)[bank] &= ~mask;
  }
};

bool out(int16_t n) { return read_output(n) != 0; }

// The valves while a step runs; the pallet axis reaches the target the step
// machine gave it.
void follow_valves(int16_t type) {
  if (type == 3) {
    drawbar_up = out(OUTPUT_SPINDLE_FORWARD);
  } else {
    if (out(OUTPUT_SPINDLE_REVERSE) && !out(OUTPUT_RESET_SPINDLE_DRIVE)) frame_up = true;
    if (out(OUTPUT_RESET_SPINDLE_DRIVE) && !out(OUTPUT_SPINDLE_REVERSE)) frame_up = false;
    frame_unclamped = out(OUTPUT_APC_DOOR_B);
  }
  const int16_t axis = pallet_changer_axis();
  if (axis < 0 || axis > 9 || axis_command_word[axis].load(std::memory_order_relaxed) == 0) return;
  const int32_t target = axis_position_regs[axis][2].load(std::memory_order_relaxed);
  axis_position_regs[axis][0].store(target, std::memory_order_relaxed);
  axis_position_regs[axis][1].store(target, std::memory_order_relaxed);
  axis_command_word[axis].store(0);
  write_motion_trace_device_move("PALLET", axis, counts_to_units(target, axis));
}

void publish_switches(int16_t type) {
  switches_rec sw;
  if (type == 3) {
    sw.set(INPUT_APC_PALLET_2_HOME, drawbar_up);
  } else {
    sw.set(INPUT_APC_PALLET_2_HOME, frame_up);
    sw.set(INPUT_APC_PALLET_1_HOME, frame_up);
    sw.set(INPUT_LIFT_FRAME_1, frame_unclamped);
    sw.set(INPUT_LIFT_FRAME_2, !frame_unclamped);
    sw.set(INPUT_TOOL_UNCLAMP_REMOTE, false);  // the load station locked
  }
  for (int bank = 0; bank < 2; ++bank) {
    mechanism_inputs_on[bank].store(sw.on[bank], std::memory_order_relaxed);
    mechanism_inputs_off[bank].store(sw.off[bank], std::memory_order_relaxed);
  }
}

// One controller cycle of the handed-over step: started on the first, then
// continued until it ends; an alarm it ends with is posted. A step the
// control took back (it freed the mailbox) is dropped. False when no step runs.
bool serve_pallet_step() {
  int16_t state = pallet_device_state.load(std::memory_order_acquire);
  int16_t result;
  if (state == BOARD_DEVICE_POSTED) {
    if (!pallet_device_state.compare_exchange_strong(state, BOARD_DEVICE_RUNNING, std::memory_order_acq_rel))
      return false;
    result = run_pallet_device_step(int16_t(pallet_device_code.load(std::memory_order_relaxed)));
  } else if (state == BOARD_DEVICE_RUNNING) {
    if (controller_mailbox.pending.load(std::memory_order_acquire) == 0) {
      // The step ends where it stood; its prompt and the blinking light go with it.
      run_pallet_prompt_blink(0, OUTPUT_PALLET_READY_LIGHT, 0, 0);
      pallet_device_state.compare_exchange_strong(state, BOARD_DEVICE_IDLE, std::memory_order_acq_rel);
      return false;
    }
    result = run_pallet_device_step(-1);
  } else {
    return false;
  }
  if (result == 0) return true;
  if (result < 0) post_alarm(int16_t(-result));
  state = BOARD_DEVICE_RUNNING;
  pallet_device_state.compare_exchange_strong(state, BOARD_DEVICE_DONE, std::memory_order_acq_rel);
  return false;
}

}  // namespace

void run_pallet_board_device() {
  const int32_t now = tick_count.load(std::memory_order_acquire);
  if (now == last_tick) return;
  last_tick = now;
  const int16_t type = pallet_changer_type();
  if (!carried_out(type)) {
    board_pallet_type.store(0, std::memory_order_release);
    mechanism_inputs_live.store(0, std::memory_order_release);
    return;
  }
  for (int cycle = 0; cycle < cycles_per_tick; ++cycle) {
    const int16_t state = pallet_device_state.load(std::memory_order_acquire);
    if (state != BOARD_DEVICE_POSTED && state != BOARD_DEVICE_RUNNING) break;
    if (state == BOARD_DEVICE_RUNNING) follow_valves(type);
    if (!serve_pallet_step()) break;
    follow_valves(type);
  }
  publish_switches(type);
  mechanism_inputs_live.store(1, std::memory_order_release);
  board_pallet_type.store(type, std::memory_order_release);
}
