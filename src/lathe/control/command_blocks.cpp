// The lathe's command-block builders (CNC thread). A builder writes every
// field of the record at the write index before commit_motion_block
// advances the index: the executor on the emulation thread may take the
// record as soon as the index moves, so nothing is written into a
// committed record.
#include "lathe/control/command_blocks.h"

#include <cstring>

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/controller_registers.h"
#include "executive/devices/auto_door.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/read_ahead.h"
#include "lathe/control/high_pressure_coolant.h"
#include "lathe/control/machine_functions.h"
#include "lathe/devices/bar_feeder.h"
#include "lathe/devices/turret.h"
#include "lathe/execution/motion_blocks.h"

// Turns machine-function requests into motion-queue records and chains them into sequences such as
// a spindle stop or a turret index. A builder either starts from a slot cleared by fresh_block or
// device_block, or fills the slot at the write index as its caller left it. State such as
// current_gear and current_tool changes when blocks are queued, not when the machine has carried
// them out, so later calls decide by queue order. Each commit moves the index, so a builder that
// queues several blocks takes a new record reference after each one.
int16_t sub_spindle_direction;
int16_t current_gear = GEAR_HIGH;
int32_t sub_spindle_commanded_speed;
int32_t main_spindle_queued_speed;
int16_t current_tool = 1;
int16_t live_tool_change_pending;
int16_t spindle_mode_resync_pending;
// One marker serves both spindles: whichever spindle's mode block is queued next uses it up in
// queue_mode_block.
int16_t css_resync_marker;

namespace {

constexpr int32_t FULL_TURN = 360000;  // C in 0.001 degree
constexpr int32_t HALF_TURN = 180000;
constexpr int16_t block_text_chars = 15;
constexpr int32_t MODE_RESYNC_BIT = 0x4;  // mode_flags of a mode block that resyncs the speed

// The reference names the slot being filled only until the next commit; after that it points at a
// record the executor may already own.
motion_block_rec& write_record() { return motion_queue[motion_queue_write_index.load(std::memory_order_relaxed)]; }

// The record at the write index cleared, with its letter and code.
motion_block_rec& fresh_block(int16_t letter, int16_t code) {
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  motion_block_rec& r = write_record();
  r.letter = letter;
  r.code = code;
  return r;
}

// A cleared device block ('T', code 100) with its device code.
motion_block_rec& device_block(int32_t device) {
  motion_block_rec& r = fresh_block('T', INTERNAL_WORD_CODE);
  r.value = device;
  return r;
}

bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
bool gear_box_disabled() { return (common_switch_1() & CS1_DISABLE_GEAR_BOX) != 0; }
bool css_in_force() { return modal_codes[GROUP_CONSTANT_SURFACE_SPEED] == 96; }

// A spindle-mode block (device 58 or 89) with its argument, or the resync form when the G96 code asked for it.
void queue_mode_block(int32_t device, int32_t argument) {
  // With the resync marker set, the caller's argument is dropped: a request for 0 goes out as -1
  // with bit 0x4 in the marks. Both resync words are cleared here so that the following mode block
  // is an ordinary one.
  motion_block_rec& r = device_block(device);
  t_value(r) = argument;
  if (css_resync_marker != 0) {
    t_value(r) = -1;
    r.marks = int16_t(r.marks | MODE_RESYNC_BIT);
    css_resync_marker = 0;
    spindle_mode_resync_pending = 0;
  }
  commit_motion_block();
}

// An orientation block (device 52 or 88).
void queue_orient_block(int32_t device, int32_t steps, int32_t angle) {
  motion_block_rec& r = device_block(device);
  t_value(r) = steps;
  r_value(r) = angle;
  commit_motion_block();
}

int32_t magnitude(int32_t v) { return v < 0 ? -v : v; }

}  // namespace

// --- output blocks ---

void queue_mcode_block(int16_t output, int16_t state) {
  // The caller's record: interpret_address_word cleared it and set 'M'.
  motion_block_rec& r = write_record();
  r.letter = 'M';
  r.code = INTERNAL_WORD_CODE;
  // Output and state share one number: output 65 with state 1 gives 65 * 256 + 1 = 16641. The
  // state must stay within 0 to 255, or it would change the output number.
  r.value = int32_t(output) * 256 + state;
  commit_motion_block();
}

void queue_sub_spindle_output_block(int16_t output, int16_t state) {
  motion_block_rec& r = write_record();
  r.letter = 'M';
  r.code = SUB_SPINDLE_OUTPUT_CODE;
  r.value = int32_t(output) * 256 + state;
  commit_motion_block();
}

