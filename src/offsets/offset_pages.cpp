// The offset pages' selections and the memory clear of the per-tool tables.
#include "offsets/offset_pages.h"

#include "offsets/offset_entry.h"
#include "offsets/offset_tables.h"
#include "offsets/pocket_table.h"

int16_t offset_page_selections[offset_page_selection_count];

void reset_offset_page_selections() {
  static constexpr int16_t start_values[offset_page_selection_count] = {0, 0, 0, 1, 13};
  for (int16_t i = 0; i < offset_page_selection_count; ++i) offset_page_selections[i] = start_values[i];
  reset_offset_selection();
  pocket_page_cursor = 0;
  pocket_page_screen = 0;
}

void reset_tool_tables() {
  for (int16_t t = 0; t < tool_offset_count; ++t) {
    for (int16_t c = 0; c < tool_offset_column_count; ++c) tool_offset_table[c][t] = 0;
    if constexpr (is_lathe) tool_tips[t] = 0;
  }
  for (int16_t t = 0; t < offset_tool_count; ++t) {
    coolant_positions[t] = 0;
    tool_flutes[t] = tool_default_flutes;
    tool_types[t] = 0;
    tool_material_table[t] = TOOL_MATERIAL_CARBIDE;
  }
  work_material = WORK_MATERIAL_NONE;
  renew_offset_check_word();
}

void reset_offset_page_words() {
  // offset_page_selections: their start values, as the home-all-screens key gives them.
  reset_offset_page_selections();
}
