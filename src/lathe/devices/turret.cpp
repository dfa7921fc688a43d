// The lathe's tool turret, control side: a tool request becomes the command
// blocks of the turret type's index sequence in the lathe motion queue; the
// executor hands each turret device block to the motion controller
// (commands 50 and 49) and finishes the T block; the checks other functions
// ask before they move; the manual clamp commands, re-clamp, return home,
// the index after a zero return and the remote tool release pulse.
// Sequences are queued on the CNC thread; post_turret_device_command and
// finish_turret_t_block run inside the block executor, which the
// hardware-emulation thread steps while the mailbox is idle.
#include "lathe/devices/turret.h"
#include "lathe/devices/device_services.h"
#include "lathe/devices/turret_sequences.h"

#include "config.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/discrete_io.h"
#include "executive/execution_reset.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/position_output.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/spindle.h"
#include "executive/switch_bits.h"
#include "executive/units.h"
#include "diagnostics/online_monitor.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/graphics_view.h"
#include "interpreter/machine_queries.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/machine_control.h"
#include "lathe/control/machine_functions.h"
#include "lathe/pages/tool_offset_pages.h"
#include "lathe/pages/wear_pane.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/status_bar.h"

turret_device_command_rec turret_device_command;
int16_t turret_selected_tool;
int16_t turret_change_display_flags;
int16_t motor_turret_status;
int16_t motor_turret_status_3;