void queue_hpc_block(int32_t step) {
  motion_block_rec& r = write_record();
  r.letter = 'M';
  r.code = HPC_BLOCK_CODE;
  r.value = step;
  commit_motion_block();
}

// The second argument is ignored and the result is always 0.
int16_t queue_auto_door_block(int16_t direction, int16_t) {
  motion_block_rec& r = fresh_block('M', AUTO_DOOR_CODE);
  t_value(r) = direction;
  commit_motion_block();
  return 0;
}

// The clamp output is queued ahead of the door block, whose direction stays 0 from the clearing.
void queue_door_clamp_block() {
  queue_mcode_block(LOUTPUT_SPINDLE_CLAMP, 1);
  fresh_block('M', AUTO_DOOR_CODE);
  commit_motion_block();
}

int16_t queue_message_block(const char* text) {
  motion_block_rec& r = fresh_block('A', INTERNAL_WORD_CODE);
  // Zero-filled, so a short text is padded to 15 bytes. A text of 15 or more characters fills them
  // all and leaves no terminator, so a reader must stop at the count.
  char chars[block_text_chars] = {};
  for (int16_t i = 0; i < block_text_chars && text[i] != 0; ++i) chars[i] = text[i];
  static_assert(sizeof r.target >= block_text_chars);
  std::memcpy(r.target, chars, block_text_chars);
  commit_motion_block();
  return 0;
}

// --- device blocks ---

void queue_aux_command_block(int32_t steps, int32_t angle) {
  queue_orient_block(LDEVICE_SPINDLE_ORIENT, steps, angle);
  // Cleared at queue time: code that reads the direction after this call sees a stopped spindle
  // although the orientation may still be waiting in the queue.
  spindle_direction = 0;
}

// Takes whole turns out of the C target and queues the difference as an offset. 270000 leaves r at
// 270000, so the correction is -360000 and C becomes -90000; -200000 gives r = 160000, a
// correction of +360000 and C at 160000. Exactly 180000 stays, while -180000 becomes 180000.
void unwind_c_axis() {
  const int32_t target = axis_targets[AXIS_C];
  int32_t r = target % FULL_TURN;
  if (r <= -HALF_TURN) r += FULL_TURN;  // a truncating remainder leaves a negative target below the range
  int32_t correction = r - target;
  if (r > HALF_TURN) correction -= FULL_TURN;
  if (correction == 0) return;
  const int32_t scale = axis_unit_scale[AXIS_C];
  // The size is converted first and the sign put back afterwards, so both directions round alike.
  // A scale of 0 avoids the division and gives 0 counts.
  int32_t counts = scale != 0 ? mul_div(magnitude(correction), par<LPAR_C_STEPS_PER_UNIT>(), scale) : 0;
  if (correction < 0) counts = -counts;
  queue_axis_offset_block(AXIS_C, counts);
  // The interpreter's target moves by the same correction as the queued offset, so the next C move
  // is reckoned from the unwound angle.
  axis_targets[AXIS_C] += correction;
}

void queue_c_axis_orient_block(int32_t steps, int32_t angle) {
  // 1.
  if (axis_switches(AXIS_C) & SW_CIRC_WRAP) unwind_c_axis();
  // 2-3. The C target rides on the orient block unless a home follows it.
  const bool home_after = (common_switch_4() & LCS4_ZERORET_ON_C_ENGAGE) != 0;
  // Taken only after the unwinding, which queues a block of its own and so moves the write index.
  motion_block_rec& r = device_block(LDEVICE_SPINDLE_ORIENT);
  t_value(r) = steps;
  r_value(r) = angle;
  if (!home_after) {
    r.kind[AXIS_C] = 2;
    r.target[AXIS_C] = 0;
    css_move_marker = 0;
  }
  spindle_direction = 0;
  commit_motion_block();
  // Queued after the orient block is committed, so the home follows the orientation. The argument
  // is a bit mask of axes, here C alone.
  if (home_after) queue_home_axes_block(1 << AXIS_C);
  // 4.
  axis_targets[AXIS_C] = 0;
}

void queue_gear_change_block(int16_t high) {
  device_block(high ? LDEVICE_HIGH_GEAR : LDEVICE_LOW_GEAR);
  // Takes effect for the interpreter at once: clamp_commanded_speed limits the next S word by this
  // gear even before the change has run.
  current_gear = high ? GEAR_HIGH : GEAR_LOW;
  commit_motion_block();
}

void queue_main_spindle_mode_block(int32_t argument) { queue_mode_block(LDEVICE_MAIN_SPINDLE_MODE, argument); }

