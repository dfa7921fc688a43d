// The pallet schedule: per pallet its load order, status, program and usage,
// the 30 status names, and the operations that keep the load order a gap-free
// run 1..k. Read and written by the schedule pages, the pallet M codes, the
// macro variables #7501-#7806 and the changer sequences. Battery-backed in
// its stored layout (bbu_layout.h); CNC thread.
#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/input_line.h"
#include "executive/stored_tables.h"
#include "pallet/pallet_changer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"

namespace {

// The built-in names, whatever the installed language (14 characters each).
constexpr const char* default_status_names[4] = {"UNSCHEDULED   ", "SCHEDULED     ", "LOADED        ",
                                                 "COMPLETED     "};
constexpr const char* default_user_status_name = "USER          ";

// Fills the whole name with spaces first, so a shorter text leaves nothing of the old name, then
// cuts a longer one to fit and ends it with a null. The code is not checked here; callers must
// pass a valid one.
void store_status_name(int16_t code, const char* text, size_t length) {
  char* name = pallet_status_names[code];
  std::memset(name, ' ', PALLET_STATUS_NAME_SIZE - 1);
  std::memcpy(name, text, length < size_t(PALLET_STATUS_NAME_SIZE - 1) ? length : size_t(PALLET_STATUS_NAME_SIZE - 1));
  name[PALLET_STATUS_NAME_SIZE - 1] = 0;
}

// The pallets the order loops walk: never past the six schedule entries.
int16_t schedule_pallets() {
  return int16_t(pallet_count < 0 ? 0 : pallet_count > MAX_SCHEDULE_PALLETS ? MAX_SCHEDULE_PALLETS : pallet_count);
}

}  // namespace

// A nonzero names_only keeps the schedule and rewrites only the names. Codes 0 to 3 get their
// fixed names, and all higher codes start with the same user name.
void init_pallet_schedule(int16_t names_only) {
  if (names_only == 0) {
    pallet_status_name_count = PALLET_STATUS_COUNT;
    for (int16_t i = 0; i < MAX_SCHEDULE_PALLETS; ++i) {
      pallet_order[i] = 0;
      pallet_status[i] = PALLET_STATUS_UNSCHEDULED;
      pallet_program[i] = 0;
      pallet_usage[i] = 0;
    }
  }
  for (int16_t code = 0; code < PALLET_STATUS_COUNT; ++code) {
    const char* text = code < 4 ? default_status_names[code] : default_user_status_name;
    store_status_name(code, text, std::strlen(text));
  }
}

// Moves a pallet by taking it out, closing the gap, then opening a place at the new order. With
// orders 1, 2, 3, giving the third pallet order 1 first sets it to 0, then shifts the others to 2
// and 3, leaving 2, 3, 1.
void set_pallet_order(int16_t index, int32_t order) {
  if (pallet_count > MAX_SCHEDULE_PALLETS) {
    post_alarm(ALARM_APC_INVALID_NUMBER_OF_PALLETS);
    return;
  }
  const int16_t n = schedule_pallets();
  if (index < 0 || index > n - 1) {
    post_alarm(ALARM_APC_NEGATIVE_PRIORITY_INDEX);
    return;
  }
  // An order below 0 (only a macro variable can give one) takes the pallet out of the order.
  if (order < 0) order = 0;
  const int16_t old = pallet_order[index];
  if (old < 0) return;
  if (old > 0) {
    for (int16_t i = 0; i < n; ++i)
      if (pallet_order[i] > old) --pallet_order[i];
    pallet_order[index] = 0;
  }
  if (order == 0) return;
  int16_t highest = 0;
  for (int16_t i = 0; i < n; ++i) {
    if (pallet_order[i] >= order) ++pallet_order[i];
    if (pallet_order[i] > highest) highest = pallet_order[i];
  }
  // An order past the end is pulled back so no gap appears: with 1 and 2 taken, a request for 9
  // becomes 3.
  pallet_order[index] = int16_t(order <= highest + 1 ? order : highest + 1);
}

