// Host globals and the CNC thread's life: start, restart, stop.
#include "emulator/host.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "emulator/hw_emulation.h"
#include "emulator/serial_ports.h"
#include "interpreter/execution.h"
#include "interpreter/graphics_ring.h"
#include "interpreter/machine_queries.h"
#include "executive/mode_words.h"
#include "transfer/file_requests.h"
#include "transfer/network_settings.h"
#include "executive/display_keys.h"
#include "emulator/platform/backend.h"
#include "emulator/platform/platform.h"
#include "emulator/run_stats.h"
#include "screen/frame_buffer_driver.h"
#include "emulator/script_programs.h"
#include "executive/cycle_state.h"
#include "executive/derived_values.h"
#include "executive/parameters.h"
#include "executive/settings_access.h"
#include "executive/key_codes.h"
#include "executive/stored_tables.h"
#include "emulator/keys.h"
#include "emulator/memory_images.h"
#include "interpreter/motion_trace.h"
#include "program/editor_menus.h"
#include "program/editor_search.h"
#include "transfer/device_manager.h"
#include "pages/settings_changes.h"

std::atomic<int32_t> tick_count;
std::atomic<uint8_t> restart_requested;
std::atomic<uint8_t> cnc_thread_ended;
std::atomic<bool> host_stopping;
std::atomic<bool> hw_emulation_stopping;
char software_id_text[8];
uint8_t k_bits[32];
char build_stamp[5][16];
int32_t desktop_width;
int32_t desktop_height;

void end_cnc_thread_for_restart() {
  cnc_thread_ended.store(0xFF, std::memory_order_release);
  throw cnc_thread_restart{};
}

std::atomic<int32_t> script_store_table;
std::atomic<int32_t> script_store_number;
std::atomic<int32_t> script_store_value;

// The script's setting or parameter, written as the control's own writers do:
// the value, the machine values derived from the parameters, then the renewed
// check word. No alarm-history record: the script is not an operator.
static void store_script_value() {
  const int32_t table = script_store_table.load(std::memory_order_acquire);
  if (table == 0) return;
  const int16_t n = int16_t(script_store_number.load());
  const int32_t value = script_store_value.load();
  if (table == script_store_setting) {
    const int32_t previous = get_setting(n);
    set_setting(n, value);
    renew_after_setting_store(n, previous);
  } else {
    store_shared_parameter(parameter_slot(n), value);
    apply_machine_parameters();
    table_check_words[CHECK_PARAMETERS] = int16_t(parameter_checksum());
  }
  script_store_table.store(0, std::memory_order_release);
}

// An operation that spans main-loop passes: an editor background pass
// (REPLACE ALL, renumbering) with its gap open, or a device-manager
// operation between its steps.
static bool background_operation_running() {
  return pass_finish != nullptr || list_operation_state == -1 || list_operation_state == 1 ||
         list_operation_state == 2;
}

void end_operation_for_exit() {
  // An editor background pass ends as a key ends it: its gap is closed and
  // its marks are taken back.
  if (!pass_finish) return;
  if (edit_prompt_handler == run_edit_pass) {
    end_edit_prompt_handler();
  } else {
    const pass_fn finish = pass_finish;
    pass_finish = nullptr;
    finish();
  }
}

// The exit as an operation sees it: RESET once, then a bounded wait for the
// operation to end on its own (CNC thread only).
static bool exit_reset_posted;
static uint64_t exit_reset_posted_ms;

void reset_exit_words() {
  exit_reset_posted = false;
  exit_reset_posted_ms = 0;
}

std::atomic<uint32_t> cnc_wake_word;
std::atomic<bool> cnc_thread_may_rest;

void wake_cnc_thread() { platform::wake_word(&cnc_wake_word); }

// The GRAPHICS page with nothing to draw: no segment waits in the ring and
// no record waits to be simulated (a run's simulation keeps cycle_running).
static bool graphics_page_at_rest() {
  return graphics_segment_ring.slots[graphics_segment_ring.read_index].type == GSEG_EMPTY &&
         simulated_command_pending == 0 && simulated_restart_pending == 0;
}

