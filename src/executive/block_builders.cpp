// Internal blocks that the machine functions queue behind the program's own,
// and the jump-target searches of the current program (CNC thread). A
// builder works on the record at the queue's write index: it clears it
// first unless its caller has already cleared and partly filled it, writes
// only its own fields and commits it, which stamps and advances the ring.
#include "executive/block_builders.h"

#include <cstring>
#include <algorithm>

#include "executive/cycle_state.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/mode_words.h"
#include "executive/periodic_service.h"
#include "executive/spindle.h"
#include "interpreter/axis_targets.h"
#include "program/block_store.h"
#include "program/program_memory.h"
#include "transfer/remote_program.h"

int16_t special_block_slot = -1;
int16_t special_block_pending;
int16_t xy_machine_move_building;

motion_block_rec& builder_record(bool fresh) {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  if (fresh) clear_motion_block(slot);
  return motion_queue[slot];
}

motion_block_rec& builder_word_block(int16_t letter, int32_t value) {
  motion_block_rec& r = builder_record(true);
  r.letter = letter;
  r.code = INTERNAL_WORD_CODE;
  r.value = value;
  return r;
}

namespace {

bool board2() { return second_board_present.load(std::memory_order_relaxed) != 0; }

}  // namespace


void queue_board2_output_block(int16_t output, int16_t state) {
  if (!board2()) return;
  motion_block_rec& r = builder_record(false);
  r.letter = 'M';
  r.code = BOARD2_OUTPUT_CODE;
  r.value = int32_t(output) * 256 + state;
  commit_motion_block();
}

void queue_special_block(int16_t n) {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_queue[slot].code = int16_t(-n);
  special_block_slot = slot;
  commit_motion_block();
  special_block_pending = 0;
}

void queue_code_block(int16_t letter, int16_t code) {
  motion_block_rec& r = builder_record(true);
  r.letter = letter;
  r.code = code;
  commit_motion_block();
}


void queue_subprogram_marker(int16_t code) {
  motion_block_rec& r = builder_record(false);
  r.letter = 'E';
  r.code = code;
  commit_motion_block();
}



void queue_home_axes_block(int32_t mask) {
  builder_word_block('H', mask);
  commit_motion_block();
  clear_position_shifts(int16_t(mask & 0x1F));
  for (int16_t axis = 0; axis < 10; ++axis)
    if (mask & (1 << axis)) axis_zeroed[axis].store(0, std::memory_order_relaxed);
}

void queue_axis_offset_block(int16_t axis, int32_t value) {
  motion_block_rec& r = builder_word_block('T', DEVICE_AXIS_OFFSET);
  if constexpr (is_lathe) {
    // The LATHE executor reads a device block's axis from the radius field
    // and its count from the second length, as on its other device blocks.
    r.radius = axis;
    r.length_2 = value;
  } else {
    block_parameter_a(r) = axis;
    block_parameter_b(r) = value;
  }
  commit_motion_block();
}

void queue_controller_flag_block(int16_t on, int16_t mask) {
  motion_block_rec& r = builder_word_block('T', DEVICE_CONTROLLER_FLAGS);
  r.kind[0] = on;
  r.kind[1] = mask;
  commit_motion_block();
}

void queue_device_157_block() {
  builder_word_block('T', DEVICE_157);
  commit_motion_block();
}

void queue_tsc_step_block(int32_t step, int32_t value) {
  motion_block_rec& r = builder_record(false);
  r.letter = 'M';
  r.code = TSC_STEP_CODE;
  r.value = step;
  block_parameter_a(r) = value;
  commit_motion_block();
}

void queue_xy_machine_move(int32_t x, int32_t y) {
  xy_machine_move_building = -1;
  motion_block_rec& r = builder_record(true);
  r.code = 0;
  r.kind[AXIS_X] = 2;  // machine side
  r.kind[AXIS_Y] = 2;
  r.target[AXIS_X] = axis_targets[AXIS_X] = x;
  r.target[AXIS_Y] = axis_targets[AXIS_Y] = y;
  r.marks = int16_t(r.marks | MARK_MACHINE_MOVE);
  commit_motion_block();
  xy_machine_move_building = 0;
}

int16_t queue_precharge_output() {
  if (par<PAR_PRE_CHARGE_DELAY>() != 0) queue_mcode_block(OUTPUT_TSC_PRE_CHARGE, 1);
  return 0;
}

// --- jump targets ---

namespace {

// Value of the address item at pos whose code is code.
int32_t item_value(const uint8_t* data, int32_t pos, uint8_t code) {
  const uint8_t cls = letter_class_table[code];
  if (cls == 50 || cls == 64) return get_item_value32(data, pos);
  return get_item_value(data + pos, code);
}

int32_t current_program_start() {
  if (current_program < 0 || current_program >= directory_entries) return 0;
  const int32_t start = program_offsets[current_program];
  return start < 0 ? 0 : start;
}

// The block that holds the item at pos, -1 when its frame cannot be found.
int32_t block_of(int32_t pos) {
  const int32_t start = find_block_start_back(pos, current_program_start());
  return start < 0 ? -1 : start;
}

}  // namespace

