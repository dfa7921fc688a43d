// The editor's background passes (CNC thread): REPLACE ALL, renumbering and
// the removal of line numbers run as the edit prompt handler, one time slice
// per main-loop pass, so that a long program does not stop the control. A
// copying pass works in place: a gap opened ahead of the work takes up the
// growth, blocks are copied down into it, and what is left of the gap is
// closed at the end or on abort, so memory is consistent after every slice
// and no second copy of the program is needed. Also the sign reversal.
#include <cstring>

#include "emulator/tick_count.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/units.h"
#include "program/block_store.h"
#include "program/editor_commands.h"
#include "program/editor_menus.h"
#include "program/editor_search.h"
#include "program/edit_pages.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

pass_fn pass_step;
pass_fn pass_finish;
pass_match_fn pass_match;
int32_t pass_deadline;
int32_t pass_read_pos, pass_end;
int32_t pass_range_start, pass_range_end;
int32_t pass_write_pos;
int32_t pass_growth;
int32_t pass_edit_shift;
int32_t pass_edit_position;
int32_t pass_counter;
int32_t reference_table[reference_table_size];
int16_t reference_count;
int16_t reference_index;
int32_t renumber_start, renumber_end;
int32_t renumber_increment;

namespace {

constexpr uint8_t CODE_GOTO = '.';
constexpr uint8_t MARK_GOTO = 'G';
constexpr uint8_t MARK_P = 'M';
constexpr uint8_t CODE_M_BYTE = 'M' + 64;
constexpr uint8_t CODE_N_BYTE = 'N' + 64;
constexpr uint8_t CODE_N_INT = 'N' + 96;
constexpr uint8_t CODE_P_BYTE = 'P' + 64;
constexpr uint8_t CODE_P_INT = 'P' + 96;

// The pattern and replacement of REPLACE ALL as tokenised items.
uint8_t pass_pattern[block_line_buffer_size];
int16_t pass_pattern_length;
uint8_t pass_replacement[block_line_buffer_size];
int16_t pass_replacement_length;
int16_t pass_replacement_letter;  // letter number (1..26) of a letter-for-letter replacement
int32_t pass_first_match;          // offset of the first match of the counting pass; -1 none
int32_t pass_credit;               // bytes freed by shrinking matches not yet used up
int32_t pass_scan_pos;             // in the block at pass_read_pos, items before it are done
int16_t pass_count_column;         // column of the replacement counter
// One block in the making: a block, the largest replacement and the rest of
// the block it lands in.
constexpr int32_t scratch_size = 2 * block_length_limit + block_line_buffer_size + 16;
uint8_t scratch[scratch_size];
uint8_t framed[scratch_size + block_line_buffer_size];

uint8_t* mem() { return program_memory; }
int32_t tail_begin() { return program_offsets[tail_program]; }

int16_t say(int16_t message) {
  show_message(get_message_text(message), 0);
  return message;
}

bool out_of_time() { return tick_count.load(std::memory_order_relaxed) > pass_deadline; }

bool selection_in_tail() {
  return block_selection.begin < block_selection.end && block_selection.begin >= tail_begin();
}

// Offset of the tail program's 0 terminator.
int32_t tail_terminator() {
  int32_t at = tail_begin();
  while (mem()[at] == '@' && mem()[at + 1] >= 4) at += mem()[at + 1];
  return at;
}

void print_bottom(const char* text, int16_t column) {
  goto_text_cell(int16_t(text_column + column), int16_t(last_text_row - 1));
  put_text(text);
}

void begin_pass(pass_fn step, pass_fn finish) {
  pass_step = step;
  pass_finish = finish;
  set_edit_prompt_handler(run_edit_pass);
  edit_prompt_idle_calls = -1;
}

// Copies the block at r (length bytes) down to w.
void copy_down(int32_t r, int32_t w, int32_t length) {
  if (r != w) std::memmove(mem() + w, mem() + r, size_t(length));
}

// --- references ---

bool is_mark(uint8_t code) { return code == MARK_GOTO || code == MARK_P; }

// Line number a reference or N word at pos stands for.
int32_t item_key(int32_t pos) {
  const uint8_t code = mem()[pos];
  if (code == CODE_P_BYTE || code == CODE_N_BYTE) return short_value_key(mem()[pos + 1]);
  return get_item_value24(mem(), pos + 1);
}

// What a block holds for the line-number passes.
struct block_facts {
  int32_t goto_pos = -1;   // first GOTO item (plain or marked)
  int32_t p_pos = -1;      // P word (one-byte or integer, plain or marked)
  int32_t n_pos = -1;      // N word
  int16_t n_size = 0;      // 2 one-byte, 4 integer
  bool m97 = false;        // M97 or M99 block
  int32_t mark_pos = -1;   // first marked reference
};

// False when the block cannot be walked.
bool read_block(int32_t at, block_facts* f) {
  const uint8_t* m = mem();
  int32_t p = at + 2;
  const int32_t end = at + m[at + 1];
  while (p < end && m[p] != ';') {
    const uint8_t code = m[p];
    if (code == CODE_GOTO || code == MARK_GOTO) {
      if (f->goto_pos < 0) f->goto_pos = p;
    } else if (code == CODE_M_BYTE && (m[p + 1] == 97 || m[p + 1] == 99)) {
      f->m97 = true;
    } else if (code == CODE_N_BYTE || code == CODE_N_INT) {
      if (f->n_pos < 0) {
        f->n_pos = p;
        f->n_size = code == CODE_N_BYTE ? 2 : 4;
      }
    } else if (code == CODE_P_BYTE || code == CODE_P_INT || code == MARK_P) {
      if (f->p_pos < 0) f->p_pos = p;
    }
    if (is_mark(code) && f->mark_pos < 0) f->mark_pos = p;
    const int32_t next = next_item(m, p);
    if (next <= p) return false;
    p = next;
  }
  return p < end;
}

// The reference of a block a lookup looks at: its first marked item, or the
// one-byte P of an M97/M99 block (which is never marked).
int32_t lookup_reference(int32_t at) {
  block_facts f;
  if (!read_block(at, &f)) return -1;
  if (f.mark_pos >= 0) return f.mark_pos;
  if (f.m97 && f.p_pos >= 0 && mem()[f.p_pos] == CODE_P_BYTE) return f.p_pos;
  return -1;
}

// The block after the one at at, stepping over the gap of a copying pass.
int32_t range_next_block(int32_t at) {
  at += mem()[at + 1];
  if (pass_growth > 0 && at == pass_write_pos) at += pass_growth;
  return at;
}

bool walkable_block(int32_t at) { return mem()[at] == '@' && mem()[at + 1] >= 4; }

void unmark_at(int32_t pos) {
  uint8_t& code = mem()[pos];
  if (code == MARK_GOTO) code = CODE_GOTO;
  else if (code == MARK_P) code = CODE_P_INT;
}

void retarget_at(int32_t pos, int32_t number) {
  const uint8_t code = mem()[pos] == MARK_GOTO ? CODE_GOTO : CODE_P_INT;
  encode_address_word(code, number, mem() + pos);
}

// Table entries inside the block at r (length bytes) follow it to w; those
// behind `at` move by change more.
void move_block_references(int32_t r, int32_t length, int32_t w, int32_t at, int32_t change) {
  for (int16_t i = 0; i < reference_count; ++i) {
    int32_t& e = reference_table[i];
    if (e >= r && e < r + length) e = e - r + w + (e > at ? change : 0);
  }
}

// The lookup range's ends follow the block at r to w (its new length new_length).
void move_block_range(int32_t r, int32_t length, int32_t w, int32_t new_length) {
  if (pass_range_start >= r && pass_range_start < r + length) pass_range_start = w;
  if (pass_range_end > r && pass_range_end <= r + length) pass_range_end = w + new_length;
}

bool block_has_reference(int32_t at) {
  block_facts f;
  if (!read_block(at, &f)) return false;
  return f.mark_pos >= 0 || (f.p_pos >= 0 && mem()[f.p_pos] == CODE_P_BYTE);
}

}  // namespace