// The control at rest on the real clock: nothing runs, moves, transfers or
// waits for an answer, no key is queued, and the last pass drew nothing (a
// page that draws over several passes keeps its pace).
static uint64_t drawn_at_last_boundary;
static bool cnc_at_rest() {
  const uint64_t drawn = screen_drawn_pixels.load(std::memory_order_relaxed);
  const bool drew = drawn != drawn_at_last_boundary;
  drawn_at_last_boundary = drawn;
  return !drew && cnc_thread_may_rest.load(std::memory_order_relaxed) && !platform::clock_is_virtual() &&
         !cycle_running &&
         key_queue_size.load(std::memory_order_acquire) == 0 && hardware_emulation_at_rest() &&
         is_machine_busy() == 0 && get_file_server_ready() && network_ready && file_request_state == 1 &&
         file_slot_count == 0 && system_command_pending == 0 && fnc_active == 0 && pending_transfer_op == 0 &&
         !background_operation_running() && list_operation_state == 0 &&
         (current_display != DISPLAY_GRAPHICS || graphics_page_at_rest()) && !serial_port_attached(1) &&
         !serial_port_attached(2);
}

// At rest a pass has nothing to do before the next tick or key: the CNC
// thread sleeps until one of them wakes it (a tick at the latest 20 ms on)
// instead of passing thousands of times a second between its 2 ms pauses.
static void rest_until_tick_or_key() {
  const uint32_t seen = cnc_wake_word.load(std::memory_order_acquire);
  if (!cnc_at_rest()) return;
  platform::sleep_until_woken(&cnc_wake_word, seen, 20);
}

void cnc_main_loop_boundary() {
  if (host_stopping.load(std::memory_order_acquire)) throw cnc_thread_stop{};
  rest_until_tick_or_key();
  if (host_stopping.load(std::memory_order_acquire)) throw cnc_thread_stop{};
  // On the real clock nothing else may paint the kept glyphs for a while. On
  // the virtual clock the sleep before the script driver looks paints them,
  // and a paint here as well would paint the program view's rows twice a
  // tick while a run moves it on.
  if (!platform::sleep_hook_before_every_look())
    flush_deferred_glyphs_each_tick(tick_count.load(std::memory_order_relaxed));
  note_screen_composed();
  store_script_value();
  load_script_program();
  if (!cycle_running) flush_motion_trace();  // a stop or an alarm: the run's lines reach the file
  // Real time even on a virtual clock: the saves are for a crash of the
  // process, which real time measures, and never change what the control does.
  if (!background_operation_running())
    autosave_memory_images(uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count()));
}

void cnc_pass_boundary() {
  if (host_stopping.load(std::memory_order_acquire)) {
    const uint64_t now = platform::now_ms();
    if (!exit_reset_posted) {
      exit_reset_posted = true;
      exit_reset_posted_ms = now;
      post_key(KRESET, 0);  // also sets the abort word, as the key does
    } else if (now - exit_reset_posted_ms > exit_operation_grace_ms) {
      throw cnc_thread_stop{};
    }
    return;
  }
  note_screen_composed();
  store_script_value();
  load_script_program();
}

// Hands the value to the CNC thread and waits until it has stored it,
// moving the virtual clock on in small steps.
static bool store_from_script(int32_t table, int n, int32_t value, std::string* error) {
  script_store_value.store(value);
  script_store_number.store(n);
  script_store_table.store(table, std::memory_order_release);
  for (int ms = 0; ms < 1000; ++ms) {
    if (script_store_table.load(std::memory_order_acquire) == 0) return true;
    if (platform::clock_is_virtual())
      platform::advance_virtual_clock(1);
    else
      platform::sleep_ms(1);
  }
  script_store_table.store(0);
  *error = std::string("the control did not take ") + (table == script_store_setting ? "setting " : "parameter ") +
           std::to_string(n);
  return false;
}

bool store_setting_from_script(int n, int32_t value, std::string* error) {
  if (n < 1 || n > setting_count) {
    *error = "unknown setting " + std::to_string(n);
    return false;
  }
  return store_from_script(script_store_setting, n, value, error);
}

bool store_parameter_from_script(int n, int32_t value, std::string* error) {
  if (n < 1 || n > parameter_number_limit || parameter_slot(int16_t(n)) < 0) {
    *error = "unknown parameter " + std::to_string(n);
    return false;
  }
  return store_from_script(script_store_parameter, n, value, error);
}

bool inject_fault_from_script(const std::string& name, long index, long value, std::string* error) {
  if (index < INT32_MIN || index > INT32_MAX || value < INT32_MIN || value > INT32_MAX ||
      !inject_board_fault(name.c_str(), int32_t(index), int32_t(value))) {
    *error = "inject: unknown fault '" + name + "', or index " + std::to_string(index) + " or value " + std::to_string(value) + " out of range";
    return false;
  }
  return true;
}

bool hold_input_from_script(int n, int on, std::string* error) {
  if (n < 1 || n > 64 || (on != 0 && on != 1) || !hold_script_input(int16_t(n), int16_t(on))) {
    *error = "input needs a number 1..64 and 0 or 1";
    return false;
  }
  return true;
}
