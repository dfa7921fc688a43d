// The pocket milling cycle G150: a closed contour of lines and arcs written
// as a subprogram is read by a reduced parser, offset inwards by the tool
// radius plus the finishing allowance, and milled level by level: straight
// passes along parallel scan lines clear the inside, one pass follows the
// offset contour, and at the last level a finishing pass follows the contour
// offset by the tool radius alone. A multi-step code: each read-ahead pass
// does one step and queues at most eight blocks. Runs on the CNC thread.
#pragma once
#include <cstdint>

inline constexpr int16_t pocket_contour_size = 40;         // contour elements read
inline constexpr int16_t pocket_offset_size = 64;          // elements of the offset contour
inline constexpr int16_t pocket_segment_size = 64;         // pending scan segments
inline constexpr int16_t pocket_segments_ahead = 50;       // scanning pauses at this many pending segments
inline constexpr int16_t pocket_crossing_size = 20;        // crossings of one scan line

// One contour element.
struct pocket_element_rec {
  int16_t type;        // 1 line, 2 clockwise arc, 3 counter-clockwise arc
  int32_t end_x, end_y;
  int32_t start_x, start_y;
  int32_t centre_x, centre_y;
  int32_t radius;
  int32_t distance;    // offset contour: path length from the start of element 0 to this element's start
};

// One pending cut between two crossings of a scan line with the offset contour.
struct pocket_segment_rec {
  int16_t element_a, element_b;
  int32_t a_x, a_y, b_x, b_y;
  int32_t distance_a, distance_b;  // along the offset contour from the start of element 0
};

// --- cycle words ---
extern int32_t pocket_step_over_x;       // I
extern int32_t pocket_step_over_y;       // J
extern int32_t pocket_finish_allowance;  // K
extern int32_t pocket_depth_step;        // Q
extern int32_t pocket_r_plane;           // program Z
extern int32_t pocket_total_depth;       // below the R plane, positive
extern int16_t pocket_depth_sign;
extern int32_t pocket_depth_done;
extern int32_t pocket_level_z;           // machine Z of the current level
extern int32_t pocket_initial_z;         // program Z at the G150 block
extern int16_t pocket_phase;             // 5 boxes of a level, 6 scanning and cutting, 7 contour pass
extern int16_t pocket_saved_side;        // group 7 at G150
// --- contours ---
// One spare slot: the lead-in is parked one beyond the count while the contour is rotated.
extern pocket_element_rec pocket_contour[pocket_contour_size + 1];
extern int16_t pocket_contour_count;
extern pocket_element_rec pocket_offset_contour[pocket_offset_size];
extern int16_t pocket_offset_count;  // while building: the elements; afterwards the element being handled
extern int16_t pocket_offset_total;
extern int32_t pocket_perimeter;
// --- scan lines ---
extern int32_t pocket_element_boxes[pocket_offset_size][4];  // max X, max Y, min X, min Y
extern int32_t pocket_box_min_x, pocket_box_max_x, pocket_box_min_y, pocket_box_max_y;
extern int32_t pocket_scan_x, pocket_scan_y;
extern pocket_segment_rec pocket_segments[pocket_segment_size];
extern int16_t pocket_segment_count;
extern int16_t pocket_current_segment;
extern int16_t pocket_current_element;
extern int16_t pocket_position_flag;  // -1 at the current element's start, 1 at its end, 0 inside

// --- operations ---
// The pocket's initial Z from the block (a G150 block with no repeats left).
void set_pocket_initial_z();
// One step of G150; 0 when the cycle is done, -1 to be called again.
int16_t run_pocket_cycle();
// Clears the cycle's state (the interpreter's run-state reset).
void clear_pocket_cycle_state();

// Steps (pocket_cycle.cpp, pocket_contour.cpp).
int16_t start_pocket_cycle();  // 0 or an alarm number
void read_pocket_contour();
int16_t parse_pocket_block(int32_t position);  // 0 or an alarm number
void build_offset_contour();
void start_pocket_cutting();
void mill_pocket_level();
void finish_pocket();
// Moves (pocket_moves.cpp).
void plunge_to_pocket_level(int32_t z);
void queue_pocket_move(int16_t element, int32_t x, int32_t y, int16_t full);
void queue_pocket_line(int32_t x, int32_t y);
// Scan lines (pocket_scan.cpp).
void compute_element_box(int16_t i);
void add_element_box(int16_t i);
void add_scan_line();
void cut_next_segment();
int32_t interpolate_on_line(int32_t p, int32_t q, int32_t r, int32_t s, int32_t t);
int32_t distance_along_element(int16_t i, int32_t x, int32_t y);
int16_t wrap_element_index(int16_t i, int16_t n);
int32_t wrap_contour_distance(int32_t d);
int16_t shorter_way(int16_t target, int16_t from);

// Puts this area's RAM words back to their values at program start.
void reset_pocket_cycle_words();
