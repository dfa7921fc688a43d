// The motion queue: every command the interpreter produces (moves, arcs,
// dwells, M, S and T words, tool-change and pallet steps, alarms found while
// interpreting, synchronisation markers) reaches the machine as a record in a
// ring of 120 between the read-ahead and the block executor. The record has
// one form per configuration (the LATHE one in src/lathe/execution), and so
// have clear_motion_block and commit_motion_block (the MILL bodies are in
// motion_queue_mill.cpp). A builder clears
// the record at the write index, fills it and commits it. The CNC thread
// writes the records and the write side; the block executor (hardware-emulation
// thread) advances the read side. No lock: each index and counter has one
// writer, the ring indices are atomics, and a reader seeing a value one step
// old only delays its decision by a pass. Owns nothing in battery-backed memory.
#pragma once
#include <atomic>
#include <cstdint>

#include "executive/main_loop.h"  // main_loop_read_index, the read index as of the last pass

inline constexpr int16_t motion_queue_size = 120;
inline constexpr int16_t queue_space_limit = 112;  // check_queue_space keeps 8 slots for records added after it

#if defined(ZELK_LATHE)
#include "lathe/execution/motion_block_rec.h"  // the LATHE record and the bits of its flag words
#else
// One record of the queue (MILL).
struct motion_block_rec {
  int32_t target[10];   // per axis X Y Z A B C U V W T: internal units, counts once preprocessed
  int32_t value;        // the word value; a straight move's path length; an arc's length in counts
  int16_t kind[10];     // per axis: 0 none, 2 machine-side, 3 program-side feed, 4 5 arc axes, -1 G10 axis
  int16_t code;         // the operation (0 rapid, 1 feed, 2 arc, 100 internal, ...); negative an alarm block
  int16_t letter;       // 0 straight motion, 2 3 arcs, a word letter, 'E' execution control, 'd' sync marker
  int32_t centre_i;     // arc centre offsets and radius; a straight move's length in radius
  int32_t centre_j;
  int32_t radius;
  int32_t length_2;     // the second path length
  int32_t feed;         // the feed word of a move
  int32_t feed_limit;   // the second feed word
  int32_t handle_feed[2];  // the feed pair sent while the jog handle controls the rate
  int32_t max_feed[2];
  int32_t cos;          // arcs: the arc length in counts on the first and second axis
  int32_t sin;
  int32_t memory_position;  // program position of the block that produced the record
  int16_t program_index;    // directory index of that program
  int16_t flags;        // BLOCK_* bits; negative: the 'E' record that ends a multi-step code
  int16_t ready;        // 0, >0 a prepared controller command, -1 nothing to send, -2 a run-time word
  int16_t marks;        // MARK_* bits
  int32_t flags_3;      // further flags of the tool-change builders
  int32_t serial;       // equal for all records of one program block
  int16_t source_flags;  // block_source_flags at commit
  int16_t nesting_depth;  // call_stack_depth at commit
  int16_t file_marker;   // a device-file call level's block marker; 999 with code 99 closes the file
  int16_t spindle_command;  // programmed_spindle_direction when the record was queued
};

// Bits of flags, as the queue page names them.
inline constexpr int16_t BLOCK_END = 0x1;            // "END" last record of a program block
inline constexpr int16_t BLOCK_BEGIN = 0x2;          // "BEG" first record of a program block
inline constexpr int16_t BLOCK_EXACT_STOP = 0x4;     // "EXT"
inline constexpr int16_t BLOCK_CANNED = 0x8;         // "CAN" part of a canned cycle
inline constexpr int16_t BLOCK_ATC = 0x10;           // "ATC" part of a tool-change or pallet sequence
inline constexpr int16_t BLOCK_TAP = 0x20;           // "TAP" tapping feed
inline constexpr int16_t BLOCK_SINGLE_BLOCK = 0x40;  // "SBK" a single-block stop point
inline constexpr int16_t BLOCK_MIRRORED = 0x80;      // "MIR"
inline constexpr int16_t BLOCK_SKIP = 0x100;         // "SKP" skip move
inline constexpr int16_t BLOCK_MACHINE = 0x400;      // move in machine coordinates (G53)
// The distance-to-go overlay reads the single-block stop bit as the end of the sequence it scans.
inline constexpr int16_t BLOCK_END_OF_SEQUENCE = BLOCK_SINGLE_BLOCK;

