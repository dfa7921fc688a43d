// The status bar and the message line: the snapshot of the machine's state
// words taken at most every 5 ticks, the fields drawn from it when they
// changed, the mirror field, the jog field and the blinking alarm line.
// Runs on the CNC thread.
#include "screen/status_bar.h"

#include "screen/message_numbers.h"

#include <cstring>

#include "config.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/devices/beacon.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/coolant.h"
#include "executive/cycle_start.h"
#include "executive/discrete_io.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_interlock.h"
#include "executive/global_keys.h"
#include "executive/executive_services.h"
#include "executive/jog_away.h"
#include "executive/devices/lube_monitor.h"
#include "executive/machine_keys.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/devices/nuv.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/remote_jog.h"
#include "executive/reset.h"
#include "executive/timed_monitors.h"
#include "interpreter/execution.h"
#include "interpreter/modal_state.h"
#include "interpreter/run_state.h"
#include "pages/input_line_pane.h"
#include "pallet/pallet_changer.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/widget_support.h"
#include "screen/window_widget.h"
#include "interpreter/machine_queries.h"
#ifndef ZELK_MILL
#include "lathe/control/machine_control.h"
#include "lathe/devices/chuck.h"
#include "lathe/devices/lube_monitor_lathe.h"
#include "lathe/pages/wear_pane.h"
#endif

char message_line_text[message_line_size];
int16_t message_changed;
int16_t status_dirty;
screen_window_rec* message_window;
status_snapshot_rec status_snapshot;

