// The common frame of the mill's template screens: the content callback
// pattern (set-up, hint, picture, fields, focus keys, WRITE commit), the
// generator's hand-off of the formatted lines into the MDI program (run by
// the same CYCLE START) or into the recorder program, and the return to
// conversational jog one second after the machine came to rest. MILL; CNC
// thread inside the display task.
#include <cstring>

#include "conversational/conversational.h"
#include "conversational/field_slots.h"
#include "conversational/recorder.h"
#include "emulator/tick_count.h"
#include "executive/cycle_state.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/operating_modes.h"
#include "executive/reset.h"
#include "interpreter/block_executor.h"
#include "interpreter/machine_queries.h"
#include "interpreter/run_tracking.h"
#include "program/editor_commands.h"
#include "program/directory.h"
#include "program/program_memory.h"
#include "screen/format.h"
#include "screen/input_fields.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"

namespace {

constexpr int32_t rest_ticks = 50;  // one second at rest before conversational jog returns

bool on_page() { return current_page == PAGE_CONVERSATIONAL; }

void draw_slot(conv_field_slot_rec* slot, bool focused, int16_t force) {
  if (!slot || !slot->widget) return;
  if (slot->kind == SLOT_NUMBER)
    draw_input_field_widget(static_cast<input_field_rec*>(slot->widget), focused ? -1 : 0);
  else if (slot->kind == SLOT_TOGGLE)
    draw_toggle_widget(static_cast<toggle_widget_rec*>(slot->widget), focused ? -1 : 0, force);
}

void show_slot_help(const conv_field_slot_rec* slot) {
  if (on_page())
    show_hint_text(slot && slot->help ? slot->help : "", -1);
  else
    show_activate_tabs_hint();
}

void move_focus(template_screen_rec* screen, conv_field_slot_rec* target) {
  if (!target || target == conv_current_slot) return;
  draw_slot(conv_current_slot, false, 1);
  conv_current_slot = target;
  draw_slot(target, true, 1);
  if (target->kind == SLOT_NUMBER && screen->draw_picture) screen->draw_picture(target);
  show_slot_help(target);
}

bool program_cycle_under_way() {
  if (!cycle_running) return false;
  const int16_t state = execution_state.load();
  return is_program_cycle_active() || single_block_stop.load() < 0 || hold_request.load() != 0 ||
         state == EXEC_FEED_HOLD || state == EXEC_PROGRAM_STOP;
}

}  // namespace

bool run_prompt_zeroed;

void reset_template_screen_words() {
  run_prompt_zeroed = false;
}

int16_t return_when_at_rest(template_screen_rec* screen) {
  if (cycle_running || is_machine_busy() || !screen->run_pending) return 0;
  const int32_t now = int32_t(tick_count.load());
  if (screen->start_tick == 0) {
    screen->start_tick = now;
    return 0;
  }
  if (now - screen->start_tick <= rest_ticks) return 0;
  if (on_page()) return_to_conversational_jog();
  screen->run_pending = 0;
  return -1;
}

void enter_mdi_for_template_run() {
  set_operating_mode(MODE_MDI, MODE_REASON_MDI_FRESH);
  // Conversational jog leaves an axis on the handle, and a CYCLE START with
  // an axis on the handle only releases it. The hand-off releases it here so
  // that the same key press starts the program just written. Nothing moves:
  // the hand-off runs only with the machine at rest.
  if (operating_mode == MODE_MDI) clear_axis_jog_states();
}

