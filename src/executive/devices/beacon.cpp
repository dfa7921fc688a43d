// The status beacon (CNC thread): set_beacon_state turns the control's
// events into one of 14 beacon states; the lamp service turns a state into
// off, on or flashing for the green (output 28) and the red (output 29) lamp,
// a flash being 38 service calls on and 12 off. Nothing in the control runs
// the lamp service, so a running control leaves the two outputs to the
// start-up's lamp test. Owns nothing in battery-backed memory.
#include "executive/devices/beacon.h"

#include "config.h"
#include "emulator/hw_hooks.h"
#include "executive/alarms.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/timed_monitors.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"

int16_t beacon_state;
int16_t beacon_controller_words[2];
int16_t applied_beacon_state = -1;
beacon_lamp_rec green_beacon;
beacon_lamp_rec red_beacon;

namespace {

inline constexpr int16_t LAMP_UNCHANGED = -1, LAMP_OFF = 0, LAMP_ON = 1, LAMP_START_FLASH = 2, LAMP_FLASHING = 3;
inline constexpr int16_t FLASH_ON_CALLS = 38, FLASH_OFF_CALLS = 12;

// What each state does to the green and the red lamp.
struct beacon_lamps_row {
  int16_t green;
  int16_t red;
};
constexpr beacon_lamps_row beacon_lamp_table[beacon_state_count] = {
    {LAMP_OFF, LAMP_OFF},                  //  0 idle
    {LAMP_ON, LAMP_OFF},                   //  1 running
    {LAMP_START_FLASH, LAMP_OFF},          //  2 stopped or held
    {LAMP_OFF, LAMP_START_FLASH},          //  3 alarm
    {LAMP_START_FLASH, LAMP_OFF},          //  4 program finished
    {LAMP_UNCHANGED, LAMP_UNCHANGED},      //  5 (never stored)
    {LAMP_ON, LAMP_START_FLASH},           //  6 running with the brake-oil fault
    {LAMP_START_FLASH, LAMP_START_FLASH},  //  7 held with the brake-oil fault
    {LAMP_OFF, LAMP_UNCHANGED},            //  8
    {LAMP_ON, LAMP_UNCHANGED},             //  9
    {LAMP_START_FLASH, LAMP_UNCHANGED},    // 10
    {LAMP_UNCHANGED, LAMP_OFF},            // 11 brake-oil fault gone
    {LAMP_UNCHANGED, LAMP_ON},             // 12
    {LAMP_UNCHANGED, LAMP_START_FLASH},    // 13 brake-oil fault while busy
};

void assign_lamp(beacon_lamp_rec& lamp, int16_t mode) {
  if (mode == LAMP_UNCHANGED) return;
  lamp.mode = mode;
  if (mode == LAMP_START_FLASH) {
    lamp.on_count = FLASH_ON_CALLS;
    lamp.off_count = FLASH_OFF_CALLS;
  }
}

// A flash starts with the lamp on at once.
void drive_beacon_lamp(beacon_lamp_rec& lamp, int16_t output) {
  if (lamp.mode == lamp.applied_mode && lamp.applied_mode != LAMP_FLASHING) return;
  lamp.applied_mode = lamp.mode;
  switch (lamp.mode) {
    case LAMP_OFF: write_output_relay_hw(output, 0); break;
    case LAMP_ON: write_output_relay_hw(output, 1); break;
    case LAMP_START_FLASH:
      lamp.countdown = 0;
      lamp.phase = 0;
      lamp.mode = lamp.applied_mode = LAMP_FLASHING;
      [[fallthrough]];
    case LAMP_FLASHING:
      if (--lamp.countdown > 0) break;
      lamp.phase = lamp.phase ? 0 : 1;
      lamp.countdown = lamp.phase ? lamp.on_count : lamp.off_count;
      write_output_relay_hw(output, lamp.phase);
      break;
    default: break;
  }
}

}  // namespace

void set_beacon_state(int16_t event) {
  if (event < 0 || event >= beacon_state_count) return;
  // The graphics run moves nothing: it neither lights nor stops the beacon.
  if (current_display == DISPLAY_GRAPHICS && (event == BEACON_RUNNING || event == BEACON_STOPPED)) return;
  // The LATHE has no brake-oil states: its events 6 to 13 are stored as they come.
  if constexpr (is_mill) {
    if (get_brake_oil_fault()) {
      if (event == BEACON_RUNNING) event = BEACON_RUNNING_BRAKE_OIL;
      else if (event == BEACON_STOPPED) event = BEACON_STOPPED_BRAKE_OIL;
    }
  }
  switch (event) {
    case BEACON_IDLE: {
      // The MILL waits for a door hold to end, the LATHE for a feed hold request.
      const bool held = is_mill ? door_hold_active != 0 : hold_request.load() != 0;
      if (alarm_count == 0 && execution_state == 0 && !held) beacon_state = 0;
      break;
    }
    case BEACON_STOPPED:  // the flash only follows a running state
      if (beacon_state == BEACON_RUNNING || beacon_state == BEACON_STOPPED) beacon_state = BEACON_STOPPED;
      break;
    case BEACON_ALARM: beacon_state = alarm_count ? BEACON_ALARM : BEACON_IDLE; break;
    case BEACON_SUPERVISION:  // opening the door after a program end puts out "finished"
      if (beacon_state == BEACON_FINISHED && read_input(INPUT_DOOR_SAFETY_SWITCH) == 1 &&
          get_setting(SETTING_DOOR_HOLD_OVERRIDE) == 0)
        beacon_state = BEACON_IDLE;
      break;
    default: beacon_state = event; break;  // 1, 4 and 6 to 13
  }
}

void init_beacon() {
  beacon_state = 0;
  beacon_controller_words[0] = beacon_controller_words[1] = 0;
}

void apply_beacon_state() {
  if (beacon_state == applied_beacon_state) return;
  applied_beacon_state = beacon_state;
  if (beacon_state < 0 || beacon_state >= beacon_state_count) return;
  if (beacon_state == BEACON_RUNNING) beacon_controller_words[0] = 1;
  if (beacon_state == BEACON_IDLE) beacon_controller_words[0] = 0;
  assign_lamp(green_beacon, beacon_lamp_table[beacon_state].green);
  assign_lamp(red_beacon, beacon_lamp_table[beacon_state].red);
}

void drive_green_beacon() { drive_beacon_lamp(green_beacon, OUTPUT_GREEN_BEACON); }
void drive_red_beacon() { drive_beacon_lamp(red_beacon, OUTPUT_RED_BEACON); }

void run_beacon_outputs() {
  apply_beacon_state();
  if (common_switch_5() & CS5_WORKLIGHT_VIA_GWELP) return;
  if (common_switch_2() & CS2_GREEN_BEACON) drive_green_beacon();
  if (common_switch_2() & CS2_RED_BEACON) drive_red_beacon();
}

void reset_beacon_words() {
  beacon_state = 0;
  beacon_controller_words[0] = beacon_controller_words[1] = 0;
  applied_beacon_state = -1;
  green_beacon = {};
  red_beacon = {};
}