namespace {

int16_t turret_status_shown_2;  // the type-2 status the debug step text last showed
int16_t turret_status_shown_3;

constexpr int16_t SETUP_TEXT_FIND_TOOL = 0;
constexpr int16_t TURRET_STATIONS_OFF_TURRET = 50;  // gang tooling and the tool post number their tools 1-50
constexpr int32_t STATION_SPACING = 1000;            // axis units between two servo-turret stations
constexpr int16_t TURRET_AXIS_MASK = 1 << TURRET_AXIS;
constexpr int32_t RELEASE_PULSE_TICKS = 25;

enum class family : int16_t { none, servo, motor_2, motor_3 };

family turret_family(int16_t type) {
  switch (type) {
    case 0: case 1: case 4: return family::servo;
    case 2: return family::motor_2;
    case 3: return family::motor_3;
    default: return family::none;
  }
}
family turret_family() { return turret_family(tool_changer_type()); }

int32_t tool_change_method() { return get_setting(LSETTING_TOOL_CHANGE_METHOD); }
bool changer_disabled() { return (common_switch_1() & CS1_DISABLE_TOOL_CHANGER) != 0; }
bool fwd_cw() { return (common_switch_2() & LCS2_TC_FWD_CW) != 0; }
bool debug_display() { return debug_display_mode == DEBUG_DISPLAY_MODE_ON; }
int16_t motor_base(family f) { return int16_t(f == family::motor_2 ? TURRET_MOTOR_2_BASE : TURRET_MOTOR_3_BASE); }
// The base of the family's clamp codes: servo 1002-1005, motor turrets 2012-2015 and 3012-3015.
int32_t clamp_base(family f) { return f == family::servo ? TURRET_SERVO_BASE : motor_base(f) + TURRET_STEP_FINISH; }
int16_t input(int16_t n) { return read_input(n); }
int16_t input2(int16_t n) { return read_input_bank2(n); }
bool z_at_change_position() {
  const int32_t z = axis_position_regs[AXIS_Z][0].load(std::memory_order_relaxed);
  return z == 0 || z == par<PAR_Z_TOOL_CHANGE_OFFSET>();
}

// The block at the queue's read index (the executor's block).
motion_block_rec& read_record() { return motion_queue[motion_queue_read_index.load(std::memory_order_acquire)]; }

// --- blocks ---

motion_block_rec& device_record(int32_t code) {
  motion_block_rec& r = start_queue_record('T', INTERNAL_WORD_CODE);
  r.value = TURRET_DEVICE_WORD;
  r_value(r) = code;
  return r;
}

void queue_turret_device_block(int32_t code, int32_t argument = 0) {
  motion_block_rec& r = device_record(code);
  t_value(r) = argument;
  commit_motion_block();
}

// A clamp-start block: marked for the executor unless it is the first block
// after CYCLE START; with setting 42 the program stops after the change.
void queue_clamp_start_block(int32_t code) {
  motion_block_rec& r = device_record(code);
  if (first_block_after_start == 0) r.marks = int16_t(r.marks | DEVICE_MIRROR_CLAMP_BIT);
  commit_motion_block();
  if (get_setting(SETTING_M00_AFTER_M06) != 0) stop_after_tool_change = -1;
}

// Shifts the turret axis's coordinate by counts (run-time device 172: the
// axis in r_value, the counts in t_value).
void queue_turret_axis_shift(int32_t counts) {
  motion_block_rec& r = start_queue_record('T', INTERNAL_WORD_CODE);
  r.value = DEVICE_AXIS_OFFSET;
  r_value(r) = TURRET_AXIS;
  t_value(r) = counts;
  commit_motion_block();
}

// An absolute machine move of the turret axis alone.
void queue_turret_axis_move(int32_t target) {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.kind[TURRET_AXIS] = 2;
  r.target[TURRET_AXIS] = target;
  axis_targets[TURRET_AXIS] = target;
  commit_motion_block();
}

void queue_dwell(int32_t ms) {
  if (queue_dwell_block(ms) != 0) queue_dwell_block(0);  // a parameter out of range waits nothing
}

// Index on the fly: with G200 in the block being interpreted, the retract
// move takes U and W as incremental X and Z distances, the approach move X
// and Z as absolute positions; X is given as a diameter.
void queue_index_on_fly_move(bool approach) {
  if (!(block_axis_mask & gcode_present_bit) || modal_codes[GROUP_NONMODAL] != 200) return;
  const char x_letter = approach ? 'X' : 'U', z_letter = approach ? 'Z' : 'W';
  const int16_t mode = approach ? int16_t(90) : int16_t(91);
  int32_t mask = 0, x = axis_targets[AXIS_X], z = axis_targets[AXIS_Z];
  if (block_word_counts[letter_slot(x_letter)] > 0) {
    x = set_axis_target(scale_for_diameter(block_word_values[letter_slot(x_letter)], AXIS_X, 1), AXIS_X, mode);
    mask |= MOVE_X;
  }
  if (block_word_counts[letter_slot(z_letter)] > 0) {
    z = set_axis_target(block_word_values[letter_slot(z_letter)], AXIS_Z, mode);
    mask |= MOVE_Z;
  }
  if (mask == 0) return;
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  if (mask & MOVE_X) {
    r.kind[AXIS_X] = 2;
    r.target[AXIS_X] = x;
  }
  if (mask & MOVE_Z) {
    r.kind[AXIS_Z] = 2;
    r.target[AXIS_Z] = z;
  }
  commit_motion_block();
}

void queue_unclamp_part(int32_t base) {
  queue_turret_device_block(base + TURRET_STEP_UNCLAMP);
  queue_index_on_fly_move(false);
  queue_turret_device_block(base + TURRET_STEP_WAIT_UNCLAMPED);
}

void queue_clamp_part(int32_t base) {
  queue_clamp_start_block(base + TURRET_STEP_CLAMP);
  queue_index_on_fly_move(true);
  queue_turret_device_block(base + TURRET_STEP_WAIT_CLAMPED);
}

// The offset number of the T word of the block being interpreted (T0303: 3);
// the tool itself without a two-part T word.
int32_t last_t_word_offset(int16_t tool) {
  if (block_word_counts[letter_slot('T')] <= 0) return tool;
  const int32_t t = block_word_values[letter_slot('T')];
  return t >= 100 ? t % 100 : t;
}

// --- index sequences ---

void rotate_servo_turret(int16_t tool, int16_t home_first) {
  const int16_t n = number_of_tools();
  // 1.
  if (tool > n || tool < 1) tool = 1;
  // 2-4.
  queue_unclamp_part(clamp_base(family::servo));
  if (debug_display()) queue_message_block("TURRET UNLOCKED");
  if (home_first) queue_home_axes_block(TURRET_AXIS_MASK);
  // 5. The way round from the station last commanded.
  const int16_t cur = current_tool;
  int32_t d = 0;
  if (turret_direction_mode == 17) {
    d = tool < cur ? -1 : 0;
  } else if (turret_direction_mode == 18) {
    d = tool > cur ? 1 : 0;
  } else {
    const int32_t apart = tool > cur ? tool - cur : cur - tool;
    if (apart > n / 2) d = tool > cur ? 1 : -1;
  }
  // 6-8.
  const int32_t s = fwd_cw() ? -1 : 1;
  if (d != 0) queue_turret_axis_shift(units_to_counts(int32_t(n) * d * s * STATION_SPACING, TURRET_AXIS));
  queue_turret_axis_move((tool - 1) * STATION_SPACING * s);
  // 9-11.
  queue_dwell(par<PAR_TURRET_START_DELAY>());
  queue_turret_tool_block(tool);
  if (debug_display()) queue_message_block("TURRET ROTATED ");
  // 12-14.
  queue_clamp_part(clamp_base(family::servo));
  if (debug_display()) {
    queue_message_block("TURRET LOCKED  ");
    queue_dwell(1000);
    queue_message_block("               ");
  }
  queue_dwell(par<PAR_TURRET_STOP_DELAY>());
}

void rotate_motor_turret(family f, int16_t tool, int16_t home_first) {
  const int32_t base = motor_base(f);
  // 1-2.
  if (home_first) tool_in_spindle.store(0);
  // The station at the cutting position is only where the turret will stand
  // when no earlier block is still to run: with an index queued ahead (T0101
  // read ahead of this T0303 while tool 3 is still in place) the sequence is
  // queued, or the turret would stay at the earlier station.
  if (tool_in_spindle.load() == tool && is_machine_busy() == 0) return;
  // 3.
  const int32_t method = tool_change_method();
  if (method == 0) {
    queue_unclamp_part(clamp_base(f));
    queue_turret_device_block(base + TURRET_STEP_ROTATE, tool);
    queue_clamp_part(clamp_base(f));
  } else {
    queue_index_on_fly_move(false);
    queue_turret_device_block(method == 1 ? TURRET_GANG_TOOL : TURRET_TOOL_POST, tool);
    queue_index_on_fly_move(true);
  }
  // 4-5.
  queue_turret_device_block(base + TURRET_STEP_FINISH, last_t_word_offset(tool));
  if (current_display != DISPLAY_GRAPHICS) turret_change_display_flags = int16_t(turret_change_display_flags | 1);
}

// --- finishing ---

void select_tool_on_offsets_pane(int16_t tool) {
  if (operating_mode == MODE_MEM) return;
  run_tool_offsets_pane(tool);
  tool_offsets_pane_state(tool);
}

void reset_overrides_after_t() {
  if (get_setting(SETTING_M06_RESETS_OVERRIDE) == 1) reset_overrides_and_smoothness();
}

void finish_motor_turret_change(int32_t offset) {
  if (offset != 0) select_tool_on_offsets_pane(int16_t(offset));
  reset_overrides_after_t();
}

// --- device hand-off ---

bool gang_code(int32_t code) { return code == TURRET_GANG_TOOL || code == TURRET_TOOL_POST; }
bool servo_code(int32_t code) {
  return (code >= TURRET_SERVO_BASE + TURRET_STEP_UNCLAMP && code <= TURRET_SERVO_BASE + TURRET_STEP_WAIT_CLAMPED) ||
         code == TURRET_SERVO_BASE + TURRET_STEP_FINISH;
}
bool motor_code(int32_t code, int32_t base) {
  return code >= base + TURRET_STEP_ROTATE && code <= base + TURRET_STEP_FINISH + TURRET_STEP_WAIT_CLAMPED;
}

// What the controller-side sequence does at its start or end that the
// control keeps in its own words: done here, on the CNC thread, as the
// command is posted, since the emulated controller completes it at once and
// may write only the tool at the cutting position. A rotation or a gang or
// tool-post change first counts a use of the tool it leaves; selecting a
// tool clears the not-selected bit; the gang and tool-post sequences clear
// the display flags.
void note_command_effects(int32_t code) {
  const bool rotation = code == TURRET_MOTOR_2_BASE + TURRET_STEP_ROTATE || code == TURRET_MOTOR_3_BASE + TURRET_STEP_ROTATE;
  if (rotation || gang_code(code)) count_tool_usage();
  if (gang_code(code)) turret_change_display_flags = 0;
  if (code == TURRET_SERVO_BASE + TURRET_STEP_FINISH)
    machine_status_bits = int16_t(machine_status_bits & ~STATUS_TOOL_NOT_SELECTED);
}

int16_t hand_over(int32_t code, int32_t argument, const motion_block_rec& r) {
  if (restart_scan_flag == 0) note_command_effects(code);
  prepare_controller_command(gang_code(code) ? int16_t(49) : int16_t(50));
  controller_mailbox.param[6] = code;
  controller_mailbox.tool = int16_t(argument);
  turret_device_command.code = code;
  turret_device_command.argument = argument;
  turret_device_command.field_a = r.centre_i;
  turret_device_command.field_b = r.centre_j;
  turret_device_command.device_field = r.radius;
  if (restart_scan_flag == 0) set_controller_mailbox_pending(1);
  return 1;
}

// --- checks by family ---

bool servo_unlocked() { return input(LINPUT_TURRET_UNLOCKED) == 1 || input(LINPUT_TURRET_LOCKED) == 0; }
bool motor_2_unlocked() {
  return input(LINPUT_TURRET_LOCKED) == 1 || input(LINPUT_TURRET_SLOW_UNCLAMP) == 1 || read_output(LOUTPUT_TURRET_UNCLAMP) == 1;
}
bool motor_3_unlocked() { return input2(LINPUT2_TURRET_STATION_MARK) == 1 || input(LINPUT_TURRET_UNLOCKED) == 0; }

// --- debug step texts ---

constexpr const char* step_texts[] = {"                ", "Going home      ", "At home         ",
                                      "Unclamp turret  ", "Turret Unclamped", "Rotate turret   ",
                                      "Turret rotating ", "Stop rotating   ", "Clamp turret    ",
                                      "Turret clamped  "};

}  // namespace

