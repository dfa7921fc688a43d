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
// trace). The receiver changer's APC (type 2) runs the two-table step
// machine for its sequence steps (controller commands 212 and 213) the same
// way: each table's door follows its open solenoid (outputs 21 and 24; open
// and closed switches 47/48 and 41/42), the receiver's unclamp valve (output
// 1) reports on input 49, and a table's chain motor (outputs 8/9 and 50/51)
// carries a pallet between its place (position switches 28, 27, 36, 35) and
// the receiver (pin switches 23, 24, 33, 34) in the chain's least travel time
// (parameter 727) plus one cycle; the pallet on the receiver at the start is
// current_pallet. A pallet that a stopped chain left between its switches is
// carried on to its switch once the machine is ready again. With a pallet pool the lift frame's steps run the same way
// while the pool's loader and mechanism run beside them
// (board_devices_pool_mill.cpp); the lifter arm's switches (inputs 23 up and
// 24 down) are published here with the frame's. Through an E-STOP (air off,
// valves off) the drawbar comes down and the frame's pallet is clamped
// whether a step ran or not.
#include "emulator/hw_emulation.h"
#include "emulator/board_devices.h"

#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/units.h"
#include "interpreter/motion_trace.h"
#include "pallet/pallet_changer.h"
#include "toolchanger/apc_sequence.h"

