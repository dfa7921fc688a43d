// The offsets text's steps both configurations share: the text behind a
// program's "O999999" line and the receive operation around the reader.
// CNC thread.
#include "transfer/offsets_text.h"

#include "executive/settings_access.h"
#include "screen/screen_pass.h"
#include "transfer/software_update.h"
#include "transfer/table_texts.h"

namespace {

constexpr int16_t page_work_zero_offset = 53, page_tool_offsets_a = 55, page_tool_offsets_b = 56;

}  // namespace

int16_t save_offsets_as_program(int16_t dest) {
  if (get_setting(SETTING_SAVE_OFFSET_WITH_PROG) == 0 || updater_active) return 0;
  if (line_writer_of(dest)("O999999") != 0) return -1;
  return write_offsets_text(dest);
}

int16_t receive_offsets(int16_t dest) {
  receive_text_line(dest, 0, 0);
  read_offsets_text(dest, 0);
  if (current_page == page_work_zero_offset) {
    mark_page_for_redraw(page_work_zero_offset);
  } else {
    mark_page_for_redraw(page_tool_offsets_a);
    mark_page_for_redraw(page_tool_offsets_b);
  }
  return 0;
}
