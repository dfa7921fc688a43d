// The block store: walking, measuring, shifting and moving program memory,
// inserting tokenised items at the editor's cursor, and the undo ring (CNC
// thread; step_block also runs inside the executor's step).
#include "program/block_store.h"

#include <cstring>

#include "executive/alarms.h"
#include "executive/check_words.h"
#include "executive/input_line.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
#include "interpreter/block_executor.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "program/edit_cursor.h"
#include "program/edit_pages.h"
#include "program/editor_search.h"
#include "program/editor_commands.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/dnc.h"

int16_t step_error;
undo_entry_rec undo_ring[undo_ring_size];
int16_t undo_index;

namespace {

constexpr int16_t display_conversational = 21;
constexpr int16_t common_switch_4_slot = is_mill ? 582 : 674;  // parameter 315, COMMON SWITCH 4
constexpr uint32_t conversational_system_bit = 0x80000000u;   // its conversational programming bit

void show_text(int16_t n) { show_message(get_message_text(n), 0); }

// A structure error met while the executor steps is handed to it; otherwise
// the operator sees "SYSTEM ERROR".
void report_step_error() {
  step_error = -1;
  if (executor_busy.load(std::memory_order_relaxed) != 0) executor_stop_request.store(2, std::memory_order_relaxed);
  else show_text(MESSAGE_SYSTEM_ERROR);
}

int32_t tail_program_start() {
  if (tail_program < 0 || tail_program >= program_count) return 0;
  int32_t start = program_offsets[tail_program];
  return start < 0 ? 0 : start;
}

// The conversational system inserts without "PLEASE WAIT...".
bool conversational_insert() {
  return current_display == display_conversational && (uint32_t(get_parameter(common_switch_4_slot)) & conversational_system_bit);
}

}  // namespace

int32_t step_block(int32_t offset, int16_t direction) {
  const uint8_t* data = program_memory;
  step_error = 0;
  if (data[offset] == 0) return offset;
  if (data[offset] != '@') {
    post_alarm(ALARM_PROG_DATA_ERROR);
    report_step_error();
    return offset;
  }
  if (direction >= 1) {
    int32_t next = offset + data[offset + 1];
    if (data[next] == '@') return next;
    if (data[next] == 0) return offset;
    if (data[next] == dnc_wrap_mark && operating_mode == MODE_DNC) return dnc_ring_start;
    post_alarm(ALARM_PROG_DATA_STRUCT_ERROR);
    report_step_error();
    return offset;
  }
  if (operating_mode == MODE_DNC) return previous_dnc_block(offset);
  if (offset <= tail_program_start()) return offset;
  int32_t prev = offset - data[offset - 1];
  if (prev >= 0 && data[prev] == '@') return prev;
  post_alarm(ALARM_PROG_DATA_STRUCT_ERROR);
  report_step_error();
  return offset;
}

int32_t get_program_length(int32_t offset) {
  if (offset < 0 || offset > program_memory_size) return -1;
  const uint8_t* data = program_memory;
  if (data[offset] == 0) return 2;
  int32_t block = offset;
  for (;;) {
    int32_t next = step_block(block, 1);
    if (step_error) return -1;
    if (next == block) break;
    if (next < block || next > program_memory_size + program_memory_reserve) {
      show_text(MESSAGE_SYSTEM_ERROR);
      return -1;
    }
    block = next;
  }
  return block + data[block + 1] - offset + 2;
}

bool is_block_frame_valid(int32_t offset) {
  const uint8_t* data = program_memory;
  if (data[offset] != '@') return false;
  uint8_t length = data[offset + 1];
  return length > 4 && data[offset + length - 1] == length && data[offset + length - 2] == ';';
}

int32_t read_program_header_number(int32_t offset) {
  if (!is_block_frame_valid(offset)) return -4;
  if (offset == 0) return -1;
  if (program_memory[offset + 2] != 'O') return -3;
  int32_t number = get_item_value24(program_memory, offset + 3);
  if (number < 0 || number > program_number_limit) return -2;
  return number;
}

int32_t next_block_start(int32_t offset) {
  if (program_memory[offset] == 0) return -1;
  return offset + program_memory[offset + 1];
}

