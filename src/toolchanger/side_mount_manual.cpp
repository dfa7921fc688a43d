// The manual tool-changer mode of the side-mount changers with a tool cage:
// the four STATUS box lines (motion, manual key, carousel button, cage door),
// the blinking line of the recovery screens, "PLEASE WAIT..." while the
// changer is busy, the air-door closers, and the one permission test that the
// keys and the background ask before the changer may act. CNC thread.
#include "toolchanger/tool_changer.h"

#include "emulator/tick_count.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/display_keys.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "pages/machine_state_panes.h"
#include "pages/position_services.h"
#include "program/edit_cursor.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

namespace {
constexpr int16_t PANEL_CAGE_OPEN = 2, PANEL_MANUAL_KEY = 4, PANEL_CW = 8, PANEL_CCW = 16;
constexpr int16_t DISPLAY_REMOTE_PROGRAM = 17;
constexpr const char* blank_line = "               ";

// Numbers above 32 belong to the second input bank, so 33 is read there as input 1. The result is
// the raw level, not whether the switch is active.
bool in(int16_t n) { return (n > 32 ? read_input_bank2(int16_t(n - 32)) : read_input(n)) != 0; }
bool cage_door_bit() { return (common_switch_4() & CS4_TOOL_CAGE_DOOR) != 0; }
// The pendant switches are active low: a cleared bit means the key is on or the button is pressed.
bool manual_key_on() { return (tc_pendant_switches & 0x4) == 0; }

int32_t next_update_tick;
int16_t seen_display = -1;
int32_t seen_mode = -1;
int16_t force_redraw;
int16_t shown_motion;
int16_t panel_bits;
int16_t blink_on;          // 1 when the next phase shows the text
int32_t blink_deadline;
// Holds the key and door combination last blinked, 1 to 3. The starting -1 matches none of them,
// so the first blink shows its text without waiting for a deadline.
int16_t blink_key = -1;
int16_t tc_manual_shown;   // 1 while RESET has put "TC MANUAL" up

// Displays and modes on which the status box is not drawn.
bool status_box_hidden() {
  switch (current_display) {
    case DISPLAY_HELP: case DISPLAY_GRAPHICS: case DISPLAY_BGEDITOR: case DISPLAY_LIST: case DISPLAY_REMOTE_PROGRAM:
      return true;
    default: break;
  }
  if (operating_mode == MODE_DNC) return true;
  if (current_display == DISPLAY_COMMANDS && commands_sub_page > 13) return true;
  if (current_display == DISPLAY_POSITION && position_subpage == 14) return true;
  if (current_display == DISPLAY_PROGRAM && is_mode_list_prog()) return true;
  return false;
}

// The bits are gathered independently, so both carousel buttons can be set at once; the drawing
// code then lets CW win.
int16_t panel_now() {
  int16_t bits = 0;
  if (in(INPUT_AUTO_DOOR_SWITCH_2)) bits |= PANEL_CAGE_OPEN;
  if (manual_key_on()) bits |= PANEL_MANUAL_KEY;
  if ((tc_pendant_switches & 0x2) == 0) bits |= PANEL_CW;
  if ((tc_pendant_switches & 0x1) == 0) bits |= PANEL_CCW;
  return bits;
}
}  // namespace