// --- the pass engine ---

int16_t run_edit_pass() {
  const int16_t key = get_pending_edit_key();
  if (key != 0) {
    if (pass_finish) pass_finish();
    say(MESSAGE_FUNCTION_ABORT);
    return key == KUNDO || key == KWRITE || key == KCANCEL ? -1 : 0;
  }
  pass_deadline = tick_count.load(std::memory_order_relaxed) + pass_slice_ticks;
  if (pass_step) pass_step();
  return 0;
}

void shift_pass_positions(int32_t from, int32_t by) {
  block_selection_rec& s = block_selection;
  if (selection_in_tail()) {
    if (s.begin > from) {
      s.begin += by;
      s.begin_rel += by;
    }
    if (s.end > from) {
      s.end += by;
      s.end_rel += by;
    }
  }
  if (pass_range_start >= from) pass_range_start += by;
  if (pass_range_end >= from) pass_range_end += by;
  for (int16_t i = 0; i < reference_count; ++i)
    if (reference_table[i] >= from) reference_table[i] += by;
}

void shift_pass_positions_in(int32_t lo, int32_t hi, int32_t by, int32_t key) {
  if (pass_range_start >= lo && pass_range_start < hi) pass_range_start += by;
  if (pass_range_end > lo && pass_range_end <= hi) pass_range_end += by;
  if (key == 0) return;
  for (int16_t i = 0; i < reference_count; ++i)
    if (reference_table[i] == key) {
      reference_table[i] += by;
      return;
    }
}

void shift_next_reference_in(int32_t lo, int32_t hi, int32_t by) {
  if (pass_range_start >= lo && pass_range_start < hi) pass_range_start += by;
  if (pass_range_end > lo && pass_range_end <= hi) pass_range_end += by;
  while (reference_index < reference_count && reference_table[reference_index] >= lo &&
         reference_table[reference_index] <= hi) {
    reference_table[reference_index] += by;
    ++reference_index;
  }
}

// --- REPLACE ALL ---

void show_replace_count() {
  ++pass_counter;
  char text[16];
  format_string(text, "%lu", pass_counter);
  print_bottom(text, pass_count_column);
}