namespace {

constexpr int16_t LABEL_ALARM = is_mill ? 190 : 184;  // "ALARM"
constexpr int16_t LABEL_DNC_RS232 = 311;
constexpr int16_t ST_LATHE_MANUAL_AXES = 66;  // LATHE "-MAN" after the handwheel axes' letters
// LATHE numbers of the status texts whose MILL numbers differ.
constexpr int16_t ST_HOLD_SAFETY = is_mill ? ST_SAFETY_HOLD : 83;  // "SFTY HOLD"
constexpr int16_t ST_LUBE_LOW = is_mill ? ST_LOW_LUBE : 93;        // "LOW LUBE "
constexpr int16_t ST_JOG_REMOTE = is_mill ? ST_REMOTE_JOG : 178;   // "RMT JOG "
constexpr int16_t ST_LATHE_UNCLAMPED = 29;                         // LATHE "UNCLAMPED": the chuck is open
constexpr int16_t ST_LATHE_SS_LUBE_LOW = 523;                      // LATHE "LO SS LUBE"
constexpr int16_t ST_LATHE_MIRROR_G14 = 61;                        // LATHE " G14" of the mirror line
constexpr int16_t mirror_axes = is_mill ? 5 : 6;                   // axes the mirror line lists
constexpr int16_t jog_state_words = is_mill ? 10 : 9;              // jog-state words the JOGGING blink adds up
constexpr int16_t taper_jog_state = 21;                            // LATHE: X or Z on the taper jog
constexpr int16_t unclamp_texts[7] = {0, 53, 54, 58, 55, 57, 56};

constexpr int16_t PAR_BRAKE_OIL_MONITOR = 291;

constexpr int16_t status_refresh_ticks = 5;
constexpr int16_t alarm_blink_ticks = 25;
constexpr int16_t jogging_blink_ticks = 15;
constexpr int alarm_line_cells = 40;
constexpr int16_t alarm_line_colour = 7;  // colour byte: red

// Last-drawn copies of the fields.
const char* drawn_run_state = nullptr;
int16_t drawn_condition;
int16_t drawn_hold;
const char* drawn_busy = nullptr;
int16_t drawn_switches[4];
int16_t drawn_unclamp;
char drawn_mirror[64];
int16_t drawn_jog_lock;
int16_t drawn_remote_jog;
int16_t drawn_xyz_jog[3];
int16_t drawn_taper_key;  // LATHE: the taper jog key the jog field last took

int32_t status_timeout;
int32_t unclamp_timeout;
int32_t alarm_timeout;
int16_t alarm_phase;
int16_t alarm_line_shown;
int32_t jogging_timeout;
int16_t jogging_phase;

int32_t now() { return tick_count.load(std::memory_order_relaxed); }

const char* status_text_or_empty(int16_t n) { return n ? get_status_text(n) : ""; }

void draw_field(window_rec* win, int16_t x, int16_t y, int16_t width, const char* text, bool invert) {
  draw_window_field_text(win, x, y, text ? text : "", width, int16_t(FIELD_CENTRE | (invert ? FIELD_INVERT : 0)));
}

bool is_empty(const char* text) { return !text || get_text_length(text) == 0; }

// Runs a drawing with the viewport on the status bar's screen rectangle.
void draw_fields_now() {
  int16_t x, y, w, h;
  get_viewport(&x, &y, &w, &h);
  screen_window_rec* r = message_window;
  set_viewport(r->x, r->y, desc_width(r->desc), desc_height(r->desc));
  draw_status_fields(r);
  set_viewport(x, y, w, h);
}

const char* run_state_text() {
  if (get_door_state() == 0 && read_input(INPUT_EMERGENCY_STOP) == 0) {
    // The LATHE has no CYCLE SFTY.
    if constexpr (is_lathe) return get_status_text(ST_CYCLE_DOOR);
    return get_status_text((common_switch_4() & CS4_SAFETY_SWITCH) ? ST_CYCLE_SAFETY : ST_CYCLE_DOOR);
  }
  if (cycle_running && single_block_stop == -1 && check_axis_faults() == 0 && controller_device_command.load() == 0) {
    set_beacon_state(2);
    // The LATHE leaves the single-block key flags as they are.
    if constexpr (is_mill) clear_single_block_key_flags();
    return get_status_text(ST_SINGLE_BLOCK_STOP);
  }
  if (dnc_transfer_running()) return get_label_text(LABEL_DNC_RS232);
  if (is_machine_in_motion() && door_hold_active == 0) return restart_scan_flag ? get_status_text(ST_RESTART) : nullptr;
#ifndef ZELK_MILL
  // The tool offsets view waits for a diameter: "ENTER DIAM" blinks with a
  // period of 32 ticks.
  return enter_diam_status_text(now());
#endif
  return nullptr;
}

int16_t condition_word() {
#ifndef ZELK_MILL
  // The LATHE warns of an open chuck and of low lube; nothing else.
  if (chuck_clamped() == 0) return ST_LATHE_UNCLAMPED;
  // The lube words are the monitor's last result (its pass runs in the
  // supervision): -2 the way lube, -10 the secondary spindle's lube is low.
  if (read_input(INPUT_LOW_LUBE_PRESSURE) == 1 && lathe_lube_status == -2) return ST_LUBE_LOW;
  if (read_input_bank2(LINPUT2_SS_LUBE_ROTATOR_HOME) == 1 && lathe_lube_status == -10) return ST_LATHE_SS_LUBE_LOW;
  return 0;
#endif
  if ((read_input(INPUT_DRAW_BAR_CLOSED) == 0 && tsc_step == 0 && unclamp_timeout < now()) || read_input(INPUT_DRAW_BAR_OPEN) == 1) return ST_TOOL_UNCLAMPED;
  if (read_input(INPUT_LOW_AIR_PRESSURE) == 1) return ST_LOW_AIR;
  if (read_input(INPUT_LOW_LUBE_PRESSURE) == 1 && get_lube_warning() == -2) return ST_LOW_LUBE;
  if (par<PAR_BRAKE_OIL_MONITOR>() != 0 && get_brake_oil_fault()) return ST_LOW_BRAKE_OIL;
  if (read_nuv_input()) return ST_LOW_NUV_OIL;
  return 0;
}

int16_t hold_word() {
  if (feed_hold_flag || jog_away_state != 0) {
    if (door_hold_active) return (common_switch_4() & CS4_SAFETY_SWITCH) ? ST_HOLD_SAFETY : ST_DOOR_HOLD;
    if constexpr (is_lathe) return ST_FEED_HOLD;  // no special-machine-state glyph
    int16_t glyph = blink_status_glyph(1);
    return glyph >= 0 ? glyph : ST_FEED_HOLD;
  }
  return is_machine_in_motion() ? ST_RUNNING : 0;
}

const char* busy_text() {
  if (controller_mailbox.busy.load() == 0) return b_function_wait ? get_status_text(ST_B_FIN) : nullptr;
  switch (controller_device_command.load()) {
    case 1: case 2: return get_status_text(ST_FEED);
    case 3: case 4: case 5: case 6: return get_status_text(ST_TOOL);
    case 7: case 8: return get_status_text(ST_GEAR);
    case 24: return get_status_text(ST_DWELL);
    case 41: return get_status_text(ST_M_FIN_STAR);
    case 42: return get_status_text(ST_M_FIN);
    case 218:
      if constexpr (is_mill) return get_status_text(ST_RAPID);
      return feed_motion_active ? get_status_text(ST_FEED) : nullptr;
    default:
      // The LATHE has no RAPID wait text.
      if (is_mill && feed_motion_active && rapid_motion_active) return get_status_text(ST_RAPID);
      if (feed_motion_active) return get_status_text(ST_FEED);
      return nullptr;
  }
}

}  // namespace

