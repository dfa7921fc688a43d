// Door-interlock permissions (CNC thread): the door state word and one
// permission word per class of machine action, recomputed from the door
// switch (input 9, 1 = open), the emergency stop (input 8), SAFETY CIRCUIT,
// DOOR STOP SPINDLE, setting 51 DOOR HOLD OVERRIDE, the automatic door and,
// on the mill, the pallet switch of pallet changer type 3. The door state word
// is shared with the hardware-emulation thread, which turns 0 into -1 on
// every pass; the permission words are the CNC thread's own. Owns nothing in
// battery-backed memory.
#include "executive/devices/door_interlock.h"

#include "config.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_queue.h"
#include "pallet/pallet_changer.h"

int16_t interlock_permissions[interlock_class_count];
int16_t zeroing_pending;

namespace {

inline constexpr int16_t PALLET_CHANGER_WITH_SWITCH = 3;  // the pallet changer type whose switch gates the door
// Device commands of the controller during which the spindle keeps turning with the door open.
inline constexpr int16_t DEVICE_SPINDLE_ORIENT_A = 49, DEVICE_SPINDLE_ORIENT_B = 50;

// The lathe's machine-function steps during which the spindle keeps turning with the door open.
inline constexpr int16_t LDEVICE_SPINDLE_ORIENT_A = 17, LDEVICE_SPINDLE_ORIENT_B = 18;

// LATHE: the executor taps (run-state bit 0x20) and the executing queue block
// carries flag 0x2.
[[maybe_unused]] bool lathe_tap_block_executing() {
  if (!(executing_block_flags.load(std::memory_order_relaxed) & BLOCK_TAP)) return false;
  const int16_t slot = word_done_marker.load(std::memory_order_relaxed);
  return slot >= 0 && slot < motion_queue_size && (motion_queue[slot].flags & BLOCK_BEGIN) != 0;
}

int16_t& word(int16_t interlock_class) { return interlock_permissions[interlock_class - 1]; }

bool door_open() { return read_input(INPUT_DOOR_SAFETY_SWITCH) == 1; }
bool safety_circuit() { return (common_switch_1() & CS1_SAFETY_CIRCUIT) != 0; }
bool door_stop_spindle() { return (common_switch_1() & CS1_DOOR_STOP_SPINDLE) != 0; }
int32_t door_hold_override() { return get_setting(SETTING_DOOR_HOLD_OVERRIDE); }
bool on_graphics() { return current_display == DISPLAY_GRAPHICS; }
bool automatic_door() { return par<PAR_A_DOOR_OPEN_ERRTIME>() != 0 && get_setting(SETTING_AUTO_DOOR) == 1; }
// Bit 0x20 of byte 24 of the operator-station image.
bool station_door_bit() { return (operator_station_image[24] & 0x20) != 0; }
// Both bits 0x05 of byte 19.
bool station_spindle_bits() { return (operator_station_image[19] & 0x05) == 0x05; }

// The pallet of changer type 3 is out of place (its switch reads off).
bool pallet_out_of_place() {
  if constexpr (is_mill)
    return pallet_changer_type() == PALLET_CHANGER_WITH_SWITCH && read_pallet_switch_input() == 0;
  return false;
}

// Class 1: jogging.
int16_t compute_jog_permission() { return safety_circuit() && door_open() ? 1 : -1; }

// Class 2: the spindle. A refused or restricted spindle passes through -2 for
// one recomputation, after which its user gives back the commanded speed.
int16_t compute_spindle_permission() {
  const int16_t w = word(INTERLOCK_SPINDLE);
  const bool open = door_open();
  if (safety_circuit()) {
    if (!open) return -1;
    return station_door_bit() && station_spindle_bits() ? 0 : 1;
  }
  if (!open && door_hold_active && (w == 0 || w == 1)) return w;
  if (!open || (!door_stop_spindle() && door_hold_override() == 1)) return w >= 0 ? -2 : -1;
  const int16_t device = controller_device_command.load(std::memory_order_relaxed);
  if constexpr (is_lathe) {
    // The lathe keeps its spindle for its orientation steps and for a tap
    // whose executing queue block began the tapping sequence.
    if (device == LDEVICE_SPINDLE_ORIENT_A || device == LDEVICE_SPINDLE_ORIENT_B || lathe_tap_block_executing())
      return -1;
  } else if (device == DEVICE_SPINDLE_ORIENT_A || device == DEVICE_SPINDLE_ORIENT_B ||
             (executing_block_flags.load(std::memory_order_relaxed) & BLOCK_TAP)) {
    return -1;
  }
  if (door_stop_spindle()) return cycle_running ? 0 : 1;
  return 1;
}

// Class 3: the G28 home key.
int16_t compute_home_permission() {
  if (!door_open() || on_graphics()) return -1;
  return safety_circuit() || door_hold_override() == 0 ? 0 : -1;
}

// Class 4: asked for by no action, kept with the others.
int16_t compute_class4_permission() { return safety_circuit() && door_open() && station_door_bit() ? 0 : -1; }

// Class 5: zero return and servo on; a demanded door cycle ends once every axis is zeroed.
int16_t compute_zero_return_permission() {
  if (zeroing_pending == -1 && all_axes_zeroed()) zeroing_pending = 0;
  if (!door_open() && !pallet_out_of_place()) return -1;
  if (zeroing_pending == -1 && !safety_circuit() && door_hold_override() != 0) return -1;
  if (safety_circuit()) return 0;
  if (!door_stop_spindle() && door_hold_override() == 1) return -1;
  return 0;
}

// Class 6: the program cycle; with an automatic door, 1 asks the caller to close it first.
int16_t compute_cycle_permission() {
  if (on_graphics() || !door_open()) return -1;
  if (!safety_circuit() && !door_stop_spindle() && door_hold_override() == 1) return -1;
  return automatic_door() ? 1 : 0;
}

void clear_interlock_permissions() {
  for (int16_t& w : interlock_permissions) w = 0;
}

void compute_interlock_permission(int16_t interlock_class) {
  switch (interlock_class) {
    case INTERLOCK_JOG: word(INTERLOCK_JOG) = compute_jog_permission(); break;
    case INTERLOCK_SPINDLE: word(INTERLOCK_SPINDLE) = compute_spindle_permission(); break;
    case INTERLOCK_HOME: word(INTERLOCK_HOME) = compute_home_permission(); break;
    case INTERLOCK_CLASS_4: word(INTERLOCK_CLASS_4) = compute_class4_permission(); break;
    case INTERLOCK_ZERO_RETURN: word(INTERLOCK_ZERO_RETURN) = compute_zero_return_permission(); break;
    case INTERLOCK_CYCLE: word(INTERLOCK_CYCLE) = compute_cycle_permission(); break;
    default: break;
  }
}

// The order in which class 0 recomputes them: zero return before the spindle,
// whose -2 pass follows the others.
void update_all_interlock_permissions() {
  for (int16_t c : {INTERLOCK_JOG, INTERLOCK_ZERO_RETURN, INTERLOCK_CLASS_4, INTERLOCK_HOME, INTERLOCK_SPINDLE,
                    INTERLOCK_CYCLE})
    compute_interlock_permission(c);
}

void require_door_cycle() {
  door_state.store(0);
  zeroing_pending = -1;
}

}  // namespace