int32_t find_block_start_of_item(int32_t pos) {
  const uint8_t* m = mem();
  if (m[pos] == 0 || m[pos] == '@') return pos;
  while (m[pos] != 0 && m[pos] != '@') {
    const int32_t next = next_item(m, pos);
    if (next <= pos) return -1;
    pos = next;
  }
  return pos - m[pos - 1];
}

namespace {

// The growth a match of length matched needs: shrinking matches first build
// up a credit that later growth uses up.
void count_growth(int32_t matched) {
  const int32_t change = pass_replacement_length - matched;
  if (change < 0) {
    pass_credit -= change;
  } else if (change <= pass_credit) {
    pass_credit -= change;
  } else {
    pass_growth += change - pass_credit;
    pass_credit = 0;
  }
}

void replace_pass();

void count_replace_growth() {
  const uint8_t* m = mem();
  if (pass_match != replace_letter_at) {
    int32_t pos = pass_read_pos;
    while (pos < pass_end && m[pos] != 0) {
      if (m[pos] == '@') {
        pos += 2;
        continue;
      }
      const int32_t matched = pass_match(pos);
      if (matched > 0) {
        if (pass_first_match < 0) pass_first_match = pos;
        count_growth(matched);
        pos += matched;
      } else {
        const int32_t next = next_item(m, pos);
        if (next <= pos) break;
        pos = next;
      }
      if (out_of_time()) {
        pass_read_pos = pos;
        return;
      }
    }
    pass_read_pos = pos;
  }
  say(MESSAGE_EMPTY);
  // The letter replacement changes words in place: it reads from the range
  // start to its end.
  const int32_t stop = pass_match == replace_letter_at ? pass_end : pass_read_pos;
  pass_range_end = stop;
  int32_t end = stop;
  while (m[end] != 0 && m[end] != '@') {
    const int32_t next = next_item(m, end);
    if (next <= end) break;
    end = next;
  }
  pass_end = end;
  const int32_t first = pass_match == replace_letter_at ? pass_range_start
                        : pass_first_match >= 0         ? pass_first_match
                                                        : end;
  pass_write_pos = find_block_start_of_item(first);
  if (pass_write_pos < 0) {
    say(MESSAGE_SYSTEM_ERROR);
    end_edit_pass();
    return;
  }
  pass_read_pos = pass_write_pos;
  if (pass_growth > 0) {
    if (memory_used_end + pass_growth >= program_memory_size) {
      pass_growth = 0;
      say(MESSAGE_MEMORY_FULL);
      end_edit_pass();
      return;
    }
    shift_memory_tail(pass_write_pos, pass_growth, false);
    shift_pass_positions(pass_write_pos, pass_growth);
    pass_read_pos += pass_growth;
    pass_end += pass_growth;
  }
  pass_counter = 0;
  pass_scan_pos = 0;
  pass_finish = close_gap_and_end_pass;
  pass_edit_position = edit_position + pass_growth;
  pass_count_column = int16_t(std::strlen(get_status_text(ST_REPLACING)) + 1);
  pass_step = replace_pass;
  replace_pass();
}

// Stops the replacement at the block at r with message: the replacements
// made so far stay, the cursor goes to the block.
void stop_replacing(int16_t message) {
  const int32_t block = pass_write_pos;
  say(message);
  close_gap_and_end_pass();
  place_cursor_at(block);
  draw_edit_lines(0);
  say(message);
}

// One block at pass_read_pos: copied down, or its first match replaced.
// False when the pass ended.
bool replace_in_block() {
  uint8_t* m = mem();
  const int32_t r = pass_read_pos;
  if (!walkable_block(r)) {
    stop_replacing(MESSAGE_SYSTEM_ERROR);
    return false;
  }
  const int32_t length = m[r + 1];
  int32_t p = pass_scan_pos > r + 2 ? pass_scan_pos : r + 2;
  int32_t matched = 0;
  for (;;) {
    matched = pass_match(p);
    if (matched > 0 || m[p] == ';') break;
    const int32_t next = next_item(m, p);
    if (next <= p || next >= r + length) {
      stop_replacing(MESSAGE_SYSTEM_ERROR);
      return false;
    }
    p = next;
  }
  if (matched <= 0) {
    copy_down(r, pass_write_pos, length);
    move_block_range(r, length, pass_write_pos, length);
    pass_read_pos += length;
    pass_write_pos += length;
    pass_scan_pos = 0;
    return true;
  }
  // The head, the replacement, then the rest of the block the match ends in.
  show_replace_count();
  const int32_t head = p - r;
  int32_t n = 0;
  std::memcpy(scratch, m + r, size_t(head));
  n += head;
  std::memcpy(scratch + n, pass_replacement, size_t(pass_replacement_length));
  n += pass_replacement_length;
  pass_read_pos = p + matched;  // where reframe_replaced_block takes the rest from
  // The size change stays local: search_backward keeps the direction FIND AGAIN uses.
  const int32_t change = pass_replacement_length - matched;
  if (p < pass_edit_position) pass_edit_shift += change;
  const int16_t result = reframe_replaced_block(scratch, &n);
  if (result != 0) {
    pass_read_pos = r;
    stop_replacing(result);
    return false;
  }
  // n framed bytes stand for the bytes r .. rest_end.
  const int32_t rest_end = pass_scan_pos;
  // The last framed block goes back in front of the rest's end, to be read
  // on from the rest; the blocks before it go to the write position.
  int32_t last = 0;
  for (int32_t at = 0; at < n; at += framed[at + 1]) last = at;
  const int32_t last_length = n - last;
  const int32_t back = rest_end - last_length;
  if (back < pass_write_pos + last) {
    // The counting pass left too small a gap; nothing has been written yet.
    pass_read_pos = r;
    stop_replacing(MESSAGE_SYSTEM_ERROR);
    return false;
  }
  move_block_range(r, rest_end - r, pass_write_pos, last);
  std::memcpy(m + pass_write_pos, framed, size_t(last));
  pass_write_pos += last;
  std::memcpy(m + back, framed + last, size_t(last_length));
  pass_read_pos = back;
  pass_growth = back - pass_write_pos;
  pass_scan_pos = p + matched;
  return true;
}

void replace_pass() {
  print_bottom(get_status_text(ST_REPLACING), 0);
  while (pass_read_pos < pass_end && mem()[pass_read_pos] != 0) {
    if (!replace_in_block()) return;
    if (out_of_time()) return;
  }
  close_gap_and_end_pass();
}

}  // namespace

