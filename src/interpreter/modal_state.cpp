// The modal state and its reset (CNC thread). The reset runs at a program end,
// on RESET and, with setting 56, at M30: groups with a reset flag (or all,
// with setting 56) go back to their defaults, the others take the codes the
// machine really executed last, because the interpreter runs ahead of it.
#include "interpreter/modal_state.h"

#include <span>

#include <cstring>

#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/settings_access.h"
#include "executive/devices/smoothness.h"
#include "executive/stored_tables.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/canned_cycles.h"
#include "interpreter/scaling_rotation.h"
#include "lathe/interpreter/offsets_lathe.h"
#include "offsets/work_offsets.h"
#ifdef ZELK_MILL
#include "toolchanger/tool_changer.h"
#endif

int16_t modal_codes[modal_group_count];
int16_t modal_codes_kept[modal_group_count];
int16_t gcode_group_table[256];
int16_t mcode_kind_table[200];
int16_t rounding_mode_flag;
int16_t feed_mode_word = 94;
int16_t feed_mode_word_copy = 94;
int16_t mirror_setting_bits;
int16_t mirror_program_bits;
int16_t mirror_bits;
int16_t mirror_active;
int16_t active_tool_number;
int16_t g154_p = 1;
int32_t work_offset_copy[106][10];
int32_t work_offsets_in_effect[10];

namespace {

bool reset_flag(int16_t group) { return modal_defaults[modal_group_count + group] == 1; }

void build_gcode_group_table() {
  for (auto& g : gcode_group_table) g = -1;
  for (const gcode_group_row& r : gcode_group_defaults)
    for (int16_t code = r.first; code <= r.last; ++code) gcode_group_table[code] = r.group;
  // MILL: scaling and rotation are an option (the LATHE's G50 and G51 are other codes).
  if (is_mill && !(common_switch_1() & CS1_ENABLE_ROT_AND_SCALING))
    for (int16_t code : {50, 51, 68, 69}) gcode_group_table[code] = -1;
}

void build_mcode_kind_table() {
  for (auto& k : mcode_kind_table) k = 0;
  const std::span<const mcode_kind_row> rows =
      is_mill ? std::span<const mcode_kind_row>(mcode_kind_defaults) : std::span<const mcode_kind_row>(lathe_mcode_kind_defaults);
  for (const mcode_kind_row& r : rows)
    for (int16_t code = r.first; code <= r.last; ++code) mcode_kind_table[code] = 1;
}

// The M codes of options the machine lacks are no M codes.
void remove_missing_option_mcodes() {
  const int32_t cs2 = common_switch_2();
  if (!(cs2 & CS2_TSC_ENABLE)) {
    mcode_kind_table[87] = mcode_kind_table[88] = 0;
  } else if (!(cs2 & CS2_MCODE_RELAY_BOARD)) {
    mcode_kind_table[24] = mcode_kind_table[54] = mcode_kind_table[64] = 0;
  }
  if (!(cs2 & CS2_MCODE_RELAY_BOARD))
    for (int16_t first : {25, 55, 65})
      for (int16_t code = first; code < first + 4; ++code) mcode_kind_table[code] = 0;
}

// Row of work_offset_table that a group-12 code selects, -1 none.
int16_t work_offset_row(int16_t code) {
  if (code == 52) return 0;
  if (code >= 54 && code <= 59) return int16_t(code - 53);
  if (code >= 110 && code <= 129) return work_offset_row_of_code(code, 0);
  if (code == 154) return int16_t(g154_p + 6);
  return -1;
}

// The interpreter's copy of the offsets and the work offset in force.
void reload_work_offsets() {
#ifndef ZELK_MILL
  // The LATHE keeps its offset terms twice (interpreter and executor): both start from the tables.
  if constexpr (is_lathe) {
    reset_offsets_from_tables();
    return;
  }
#endif
  const int32_t system = get_setting(SETTING_COORDINATE_SYSTEM);
  if (modal_codes[GROUP_WORK_OFFSET] == 52 && system != 1) modal_codes[GROUP_WORK_OFFSET] = 54;
  if (system == 0) {
    for (int16_t a = 0; a < 5; ++a) work_offset_table[0][a] = 0;
    table_check_words[CHECK_OFFSETS] = int16_t(~offset_tables_crc());
  }
  for (int16_t row = 0; row < work_offset_row_count; ++row)
    for (int16_t a = 0; a < 5; ++a) work_offset_copy[row][a] = work_offset_axis_value(row, a);
  const int16_t row = work_offset_row(modal_codes[GROUP_WORK_OFFSET]);
  for (int16_t a = 0; a < 5; ++a) {
    int32_t v = row >= 0 && row < work_offset_row_count ? work_offset_axis_value(row, a) : 0;
    // As a work offset block does: the common row and the G92 shift join the row.
    if (system != 1 && row != 0) v += g92_offset[a] + work_offset_axis_value(0, a);
    work_offsets_in_effect[a] = v;
    // The interpreter computes the next targets with the same offset, so a
    // program without a group-12 code runs in the one in force.
    axis_offsets[a] = v;
  }
}

}  // namespace

