// The motion trace of a run: copies of the motion records taken at
// preprocessing, written out one line each as the records complete.
#include <cstdio>
#include <cstring>

#include "config.h"
#include "emulator/tick_count.h"
#include "executive/machine_state.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/motion_trace.h"
#include "interpreter/subprogram_calls.h"
#include "executive/mode_words.h"
#include "transfer/dnc.h"
#ifndef ZELK_MILL
#include "lathe/interpreter/motion_group.h"
#include "lathe/interpreter/offsets_lathe.h"
#endif

namespace {

std::FILE* trace_file;
// The trace's own buffer: a run writes a line a move, formatted straight
// into it, and the file is written only when it fills or no cycle runs, so
// a line costs no stdio call.
char trace_buffer[1 << 16];
size_t trace_fill;     // bytes of trace_buffer not yet handed to the file
bool trace_unflushed;  // lines written since the last flush
motion_block_rec trace_copies[motion_queue_size];
bool trace_copy_valid[motion_queue_size];
int32_t trace_offsets[motion_queue_size][5];  // work offsets of X..B when each slot was committed
int16_t trace_tools[motion_queue_size];        // LATHE: the turret tool and offset when each slot was committed
int16_t trace_programs[motion_queue_size];     // the program each slot's block came from
int32_t trace_feeds[motion_queue_size];        // the F word in force when each slot was committed (trace decimals)
int32_t trace_dnc_programs[motion_queue_size];  // the DNC program's number for a block of the DNC ring, else not_a_dnc_block
int32_t trace_number;
int32_t trace_position[10];  // where each axis stands after the records traced so far (internal units)
int16_t trace_tool;  // the tool of the last record traced, for a device's moves

constexpr int16_t trace_line_size = 512;  // the longest line and its zero end

// Hands the buffered lines to the file.
void write_out_trace() {
  if (trace_fill > 0) std::fwrite(trace_buffer, 1, trace_fill, trace_file);
  trace_fill = 0;
}

// Appends count bytes to the trace.
void append_trace(const char* text, size_t count) {
  if (trace_fill + count > sizeof trace_buffer) write_out_trace();
  if (count > sizeof trace_buffer) {
    std::fwrite(text, 1, count, trace_file);
    return;
  }
  std::memcpy(trace_buffer + trace_fill, text, count);
  trace_fill += count;
}

void write_line(const motion_block_rec& r, const int32_t* offsets, int16_t tool, int32_t programmed_f,
                int32_t dnc_program) {
  // The line is formatted in the buffer's free end; its zero end makes room
  // for the line end.
  if (trace_fill + trace_line_size > sizeof trace_buffer) write_out_trace();
  char* const line = trace_buffer + trace_fill;
  const int16_t length = format_motion_trace(line, trace_line_size, r, trace_number + 1, trace_position, offsets,
                                             tool, programmed_f, dnc_program);
  if (length < 0) return;
  ++trace_number;
  line[length] = '\n';
  trace_fill += size_t(length) + 1;
  trace_unflushed = true;
  for (int16_t a = 0; a < 10; ++a)
    if (r.kind[a] > 0) trace_position[a] = r.target[a];
}

// Moves carry the motion letters (0 a straight move, 2 and 3 arcs).
bool is_traced_letter(int16_t letter) { return letter == 0 || letter == 2 || letter == 3; }

}  // namespace

bool open_motion_trace(const char* path) {
  close_motion_trace();
  trace_file = std::fopen(path, "w");
  trace_fill = 0;
  trace_number = 0;
  for (auto& p : trace_position) p = 0;
  for (auto& v : trace_copy_valid) v = false;
  return trace_file != nullptr;
}

void close_motion_trace() {
  if (trace_file) {
    write_out_trace();
    std::fclose(trace_file);
  }
  trace_fill = 0;
  trace_file = nullptr;
  trace_unflushed = false;
}

void flush_motion_trace() {
  if (!trace_unflushed) return;
  trace_unflushed = false;
  write_out_trace();
  std::fflush(trace_file);
}