int16_t reframe_replaced_block(uint8_t* buffer, int32_t* length) {
  const uint8_t* m = mem();
  int32_t n = *length;
  // The rest of the block from memory, up to and including its ';' item.
  int32_t q = pass_read_pos;
  while (m[q] != ';') {
    if (m[q] == 0) return MESSAGE_END_OF_PROG;
    if (m[q] == '@') {
      q += 2;
      continue;
    }
    const int32_t next = next_item(m, q);
    if (next <= q) return MESSAGE_SYSTEM_ERROR;
    q = next;
  }
  const int32_t rest = q + 2 - pass_read_pos;
  if (n + rest > scratch_size) return MESSAGE_BLOCK_TOO_LONG;
  std::memcpy(buffer + n, m + pass_read_pos, size_t(rest));
  n += rest;
  pass_scan_pos = q + 2;
  // Split into blocks at every ';' item, each framed by its length bytes.
  int32_t out = 0, start = 0;
  bool open = false;
  int32_t i = 0;
  while (i < n) {
    const uint8_t code = buffer[i];
    if (code == '@') {
      i += 2;
      continue;
    }
    if (!open) {
      start = out;
      framed[out++] = '@';
      framed[out++] = 0;
      open = true;
    }
    if (code == ';') {
      framed[out++] = ';';
      framed[out++] = 0;
      const int32_t block = out - start;
      if (block > block_length_limit) return MESSAGE_BLOCK_TOO_LONG;
      framed[start + 1] = uint8_t(block);
      framed[out - 1] = uint8_t(block);
      open = false;
      i += 2;
      continue;
    }
    const int32_t next = next_item(buffer, i);
    if (next <= i || next > n) return MESSAGE_SYSTEM_ERROR;
    std::memcpy(framed + out, buffer + i, size_t(next - i));
    out += next - i;
    if (out - start > block_length_limit) return MESSAGE_BLOCK_TOO_LONG;
    i = next;
  }
  if (open) return MESSAGE_END_OF_PROG;
  *length = out;
  return 0;
}

void start_replace_all() {
  int32_t item, block;
  if (locate_cursor_item(cursor_line, cursor_word, &item, &block) < 1) return;
  if (block == tail_begin() && item == block + 2 && mem()[item] == 'O') {
    say(MESSAGE_GUARDED_CODE);
    return;
  }
  say(MESSAGE_PLEASE_WAIT);
  const bool one_letter = search_text_length == 1 && search_text[0] >= 'A' && search_text[0] <= 'Z';
  if (!one_letter) {
    std::memcpy(token_text_buffer, search_text, size_t(search_text_length));
    const int16_t n = tokenize_block_text(search_text_length);
    if (n < 1) {
      say(MESSAGE_BAD_CODE);
      return;
    }
    std::memcpy(pass_pattern, block_line_buffer, size_t(n));
    pass_pattern_length = n;
    pass_match = match_pattern_at;
  } else if (replace_text_length == 1 && replace_text[0] >= 'A' && replace_text[0] <= 'Z') {
    pass_match = replace_letter_at;
    pass_replacement_letter = int16_t(replace_text[0] & 0x1F);
  } else {
    pass_match = match_letter_at;
  }
  pass_replacement_length = 0;
  if (pass_match != replace_letter_at && replace_text_length > 0) {
    std::memcpy(token_text_buffer, replace_text, size_t(replace_text_length));
    const int16_t n = tokenize_block_text(replace_text_length);
    if (n < 1) {
      say(MESSAGE_BAD_CODE);
      return;
    }
    std::memcpy(pass_replacement, block_line_buffer, size_t(n));
    pass_replacement_length = n;
  }
  bool pattern_has_end = false;
  if (pass_match == match_pattern_at)
    for (int32_t i = 0; i < pass_pattern_length; i = next_item(pass_pattern, i)) {
      if (pass_pattern[i] == ';') {
        pattern_has_end = true;
        break;
      }
      if (next_item(pass_pattern, i) <= i) break;
    }
  if (search_backward < 0) {
    pass_read_pos = tail_begin();
    pass_end = item;
  } else {
    pass_read_pos = item;
    pass_end = memory_used_end - (pattern_has_end ? pass_pattern_length : 0);
  }
  pass_range_start = pass_read_pos;
  pass_range_end = pass_end;
  clear_undo_ring();
  reference_count = 0;
  reference_index = 0;
  pass_counter = 0;
  pass_growth = 0;
  pass_credit = 0;
  pass_first_match = -1;
  pass_write_pos = 0;
  pass_edit_shift = 0;
  pass_scan_pos = 0;
  begin_pass(count_replace_growth, end_edit_pass);
}