int32_t find_block_start_back(int32_t offset, int32_t lowest) {
  const uint8_t* data = program_memory;
  for (int32_t p = offset; p >= lowest; --p) {
    if (data[p] != '@') continue;
    uint8_t length = data[p + 1];
    if (length < 4) continue;
    int32_t q = p + length;
    if ((data[q] == '@' || data[q] == 0) && data[q - 1] == length &&
        (p == lowest || (p - 2 > lowest && data[p - 2] == ';')))
      return p;
  }
  return -257;
}

bool fix_block_lengths(int32_t offset) {
  uint8_t* data = program_memory;
  int32_t block = offset;
  int32_t first_end = offset + data[offset + 1];  // where the first block ended before the walk
  int32_t pos = offset;
  while (pos < memory_used_end + block_length_limit) {
    if (data[pos] == 0) return true;
    int32_t next = next_item(data, pos);
    if (next < 0) return false;
    if (data[pos] == ';') {
      int32_t start = pos + 2;
      if (data[start] != '@' && data[start] != 0) return false;
      uint8_t length = uint8_t(start - block);
      data[block + 1] = length;
      data[pos + 1] = length;
      if (start >= first_end) return true;
      block = start;
    }
    pos = next;
  }
  return false;
}

void copy_program_words(int32_t source, int32_t destination, int32_t count) {
  if (count & 1) {
    post_alarm(ALARM_ODD_PROG_BLOCK);
    --count;
  }
  if (count <= 0) return;
  // Whole 16-bit words; memmove copies backwards when the ranges overlap upwards.
  std::memmove(program_memory + destination, program_memory + source, size_t(count));
}

namespace {

int16_t move_tail(int32_t offset, int32_t delta) {
  // The edit position and the window's line offsets point into the program
  // stored last; a change in a program before it moves that whole program,
  // and the editor's view moves with it.
  const bool edited_moves =
      tail_program >= 0 && tail_program < program_count && program_offsets[tail_program] > offset;
  int16_t moved = 0;
  for (int16_t i = 0; i < program_count && i < directory_entries; ++i) {
    if (program_offsets[i] > offset) {
      program_offsets[i] += delta;
      ++moved;
    }
  }
  uint8_t* data = program_memory;
  if (delta < 0) {
    int32_t from = offset - delta;
    if (memory_used_end > from) std::memmove(data + offset, data + from, size_t(memory_used_end - from));
  } else if (delta > 0 && memory_used_end > offset) {
    std::memmove(data + offset + delta, data + offset, size_t(memory_used_end - offset));
  }
  memory_used_end += delta;
  if (edited_moves) {
    if (edit_position > offset) edit_position += delta;
    // Line 0 is the window's top even before a window was drawn.
    const int16_t lines = screen_line_count > 1 ? screen_line_count : 1;
    for (int16_t k = 0; k < lines; ++k)
      if (screen_line_offsets[k] > offset) screen_line_offsets[k] += delta;
  }
  if (moved) directory_check_word = int16_t(~program_directory_crc());
  return moved;
}

}  // namespace

int16_t shift_memory_tail(int32_t offset, int32_t delta, bool reset) {
  move_tail(offset, delta);
  if (!reset) return 0;
  clear_undo_ring();
  int32_t lowest = tail_program_start();
  int32_t from = edit_position > lowest ? edit_position : lowest;
  int32_t found = find_block_start_back(from, lowest);
  if (found < 0) {
    post_alarm(ALARM_PROG_DATA_LOST);
    return -1;
  }
  edit_position = found;
  screen_line_offsets[0] = found;
  return 0;
}

int16_t shift_memory_tail_fast(int32_t offset, int32_t delta) { return move_tail(offset, delta); }

