// The WORK tab of the conversational SETUP strip (MILL): one work offset
// (G54-G59, G110-G129) with its X Y Z A B values and the work material; the
// value editor, PART ZERO SET, the material choice that recomputes the
// speeds and feeds of every tool, and F2 into the work probing windows.
// CNC thread.
#pragma once
#include <cstdint>

inline constexpr int16_t work_setup_offset_count = 26;  // 1-6 G54-G59, 7-26 G110-G129

// --- the tab's screen state (kept while the control runs) ---
extern int16_t work_setup_offset_index;  // 1..26, the row of work_offset_table shown
extern int16_t work_setup_material;      // the material shown (0-20, 21 none)
extern int16_t work_setup_column;        // focus column: 0 offset, 1 axis values, 2 material
extern int16_t work_setup_row;           // axis 0-4 in column 1
extern int16_t work_setup_field;         // 0 offset, 1-5 axes X-B, 6 material
extern int16_t work_setup_last_hint;     // field whose hint was shown last

// The G number of the shown offset: 54-59, then 110-129.
int16_t get_work_offset_number();
// The material the UP (step 1) or DOWN (step -1) key shows after m: the
// selectable ones 0, 2, 3, 4, 5, 8, 9, 10, 15, 16, 18, 19 and 21 (none), wrapping.
int16_t next_selectable_material(int16_t m, int16_t step);
// The value text of axis field 1-5 as the tab shows it (" Disabled" for an axis out of use).
void work_setup_value_text(int16_t field, char* out, int size);

// Puts this area's RAM words back to their values at program start.
void reset_work_setup_words();
