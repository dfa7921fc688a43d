// Lathe work offsets, tool offsets and the coordinate-system codes. A
// program's coordinates are shifted by several terms (the work offset of
// group 12, the G52 shift of row 0, the common work shift of row 107, the
// G50/G92 position shift, the tool offset of the T word, the finish-allowance
// shift of a profile cycle). Every term is kept twice: the interpreter's copy,
// which the read-ahead builds targets with, and the executor's, which changes
// only when the executor reaches the block that carries the change.
//
// Units: every term is in the axis unit (targets count in it); the stored
// tables hold X, Y, Z in tenths and are read through work_offset_axis_value
// and tool_offset_axis_value (rounded half away from zero); rotary offsets
// are 0.001 degree in both modes. target = program value - total, so a
// position reads target + total.
//
// Names: the interpreter's copy of the rows is the landed work_offset_copy;
// the stored work shift is row 107 (common_work_offset); the executor's
// position shift is the RAM row 106 (g92_offset); the executor's total is the
// landed work_offsets_in_effect, the interpreter's total axis_offsets.
// CNC thread, but for the execute_* and select_* routines, which the block
// executor runs.
#pragma once
#include <cstdint>

struct motion_block_rec;

inline constexpr int16_t offset_term_axes = 6;  // X Y Z A B C

// --- executor terms ---
extern int32_t exec_work_offset[offset_term_axes];        // the negated row of the selected work offset
extern int32_t exec_tool_term[offset_term_axes];          // tool offset term of X and Z
extern int32_t exec_profile_shift[offset_term_axes];      // finish-allowance shift
extern int32_t exec_yasnac_tool_shift[offset_term_axes];  // YASNAC tool shift (G50 T5x)
// --- interpreter terms ---
extern int32_t interp_work_offset[offset_term_axes];
extern int32_t interp_position_shift[offset_term_axes];
extern int32_t tool_offset_term[offset_term_axes];
extern int32_t interp_profile_shift[offset_term_axes];
extern int32_t interp_yasnac_tool_shift[offset_term_axes];
extern int32_t interp_work_shift[offset_term_axes];
// --- T word and G154 ---
extern int16_t tool_offset_number;       // offset number of the last T word (1-based), -1 none
extern int16_t tool_offset_index;        // that number - 1 while a tool term is in effect, else -1
extern int16_t tool_shift_index;         // YASNAC: tool-shift row of G50 T5x (T - 51), -1 none
extern int16_t pending_turret_tool;      // the tool the T word asks for
extern int16_t g154_number;              // P of the G154 the executor has in effect
extern int16_t active_offset_index_page; // the tool offset index the pages show as active, -1 none

// 1 in the YASNAC coordinate system (setting 33 = 1).
bool yasnac_coordinates();
// The turret tool and tool offset number the interpreter has in effect for the block it queues, as
// tool * 100 + offset (offset 0 while none is): the motion trace shows it beside each move.
int16_t interpreted_tool_and_offset();
// Row of work_offset_table of a group-12 code (G154 with the remembered P): -1 none.
int16_t lathe_work_offset_row(int16_t code);
// The row of the work offset in effect on the interpreter side (0 when none).
int16_t active_work_offset_row_lathe();
// A value of X halved by the diameter rule (DIAMETER PRG), other axes as given.
int32_t radius_of(int32_t value, int16_t axis);

// --- totals ---
void compute_axis_total_offset(int16_t axis);   // executor: work_offsets_in_effect[axis]
void compute_axis_interp_offset(int16_t axis);  // interpreter: axis_offsets[axis]
// tool_offset_term of X (0) or Z (2) from tool_offset_number; sets tool_offset_index.
void compute_tool_offset_term(int16_t axis);

// --- interpreter side ---
// The tool and work offset block (letter 'G', code 100 or the group-12 code).
void queue_offset_block();
// G50/G92: fills the position-set block at the write index (not committed);
// 0, or ALARM_CONFLICTING_AXES when X with U or Z with W queued that alarm block instead.
int16_t queue_position_set_block();
// The interpreter's copy of one work-offset entry (value in the stored unit: X, Y, Z
// in tenths): set, or add when incremental; row 0 is the work shift of G10 P0.
void write_work_offset_at_interpretation(int16_t row, int16_t axis, int32_t value, bool incremental);

// --- executor side ---
int16_t select_work_offset_code(int16_t code);
void select_work_offset_row(int16_t row);
void execute_position_set();
void execute_g10_block();
// The stored entry (value in the stored unit; row 0 of a G10 P0 goes to the work shift, row 107): set or add;
// non-zero values negated with NEGATIVE WRK OFFSET.
void write_work_offset_at_execution(int16_t row, int16_t axis, int32_t value, bool incremental);

// --- reset, T word, display ---
void reset_offsets_from_tables();
// The offset number of a T word: T of 100 or more modulo 100; 0..50, else -308.
int16_t offset_from_t_word(int32_t t);
// " G54)     ", "G154 P3)", " T51)" and their short forms (short_form != 0) into out (>= 16 bytes).
void format_work_offset_text(char* out, int16_t size, int16_t short_form);

// --- run-time G words (runtime_gwords.cpp) ---
// One axis's commanded end point plus its offset in force, as the word
// "X1.2345" over RS-232 (metric: the letter's metric class); X and Z are
// taken in tenths and cut back to the axis unit, X doubled under DIAMETER
// PRG; a blank follows with setting 41.
void send_lathe_axis_position(int16_t axis, char letter);
// G102: the axes X, Y, Z, A, B, C that the block at the read index names, then the end of block.
void apply_g102_output();
// G152: the block's axis values into the common work-offset row (its check
// word renewed when one was copied), then the block's work offset selected.
void apply_g52_shift_copy();
// -1 when the block being interpreted names one of the first setting 38
// auxiliary axes (aux_axis_letters, never read past), else 0.
int16_t lathe_aux_axis_word_test();

// Puts this area's RAM words back to their values at program start.
void reset_lathe_offset_words();
