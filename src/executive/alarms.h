// Alarms: every fault the operator must see is an alarm number posted with
// post_alarm. The active alarms are kept in alarm_list (at most 100, no
// duplicates, newest last; RESET works through it), every posted alarm with
// its tick, time and date in the 500-entry alarm_history ring in
// battery-backed memory. Posting also stops what runs: the cycle ends, the
// coolant pump and some device outputs go off, the display wakes and the
// newest alarm's title goes to the message line. Also the alarm number space
// and its texts. Runs on the CNC thread (and inside the block executor's
// steps, which mark themselves meanwhile); owns the alarm history in
// battery-backed memory.
#pragma once
#include <cstdint>
#include <type_traits>

#include "config.h"
#include "executive/alarm_numbers.h"
#include "executive/bbu_layout.h"
#include "executive/fault_alarm.h"

using alarm_entry_t = std::conditional_t<is_mill, int32_t, int16_t>;  // 32-bit in MILL, 16-bit in LATHE
inline constexpr int16_t alarm_list_size = 100;
inline constexpr int16_t alarm_history_size = 500;

// --- active alarms (RAM) ---
extern alarm_entry_t alarm_list[alarm_list_size];  // active alarms in the order posted, newest last
extern int16_t alarm_count;             // entries of alarm_list in use, 0..100
extern int16_t alarm_page_cursor;       // how many of the newest alarms the ALARMS view shows
extern int16_t estop_alarm_posted;      // 1 after alarm 107 was posted
extern int16_t estop_status_word;       // -1 after an emergency stop (shown by the type-8 changer's panel)
extern int16_t alarm_already_listed;    // 1 when the last posted number was already listed
extern int16_t servo_on_pending;        // a servo power-on the periodic service still owes; posting cancels it
extern uint8_t history_frozen;          // 1 after a power fault: no further history entries until restart
extern uint8_t freeze_history_request;  // set by the power-fault supervision
extern int16_t starting_up;             // -1 during the start-up sequence: no alarm text on the message line
extern char macro_alarm_text[100];      // the running macro alarm's text; its description is appended here

// --- alarm history (battery-backed, in place) ---
inline int16_t* const alarm_history = bbu_array<int16_t>(bbu::alarm_history);  // 0 empty slot
inline int16_t& alarm_history_index = bbu_ref<int16_t>(bbu::alarm_history_index);  // newest slot
inline int16_t& alarm_history_view = bbu_ref<int16_t>(bbu::alarm_history_view);  // first shown slot
inline int32_t* const alarm_history_ticks = bbu_array<int32_t>(bbu::alarm_history_ticks);
inline uint8_t (*const alarm_history_time)[4] = bbu_array<uint8_t[4]>(bbu::alarm_history_time);  // [1] h [2] m [3] s
inline uint8_t (*const alarm_history_date)[4] = bbu_array<uint8_t[4]>(bbu::alarm_history_date);  // [1] month [2] day [3] yy
// Side records of entries 900 and 958; the record of the entry in slot i lies in slot (i - 1) mod 500.
inline int16_t* const param_change_numbers = bbu_array<int16_t>(bbu::param_change_numbers);
inline int32_t* const param_change_old_values = bbu_array<int32_t>(bbu::param_change_old_values);
inline int16_t* const offset_change_numbers = bbu_array<int16_t>(bbu::offset_change_numbers);
inline int32_t* const offset_change_old_values = bbu_array<int32_t>(bbu::offset_change_old_values);
inline int16_t* const offset_change_columns = bbu_array<int16_t>(bbu::offset_change_columns);  // 2, 4, 6, 7, 8
inline int32_t& last_tick_seen = bbu_ref<int32_t>(bbu::last_tick_seen);  // tick_count of the last pass

// --- posting ---
// Posts alarm n: ends the cycle, wakes the display, lists and records it
// (once), shows it and stops the coolant and device outputs. 0 and a full
// list change nothing but the E-STOP flag and the pending servo power-on.
void post_alarm(int16_t n);
// Lists and records n without any of the stopping steps.
void post_alarm_quietly(int16_t n);
// Writes one history entry (also entries 900, 903, 958 of other areas); nothing while frozen.
void record_alarm_history(int16_t n);
// Periodic service: posts pending_fault_alarm and clears it.
void post_pending_fault_alarm();
// Posts 160 quietly when the DC bus is below MIN BUSS VOLTAGE.
void check_low_bus_voltage();
// The device outputs an alarm stops (carousel, through-spindle coolant).
void stop_outputs_on_alarm();
// Power-up: drops the last 5 s before power-off from the history, empties the list.
void clear_alarms_at_power_up();
// Drops history entries written within 250 ticks of last_tick_seen, newest first.
void trim_alarm_history();
// alarm_history_view := alarm_history_index - alarm_count, plus 500 when negative.
void update_alarm_history_view();

// --- texts ---
// Text of alarm n (title, then its description as the next piece); with
// mode -1 also printed at the cursor, padded up to column.
const char* get_alarm_text(int16_t n, int16_t column, int16_t mode);
// The piece after a text's terminator (an alarm text's description).
const char* next_text_piece(const char* text);
// -1 when n is 101..999 and its hundred has a text for it, else 0.
int16_t is_valid_alarm_number(int16_t n);
// The drive-fault code (986, 991-995) a large typed number stands for, else 0.
int16_t fold_alarm_number(int16_t n);
// Puts the newest alarm's title (34 characters) on the message line; nothing while starting up.
void show_newest_alarm();

// --- relay outputs named by parameters 798 and 799 (nothing when 0) ---
void washdown_relay_on();
void washdown_relay_off();
void shower_coolant_relay_on();
void shower_coolant_relay_off();

// Puts this area's RAM words back to their values at program start.
void reset_alarm_words();
