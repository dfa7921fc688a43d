// The display update mask (CNC thread).
#include "executive/display_update.h"

#include "executive/alarms.h"
#include "interpreter/run_state.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

// Keeps the reasons for updating the displays as bits of one mask; clearing the last one puts the
// displays-off text on the message line.
int16_t display_update_mask;

int16_t clear_display_update_bit(int16_t n) {
  display_update_mask = int16_t(display_update_mask & ~(1 << n));
  // Also reached when bit n was already clear, so a repeated clear on an empty mask shows the text
  // again.
  if (display_update_mask == 0) check_displays_on();
  return 0;
}

int16_t set_display_update_bit(int16_t n) {
  display_update_mask = int16_t(display_update_mask | (1 << n));
  if (alarm_count == 0 && !executor_message_flag && !servo_on_pending) show_message(get_message_text(MESSAGE_EMPTY), 0);
  return 0;
}

int16_t check_displays_on() {
  if (display_update_mask != 0) return -1;
  show_message(get_message_text(MESSAGE_DISPLAYS_OFF), -1);
  return 0;
}

void reset_display_update_words() {
  display_update_mask = 0;
}