namespace {

constexpr int cycles_per_tick = 200;  // controller cycles of the step machines per 20 ms tick

int32_t last_tick;       // tick of the last run
bool drawbar_up;         // rotary changer: the turntable unclamped and lifted
bool frame_up;           // lift frame: up
bool frame_unclamped;    // lift frame: the pallet unclamped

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

bool out(int16_t n) { return board_output(n) != 0; }

// The receiver changer's pallets: each table's two places (slot 0 the first
// pallet of the side) at home, on the receiver, or carried by the chain.
enum apc_place : int16_t { AT_HOME, ON_RECEIVER, TO_HOME, TO_RECEIVER };
apc_place apc_pallets[2][2];
int32_t apc_travel[2];   // cycles the chain of each table has run this move
bool apc_chain_running[2];  // each table's chain motor was on in the last cycle
bool apc_placed;         // the pallets were placed from current_pallet
bool apc_unclamped;      // the receiver's pallet unclamped

bool carried_out(int16_t type) { return type >= 2 && type <= 5; }

void place_apc_pallets() {
  for (auto& table : apc_pallets)
    for (auto& p : table) p = AT_HOME;
  for (auto& t : apc_travel) t = 0;
  for (auto& r : apc_chain_running) r = false;
  const int16_t on = current_pallet;
  if (on >= 1 && on <= 4 && on <= pallet_count) apc_pallets[(on - 1) / 2][(on - 1) % 2] = ON_RECEIVER;
  apc_placed = true;
}

// A table's chain: direction 0 carries slot 0 from the receiver home and
// slot 1 from home onto the receiver, direction 1 the other way round.
void follow_apc_chain(int16_t t, bool cycle_ends) {
  const bool dir1 = out(t == 0 ? OUTPUT_MOVE_TC_IN : OUTPUT_APC_CHAIN_2_DIR_1);
  const bool dir0 = out(t == 0 ? OUTPUT_MOVE_TC_OUT : OUTPUT_APC_CHAIN_2_DIR_0);
  apc_place* slot = apc_pallets[t];
  const bool starts = !apc_chain_running[t];
  apc_chain_running[t] = dir0 != dir1;
  if (dir0 == dir1) return;  // stopped: a pallet on the way stays between its switches
  const int16_t home_going = dir0 ? 0 : 1, receiver_going = dir0 ? 1 : 0;
  // A pallet the chain left between its switches (a stop, RESET or E-STOP
  // in the middle of its travel) goes the way the chain runs now, from the
  // start of its travel.
  if (starts)
    for (int16_t i = 0; i < 2; ++i)
      if (slot[i] == TO_HOME || slot[i] == TO_RECEIVER) {
        slot[i] = i == home_going ? TO_HOME : TO_RECEIVER;
        apc_travel[t] = 0;
      }
  // A start of the chain takes one pallet; it stops at its switch while the chain runs on.
  const bool moving = slot[0] == TO_HOME || slot[0] == TO_RECEIVER || slot[1] == TO_HOME || slot[1] == TO_RECEIVER;
  if (!moving) {
    if (!starts) return;
    apc_travel[t] = 0;
    if (slot[home_going] == ON_RECEIVER) slot[home_going] = TO_HOME;
    else if (slot[receiver_going] == AT_HOME && slot[home_going] == AT_HOME) slot[receiver_going] = TO_RECEIVER;
    else return;
  }
  if (cycle_ends) ++apc_travel[t];
  if (apc_travel[t] <= par<PAR_APC_CHAIN_MIN_TIME>()) return;
  for (int16_t i = 0; i < 2; ++i) {
    if (slot[i] == TO_HOME) slot[i] = AT_HOME;
    if (slot[i] == TO_RECEIVER) slot[i] = ON_RECEIVER;
  }
}

// A pallet that a stopped chain left between its switches (an E-STOP, or a
// RESET that stops the change, in the middle of its travel): the APC's own
// controller finishes that travel in the direction it ran, once its chain
// may run again (the machine ready, no step of the control running on it),
// in what was left of the chain's least travel time. So the switches show
// every pallet at home or on the receiver again, and the next change's
// switch check finds the pallet on the receiver.
void finish_cut_apc_travel(int16_t t) {
  apc_place* slot = apc_pallets[t];
  const bool cut = slot[0] == TO_HOME || slot[0] == TO_RECEIVER || slot[1] == TO_HOME || slot[1] == TO_RECEIVER;
  const bool motor_on = out(t == 0 ? OUTPUT_MOVE_TC_IN : OUTPUT_APC_CHAIN_2_DIR_1) !=
                        out(t == 0 ? OUTPUT_MOVE_TC_OUT : OUTPUT_APC_CHAIN_2_DIR_0);
  if (!cut || motor_on) return;
  apc_chain_running[t] = false;
  if (++apc_travel[t] <= par<PAR_APC_CHAIN_MIN_TIME>()) return;
  for (int16_t i = 0; i < 2; ++i) {
    if (slot[i] == TO_HOME) slot[i] = AT_HOME;
    if (slot[i] == TO_RECEIVER) slot[i] = ON_RECEIVER;
  }
}

// The receiver changer's meanings of second-bank inputs that other devices
// name in the input list.
constexpr int16_t APC_PIN_CLEAR_3 = INPUT_LIFT_FRAME_1;    // table 2's first pallet on the receiver
constexpr int16_t APC_PIN_CLEAR_4 = INPUT_LIFT_FRAME_2;    // table 2's second pallet on the receiver
constexpr int16_t APC_DOOR_B_OPEN = INPUT_HYD_SLIDE_MID;   // side B's APC door open

void publish_apc_switches(switches_rec& sw) {
  constexpr int16_t position_switch[2][2] = {{INPUT_APC_PALLET_1_HOME, INPUT_APC_PALLET_2_HOME},
                                             {INPUT_APC_HOME_PALLET_3, INPUT_APC_HOME_PALLET_4}};
  constexpr int16_t pin_switch[2][2] = {{INPUT_APC_PIN_CLEAR_1, INPUT_APC_PIN_CLEAR_2},
                                        {APC_PIN_CLEAR_3, APC_PIN_CLEAR_4}};
  for (int16_t t = 0; t < 2; ++t) {
    for (int16_t i = 0; i < 2; ++i) {
      sw.set(position_switch[t][i], apc_pallets[t][i] == AT_HOME);
      sw.set(pin_switch[t][i], apc_pallets[t][i] == ON_RECEIVER);
    }
    const bool open = out(t == 0 ? OUTPUT_QV_SHUTTLE : OUTPUT_APC_DOOR_B);
    sw.set(t == 0 ? INPUT_APC_DOOR_A_OPEN : APC_DOOR_B_OPEN, open);
    sw.set(t == 0 ? INPUT_APC_DOOR_A_CLOSED : INPUT_APC_DOOR_B_CLOSED, !open);
  }
  sw.set(INPUT_APC_DOOR, false);  // the operator doors closed, nothing holding the chain
  sw.set(INPUT_APC_DOOR_B, false);
  sw.set(INPUT_APC_PALLET_CLAMPED, apc_unclamped);
}

// The valves while a step runs, before a cycle of the step machine and at
// its end (when the chain's travel counts the cycle); the pallet axis
// reaches the target the step machine gave it.
void follow_valves(int16_t type, bool cycle_ends) {
  if (type == 2) {
    if (!apc_placed) place_apc_pallets();
    apc_unclamped = out(OUTPUT_SPINDLE_FORWARD);
    follow_apc_chain(0, cycle_ends);
    if (pallet_count > 2) follow_apc_chain(1, cycle_ends);
    return;
  }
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

// Through an E-STOP the air is off, and the E-STOP switched the valves off:
// the rotary changer's drawbar comes down (clamped) and the lift frame's
// pallet is clamped, as the valves leave them, whether a step ran or not.
// The lift frame itself stays up or down (its valves both off hold it).
void follow_air_through_estop(int16_t type) {
  if (machine_ready.load(std::memory_order_acquire) != 0) return;
  if (type == 3) drawbar_up = out(OUTPUT_SPINDLE_FORWARD);
  if (type == 4 || type == 5) frame_unclamped = out(OUTPUT_APC_DOOR_B);
}

void publish_switches(int16_t type) {
  switches_rec sw;
  if (type == 2) {
    if (!apc_placed) place_apc_pallets();
    publish_apc_switches(sw);
  } else if (type == 3) {
    sw.set(INPUT_APC_PALLET_2_HOME, drawbar_up);
  } else {
    sw.set(INPUT_APC_PALLET_2_HOME, frame_up);
    sw.set(INPUT_APC_PALLET_1_HOME, frame_up);
    sw.set(INPUT_LIFT_FRAME_1, frame_unclamped);
    sw.set(INPUT_LIFT_FRAME_2, !frame_unclamped);
    sw.set(INPUT_TOOL_UNCLAMP_REMOTE, false);  // the load station locked
    if (pallet_pool_present() > 0) {
      const bool up = pool_lifter_arm_up();
      sw.set(INPUT_APC_PIN_CLEAR_1, up);   // 23: the pool's lifter arm up
      sw.set(INPUT_APC_PIN_CLEAR_2, !up);  // 24: down
    }
  }
  for (int bank = 0; bank < 2; ++bank) {
    mechanism_inputs_on[bank].store(sw.on[bank], std::memory_order_relaxed);
    mechanism_inputs_off[bank].store(sw.off[bank], std::memory_order_relaxed);
  }
}

// One cycle of the changer's step machine: the rotary and lift-frame
// changers' pallet step (code on the first cycle, -1 after it), the APC's
// sequence step on table code (1 or 2), whose alarms it posts itself.
int16_t run_step(int16_t code, bool first) {
  if (pallet_changer_type() != 2) return run_pallet_device_step(first ? code : int16_t(-1));
  return run_two_table_pallet_step(code);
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
    result = run_step(int16_t(pallet_device_code.load(std::memory_order_relaxed)), true);
  } else if (state == BOARD_DEVICE_RUNNING) {
    if (controller_mailbox.pending.load(std::memory_order_acquire) == 0) {
      // The step ends where it stood; its prompt and the blinking light go
      // with it, and an APC's chain stops.
      if (pallet_changer_type() == 2) stop_two_table_sequence(int16_t(pallet_device_code.load(std::memory_order_relaxed)));
      else run_pallet_prompt_blink(0, OUTPUT_PALLET_READY_LIGHT, 0, 0);
      pallet_device_state.compare_exchange_strong(state, BOARD_DEVICE_IDLE, std::memory_order_acq_rel);
      return false;
    }
    result = run_step(int16_t(pallet_device_code.load(std::memory_order_relaxed)), false);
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
  if (type >= 4) run_pool_board_device();
  // The pallet axis that the emulated changer turns is a fitted axis and
  // reads zeroed, as the emulation holds the machine's other fitted axes
  // (D20): without the second board nothing else zeroes the T axis, and the
  // recovery page's restore would never be complete.
  if (type >= 3) {
    const int16_t axis = pallet_changer_axis();
    if (axis >= 0 && axis <= 9) axis_zeroed[axis].store(-1);
  }
  follow_air_through_estop(type);
  for (int cycle = 0; cycle < cycles_per_tick; ++cycle) {
    const int16_t state = pallet_device_state.load(std::memory_order_acquire);
    if (state != BOARD_DEVICE_POSTED && state != BOARD_DEVICE_RUNNING) {
      if (type == 2 && apc_placed && machine_ready.load(std::memory_order_acquire) != 0)
        for (int16_t t = 0; t < (pallet_count > 2 ? 2 : 1); ++t) finish_cut_apc_travel(t);
      else
        break;
      continue;
    }
    if (state == BOARD_DEVICE_RUNNING) follow_valves(type, false);
    if (!serve_pallet_step()) break;
    follow_valves(type, true);
  }
  publish_switches(type);
  mechanism_inputs_live.store(1, std::memory_order_release);
  // The switches reach the input words now as well as at the emulation's
  // next pass: the control reads them later in this pass (at a power-up
  // after a change of changer, the last changer's switches must not stand).
  apply_mechanism_inputs();
  board_pallet_type.store(type, std::memory_order_release);
}
