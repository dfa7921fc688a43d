// The LATHE's clear-all-memory (the debug-mode model command and the
// automatic initialisation after a software update): the working variables
// the lathe clears first, the user data area, the program store, the factory
// values of the chosen model, and a fresh check word for every table it
// renews, stored, so that the next start raises none of 201-204. CNC thread.
#include <cstring>

#include "emulator/clock_chip.h"
#include "emulator/hw_hooks.h"
#include "executive/alarm_pages.h"
#include "executive/bbu_layout.h"
#include "executive/check_words.h"
#include "executive/derived_values.h"
#include "executive/execution_reset.h"
#include "executive/global_keys.h"
#include "executive/input_line.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/operating_modes.h"
#include "executive/power_up.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "executive/startup.h"
#include "executive/stored_tables.h"
#include "interpreter/execution.h"
#include "interpreter/graphics_view.h"
#include "interpreter/machine_queries.h"
#include "interpreter/run_state.h"
#include "lathe/control/lathe_reset.h"
#include "lathe/pages/tool_offset_pages.h"
#include "lathe/pages/wear_pane.h"
#include "pages/calculators.h"
#include "pages/factory_parameters.h"
#include "program/builtin_programs.h"
#include "program/directory.h"
#include "program/program_memory.h"
#include "screen/languages.h"
#include "transfer/device_manager.h"
#include "transfer/serial_transfer.h"

namespace {

// The working variables among the machine parameters: every parameter of
// the X axis but LEAD COMP 10E9 (229), then the common parameters of the
// lathe's own devices and counters, by their operator numbers.
constexpr int16_t cleared_x_parameters[] = {1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  101,
                                            105, 109, 113, 121, 125, 134, 138, 145, 201, 202, 210, 260, 266, 272, 279,
                                            285, 327, 333, 339, 345, 588, 620, 632, 644, 656, 668, 680, 762, 774, 786};
// Common parameters, as first-last ranges.
constexpr struct {
  int16_t first, last;
} cleared_common_parameters[] = {
    {68, 68},   {81, 81},   {206, 206}, {215, 215}, {223, 225}, {244, 244}, {256, 256}, {258, 259}, {295, 295},
    {302, 303}, {306, 306}, {601, 601}, {605, 605}, {607, 607}, {612, 614}, {694, 709}, {711, 711}, {714, 714},
    {722, 729}, {732, 733}, {737, 738}, {740, 743}, {747, 761}, {798, 799}, {804, 809}, {823, 829},
};

// The lathe's machine data words cleared on their own before the whole area:
// the X cell of the common work offset, the X value of work offset row 0, the
// first maintenance due point and the second power-on timer; the machine
// data word is set to 0x20000.
constexpr uint32_t cleared_data_words[] = {
    bbu::common_work_offset,  // X of row 107
    bbu::work_offsets,        // X of row 0
    bbu::maintenance_due,
    bbu::lathe_operation_time,
};

}  // namespace

void clear_parameter_groups() {
  // 1. Parameters.
  for (int16_t n : cleared_x_parameters) set_parameter_by_number(n, 0);
  for (const auto& range : cleared_common_parameters)
    for (int16_t n = range.first; n <= range.last; ++n) set_parameter_by_number(n, 0);
  // 2. Setting 1.
  set_setting(SETTING_AUTO_POWER_OFF_TIMER, 0);
  // 3. Machine data words.
  for (uint32_t offset : cleared_data_words) bbu_ref<int32_t>(offset) = 0;
  bbu_ref<int32_t>(bbu::machine_data_word) = 0x20000;
  // 4. Outside the user data area: the image's first byte, the words
  // bbu_layout.h lists (checked there against the tables the clear renews)
  // and the byte past the area's end (the first byte of program memory, which
  // the program store writes anew).
  bbu_image[0] = 0;
  for (uint32_t offset : bbu::lathe_clear_outside_words) bbu_ref<int32_t>(offset) = 0;
  bbu_image[bbu::program_memory] = 0;
}

void clear_user_data_area() {
  // The model name was chosen just before the clear and the first-run
  // marker is the host's: both stay.
  char name[bbu::model_name_size];
  std::memcpy(name, model_name, sizeof name);
  const int32_t marker = first_run_marker;
  std::memset(bbu_image + bbu::clear_region_start, 0, bbu::program_memory - bbu::clear_region_start);
  std::memcpy(model_name, name, sizeof name);
  first_run_marker = marker;
  finish_memory_clear_hw();
}

void clear_all_memory(int16_t model) {
  // The serial number outlives the clear, as it outlives a model change.
  const int32_t serial = get_setting(SETTING_SERIAL_NUMBER);
  clear_parameter_groups();
  clear_user_data_area();
  set_setting(SETTING_SERIAL_NUMBER, serial);
  clear_input_line();
  clear_program_memory();
  load_builtin_programs();  // the store's own programs (the quick code template)
  access_hour_timer(0, 0);
  reset_clock_calibration();
  // The area's clear has zeroed the macro values, the work offsets, every
  // parameter, the tool tables and the per-tool counters; the macro values
  // held in RAM go as well.
  clear_macro_variables();
  std::memset(bbu_image + bbu::message_area, ' ', bbu::message_area_size);
  set_factory_parameters(model);
  for (int16_t label = 0; label < 2; ++label) {
    char* text = bbu_array<char>(bbu::macro_labels + label * bbu::macro_label_size);
    std::memset(text, 0, bbu::macro_label_size);
    std::memcpy(text, label == 0 ? "MACRO LABEL 1" : "MACRO LABEL 2", 13);
  }
  init_device_manager();
  table_check_words[CHECK_SETTINGS] = int16_t(settings_checksum());
  choose_language();
  set_default_overrides();
  rapid_override_pct = get_setting(SETTING_LIMIT_RAPID_50) ? 50 : 100;
  set_rapid_override(rapid_override_pct);
  clear_alarm_records();
  table_check_words[CHECK_PARAMETERS] = int16_t(parameter_checksum());
  parameter_crc_at_start = uint16_t(table_check_words[CHECK_PARAMETERS]);
  parameter_crc_bad = 0;
  configure_serial_ports();
  table_check_words[CHECK_LEAD_SCREW] = int16_t(~lead_screw_tables_crc());
  table_check_words[CHECK_OFFSETS] = int16_t(~offset_tables_crc());
  table_check_words[CHECK_DIRECTORY] = int16_t(~program_directory_crc());
  // Zeroed calculator records would read as solver results: they start empty.
  reset_calculators(0);
  clear_axes_zeroed();
  enter_graphics_mode(1);
  reset_program_execution();
  apply_machine_parameters();
  // The turret's tool 1, shown in the tool offsets pane.
  tool_in_spindle.store(1);
  run_tool_offsets_pane(1);
  tool_offsets_pane_state(1);
}
