// Tool-path simulation: while the GRAPHICS display is current the block
// executor hands each motion record to simulate_motion_block instead of the
// motion controller, and the run-time M, T and device words to the simulated
// word handlers here. A simulated machine position, graphics_positions, is
// stepped to the record's target; after each step the plots map it into the
// tool-path, inset and Z views and append drawing orders to the segment ring
// (graphics_ring.h), which the GRAPHICS page replays. The simulation names on
// the message line what each record does, stops the run where the machine
// would stop, and polls the keys between steps so that FEED HOLD, CYCLE
// START, RESET and the mode keys act while a long move is drawn. Nothing here
// drives hardware. Runs on the CNC thread; a record's simulation runs to its
// end inside one call.
#pragma once
#include <cstdint>

// Pixel state of the tool-path and inset views.
struct plot_state_rec {
  int16_t view_point[5];     // ((position - origin) x 128) / scale per axis; X, Y from the view's top-right corner
  int16_t view_previous[5];  // the point at the last plot
  int16_t tool_phase;        // rotation phase 0-11 of the Z view's tool picture
  int16_t tool_previous_phase;
  int16_t inset_point[5];    // inset view point (X, Y used)
  int16_t inset_previous[5];
};

// --- state ---
extern plot_state_rec tool_path_plot_state;  // the plot state (the diagnostics own the name plot_state)
extern int32_t last_plotted_position[5];  // start of the line whose visibility decides whether a step is plotted
extern int16_t m01_pending;               // an M01 met with OPTIONAL STOP on: the next M00 stop says "M01 FOUND"
extern int16_t graphics_status_pending;   // -1: the page draws the status lines on its next pass (both configurations)

// --- moves ---
void simulate_motion_block();                // the motion record at the read index
void simulate_linear_move(int16_t mode);     // straight to graphics_targets; 0 rapid, 1 feed
int16_t simulate_arc_move();                 // the arc at the read index, then the exact end point
// Steps the arc: 0 done (or nothing to step), 1 interrupted by FEED HOLD or
// RESET, -1 an over-travel alarm was raised.
int16_t step_arc_move();
void snap_graphics_position();               // positions := targets (X..B)
// -1 when the world line touches the tool-path view's saved bounds, else 0.
int16_t is_world_line_visible(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// --- plots (orders into the segment ring) ---
// Tool-path and Z views: 0 reposition, 1 marker step, 2 line step, 3 marker
// shown; any other type takes the current point as the previous one.
void plot_path_segment(int16_t type);
void plot_inset_segment(int16_t type);  // the inset view, types as above
void plot_drill_point();                // the cross at the simulated XY point

// --- simulated words (the record at the read index) ---
void simulate_tool_word(int16_t tool);
int16_t simulate_device_code(int16_t code);  // always 0
int16_t simulate_m_code(int16_t code);       // always 0
// Both configurations: the message of a subprogram record (M97, M98, M99);
// any other code says nothing.
void say_subprogram_record(int16_t code);
// Both configurations: M02 ends the program, M96 jumps when its input is off,
// M97-M99 name themselves; any other code does nothing.
void simulate_program_flow_code(int16_t code);

// Puts this area's RAM words back to their values at program start (MILL;
// the LATHE's are reset_graphics_sim_words and reset_graphics_plot_words).
void reset_graphics_simulation_words();
