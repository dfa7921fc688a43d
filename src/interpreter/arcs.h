// Arcs and helices: a G02 or G03 block in the plane of G17 (XY), G18 (ZX) or
// G19 (YZ) becomes one arc record. The centre comes from I, J, K or from R,
// the geometry is checked (the alarms go into the queue as alarm records, so
// they are raised when the machine reaches them), the arc and a helical or
// rotary part are measured and converted into the counts the controller's
// feed uses. Also the half and full circles of the circular pockets G12 and
// G13. Runs on the CNC thread.
#pragma once
#include <cstdint>

struct motion_block_rec;

// --- state (the results of the last arc computed) ---
extern int32_t arc_length;         // swept angle x radius, internal units
extern int32_t arc_centre_first;   // centre offset from the start along the plane's first axis
extern int32_t arc_centre_second;  // along the second axis
extern int32_t arc_radius;

// --- operations ---
// The G02 (direction -1 or 0) or G03 (1) block as an arc record, or its alarm record.
void queue_arc_move(int16_t direction);
// The arc in the active plane with the axis deltas (X Y Z A B) of the block.
void queue_arc_in_plane(int16_t direction, const int32_t* deltas, int32_t r_value, int32_t feed, int32_t speed);
// Centre, radius and length of the arc from the start to (a, b) in the plane; 0 or an alarm number.
int16_t compute_arc_geometry(int16_t direction, int32_t a, int32_t b, int32_t r_value);
// The block's centre words of the plane (G17 I J, G18 K I, G19 J K), 0 when not given, under mirror image.
void arc_centre_offsets(int32_t* first, int32_t* second);
// Fills and commits the arc record: first axis kind 4, second kind 5, a moving helix or rotary axis kind 3.
void build_arc_move(int16_t first_axis, int16_t second_axis, int16_t helix_axis, int32_t centre_first,
                    int32_t centre_second, const int32_t* deltas);
// G12/G13: a half circle of diameter step along X (full: the whole circle back to the start).
void queue_pocket_arc(int16_t direction, int32_t step, int16_t full);
// cos, sin, value and the feed of a circle record whose length_2 holds its length; set_move_feed's result.
int16_t finish_circle_record(motion_block_rec* record, int16_t first_axis, int16_t second_axis);

// Puts this area's RAM words back to their values at program start.
void reset_arc_words();