bool move_program_to_end(int16_t index) {
  show_text(MESSAGE_PLEASE_WAIT);
  uint8_t* data = program_memory;
  int32_t pos = program_offsets[index];
  int32_t length = get_program_length(pos);
  if (length < 1) {
    show_text(MESSAGE_SYSTEM_ERROR);
    return false;
  }
  int32_t end = memory_used_end;
  program_offsets[index] = end;
  for (int16_t i = 0; i < program_count; ++i)
    if (program_offsets[i] > pos) program_offsets[i] -= length;
  tail_program = index;

  // Rotate pos..end in chunks through the free space and the reserve behind
  // memory_used_end, whole 16-bit words at a time.
  int32_t chunk = (program_memory_size - end + program_memory_reserve) & ~1;
  int32_t after = end - pos - length;
  if (after < length) {
    while (after > 0) {
      int32_t c = after < chunk ? after : chunk;
      std::memmove(data + pos + c, data + pos, size_t(end - pos));
      std::memmove(data + pos, data + end, size_t(c));
      after -= c;
    }
  } else {
    while (length > 0) {
      int32_t c = length < chunk ? length : chunk;
      std::memmove(data + end, data + pos, size_t(c));
      std::memmove(data + pos, data + pos + c, size_t(end - pos));
      length -= c;
    }
  }
  show_text(MESSAGE_EMPTY);
  return true;
}

int16_t locate_cursor_item(int16_t line, int16_t item, int32_t* item_offset, int32_t* block_offset) {
  const uint8_t* data = program_memory;
  int32_t block = edit_position;
  for (int16_t k = 0; k < line; ++k) {
    int32_t next = step_block(block, 1);
    if (step_error) return -1;
    if (next == block) break;  // the last block
    block = next;
  }
  if (data[block] != '@') return -1;
  int32_t pos = block;
  int16_t counted = 0;
  for (;;) {
    if (data[pos] == 0) return -1;
    if (data[pos] == '@') {
      block = pos;
      pos += 2;
      continue;
    }
    int32_t next = next_item(data, pos);
    if (next < 0) {
      post_alarm(ALARM_PROG_DATA_STRUCT_ERROR);
      return -1;
    }
    if (counted == item) {
      *item_offset = pos;
      *block_offset = block;
      return int16_t(next - pos);
    }
    ++counted;
    pos = next;
  }
}

int16_t insert_items_at_cursor(int16_t line, int16_t item, int16_t n, char last) {
  uint8_t* data = program_memory;
  uint8_t* buffer = block_line_buffer;
  int32_t place, block;
  bool appending = false;
  int32_t at = edit_position;
  if (line == 0 && item == 0 && data[at] == 0) {
    place = block = at;
    appending = true;
  } else if (line == 0 && item == 0 && at == tail_program_start() && data[at] == '@' && data[at + 1] == 4 &&
             data[at + 2] == ';' && data[at + 3] == 4 && data[at + 4] == 0) {
    // The empty MDI program: the first typed items fill its empty block.
    if (locate_cursor_item(0, 0, &place, &block) < 0) {
      show_text(MESSAGE_SYSTEM_ERROR);
      return -1;
    }
  } else if (locate_cursor_item(line, int16_t(item + 1), &place, &block) < 0) {
    // After the ';' of the program's last block nothing follows but the
    // terminator: the items become a new block appended there.
    int32_t item_at, item_block;
    if (locate_cursor_item(line, item, &item_at, &item_block) == 2 && data[item_at] == ';' && data[item_at + 2] == 0) {
      place = block = item_at + 2;
      appending = true;
    } else {
      show_text(MESSAGE_SYSTEM_ERROR);
      return -1;
    }
  }

  if (appending) {
    // Frame the items as a block of their own.
    std::memmove(buffer + 2, buffer, size_t(n));
    buffer[0] = '@';
    int16_t framed = int16_t(n + 2);
    if (last == ';' && n >= 4 && buffer[framed - 4] == ';' && buffer[framed - 2] == '@' && buffer[framed - 1] == 0) {
      framed = int16_t(framed - 2);  // the line's own ';' ends the block: its trailing '@' 0 goes
    } else {
      buffer[framed] = ';';
      framed = int16_t(framed + 2);
    }
    n = framed;
    buffer[1] = uint8_t(n);
    buffer[n - 1] = uint8_t(n);
    if (n >= block_length_limit) {
      show_text(MESSAGE_BLOCK_TOO_LONG);
      return -1;
    }
  } else if (data[block + 1] + n >= block_length_limit) {
    show_text(MESSAGE_BLOCK_TOO_LONG);
    return -1;
  }
  // The place and its block lie in the edited program, or nothing is written.
  if (!edit_write_inside(block, place) || !edit_write_inside(place, place)) return refuse_write_outside();

  if (!(operating_mode == MODE_CONV_JOG && conversational_insert())) show_text(MESSAGE_PLEASE_WAIT);
  screen_restart_flag = -1;
  if (!appending) {
    uint8_t length = data[block + 1];
    data[block + 1] = uint8_t(length + n);
    data[block + length - 1] = uint8_t(length + n);  // moves with the gap below
  }
  record_undo(place, n, 1);
  shift_memory_tail_fast(place, n);
  std::memcpy(data + place, buffer, size_t(n));
  clear_input_line();

  if (data[block] != '@' || !fix_block_lengths(block)) {
    show_text(MESSAGE_SYSTEM_ERROR);
    return -1;
  }
  if (!(operating_mode == MODE_MDI && conversational_insert())) show_text(MESSAGE_EMPTY);
  return show_inserted_items(n, place + n) < 0 ? -1 : 0;
}