void run_template_screen(template_screen_rec* screen, int16_t first) {
  // A pass with no key and no change draws nothing: the run prompt stands
  // until a key or the end of a run may have drawn over it.
  const bool key_seen = conversational_key != 0;
  // 1.
  const bool returned = return_when_at_rest(screen) != 0;
  // 2.
  if (first) {
    show_hint_window();
    if (screen->set_up) screen->set_up();
    if (on_page()) return_to_conversational_jog();
    show_slot_help(conv_current_slot);
    if (screen->draw_picture) screen->draw_picture(conv_current_slot);
    for (int16_t i = 0; i < screen->slot_count; ++i) {
      conv_field_slot_rec* s = &screen->slots[i];
      if (s->kind == SLOT_NUMBER)
        draw_input_field_widget(static_cast<input_field_rec*>(s->widget), s == conv_current_slot ? -1 : 0);
      else if (s->kind == SLOT_TOGGLE)
        draw_toggle_widget(static_cast<toggle_widget_rec*>(s->widget), s == conv_current_slot ? -1 : 0, first);
    }
  }
  // 3.
  if (conversational_key) hide_conv_message();
  // 4.-5.
  if (conv_current_slot) {
    conv_field_slot_rec* target = nullptr;
    switch (conversational_key) {
      case KLEFT: target = conv_current_slot->left; conversational_key = 0; break;
      case KRIGHT: target = conv_current_slot->right; conversational_key = 0; break;
      case KUP: target = conv_current_slot->up; conversational_key = 0; break;
      case KDOWN: target = conv_current_slot->down; conversational_key = 0; break;
      case KWRITE:
        if (input_line_length > 0) {
          commit_field(conv_current_slot);
          clear_input_line();
          conversational_key = 0;
          draw_slot(conv_current_slot, true, 1);
        }
        target = conv_current_slot->down;
        break;
      default: break;
    }
    move_focus(screen, target);
  }
  // The run prompt stays up while the screen is entered and the machine is
  // zeroed, except in the pass of F4 (the recorder draws there).
  const bool zeroed = all_axes_zeroed();
  if (zeroed && conversational_key != KFUN4 && (first || key_seen || returned || !run_prompt_zeroed)) show_run_prompt();
  run_prompt_zeroed = zeroed;
  // 6.
  run_template_handoff(screen);
}

void run_template_handoff(template_screen_rec* screen) {
  // 1.-2.
  const int16_t remembered = conversational_key;
  if (recorder_state == 4) conversational_key = RECORDER_OUTPUT_KEY;
  const int16_t key = conversational_key;
  if (key != KSTART && key != RECORDER_OUTPUT_KEY) {
    conversational_key = remembered;
    return;
  }
  // 3. A program cycle is under way: running, or standing in a feed hold, at
  // a single-block stop or at a program stop (M00, M01) with the machine at
  // rest. Its CYCLE START resumes it; a new hand-off would empty the MDI
  // program under it and run the program again from its first block.
  if (program_cycle_under_way()) {
    conversational_key = remembered;
    return;
  }
  // 4.
  // A refusal's message is the whole answer: CYCLE START goes no further
  // (it would add WRONG MODE) and a recording ends without a copy.
  if (screen->check && screen->check() != 0) {
    conversational_key = key == KSTART ? int16_t(0) : remembered;
    if (key == KSTART && current_key == KSTART) current_key = 0;
    if (key == RECORDER_OUTPUT_KEY) abandon_recorder_output();
    return;
  }
  // 5. the lines of one hand-off: the longest line a format gives fits its buffer
  static char handoff_lines[template_lines_max][template_line_size];
  const int16_t count = screen->format_lines ? screen->format_lines(handoff_lines, template_lines_max) : 0;
  // A program longer than the line buffers is refused, not written short.
  if (count < 0) {
    show_conv_message("PROGRAM TOO LONG FOR ONE RUN", 0);
    conversational_key = remembered;
    return;
  }
  // 6.-7.
  if (is_machine_busy()) {
    show_message(get_message_text(MESSAGE_WAIT_OR_RESET), -1);
  } else if (key == KSTART) {
    enter_mdi_for_template_run();
    for (int16_t i = 0; i < count; ++i) append_template_line(handoff_lines[i]);
    append_template_line("M30;");
    recompute_program_pointers();
  } else {
    const int32_t number = current_program >= 0 ? program_numbers[current_program] : 0;
    if (open_recorder_program() == 0) {
      conversational_key = remembered;
      return;
    }
    for (int16_t i = 0; i < count; ++i) append_template_line(handoff_lines[i]);
    format_string(input_line, "O%ld", static_cast<long>(number));
    input_line_length = int16_t(std::strlen(input_line));
    select_program_command(0);
    recompute_program_pointers();
  }
  // 8.-9.
  conversational_key = remembered;
  screen->run_pending = 1;
  screen->start_tick = 0;
}