void set_pallet_status(int16_t index, int32_t status) {
  if (index < 0 || index >= MAX_SCHEDULE_PALLETS) return;
  if (status == pallet_status[index]) return;
  const bool unscheduling = pallet_status[index] == PALLET_STATUS_SCHEDULED && status == PALLET_STATUS_UNSCHEDULED;
  pallet_status[index] = int16_t(status);
  // Taking a scheduled pallet back to unscheduled leaves the typed input alone; other status
  // changes clear it.
  if (!unscheduling) clear_input_line();
}

void rename_pallet_status(int16_t code) {
  if (code < 4 || code >= PALLET_STATUS_COUNT || input_line_length <= 0) return;
  // The name must be copied before the input line is cleared, since the line is its source. Codes
  // 0 to 3 cannot be renamed.
  store_status_name(code, input_line, std::strlen(input_line));
  clear_input_line();
}

void reset_pallet_status_name(int16_t code) {
  if (code < 4 || code >= PALLET_STATUS_COUNT) return;
  // Uses the text of the installed language, whereas init_pallet_schedule writes the built-in
  // name.
  const char* text = get_prompt_text(PROMPT_USER_STATUS);
  store_status_name(code, text, std::strlen(text));
  clear_input_line();
}

void clear_pallet_tables() {
  init_pallet_schedule(0);
  pallet_change_target = 0;
  current_pallet = 0;
  pallet_change_incomplete = 0;
  pallet_change_count = 0;
  pallet_changer_state = 0;
  pallet_changer_alarm_state = 0;
  pallet_changer_alarm = 0;
  frame_turned = 0;
  // Each location gets the pallet of its own number: index 0 holds pallet 1.
  for (int16_t k = 0; k < pallet_location_limit; ++k) pallet_at_location[k] = k + 1;
  for (int16_t row = 0; row < shelf_position_count; ++row)
    for (int16_t v = 0; v < 3; ++v) pool_shelf_offsets[row][v] = 0;
  // Taken last, so that the stored check word matches the cleared tables.
  table_check_words[CHECK_PALLET] = int16_t(pallet_table_crc());
}

int16_t read_pallet_variable(int32_t n, float* value) {
  // The hundreds choose the table and the rest the pallet: 7603 is group 76, pallet 3, so index 2
  // of the status table. On -1 the value is left untouched.
  const int32_t group = n / 100, pallet = n % 100;
  if (group < 75 || group > 78 || pallet < 1 || pallet > MAX_SCHEDULE_PALLETS) return -1;
  const int16_t i = int16_t(pallet - 1);
  switch (group) {
    case 75: *value = float(pallet_order[i]); break;
    case 76: *value = float(pallet_status[i]); break;
    case 77: *value = float(pallet_program[i]); break;
    default: *value = float(pallet_usage[i]); break;
  }
  return 0;
}

int16_t write_pallet_variable(int32_t n, int32_t value) {
  const int32_t group = n / 100, pallet = n % 100;
  if (group < 75 || group > 78 || pallet < 1 || pallet > MAX_SCHEDULE_PALLETS) return -1;
  const int16_t i = int16_t(pallet - 1);
  switch (group) {
    // The order goes through set_pallet_order so the run stays free of gaps; the other three
    // tables take the value directly.
    case 75: set_pallet_order(i, value); break;
    case 76: pallet_status[i] = int16_t(value); break;
    case 77: pallet_program[i] = value; break;
    default: pallet_usage[i] = int16_t(value); break;
  }
  return 0;
}

// Returns the pallet number counted from 1, or 0 when no pallet has order 1.
int16_t get_next_pallet() {
  int16_t next = 0;
  for (int16_t i = 0; i < schedule_pallets(); ++i)
    if (pallet_order[i] == 1) next = int16_t(i + 1);
  return next;
}
