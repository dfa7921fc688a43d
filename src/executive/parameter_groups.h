// Page layout of the machine parameters: the seven top-level groups of the
// PARAMETERS page in tab order, the axis tabs of the AXIS and COMPENSATION
// groups, and the lines ("pages") each group or tab shows, with the slots
// they show. The line tables are constant; each group and axis tab keeps its
// cursor here, so the page returns to where the operator left it. CNC thread;
// owns no battery-backed data.
#pragma once
#include <cstdint>

#include "config.h"
#include "executive/settings_access.h"
#include "screen/tab_lists.h"

// --- line kinds (bits 0-1 of kind_axis) ---
inline constexpr uint8_t LINE_PARAMETER_LIST = 0;  // up to 22 parameters
inline constexpr uint8_t LINE_BITS_LOW = 1;        // bits 0-15 of the parameter in entry 0
inline constexpr uint8_t LINE_LEAD_SCREW = 2;      // the lead-screw table of the line's axis
inline constexpr uint8_t LINE_BITS_HIGH = 3;       // bits 16-31 of the parameter in entry 0
inline constexpr int16_t parameter_line_entries = 22;
inline constexpr uint8_t parameter_common_axis = uint8_t(parameter_axis_count);  // axis index of common lines

struct parameter_line_rec {
  int16_t title;                             // label text number
  uint8_t kind_axis;                         // bits 0-1 line kind, bits 2-5 axis index (common: axis count)
  int16_t entries[parameter_line_entries];   // slot + 1 of each parameter shown, 0 an empty place
};
inline constexpr uint8_t parameter_line_kind(const parameter_line_rec& line) { return uint8_t(line.kind_axis & 3); }
inline constexpr uint8_t parameter_line_axis(const parameter_line_rec& line) { return uint8_t(line.kind_axis >> 2); }

struct parameter_cursor_rec {
  int16_t slot;    // parameter under the cursor
  int32_t value;   // copy of that parameter's value
  int16_t column;  // 0..21 in a list line
  int16_t line;    // index in the line table
  int16_t bit;     // 0..15 within a bit line
};

struct parameter_group_rec {
  int32_t title_id;                   // see get_parameter_group_title
  const parameter_line_rec* lines;    // null for a group with axis tabs; DGNOS: a marker with no lines
  int16_t line_count;
  parameter_group_rec* axis_tabs;     // groups with axis tabs only
  tab_list_rec* axis_tab_strip;       // the group's own tab list, groups with axis tabs only
  int16_t axis_tab_count;
  parameter_cursor_rec cursor;        // used when the group has no axis tabs
};

// --- state ---
inline constexpr int16_t parameter_group_count = 7;
// AXIS: X Y Z A B Sp U V W TT (LATHE: X Y Z A B C U V W Sp Tt Ss, in axis order)
inline constexpr int16_t parameter_axis_tab_count = is_mill ? 10 : 12;
inline constexpr int16_t compensation_axis_tab_count = 6;        // COMPENSATION: X Y Z A B V (LATHE: X Y Z A B C)
extern parameter_group_rec parameter_groups[parameter_group_count];  // COMMON .. DGNOS, in tab order
extern parameter_group_rec parameter_axis_tabs[parameter_axis_tab_count];
extern parameter_group_rec compensation_axis_tabs[compensation_axis_tab_count];
extern tab_list_rec parameter_axis_tab_strips[2];  // of AXIS and of COMPENSATION

// --- queries ---
// Title of a group or axis tab by its title id; null (no title) for any other id.
const char* get_parameter_group_title(int32_t id);

// Puts the cursors and tab strips back to their values at program start.
void reset_parameter_group_words();
