// The restore prompts and the pallet restore keys. Positions are the axes'
// measured positions in motor counts; the pallet axis is PALLET CHANGER AXIS
// (parameter 708), Z axis 2 and A axis 3. Every key step does nothing while a
// controller device command runs. CNC thread.
#include "executive/devices/pallet_restore.h"

#include <cstdlib>

#include "config.h"
#include "diagnostics/online_monitor.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/execution_reset.h"
#include "executive/global_keys.h"
#include "executive/io_numbers.h"
#include "executive/machine_keys.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_queue.h"
#include "pallet/pallet_changer.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "toolchanger/tool_changer.h"

// Draws the restore prompts and carries out the operator's pallet keys. Each key reads the
// switches and axis positions afresh and keeps no step of its own, so the keys can be pressed in
// any order. When the conditions hold, a key queues its motion or pallet step and returns 0;
// otherwise it returns the number of the prompt that tells the operator what to do first. A 0 also
// comes back while a device command runs, and the home key returns -1 when Z is not zeroed. UP and
// DOWN share one position test, lift_case.
int16_t pallet_restore_needed;
int16_t restore_saved_mode, restore_saved_display, restore_saved_rapid;

namespace {

constexpr int16_t AXIS_Z = 2, AXIS_A = 3;
constexpr int32_t z_home_band = 500, a_zero_band = 300;
constexpr int16_t PALLET_STEP_ROTATE_START = 900, PALLET_STEP_ROTATE_END = 3000;
constexpr int16_t PALLET_STEP_LIFT = 2500, PALLET_STEP_LOWER = 2600;
constexpr int16_t restore_rapid_percent = 5;
constexpr uint8_t prompt_contrast = 192, prompt_background = 255;
constexpr int16_t prompt_width = 76;
// queue_machine_move's bit of each axis X Y Z A B C U V W T (C has none).
constexpr int32_t axis_move_bits[10] = {MOVE_X, MOVE_Y, MOVE_Z, MOVE_A, MOVE_B, 0, MOVE_U, MOVE_V, MOVE_W, MOVE_T};

bool device_running() { return controller_device_command.load(std::memory_order_relaxed) != 0; }
int16_t pallet_axis() {
  const int32_t a = par<PAR_PALLET_CHANGER_AXIS>();
  // The result indexes axis_move_bits and the ten-entry target array, so a parameter outside 0..9
  // falls back to 0, the X axis.
  return a >= 0 && a <= 9 ? int16_t(a) : int16_t(0);
}
bool zeroed(int16_t axis) { return axis_zeroed[axis].load() == -1; }
int32_t position(int16_t axis) { return axis_position_regs[axis][1].load(std::memory_order_relaxed); }
// Second-bank inputs are numbered on from the first bank; 32 is taken off to get the index in the
// bank.
bool bank2(int16_t input) { return read_input_bank2(int16_t(input - 32)) != 0; }
bool clamped() {
  // On builds other than the mill the pallet helpers answer false or 0 and queue nothing, so the
  // key functions need no build test of their own.
  if constexpr (is_mill) return test_pallet_clamp_switches() != 0;
  return false;
}
int16_t station() {
  if constexpr (is_mill) return get_rotary_station_index();
  return 0;
}
bool at_station() { return station() == 1 || station() == 2; }
void pallet_step(int16_t step) {
  if constexpr (is_mill) queue_pallet_step_block(step, 0);
}

// The tool changer needs no restore: side-mount changers report home, type 7's changer is not out.
bool tool_changer_in_order() {
  const int16_t type = tool_changer_type();
  if (type == 5 || type == 6 || type == 10) {
    if constexpr (is_mill) return check_side_mount_home() == 1;
    return false;
  }
  if (type == 7) return read_input(INPUT_TOOL_CHANGER_OUT) == 0;
  // Other changer types have no test here, so the tool changer prompt is shown for them.
  return false;
}

void prompt_line(int16_t prompt, int16_t col, int16_t row, int16_t width) {
  print_text_field(get_prompt_text(prompt), width, col, row, 0, 0);
}

// UP and DOWN share their position tests: 1, 2, 3 the cases that queue, 0 none.
int16_t lift_case() {
  const int32_t z = std::abs(position(AXIS_Z)), a = std::abs(position(AXIS_A));
  // Case 1 is the full check: three zeroed axes, a station and both bands. With Z at 200 and A at
  // 100 it holds; with A at 400 it fails, and just the clamped case can still pass.
  if (zeroed(pallet_axis()) && zeroed(AXIS_Z) && zeroed(AXIS_A) && at_station() && z < z_home_band && a < a_zero_band)
    return 1;
  // Case 2 lets a clamped pallet through without looking at the A axis, the pallet axis or the
  // station. It comes after case 1 because UP skips its unclamp test for case 2 alone.
  if (clamped() && zeroed(AXIS_Z) && position(AXIS_Z) < z_home_band) return 2;
  // Case 3: without zeroed axes the positions mean nothing, so they cannot be used to refuse the
  // key. Past this line all three axes are zeroed, and the callers can choose prompts by position.
  if (!zeroed(AXIS_Z) || !zeroed(AXIS_A) || !zeroed(pallet_axis()) || debug_display_mode == DEBUG_DISPLAY_MODE_ON)
    return 3;
  return 0;
}

}  // namespace