void reset_status_bar() {
  std::memset(message_line_text, 0, sizeof message_line_text);
  message_changed = status_dirty = 0;
  message_window = nullptr;
  status_snapshot = {};
  drawn_run_state = drawn_busy = nullptr;
  drawn_condition = drawn_hold = drawn_unclamp = 0;
  std::memset(drawn_switches, 0, sizeof drawn_switches);
  std::memset(drawn_mirror, 0, sizeof drawn_mirror);
  drawn_jog_lock = drawn_remote_jog = 0;
  std::memset(drawn_xyz_jog, 0, sizeof drawn_xyz_jog);
  drawn_taper_key = 0;
  status_timeout = unclamp_timeout = alarm_timeout = jogging_timeout = 0;
  alarm_phase = alarm_line_shown = jogging_phase = 0;
}

void show_message(const char* text, int16_t draw_now) {
  if (!text) text = "";
  if (compare_string(text, message_line_text) == 0) return;
  // Sound form: a text longer than the line's buffer is cut to fit.
  copy_dual_text_bounded(message_line_text, text, message_line_size);
  message_changed = -1;
  status_dirty = -1;
  if (draw_now && message_window) draw_fields_now();
}

void set_unclamp_indicator(int16_t code) { status_snapshot.unclamp_code = code; }

void init_status_window(screen_window_rec* rec) {
  set_window_colour(&rec->window, 0);
  set_window_opaque_text(&rec->window, 1);
  message_window = rec;
}

void draw_status_bar(screen_window_rec* rec) {
  if (rec->redraw) {
    set_window_highlight(&rec->window, page_frame_colour(), get_setting(SETTING_BACKGROUND_COLOR));
    draw_window(&rec->window, -1);
  }
  if (status_timeout < now() || rec->redraw) {
    update_status_snapshot();
    draw_status_fields(rec);
    draw_mirror_field(rec);
    status_timeout = now() + status_refresh_ticks;
  }
  draw_alarm_line(rec);
  status_dirty = 0;
}

void update_status_snapshot() {
  status_snapshot_rec& s = status_snapshot;
  s.run_state_text = run_state_text();
  if (tsc_step != 0) unclamp_timeout = now() + par<PAR_DRAW_BAR_MAX_DELAY>() / 20;
  // LATHE: for 100 ticks after a character is typed into the input line
  // the warning word keeps its last value in the ticks whose bit 3 is set.
  const bool typing = int32_t(uint32_t(now()) - uint32_t(input_typing_until)) < 0;
  if (!(is_lathe && typing && (now() & 8) != 0)) s.condition_word = condition_word();
  s.hold_word = hold_word();
  s.busy_text = busy_text();
  s.alarm_count = alarm_count;
  s.single_block = single_block_switch;
  s.dry_run = dryrun_override;
  s.option_stop = optional_stop_word;
  s.block_delete = block_delete_word;
  s.jog_lock = jog_lock;
  s.remote_jog = remote_jog_active;
  // Mended: the jog field compares these copies; without them the handwheel
  // letters and the JOGGING blink were never drawn.
  for (int16_t a = 0; a < 10; ++a) s.axis_jog_state[a] = axis_jog_states[a];
}

