// The lathe's work offset pages: the Z FACE MEASURE key of the WORK ZERO
// OFFSET page and the ACTIVE WORK OFFSET view of the program offsets page
// (page 53 in MEM mode while the OFFSET key has switched to the work view).
// The rows, labels, shown axes, value texts, entry and cursor keys are those
// of the common work offset page (offsets/work_offsets_page.h); PART ZERO SET
// is its part_zero_set. CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

struct screen_window_rec;
struct popup_items_rec;
struct work_offset_view;

// --- the ACTIVE WORK OFFSET view ---
extern work_offset_view active_work_view;  // its own cursor, kept while the tool view is shown
extern int16_t active_work_pending_key;    // taken by the key filter, carried out by the draw pass
extern int16_t active_work_full_redraw;    // -1: draw the whole view

// What the view's rows show; a difference from the copy kept at the last
// drawing redraws them (the values too, so a change by a program shows).
struct active_work_shadow {
  int16_t setting_33, running, current, cursor_row, cursor_column, question_shown, shown_axes;
  int32_t values[107][6];
};
void snapshot_active_work_offset(active_work_shadow* shadow);

void draw_active_work_offset_view(screen_window_rec* rec);
int16_t filter_active_work_offset_key(int16_t key);
void handle_active_work_offset_key(int16_t key);
void fill_active_work_offset_help(popup_items_rec* area);

// --- the WORK ZERO OFFSET page ---
// Z FACE MEASURE on the view's cursor row: its Z becomes the Z machine
// position less the current tool's Z geometry (negated unless setting 33 is
// 0). Nothing on the G 92 row or while Z cannot be selected; "NO TOOL HOME"
// without a tool unless the tool changer is disabled, where the tool term is 0.
void z_face_measure_work_offset(work_offset_view* view);

// After an entry stored a value of row and axis: a change to the G52 row, the
// G 92 row, the common row or the row of the work offset in force
// recomputes the axis's total offset.
void apply_work_offset_entry(int16_t row, int16_t axis);

// Puts this area's RAM words back to their values at program start.
void reset_lathe_work_offset_words();
