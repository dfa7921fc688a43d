// The active-program lines (CNC thread): a few blocks of the running program
// around its run position, one block a line, as the status lines, the split
// program view and the run-position tracking show them. The block at the run
// position is highlighted; while a cycle runs in MEM, MDI or DNC the blocks
// before it, it and the blocks after it take the three running colours of
// the machine parameters. Shares the DNC display's drawing conventions.
#include "transfer/dnc.h"

#include "diagnostics/online_monitor.h"
#include "executive/cycle_state.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/execution.h"
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/edit_cursor.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"

namespace {

constexpr int16_t blank_cells = 38;
constexpr int16_t waiting_text = 12;  // setup page text "WAITING FOR DNC..."

void blank_row(int16_t column, int16_t row) {
  goto_text_cell(column, row);
  for (int16_t i = 0; i < blank_cells; ++i) put_char(' ');
}

bool running_colours() {
  return cycle_running != 0 &&
         (operating_mode == MODE_MEM || operating_mode == MODE_MDI || operating_mode == MODE_DNC);
}

}  // namespace

int16_t draw_program_lines(int32_t offset, int32_t, int16_t column, int16_t row, int16_t count) {
  // 1. The lines of a hidden O9xxx program stay hidden unless traced.
  if ((executing_source_flags & 1) && get_setting(SETTING_9XXX_PROGS_TRACE) == 0) return 0;
  // 2. Width and the first block shown.
  program_line_width = current_display == DISPLAY_COMMANDS ? 38 : 40;
  const int16_t before = current_display == DISPLAY_COMMANDS ? 3 : 1;
  int32_t block = offset;
  for (int16_t i = 0; i < before; ++i) {
    const int32_t previous = step_block(block, -1);
    if (previous == block) break;
    block = previous;
  }
  // 3. DNC before the first '%'.
  if (operating_mode == MODE_DNC && dnc_state == 0) {
    goto_text_cell(column, row);
    put_text(get_setup_page_text(waiting_text));
    for (int16_t i = 1; i < count; ++i) blank_row(column, int16_t(row + i));
    return 0;
  }
  // 4. One block a line.
  const bool running = running_colours();
  const uint8_t normal = get_foreground();
  const int16_t mark = debug_display_mode == DEBUG_DISPLAY_MODE_ON ? '>' : 0;
  bool past = false;
  bool ended = false;
  int16_t drawn = 0;
  for (int16_t i = 0; i < count; ++i) {
    const int16_t r = int16_t(row + i);
    if (ended) {
      blank_row(column, r);
      continue;
    }
    const bool at_run = block == offset;
    const int32_t next = block_to_text(block, scratch_line, at_run ? mark : 0);
    if (next == block) {
      ended = true;
      blank_row(column, r);
      continue;
    }
    const int16_t length = screen_line_lengths[scratch_line];
    if (at_run) toggle_line_highlight(length);
    if (running) set_contrast_colour(uint8_t(at_run ? par<744>() : past ? par<746>() : par<745>()));
    goto_text_cell(column, r);
    print_line_buffer_part(0, length < program_line_width ? length : program_line_width);
    if (at_run) past = true;
    ++drawn;
    block = next;
  }
  if (running) set_foreground(normal);
  return drawn;
}
