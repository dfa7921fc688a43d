// The LATHE form of one motion-queue record, and the bits of its flag words.
// src/interpreter/motion_queue.h includes this file in the LATHE build in
// place of the MILL record; everything else about the queue (the ring, its
// indices, the executor and the tracking) is common code and uses the fields
// by the same names. The LATHE record shares the MILL fields from `target` to
// `marks` except the MILL feed-limit words, which the lathe replaces by its
// feed-per-revolution words, and the tail from `serial` on; it adds the
// offsets, spindle distance and X and C starts of a move. Never stored in an
// image, so it has no padding of its own and no fixed size.
#pragma once
#include <cstdint>

// One record of the queue (LATHE). Axis arrays use the LATHE axis numbers
// X 0, Y 1, Z 2, A 3, B 4, C 5, U 6, V 7, W 8, S 9.
struct motion_block_rec {
  int32_t target[10];   // per axis: target in the axis's internal unit (X and Z in tenths), where kind is set
  int32_t value;        // M, S or T number, dwell, device argument; a feed move's length in counts; an arc's larger radius
  int16_t kind[10];     // per axis: 0 none, 2 rapid or machine, 3 feed, 10 11 tap axis, 14 C by the spindle, -1 offset
  int16_t code;         // 0 rapid, 1 feed, 2 arc, 17 18 88 89 taps, 100-102 commands, M numbers; negative an alarm block
  int16_t letter;       // 0 motion, 2 3 arcs, the class letter of a command block, 611 612 cycle alarm tags
  int32_t centre_i;     // arc centre or X distance in counts; thread and cycle data
  int32_t centre_j;     // C distance in counts; arc and thread data
  int32_t radius;       // arc radius / 10; a feed move's length in counts; an offset block's Z tool term
  int32_t length_2;     // arc path length / 10; a feed move's length in units; tap counts per unit; G10 mask
  int32_t feed;         // feed per minute; 0 in feed per revolution
  int32_t feed_scale;   // per minute: 60000, 600000 or 6000000 by unit; per revolution: feed / ratio, 8.24
  int32_t spindle_feed_offset;  // per revolution: 0
  int32_t spindle_feed_ratio;   // per revolution: spindle-to-feed ratio, 8.24 fixed point
  int32_t cos;          // arcs: radius in counts on the first plane axis; first end term of the thread builders
  int32_t sin;          // arcs: radius in counts on the second plane axis; second end term
  int32_t memory_position;  // program-memory offset of the source block
  int16_t program_index;    // directory index of the source program
  int16_t flags;        // BLOCK_* bits
  int16_t ready;        // 0 while built; 1 (5 with "EXT") to the controller, -1 alarm or end block, -2 a run-time word
  int16_t marks;        // MARK_* bits
  int32_t block_axis_offsets[6];  // X..C offsets when built (copied while mirrored); G112: X counts, C within a turn
  int32_t spindle_distance;       // spindle travel of a threading or spindle-synchronised block, 0.001 degree
  int32_t x_start;      // X start of the move in counts
  int32_t c_start;      // C start of the move in counts
  int32_t serial;       // run serial number
  int16_t source_flags;   // block_source_flags at commit
  int16_t nesting_depth;  // call_stack_depth at commit
  int16_t file_marker;    // the subprogram return marker of one call mode
  int16_t spindle_command;  // programmed_spindle_direction when the record was queued
};

// Bits of flags (LATHE), as the queue page names them: " END", " BEG", " EXT",
// " CAN", " ATC", " TAP", " SBK", " MIR", "SKP".
inline constexpr int16_t BLOCK_END = 0x1;            // "END" last block of a run: the next block gets a new serial
inline constexpr int16_t BLOCK_BEGIN = 0x2;          // "BEG" set with END by the multi-step continuation; clear keeps it
inline constexpr int16_t BLOCK_EXACT_STOP = 0x4;     // "EXT" exact stop at the end of the block
inline constexpr int16_t BLOCK_CANNED = 0x8;         // "CAN" block of a generated sequence
inline constexpr int16_t BLOCK_ATC = 0x10;           // "ATC" block of a turret-index sequence
inline constexpr int16_t BLOCK_TAP = 0x20;           // "TAP" tapping feed block
inline constexpr int16_t BLOCK_SINGLE_BLOCK = 0x40;  // "SBK" block of a cycle pass
inline constexpr int16_t BLOCK_MACHINE = 0x80;       // "MIR" on the page; in LATHE a machine-coordinate move (G53)
inline constexpr int16_t BLOCK_SKIP = 0x100;         // "SKP" skip (measuring) move, always with EXT
inline constexpr int16_t BLOCK_B_AXIS_FEED = 0x200;  // B-axis feed moves and G131, always with EXT
// The distance-to-go overlay reads the single-block stop bit as the end of the sequence it scans.
inline constexpr int16_t BLOCK_END_OF_SEQUENCE = BLOCK_SINGLE_BLOCK;

// Bits of marks (the LATHE mode flags).
inline constexpr int16_t MARK_NO_SINGLE_STOP = 0x1;   // no single-block stop here
inline constexpr int16_t MARK_NO_FEED_HOLD = 0x2;     // feed hold may not begin here
inline constexpr int16_t MARK_SEQUENCE_BITS = 0x7;    // the mode bits a commit takes from sequence_block_marks
inline constexpr int16_t MARK_SPINDLE_SYNC_START = 0x10;  // the move starts in step with the spindle (spindle_distance)
inline constexpr int16_t MARK_STOP_IN_POSITION = 0x20;
inline constexpr int16_t MARK_MIRROR_BITS = 0x7C0;    // X Y Z A B mirror bits as cleared (C is 0x800)
inline constexpr int16_t MARK_CONSTANT_SURFACE_SPEED = 0x1000;  // modal G96 at commit
inline constexpr int16_t MARK_FEED_PER_REV = 0x2000;
inline constexpr int16_t MARK_PREPROCESSED = 0x4000;
inline constexpr int16_t MARK_MACHINE_MOVE = int16_t(0x8000);  // exact-stop machine moves, device sequences
