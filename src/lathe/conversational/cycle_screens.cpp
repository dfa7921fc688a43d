// The lathe cycle screens' frame: the content callback's pass, the field
// set-up, the shared checks and error text, the numbers of the generated
// lines and their hand-off into the MDI program or the recorder program.
// LATHE; CNC thread, inside the display task's pass of page 32.
#include "lathe/conversational/cycle_screens.h"

#include <cstring>

#include "conversational/conversational.h"
#include "conversational/pictures.h"
#include "conversational/quick_code.h"
#include "conversational/recorder.h"
#include "diagnostics/online_monitor.h"
#include "emulator/hw_hooks.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/cycle_start.h"
#include "executive/cycle_state.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/position_output.h"
#include "executive/reset.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/machine_queries.h"
#include "interpreter/motion_queue.h"
#include "interpreter/run_tracking.h"
#include "lathe/control/machine_control.h"
#include "offsets/offset_tables.h"
#include "program/directory.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "screen/draw_primitives.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/input_fields.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

namespace {

constexpr int32_t RUN_MARK_HOLD_SUPPRESSED = 0x4;  // #3004 value 2: feed hold suppressed

bool on_page() { return current_page == PAGE_CONVERSATIONAL; }


void show_slot_help(const conv_field_slot_rec* slot) {
  if (on_page())
    show_hint_text(slot && slot->help ? slot->help : "", -1);
  else
    show_activate_tabs_hint();
}

}  // namespace

void return_after_cycle_rest(int16_t* sent_flag, int32_t* sent_tick) {
  if (cycle_running || is_machine_busy() || !*sent_flag) return;
  const int32_t now = tick_count.load();
  if (*sent_tick == 0) {
    *sent_tick = now;
    return;
  }
  if (now - *sent_tick <= cycle_rest_ticks) return;
  if (on_page()) return_to_conversational_jog();
  *sent_flag = 0;
}

void fill_cycle_slots(const cycle_screen_rec* s) {
  const int32_t length_kind = cycle_metric() ? CYCLE_KIND_MM : CYCLE_KIND_INCH;
  for (int16_t i = 0; i < s->slot_count; ++i) {
    const cycle_field_def& f = s->fields[i];
    input_field_rec* w = &s->widgets[i];
    conv_field_slot_rec& slot = s->slots[i];
    slot = conv_field_slot_rec{};
    slot.widget = w;
    slot.kind = SLOT_NUMBER;
    slot.help = get_lang_text(f.help);
    slot.up = &s->slots[f.up];
    slot.down = &s->slots[f.down];
    slot.left = &s->slots[f.left];
    slot.right = &s->slots[f.right];
    reset_input_widget(w);
  }
  for (int16_t i = 0; i < s->slot_count; ++i) {
    const cycle_field_def& f = s->fields[i];
    input_field_rec* w = &s->widgets[i];
    w->label = get_lang_text(f.label);
    set_rect(&w->col0, f.col0, f.row0, f.col1, f.row1);
    w->value = s->values[i];
    w->kind = f.length ? length_kind : CYCLE_KIND_COUNT;
  }
  *s->current_slot = &s->slots[0];
}

void clear_cycle_slots(conv_field_slot_rec* slots, input_field_rec* widgets, int16_t count) {
  for (int16_t i = 0; i < count; ++i) {
    slots[i] = conv_field_slot_rec{};
    widgets[i] = input_field_rec{};
  }
}

float cycle_pitch(int32_t pitch, bool metric) {
  if (metric) return float(pitch / 1000.0);
  const float tpi = float(pitch / 1000.0);
  return pitch == 0 ? 0.0f : 1.0f / tpi;
}

bool write_cycle_choice(int16_t* choice) {
  const int32_t v = parse_input_line_digits(0);
  if (v != 0 && v != 1) return false;
  *choice = int16_t(v);
  clear_input_line();
  return true;
}

void start_cycle_screen_pass(const cycle_screen_rec* s, int16_t first) {
  // 1.
  return_after_cycle_rest(s->sent_flag, s->sent_tick);
  // 2.
  if (first) {
    if (on_page()) return_to_conversational_jog();
    if (!s->keep_hint_window) show_hint_window();
    s->set_up();
    if (s->highlight)
      s->highlight();
    else
      s->draw_picture();
  }
}

