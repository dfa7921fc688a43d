// The alarm list, the alarm history and the alarm texts (CNC thread; the
// block executor posts from inside its steps with its busy flag set).
#include "executive/alarms.h"

#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/clock_chip.h"
#include "emulator/date_time.h"
#include "emulator/hw_hooks.h"
#include "executive/alarm_pages.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/coolant.h"
#include "executive/discrete_io.h"
#include "executive/devices/lube_monitor.h"
#include "executive/display_update.h"
#include "executive/machine_conditions.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/devices/nuv.h"
#include "executive/mode_words.h"
#include "executive/operator_actions.h"
#include "executive/reset.h"
#include "executive/startup.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/run_state.h"
#include "screen/dual_text.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "toolchanger/tool_changer.h"
#include "interpreter/machine_queries.h"
#include "lathe/control/high_pressure_coolant.h"
#ifndef ZELK_MILL
#include "lathe/control/spindle_io.h"
#endif

alarm_entry_t alarm_list[alarm_list_size];
int16_t alarm_count;
int16_t alarm_page_cursor;
int16_t estop_alarm_posted;
int16_t estop_status_word;
int16_t alarm_already_listed;
int16_t servo_on_pending;
uint8_t history_frozen;
uint8_t freeze_history_request;
int16_t starting_up;
char macro_alarm_text[100];
std::atomic<int16_t> pending_fault_alarm;

namespace {

// Per-hundred text bases and how many texts each hundred has.
constexpr int16_t alarm_text_base[10] = {0, 0, 100, 200, 300, 389, 432, 531, 631, 639};
constexpr int16_t alarm_text_count[10] = {0, 100, 100, 100, 89, 43, 99, 100, 8, 99};

constexpr int16_t trim_window_ticks = 250;  // 5 s before power-off

bool is_listed(int16_t n) {
  for (int16_t i = 0; i < alarm_count; ++i)
    if (alarm_list[i] == n) return true;
  return false;
}

// Appends n to the list, records it and shows the newest two on the ALARMS page.
void list_and_record(int16_t n) {
  alarm_list[alarm_count++] = alarm_entry_t(n);
  record_alarm_history(n);
  alarm_page_cursor = alarm_count < 2 ? alarm_count : 2;
}

// A relay named by a parameter; nothing while the parameter is 0.
void switch_relay(int32_t output, int16_t on) {
  if (output != 0) write_output_relay_hw(int16_t(output), on);
}

int16_t wrap_slot(int32_t slot) { return int16_t(((slot % alarm_history_size) + alarm_history_size) % alarm_history_size); }

}  // namespace

void post_alarm(int16_t n) {
  if (n == ALARM_EMERGENCY_OFF) {
    estop_alarm_posted = 1;
    estop_status_word = -1;
  }
  servo_on_pending = 0;
  if (alarm_count >= alarm_list_size || n == 0) return;

  clear_cycle_running();
  signal_stop_hw();
  if (sleep_time_left != 0) {  // an alarm wakes a sleeping control
    sleep_time_left = -1;
    sleep_wake_countdown = 0;
  }
  if (!(display_update_mask & (1 << 1))) set_display_update_bit(1);

  // The flag tells about the number just posted, so a fault after a
  // duplicate still aborts the program.
  alarm_already_listed = is_listed(n) ? 1 : 0;
  if (!alarm_already_listed) {
    list_and_record(n);
    if (!executor_busy.load()) show_newest_alarm();
    if constexpr (is_lathe) {
      // The lathe has no minimum-oil unit and none of the mill's outputs: it
      // stops its high-pressure coolant instead.
      if (common_switch_2() & LCS2_HPC_ENABLE) {
        hpc_on = 0;
        hpc_state = 0;
        write_output_relay_hw(OUTPUT_TSC_PUMP, 0);
      }
    } else {
      reset_nuv_state();
      stop_outputs_on_alarm();
      // An alarm stops the machine, the spindle with it.
      clear_spindle_orient_state();
      shower_coolant_relay_off();
    }
    write_output_relay_hw(OUTPUT_COOLANT_PUMP, 0);
  }
  check_low_bus_voltage();
  clear_lube_warnings(0);
}

