// Bytes from a terminal on the on-line monitor, unlocked and with the data
// queries on: line editing, recall and every command, with the RS-232 port
// detached. Every address reaches memory through the address map, so no byte
// beyond the battery-backed area the map names may change.
//
// A dump (D, H) asks for at most dump_cap bytes: the peer's count is cut to
// it on the line before the command runs. A dump's loop is the same for any
// length, and its stop at the end of an area is reached from an address near
// that end; a count of megabytes cost seconds per input and held the harness
// to a hundred inputs a second.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diagnostics/online_monitor.h"
#include "emulator/memory_images.h"
#include "executive/control_ram.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/read_ahead.h"
#include "program/block_store.h"
#include "program/program_memory.h"
#include "program/directory.h"
#include "screen/screen_pass.h"

namespace {

constexpr int32_t dump_cap = 0x200;

// Cuts the count of a D or H line (as the command will read it) to dump_cap.
void cap_dump_count() {
  if (monitor_unlock_count != MONITOR_UNLOCKED) return;
  const int16_t length = monitor_line_length;
  if (length < 1 || length > monitor_line_limit || (monitor_line[0] != 'D' && monitor_line[0] != 'H')) return;
  int16_t separator = 1;
  while (separator < length && monitor_line[separator] != ' ' && monitor_line[separator] != ',') ++separator;
  if (separator + 1 >= length || parse_monitor_hex(int16_t(separator + 1), length) <= dump_cap) return;
  const int n = std::snprintf(monitor_line + separator + 1, size_t(monitor_line_limit - separator), "%X", unsigned(dump_cap));
  monitor_line_length = int16_t(separator + 1 + n);
}

// P sends the running program's bytes from the read-ahead's position to its
// end: a length word the memory commands damaged makes that the whole of
// program memory, five characters a byte (a minute an input here). The
// position is moved to at most dump_cap bytes before the end the command will
// find; the loop is the same for any count.
void cap_program_bytes() {
  if (monitor_unlock_count != MONITOR_UNLOCKED || monitor_line_length < 1 || monitor_line[0] != 'P') return;
  const int16_t index = run_program_index;
  if (index < 0 || index >= directory_entries || run_position < 0) return;
  const int32_t start = program_offsets[index];
  const int32_t length = get_program_length(start);
  if (start < 0 || length < 0) return;
  const int64_t end = std::min<int64_t>(int64_t(start) + length, program_memory_size);
  if (end - run_position > dump_cap) run_position = int32_t(end - dump_cap);
}

}  // namespace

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
  for (size_t i = 0; i < size; ++i) {
    // The port is detached: an XMODEM synchronization written through the
    // monitor's own memory commands would make every answer wait out the
    // sender's retries for a peer that never answers (a minute an input).
    if (get_setting(SETTING_SYNCHRONIZATION) == 3) set_setting(SETTING_SYNCHRONIZATION, 0);
    if (data[i] == '\r' || data[i] == 3 || data[i] == '?') {
      cap_dump_count();
      cap_program_bytes();
    }
    take_monitor_byte(data[i]);
  }
  cap_dump_count();
  cap_program_bytes();
  take_monitor_byte('\r');
  screen_text_dump_request = 0;
  // The bytes beyond the mapped part of the battery-backed image stay 0.
  for (uint32_t a = bbu_area_size; a < bbu_image_size; a += 4096)
    if (bbu_image[a] != 0) std::abort();
  return 0;
}