// --- tool numbers ---

int16_t check_turret_tool_number(int32_t tool) {
  const int16_t type = tool_changer_type();
  const int32_t method = tool_change_method();
  const int32_t limit = ((type == 2 || type == 3) && (method == 1 || method == 2)) ? TURRET_STATIONS_OFF_TURRET
                                                                                   : number_of_tools();
  return tool >= 0 && tool <= limit ? int16_t(tool) : int16_t(-1);
}

int16_t tool_from_t_word(int32_t t) {
  const int32_t tool = t >= 100 ? t / 100 : t;
  return tool >= 0 && tool <= 100 ? int16_t(tool) : int16_t(-ALARM_INVALID_TOOL_NUMBER);
}

// --- sequences ---

int16_t rotate_turret(int16_t tool, int16_t home_first) {
  if (changer_disabled()) return 0;
  const family f = turret_family();
  if (f == family::servo) rotate_servo_turret(tool, home_first);
  else if (f != family::none) rotate_motor_turret(f, tool, home_first);
  return 0;
}

void queue_turret_unclamp() {
  const family f = turret_family();
  if (f != family::none) queue_unclamp_part(clamp_base(f));
}

void queue_turret_clamp() {
  const family f = turret_family();
  if (f != family::none) queue_clamp_part(clamp_base(f));
}