int32_t match_pattern_at(int32_t pos) {
  if (pos < pass_range_start || pos >= pass_range_end) return 0;
  return match_items_at(mem() + pos, pass_pattern, pass_pattern_length);
}

int32_t match_letter_at(int32_t pos) {
  if (pos < pass_range_start || pos >= pass_range_end) return 0;
  const uint8_t code = mem()[pos];
  if (code == 0 || code == '@' || token_display_char(code) != search_text[0]) return 0;
  const int32_t next = next_item(mem(), pos);
  return next > pos ? next - pos : 0;
}

// True when the word at pos may take letter (1..26): the new code keeps the
// item's class (O has only its plain form, only some letters have the long
// form) and the value fits the new letter.
bool letter_replaceable(int32_t pos, int16_t letter, uint8_t* new_code) {
  const uint8_t code = mem()[pos];
  const uint8_t coded = uint8_t((code & 0xE0) | (letter & 0x1F));
  if (letter_class_table[code] == 0 || letter_class_table[coded] != letter_class_table[code]) return false;
  if (code >= 193 && code <= 218) return false;  // macro variable references keep their letter
  int32_t value = get_item_value(mem() + pos, code);
  if (clamp_address_value(&value, coded) != 0) return false;
  *new_code = coded;
  return true;
}

int32_t replace_letter_at(int32_t pos) {
  if (match_letter_at(pos) == 0) return 0;
  uint8_t coded;
  if (letter_replaceable(pos, pass_replacement_letter, &coded)) {
    mem()[pos] = coded;
    show_replace_count();
  }
  return 0;
}

// --- pass ends ---

void end_edit_pass() {
  // No second end: the prompt handler's end below does not run it again.
  pass_step = nullptr;
  pass_finish = nullptr;
  edit_position += pass_edit_shift;
  pass_edit_shift = 0;
  keep_edit_position_in_program();
  draw_edit_lines(0);
  edit_prompt_idle_calls = 0;
  end_edit_prompt_handler();
  request_edit_redraw(1);
}

void finish_edit_pass() {
  // No second end: the prompt handler's end below does not run it again.
  pass_step = nullptr;
  pass_finish = nullptr;
  edit_position += pass_edit_shift;
  pass_edit_shift = 0;
  unmark_references();
  keep_edit_position_in_program();
  draw_edit_lines(0);
  edit_prompt_idle_calls = 0;
  end_edit_prompt_handler();
  request_edit_redraw(1);
  if (after_pass_hook) after_pass_hook();
}

namespace {
void close_gap() {
  const int32_t g = pass_growth;
  if (g == 0) return;
  pass_growth = 0;
  shift_memory_tail(pass_write_pos, -g, false);
  shift_pass_positions(pass_write_pos, -g);
}
}  // namespace

void close_gap_and_end_pass() {
  close_gap();
  end_edit_pass();
}

void close_gap_and_finish_pass() {
  close_gap();
  finish_edit_pass();
}

// --- sign reversal ---

void modify_command_range(int32_t tail_end, int32_t* begin, int32_t* end) {
  if (selection_in_tail()) {
    *begin = block_selection.begin;
    *end = block_selection.end;
  } else {
    *begin = tail_begin();
    *end = tail_end;
  }
}

void reverse_signs() {
  uint8_t* m = mem();
  int32_t at, end;
  modify_command_range(tail_terminator(), &at, &end);
  auto named = [](int16_t letter) {
    for (int16_t i = 0; i < input_line_length; ++i)
      if (input_line[i] == letter) return true;
    return false;
  };
  while (at < end && walkable_block(at)) {
    int32_t p = at + 2;
    while (m[p] != ';') {
      const uint8_t code = m[p];
      const int32_t next = next_item(m, p);
      if (next <= p) return;
      const int16_t letter = token_display_char(code);
      const uint8_t cls = letter_class_table[code];
      // The program number of the header is never negated.
      if ((code >= 193 && code <= 218) || code == 'O' || letter < 'A' || letter > 'Z' || !named(letter) || cls == 4 ||
          cls == 1 || cls == 64) {
        p = next;
        continue;
      }
      int32_t value = cls == 50 ? get_item_value32(m, p + 1) : get_item_value(m + p, code);
      if (value == 0) {
        p = next;
        continue;
      }
      uint8_t coded = code;
      if (cls == 2) {
        // A one-byte value takes two more bytes in the integer form.
        if (m[at + 1] + 2 > block_length_limit) {
          say(MESSAGE_BLOCK_TOO_LONG);
          place_cursor_at(at);
          return;
        }
        if (memory_used_end + 2 >= program_memory_size) {
          say(MESSAGE_MEMORY_FULL);
          return;
        }
        shift_memory_tail_fast(p + 2, 2);
        const uint8_t length = uint8_t(m[at + 1] + 2);
        m[at + 1] = length;
        m[at + length - 1] = length;
        if (edit_position > p) edit_position += 2;
        if (block_selection.end > p && selection_in_tail()) {
          block_selection.end += 2;
          block_selection.end_rel += 2;
        }
        end += 2;
      }
      // A one-byte word becomes the integer word of its letter: an integer
      // keeps its meaning (the letters that take no decimals stay valid).
      if (cls == 2) coded = uint8_t((code & 0x1F) | 0xA0);
      p += encode_address_word(coded, -value, m + p);
    }
    at += m[at + 1];
  }
}

