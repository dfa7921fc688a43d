// The LATHE's non-modal G codes (modal group 0): the dispatcher that the
// read-ahead calls once per pass while multistep_code_state lies in 1..9,
// and its handlers. A turning cycle (G70-G77) hands every pass to its engine;
// every other code is carried out in one pass, once the queue has room for 31
// more records, after the block's tool and work offset block. The dispatcher
// itself (dispatch_nonmodal_gcode) is declared in interpreter/nonmodal_dispatch.h.
// CNC thread, inside the read-ahead.
#pragma once
#include <cstdint>

inline constexpr int16_t lathe_dispatcher_room = 31;  // records any non-modal code may queue in one pass

// --- state ---
extern int16_t g28_reference_flags[12];     // -1 for each axis a G28 sent home through an intermediate point
extern int32_t g28_intermediate_point[12];  // that point, machine side, in the axis unit

// 1 when the parsed block's non-modal code is one this dispatcher takes with
// its X, Y, Z, U and W words in tenths of the axis unit.
int16_t lathe_dispatcher_takes_block();

// --- handlers ---
// The block's tool and work offset block, when it has a group-12 code or a T word outside G65.
void apply_pending_tool_offset();
int16_t handle_g05_fine_spindle_move();
void queue_g05_marker_block();
// The length (in or mm) of the G05 move at angle (radians) of spindle travel.
double g05_path_length(double angle);
// G10 of type (L, 0 none), P, with the axes present (WORD_X ... WORD_C), the
// incremental mask, the R count and R x 10, the Q count and value, and the
// values of X Y Z A B C (X, Y, Z in tenths; X on the diameter unless
// from_variable). from_variable 1: a work-offset variable's value, already
// a radius and already signed (NEGATIVE WRK OFFSET not applied again).
// 0, or the alarm left in pending_stop_code.
int16_t write_g10_block(int32_t type, int32_t p, int32_t present, int32_t incremental, int16_t r_count, int32_t r10,
                        int16_t q_count, int32_t q, const int32_t* values, int16_t from_variable);
void handle_g14_g15(int16_t code);
void handle_g28();
void handle_g29();
void queue_home_all_axes();
void queue_zero_shift_and_home();
// The G52 shift block (letter 'G', code 152): type 0 all shifts 0, 1 the block's axes 0, 2 the block's values.
void queue_shift_block(int16_t type);
void set_axis_shift(int32_t value, int16_t axis);
void handle_g50_g92();
void handle_g51();
void handle_g52();
// -1 while the C axis is engaged (input 5 with C AXIS DRIVE), else 0.
int16_t read_c_axis_engaged_input();

// Puts this area's RAM words back to their values at program start.
void reset_lathe_dispatch_words();