int16_t check_turret_can_change() {
  if (turret_family() != family::servo) return 1;
  if (axis_disabled(TURRET_AXIS)) return 1;
  queue_special_block(ALARM_TOOL_CHANGER_DISABLED);
  return 0;
}

// --- hand-off and finish (block executor) ---

int16_t post_turret_device_command(int32_t code) {
  motion_block_rec& r = read_record();
  const int32_t argument = t_value(r);
  if (code >= 3999) return 0;
  if (code < 1000) return gang_code(code) ? hand_over(code, argument, r) : int16_t(0);
  if (code < 1999) return servo_code(code) ? hand_over(code, argument, r) : int16_t(0);
  const int32_t base = code < 2999 ? TURRET_MOTOR_2_BASE : TURRET_MOTOR_3_BASE;
  if (code == base + TURRET_STEP_FINISH) {
    finish_motor_turret_change(argument);
    return 0;
  }
  return motor_code(code, base) ? hand_over(code, argument, r) : int16_t(0);
}

void finish_turret_t_block(int16_t tool) {
  const family f = turret_family();
  if (f == family::none) return;
  if (f != family::servo) {
    if (tool != 0) select_tool_on_offsets_pane(tool);
    reset_overrides_after_t();
    return;
  }
  if (tool < 1 || tool > 49 || check_turret_tool_number(tool) < 0) return;
  turret_selected_tool = tool;
  // The select-tool command carries the T block's own argument words; the
  // controller takes the tool from turret_selected_tool.
  const motion_block_rec& r = read_record();
  hand_over(TURRET_SERVO_BASE + TURRET_STEP_FINISH, 0, r);
  select_tool_on_offsets_pane(tool);
  reset_overrides_after_t();
}

// --- checks ---