void clear_undo_ring() {
  for (auto& e : undo_ring) {
    e.inserted = 0;
    e.removed = 0;
  }
  undo_index = 0;
}

void record_undo(int32_t offset, int16_t count, int16_t mode) {
  if (mode == 0) {
    int16_t previous = int16_t((undo_index + undo_ring_size - 1) % undo_ring_size);
    undo_entry_rec& p = undo_ring[previous];
    // Nothing to amend: the change before was not recorded (its removal was
    // too large for a slot), so its insertion is not recorded either.
    if (p.inserted == 0 && p.removed == 0) return;
    undo_index = previous;
    p.inserted = count;
  } else {
    undo_entry_rec& e = undo_ring[undo_index];
    e.inserted = 0;
    e.removed = 0;
    if (mode < 0) {
      // A slot holds 80 bytes; a larger removal cannot be taken back, so the
      // ring is emptied rather than holding a change it could only half undo.
      if (count > undo_save_limit) {
        clear_undo_ring();
        return;
      }
      std::memcpy(e.saved, program_memory + offset, size_t(count));
      e.removed = mode == -2 ? int16_t(-count) : count;
    } else {
      e.inserted = count;
    }
  }
  undo_ring[undo_index].offset = offset;
  undo_index = int16_t((undo_index + 1) % undo_ring_size);
  undo_ring[undo_index].inserted = 0;
  undo_ring[undo_index].removed = 0;
}

int16_t take_undo(int32_t* offset, uint8_t* buffer, int16_t* removed, int16_t* inserted) {
  int16_t previous = int16_t((undo_index + undo_ring_size - 1) % undo_ring_size);
  const undo_entry_rec& e = undo_ring[previous];
  if (e.inserted == 0 && e.removed == 0) return -1;
  undo_index = previous;
  *offset = e.offset;
  *removed = e.removed;
  *inserted = e.inserted;
  int16_t saved = e.removed < 0 ? int16_t(-e.removed) : e.removed;
  std::memcpy(buffer, e.saved, size_t(saved));
  return 0;
}

bool edit_write_inside(int32_t from, int32_t to) {
  if (tail_program < 0 || tail_program >= program_count) return false;
  if (operating_mode == MODE_MDI && current_display == DISPLAY_PROGRAM && tail_program != 0) return false;
  const int32_t start = program_offsets[tail_program];
  // The edited program ends where the next program stored after it begins
  // (the two panes may leave it before another one), else at the memory end.
  int32_t end = memory_used_end;
  for (int16_t i = 0; i < program_count; ++i)
    if (program_offsets[i] > start && program_offsets[i] < end) end = program_offsets[i];
  return start >= 0 && from >= start && from <= to && to <= end;
}

std::atomic<uint32_t> refused_edit_writes{0};

int16_t refuse_write_outside() {
  refused_edit_writes.fetch_add(1, std::memory_order_relaxed);
  show_text(MESSAGE_SYSTEM_ERROR);
  if (operating_mode == MODE_MDI && current_display == DISPLAY_PROGRAM && tail_program != 0)
    recompute_program_pointers();
  else
    keep_edit_position_in_program();
  screen_restart_flag = -1;
  return -1;
}

