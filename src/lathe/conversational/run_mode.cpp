// The RUN MODE tab of the QDX strip: the part programs of the first and
// second operation, the loader program the set-up calls for (CURRENT PGM,
// never stored: worked out from #500, #542 and #518 on every pass), the three
// part counters the loader programs keep (#100-#102, followed on the screen
// while a program counts), and CYCLE START, which writes a short program
// into MDI that calls the loader program and lets the machine's own key
// handling start it. The active program is listed beside the fields.
// LATHE; CNC thread, inside the display task's pass of page 32. Its values
// live in #100-#102, #501 and #517.
#include <cstdint>

#include "conversational/conversational.h"
#include "conversational/quick_code.h"
#include "diagnostics/online_monitor.h"
#include "executive/alarms.h"
#include "executive/cycle_start.h"
#include "executive/cycle_state.h"
#include "executive/devices/door_hold.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/parameters.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/run_state.h"
#include "interpreter/run_tracking.h"
#include "lathe/control/machine_control.h"
#include "lathe/conversational/conversational_tabs.h"
#include "lathe/conversational/cycle_screens.h"
#include "lathe/conversational/loader_setup.h"
#include "lathe/devices/parts_loader.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "screen/message_numbers.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/input_fields.h"
#include "screen/lang_texts.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "transfer/dnc.h"

conv_field_slot_rec run_mode_fields[run_mode_slot_count];
conv_field_slot_rec* run_mode_slot;
int32_t run_mode_values[run_mode_slot_count];
int32_t loader_program;
int16_t run_mode_sent_flag;
int32_t run_mode_sent_tick;
char QDX_code[qdx_code_size];
char pgmstr[pgmstr_size];
int16_t run_mode_door_refusal;

namespace {

input_field_rec run_mode_widgets[run_mode_slot_count];

// What the listing showed when last drawn: it is drawn again only on entry,
// after a key (the frame may have cleared the area) or when one of these
// changed, so a screen at rest draws nothing.
struct listing_shown_rec {
  int16_t program;
  int32_t offset, used_end;
  int16_t running, mode, dnc, source_flags, debug, display;
  bool operator==(const listing_shown_rec&) const = default;
};
listing_shown_rec listing_shown;
bool listing_stale = true;  // entry or a key: draw the listing and the refusal again

listing_shown_rec listing_now() {
  return {current_program,
          current_program >= 0 ? program_offsets[current_program] : -1,
          memory_used_end,
          int16_t(cycle_running),
          int16_t(operating_mode),
          dnc_state.load(),
          executing_source_flags,
          debug_display_mode,
          current_display};
}

constexpr int16_t COLOUR_FRAME = 23;
constexpr int16_t COLOUR_HINT_WARNING = 71;
constexpr int16_t COLOUR_PREVIEW_TEXT = 192;
constexpr int16_t SET_AUTO_DOOR_NOT_ENABLED = 80, SET_ONLY_ONE_OPERATION = 320, SET_INVALID_INPUT = 426;
// The listing area and the program listing in it.
constexpr int16_t frame_x0 = 286, frame_y0 = 30, frame_x1 = 620, frame_y1 = 325;
constexpr int16_t listing_column = 37, listing_row = 3, listing_lines = 20;
// The preview's example lines.
constexpr int16_t preview_x = 288, preview_y = 30, preview_row = 14, preview_width = 150;

// One field: its texts, its variable (0: none) and its cells.
struct run_mode_field_def {
  int16_t label, help;  // setup-page texts
  int16_t variable;
  int16_t col0, row0, col1, row1;
};

constexpr run_mode_field_def run_fields[run_mode_slot_count] = {
    {414, 420, 501, 1, 3, 15, 4},     // OP 1 PROGRAM
    {415, 421, 517, 1, 7, 15, 8},     // OP 2 PROGRAM
    {416, 422, 0, 17, 3, 31, 4},      // CURRENT PGM
    {417, 423, 102, 17, 7, 31, 8},    // CURRENT P/N
    {418, 424, 100, 17, 11, 31, 12},  // P/N PICK-UP
    {419, 425, 101, 17, 15, 31, 16},  // P/N PUT AWAY
};

int16_t focused() { return run_mode_slot ? int16_t(run_mode_slot - run_mode_fields) : int16_t(0); }

conv_field_slot_rec* slot(int16_t n) { return &run_mode_fields[n]; }

void link(int16_t n, int16_t up, int16_t down, int16_t left, int16_t right) {
  run_mode_fields[n].up = slot(up);
  run_mode_fields[n].down = slot(down);
  run_mode_fields[n].left = slot(left);
  run_mode_fields[n].right = slot(right);
}

void store_focused() { sync_run_mode_variables(1); }

void load_all() { sync_run_mode_variables(0); }

const loader_screen_rec run_mode_screen = {run_mode_fields,      run_mode_widgets,
                                           run_mode_slot_count,  &run_mode_slot,
                                           &run_mode_sent_flag,  &run_mode_sent_tick,
                                           load_all,             setup_run_mode_fields,
                                           check_run_mode_input, nullptr,
                                           store_focused,        draw_run_mode_frame,
                                           nullptr};

// Step 3's wait: a held door or single block lets nothing start while a
// program cycle is still under way.
bool held_cycle_in_progress() {
  const bool door_held = door_hold_active && !(program_flag_word & 0x2);
  const bool single_block = single_block_switch == -1;
  return (door_held || single_block) && is_program_cycle_active();
}

void show_door_refusal() {
  set_colour(COLOUR_HINT_WARNING);
  format_string(tempstr, "%s", get_setup_page_text(SET_AUTO_DOOR_NOT_ENABLED));
  show_hint_text(tempstr, -1);
}

}  // namespace

