// Placeholders of the lathe page variants (subsystem 16) for what their
// later issues build. Each keeps the common page working in the LATHE until
// then.
#include "diagnostics/queue_subpage.h"
#include "executive/position_output.h"
#include "lathe/pages/lathe_positions.h"
#include "pages/axis_positions.h"
#include "lathe/pages/tool_offset_pages.h"
#include "offsets/combined_offsets_page.h"

queue_mill_words read_queue_mill_words(const motion_block_rec&) {
  // PENDING: the LATHE queue pages and listings show the lathe record's own fields (the issue "Lathe diagnostics:
  // DIAGNOSTICS page, TOOL LOAD page, on-line monitor and queue dump, debug window tab trees, axis-bit and
  // second-board subpages"). Until then the common pages show 0 where the MILL record has a word the lathe's lacks.
  return {0, 0, 0};
}

void draw_active_work_offset_view(screen_window_rec* rec) {
  // PENDING: the lathe's ACTIVE WORK OFFSET view (the issue on the lathe work zero offset page and the ACTIVE WORK
  // OFFSET view). Until then the common page's active work offset view stands in, on the lathe's records.
  draw_combined_offsets_page(rec);
}

int16_t filter_active_work_offset_key(int16_t key) {
  // PENDING: the key filter of the lathe's ACTIVE WORK OFFSET view (the same issue). The common view's filter stands in.
  return filter_combined_offsets_key(key);
}

void run_tool_offsets_pane(int16_t) {
  // PENDING: the lathe tool wear pane's tool selection after a T block (the lathe tool wear pane issue). Nothing yet:
  // the tool pages keep the tool the operator chose.
}

void tool_offsets_pane_state(int16_t) {
  // PENDING: the lathe tool wear pane's state of the selected tool (the same issue). Nothing yet.
}