void queue_live_tool_speed_block(int32_t rpm) {
  // The step rate keeps the sign of the speed and the radius field takes its size. With a
  // parameter of 2000, -3000 rpm gives -100 and 3000. The product is formed in 64 bits because it
  // can exceed 32.
  motion_block_rec& r = device_block(LDEVICE_LIVE_TOOL_SPEED);
  // Integer division after the product: it truncates toward zero.
  t_value(r) = int32_t(int64_t(rpm) * par<LPAR_LIVE_TOOL_STEPS>() / 60000);
  r_value(r) = magnitude(rpm);
  commit_motion_block();
}

void queue_spindle_clamp_block() {
  device_block(LDEVICE_SPINDLE_CLAMP);
  commit_motion_block();
}

void queue_live_tool_output_block(int16_t output, int16_t state) {
  motion_block_rec& r = device_block(LDEVICE_LIVE_TOOL_OUTPUT);
  t_value(r) = int32_t(output) * 256 + state;
  commit_motion_block();
}

void queue_sub_spindle_block(int32_t speed, int16_t direction) {
  motion_block_rec& r = device_block(LDEVICE_SUB_SPINDLE);
  // With the maximum speed parameter at 0, both speed fields stay 0 from the clearing while the
  // direction is still sent.
  if (par<LPAR_MAX_SUBSPINDLE_RPM>() != 0) {
    t_value(r) = speed;
    r_value(r) = magnitude(speed);
  }
  j_value(r) = direction;
  // Read back from the record, so it is 0 when the speed was left out, and read before the commit,
  // while the record still belongs to this thread.
  sub_spindle_commanded_speed = r_value(r);
  commit_motion_block();
  queue_dwell_block(2);
}

void queue_c_axis_block(int16_t engage) {
  motion_block_rec& r = device_block(LDEVICE_C_AXIS);
  t_value(r) = engage ? 1 : 0;
  commit_motion_block();
}

void queue_sub_spindle_orient_block(int32_t steps, int32_t angle) {
  queue_orient_block(LDEVICE_SUB_SPINDLE_ORIENT, steps, angle);
  sub_spindle_direction = 0;
}

void queue_sub_spindle_mode_block(int32_t argument) { queue_mode_block(LDEVICE_SUB_SPINDLE_MODE, argument); }

void queue_sub_spindle_p0_block() {
  device_block(LDEVICE_SUB_SPINDLE_P0);
  commit_motion_block();
}

void queue_tool_use_count_block(int16_t tool) {
  motion_block_rec& r = device_block(LDEVICE_TOOL_USE_COUNT);
  t_value(r) = tool;
  commit_motion_block();
}

// G200 with an X (or Z) word: that word's move as a device block.
static void queue_g200_axis_block(int32_t device, int16_t axis, char letter) {
  // The word count decides, not the value, so X0 still queues a move to 0.
  if (modal_codes[GROUP_NONMODAL] != 200 || block_word_counts[letter_slot(letter)] == 0) return;
  motion_block_rec& r = device_block(device);
  r.kind[axis] = 2;
  r.target[axis] = block_word_values[letter_slot(letter)];
  commit_motion_block();
}

void queue_g200_x_block() { queue_g200_axis_block(50, AXIS_X, 'X'); }
void queue_g200_z_block() { queue_g200_axis_block(51, AXIS_Z, 'Z'); }

// --- other letters ---

void queue_p91_block(int32_t value) {
  motion_block_rec& r = fresh_block('P', INTERNAL_WORD_CODE);
  r.value = 91;
  t_value(r) = value;
  commit_motion_block();
}

// A negative speed is refused before the mode is looked at, so it raises the alarm under G96 too.
int32_t clamp_commanded_speed(int32_t rpm, int16_t main) {
  if (rpm < 0) {
    queue_special_block(ALARM_NEGATIVE_RPM);
    return 0;
  }
  // Under G96 the S word is a surface speed, so a limit in rpm cannot be applied to it here.
  if (css_in_force()) return rpm;
  int32_t limit = par<PAR_MAX_SPINDLE_RPM>();
  if (!main) limit = par<LPAR_MAX_SUBSPINDLE_RPM>();
  else if (current_gear == GEAR_LOW) limit = par<PAR_MAX_SP_RPM_LOW_GEAR>();
  return rpm > limit ? limit : rpm;
}

