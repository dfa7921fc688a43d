// The screens of the conversational tab tree (MILL): the preview callback
// each tab shows while the operator walks its strip and the content callback
// that runs the tab's screen once entered, and the defaults the tree puts
// into the engraving template when it is built. CNC thread.
#pragma once
#include <cstdint>

// Previews of the tabs.
void preview_manual_tab();
void preview_soft_stops_tab();  // no tab of the mill tree points to it
void preview_quick_code_tab();
void preview_drill_tab();
void preview_setup_tab();
void preview_work_setup_tab();
void preview_tool_setup_tab();
void preview_tool_probe_cal_tab();
void preview_work_probe_cal_tab();
void preview_face_tab();
void preview_bolt_circle_tab();
void preview_bolt_line_tab();
void preview_single_hole_tab();
void preview_pocket_milling_tab();
void preview_circ_pocket_tab();
void preview_rect_pocket_tab();
void preview_irregular_pocket_tab();
void preview_engraving_tab();
void preview_text_engraving_tab();
void preview_serial_engraving_tab();

// Content callbacks: first -1 on the first call after entering (or a full
// redraw), 0 afterwards.
void run_manual_mode_screen(int16_t first);
void run_soft_stops_screen(int16_t first);
void run_quick_code_tab(int16_t first);
void run_work_setup_tab(int16_t first);
void run_tool_setup_tab(int16_t first);
void run_tool_probe_cal_tab(int16_t first);
void run_work_probe_cal_tab(int16_t first);
void run_face_screen(int16_t first);
void run_bolt_circle_screen(int16_t first);
void run_bolt_line_screen(int16_t first);
void run_single_hole_screen(int16_t first);
void run_circ_pocket_screen(int16_t first);
void run_rect_pocket_screen(int16_t first);
void run_irregular_pocket_screen(int16_t first);
void run_text_engraving_screen(int16_t first);
void run_serial_engraving_screen(int16_t first);

void reset_engraving_text();  // the engraving template's text back to the language's default