// --- renumbering ---

int32_t short_value_key(int32_t v) { return v & 0xFF; }

void start_renumber(int16_t whole) {
  show_edit_prompt(0, nullptr);
  say(MESSAGE_PLEASE_WAIT);
  const int32_t begin = tail_begin();
  const int32_t terminator = tail_terminator();
  const bool marked = selection_in_tail();
  if (whole || !marked) {
    pass_range_start = begin;
    pass_range_end = terminator;
  } else {
    pass_range_start = block_selection.begin;
    pass_range_end = block_selection.end;
  }
  renumber_start = marked ? block_selection.begin : begin;
  renumber_end = marked ? block_selection.end : terminator;
  if (renumber_start == begin && walkable_block(begin)) renumber_start = begin + mem()[begin + 1];
  reference_count = 0;
  reference_index = 0;
  pass_edit_shift = 0;
  pass_growth = 0;
  pass_write_pos = 0;
  pass_read_pos = pass_range_start;
  pass_end = pass_range_end;
  pass_range_end = pass_range_start;  // follows the scan: what is marked so far
  clear_undo_ring();
  begin_pass(collect_references, finish_edit_pass);
}

namespace {

// Widens the one-byte P word at p of the block at at to the integer form;
// false after "MEMORY FULL".
bool widen_p_word(int32_t at, int32_t p) {
  uint8_t* m = mem();
  if (memory_used_end + 2 >= program_memory_size) {
    say(MESSAGE_MEMORY_FULL);
    return false;
  }
  const int32_t value = m[p + 1];
  shift_memory_tail_fast(p + 2, 2);
  if (edit_position > p) edit_position += 2;
  encode_address_word(CODE_P_INT, value, m + p);
  shift_pass_positions(p, 2);
  if (renumber_start >= p) renumber_start += 2;
  if (renumber_end >= p) renumber_end += 2;
  if (pass_end >= p) pass_end += 2;
  const uint8_t length = uint8_t(m[at + 1] + 2);
  m[at + 1] = length;
  m[at + length - 1] = length;
  return true;
}

// Notes the marked reference at pos in the table while it has room; the
// lookup range starts behind the blocks the table covers.
void table_reference(int32_t pos, int32_t next_block) {
  if (pos >= 0) {
    if (reference_count >= reference_table_size) return;
    reference_table[reference_count++] = pos;
  }
  if (pass_range_start == pass_read_pos) pass_range_start = next_block;
}

// Marks the GOTO or M97 P word of the block at at and notes it in the table,
// then moves the scan behind the block. A one-byte P word keeps its code
// (renumbering has widened every such word before it gets here).
void note_block_reference(int32_t at, const block_facts& f) {
  uint8_t* m = mem();
  int32_t marked = -1;
  if (f.goto_pos >= 0) {
    m[f.goto_pos] = MARK_GOTO;
    marked = f.goto_pos;
  } else if (f.m97 && f.p_pos >= 0) {
    if (m[f.p_pos] != CODE_P_BYTE) m[f.p_pos] = MARK_P;
    marked = f.p_pos;
  }
  const int32_t next = at + m[at + 1];
  table_reference(marked, next);
  pass_read_pos = next;
  pass_range_end = next;
}

// The block at at read for a pass; false after "SYSTEM ERROR", the pass
// ended by `end`.
bool read_pass_block(int32_t at, block_facts* f, pass_fn end) {
  if (read_block(at, f)) return true;
  say(MESSAGE_SYSTEM_ERROR);
  end();
  return false;
}

// The line number a pass is at, on the bottom row.
void show_pass_line_number(int32_t number) {
  char text[16];
  format_string(text, "N%.7lu", number);
  print_bottom(text, 0);
}

}  // namespace