void note_motion_trace_offsets(int16_t slot) {
  if (!trace_file || slot < 0 || slot >= motion_queue_size) return;
  for (int16_t a = 0; a < 5; ++a) trace_offsets[slot][a] = axis_offsets[a];
  // MDI runs the MDI program (entry 0) at its own level while the operator's
  // program stays current, and the record names the current program: the
  // trace names the program the block was read from.
  const bool mdi_level = operating_mode == MODE_MDI && motion_queue[slot].nesting_depth == 0 &&
                         (motion_queue[slot].source_flags & source_from_device_mask) != source_from_device;
  const int16_t index = motion_queue[slot].program_index;
  trace_programs[slot] = mdi_level && index >= 0 ? int16_t(0) : index;
  // A block of the DNC ring (not a memory subprogram it called) is named by
  // the DNC program, not by the current program the ring lies behind.
  const bool dnc_level = operating_mode == MODE_DNC && motion_queue[slot].nesting_depth == 0 &&
                         (motion_queue[slot].source_flags & source_from_device_mask) != source_from_device &&
                         motion_queue[slot].memory_position >= dnc_ring_start.load();
  trace_dnc_programs[slot] = dnc_level ? dnc_program_number : not_a_dnc_block;
  // LATHE: an F of five or six decimals is kept scaled by 10 or 100.
  int32_t f = block_word_values[letter_slot('F')];
  if (is_lathe && block_word_values[feed_scale_slot] > 1) f /= block_word_values[feed_scale_slot];
  trace_feeds[slot] = f;
#ifndef ZELK_MILL
  trace_tools[slot] = interpreted_tool_and_offset();
#endif
}

void take_motion_trace_copy(int16_t slot) {
  if (!trace_file || slot < 0 || slot >= motion_queue_size) return;
  const motion_block_rec& r = motion_queue[slot];
  trace_copy_valid[slot] = is_traced_letter(r.letter);
  if (trace_copy_valid[slot]) trace_copies[slot] = r;
}

void write_motion_trace_line(int16_t slot) {
  if (!trace_file || slot < 0 || slot >= motion_queue_size || !trace_copy_valid[slot]) return;
  trace_copy_valid[slot] = false;
  motion_block_rec& r = trace_copies[slot];
  r.program_index = trace_programs[slot];
  int32_t offsets[10] = {};
  for (int16_t a = 0; a < 5; ++a) offsets[a] = trace_offsets[slot][a];  // work = machine + offset
  int16_t tool = tool_in_spindle.load();
#ifndef ZELK_MILL
  tool = trace_tools[slot];  // the lathe's turret tool and offset the block was queued with
#endif
  trace_tool = tool;
  write_line(r, offsets, tool, trace_feeds[slot], trace_dnc_programs[slot]);
}

void write_motion_trace_device_move(const char* device, int16_t axis, int32_t target) {
  const int16_t axes[1] = {axis};
  const int32_t targets[1] = {target};
  write_motion_trace_device_move(device, 1, axes, targets);
}

void write_motion_trace_device_move(const char* device, int16_t count, const int16_t* axes, const int32_t* targets) {
  if (!trace_file || count <= 0) return;
  motion_block_rec r = {};
  r.program_index = -1;
  for (int16_t i = 0; i < count; ++i) {
    if (axes[i] < 0 || axes[i] >= 10) return;
    r.kind[axes[i]] = 1;
    r.target[axes[i]] = targets[i];
  }
  const int32_t offsets[10] = {};
  int16_t tool = tool_in_spindle.load();
#ifndef ZELK_MILL
  tool = trace_tool;
#endif
  char line[512];
  if (format_motion_trace(line, sizeof line, r, trace_number + 1, trace_position, offsets, tool) < 0) return;
  // The device stands where a program block would: "12 LOADER RAPID U1.0000/1.0000".
  const char* block = std::strstr(line, " O- L0 ");
  if (!block) return;
  ++trace_number;
  append_trace(line, size_t(block - line) + 1);
  append_trace(device, std::strlen(device));
  append_trace(block + 6, std::strlen(block + 6));
  append_trace("\n", 1);
  trace_unflushed = true;
  for (int16_t i = 0; i < count; ++i) trace_position[axes[i]] = targets[i];
}

int32_t motion_trace_line_count() { return trace_number; }

void drop_motion_trace_copies() {
  for (auto& v : trace_copy_valid) v = false;
}

void reset_motion_trace_words() {
  // Kept: trace_file, trace_buffer, trace_fill, trace_unflushed, trace_copies, trace_copy_valid, trace_offsets, trace_tools, trace_programs, trace_feeds, trace_dnc_programs, trace_number,
  // trace_position and trace_tool belong to the run's trace, which the host opens once for
  // the whole run; a restart of the CNC thread continues it.
}