void update_tc_manual_status() {
  const int16_t type = tool_changer_type();
  if (type != 5 && type != 6 && type != 10) return;
  const int32_t now = tick_count.load(std::memory_order_relaxed);
  // The test is "not later than", so a pass at tick 100 sets 108 and the next one runs at 109.
  if (now <= next_update_tick) return;
  next_update_tick = now + 8;
  // This comes before the hidden test on purpose: a change noticed while the box is hidden leaves
  // force_redraw set, because only a pass that reaches the end clears it. The first visible pass
  // then draws everything.
  if (current_display != seen_display || operating_mode != seen_mode) {
    force_redraw = 1;
    seen_display = current_display;
    seen_mode = operating_mode;
  }
  if (status_box_hidden()) return;
  const bool cage = cage_door_bit();
  int16_t m = 0;
  // The cage changer counts as moving when its background status is above 3. The other two types
  // need the cage door bit and a pending command or carousel request, otherwise motion stays 0.
  if (type == 10)
    m = get_cage_bg_status() > 3 ? 1 : 0;
  else if (cage)
    m = tc_command != 0 || carousel_request != 0 ? 1 : 0;
  // Making the remembered value the opposite of the new one forces the comparison below to differ,
  // so the line is written even when the motion itself did not change.
  if (force_redraw && (cage || type == 10)) shown_motion = int16_t(!m);
  if (m != shown_motion) {
    set_status_box_line(m ? get_prompt_text(PROMPT_TC_MOTION) : blank_line, 1);
    shown_motion = m;
  }
  if (cage) {
    const int16_t bits = panel_now();
    if (bits != panel_bits || force_redraw) {
      // The exclusive-or leaves only the bits that changed: going from 4 to 12 gives 8, so only
      // the carousel line is rewritten.
      const int16_t changes = force_redraw ? int16_t(0x1e) : int16_t(bits ^ panel_bits);
      screen_restart_flag = -1;
      panel_bits = bits;
      if (changes & PANEL_CAGE_OPEN)
        set_status_box_line((bits & PANEL_CAGE_OPEN) ? get_prompt_text(PROMPT_CAGE_OPEN) : blank_line, 4);
      if (changes & PANEL_MANUAL_KEY) {
        set_status_box_line((bits & PANEL_MANUAL_KEY) ? get_prompt_text(PROMPT_TC_MANUAL) : blank_line, 2);
        if (tc_manual_shown && !(bits & PANEL_MANUAL_KEY)) {
          tc_manual_shown = 0;
          set_status_box_line(blank_line, 2);
        }
      }
      if (changes & (PANEL_CW | PANEL_CCW)) {
        const char* text = blank_line;
        if (bits & PANEL_CW)
          text = get_prompt_text(PROMPT_CRSL_CW);
        else if (bits & PANEL_CCW)
          text = get_prompt_text(PROMPT_CRSL_CCW);
        set_status_box_line(text, 3);
      }
    }
  }
  force_redraw = 0;
}

void blink_tc_manual_status() {
  if (!cage_door_bit()) return;
  const bool key = manual_key_on(), open = in(INPUT_AUTO_DOOR_SWITCH_2);
  if (!key && !open) return;
  // The key counts 2 and the open door 1, so 3 means both. A new combination restarts with the
  // text visible instead of waiting out the old phase.
  const int16_t k = int16_t((key ? 2 : 0) + (open ? 1 : 0));
  const int32_t now = tick_count.load(std::memory_order_relaxed);
  if (k != blink_key) {
    blink_key = k;
    blink_on = 1;
  } else if (now <= blink_deadline) {
    return;
  }
  blink_deadline = now + 32;
  const char* text = blank_line;
  // An open cage door takes precedence over the manual key when both are present, as they blink on
  // the same line.
  if (blink_on) text = open ? get_prompt_text(PROMPT_CAGE_OPEN) : key ? get_prompt_text(PROMPT_TC_MANUAL) : blank_line;
  set_status_box_line(text, 2);
  blink_on = int16_t(!blink_on);
}

void show_tc_manual_status() {
  if (!cage_door_bit()) return;
  if (manual_key_on()) {
    tc_manual_shown = 1;
    set_status_box_line(get_prompt_text(PROMPT_TC_MANUAL), 2);
  } else if (tc_manual_shown) {
    tc_manual_shown = 0;
    set_status_box_line(blank_line, 2);
  }
}

void show_tc_please_wait(int16_t on) {
  tc_please_wait_shown = on ? 1 : 0;
  show_message(get_message_text(on ? MESSAGE_PLEASE_WAIT : MESSAGE_EMPTY), 0);
}

// The message stays up until action 0 is permitted, that is, until the change, carousel, put-away,
// recovery, shuttle transfer and manual hold words are all zero.
void clear_tc_please_wait() {
  if (tool_changer_type() == 10 && tc_please_wait_shown && side_mount_action_allowed(0)) show_tc_please_wait(0);
}

