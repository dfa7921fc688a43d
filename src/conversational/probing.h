// The probing windows of the conversational SETUP tabs (MILL): the tool
// dimension windows of the TOOL tab, the work probing operations of the WORK
// tab (bore, boss, rectangle, web, pocket, corner, single surface) and the
// measuring-point window of the work probe calibration. Each window turns
// its values into one G65 macro call that CYCLE START runs in MDI; the window
// closes one second after the machine came to rest. CNC thread.
#pragma once
#include <cstdint>

#include "conversational/field_slots.h"
#include "screen/window_widget.h"

// Request codes of dispatch_probe_request besides the tool types 0..5.
inline constexpr int16_t PROBE_REQUEST_WORK = 54;            // the WORK tab (and the page's CANCEL filter)
inline constexpr int16_t PROBE_REQUEST_CALIBRATION = 42;     // the WORK PROBE CAL tab
inline constexpr int16_t PROBE_OP_TOOL = 1;                  // drill, tap, centre drill: G65 P9377
inline constexpr int16_t PROBE_OP_TOOL_T = 2;                // shell mill, end mill: G65 P9378 with T
inline constexpr int16_t PROBE_OP_CALIBRATION = 3;           // the work probe calibration's point
inline constexpr int16_t PROBE_OP_FIRST_WORK = 4;            // bore
inline constexpr int16_t PROBE_OP_LAST_WORK = 14;            // single surface
inline constexpr int16_t probe_op_count = 16;
inline constexpr int probe_text_size = 256;

struct probe_op_rec {
  window_rec window;
  char text[probe_text_size];  // the G-code of the last run of this operation
};

struct probe_ops_rec {
  probe_op_rec ops[probe_op_count];  // 1..14 the operations; 15 a blank text without window
  int32_t current_op;                // the window that receives keys; 0 none
  int32_t running;                   // -1 from CYCLE START until the window closes after the run
};

extern probe_ops_rec probe_ops;
extern int32_t probe_op_values[5];    // the open window's fields: lengths in axis units, numbers plain
extern int16_t probe_op_field;        // focused field, 0-based
extern int16_t probe_op_field_count;  // fields of the operation shown
extern int32_t probe_op_selected;     // work operation last chosen (4..14)
extern int32_t probe_op_idle_deadline;  // tick_count at which a finished run closes its window; 0 not armed
extern int16_t probe_op_last_shown;   // operation whose static parts were drawn last
extern int16_t probe_op_last_hint;    // field whose hint was shown last
extern int16_t probe_op_last_arrow;   // field whose arrows were drawn last on a tool picture

// The single entry of the tabs. With init non-zero only init_probe_ops.
// Otherwise request is the spindle tool's type (TOOL tab), 54 (WORK tab) or
// 42 (WORK PROBE CAL tab). Returns the open operation (0 none): non-zero
// tells the caller a probing window owns the keys. Reads and may clear
// conversational_key.
int16_t dispatch_probe_request(int16_t request, int16_t init);
void init_probe_ops();
// A tab's entry: the probing windows made afresh (0), or -1 when a window is
// open - a full redraw of the page while its program runs (the change to MDI
// redraws the page) keeps the window, whose run closes it one second after
// the machine came to rest; the tab then calls redraw_open_probe_window.
int16_t enter_probe_tab();
void redraw_open_probe_window();  // the open window over the tab again, values kept
void handle_probe_op_key(probe_ops_rec* ops);
void run_probe_op(probe_ops_rec* ops, int16_t op);
// Appends the address words of the open window's values and ";M30;" to op's text.
void append_probe_op_words(probe_ops_rec* ops, int16_t op);
void show_probe_op(probe_ops_rec* ops);
void draw_probe_op_values(probe_ops_rec* ops, int16_t field, int16_t op);
void show_probe_field_hint(probe_ops_rec* ops, int16_t field);
void reset_probe_op_values(int16_t op);
// The fields an operation has (ops 1 and 2: 4).
int16_t probe_op_fields_of(int16_t op);
// The tool windows' labels, instruction and the picture of tool_type.
void draw_tool_probe_window(window_rec* win, int16_t tool_type);
void draw_tool_probe_window_t(window_rec* win, int16_t tool_type);
// Drawers that nothing calls: the diameter-only notes with a drill picture.
void draw_tool_diameter_probe_note(window_rec* win);
void draw_tool_diameter_measure_note(window_rec* win);

// --- the probe calibration tabs of the SETUP strip ---
inline constexpr int16_t tool_probe_cal_slot_count = 7;   // Z, X, Y, TOOL OFFSET, LENGTH, DIAMETER, CALIBRATION
inline constexpr int16_t work_probe_cal_slot_count = 12;  // the full form; the short form uses seven of them

// Tool probe: positions and bar sizes in axis units, the tool offset plain;
// #500 is the calibration status, #595-#598 the values the program reads.
extern int32_t tool_probe_cal_z, tool_probe_cal_x, tool_probe_cal_y;
extern int32_t tool_probe_cal_offset, tool_probe_cal_length, tool_probe_cal_diameter;
extern int16_t tool_probe_cal_state;        // shown: 0 INCOMPLETE, 1 COMPLETED
extern int16_t tool_probe_cal_status;       // 1 once a program ended while the tab was shown
extern int16_t tool_probe_cal_ready;        // -1 when all six values are non-zero
extern int16_t tool_probe_cal_first_entry;  // -1 until the tab was first set up
extern conv_field_slot_rec tool_probe_cal_fields[tool_probe_cal_slot_count];
extern template_screen_rec tool_probe_cal_screen;  // its run_pending and start_tick: the return to jog

// Work probe: the full form (KWZ PROBE 1) sets a work offset and runs the
// measuring program; the short form (2, 3) fills #179, #180, #183. #501 is
// the calibration status.
extern int32_t work_probe_cal_work_offset;  // a G number, 54 at start
extern int32_t work_probe_cal_x, work_probe_cal_y, work_probe_cal_z;
extern int32_t work_probe_cal_tool_length, work_probe_cal_shim, work_probe_cal_probe_length;
extern int32_t work_probe_cal_ball_diameter, work_probe_cal_master_diameter, work_probe_cal_depth;
extern int16_t work_probe_cal_inner;        // 0 OUTER, 1 INNER
extern int16_t work_probe_cal_state;
extern int16_t work_probe_cal_status;
extern int16_t work_probe_cal_ready;
extern int16_t work_probe_cal_phase;        // full form: 0-3 between the starts
extern int16_t work_probe_cal_first_entry;
extern int32_t work_probe_cal_point_x, work_probe_cal_point_y;  // the measuring point, work coordinates
extern int16_t work_probe_cal_point_field;  // its focused value, 0 X or 1 Y
extern conv_field_slot_rec work_probe_cal_fields[work_probe_cal_slot_count];
extern template_screen_rec work_probe_cal_screen;

// The measuring-point window of the work probe calibration (operation 3):
// its labels, then its keys and values.
void draw_work_probe_point_window(window_rec* win);
void handle_work_probe_point_key();
// The tab's tool change (ATC FWD / ATC REV with a typed tool): the TOOL tab's
// steps without changing what the TOOL tab shows.
void change_tool_from_probe_cal(int16_t tool);
// The program end step: a run that ends while a calibration tab is shown
// marks that calibration COMPLETED.
void note_probe_calibration_end();
void reset_probe_calibration_words();

// Puts this area's RAM words back to their values at program start.
void reset_probing_words();
