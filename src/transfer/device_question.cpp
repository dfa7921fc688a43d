// The device manager's yes/no question: a small box over the bottom left of
// the screen that the disk transfers, the program directory and the file
// operations ask through. The answer is awaited with the periodic service
// running. CNC thread.
#include <cstdio>
#include <cstring>

#include "config.h"
#include "emulator/host.h"
#include "emulator/hw_hooks.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "transfer/device_manager.h"

namespace {

constexpr int16_t label_delete = 31;                        // "DEL"
constexpr int16_t label_yes_no = 32;                        // "(Y/N)?"
constexpr int16_t label_yes_no_all = is_mill ? 316 : 310;  // "(Yes/No/All)?"

constexpr int16_t question_x = 5, question_y = 434, question_width = 260, question_height = 34;
// The box takes the page's own colour inside and around the frame, as the
// disk transfers' progress box in the same place does, so the black text
// reads on it and closing it leaves the page as it was.
constexpr int16_t question_colour = 255;

window_rec question_window;

bool kind_1_answer(int16_t key) {
  return key == 'Y' || key == 'N' || key == 'A' || key == KCANCEL || key == KRESET;
}

}  // namespace

void reset_device_question_words() {
  question_window = window_rec{};
}

int16_t confirm_file_overwrite(const char* name, int16_t kind) {
  char text[200];
  const char* head = kind == 2 ? get_label_text(label_delete) : get_message_text(MESSAGE_OVERWRITE);
  const char* tail = get_label_text(kind == 1 ? label_yes_no_all : label_yes_no);
  if (name && name[0])
    std::snprintf(text, sizeof text, "%s %.*s %s", head, 128, name, tail);
  else
    std::snprintf(text, sizeof text, "%s %s", head, tail);
  create_window(&question_window, "", 0, 0, question_x, question_y, question_width, question_height);
  set_window_highlight(&question_window, question_colour, question_colour);
  set_window_opaque_text(&question_window, 1);
  draw_window(&question_window, 1);
  int16_t width = int16_t(8 * std::strlen(text));
  if (width > question_width) width = question_width;
  draw_window_text(&question_window, int16_t((question_width - width) / 2), 10, text, int16_t(width / 8));

  int16_t result;
  if (kind == 1) {
    int16_t key;
    while (!kind_1_answer(key = wait_key_serviced())) {
      cnc_pass_boundary();
      wait_pause_hw();
    }
    result = key;
  } else if (wait_key_serviced() == 'Y') {
    show_message(get_message_text(MESSAGE_EMPTY), 0);
    result = 0;
  } else {
    show_message(get_message_text(MESSAGE_FUNCTION_ABORT), 0);
    result = -1;
  }
  draw_window(&question_window, 0);
  clear_input_line();
  return result;
}