void close_tc_air_door() {
  // A zero delay parameter disables the door. A nonzero door input means it is not open, so there
  // is nothing to close.
  if (par<PAR_AIR_TC_DOOR_DELAY>() == 0 || in(INPUT_APC_DOOR)) return;
  if (in(INPUT_ARM_AT_ORIGIN))
    drive_tc_door(-1);
  else
    show_message(get_message_text(MESSAGE_ARM_NOT_AT_ORGN), 0);
}

void close_tc_air_door_quietly() {
  if (par<PAR_AIR_TC_DOOR_DELAY>() == 0 || in(INPUT_APC_DOOR)) return;
  // Stricter than close_tc_air_door: the clamp switch must also be off, and a refusal shows no
  // message.
  if (in(INPUT_ARM_AT_ORIGIN) && !in(INPUT_ARM_AT_CLAMP)) drive_tc_door(-1);
}

// Returns 1 when the action may go ahead and 0 when it may not, except for action 9, whose sense
// is reversed. The words are joined bitwise, so one nonzero word is enough to decide.
int16_t side_mount_action_allowed(int16_t action) {
  const int16_t recovery = int16_t(tc_recovery_shown | recovery_position_active | recovery_transfer_active);
  switch (action) {
    case 0:
      return (tc_change_active | cage_carousel_busy | put_away_active | recovery | shuttle_transfer_active |
              cage_manual_hold) == 0;
    case 1: {
      if ((tc_change_active | cage_carousel_busy | put_away_active | shuttle_transfer_active | recovery |
           positioning_active | pocket_shuttle_active | cage_manual_hold) != 0)
        return 0;
      // The switches read 0 when active, so "up" needs the OUT input at 0 and the IN input
      // nonzero. The lowered pocket is accepted only with a tool on the shuttle and both shuttle
      // outputs off.
      const bool up = !in(INPUT_TOOL_CHANGER_OUT) && in(INPUT_TOOL_CHANGER_IN);
      const bool down = in(INPUT_TOOL_CHANGER_OUT) && !in(INPUT_TOOL_CHANGER_IN) && shuttle_tool != 0 &&
                        !read_output(OUTPUT_MOVE_TC_OUT) && !read_output(OUTPUT_MOVE_TC_IN);
      return up || down;
    }
    case 2:
      return (tc_change_active | put_away_active | shuttle_transfer_active | recovery | cage_manual_hold) == 0;
    case 3:
      // The change and put-away words are not consulted here; instead no target pocket may be
      // pending.
      return (cage_carousel_busy | shuttle_transfer_active | cage_manual_hold | pocket_shuttle_active | recovery) == 0 &&
             tc_target_pocket <= 0;
    case 4:
      // The recovery words are left out, so this action stays available during a recovery.
      return (tc_change_active | cage_carousel_busy | shuttle_transfer_active | put_away_active | cage_manual_hold) == 0;
    case 5:
      return (cage_carousel_busy | tc_change_active | put_away_active | recovery | cage_manual_hold) == 0;
    case 6:
      return (cage_carousel_busy | shuttle_transfer_active | recovery | cage_manual_hold) == 0;
    case 7:
      // Actions 7 and 8 leave out cage_manual_hold, so they are still permitted while that hold is
      // set. Action 8 also tolerates an active change.
      return (tc_change_active | cage_carousel_busy | shuttle_transfer_active | put_away_active | positioning_active |
              pocket_shuttle_active | recovery) == 0;
    case 8:
      return (cage_carousel_busy | shuttle_transfer_active | put_away_active | positioning_active |
              pocket_shuttle_active | recovery) == 0;
    case 9:
      // Returns 1 when something is busy, so callers must not read it as a permission.
      return (cage_carousel_busy | tc_change_active | recovery_position_active | recovery_transfer_active |
              put_away_active | shuttle_transfer_active | cage_manual_hold) != 0;
    default:
      return 0;
  }
}

// The -1 values make the next update see a new display and mode, which brings a full redraw.
void reset_side_mount_manual_words() {
  next_update_tick = 0;
  seen_display = -1;
  seen_mode = -1;
  force_redraw = shown_motion = panel_bits = 0;
  blink_on = 0;
  blink_deadline = 0;
  blink_key = -1;
  tc_manual_shown = 0;
}