void collect_references() {
  uint8_t* m = mem();
  while (pass_read_pos < pass_end && walkable_block(pass_read_pos)) {
    const int32_t at = pass_read_pos;
    if (at == renumber_start) reference_index = 1;
    if (at >= renumber_end) reference_index = 0;
    block_facts f;
    if (!read_pass_block(at, &f, finish_edit_pass)) return;
    const bool widen = f.m97 && f.p_pos >= 0 && m[f.p_pos] == CODE_P_BYTE;
    const int32_t n_growth = reference_index == 0 ? 0 : f.n_size == 0 ? 4 : f.n_size == 2 ? 2 : 0;
    // The block's new length is known before anything of it changes.
    if (m[at + 1] + (widen ? 2 : 0) + n_growth > block_length_limit) {
      pass_range_end = pass_read_pos;
      say(MESSAGE_BLOCK_TOO_LONG);
      place_cursor_at(at);
      finish_edit_pass();
      say(MESSAGE_BLOCK_TOO_LONG);
      return;
    }
    if (widen) {
      if (!widen_p_word(at, f.p_pos)) {
        pass_range_end = pass_read_pos;
        finish_edit_pass();
        return;
      }
      if (f.goto_pos > f.p_pos) f.goto_pos += 2;
    }
    pass_growth += n_growth;
    note_block_reference(at, f);
    if (out_of_time()) return;
  }
  // Every reference in the table: no lookup range is left.
  if (pass_range_start >= pass_range_end) pass_range_end = pass_range_start;
  if (memory_used_end + pass_growth >= program_memory_size) {
    pass_growth = 0;
    say(MESSAGE_MEMORY_FULL);
    finish_edit_pass();
    return;
  }
  say(MESSAGE_EMPTY);
  pass_write_pos = renumber_start;
  if (pass_growth > 0) {
    shift_memory_tail(renumber_start, pass_growth, false);
    shift_pass_positions(renumber_start, pass_growth);
  }
  pass_edit_position = edit_position + pass_growth;
  pass_read_pos = renumber_start + pass_growth;
  pass_end = renumber_end + pass_growth;
  pass_finish = close_gap_and_finish_pass;
  pass_step = renumber_pass;
  renumber_pass();
}

void renumber_pass() {
  uint8_t* m = mem();
  while (pass_read_pos < pass_end && walkable_block(pass_read_pos)) {
    if (pass_counter > largest_line_number || pass_counter < 0) {
      say(MESSAGE_INVALID_NUMBER);
      close_gap_and_finish_pass();
      say(MESSAGE_INVALID_NUMBER);
      return;
    }
    show_pass_line_number(pass_counter);
    const int32_t r = pass_read_pos;
    const int32_t w = pass_write_pos;
    const int32_t length = m[r + 1];
    block_facts f;
    if (!read_pass_block(r, &f, close_gap_and_finish_pass)) return;
    if (f.n_size) retarget_references(pass_counter, item_key(f.n_pos));
    const bool references = block_has_reference(r);
    int32_t new_length = length;
    if (f.n_size == 4) {
      copy_down(r, w, length);
      if (references) move_block_references(r, length, w, r + length, 0);
      move_block_range(r, length, w, length);
      encode_address_word(CODE_N_INT, pass_counter, m + w + (f.n_pos - r));
    } else if (f.n_size == 2) {
      if (pass_growth < 2) break;
      new_length = length + 2;
      const int32_t before = f.n_pos - r;
      copy_down(r, w, before);
      // The rest moves first when the N word would overwrite it.
      const int32_t rest = length - before - 2;
      std::memmove(m + w + before + 4, m + f.n_pos + 2, size_t(rest));
      encode_address_word(CODE_N_INT, pass_counter, m + w + before);
      if (references) move_block_references(r, length, w, f.n_pos, 2);
      move_block_range(r, length, w, new_length);
      pass_growth -= 2;
      if (r < pass_edit_position) pass_edit_shift += 2;
    } else {
      if (pass_growth < 4) break;
      new_length = length + 4;
      std::memmove(m + w + 6, m + r + 2, size_t(length - 2));
      m[w] = '@';
      encode_address_word(CODE_N_INT, pass_counter, m + w + 2);
      if (references) move_block_references(r, length, w, r + 1, 4);
      move_block_range(r, length, w, new_length);
      pass_growth -= 4;
      if (r < pass_edit_position) pass_edit_shift += 4;
    }
    m[w + 1] = uint8_t(new_length);
    m[w + new_length - 1] = uint8_t(new_length);
    pass_write_pos = w + new_length;
    pass_read_pos = r + length;
    pass_counter = pass_counter > INT32_MAX - renumber_increment ? INT32_MAX : pass_counter + renumber_increment;
    if (out_of_time()) return;
  }
  close_gap_and_finish_pass();
}

// --- references ---

int16_t find_next_code_word(int32_t* pos) {
  while (pass_range_start < pass_range_end && walkable_block(pass_range_start)) {
    block_facts f;
    const int32_t at = pass_range_start;
    pass_range_start = range_next_block(at);
    if (read_block(at, &f) && f.mark_pos >= 0) {
      *pos = f.mark_pos;
      return -1;
    }
  }
  pass_range_start = pass_range_end;
  return 0;
}

void retarget_references(int32_t new_number, int32_t old_number) {
  for (int16_t i = 0; i < reference_count; ++i) {
    while (reference_table[i] >= 0 && is_mark(mem()[reference_table[i]]) && item_key(reference_table[i]) == old_number) {
      retarget_at(reference_table[i], new_number);
      int32_t refill;
      reference_table[i] = find_next_code_word(&refill) ? refill : -1;
    }
  }
  while (reference_count > 0 && reference_table[reference_count - 1] < 0) --reference_count;
  for (int32_t at = pass_range_start; at < pass_range_end && walkable_block(at); at = range_next_block(at)) {
    block_facts f;
    if (read_block(at, &f) && f.mark_pos >= 0 && item_key(f.mark_pos) == old_number)
      retarget_at(f.mark_pos, new_number);
  }
}