// Bits of marks.
inline constexpr int16_t MARK_NO_SINGLE_STOP = 0x1;   // no single-block stop here
inline constexpr int16_t MARK_NO_FEED_HOLD = 0x2;     // feed hold may not begin here
inline constexpr int16_t MARK_SEQUENCE_BITS = 0xF;    // the bits sequence_block_marks gives
inline constexpr int16_t MARK_STOP_IN_POSITION = 0x20;
inline constexpr int16_t MARK_MIRROR_BITS = 0x7C0;    // X Y Z A B mirror bits as cleared
inline constexpr int16_t MARK_FEED_PER_REV = 0x2000;
inline constexpr int16_t MARK_PREPROCESSED = 0x4000;
inline constexpr int16_t MARK_MACHINE_MOVE = int16_t(0x8000);  // exact-stop machine moves, tool-changer device blocks
#endif

// Axis bits of queue_machine_move (the bits of block_axis_mask).
inline constexpr int32_t MOVE_X = 0x800000, MOVE_Y = 0x1000000, MOVE_Z = 0x2000000, MOVE_A = 0x1, MOVE_B = 0x2;
inline constexpr int32_t MOVE_U = 0x100000, MOVE_V = 0x200000, MOVE_W = 0x400000, MOVE_T = 0x80000;
inline constexpr int32_t MOVE_SINGLE_BLOCK = 0x200;    // adds "SBK"
inline constexpr int32_t MOVE_EXACT_STOP = 0x4000000;  // adds "EXT" and marks 0x8000

// --- the ring ---
extern motion_block_rec motion_queue[motion_queue_size];
extern std::atomic<int16_t> motion_queue_write_index;   // slot being filled ("IN QUE")
extern std::atomic<int16_t> motion_queue_prep_index;    // next slot to preprocess
extern std::atomic<int16_t> motion_queue_read_index;    // next slot to execute or send ("DE QUE")
extern std::atomic<int16_t> motion_queue_prev_read_index;  // the read index before its last advance
extern std::atomic<int16_t> motion_queue_done_index;    // next slot expected to complete
extern std::atomic<int16_t> motion_queue_count;         // committed and not yet retired ("len")
extern std::atomic<int32_t> rdyq;                       // preprocessed and not yet sent ("RDYQ")
extern std::atomic<int32_t> motion_queue_sent_count;    // sent or started and not yet retired
extern std::atomic<int32_t> prepared_move_count;        // preprocessed motion records not yet sent
extern int32_t block_serial;           // serial given to the next committed record
extern uint16_t lookahead_count;       // program blocks in the queue ("BLKS")
extern int16_t sequence_block_marks;   // bits 0-3 ORed into the marks of every committed record
extern int16_t queued_sequence_kind;   // 0 normal, -1 a canned cycle queues, -2 a tool-change or pallet sequence
extern int16_t force_machine_coordinates;  // -1: every committed record gets the G53 bit
extern int32_t run_mode_marks;         // run-mode bits ORed into the marks of every cleared record
extern int32_t last_move_targets[10];  // commanded targets as of the last committed motion record

// --- operations ---
void clear_motion_block(int16_t slot);  // zeroes the record, keeping "BEG"
// The record at the write index, cleared, with its letter and run-time code
// set: the start of a builder, which fills the rest and commits it.
motion_block_rec& start_queue_record(int16_t letter, int16_t code);
// Stamps and queues the record at the write index; 0. A full ring posts 207
// and leaves the write index where it was (LATHE: and returns -1).
int16_t commit_motion_block();
// The first steps of every commit: a record after an "END" record starts the
// next program block's serial when starts_run is set, and the record at slot
// takes the identity of the program block that produced it.
motion_block_rec& stamp_block_origin(int16_t slot, bool starts_run);
int16_t advance_queue_write_index(int16_t slot);  // counts the record; the next slot
void reset_motion_queue();               // all records cleared and the queue emptied
int16_t check_queue_space(int16_t n);    // 0 when n more records fit under the limit, else -1
void queue_sync_marker_block();          // the marker the read-ahead waits behind
// Queues a move to machine-side targets of the axes in axis_mask that are
// selectable (all: regardless); the sixth value is not used.
void queue_machine_move(int32_t x, int32_t y, int32_t z, int32_t a, int32_t b, int32_t unused, int32_t u,
                        int32_t v, int32_t w, int32_t t, int32_t all, int32_t axis_mask);
void queue_coolant_spigot_block(int32_t position, int16_t step);  // with COOLANT SPIGOT only
// The slot before (after) a slot, round the ring.
constexpr int16_t previous_queue_slot(int16_t slot) { return slot == 0 ? int16_t(119) : int16_t(slot - 1); }
constexpr int16_t next_queue_slot(int16_t slot) { return slot >= 119 ? int16_t(0) : int16_t(slot + 1); }

// Puts this area's RAM words back to their values at program start.
void reset_motion_queue_words();