void handle_run_mode_tab(int16_t first) {
  // The frame: entry, keys, WRITE through the check, focus, the hint line.
  // No key of the frame changes the variables the counters follow, so the
  // sync after it sees what the key left.
  if (conversational_key != 0 || first) {
    run_mode_door_refusal = 0;  // the door refusal stays to the next key
    listing_stale = true;
  }
  run_loader_screen(&run_mode_screen, first);
  sync_run_mode_variables(0);
  select_loader_program();
  start_loader_cycle();
}

void setup_run_mode_fields() {
  for (int16_t i = 0; i < run_mode_slot_count; ++i) {
    const run_mode_field_def& f = run_fields[i];
    conv_field_slot_rec& s = run_mode_fields[i];
    input_field_rec* w = &run_mode_widgets[i];
    s = conv_field_slot_rec{};
    s.widget = w;
    s.kind = SLOT_NUMBER;
    s.help = get_setup_page_text(f.help);
    reset_input_widget(w);
    w->label = get_setup_page_text(f.label);
    set_rect(&w->col0, f.col0, f.row0, f.col1, f.row1);
    w->value = i == RUN_CURRENT_PGM ? &loader_program : &run_mode_values[i];
    w->kind = CYCLE_KIND_COUNT;
  }
  // KDOWN rings OP 1, OP 2, CURRENT P/N, PICK-UP, PUT AWAY; KUP backwards.
  // Only OP 2 and CURRENT P/N lead sideways; no link reaches CURRENT PGM.
  link(RUN_OP1_PROGRAM, RUN_PUT_AWAY, RUN_OP2_PROGRAM, RUN_OP1_PROGRAM, RUN_OP1_PROGRAM);
  link(RUN_OP2_PROGRAM, RUN_OP1_PROGRAM, RUN_CURRENT_PART, RUN_CURRENT_PART, RUN_CURRENT_PART);
  link(RUN_CURRENT_PGM, RUN_OP2_PROGRAM, RUN_CURRENT_PART, RUN_OP1_PROGRAM, RUN_OP1_PROGRAM);
  link(RUN_CURRENT_PART, RUN_OP2_PROGRAM, RUN_PICK_UP, RUN_OP2_PROGRAM, RUN_OP2_PROGRAM);
  link(RUN_PICK_UP, RUN_CURRENT_PART, RUN_PUT_AWAY, RUN_PICK_UP, RUN_PICK_UP);
  link(RUN_PUT_AWAY, RUN_PICK_UP, RUN_OP1_PROGRAM, RUN_PUT_AWAY, RUN_PUT_AWAY);
  run_mode_widgets[RUN_OP2_PROGRAM].greyed = grid_operations() == 2 ? 0 : 1;
  run_mode_slot = slot(RUN_OP1_PROGRAM);
}

int16_t check_run_mode_input() {
  const int32_t n = parse_input_line_digits(0);
  if (focused() == RUN_OP2_PROGRAM && grid_operations() <= 1)
    return refuse_loader_input(get_setup_page_text(SET_ONLY_ONE_OPERATION));
  if (n < 0) return refuse_loader_input(get_setup_page_text(SET_INVALID_INPUT));
  hide_conv_message();
  return 0;
}

void sync_run_mode_variables(int16_t store) {
  if (store != 0) {
    const int16_t n = focused();
    if (run_fields[n].variable != 0)
      *loader_variable(run_fields[n].variable) = store_loader_value(run_mode_values[n], LOADER_COUNT);
    return;
  }
  for (int16_t i = 0; i < run_mode_slot_count; ++i) {
    if (run_fields[i].variable == 0) continue;
    const int32_t v = load_loader_value(*loader_variable(run_fields[i].variable), LOADER_COUNT);
    const bool changed = v != run_mode_values[i];
    run_mode_values[i] = v;
    // The counters follow the loader programs at once.
    if (changed && i >= RUN_CURRENT_PART && run_mode_fields[i].widget)
      draw_loader_slot(slot(i), i == focused() ? int16_t(-1) : int16_t(0));
  }
}

