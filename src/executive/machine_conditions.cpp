// Axis availability and machine condition checks (CNC thread): which axes may
// be used or chosen, the alarms of the axes a block may not command, the
// encoder scale factor, the jog handle as cursor keys, the key wait that
// keeps the machine supervised, the DC bus reading, the pallet and fixture
// clamp interlocks while the spindle turns, and the reset of the overrides.
// Owns nothing in battery-backed memory.
#include "executive/machine_conditions.h"

#include "conversational/conversational.h"
#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "emulator/keys.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/coolant.h"
#include "executive/devices/rotary_brakes.h"
#include "executive/discrete_io.h"
#include "executive/display_keys.h"
#include "executive/execution_reset.h"
#include "executive/global_keys.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/periodic_service.h"
#include "executive/units.h"
#include "interpreter/block_parser.h"
#include "interpreter/graphics_view.h"
#include "interpreter/machine_queries.h"
#include "interpreter/macro_variables.h"
#include "toolchanger/tool_changer.h"

std::atomic<uint32_t> simulated_bus_register;
int32_t pallet_clamp_grace_deadline;

namespace {

inline constexpr int16_t PAR_PALLET_LOCK_INPUT = 256;
inline constexpr int16_t PAR_FIXTURE_CLAMP_INPUT = 738;
inline constexpr int16_t PALLET_CHANGE_DEVICE_COMMAND = 180;  // the controller runs a pallet change
inline constexpr int32_t PALLET_CLAMP_GRACE_TICKS = 150;

// Each axis with its bit of block_axis_mask and the alarm of a block that names it while unavailable.
struct axis_word_alarm {
  int16_t axis;
  int32_t mask_bit;
  int16_t alarm;
};
constexpr axis_word_alarm block_axis_alarms[] = {
    {0, 0x800000, ALARM_X_AXIS_DISABLED},   // X
    {1, 0x1000000, ALARM_Y_AXIS_DISABLED},  // Y
    {2, 0x2000000, ALARM_Z_AXIS_DISABLED},  // Z
    {3, 0x1, ALARM_A_AXIS_DISABLED},        // A
    {4, 0x2, ALARM_B_AXIS_DISABLED},        // B
    {5, 0x4, ALARM_C_AXIS_DISABLED},        // C
    {9, 0x80000, ALARM_TT_AXIS_DISABLED},   // T, not with changer types 6 and 10
    {6, 0x100000, ALARM_U_AXIS_DISABLED},   // U
    {7, 0x200000, ALARM_V_AXIS_DISABLED},   // V
    {8, 0x400000, ALARM_W_AXIS_DISABLED},   // W
};

bool in_jog_mode() { return operating_mode == MODE_JOG || operating_mode == MODE_CONV_JOG; }

// Input named by a clamp parameter: number parameter + 1, the second bank above 31.
bool clamp_input_on(int32_t parameter) {
  if (parameter > 31) return read_input_bank2(int16_t(parameter - 31)) != 0;
  return read_input(int16_t(parameter + 1)) != 0;
}

bool pallet_not_clamped() {
  const int32_t input = par<PAR_PALLET_LOCK_INPUT>();
  const int16_t type = pallet_changer_type();
  if ((type == 4 || type == 5) && par<PAR_A_INDEXER_INCREMENT>() != 0) {
    // An indexing pallet unclamps while its brake output is on, and a moment after.
    const int32_t now = tick_count.load(std::memory_order_relaxed);
    if (read_output(OUTPUT_BRAKE_4TH_AXIS)) {
      pallet_clamp_grace_deadline = now + PALLET_CLAMP_GRACE_TICKS;
      return false;
    }
    if (now - pallet_clamp_grace_deadline < 0) return false;
  }
  return input != 0 && clamp_input_on(input) &&
         controller_device_command.load(std::memory_order_relaxed) != PALLET_CHANGE_DEVICE_COMMAND;
}

bool fixture_not_clamped() {
  const int32_t input = par<PAR_FIXTURE_CLAMP_INPUT>();
  if (input != 0 && clamp_input_on(input)) return true;
  if (!(common_switch_3() & CS3_CHK_HIDDN_MACRO_VAR)) return false;
  float value = 0;
  return read_macro_variable(HIDDEN_MACRO_VARIABLE, &value) == 0 && value != 0.0f;
}

}  // namespace

// --- axes ---

int16_t axis_unavailable(int16_t axis) {
  if (axis_switches(axis) & SW_INVIS_AXIS) return -1;
  if constexpr (is_lathe) return 0;  // the lathe has no rotary-table lock
  return is_rotary_axis_locked(axis) == -1 ? -1 : 0;
}

int16_t axis_selectable(int16_t axis) {
  if (axis_unavailable(axis) == -1) return 0;
  return axis_disabled(axis) ? 0 : -1;
}

int16_t check_axes_disabled() {
  int16_t posted = 0;
  const int16_t changer = tool_changer_type();
  for (const auto& a : block_axis_alarms) {
    if (!(block_axis_mask & a.mask_bit) || axis_unavailable(a.axis) != -1) continue;
    if (a.axis == 9 && (changer == 6 || changer == 10)) continue;
    post_alarm(a.alarm);
    posted = -1;
  }
  return posted;
}

