// The non-modal G codes (modal group 0) of a block: their handlers turn the
// block into motion-queue records or into a macro call, over as many
// read-ahead passes as they need (multistep_code_state 1..9; 10 when the code
// is done, after which the block's remaining words are queued). Dwell, the
// circular pockets G12/G13, the return to and from machine zero, G60, the
// macro call G65, G92, mirror image, the position output, the look-ahead
// limit, cylindrical mapping, smoothness and the pallet program. Also the
// state of an engraving (G47) that the M97 stepping reads. Runs on the CNC
// thread inside the read-ahead; owns nothing in battery-backed memory.
#pragma once
#include <cstdint>

struct motion_block_rec;

inline constexpr int16_t NONMODAL_DONE = 10;        // multistep_code_state once the non-modal code is done
inline constexpr int16_t PALLET_JUMP_CODE = 301;    // the internal non-modal code of M46
// engrave_text: the lead-in, the longest comment a block carries, the widest
// serial number in place of a one-character '#' run, the end mark and the 0.
inline constexpr int16_t engrave_text_size = 96;
inline constexpr int32_t engraving_program_number = 9876;  // O09876, the stroke subroutines G47 calls

// --- state ---
extern int32_t g28_return_points[5];   // X..B machine-side targets before their last G28
extern int16_t g28_returned_axes[5];   // -1 for an axis that G28 returned
extern int32_t pocket_radius_work;     // G12/G13: the signed diameter of the last half circle
extern int16_t saved_scaling_rotation[4];  // groups 11 and 16 and the block's flags for them, around an engraving
extern uint8_t engrave_text[engrave_text_size];  // characters - 32 (blank 126), ended by 127 and 0; [0] the lead-in
extern int16_t engrave_active;         // 1 while a G47 runs
extern int16_t engrave_index;          // next element of engrave_text that M97 takes

// --- the dispatcher ---
// One step of the block's non-modal code: the handler's non-zero result
// (-1 while it waits for the queue, else an alarm number) with the state
// unchanged; else, once the code is done, the result of queue_block_words.
int16_t dispatch_nonmodal_gcode(int16_t gcode);
// Saves (op 1) or restores (op 0) the codes of groups 11 and 16 around an engraving.
void save_scaling_rotation_modes(int16_t op);

// --- handlers the dispatcher runs (each 0, -1 to be called again, or an alarm number) ---
int16_t mill_circular_pocket(int16_t direction);  // G12 (-1), G13 (+1)
void return_to_machine_zero();                    // G28
void return_from_machine_zero();                  // G29
void set_coordinates_g92();                       // G92 with setting 33 = 1: row 0
void set_coordinates_g92_shift();                 // G92 otherwise: the G92 shift
void queue_position_output_block();               // G102
int16_t queue_smoothing_block();                  // G187 (MILL record: nonmodal_dispatch_mill.cpp)
// The block's own rapid and, on the second board, its U V W (G28, G29, G187).
void queue_block_positioning();
int16_t queue_angled_tap_sequence(int16_t gcode);  // G174, G184

// Puts this area's RAM words back to their values at program start.
void reset_nonmodal_dispatch_words();