void draw_status_fields(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  const status_snapshot_rec& s = status_snapshot;
  const bool redraw = rec->redraw != 0;

  // 1. run state, condition, hold and busy words
  if (redraw || s.run_state_text != drawn_run_state) {
    draw_field(win, 324, 1, 110, s.run_state_text, !is_empty(s.run_state_text));
    drawn_run_state = s.run_state_text;
  }
  if (redraw || s.condition_word != drawn_condition) {
    draw_field(win, 439, 1, 110, status_text_or_empty(s.condition_word), s.condition_word != 0);
    drawn_condition = s.condition_word;
  }
  if (redraw || s.hold_word != drawn_hold) {
    draw_field(win, 9, 1, 110, status_text_or_empty(s.hold_word), false);
    drawn_hold = s.hold_word;
  }
  if (redraw || s.busy_text != drawn_busy) {
    draw_field(win, 554, 1, 110, s.busy_text, !is_empty(s.busy_text));
    drawn_busy = s.busy_text;
  }

  // 2. message line; a full redraw empties it while the text stays stored
  if (message_changed) {
    draw_window_field_text(win, 9, 16, message_line_text, 310, 0);
    message_changed = 0;
  } else if (redraw) {
    draw_window_field_text(win, 9, 16, "", 310, 0);
  }

  // 3. the four operator switches
  static const char* const switch_texts[4] = {"SINGLE BLOCK", "DRY RUN", "OPTION STOP", "BLOCK DELETE"};
  const int16_t switches[4] = {int16_t(s.single_block == -1 ? -1 : 0), s.dry_run, s.option_stop, s.block_delete};
  for (int i = 0; i < 4; ++i) {
    bool on = switches[i] != 0;
    if (redraw || switches[i] != drawn_switches[i]) {
      draw_field(win, int16_t(554 + 115 * i), 16, 110, on ? switch_texts[i] : "", on);
      drawn_switches[i] = switches[i];
    }
  }

  // 4. unclamp indicator
  if (redraw || s.unclamp_code != drawn_unclamp) {
    int16_t n = s.unclamp_code >= 1 && s.unclamp_code <= 6 ? unclamp_texts[s.unclamp_code] : 0;
    draw_window_field_text(win, 669, 1, status_text_or_empty(n), 220, int16_t(FIELD_CENTRE | (n ? FIELD_INVERT : 0)));
    drawn_unclamp = s.unclamp_code;
  }

  // 5. jog field
  char jog_text[jog_field_size];
  int16_t jog_flag = 0;
  if (build_jog_field(jog_text, &jog_flag) || status_dirty) draw_field(win, 324, 16, 110, jog_text, jog_flag != 0);
}

void draw_mirror_field(screen_window_rec* rec) {
  char text[64] = "";
  const int32_t cs4 = common_switch_4();
  static const char* const letters[6] = {"X", "Y", "Z", "A", "B", "C"};
  for (int16_t axis = 0; axis < mirror_axes; ++axis) {
    if (!(mirror_program_bits & (0x40 << axis))) continue;
    const char* letter = letters[axis];
    if (is_mill && axis == 3 && (common_switch_3() & CS3_SWAP_A_C)) letter = "C";
    if (is_mill && (cs4 & CS4_MAP_4TH_AXIS) && (axis == 3 || axis == 4)) {
      int16_t pallet = 0;  // no pallet changer in LATHE
      if constexpr (is_mill) pallet = get_pallet_at_machine();
      letter = axis == 4 ? (pallet == 2 ? "A2" : "") : (pallet == 1 ? "A1" : "");
    }
    append_string_bounded(text, letter, int32_t(sizeof text) - 1 - int32_t(std::strlen(text)));
  }
  if (text[0]) append_string_bounded(text, get_status_text(ST_MIRROR), int32_t(sizeof text) - 1 - int32_t(std::strlen(text)));
  if (modal_codes[17] == 14 && (now() & 0x20))
    format_string(text, "%s  ", get_status_text(is_mill ? ST_BLANKS : ST_LATHE_MIRROR_G14));
  if (rec->redraw || compare_string(text, drawn_mirror) != 0) {
    copy_dual_text_bounded(drawn_mirror, text, int32_t(sizeof drawn_mirror));
    draw_field(&rec->window, 439, 1, 110, text, !is_empty(text));
  }
}

void draw_alarm_line(screen_window_rec* rec) {
  window_rec* win = &rec->window;
  if (status_snapshot.alarm_count != 0 || machine_ready.load() == 0) {
    alarm_line_shown = -1;
    if (!(alarm_timeout < now() || status_dirty)) return;
    int16_t newest = alarm_count > 0 && alarm_count <= alarm_list_size ? int16_t(alarm_list[alarm_count - 1]) : ALARM_SERVOS_OFF;
    char text[256];
    // The label, then at most 34 characters of the alarm's title.
    format_string(text, "%s - %.34s", get_label_text(LABEL_ALARM), get_alarm_text(newest, 0, 0));
    int32_t cells = get_text_cells(text);
    if (cells > alarm_line_cells) {  // the line is cut at 40 cells
      if (is_wide_text(text)) fit_wide_text_to_cells(text, alarm_line_cells);
      else text[alarm_line_cells] = 0;
      cells = alarm_line_cells;
    }
    if (!status_dirty) {
      alarm_timeout = now() + alarm_blink_ticks;
      alarm_phase = int16_t(!alarm_phase);
    }
    set_window_colour(win, alarm_line_colour);
    draw_window_field_text(win, 9, 1, text, int16_t(cells * 8), alarm_phase ? FIELD_INVERT : 0);
    clear_window_cells(win, int16_t(9 + 8 * cells), 1, int16_t(alarm_line_cells - cells));
    set_window_colour(win, 0);
  } else if (alarm_line_shown) {
    clear_window_cells(win, 9, 1, alarm_line_cells);
    alarm_line_shown = 0;
  }
}

