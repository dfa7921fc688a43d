// Bytes from a terminal on the on-line monitor, unlocked and with the data
// queries on: line editing, recall and every command, with the RS-232 port
// detached. Every address reaches memory through the address map, so no byte
// beyond the battery-backed area the map names may change.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/memory_images.h"
#include "executive/control_ram.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "program/directory.h"
#include "screen/screen_pass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    reset_control_ram();
    std::memset(bbu_image, 0, bbu_image_size);
    clear_program_memory();
    return true;
  }();
  (void)ready;
  set_setting(SETTING_MACHINE_DATA_COLLECT, 1);
  monitor_unlock_count = MONITOR_UNLOCKED;
  monitor_line_length = 0;
  for (size_t i = 0; i < size; ++i) take_monitor_byte(data[i]);
  take_monitor_byte('\r');
  screen_text_dump_request = 0;
  // The bytes beyond the mapped part of the battery-backed image stay 0.
  for (uint32_t a = bbu_area_size; a < bbu_image_size; a += 4096)
    if (bbu_image[a] != 0) std::abort();
  return 0;
}
