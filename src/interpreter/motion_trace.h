// The trace line of a motion record: one text line per move the control
// sends, for the headless run's motion trace and its tests. It names the
// record's program block (program number or MDI, the block's line in its program
// counting the program's first block as 1, its N number), the kind of move,
// each moving axis's target in machine and in work coordinates, an arc's
// centre, radius and direction, the feed word and the F it stands for, and
// the tool in the spindle. Values are printed exactly from their integers in
// program units (4 decimals inch, 3 metric and degrees). LATHE: X and Z in
// tenths with one decimal more, X as a diameter where its axis has DIAMETER
// PRG, TAP for the tap blocks, the marks PER-REV, SYNC SPD and MACHINE, and
// the turret tool and offset as T and four digits. Runs on the thread that
// writes the trace.
#pragma once
#include <cstdint>

struct motion_block_rec;

// Writes the line of record r, the number-th of the trace, into out (size
// bytes, zero-ended): start holds each axis's position before the move
// (machine side, for an arc's centre), offsets the work offset in effect per
// axis (work = machine + offset), tool the tool in the spindle (LATHE: the
// turret tool x 100 + its offset number). programmed_f is the F word in force
// when the record's block was read, in the F printed's decimals (0 none): the
// F is printed as it when the feed word stands for it within the feed word's
// resolution. dnc_program is the DNC program's number for a block of the
// DNC ring (-1 a DNC text without an O line), not_a_dnc_block otherwise: the
// ring lies outside every stored program, so such a block is named by it
// with line 0. The length, or -1 when r is not a motion record.
inline constexpr int32_t not_a_dnc_block = -2;
int16_t format_motion_trace(char* out, int16_t size, const motion_block_rec& r, int32_t number,
                            const int32_t* start, const int32_t* offsets, int16_t tool, int32_t programmed_f = 0,
                            int32_t dnc_program = not_a_dnc_block);

// --- the trace of a run (--motion-trace FILE) ---
// Each motion record is copied when preprocessing takes it (compensation may
// still change a committed record) and its line is written when it completes,
// in queue order, with the work offsets the program block was interpreted
// under (taken when the record was committed: a run-time offset change such
// as G92 acts while earlier moves may still be completing). CNC thread.
bool open_motion_trace(const char* path);  // false when the file cannot be written
void close_motion_trace();
void note_motion_trace_offsets(int16_t slot);  // the interpreter's offsets at the commit of slot
void take_motion_trace_copy(int16_t slot);
void write_motion_trace_line(int16_t slot);
// A move a device's sequence gives one axis outside the motion queue (the
// parts loader's axes, the pallet axis, the type-2 pallet table): a rapid
// to target (axis units), named by the device where a move names its program block.
void write_motion_trace_device_move(const char* device, int16_t axis, int32_t target);
// The same for a move of count axes together (the type-2 pallet table's X and Y).
void write_motion_trace_device_move(const char* device, int16_t count, const int16_t* axes, const int32_t* targets);
// Writes out the lines kept in the file's buffer. Lines are not flushed one
// by one (that was a tenth of a simulated run): the host flushes whenever no
// cycle runs (a stop, an alarm, the end) and as the CNC thread ends, so a
// crash loses at most the lines of the run still going.
void flush_motion_trace();
int32_t motion_trace_line_count();         // lines written since the trace was opened
void drop_motion_trace_copies();           // the queue was reset: its records never run

// Puts this area's RAM words back to their values at program start.
void reset_motion_trace_words();
// Drops where the line count last stopped (it counts from the program start again).
void reset_motion_trace_line_words();