int16_t build_jog_field(char* text, int16_t* flag) {
  *flag = 0;
  text[0] = 0;
  if (operating_mode != MODE_JOG && operating_mode != MODE_CONV_JOG) return 0;
  const status_snapshot_rec& s = status_snapshot;
  if (s.jog_lock != drawn_jog_lock || status_dirty) {
    copy_dual_text_bounded(text, s.jog_lock ? get_status_text(ST_JOG_LOCK_ON) : "", jog_field_size);
    drawn_jog_lock = s.jog_lock;
    return -1;
  }
  if (s.remote_jog != drawn_remote_jog || status_dirty) {
    copy_dual_text_bounded(text, s.remote_jog ? get_status_text(ST_JOG_REMOTE) : "", jog_field_size);
    drawn_remote_jog = s.remote_jog;
    return -1;
  }
  if (!s.jog_lock && (common_switch_4() & CS4_MANUAL_JOG) && !s.remote_jog) {
    int16_t taper_key = 0;
#ifndef ZELK_MILL
    taper_key = taper_jog_key_code();
#endif
    if (std::memcmp(s.axis_jog_state, drawn_xyz_jog, sizeof drawn_xyz_jog) != 0 || status_dirty ||
        (is_lathe && taper_key != drawn_taper_key)) {
      if (is_lathe && (s.axis_jog_state[0] == taper_jog_state || s.axis_jog_state[2] == taper_jog_state)) {
        // The LATHE's taper jog names its chamfer; another key keeps the text shown.
        std::memcpy(drawn_xyz_jog, s.axis_jog_state, sizeof drawn_xyz_jog);
        drawn_taper_key = taper_key;
        const char* chamfer = taper_key == 138 || taper_key == 139 ? "OD CHAMFER"
                              : taper_key == 142 || taper_key == 143 ? "ID CHAMFER" : nullptr;
        if (!chamfer) return 0;
        copy_dual_text_bounded(text, chamfer, jog_field_size);
        return -1;
      }
      int n = 0;
      for (int axis = 0; axis < 3; ++axis)
        if (s.axis_jog_state[axis] == 15) text[n++] = "XYZ"[axis];
      text[n] = 0;
      if (n) {
        // MILL: a blank and "MANJOG" after the letters; LATHE: "-MAN" right after them.
        if constexpr (is_mill) text[n++] = ' ';
        text[n] = 0;
        append_string_bounded(text, get_status_text(is_mill ? ST_MANUAL_JOG : ST_LATHE_MANUAL_AXES),
                              jog_field_size / 2 - 8);
      }
      std::memcpy(drawn_xyz_jog, s.axis_jog_state, sizeof drawn_xyz_jog);
      return -1;
    }
  }
  if (s.jog_lock) {
    int32_t sum = s.jog_axis_letter;
    for (int16_t a = 0; a < jog_state_words; ++a) sum += s.axis_jog_state[a];
    if (sum >= 2 && jogging_timeout < now()) {
      jogging_timeout = now() + jogging_blink_ticks;
      jogging_phase = int16_t(!jogging_phase);
      copy_dual_text_bounded(text, get_status_text(ST_JOGGING), jog_field_size);
      *flag = jogging_phase;
      return -1;
    }
  }
  return 0;
}

void reset_status_bar_words() {
  std::memset(message_line_text, 0, sizeof message_line_text);
  message_changed = 0;
  status_dirty = 0;
  message_window = nullptr;
  status_snapshot = {};
  drawn_run_state = nullptr;
  drawn_condition = 0;
  drawn_hold = 0;
  drawn_busy = nullptr;
  for (auto& s : drawn_switches) s = 0;
  drawn_unclamp = 0;
  std::memset(drawn_mirror, 0, sizeof drawn_mirror);
  drawn_jog_lock = 0;
  drawn_remote_jog = 0;
  for (auto& j : drawn_xyz_jog) j = 0;
  drawn_taper_key = 0;
  status_timeout = 0;
  unclamp_timeout = 0;
  alarm_timeout = 0;
  alarm_phase = 0;
  alarm_line_shown = 0;
  jogging_timeout = 0;
  jogging_phase = 0;
}