int16_t is_referenced_number(int32_t n) {
  for (int16_t i = 0; i < reference_count; ++i)
    if (reference_table[i] >= 0 && item_key(reference_table[i]) == n) return -1;
  for (int32_t at = pass_range_start; at < pass_range_end && walkable_block(at); at = range_next_block(at)) {
    const int32_t ref = lookup_reference(at);
    if (ref >= 0 && item_key(ref) == n) return -1;
  }
  return 0;
}

void unmark_references() {
  for (int16_t i = 0; i < reference_count; ++i)
    if (reference_table[i] >= 0) unmark_at(reference_table[i]);
  for (int32_t at = pass_range_start; at < pass_range_end && walkable_block(at); at = range_next_block(at)) {
    block_facts f;
    if (read_block(at, &f) && f.mark_pos >= 0) unmark_at(f.mark_pos);
  }
  reference_count = 0;
  pass_range_end = pass_range_start;
}

// --- removal of line numbers ---

void collect_references_for_removal() {
  while (pass_read_pos < pass_end && walkable_block(pass_read_pos)) {
    const int32_t at = pass_read_pos;
    block_facts f;
    if (!read_block(at, &f)) {
      pass_range_end = pass_read_pos;
      say(MESSAGE_SYSTEM_ERROR);
      finish_edit_pass();
      return;
    }
    note_block_reference(at, f);
    if (out_of_time()) return;
  }
  if (pass_range_start >= pass_range_end) pass_range_end = pass_range_start;
  reference_index = 0;
  int32_t start, end;
  modify_command_range(memory_used_end, &start, &end);
  // Marked blocks: the references in front of them stay as they are.
  if (selection_in_tail())
    while (reference_index < reference_count && reference_table[reference_index] < start) ++reference_index;
  pass_growth = 0;
  pass_write_pos = start;
  pass_read_pos = start;
  pass_end = end;
  pass_finish = close_gap_and_finish_pass;
  pass_step = remove_line_numbers_pass;
  remove_line_numbers_pass();
}

void remove_line_numbers_pass() {
  uint8_t* m = mem();
  while (pass_read_pos < pass_end && walkable_block(pass_read_pos)) {
    const int32_t r = pass_read_pos;
    const int32_t w = pass_write_pos;
    const int32_t length = m[r + 1];
    block_facts f;
    if (!read_pass_block(r, &f, close_gap_and_finish_pass)) return;
    int32_t removed = 0;
    if (f.n_size) {
      const int32_t number = item_key(f.n_pos);
      show_pass_line_number(number);
      if (!is_referenced_number(number)) removed = f.n_size;
    }
    const int32_t new_length = length - removed;
    if (removed) {
      const int32_t before = f.n_pos - r;
      copy_down(r, w, before);
      std::memmove(m + w + before, m + f.n_pos + removed, size_t(length - before - removed));
      m[w + 1] = uint8_t(new_length);
      m[w + new_length - 1] = uint8_t(new_length);
      if (r < edit_position) pass_edit_shift -= removed;
    } else {
      copy_down(r, w, length);
    }
    // The block's kept positions follow it.
    const int32_t at = removed ? f.n_pos : r + length;
    if (pass_range_start >= r && pass_range_start < r + length) pass_range_start = w;
    if (pass_range_end > r && pass_range_end <= r + length) pass_range_end = w + new_length;
    while (reference_index < reference_count && reference_table[reference_index] >= r &&
           reference_table[reference_index] < r + length) {
      int32_t& e = reference_table[reference_index];
      e = e - r + w - (e > at ? removed : 0);
      ++reference_index;
    }
    pass_growth += removed;
    pass_write_pos = w + new_length;
    pass_read_pos = r + length;
    if (out_of_time()) return;
  }
  close_gap_and_finish_pass();
}

void reset_editor_pass_words() {
  pass_step = nullptr;
  pass_finish = nullptr;
  pass_match = nullptr;
  pass_deadline = 0;
  pass_read_pos = pass_end = 0;
  pass_range_start = pass_range_end = 0;
  pass_write_pos = 0;
  pass_growth = 0;
  pass_edit_shift = 0;
  pass_edit_position = 0;
  pass_counter = 0;
  std::memset(reference_table, 0, sizeof reference_table);
  reference_count = 0;
  reference_index = 0;
  renumber_start = renumber_end = 0;
  renumber_increment = 0;
  std::memset(pass_pattern, 0, sizeof pass_pattern);
  pass_pattern_length = 0;
  std::memset(pass_replacement, 0, sizeof pass_replacement);
  pass_replacement_length = 0;
  pass_replacement_letter = 0;
  pass_first_match = -1;
  pass_credit = 0;
  pass_scan_pos = 0;
  pass_count_column = 0;
  // scratch, framed: working buffers, filled before every use.
}