int16_t check_turret_clamped() {
  const int16_t type = tool_changer_type();
  const bool mdi = operating_mode == MODE_MDI;
  bool fault = false;
  switch (type) {
    case 0: case 1: fault = servo_unlocked(); break;
    case 4: return 0;
    case 2: fault = motor_2_unlocked() && !mdi && tool_change_method() == 0; break;
    case 3: fault = motor_3_unlocked() && !mdi && tool_change_method() == 0; break;
    default: return -1;
  }
  if (!fault) return 0;
  post_alarm(ALARM_SHUTTLE_FAULT);
  return -1;
}

int16_t is_turret_locked() {
  const bool mdi = operating_mode == MODE_MDI;
  switch (tool_changer_type()) {
    case 0: case 1: return servo_unlocked() ? 0 : 1;
    case 2: return (tool_change_method() != 0 || !motor_2_unlocked() || mdi) ? 1 : 0;
    case 3: return (!motor_3_unlocked() || mdi) ? 1 : 0;
    default: return 1;
  }
}

int16_t turret_lock_fails() {
  switch (tool_changer_type()) {
    case 0: case 1: return servo_unlocked() ? 1 : 0;
    case 2: return motor_2_unlocked() && tool_change_method() == 0 ? 1 : 0;
    case 3: return input(LINPUT_TURRET_UNLOCKED) == 0 && tool_change_method() == 0 ? 1 : 0;
    default: return 0;
  }
}

void check_turret_locked_alarm() {
  if (turret_lock_fails()) post_alarm(ALARM_SHUTTLE_FAULT);
}

int16_t check_turret_position() {
  const int16_t type = tool_changer_type();
  bool refuse = false;
  if (type == 0 || type == 1) refuse = !z_at_change_position() && servo_unlocked();
  else if (type == 4) refuse = !z_at_change_position();
  if (!refuse) return 1;
  post_alarm(ALARM_SHUTTLE_FAULT);
  return 0;
}

int16_t check_motor_turret_2_position() {
  if (z_at_change_position() || !motor_2_unlocked() || tool_change_method() != 0) return 1;
  post_alarm(ALARM_SHUTTLE_FAULT);
  return 0;
}

int16_t check_motor_turret_3_position() {
  if (z_at_change_position() || tool_change_method() != 0) return 1;
  post_alarm(ALARM_SHUTTLE_FAULT);
  return 0;
}

void reclamp_turret() {
  const family f = turret_family();
  bool unlocked = false;
  if (f == family::servo) unlocked = servo_unlocked();
  else if (f == family::motor_2)
    unlocked = input(LINPUT_TURRET_SLOW_UNCLAMP) == 1 && read_output(LOUTPUT_TURRET_UNCLAMP) == 1 && tool_change_method() == 0;
  else if (f == family::motor_3) unlocked = input(LINPUT_TURRET_UNLOCKED) == 0 && tool_change_method() == 0;
  if (!unlocked) return;
  reset_program_execution();
  queue_turret_unclamp();
  queue_turret_clamp();
}

void reclamp_servo_turret() {
  if (turret_family() != family::servo) return;
  reset_program_execution();
  queue_unclamp_part(clamp_base(family::servo));
  queue_clamp_part(clamp_base(family::servo));
}

int16_t get_turret_axis() { return turret_family() == family::servo ? TURRET_AXIS : TURRET_NO_AXIS; }

// --- home ---

void return_turret_home() {
  const family f = turret_family();
  if (f == family::none) return;
  if (f == family::servo && require_axes_zeroed() != 0) return;
  machine_sequence_active = -1;
  move_axes_to_home(1);
  const int32_t tool = get_setting(SETTING_TOOL_AT_POWER_UP);
  if (!changer_disabled() && tool != 0) index_turret_to_tool(int16_t(tool));
  machine_sequence_active = 0;
  const int32_t aux = get_setting(SETTING_AUX_AXIS_NUMBER);
  for (int16_t i = 0; i < aux && i < 3; ++i) queue_axis_move_block(0, 90, i, 0);
}

void home_turret_after_zero_return(int16_t tool) {
  if (tool <= 0) tool = int16_t(get_setting(SETTING_TOOL_AT_POWER_UP));
  if (tool <= 0) tool = 1;
  const family f = turret_family();
  if (f == family::servo) {
    if (!(axis_switches_2(TURRET_AXIS) & LSW2_NO_ZERO_HOME)) rotate_turret(tool, 1);
  } else if (f != family::none) {
    rotate_turret(tool, 1);
  }
}

