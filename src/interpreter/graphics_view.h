// The tool-path graphics view: the geometry that maps machine coordinates into
// the three views of the GRAPHICS display (view rectangle 1 the tool-path
// view, 2 the inset view of the whole table, 3 the Z depth view, 4 the status
// window): the travel extents, the full view fitted to the window's aspect,
// the world units per pixel of each axis (times 128), the origin chosen by
// the operator's zoom, the zoom box and the status window's line count. The
// zoom lives in settings 65-68 of the battery-backed image. World values are
// machine coordinates in axis units; home is 0 and the travel runs negative,
// so extents are kept negated. tool_path_view_state is the same view as the
// screen framework's mapping and clipping routines read it. Runs on the CNC
// thread.
#pragma once
#include <cstdint>

struct tool_path_view_rec {
  int32_t origin_x, origin_y;  // world point shown at the view's reference corner
  int32_t scale_x, scale_y;    // world units per 128 pixels
  int32_t extent_x, extent_y;  // world extents of the inset view
  int16_t row_top, row_bottom;  // row limits (set_graphics_row_limits)
  int32_t left, top, right, bottom;  // current bounds (save_graphics_clip_bounds copies them)
  int16_t selected_rect;       // index of the selected view rectangle
};

// The zoom box over the inset view, world units.
struct zoom_box_rec {
  int32_t right, left, top, bottom;
  int32_t step_x, step_y;  // one twentieth of the view's width and height
};

// --- state ---
extern tool_path_view_rec tool_path_view_state;
extern int32_t graphics_positions[10];  // simulated tool position of the GRAPHICS display, axis units
extern int32_t graphics_targets[10];    // end point of the simulated move, axis units
extern int16_t simulated_tool;          // tool of the simulated tool path, 0 none
extern int16_t simulated_tool_read;     // the simulated tool once the blocks read so far have run (M06 read)

extern int32_t graphics_extent_x;       // negated X travel; 100 when the travel is 100 units or less
extern int32_t graphics_extent_y;
extern int32_t graphics_extent_z;
extern int32_t graphics_view_width;     // world width of the tool-path view
extern int32_t graphics_view_height;    // world height of the tool-path view
extern int32_t graphics_view_depth;     // world height of the Z view: Z travel plus the tool-change offset
extern int32_t inset_extent_x;          // negated world width of the inset view (the full view)
extern int32_t inset_extent_y;          // negated world height of the inset view
extern int32_t graph_scale_limit;       // the largest setting 65 the settings page accepts
extern int16_t view_pixel_width;        // pixels of the tool-path view
extern int16_t view_pixel_height;
extern int16_t z_view_pixel_height;     // pixels of the Z view
extern int32_t graphics_scale[5];       // world units per pixel x 128, X Y Z A B (A, B take Y's)
extern int32_t graphics_origin[5];      // world point at the tool-path view's top-right corner; Z view reference
extern zoom_box_rec zoom_box;
extern int16_t graphics_restart_flag;   // 1: the graphics simulation starts again
extern int16_t graphics_program_view;   // the graphics page's program view word
extern int16_t graphics_option_word;    // bit 0x10: the graphics page's zoom option
extern int16_t graphics_segment_type;   // kind of the next tool-path segment

inline constexpr int32_t graph_scale_limit_start = 3937008;  // setting 65's bound before a fit by the X travel
// Key-help topics (help_topic) of the graphics views.
inline constexpr int16_t HELP_TOPIC_GRAPHICS = 1;  // the tool-path view shown normally
inline constexpr int16_t HELP_TOPIC_ZOOM = 2;      // the zoom box is being moved

// --- view geometry ---
// Extents and the full view; mode 1 also puts the zoom back to the full view
// (settings 65-68).
void init_graphics_view(int16_t mode);
void compute_travel_extents();
void compute_view_pixel_sizes();
void fit_view_to_window();
// The driver's aspect factor; 1.0 for the frame buffer and without a driver.
double graphics_view_aspect();
// Publishes the view into tool_path_view_state, where the framework's mapping
// and clipping read it: the origin and scales of the view's horizontal and
// vertical axes, the inset extents and the world bounds (the view's width and
// height below the origin).
void publish_tool_path_view(int32_t origin_h, int32_t origin_v, int32_t scale_h, int32_t scale_v);
// Writes settings 65-68 and renews the settings check word.
void set_graphics_zoom_settings(int32_t height_div_10, int32_t x, int32_t y, int32_t z);
// Scales, origin and zoom box for the current settings; mode 0 plain, 1 the
// views reset, 2 after a zoom was accepted.
void setup_graphics_scales(int16_t mode);
void set_graphics_origin();             // origin := the negated settings 66-68
// The zoom box becomes the current view: its top-right corner at world point
// (right, top), the view's width and height, one twentieth of them a step.
void set_zoom_box_to_view(int32_t right, int32_t top);
void clamp_graphics_position();         // a simulated axis outside its travel goes to its upper limit
int16_t count_graphics_status_lines();  // lines of the status window
// Row of machine Z value z in the Z view (rectangle 3) into *row; returns the
// pixels subtracted from the rectangle's top.
int32_t map_z_to_view_row(int32_t z, int16_t* row);
int32_t graphics_tool_change_offset();  // the Z tool-change offset in Z units
// Starts the graphics: rectangle 1 selected, the view, the scales and the
// simulated tool. Power-up 0; clear memory and a change of units 1.
void enter_graphics_mode(int16_t mode);

// --- the simulated position as other areas see it ---
int32_t graphics_position(int16_t axis);  // simulated position of the graphics, axis units
void take_graphics_position_as_target(int16_t axis);  // graphics copy of the position becomes the target

// Draws the graphics status lines (view height and tool) at text cell (col, row).
void draw_graphics_status(int16_t col, int16_t row);

// Puts this area's RAM words back to their values at program start.
void reset_graphics_view_words();
// The real machine's words a GRAPHICS run must leave as they are (the spindle's
// direction and speed words; LATHE also the turret tool and offset the
// interpreter holds and the main spindle's run words): kept as the GRAPHICS
// display is entered, put back once it is left and the program reset.
void keep_machine_words_for_graphics();
void restore_machine_words_after_graphics();
