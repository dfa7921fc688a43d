// Chip conveyor commands and their deadlines, and the spigot position keys.
// The periodic service runs the conveyor's cycle with these entry points.
// CNC thread; the spigot's commanded position is battery-backed.
#include "executive/devices/chip_conveyor.h"

#include "emulator/tick_count.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/bbu_layout.h"
#include "executive/devices/door_hold.h"
#include "executive/machine_parameters.h"
#include "executive/settings_access.h"
#include "interpreter/machine_queries.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

uint8_t conveyor_command;
int32_t conveyor_direction;
int32_t conveyor_on_deadline;
int32_t conveyor_cycle_deadline;
int32_t conveyor_timeout_deadline;

namespace {

constexpr int32_t ticks_per_minute = 3000;

int32_t now() { return tick_count.load(std::memory_order_relaxed); }

// The command without the timeout restart; false when no conveyor is fitted.
bool command_conveyor(int16_t command) {
  if (!(common_switch_2() & CS2_ENABLE_CHIP_CONVEYOR)) {
    // A program asked for a conveyor the machine does not have.
    if (is_machine_busy()) post_alarm(ALARM_UNDEFINED_M_CODE);
    show_message(get_message_text(MESSAGE_CONVEYOR_DISABLED), -1);
    return false;
  }
  if (command < 0) {
    conveyor_command = uint8_t(-command);  // the end of the on-time: direction and deadlines stay
    return true;
  }
  conveyor_command = uint8_t(command);
  if (command != 0) conveyor_direction = command;
  conveyor_on_deadline = held_deadline(now(), int64_t(get_setting(SETTING_CONVEYOR_ON_TIME)) * ticks_per_minute);
  conveyor_cycle_deadline = held_deadline(now(), int64_t(get_setting(SETTING_CONVEYOR_CYCLE)) * ticks_per_minute);
  return true;
}

}  // namespace

void set_chip_conveyor(int16_t command) {
  if (command_conveyor(command)) restart_conveyor_timer();
}

void restart_conveyor_direction(int16_t command) { command_conveyor(command); }

void request_chip_conveyor(int16_t command) {
  if (!(common_switch_2() & CS2_ENABLE_CHIP_CONVEYOR)) {
    show_message(get_message_text(MESSAGE_CONVEYOR_DISABLED), -1);
    return;
  }
  const bool door_checked = (common_switch_1() & CS1_SAFETY_CIRCUIT) || !(common_switch_2() & CS2_CNVR_DOOR_HOLD_OVRD);
  if (door_checked && refuse_if_door_open() == -1) return;
  set_chip_conveyor(command);
}

void restart_conveyor_timer() {
  conveyor_timeout_deadline = held_deadline(now(), int64_t(par<PAR_CONVEYOR_TIMEOUT>()) * 60 * 50);
}

int16_t step_spigot_position(int16_t step) {
  if (!(common_switch_1() & CS1_COOLANT_SPIGOT)) return 0;
  int16_t& position = bbu_ref<int16_t>(bbu::spigot_new_position);
  int32_t p = position + step;
  const int32_t most = par<PAR_SPIGOT_POSITIONS>();
  if (p < 1) p = 1;
  if (p > most) p = most;
  position = int16_t(p);
  return 0;
}

void reset_chip_conveyor_words() {
  conveyor_command = 0;
  conveyor_direction = 0;
  conveyor_on_deadline = 0;
  conveyor_cycle_deadline = 0;
  conveyor_timeout_deadline = 0;
}