void draw_restore_prompts() {
  set_contrast_colour(prompt_contrast);
  set_background(prompt_background);
  prompt_line(PROMPT_RESTORE_CHOICE, 2, 13, prompt_width);
  // Rows 15 and 16 are written in either case, with spaces when there is nothing to restore.
  if (tool_changer_in_order()) print_text_field("       ", prompt_width, 2, 15, 0, 0);
  else prompt_line(PROMPT_RESTORE_TOOL_CHANGER, 2, 15, prompt_width);
  if (pallet_restore_needed) prompt_line(PROMPT_RESTORE_PALLET_CHANGER, 2, 16, prompt_width);
  else print_text_field("       ", prompt_width, 2, 16, 0, 0);
  prompt_line(PROMPT_F1_RESTORE_TOOL_CHANGER, 4, 18, prompt_width);
  prompt_line(PROMPT_F2_RESTORE_PALLET_CHANGER, 4, 20, 71);
}

// The mill build sets the pallet changer mode before it changes the display, and then enters the
// recovery for its changer type; other builds just change the display.
void start_tool_changer_restore() {
  if constexpr (is_mill) {
    set_pallet_changer_mode(1);
    change_display(DISPLAY_TC_RECOVERY);
    enter_tc_recovery_for_type(0);
  } else {
    change_display(DISPLAY_TC_RECOVERY);
  }
}

int16_t pallet_restore_home_key() {
  if (device_running()) return 0;
  // Tested before the position, which has no meaning until Z is zeroed.
  if (!zeroed(AXIS_Z)) return -1;
  if (std::abs(position(AXIS_Z)) <= z_home_band) return PROMPT_PALLET_IS_HOME;
  const bool pallet_1_home = read_input(INPUT_APC_PALLET_1_HOME) != 0;
  // The lift frame input is on but the clamp switches do not confirm the clamp; Z must not move in
  // that state.
  const bool needs_clamp = bank2(INPUT_LIFT_FRAME_1) && !clamped();
  if (!pallet_1_home && at_station() && !needs_clamp) {
    set_rapid_override(restore_rapid_percent);
    // Moves Z alone to 0, with the rapid override at 5 percent.
    queue_machine_move(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, MOVE_Z);
    return 0;
  }
  // When the move was not queued, at least one of these three conditions holds. If several do, the
  // operator is told to lower first, then to clamp, then to rotate.
  if (pallet_1_home) return PROMPT_LOWER_PALLET;
  if (needs_clamp) return PROMPT_CLAMP_PALLET;
  if (!at_station()) return PROMPT_ROTATE_TO_PALLET_1;
  return 0;
}

int16_t pallet_restore_end_key() {
  if (device_running()) return 0;
  // Rotation needs this input off and the pallet 2 home input on; the prompts below name whichever
  // condition fails, unclamping first.
  const bool unclamp_first = bank2(INPUT_LIFT_FRAME_2);
  const bool lifted = read_input(INPUT_APC_PALLET_2_HOME) != 0;
  if (!unclamp_first && lifted) {
    // Queue order matters: the start step, then the axis motion, then the end step.
    pallet_step(PALLET_STEP_ROTATE_START);
    const int16_t axis = pallet_axis();
    if (!zeroed(axis)) {
      // An axis that is not zeroed is homed instead, since a move to a position needs a valid
      // zero.
      queue_home_axes_block(axis_move_bits[axis]);
    } else {
      set_rapid_override(restore_rapid_percent);
      int32_t to[10] = {};
      // The target is 1 motor count on the pallet axis, and the mask names that axis alone. Axis 3
      // gives to[3] = 1 with MOVE_A, and the other targets stay 0. C is passed as a plain 0
      // because it has no move bit.
      to[axis] = 1;
      queue_machine_move(to[0], to[1], to[2], to[3], to[4], 0, to[6], to[7], to[8], to[9], 0, axis_move_bits[axis]);
    }
    pallet_step(PALLET_STEP_ROTATE_END);
    return 0;
  }
  if (unclamp_first) return PROMPT_UNCLAMP_PALLET;
  if (!lifted) return PROMPT_LIFT_PALLET;
  return 0;
}

int16_t pallet_restore_up_key() {
  if (device_running()) return 0;
  const int16_t c = lift_case();
  if (c != 0) {
    // Case 2 means the pallet is clamped with Z home, and it is lifted without this test; cases 1
    // and 3 are refused while the input is on.
    if (c != 2 && bank2(INPUT_LIFT_FRAME_2)) return PROMPT_UNCLAMP_PALLET;
    pallet_step(PALLET_STEP_LIFT);
    return 0;
  }
  // Z is asked for before A. The last return covers positions that are both in range while another
  // condition of case 1 fails, such as the station.
  if (std::abs(position(AXIS_Z)) >= z_home_band) return PROMPT_PALLET_TO_HOME;
  if (std::abs(position(AXIS_A)) >= a_zero_band) return PROMPT_JOG_A_TO_ZERO;
  return PROMPT_PALLET_TO_HOME;
}

int16_t pallet_restore_down_key() {
  if (device_running()) return 0;
  // All three cases lower the pallet; unlike UP, there is no unclamp test.
  if (lift_case() != 0) {
    pallet_step(PALLET_STEP_LOWER);
    return 0;
  }
  // The station is asked for before the positions: with Z at 800 and no station, the operator is
  // told to rotate first and to bring the pallet home on a later press.
  if (!at_station()) return PROMPT_ROTATE_TO_PALLET_1;
  if (std::abs(position(AXIS_Z)) >= z_home_band) return PROMPT_PALLET_TO_HOME;
  if (std::abs(position(AXIS_A)) >= a_zero_band) return PROMPT_JOG_A_TO_ZERO;
  return PROMPT_PALLET_TO_HOME;
}

void reset_pallet_restore_words() {
  // Clearing this word also takes the pallet changer prompt off the next drawing of the restore
  // page.
  pallet_restore_needed = 0;
  restore_saved_mode = restore_saved_display = restore_saved_rapid = 0;
}