int32_t find_sequence_number(int32_t n, int32_t from, int32_t limit) {
  const uint8_t* data = program_memory;
  int32_t pos = from;
  while (pos >= 0 && pos < program_memory_size) {
    if (limit > 0 && pos > limit) return -1;
    const uint8_t code = data[pos];
    if (code == 0) return -1;  // the program's end
    if (token_letter(code) == 'N' && item_value(data, pos, code) == n) return block_of(pos);
    const int32_t next = next_item(data, pos);
    if (next <= pos) return -1;  // a broken item makes no progress
    pos = next;
  }
  return -1;
}

namespace {

// The N items of the running program, sorted by value and place, so that a
// jump or a P-Q cycle finds its block without walking the program: a cycle
// whose P block lies behind it walked to the program's end and round again,
// and a long program slowed down with every cycle. Built by the first search
// of a run and kept while the run goes on and the program lies where it lay
// (its start, memory_used_end and the memory's size unchanged); a program
// that nothing can change while it runs (an edit moves the programs or the
// end of memory, or waits for the run to stop, and every CYCLE START
// forgets the index). A program whose items break, or with more N items
// than the table holds, is searched by walking as before.
struct label_entry_rec {
  int32_t value;  // the N value
  int32_t item;   // offset of the N item
  int32_t block;  // offset of its block
};
constexpr int32_t label_index_size = 65536;
label_entry_rec label_entries[label_index_size];
struct label_index_rec {
  int32_t start;        // the program's start, -1 no index
  int32_t end;          // its terminator
  int32_t block_start;  // current_program_start() when built
  int32_t used_end;     // memory_used_end when built
  int32_t memory_size;  // program_memory_size when built
  int32_t count;        // entries; -1 the program cannot be indexed
};
label_index_rec label_index = {-1, 0, 0, 0, 0, 0};

bool label_index_holds(int32_t start) {
  const label_index_rec& x = label_index;
  return x.start == start && x.block_start == current_program_start() && x.used_end == memory_used_end &&
         x.memory_size == program_memory_size;
}

void build_label_index(int32_t start) {
  label_index_rec& x = label_index;
  x = {start, 0, current_program_start(), memory_used_end, program_memory_size, -1};
  const uint8_t* data = program_memory;
  int32_t count = 0;
  int32_t pos = start;
  for (;;) {
    if (pos < 0 || pos >= program_memory_size) return;
    const uint8_t code = data[pos];
    if (code == 0) break;
    if (token_letter(code) == 'N') {
      if (count == label_index_size) return;
      label_entries[count++] = {item_value(data, pos, code), pos, block_of(pos)};
    }
    const int32_t next = next_item(data, pos);
    if (next <= pos) return;
    pos = next;
  }
  std::sort(label_entries, label_entries + count, [](const label_entry_rec& a, const label_entry_rec& b) {
    return a.value != b.value ? a.value < b.value : a.item < b.item;
  });
  x.end = pos;
  x.count = count;
}

// The block of the first N n at or after from in [from, end], -1 none
// (find_sequence_number through the index).
int32_t indexed_sequence_number(int32_t n, int32_t from, int32_t last) {
  const label_entry_rec* first = label_entries;
  const label_entry_rec* past = label_entries + label_index.count;
  const label_entry_rec key{n, from, 0};
  const label_entry_rec* e = std::lower_bound(first, past, key, [](const label_entry_rec& a, const label_entry_rec& b) {
    return a.value != b.value ? a.value < b.value : a.item < b.item;
  });
  if (e == past || e->value != n || e->item > last) return -1;
  return e->block;
}

}  // namespace

void forget_label_index() {
  label_index.start = -1;
  forget_file_label_index();
}

int32_t find_block_target(int16_t letter, int32_t value, int32_t from, int32_t wrap) {
  if (letter == 'N') {
    // While a program runs its N items are found through the index; the
    // walk from a block start inside the program gives the same block.
    if (cycle_running && operating_mode != MODE_DNC && wrap >= 0 && from > 0 && from >= wrap) {
      if (!label_index_holds(wrap)) build_label_index(wrap);
      const label_index_rec& x = label_index;
      if (x.count >= 0 && from <= x.end && (from == x.end || program_memory[from] == '@')) {
        const int32_t ahead = indexed_sequence_number(value, from, x.end);
        if (ahead >= 0) return ahead;
        return indexed_sequence_number(value, wrap, from);
      }
    }
    const int32_t ahead = find_sequence_number(value, from, -1);
    if (ahead >= 0) return ahead;
    return find_sequence_number(value, wrap, from);  // once round: from wrap up to from
  }
  const uint8_t* data = program_memory;
  int32_t pos = from;
  while (pos >= 0 && pos < program_memory_size) {
    const uint8_t code = data[pos];
    if (code == 0) return -1;
    if (code == ',' && data[pos + 1] == uint8_t(value)) return block_of(pos);
    const int32_t next = next_item(data, pos);
    if (next <= pos) return -1;
    pos = next;
  }
  return -1;
}

void reset_block_builder_words() {
  label_index = {-1, 0, 0, 0, 0, 0};
  std::memset(label_entries, 0, sizeof label_entries);
  special_block_slot = -1;
  special_block_pending = 0;
  xy_machine_move_building = 0;
}
