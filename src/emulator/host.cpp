// Host globals and the CNC thread's life: start, restart, stop.
#include "emulator/host.h"

#include <cstdio>
#include <cstring>

#include "emulator/platform/backend.h"
#include "emulator/platform/platform.h"
#include "emulator/run_stats.h"
#include "emulator/script_programs.h"
#include "executive/settings_access.h"
#include "executive/stored_tables.h"

std::atomic<int32_t> tick_count;
std::atomic<uint8_t> restart_requested;
std::atomic<uint8_t> cnc_thread_ended;
std::atomic<bool> host_stopping;
std::atomic<bool> hw_emulation_stopping;
char software_id_text[8];
char build_stamp[5][16];
int32_t desktop_width;
int32_t desktop_height;

void end_cnc_thread_for_restart() {
  cnc_thread_ended.store(0xFF, std::memory_order_release);
  throw cnc_thread_restart{};
}

std::atomic<int32_t> script_setting_number;
std::atomic<int32_t> script_setting_value;

// The script's setting, written as the control's own setting writers do:
// the value, then the renewed check word.
static void store_script_setting() {
  const int32_t n = script_setting_number.load(std::memory_order_acquire);
  if (n == 0) return;
  set_setting(int16_t(n), script_setting_value.load());
  table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum());
  script_setting_number.store(0, std::memory_order_release);
}

void cnc_pass_boundary() {
  if (host_stopping.load(std::memory_order_acquire)) throw cnc_thread_stop{};
  note_screen_composed();
  store_script_setting();
  load_script_program();
}

bool store_setting_from_script(int n, int32_t value, std::string* error) {
  script_setting_value.store(value);
  script_setting_number.store(n, std::memory_order_release);
  for (int ms = 0; ms < 1000; ++ms) {
    if (script_setting_number.load(std::memory_order_acquire) == 0) return true;
    if (platform::clock_is_virtual())
      platform::advance_virtual_clock(1);
    else
      platform::sleep_ms(1);
  }
  script_setting_number.store(0);
  *error = "the control did not take setting " + std::to_string(n);
  return false;
}