void run_cycle_screen_pass(const cycle_screen_rec* s, int16_t first) {
  // 1.-2.
  start_cycle_screen_pass(s, first);
  // 3.
  if (conversational_key) hide_conv_message();
  // 4. the screen's own keys, then the focus keys and WRITE
  conv_field_slot_rec* const old = *s->current_slot;
  conv_field_slot_rec* target = nullptr;
  bool stored = false;
  if (conversational_key && s->own_key) target = s->own_key();
  if (!target && old) {
    switch (conversational_key) {
      case KUP: target = old->up; conversational_key = 0; break;
      case KDOWN: target = old->down; conversational_key = 0; break;
      case KLEFT: target = old->left; conversational_key = 0; break;
      case KRIGHT: target = old->right; conversational_key = 0; break;
      case KWRITE:
        if (input_line_length > 0) {
          commit_field(old);
          clear_input_line();
          conversational_key = 0;
          stored = true;
        }
        target = old->down;
        break;
      default: break;
    }
  }
  // 5.
  const bool moved = target && target != old;
  if (moved) {
    draw_cycle_slot(old, false);
    *s->current_slot = target;
    draw_cycle_slot(target, true);
    if (s->highlight) s->highlight();
  }
  // 6. the fields, when entered, moved, stored or a measure key filled one
  if (first || moved || stored || target) {
    for (int16_t i = 0; i < s->slot_count; ++i) draw_cycle_slot(&s->slots[i], &s->slots[i] == *s->current_slot);
  }
  // 7.
  if (first || moved) {
    show_slot_help(*s->current_slot);
    s->error_text();
  }
}

int16_t cycle_generation_key() {
  // 2.-3.
  const int16_t key = recorder_state == RECORDER_OUTPUT ? RECORDER_OUTPUT_KEY : conversational_key;
  if (key != KSTART && key != RECORDER_OUTPUT_KEY) return 0;
  // 4.
  if (alarm_count != 0) return 0;
  // 5. a program cycle stands in the way: single block on (#3030), or held
  // while #3004 does not suppress the feed hold
  if (is_program_cycle_active()) {
    if (single_block_switch == -1) return 0;  // #3030 reads 1
    if (read_hold_state() != 0 && !(run_mode_marks & RUN_MARK_HOLD_SUPPRESSED)) return 0;
  }
  return key;
}

int16_t refuse_cycle_key(int16_t key, int16_t check_result, int16_t* kept) {
  // A refusal's message is the whole answer: CYCLE START goes no further
  // (the machine keys would add WRONG MODE in the conversational jog mode).
  if (check_result != 0 && key == KSTART) {
    *kept = 0;
    if (current_key == KSTART) current_key = 0;
  }
  return check_result;
}

int16_t begin_cycle_hand_off(int16_t key, int32_t* remembered) {
  // 9.
  if (is_machine_busy()) {
    show_message(get_message_text(MESSAGE_WAIT_OR_RESET), -1);
    return 0;
  }
  // 10.
  *remembered = 0;
  if (key == KSTART) {
    set_operating_mode(MODE_MDI, MODE_REASON_MDI_FRESH);
    // Conversational jog may leave an axis selected for the handle, and a
    // CYCLE START with an axis on the handle only releases it: released
    // here, the same key press starts the program written below. Nothing
    // moves: the hand-off runs only with the machine at rest.
    if (operating_mode == MODE_MDI) clear_axis_jog_states();
  } else {
    *remembered = current_program >= 0 ? program_numbers[current_program] : 0;
    if (open_recorder_program() == 0) return 0;
  }
  return -1;
}

void end_cycle_hand_off(int16_t key, int32_t remembered, int16_t* sent_flag, int32_t* sent_tick) {
  // 12.
  if (key == KSTART) {
    append_program_line("M30;");
    recompute_program_pointers();
  } else {
    append_program_line("M01;");
    format_string(input_line, "O%ld", remembered);
    input_line_length = int16_t(std::strlen(input_line));
    select_program_command(0);
  }
  // 13.
  *sent_flag = 1;
  *sent_tick = 0;
}