int16_t get_door_state() { return door_state.load(); }

int16_t get_interlock_permission(int16_t interlock_class) {
  if (interlock_class < 1 || interlock_class > interlock_class_count) return 0;
  return word(interlock_class);
}

void update_door_state(int16_t value) {
  int16_t state = value;
  if ((door_hold_override() != 0 || controller_s_version) && !safety_circuit())
    state = -1;
  else if (read_input(INPUT_EMERGENCY_STOP) == 1 && !door_open() && safety_circuit())
    state = 0;  // an emergency stop with the door closed asks for a door cycle
  else if (door_open())
    state = -1;
  if (door_state.exchange(state) != state) update_interlock_permission(INTERLOCK_ALL);
}

void update_interlock_permission(int16_t interlock_class) {
  if (door_state.load() == 0 && interlock_class != INTERLOCK_DOOR_CYCLE) {
    clear_interlock_permissions();
    return;
  }
  if (interlock_class == INTERLOCK_ALL)
    update_all_interlock_permissions();
  else if (interlock_class == INTERLOCK_DOOR_CYCLE)
    require_door_cycle();
  else
    compute_interlock_permission(interlock_class);
}

void reset_door_interlock_words() {
  // Kept: door_state (machine_state.h) is shared with the emulation thread.
  for (int16_t& w : interlock_permissions) w = 0;
  zeroing_pending = 0;
}