void post_alarm_quietly(int16_t n) {
  if (n == 0 || alarm_count >= alarm_list_size || is_listed(n)) return;
  list_and_record(n);
}

void stop_outputs_on_alarm() {
  if constexpr (is_mill) {
    if (tc_class == 1) {  // carousel rotate CW and CCW
      write_output_relay_hw(OUTPUT_ROTATE_TC_CW, 0);
      write_output_relay_hw(OUTPUT_ROTATE_TC_CCW, 0);
    }
  }
  tsc_request = 0;
  if (tsc_step == 0) {
    for (int16_t output : {19, 20, 27, 14}) write_output_relay_hw(output, 0);
  } else if (tsc_step < 20) {
    tsc_step = 20;  // the sequence goes to its stop steps
  }
}

void check_low_bus_voltage() {
  uint32_t volts = read_dc_bus_voltage();
  if (int64_t(par<294>()) > int64_t(volts)) post_alarm_quietly(ALARM_LOW_VOLTAGE);  // MIN BUSS VOLTAGE
}

void record_alarm_history(int16_t n) {
  if (history_frozen == 1) return;
  if (alarm_history_index < 0 || alarm_history_index >= alarm_history_size) {
    alarm_history_index = 0;
    alarm_history[0] = 99;
  }
  alarm_history_index = int16_t((alarm_history_index + 1) % alarm_history_size);
  int16_t slot = alarm_history_index;
  alarm_history[slot] = n;
  alarm_history_ticks[slot] = last_tick_seen;
  if (clock_present) {
    update_clock_rec(false);
    alarm_history_time[slot][1] = uint8_t(clock_field(2));
    alarm_history_time[slot][2] = uint8_t(clock_field(1));
    alarm_history_time[slot][3] = uint8_t(clock_field(0));
    alarm_history_date[slot][1] = uint8_t(clock_field(5));
    alarm_history_date[slot][2] = uint8_t(clock_field(4));
    alarm_history_date[slot][3] = uint8_t(clock_field(6));
  }
  update_alarm_history_view();
  if (freeze_history_request && history_frozen < 1) history_frozen = 1;
}

void update_alarm_history_view() { alarm_history_view = wrap_slot(alarm_history_index - alarm_count); }

void trim_alarm_history() {
  if (alarm_history_index < 0 || alarm_history_index >= alarm_history_size) return;
  int16_t newest = alarm_history_index;
  int16_t count = 0;
  int16_t slot = newest;
  do {
    int16_t entry = alarm_history[slot];
    if (entry == 0 || entry == 112 || entry == 159 || entry == HISTORY_MACHINE_POWERED_UP || entry == 938 ||
        entry == 939)
      break;
    int32_t age = last_tick_seen - alarm_history_ticks[slot];
    if (age > -trim_window_ticks && age < trim_window_ticks) ++count;
    slot = wrap_slot(slot - 1);
  } while (slot != newest);
  for (int16_t i = 0; i < count; ++i) alarm_history[wrap_slot(newest - i)] = 0;
  alarm_history_index = wrap_slot(alarm_history_index - count);
  alarm_history_view = wrap_slot(alarm_history_view - count);
}

void clear_alarms_at_power_up() {
  trim_alarm_history();
  alarm_page_view = 0;
  alarm_count = 0;
}

// LATHE: a controller fault stops a turning main spindle (the drive reports
// it turning, or a direction output is on) and tells the secondary drive.
static void stop_spindles_on_fault() {
#ifndef ZELK_MILL
  if ((spindle_drive_status_word.load(std::memory_order_relaxed) & 0x6) || main_spindle_output_bits() != 0)
    switch_main_spindle_off();
  if (common_switch_3() & LCS3_SUBSPINDLE) notify_secondary_spindle_stop_hw();
#endif
}