void reset_modal_codes() {
  // 1. No canned cycle; the tool in the spindle is the active tool.
  cancel_canned_cycle();
  active_tool_number = tool_in_spindle.load();
#ifdef ZELK_MILL
  // The changer's commanded tool too: a change that RESET or E-STOP cut off
  // (or a GRAPHICS run's simulated changes) leaves the spindle's tool as the
  // one commanded, so the next change to the tool it was going for is made,
  // not skipped as a change to the tool in place.
  commanded_tool = tool_in_spindle.load();
#endif
  // 2. The position and arc words start from zero.
  for (char letter : {'A', 'B', 'I', 'J', 'K', 'P', 'Q', 'R', 'X', 'Y', 'Z', '^', '`'})
    block_word_values[letter_slot(letter)] = 0;
  clear_remembered_block_words();
  // 3. Each group to its default, or back to what the machine executed.
  const bool restore_defaults = get_setting(SETTING_M30_RESTORE_DEFAULT_G) != 0;
  for (int16_t g = 0; g < modal_group_count; ++g) {
    if (reset_flag(g) || restore_defaults) modal_codes[g] = modal_codes_kept[g] = modal_defaults[g];
    else modal_codes[g] = modal_codes_kept[g];
  }
  // 4. Metric units; with setting 56 also the end of cylindrical mapping.
  if (get_setting(SETTING_DIMENSIONING) == 1 && (reset_flag(GROUP_UNITS) || restore_defaults))
    modal_codes[GROUP_UNITS] = modal_codes_kept[GROUP_UNITS] = 21;
  if (restore_defaults) cancel_cylindrical_mapping();
  // 5. The group and M-code tables.
  build_gcode_group_table();
  build_mcode_kind_table();
  // 6. Smoothness from the settings; the M codes of missing options.
  smoothness_word = 0;
  set_smoothness(int16_t(get_setting(SETTING_DEFAULT_SMOOTHNESS) + 1),
                 int16_t(get_setting(SETTING_MAX_CORNER_ROUNDING)));
  if constexpr (is_mill) remove_missing_option_mcodes();
  // 7. The work offsets.
  reload_work_offsets();
  // 8. Mirror image from the settings.
  reset_mirror_image();
  // 9. The G and M codes that call the macro programs O9010-O9019 and O9000-O9009.
  for (int16_t i = 0; i < 10; ++i) {
    int32_t g = get_parameter_by_number(int16_t(first_macro_gcode_parameter + i));
    if (g >= 1 && g <= 255) gcode_group_table[g] = GROUP_MACRO_CALL;
    int32_t m = get_parameter_by_number(int16_t(first_macro_mcode_parameter + i));
    if (m >= 1 && m <= 199) mcode_kind_table[m] = 2;
  }
}

#ifdef ZELK_MILL
// The LATHE's mirror state adds the G14 spindle swap (src/lathe/control/mirror_state.cpp).
void reset_mirror_image() {
  mirror_setting_bits = 0;
  for (int16_t axis = 0; axis < 4; ++axis)
    if (get_setting(int16_t(SETTING_MIRROR_IMAGE_X_AXIS + axis))) mirror_setting_bits |= mirror_bit(axis);
  if (get_setting(SETTING_MIRROR_IMAGE_B_AXIS)) mirror_setting_bits |= mirror_bit(4);
  mirror_program_bits = 0;
  update_mirror_bits();
}

void update_mirror_bits() {
  mirror_bits = int16_t(mirror_setting_bits ^ mirror_program_bits);
  mirror_active = mirror_bits ? int16_t(-1) : int16_t(0);
}
#endif

void reset_modal_state_words() {
  for (int16_t g = 0; g < modal_group_count; ++g) modal_codes[g] = modal_codes_kept[g] = modal_defaults[g];
  build_gcode_group_table();  // gcode_group_table and mcode_kind_table from their fixed rows
  build_mcode_kind_table();
  rounding_mode_flag = 0;
  feed_mode_word = 94;
  feed_mode_word_copy = 94;
  mirror_setting_bits = 0;
  mirror_program_bits = 0;
  mirror_bits = 0;
  mirror_active = 0;
  active_tool_number = 0;
  g154_p = 1;
  std::memset(work_offset_copy, 0, sizeof work_offset_copy);
  for (auto& w : work_offsets_in_effect) w = 0;
}
