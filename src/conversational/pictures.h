// The line-drawn pictures of the conversational, probing and (in the LATHE)
// turning and parts-loader screens: tools, parts, chucks, probes, arrows,
// work-zero markers and frames around groups of text cells. Each draws one
// fixed picture at an anchor (x, y) of the current viewport with draw_line
// and keeps no state. CNC thread.
#pragma once
#include <cstdint>

// --- primitives ---
int16_t draw_thread_zigzag(int16_t x0, int16_t y0, int16_t x1, int16_t y1);  // six teeth; returns 6
void draw_cell_frame(int16_t col0, int16_t row0, int16_t col1, int16_t row1, const char* title, int16_t fill);
void draw_pixel_frame(int16_t x0, int16_t y0, int16_t x1, int16_t y1, const char* title);
void erase_cell_frame_outline(int16_t col0, int16_t row0, int16_t col1, int16_t row1, const char* title,
                              int16_t fill);
// The work zero of a part drawn as the rectangle; sx and sy by their sign;
// mode 0 adds the centre cross, mode 1 the corner ticks.
void draw_part_zero_marker(int16_t sx, int16_t sy, int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t mode);
void draw_corner_tick(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t corner);
void draw_zero_symbol(int16_t x, int16_t y);
void draw_arrow_down(int16_t x, int16_t y);
void draw_arrow_up(int16_t x, int16_t y);
void draw_arrow_right(int16_t x, int16_t y);
void draw_arrow_left(int16_t x, int16_t y);
void erase_arrow_down(int16_t x, int16_t y);
void erase_arrow_up(int16_t x, int16_t y);
void erase_arrow_right(int16_t x, int16_t y);
void erase_arrow_left(int16_t x, int16_t y);
void draw_arc_top_left(int16_t x, int16_t y);
void draw_arc_bottom_left(int16_t x, int16_t y);
void draw_arc_top_right(int16_t x, int16_t y);
void draw_arc_bottom_right(int16_t x, int16_t y);
void draw_arc30_top_right(int16_t x, int16_t y);
void draw_arc30_bottom_right(int16_t x, int16_t y);
void draw_small_digit(int16_t x, int16_t y, int16_t digit);
void draw_dashed_hline(int16_t x0, int16_t x1, int16_t y);
void draw_dashed_vline(int16_t y0, int16_t y1, int16_t x);

// --- turning tools and the chuck (placement by COMMON SWITCH 4 bit 0x1000) ---
void draw_od_tool_picture(int16_t x, int16_t y);
void draw_id_tool_picture(int16_t x, int16_t y);
void draw_od_thread_tool_picture(int16_t x, int16_t y);
void draw_id_thread_tool_picture(int16_t x, int16_t y);
void draw_od_groove_tool_picture(int16_t x, int16_t y);
void draw_id_groove_tool_picture(int16_t x, int16_t y);
void draw_part_off_tool_picture(int16_t x, int16_t y);
void draw_lathe_drill_picture(int16_t x, int16_t y);
void draw_chuck_with_stock(int16_t x, int16_t y);

// --- mill tools, probes and parts ---
void draw_drill_sketch(int16_t x, int16_t y);
void draw_end_mill_sketch(int16_t x, int16_t y);
void draw_center_drill_sketch(int16_t x, int16_t y);
void draw_shell_mill_sketch(int16_t x, int16_t y);
void draw_tap_sketch(int16_t x, int16_t y);
void draw_tool_setter(int16_t x, int16_t y);
void draw_probe_stylus(int16_t x, int16_t y);
void draw_probe_touch_picture(int16_t x, int16_t y);
void draw_probe_web_picture(int16_t x, int16_t y);
void draw_probe_slot_picture(int16_t x, int16_t y);
void draw_probe_step_picture(int16_t x, int16_t y);
void draw_probe_corner_picture_a(int16_t x, int16_t y);
void draw_probe_corner_picture_b(int16_t x, int16_t y);
void draw_fixed_outline_picture();

// --- pictures whose strokes are this program's own, within their extents ---
// Parts loader: layout 0 or 1; colour_flag set draws the part in colour 23, else 39.
void draw_spindle_side_view(int16_t x, int16_t y, int16_t layout, int16_t colour_flag);
void draw_loader_gripper_picture(int16_t x, int16_t y, int16_t layout, int16_t colour_flag);
// No caller in either configuration.
void draw_turned_end_picture(int16_t x, int16_t y);
void draw_probe_bore_picture(int16_t x, int16_t y);
void draw_probe_boss_picture(int16_t x, int16_t y);
void draw_drilled_part_picture(int16_t x, int16_t y);
void draw_pocketed_part_picture(int16_t x, int16_t y);
void draw_tool_probe_picture(int16_t x, int16_t y);
void draw_probe_pocket_picture(int16_t x, int16_t y);
void draw_probe_circle_picture(int16_t x, int16_t y);
void draw_tool_sketch_a(int16_t x, int16_t y);
void draw_tool_sketch_b(int16_t x, int16_t y);
void draw_tool_sketch_c(int16_t x, int16_t y);
void draw_tool_sketch_d(int16_t x, int16_t y);
void draw_stepped_block_picture(int16_t x, int16_t y);