void select_loader_program() {
  const int32_t operations = load_loader_value(*loader_variable(500), LOADER_COUNT);
  const int32_t work_type = load_loader_value(*loader_variable(542), LOADER_COUNT);
  const int32_t stacked = load_loader_value(*loader_variable(518), LOADER_COUNT);
  int32_t program = 9711;
  if (operations == 1 && work_type == 1 && stacked == 1) program = 9711;
  else if (operations == 2 && work_type == 1 && stacked == 1) program = 9712;
  else if (operations == 1 && work_type == 0 && stacked == 1) program = 9713;
  else if (operations == 1 && work_type == 0 && stacked >= 2) program = 9714;
  if (program == loader_program) return;
  loader_program = program;
  if (run_mode_fields[RUN_CURRENT_PGM].widget) draw_loader_slot(slot(RUN_CURRENT_PGM), 0);
}

void start_loader_cycle() {
  const int16_t colour = get_colour();
  // The frame writes the focused field's help on entry and after a key; the
  // refusal stays over it until the next key, so the operator gets to read it.
  if (run_mode_door_refusal && listing_stale) show_door_refusal();
  // 1.-5. only CYCLE START, and only when a program may start here
  if (conversational_key == KSTART && alarm_count == 0 && !held_cycle_in_progress() &&
      execution_state.load() != EXEC_PROGRAM_STOP) {
    if (get_parameter_by_number(PAR_A_DOOR_OPEN_ERRTIME) == 0 || get_setting(SETTING_AUTO_DOOR) != 1) {
      show_door_refusal();
      run_mode_door_refusal = 1;
      conversational_key = 0;
    } else {
      // 6. the MDI program; CYCLE START itself goes on to the machine's keys
      leave_manual_axis_mode();
      if (loader_program == 9712)
        format_string(QDX_code, "M98 P%ld; ;M30;", loader_program);
      else
        format_string(QDX_code, "M98 P%ld; ; M98 P%ld; M99;", loader_program, run_mode_values[RUN_OP1_PROGRAM]);
      if (is_machine_busy()) {
        show_message(get_message_text(MESSAGE_WAIT_OR_RESET), 0);
        conversational_key = 0;
      } else {
        set_operating_mode(MODE_MDI, MODE_REASON_MDI_FRESH);
        // An axis left on the handle by conversational jog would make this
        // CYCLE START only release it; released here, the key starts the
        // program. The machine is at rest, so nothing moves.
        if (operating_mode == MODE_MDI) clear_axis_jog_states();
        append_program_line(QDX_code);
        recompute_program_pointers();
      }
      run_mode_sent_flag = 1;
      run_mode_sent_tick = 0;
    }
  }
  // 7.
  draw_run_mode_program();
  set_colour(colour);
}

void draw_run_mode_frame() {
  set_colour(COLOUR_FRAME);
  clear_area(frame_x0, frame_y0, frame_x1, frame_y1);
  draw_frame(frame_x0, frame_y0, frame_x1, frame_y1, 1);
}

void draw_run_mode_program() {
  const listing_shown_rec now = listing_now();
  if (!listing_stale && now == listing_shown) return;
  listing_stale = false;
  listing_shown = now;
  set_colour(COLOUR_FRAME);
  if (current_program < 0) return;
  draw_program_lines(program_offsets[current_program], 0, listing_column, listing_row, listing_lines);
}

void draw_run_mode_preview() {
  const int16_t colour = get_colour();
  draw_run_mode_frame();
  window_rec* w = &conversational_tabs[0]->window;
  set_window_opaque_text(w, 1);
  set_window_colour(w, COLOUR_PREVIEW_TEXT);
  static constexpr const char* lines[] = {"M98 P9713 ;", ";", "M98 P100 ;", "M99 ;", ";"};
  for (int16_t i = 0; i < 5; ++i) {
    format_string(pgmstr, "%s", lines[i]);
    draw_window_field_text(w, preview_x, int16_t(preview_y + preview_row * i), pgmstr, preview_width,
                           i == 0 ? FIELD_INVERT : int16_t(0));
  }
  set_colour(colour);
}

void reset_run_mode_words() {
  for (conv_field_slot_rec& s : run_mode_fields) s = conv_field_slot_rec{};
  for (input_field_rec& w : run_mode_widgets) w = input_field_rec{};
  for (int32_t& v : run_mode_values) v = 0;
  for (char& c : QDX_code) c = 0;
  for (char& c : pgmstr) c = 0;
  run_mode_slot = nullptr;
  loader_program = 0;
  run_mode_door_refusal = 0;
  run_mode_sent_flag = 0;
  run_mode_sent_tick = 0;
  listing_shown = listing_shown_rec{};
  listing_stale = true;
}