int16_t get_encoder_scale_factor(int16_t axis) {
  const int32_t factor = get_axis_parameter(KIND_ENC_SCALE_FACTOR, axis);
  if (factor >= 1 && factor <= 10000) return int16_t(factor);
  const int32_t sw = axis_switches(axis);
  if (!(sw & SW_SCALE_FACT_X)) return 1;
  const bool lo = (sw & SW_SCALE_X_LO) != 0, hi = (sw & SW_SCALE_X_HI) != 0;
  return lo ? (hi ? 9 : 5) : (hi ? 7 : 3);
}

int32_t distance_from_axis_position(int16_t axis, int32_t counts) {
  const int32_t present = current_display == DISPLAY_GRAPHICS
                              ? graphics_positions[axis]
                              : counts_to_units(axis_position_regs[axis][1].load(std::memory_order_relaxed), axis);
  return counts_to_units(counts, axis) - present;
}

// --- the jog handle as keys ---

int16_t poll_handle_as_keys(int16_t down_key, int16_t up_key) {
  const int32_t count = jog_handle_count.load(std::memory_order_relaxed);
  if (count == handle_scroll_reference || spindle_by_handle || feed_by_handle || in_jog_mode() ||
      !(common_switch_1() & CS1_HANDLE_CURSOR))
    return 0;
  const int16_t key = count < handle_scroll_reference ? down_key : up_key;
  handle_scroll_reference = count;
  return key;
}

int16_t poll_handle_as_cursor_key() {
  if (!(common_switch_1() & CS1_HANDLE_CURSOR) || current_key != 0 || spindle_by_handle == -1 ||
      feed_by_handle == -1)
    return 0;
  const int32_t count = jog_handle_count.load(std::memory_order_relaxed);
  int16_t key = 0;
  if (count != handle_scroll_reference) {
    // The handle jogs in JOG (and on the conversational jog's first page): no keys, the reference stays.
    if (operating_mode == MODE_JOG) return 0;
    if (operating_mode == MODE_CONV_JOG && conversational_page_number() == 0) return 0;
    key = count > handle_scroll_reference ? KRIGHT : KLEFT;
  }
  handle_scroll_reference = count;
  return key;
}

// --- waiting for a key ---

int16_t wait_key_serviced() {
  const int16_t alarms = alarm_count;
  for (;;) {
    int16_t key = pop_key();
    if (key == 0) key = poll_online_monitor();
    if (key != 0) return key;
    run_periodic_service();
    if (alarm_count != alarms) return 0;
    wait_pause_hw();  // also where the CNC thread stops when the program ends
  }
}

// --- DC bus ---

uint32_t read_dc_bus_voltage() {
  const uint32_t raw = analog_registers[ANALOG_DC_BUS].load(std::memory_order_relaxed);
  return ((raw >> 8) + 16675) / 33350;
}

void set_simulated_bus_voltage() {
  const int64_t volts = int64_t(par<PAR_MIN_BUSS_VOLTAGE>()) * 112 / 100;  // x 1.12, truncated
  // raw >> 8 = volts x 33350 reads back as volts; the register holds at most 503 V.
  const int64_t top = int64_t(UINT32_MAX >> 8) / 33350;
  const uint32_t v = uint32_t(volts < 0 ? 0 : volts > top ? top : volts);
  const uint32_t raw = (v * 33350u) << 8;
  analog_registers[ANALOG_DC_BUS].store(raw, std::memory_order_relaxed);
  // A zero reading (MIN BUSS VOLTAGE 0) keeps the low bit set so that it still counts as chosen.
  simulated_bus_register.store(raw ? raw : 1u, std::memory_order_release);
}

// --- clamp interlocks ---

void check_clamp_interlocks() {
  if (!read_output(OUTPUT_DRIVE_SPINDLE_FORWARD) && !read_output(OUTPUT_DRIVE_SPINDLE_REVERSE)) return;
  if (operating_mode == MODE_ZERO_RET || !all_axes_zeroed()) return;
  int16_t posted = 0;
  // The lathe has no pallet: its first check is empty.
  if (is_mill && pallet_not_clamped()) {
    post_alarm(ALARM_PALLET_NOT_CLAMPED);
    posted = 1;
  }
  if (fixture_not_clamped()) {
    post_alarm(ALARM_FIXTURE_CLAMP_FAILURE);
    posted = 1;
  }
  if (!posted) return;
  clear_spindle_orient_state();
  if constexpr (is_mill) tsc_step = 0;
  reset_program_execution();
}

// --- overrides ---

void reset_overrides() {
  spindle_override = 100;
  feed_override = 100;
  rapid_override_pct = 100;
  apply_feed_override();
  set_rapid_override(100);
}

// The input board inverts the inputs of this mask in its hardware, so the
// input words hold each input at its logical level and the readers never
// invert. The emulated board keeps its inputs at their logical levels too
// (its healthy pattern, the keypad's E-STOP and the inputs a test holds), so
// on the host the mask changes no reading; it is kept as the board's copy.
std::atomic<uint32_t> input_inversion_mask;

void rebuild_input_inversion_mask() { input_inversion_mask.store(uint32_t(input_invert()), std::memory_order_relaxed); }

void reset_machine_condition_words() {
  // Kept: simulated_bus_register is the emulated register's held reading; it
  // stays as the start-up chose it.
  pallet_clamp_grace_deadline = 0;
  input_inversion_mask.store(0);
}