void queue_spindle_speed_block(int32_t rpm, int16_t main) {
  // The alarm block of a negative speed goes before the caller's record.
  const int32_t speed = clamp_commanded_speed(rpm, main);
  motion_block_rec& r = write_record();
  r.letter = 'S';
  r.code = main ? INTERNAL_WORD_CODE : SUB_SPINDLE_OUTPUT_CODE;
  r.value = speed;
  commit_motion_block();
  // Only the main spindle's value is remembered, after limiting; under G96 it is the S word as
  // given.
  if (main) main_spindle_queued_speed = speed;
}

int16_t queue_spindle_jog_block(int32_t rpm) {
  // 1. The gear the speed needs.
  if (!gear_box_disabled()) {
    // A speed equal to the change point belongs to high gear: with 1000, a speed of 1000 asks for
    // high and 999 for low. No block is queued if the switch read for that gear gives 0.
    const int32_t change = par<PAR_HIGH_LOW_GEAR_CHANGE>();
    if (rpm >= change && get_gear_switch_b_hw() != 0) queue_gear_change_block(1);
    else if (rpm < change && get_gear_switch_a_hw() != 0) queue_gear_change_block(0);
  }
  // 2. The caller's record takes the speed.
  motion_block_rec& r = write_record();
  r.letter = 'K';
  r.code = INTERNAL_WORD_CODE;
  t_value(r) = 1;
  r.value = rpm;
  commit_motion_block();
  // 3-4.
  queue_mcode_block(OUTPUT_DRIVE_SPINDLE_FORWARD, 1);
  // The run step goes last, behind the speed and the forward output, in a cleared record of its
  // own.
  motion_block_rec& run = fresh_block('K', INTERNAL_WORD_CODE);
  t_value(run) = 2;
  commit_motion_block();
  return 0;
}

int16_t queue_axis_move_block(int32_t target, int16_t gcode, int16_t axis, int32_t feed) {
  motion_block_rec& r = write_record();
  r.letter = 'B';
  r.code = INTERNAL_WORD_CODE;
  // The A axis fields are borrowed as arguments here: the kind holds the G code and the target
  // holds the axis number, counted from U as 0.
  r.kind[AXIS_A] = gcode;
  r.target[AXIS_A] = axis;
  r.value = target;
  if (bar_feeder_status.load() != 0) r.marks = int16_t(r.marks | 0x3);
  // A linear target in 0.001 mm is converted: 25400 * 100 / 254 = 10000, one inch. A rotary axis
  // keeps its target as given. The product is 64 bits wide because a long travel times 100 can
  // pass the 32-bit range.
  if (metric()) {
    // The auxiliary axes work in 0.0001 inch.
    if (!(axis_switches(int16_t(AXIS_U + axis)) & LSW_ROTARY_AXIS)) r.value = int32_t(int64_t(target) * 100 / 254);
    r.feed = feed;
  } else {
    r.feed = feed / 10;
  }
  commit_motion_block();
  return 0;
}

void queue_axis_jog_block(int16_t axis) {
  motion_block_rec& r = fresh_block('J', INTERNAL_WORD_CODE);
  // A negative argument also names an axis, shifted by one so that axis 0 can be named: -1 means 0
  // and -3 means 2. It selects the position read from the registers instead of the interpreter's
  // target.
  const int16_t a = axis >= 0 ? axis : int16_t(-axis - 1);
  int32_t position = 0;
  if (axis >= 0) position = a < config_axis_count ? axis_targets[a] : 0;
  else if (a < 10) position = counts_to_units(axis_position_regs[a][1].load(std::memory_order_relaxed), a);
  // The axis number is stored in any case; an axis outside both ranges below, or a disabled U, V
  // or W, leaves its target at 0.
  r.value = a;
  if (a >= AXIS_X && a <= AXIS_C) r.target[a] = position;
  else if (a >= AXIS_U && a <= AXIS_W && !axis_disabled(a)) r.target[a] = position;
  commit_motion_block();
}

void queue_turret_tool_block(int16_t tool) {
  motion_block_rec& r = fresh_block('T', INTERNAL_WORD_CODE);
  // Letter and code are those of a device block; the tool number stands where device_block puts
  // the device code.
  r.value = tool;
  commit_motion_block();
}

void queue_xyz_machine_move(int32_t x, int32_t y, int32_t z) {
  motion_block_rec& r = fresh_block(0, 0);
  for (int16_t a : {AXIS_X, AXIS_Y, AXIS_Z}) r.kind[a] = 2;
  // The interpreter's targets are set together with the record, so later moves start from this
  // position.
  r.target[AXIS_X] = axis_targets[AXIS_X] = x;
  r.target[AXIS_Y] = axis_targets[AXIS_Y] = y;
  r.target[AXIS_Z] = axis_targets[AXIS_Z] = z;
  commit_motion_block();
}

