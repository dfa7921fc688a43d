// Cabinet temperature log and its history text. The ring and its last slot
// live in battery-backed memory and are cleared only with it; the deadline is
// RAM. The history lists the slots in slot order, empty ones included.
#include "executive/cabinet_temperature.h"

#include <cstring>

#include "emulator/date_time.h"
#include "emulator/tick_count.h"
#include "executive/bbu_layout.h"
#include "executive/controller_registers.h"
#include "executive/machine_conditions.h"
#include "executive/machine_state.h"
#include "screen/format.h"
#include "screen/status_bar.h"
#include "transfer/disk_transfer.h"
#include "transfer/transfer_frame.h"

int32_t cabinet_log_deadline;

namespace {

constexpr int32_t log_interval = 45000;  // ticks: 15 minutes
constexpr int32_t log_above_f = 120;
constexpr int slots = 128;
constexpr size_t text_slot = 12;

int32_t& last_slot() { return bbu_ref<int32_t>(bbu::cabinet_last_slot); }
int32_t* column(uint32_t offset) { return bbu_array<int32_t>(offset); }
char* text_at(uint32_t offset, int32_t slot) { return bbu_array<char>(offset) + size_t(slot) * text_slot; }

// Degrees F from the controller's raw reading, as the periodic service converts it.
int32_t cabinet_fahrenheit() { return int32_t(((controller_temperature.load() >> 8) + 16712u) / 33423u); }

}  // namespace

void log_cabinet_temperature() {
  const int32_t now = tick_count.load(std::memory_order_relaxed);
  if (cabinet_log_deadline == 0) cabinet_log_deadline = now + log_interval;
  if (now - cabinet_log_deadline < 0) return;
  // Not warm: read again on every scan until it is.
  if (cabinet_fahrenheit() <= log_above_f) return;
  const int32_t slot = (last_slot() + 1) % slots;
  last_slot() = slot;
  char text[32];
  std::memset(text_at(bbu::cabinet_date, slot), 0, text_slot);
  std::memset(text_at(bbu::cabinet_time, slot), 0, text_slot);
  format_current_date(text);
  std::memcpy(text_at(bbu::cabinet_date, slot), text, strnlen(text, 10));
  format_current_time(text);
  std::memcpy(text_at(bbu::cabinet_time, slot), text, strnlen(text, 10));
  column(bbu::cabinet_temperature)[slot] = cabinet_fahrenheit();
  column(bbu::cabinet_sp_fuse)[slot] = axis_load_readings[7].load();
  column(bbu::cabinet_x_fuse)[slot] = axis_load_readings[0].load();
  column(bbu::cabinet_y_fuse)[slot] = axis_load_readings[1].load();
  column(bbu::cabinet_z_fuse)[slot] = axis_load_readings[2].load();
  column(bbu::cabinet_bus_voltage)[slot] = int32_t(read_dc_bus_voltage());
  cabinet_log_deadline = 0;  // the next reading is due 15 minutes after the next scan
}

// Sound form: the lines go through the writer of the destination the alarm
// history used (the open disk file or RS-232), not always the disk writer.
int16_t send_cabinet_temperature_history(int16_t destination) {
  show_message("SENDING DATA", 0);
  auto write = [destination](const char* line) {
    return (destination == 0 ? write_disk_line(line) : write_line_rs232(line)) == 0;
  };
  int16_t result = 0;
  char line[88];
  if (!write("Cabinet Temperature Data History") ||
      !write("(DATE      TIME     TEMP-F   SP-FUSE  X-FUSE   Y-FUSE   Z-FUSE   BUS-VOLTAGE)")) {
    result = -1;
  }
  for (int32_t s = 0; result == 0 && s < slots; ++s) {
    std::memset(line, 0, sizeof line);
    format_string(line, "%s %s   %ld    %ld   %ld   %ld   %ld   %ld", text_at(bbu::cabinet_date, s),
                  text_at(bbu::cabinet_time, s), column(bbu::cabinet_temperature)[s], column(bbu::cabinet_sp_fuse)[s],
                  column(bbu::cabinet_x_fuse)[s], column(bbu::cabinet_y_fuse)[s], column(bbu::cabinet_z_fuse)[s],
                  column(bbu::cabinet_bus_voltage)[s]);
    if (!write(line)) result = -1;
  }
  if (result == 0 && !write("End TEMP History")) result = -1;
  current_key = 0;
  return result;
}

void reset_cabinet_temperature_words() {
  cabinet_log_deadline = 0;
}