int16_t set_edit_position(int32_t offset) {
  if (offset & 1) {
    post_alarm(ALARM_PROG_DATA_BEGINS_ODD);
    show_text(MESSAGE_SYSTEM_ERROR);
    return -1;
  }
  if (screen_line_count > 0 && offset >= screen_line_offsets[0] &&
      offset <= screen_line_offsets[screen_line_count - 1] && cycle_running == 0) {
    int16_t k = 0;
    while (k < screen_line_count - 1 && screen_line_offsets[k] < offset) ++k;
    cursor_line = k;
    // The cursor line counts from the first block drawn, which during a run
    // lay up to 3 blocks before the top; the next drawing starts there too.
    if (edit_position != screen_line_offsets[0]) {
      edit_position = screen_line_offsets[0];
      screen_restart_flag = -1;
    }
    return 0;
  }
  edit_position = offset;
  screen_line_offsets[0] = offset;
  cursor_line = 0;
  screen_restart_flag = -1;
  return 0;
}

void clear_mdi_program() {
  if (current_display != DISPLAY_PROGRAM || operating_mode != MODE_MDI) return;
  if (is_machine_busy()) {
    show_text(MESSAGE_WAIT_OR_RESET);
    return;
  }
  // Only the program stored last can be cut back; MDI is edited there.
  if (tail_program != 0 && !move_program_to_end(0)) return;
  int32_t start = program_offsets[0];
  std::memcpy(program_memory + start, empty_mdi_template, sizeof empty_mdi_template);
  memory_used_end = start + int32_t(sizeof empty_mdi_template);
  clear_block_selection();
  recompute_program_pointers();
}

int16_t count_block_items(int32_t offset) {
  const uint8_t* data = program_memory;
  int32_t pos = offset + 2;
  int16_t count = 0;
  while (pos >= 0 && data[pos] != 0) {
    ++count;
    if (data[pos] == ';') break;
    pos = next_item(data, pos);
  }
  return count;
}

int16_t count_items_between(int32_t offset, int32_t end) {
  const uint8_t* data = program_memory;
  int16_t count = 0;
  int32_t pos = offset;
  while (pos < end) {
    if (data[pos] == 0) return -1;
    if (data[pos] != '@') ++count;
    int32_t next = next_item(data, pos);
    if (next <= pos) return -1;
    pos = next;
  }
  return count;
}

bool find_matching_item(int32_t* offset, const uint8_t* pattern, int16_t n) {
  const uint8_t* data = program_memory;
  int32_t pos = *offset;
  while (data[pos] != 0) {
    if (data[pos] == '@') {
      pos += 2;
      continue;
    }
    if (match_items_at(data + pos, pattern, n) > 0) {
      *offset = pos;
      return false;
    }
    int32_t next = next_item(data, pos);
    if (next <= pos) break;  // an item that cannot be walked ends the search
    pos = next;
  }
  *offset = pos;
  return true;
}

int16_t find_item_with_letter(int32_t* offset, int16_t code) {
  const uint8_t* data = program_memory;
  int16_t letter = token_letter(code);
  int32_t pos = *offset;
  for (;;) {
    if (data[pos] == 0) return -1;
    int32_t next = next_item(data, pos);
    if (next <= pos) return -1;
    pos = next;
    if (data[pos] == 0) return -1;
    if (letter != 0 && token_letter(data[pos]) == letter) {
      *offset = pos;
      return 0;
    }
  }
}

int16_t count_items_on_lines(int16_t first, int16_t skip, int16_t last, int16_t extra) {
  int16_t count = 0;
  for (int16_t line = first; line < last && line < screen_line_table_size; ++line)
    if (line >= 0 && screen_line_offsets[line] >= 0) count = int16_t(count + count_block_items(screen_line_offsets[line]));
  return int16_t(count - skip + extra);
}

void toggle_line_highlight(int16_t length) {
  for (int16_t i = 0; i < length && i < block_line_buffer_size; ++i) {
    uint8_t& c = block_line_buffer[i];
    c = uint8_t(c < 96 ? c + 96 : c - 96);
  }
}

void reset_block_store_words() {
  step_error = 0;
  for (auto& u : undo_ring) u = {};
  undo_index = 0;
  // refused_edit_writes keeps its count over restarts: it counts every write
  // the editor refused since the program started, which the key scripts check.
}