// --- groups ---

void queue_spindle_stop() {
  // Both outputs are switched off whatever spindle_direction says. If a resync is marked, the mode
  // block that follows carries -1 instead of 0.
  queue_mcode_block(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
  queue_mcode_block(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
  queue_main_spindle_mode_block(0);
  spindle_direction = 0;
}

void queue_sub_spindle_stop() {
  queue_sub_spindle_output_block(OUTPUT_DRIVE_SPINDLE_FORWARD, 0);
  queue_sub_spindle_output_block(OUTPUT_DRIVE_SPINDLE_REVERSE, 0);
  queue_sub_spindle_mode_block(0);
  sub_spindle_direction = 0;
}

void queue_spindle_css_block() {
  const int32_t argument = css_in_force() ? 0 : -1;
  if (main_spindle_selected()) queue_main_spindle_mode_block(argument);
  else queue_sub_spindle_mode_block(argument);
  // Cleared here as well because queue_mode_block clears it only when the resync marker was set.
  spindle_mode_resync_pending = 0;
}

int16_t index_turret_to_tool(int16_t tool) {
  // 1.
  const int16_t type = tool_changer_type();
  if (type < 0 || type > 4) return 0;
  // 2. The stations wrap.
  const int32_t method = get_setting(LSETTING_TOOL_CHANGE_METHOD);
  const int16_t stations =
      ((type == 2 || type == 3) && (method == 1 || method == 2)) ? int16_t(50) : number_of_tools();
  // This is no modulo: with 50 stations, 51 and 57 both become 1, and 0 or any negative number
  // becomes 50.
  if (tool > stations) tool = 1;
  if (tool < 1) tool = stations;
  const bool changer_disabled = (common_switch_1() & CS1_DISABLE_TOOL_CHANGER) != 0;
  // 3. The tool already at the turret only counts a use.
  if (tool == current_tool && current_display != DISPLAY_GRAPHICS) {
    if (!changer_disabled) queue_tool_use_count_block(tool);
    return 0;
  }
  // 4. Without a changer the tool is set without an index.
  if (changer_disabled) {
    // If the turret may not change, nothing is queued and current_tool keeps the old tool.
    if (check_turret_can_change()) {
      queue_turret_tool_block(tool);
      current_tool = tool;
    }
    return 0;
  }
  // 5. The index sequence, its coolant suspended and restored around it.
  force_machine_coordinates = -1;
  // This word and force_machine_coordinates hold for the whole sequence and are set back at its
  // end; a new early return in between would leave them set for later blocks.
  queued_sequence_kind = -2;
  if (common_switch_3() & LCS3_LIVE_TOOLING) queue_live_tool_speed_block(0);
  live_tool_change_pending = 1;
  queue_mcode_block(OUTPUT_COOLANT_PUMP, 4);
  if (common_switch_2() & LCS2_HPC_ENABLE) {
    hpc_on = 0;
    queue_hpc_block(HPC_STEP_OFF_FOR_INDEX);
    if (restart_mode == -2) restart_machine_states.hpc = 0;
  }
  // Raised after the coolant has been suspended and lowered after it is restored, so it spans the
  // turret's blocks and the restoring block.
  sequence_block_marks = int16_t(sequence_block_marks | MARK_NO_SINGLE_STOP);
  rotate_turret(tool, 0);
  // Changed only after rotate_turret returns, so current_tool still names the old tool while that
  // call runs.
  current_tool = tool;
  queue_mcode_block(OUTPUT_COOLANT_PUMP, 3);
  sequence_block_marks = int16_t(sequence_block_marks & ~MARK_NO_SINGLE_STOP);
  queued_sequence_kind = 0;
  force_machine_coordinates = 0;
  return 0;
}

void make_alarm_block(int16_t number, int16_t slot) {
  clear_motion_block(slot);
  // The negative code marks the alarm: number 199 is stored as -199. The write index does not
  // move, so queueing the slot is left to the caller.
  motion_queue[slot].code = int16_t(-number);
  special_block_slot = slot;
  special_block_pending = 0;
}

// These values must match the initializers at the top: gear and tool restart at high and 1, not at
// 0. A new state word needs a line here too.
void reset_command_block_words() {
  sub_spindle_direction = 0;
  current_gear = GEAR_HIGH;
  sub_spindle_commanded_speed = 0;
  main_spindle_queued_speed = 0;
  current_tool = 1;
  live_tool_change_pending = 0;
  spindle_mode_resync_pending = 0;
  css_resync_marker = 0;
}