int16_t hand_off_cycle_lines(int16_t key, const char* const* lines, int16_t count, int16_t* sent_flag,
                             int32_t* sent_tick) {
  int32_t remembered = 0;
  if (begin_cycle_hand_off(key, &remembered) == 0) return 0;
  // 11.
  for (int16_t i = 0; i < count; ++i) append_program_line(lines[i]);
  end_cycle_hand_off(key, remembered, sent_flag, sent_tick);
  return -1;
}

int16_t check_cycle_tool(int32_t tool) {
  // Mended: a tool beyond the 50-tool offset table is refused whatever
  // NUMBER OF TOOLS says, so the offset check never reads past it.
  return tool >= 1 && tool <= number_of_tools() && tool <= tool_offset_count ? 0 : 1;
}

int16_t check_cycle_work_offset(int32_t work_offset) {
  return (work_offset >= 54 && work_offset <= 59) || (work_offset >= 110 && work_offset <= 129) ? 0 : 1;
}

int16_t check_cycle_tool_offsets(int32_t tool) {
  if (check_cycle_tool(tool)) return 0;
  const int32_t offsets[2] = {scale_for_diameter(tool_offset_table[TOOL_X_GEOMETRY][tool - 1], 0, 0),
                              scale_for_diameter(tool_offset_table[TOOL_Z_GEOMETRY][tool - 1], 2, 0)};
  for (int32_t v : offsets) {
    // The display's last digit: magnitudes up to 4 tenths show as zero,
    // except in the debug display mode, which shows every decimal.
    const int32_t shown = debug_display_mode == DEBUG_DISPLAY_MODE_ON ? v : (v < 0 ? v - 5 : v + 5) / 10;
    if (shown == 0) return 1;
  }
  return 0;
}

int16_t any_cycle_error(const int16_t* errors, int16_t count) {
  for (int16_t i = 0; i < count; ++i)
    if (errors[i] == 1) return -1;
  return 0;
}

void show_cycle_error_text(const int16_t* errors, int16_t count, int16_t none_index, const int16_t* messages) {
  int16_t index = none_index;
  for (int16_t i = 0; i < count; ++i)
    if (errors[i] == 1) {
      index = i;
      break;
    }
  if (index == none_index) {
    hide_conv_message();
    return;
  }
  if (index < 0 || index >= count || messages[index] == 0) return;
  char text[conv_message_text_size + 1];
  format_string(text, "%s", get_lang_text(messages[index]));
  show_conv_message(text, 0);
}

int16_t cycle_metric() { return get_setting(SETTING_DIMENSIONING) == 1 ? 1 : 0; }

float cycle_length(int32_t value) { return float(double(value) / (cycle_metric() ? 1000.0 : 10000.0)); }

const char* cycle_length_format() { return cycle_metric() ? "%2.3f" : "%2.4f"; }

int32_t t_word_base(int32_t tool) { return tool > 0 ? tool * 100 : 0; }

void convert_cycle_lengths(int32_t* const* values, int16_t count) {
  const bool to_metric = cycle_metric() != 0;
  for (int16_t i = 0; i < count; ++i)
    *values[i] = to_metric ? mul_div(*values[i], 254, 100) : mul_div(*values[i], 100, 254);
}

int32_t read_spindle_angle() {
  const int32_t n = par<PAR_SPINDLE_STEPS_PER_REV>();
  // Mended: a count beyond one turn is reduced to the turn first, and no
  // SPINDLE STEPS/REV gives angle 0 rather than a division by nothing.
  if (n <= 0) return 0;
  const int32_t v = spindle_encoder_position.load() % n;
  const int32_t u = v >= 0 ? n - v : -v;
  const int32_t angle = mul_div(u, 360000, n);
  return angle >= 360000 ? 0 : angle;
}

void open_cycle_picture(int16_t outline) {
  constexpr int16_t y0 = 21;  // top of the tab area
  set_colour(outline);
  clear_area(388, y0 + 16, 622, y0 + 156);
  draw_frame(388, y0 + 16, 622, y0 + 156, 1);
  draw_chuck_with_stock(378, y0 + 26);
  set_colour(outline);
}

void draw_cycle_slot(const conv_field_slot_rec* slot, bool focused) {
  if (!slot || !slot->widget || slot->kind != SLOT_NUMBER) return;
  draw_input_field_widget(static_cast<input_field_rec*>(slot->widget), focused ? -1 : 0);
}