void post_pending_fault_alarm() {
  throttle_cnc_loop();
  // Taken in one step: an alarm that another thread leaves while this one is
  // being posted stays for the next pass.
  int16_t n = pending_fault_alarm.exchange(0);
  if (n != 0) {
    post_alarm(n);
    controller_mailbox.pending.store(0, std::memory_order_release);
    if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) post_alarm(ALARM_AUTO_OFF);
    if (n != ALARM_EMERGENCY_OFF && current_display != 17) track_run_position(1);
    if (!alarm_already_listed) abort_program_on_fault();
    if constexpr (is_mill) {
      if (read_output(OUTPUT_SPINDLE_FORWARD) || read_output(OUTPUT_SPINDLE_REVERSE)) clear_spindle_orient_state();
    } else {
      stop_spindles_on_fault();
    }
  }
  if (machine_ready.load() == 0) clear_axis_jog_states();
}

const char* next_text_piece(const char* text) { return skip_text_terminator(text + get_text_byte_size(text)); }

const char* get_alarm_text(int16_t n, int16_t column, int16_t mode) {
  const char* text = "";
  int16_t h = int16_t(n / 100), r = int16_t(n % 100);
  if (h == 0) {
    text = "";
  } else if (h >= 1 && h <= 9) {
    text = get_lang_text(int16_t(alarm_text_base[h] + r));
  } else if (h >= 10 && h <= 19) {
    const char* macro = get_lang_text(int16_t(alarm_text_base[5] + ALARM_MACRO % 100));
    if (current_display == DISPLAY_ALARMS && alarm_page_view == 1) {
      text = macro;
    } else {
      // The program's own text stays as the first piece; the description of
      // alarm 541 follows it. Sound form: the whole text, with its two
      // closing NULs, stays inside the 100-byte buffer.
      int pos = 0;
      while (pos < 97 && macro_alarm_text[pos] != 0) ++pos;
      macro_alarm_text[pos++] = 0;
      const char* help = next_text_piece(macro);
      for (int i = 0; pos < 98 && help[i] != 0; ++i) macro_alarm_text[pos++] = help[i];
      macro_alarm_text[pos] = 0;
      macro_alarm_text[pos + 1] = 0;
      text = macro_alarm_text;
    }
  } else {
    text = get_message_text(MESSAGE_UNDEFINED);
  }
  if (mode == -1) print_text_padded(text, int16_t(column - get_screen_metric(8)));  // cursor column in the viewport
  return text;
}

int16_t is_valid_alarm_number(int16_t n) {
  if (n < 101 || n > 999) return 0;
  return (n % 100) < alarm_text_count[n / 100] ? -1 : 0;
}

int16_t fold_alarm_number(int16_t n) {
  int32_t v = n;
  while (v > 10000) v -= 10000;
  while (v > 3000) v -= 3000;
  while (v > 1000) v -= 1000;
  for (int16_t code : {991, 992, 993, 994, 995, 986})
    if (v == code) return code;
  return 0;
}

void show_newest_alarm() {
  if (starting_up) return;
  if (alarm_count <= 0) return;
  int16_t n = int16_t(alarm_list[alarm_count - 1]);
  if (debug_display_mode != DEBUG_DISPLAY_MODE_ON) {
    if (n < 100) n = 500;
    else if (n > 2000) n = 200;
  }
  // The first 34 characters (a 16-bit text keeps its mark before them).
  char line[80];
  const char* text = get_alarm_text(n, 0, 0);
  if (is_wide_text(text)) {
    copy_wide_text_bounded(line, text, 35);
    set_text_unit(line, 35, 0);
  } else {
    copy_string_bounded(line, text, 34);
    line[34] = 0;
  }
  show_message(line, -1);
}

void washdown_relay_on() { switch_relay(par<798>(), 1); }
void washdown_relay_off() { switch_relay(par<798>(), 0); }
void shower_coolant_relay_on() { switch_relay(par<799>(), 1); }
void shower_coolant_relay_off() { switch_relay(par<799>(), 0); }

void reset_alarm_words() {
  for (auto& entry : alarm_list) entry = 0;
  alarm_count = 0;
  alarm_page_cursor = 0;
  estop_alarm_posted = 0;
  estop_status_word = 0;
  alarm_already_listed = 0;
  servo_on_pending = 0;
  history_frozen = 0;
  freeze_history_request = 0;
  starting_up = 0;
  std::memset(macro_alarm_text, 0, sizeof macro_alarm_text);
  // pending_fault_alarm stays: the UI thread stores E-STOP's alarm there at
  // any time, and a restart must not lose it.
}
