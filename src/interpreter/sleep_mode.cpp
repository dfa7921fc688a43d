// M95, the sleep of a program (CNC thread): at interpretation time the
// (hh:mm) comment of the block becomes an 'M' block with the time in
// milliseconds; when the executor reaches it the displays go off, the sleep
// screen counts on sleep_time_left and the controller gets the sleep
// command. Owns nothing in battery-backed memory.
#include "interpreter/dprnt.h"

#include "emulator/hw_hooks.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/display_update.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/startup.h"
#include "executive/switch_bits.h"
#include "interpreter/block_parser.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"

namespace {

constexpr int16_t sleep_code = 95;
constexpr int32_t shortest_sleep_seconds = 60;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Seconds of an "hh:mm" text (an "h:mm" text counts with a leading 0), or -1.
int32_t sleep_seconds(const char* text, int16_t length) {
  char hhmm[6];
  if (length == 4) {
    hhmm[0] = '0';
    for (int16_t i = 0; i < 4; ++i) hhmm[i + 1] = text[i];
  } else if (length == 5) {
    for (int16_t i = 0; i < 5; ++i) hhmm[i] = text[i];
  } else {
    return -1;
  }
  if (!is_digit(hhmm[0]) || !is_digit(hhmm[1]) || hhmm[2] != ':' || !is_digit(hhmm[3]) || !is_digit(hhmm[4]))
    return -1;
  const int32_t hours = (hhmm[0] - '0') * 10 + (hhmm[1] - '0');
  const int32_t minutes = (hhmm[3] - '0') * 10 + (hhmm[4] - '0');
  return hours * 3600 + minutes * 60;
}

}  // namespace

void queue_sleep_block() {
  // The comment of the block being interpreted: in program memory, or the
  // current line of a device file.
  const bool device = (block_source_flags & source_from_device_mask) == source_from_device;
  char comment[block_comment_limit + 1];
  const int16_t length = read_block_comment(device ? -1 : block_start_position, comment);
  const int32_t seconds = length > 0 ? sleep_seconds(comment, length) : -1;
  if (seconds < shortest_sleep_seconds) {
    pending_stop_code = ALARM_DELAY_TIME_RANGE_ERROR;
    return;
  }
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.code = sleep_code;
  r.letter = 'M';
  r.value = seconds * 1000;
  commit_motion_block();
}

void start_sleep_mode() {
  if (read_input(INPUT_DOOR_SAFETY_SWITCH)) {
    post_alarm(ALARM_DOOR_OPEN_AT_M95_START);
    return;
  }
  display_update_mask = 0;
  const int32_t ms = motion_queue[motion_queue_read_index.load(std::memory_order_acquire)].value;
  sleep_time_left = ms;
  if (common_switch_2() & CS2_GREEN_BEACON) write_output_relay_hw(OUTPUT_GREEN_BEACON, 0);
  prepare_controller_command(controller_sleep);
  controller_mailbox.param[2] = ms;
  if (restart_mode != 0) return;
  set_controller_mailbox_pending(1);
}