void recover_turret() {
  switch (tool_changer_type()) {
    case 2:
    case 3: {
      // The station is forgotten: the rotation starts with the turret's own home search.
      int16_t tool = tool_in_spindle.load();
      if (tool <= 0) tool = int16_t(get_setting(SETTING_TOOL_AT_POWER_UP));
      if (tool <= 0) tool = 1;
      rotate_turret(tool, 1);
      break;
    }
    case 4: reclamp_turret(); break;
    default: break;
  }
}

// --- texts ---

void show_turret_block_text(int32_t code) {
  const family f = turret_family();
  if (f != family::motor_2 && f != family::motor_3) return;
  motion_block_rec& r = read_record();
  if (r.letter != 'T' || r.value != TURRET_DEVICE_WORD || r_value(r) != code) return;
  const int32_t base = motor_base(f);
  switch (code - base) {
    case TURRET_STEP_FINISH: {
      char text[40];
      // The block's argument names the station (its value word only marks
      // the block as a turret step).
      format_string(text, "%s%2d", get_setup_page_text(SETUP_TEXT_FIND_TOOL), t_value(r));
      show_message(text, 0);
      simulated_tool = int16_t(t_value(r));
      break;
    }
    case TURRET_STEP_ROTATE:
      show_message("Turret Rotating", 0);
      simulated_tool = int16_t(t_value(r));
      break;
    case TURRET_STEP_FINISH + TURRET_STEP_UNCLAMP: show_message("Unclamp Turret", 0); break;
    case TURRET_STEP_FINISH + TURRET_STEP_WAIT_UNCLAMPED:
      show_message("Turret unclmped", 0);
      machine_status_bits = int16_t(machine_status_bits & ~STATUS_TURRET_UNCLAMPED);
      turret_change_display_flags = 0;
      break;
    case TURRET_STEP_FINISH + TURRET_STEP_CLAMP: show_message("Clamp Turret   ", 0); break;
    case TURRET_STEP_FINISH + TURRET_STEP_WAIT_CLAMPED:
      show_message("Turret clamped ", 0);
      machine_status_bits = int16_t(machine_status_bits & ~STATUS_TURRET_UNCLAMPED);
      turret_change_display_flags = 0;
      break;
    default: break;
  }
}

void show_turret_step_texts() {
  draw_tool_install_prompt();  // the tool post's blinking prompt (setting 113 = 2 only)
  const family f = turret_family();
  if ((f != family::motor_2 && f != family::motor_3) || tool_change_method() != 0 || !debug_display()) return;
  const int16_t status = f == family::motor_2 ? motor_turret_status : motor_turret_status_3;
  int16_t& shown = f == family::motor_2 ? turret_status_shown_2 : turret_status_shown_3;
  if (status == shown) return;
  shown = status;
  show_message(status >= 1 && status <= 9 ? step_texts[status] : step_texts[0], 0);
}

// --- remote tool release ---
// The pulse goes out on output 24, the relay M51 also drives.

void run_remote_tool_release() {
  switch (tool_release_state) {
    case 1:
      tool_release_deadline = tick_count.load(std::memory_order_relaxed);
      tool_release_state = 2;
      [[fallthrough]];
    case 2:
      tool_release_state = 3;
      [[fallthrough]];
    case 3:
      write_output_relay_hw(LOUTPUT_RELAY_M51, 1);
      tool_release_deadline = tick_count.load(std::memory_order_relaxed) + RELEASE_PULSE_TICKS;
      tool_release_state = 4;
      return;
    case 4:
      // Signed difference: the deadline holds across the tick counter's wrap.
      if (tick_count.load(std::memory_order_relaxed) - tool_release_deadline > 0) return;
      if (input2(LINPUT2_TOOL_RELEASED) != 1) return;
      end_remote_tool_release();
      return;
    default: return;
  }
}

void end_remote_tool_release() {
  // Output 24 also opens the automatic door: with no release running it is left alone.
  if (tool_release_state == 0 && tool_release_active == 0) return;
  write_output_relay_hw(LOUTPUT_RELAY_M51, 0);
  tool_release_state = 0;
  tool_release_active = 0;
}

void reset_turret_words() {
  turret_device_command = turret_device_command_rec{};
  turret_selected_tool = 0;
  turret_change_display_flags = 0;
  motor_turret_status = 0;
  motor_turret_status_3 = 0;
  turret_status_shown_2 = 0;
  turret_status_shown_3 = 0;
}
