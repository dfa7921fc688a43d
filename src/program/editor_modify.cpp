// The commands of the editor's SEARCH and MODIFY menus (CNC thread): FIND
// TEXT, FIND AGAIN, FIND AND REPLACE TEXT, REMOVE ALL LINE NUMBERS, RENUMBER
// ALL LINES, RENUMBER BY TOOL, REVERSE + & - SIGNS and REVERSE X & Y, each a
// chain of prompts on the edit pane's prompt row; the replacement at the
// cursor, and the hooks the renumber passes run when they end or when a
// renumber prompt is abandoned.
#include <cstring>

#include "config.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/units.h"
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/editor_commands.h"
#include "program/editor_menus.h"
#include "program/editor_search.h"
#include "program/edit_pages.h"
#include "program/program_list.h"
#include "program/program_memory.h"
#include "program/program_view.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

// Runs each editing command as a chain of short steps: a step shows a prompt, installs the handler
// for the next key and returns, so whatever a later step needs waits in the variables here. Texts
// travel through the shared input line, which is copied before it is cleared for the next
// question. Longer work goes to edit passes driven through the same handler slot. RENUMBER BY TOOL
// loops over its ranges by reusing RENUMBER ALL LINES, with one hook bringing it back after a
// range and another ending it when a prompt is abandoned.
char search_text[search_text_size];
// Zero means there is no pattern: find_again_command then returns without searching.
int16_t search_text_length;
// Zero is a valid answer: replace_at_cursor then deletes the matched words and puts nothing in
// their place.
int16_t replace_text_length;
int16_t pattern_word_count;
// renumber_tool_range sets this and edit_cancel_handler before the prompts of each range. A plain
// RENUMBER ALL LINES finds both null and so returns to no tool sequence.
pass_fn after_pass_hook;
pass_fn edit_cancel_handler;

namespace {

constexpr int16_t DEFAULT_START = 0;      // prompt_defaults entry of the start number
constexpr int16_t DEFAULT_INCREMENT = 1;  // ... of the increment
constexpr int16_t SEARCH_ITEM_FIND_AGAIN = 1;
constexpr int32_t typed_number_limit = 99999999;  // a typed number is read up to this

void say(int16_t message) { show_message(get_message_text(message), 0); }
bool printable(int16_t key) { return key >= 32 && key <= 126; }
int32_t tail_begin() { return program_offsets[tail_program]; }

void prompt(int16_t text) { show_edit_prompt(1, get_input_prompt_text(text)); }

// Copies at most size - 1 characters and ends them with a zero; the stored length is that of the
// cut text. With size 20, an entry of 25 characters is kept as its first 19.
void keep_input(char* out, int16_t size, int16_t* length) {
  int16_t n = input_line_length < size - 1 ? input_line_length : int16_t(size - 1);
  std::memcpy(out, input_line, size_t(n));
  out[n] = 0;
  *length = n;
}

// Copies exactly length characters and writes no terminator of its own, so input_line_length is
// what ends the text. The caller's length must fit the input line.
void put_into_input_line(const char* text, int16_t length) {
  clear_input_line();
  std::memcpy(input_line, text, size_t(length));
  input_line_length = length;
}

// The decimal digits of the input line, read without overflow: past the
// limit the value stays above every valid line number.
int32_t input_line_decimal() {
  int32_t value = 0;
  for (int16_t i = 0; i < input_line_length; ++i) {
    const char c = input_line[i];
    // Reading ends at the first character that is no digit, so an empty line, or one starting with
    // a letter, gives 0.
    if (c < '0' || c > '9') break;
    // The test comes before the multiplication, so the product cannot overflow. For "123456789"
    // the value is 12345678 after eight digits; that is above 9999999, so the ninth digit makes it
    // 100000000, where it stays however many follow.
    value = value > typed_number_limit / 10 ? typed_number_limit + 1 : value * 10 + (c - '0');
    if (value > typed_number_limit) value = typed_number_limit + 1;
  }
  return value;
}

// Counts what follows the leading zeros: "0012" gives 2 and "000" gives 0. The number prompts use
// it to limit significant digits without counting zeros typed in front.
int16_t digits_after_leading_zeros() {
  int16_t i = 0;
  while (i < input_line_length && input_line[i] == '0') ++i;
  return int16_t(input_line_length - i);
}

// An empty selection, with begin equal to end, does not count, nor does one that starts before the
// tail program.
bool selection_in_tail() {
  return block_selection.begin < block_selection.end && block_selection.begin >= tail_begin();
}

// --- FIND TEXT ---

void start_find(int16_t) {
  // The direction argument is not used: find_again_command reads search_backward and the kept
  // search text.
  end_edit_prompt(0);
  find_again_command();
}

// A handler takes no arguments, so each prompt has a small function like this one that ties its
// key filter to the step to run.
int16_t on_find_direction_key() { return filter_find_direction(start_find); }

void take_find_text() {
  // WRITE on an empty line gives the command up. The old pattern was already dropped when the
  // command began, so FIND AGAIN has nothing to repeat afterwards.
  if (input_line_length == 0) {
    end_edit_prompt(0);
    return;
  }
  keep_input(search_text, search_text_size, &search_text_length);
  prompt(INPUT_PROMPT_DIRECTION);
  clear_input_line();
  set_edit_prompt_handler(on_find_direction_key);
}

int16_t on_find_text_key() { return on_write_key(take_find_text); }

// --- FIND AND REPLACE TEXT ---

int16_t on_replace_answer_key();

// Searches with find; on a hit asks REPLACE; 0 when nothing was found.
int16_t search_and_ask_replace(int16_t (*find)(int16_t direction)) {
  // The search takes its pattern from the input line, which the prompts have emptied in the
  // meantime, so the kept text is put back before every search.
  put_into_input_line(search_text, search_text_length);
  if (find(search_backward) < 0) {
    clear_input_line();
    return 0;
  }
  // The handler is installed again after each hit, which keeps the dialogue going from one match
  // to the next.
  prompt(INPUT_PROMPT_REPLACE);
  set_edit_prompt_handler(on_replace_answer_key);
  return -1;
}

void start_replace(int16_t) {
  // The first search uses find_replace_target, which also accepts a match already under the
  // cursor; the searches after an answer do not. Kind 3 drops the prompt without redrawing its
  // row.
  if (search_and_ask_replace(find_replace_target) == 0) end_edit_prompt(3);
}

int16_t on_replace_direction_key() { return filter_find_direction(start_replace); }

void take_replacement_text() {
  // An empty entry is accepted here, unlike at the search text prompt, because it asks for the
  // matches to be deleted.
  keep_input(replace_text, replace_text_size, &replace_text_length);
  prompt(INPUT_PROMPT_DIRECTION);
  clear_input_line();
  set_edit_prompt_handler(on_replace_direction_key);
}

int16_t on_replacement_text_key() { return on_write_key(take_replacement_text); }

void take_replace_text() {
  if (input_line_length == 0) {
    end_edit_prompt(0);
    return;
  }
  // The count is needed later to compare the words at the cursor and to delete the right number of
  // them. A text that yields no items is refused before any further question.
  pattern_word_count = count_pattern_items(input_line, input_line_length);
  if (pattern_word_count == 0) {
    end_edit_prompt(0);
    say(MESSAGE_BAD_CODE);
    return;
  }
  keep_input(search_text, search_text_size, &search_text_length);
  prompt(INPUT_PROMPT_REPLACEMENT);
  clear_input_line();
  set_edit_prompt_handler(on_replacement_text_key);
}

int16_t on_replace_text_key() { return on_write_key(take_replace_text); }

int16_t on_replace_answer_key() {
  const int16_t key = get_pending_edit_key();
  // While the question stands, these keys are swallowed so that the cursor stays on the found
  // word. With the help window shown they are passed on by returning 0.
  if (key >= KLEFT && key <= KPDOWN) return editor_help_shown() ? 0 : 1;
  // The editing keys are swallowed even with the help window shown, so the match cannot change
  // before it is answered.
  if (key == KINSERT || key == KALTER || key == KDELETE) return 1;
  return on_yanc_key(answer_replace);
}

bool one_letter(const char* text, int16_t length) { return length == 1 && text[0] >= 'A' && text[0] <= 'Z'; }

// --- RENUMBER ALL LINES ---

void abandon_renumber() {
  end_edit_prompt(0);
  clear_input_line();
  // During RENUMBER BY TOOL this runs end_renumber_by_tool, so giving up the prompts of one range
  // ends the whole command and restores the selection. Otherwise the hook is null and nothing more
  // happens.
  call_edit_cancel_handler();
}

void answer_resolve_references(int16_t key) { start_renumber(key == 'Y' ? 1 : 0); }

int16_t on_resolve_references_key() { return on_yes_no_key(answer_resolve_references); }

int16_t on_renumber_increment_key() {
  const int16_t key = get_pending_edit_key();
  if (key == KWRITE && input_line_length > 0) {
    // The number and its text for the next offer are both taken from the input line, so they must
    // be read before it is cleared.
    renumber_increment = input_line_decimal();
    // The increment is offered again next time, cut to what the entry holds.
    const size_t n = size_t(input_line_length) < prompt_default_size - 1 ? size_t(input_line_length)
                                                                          : size_t(prompt_default_size - 1);
    std::memcpy(prompt_defaults[DEFAULT_INCREMENT], input_line, n);
    prompt_defaults[DEFAULT_INCREMENT][n] = 0;
    clear_input_line();
    // Only a selected range can have references from outside it, so the question is skipped
    // otherwise and start_renumber gets -1 in place of 1 for Y or 0 for N. The ranges of RENUMBER
    // BY TOOL are selections too, so they bring the question up.
    if (selection_in_tail()) {
      prompt(INPUT_PROMPT_RESOLVE);
      set_edit_prompt_handler(on_resolve_references_key);
    } else {
      start_renumber(-1);
    }
    return -1;
  }
  // A WRITE that gets this far had an empty line, and counts as giving up.
  if (key == KWRITE || key == KUNDO) {
    abandon_renumber();
    return -1;
  }
  // Returning 1 swallows the digit. With "0123" in the line the count is 3 and one more digit
  // passes; with "1234" it is 4 and the next is refused, so the increment has at most four
  // significant digits.
  if (key >= '0' && key <= '9') return digits_after_leading_zeros() > 3 ? 1 : 0;
  return printable(key) ? 1 : 0;
}

int16_t on_renumber_start_key() {
  const int16_t key = get_pending_edit_key();
  if (key == KWRITE && input_line_length > 0) {
    // The start number waits in pass_counter while the increment is asked. It must be read first,
    // since loading the default increment replaces the input line.
    pass_counter = input_line_decimal();
    prompt(INPUT_PROMPT_INCREMENT);
    load_prompt_default(DEFAULT_INCREMENT);
    set_edit_prompt_handler(on_renumber_increment_key);
    return -1;
  }
  if (key == KWRITE || key == KUNDO) {
    abandon_renumber();
    return -1;
  }
  // The same limit as for the increment, but with seven significant digits: a digit passes while
  // the count is 6 or less.
  if (key >= '0' && key <= '9') return digits_after_leading_zeros() > 6 ? 1 : 0;
  return printable(key) ? 1 : 0;
}

// --- RENUMBER BY TOOL ---

block_selection_rec tool_kept_selection;  // the marks before the command, restored at its end
int32_t tool_range_end;                   // end of the whole range
int16_t tool_all;                         // -1 after the answer A
int16_t tool_last_range;                  // -1 while the last range is handled
int32_t tool_kept_end;                    // end of the current range before its renumbering

void find_next_tool_range();

// The common way out of RENUMBER BY TOOL, for the last range as well as for UNDO and the answer C.
// Both hooks are cleared so that a later RENUMBER ALL LINES does not come back into the tool
// sequence.
void end_renumber_by_tool() {
  end_edit_prompt(0);
  clear_input_line();
  clear_edit_cancel_handler();
  after_pass_hook = nullptr;
  block_selection = tool_kept_selection;
  request_edit_redraw(1);
}

void next_tool_range() {
  if (tool_last_range) end_renumber_by_tool();
  else find_next_tool_range();
}

void after_tool_renumber() {
  // The hook is cleared first because next_tool_range may start another range at once and install
  // it again; clearing it afterwards would break the chain.
  after_pass_hook = nullptr;
  // Renumbering can change the size of the text, which moves all that follows. If the range ended
  // at 500 and now ends at 512, d is 12 and a whole range ending at 900 now ends at 912.
  const int32_t d = block_selection.end - tool_kept_end;
  tool_range_end += d;
  tool_kept_end += d;
  next_tool_range();
}

// Starts one range and returns while its prompts are still waiting. The hooks must be in place
// before that, as they are the only way back into the sequence.
void renumber_tool_range() {
  after_pass_hook = after_tool_renumber;
  edit_cancel_handler = end_renumber_by_tool;
  tool_kept_end = block_selection.end;
  renumber_all_lines_command();
}

void answer_renumber_tool() {
  switch (get_pending_edit_key()) {
    case 'A':
      end_edit_prompt(0);
      // Later ranges skip the RENUMBER question, but each still asks for its own start number and
      // increment.
      tool_all = -1;
      renumber_tool_range();
      break;
    case 'Y': renumber_tool_range(); break;
    case 'N': next_tool_range(); break;
    case 'C': end_renumber_by_tool(); break;
    default: break;
  }
}

int16_t on_renumber_tool_key() {
  // UNDO is caught before the shared filter, which would only close the prompt and leave the
  // selection on the current tool range.
  if (get_pending_edit_key() == KUNDO) {
    end_renumber_by_tool();
    return -1;
  }
  return on_yanc_key(answer_renumber_tool);
}

void show_from_block(int32_t block) {
  edit_position = block;
  screen_line_offsets[0] = block;
  cursor_line = 0;
  draw_edit_lines(0);
}

// The start of the block holding the cursor word.
int32_t cursor_block() {
  int32_t item, block;
  if (locate_cursor_item(cursor_line, cursor_word, &item, &block) < 1) return -1;
  return block;
}

// Searches forward for the next T word; the start of its block, or -1.
int32_t next_tool_block() {
  search_position = -1;
  put_into_input_line("T", 1);
  if (search_input_silently(1) < 0) {
    clear_input_line();
    return -1;
  }
  // The search reports its hit by moving the cursor, so the block is read back from the cursor
  // position.
  return cursor_block();
}

void find_next_tool_range() {
  block_selection_rec& s = block_selection;
  // A usable end means a range was handled before. That end is where the next T word's block
  // starts, so the new range begins there without a search; only the first range has to look for
  // its T word.
  if (s.end != no_selection_mark && s.end > 0) {
    s.begin = s.end;
    s.begin_rel = s.begin - tail_begin();
    show_from_block(step_block(s.begin, 1));
    cursor_word = 0;
  } else {
    cursor_word = 0;
    const int32_t found = next_tool_block();
    if (found < 0) {
      end_renumber_by_tool();
      return;
    }
    s.begin = found;
    s.begin_rel = found - tail_begin();
  }
  if (s.begin > tool_range_end) {
    end_renumber_by_tool();
    return;
  }
  // The range runs to the block before the next T word.
  // The next search starts behind the block's last word.
  show_from_block(s.begin);
  cursor_word = int16_t(count_block_items(s.begin) - 1);
  const int32_t next = next_tool_block();
  // A hit at or before the range's own start is not a following tool, so the range then runs to
  // the end of the whole range.
  s.end = next < 0 || next <= s.begin ? tool_range_end : next;
  // With a whole range ending at 900, a next T block at 500 ends this range at 500 and leaves more
  // to do. One at 950 is cut back to 900 and marks this range as the last.
  if (s.end >= tool_range_end) {
    s.end = tool_range_end;
    tool_last_range = -1;
  }
  // The selection holds its marks both as memory offsets and relative to the tail program's start,
  // so each change of one has to be followed by the other.
  s.end_rel = s.end - tail_begin();
  s.number = program_numbers[tail_program];
  show_from_block(step_block(s.begin, 1));
  // The start number offered: 100 times the tool number.
  block_to_text(s.begin, scratch_line_2, 0);
  const char* text = reinterpret_cast<const char*>(block_line_buffer);
  const char* t = std::strchr(text, 'T');
  // Cleared first so that the previous tool's number is not offered when T is missing or is
  // followed by anything but 1 to 9.
  clear_prompt_default(DEFAULT_START);
  if (t && t[1] >= '1' && t[1] <= '9') {
    int32_t tool = 0;
    // T12 gives 12 and an offer of 1200. Reading stops once the number has six digits, so the
    // largest offer is 99999900, which still fits typed_number_limit.
    for (const char* c = t + 1; *c >= '0' && *c <= '9' && tool < 100000; ++c) tool = tool * 10 + (*c - '0');
    format_string_n(prompt_defaults[DEFAULT_START], prompt_default_size, "%ld", tool * 100);
  }
  clear_input_line();
  if (tool_all) {
    renumber_tool_range();
  } else {
    prompt(INPUT_PROMPT_RENUMBER_TOOL);
    set_edit_prompt_handler(on_renumber_tool_key);
    edit_prompt_idle_calls = -1;
  }
}

// --- REVERSE + & - SIGNS ---

int16_t on_reverse_letters_key() {
  const int16_t key = get_pending_edit_key();
  if (key == KWRITE && input_line_length > 0) {
    end_edit_prompt(0);
    reverse_signs();
    // The letters reach reverse_signs through the input line, so it is emptied only afterwards.
    clear_input_line();
    draw_edit_lines(0);
    return -1;
  }
  if (key == KWRITE || key == KUNDO) {
    end_edit_prompt(0);
    clear_input_line();
    return -1;
  }
  return printable(key) ? 1 : 0;
}

}  // namespace

// --- the menu commands ---

void find_text_command() {
  search_backward = 1;
  search_text_length = 0;
  prompt(INPUT_PROMPT_SEARCH_FOR);
  clear_input_line();
  set_edit_prompt_handler(on_find_text_key);
}

void find_again_command() {
  if (search_text_length == 0) return;
  put_into_input_line(search_text, search_text_length);
  if (search_input_text(search_backward) < 0) clear_input_line();
  else editor_menus[MENU_SEARCH].remembered = SEARCH_ITEM_FIND_AGAIN;
  request_edit_redraw(1);
}

void find_and_replace_command() {
  // The lock is tested before the first prompt, as in the other commands here that change the
  // program; the plain searches only move the cursor and run without the test.
  if (memory_locked()) {
    say(MESSAGE_MEMORY_LOCKED);
    return;
  }
  search_backward = 1;
  search_text_length = 0;
  prompt(INPUT_PROMPT_SEARCH_FOR);
  clear_input_line();
  set_edit_prompt_handler(on_replace_text_key);
}

void remove_line_numbers_command() {
  if (memory_locked()) {
    say(MESSAGE_MEMORY_LOCKED);
    return;
  }
  reference_count = 0;
  pass_edit_shift = 0;
  show_edit_prompt(0, nullptr);
  pass_range_start = pass_read_pos = tail_begin();
  pass_end = memory_used_end;
  pass_range_end = pass_range_start;  // follows the scan: what is marked so far
  pass_growth = 0;
  clear_undo_ring();
  pass_step = collect_references_for_removal;
  pass_finish = finish_edit_pass;
  // Nothing is removed yet when this function returns. The pass runs as the prompt handler, and
  // the idle calls set next let it advance without a key being pressed.
  set_edit_prompt_handler(run_edit_pass);
  edit_prompt_idle_calls = -1;
}

// Serves both as a menu command and as the step for one tool range. The start number offered is
// whatever prompt_defaults holds, which the tool sequence fills in beforehand.
void renumber_all_lines_command() {
  if (memory_locked()) {
    say(MESSAGE_MEMORY_LOCKED);
    return;
  }
  prompt(INPUT_PROMPT_START_NUMBER);
  load_prompt_default(DEFAULT_START);
  set_edit_prompt_handler(on_renumber_start_key);
}

void renumber_by_tool_command() {
  if (memory_locked()) {
    say(MESSAGE_MEMORY_LOCKED);
    return;
  }
  block_selection_rec& s = block_selection;
  // Saved before anything below touches the selection, because the command uses block_selection
  // itself to mark each range.
  tool_kept_selection = s;
  if (!selection_in_tail()) {
    const int32_t block = cursor_block();
    // Without a selection the work starts at the cursor's block, or at the start of the tail
    // program when the cursor is on no item.
    s.begin = block >= 0 ? block : tail_begin();
    s.begin_rel = s.begin - tail_begin();
    s.end = s.end_rel = no_selection_mark;
  }
  s.number = program_numbers[tail_program];
  if (s.end != no_selection_mark) {
    tool_range_end = s.end;
  } else {
    // The tail program's end: just past its last block.
    int32_t at = tail_begin();
    while (program_memory[at] == '@' && program_memory[at + 1] >= 4) at += program_memory[at + 1];
    // The walk adds up block lengths until no block head follows: blocks of 12 and 20 bytes from
    // offset 1000 leave 1032.
    tool_range_end = at;
  }
  // The end was saved in tool_range_end above. The mark now tells find_next_tool_range that no
  // range has been handled yet.
  s.end = no_selection_mark;
  end_edit_prompt(0);
  clear_input_line();
  tool_all = 0;
  tool_last_range = 0;
  // Each start of the command offers 5, whatever was kept before; an increment typed for one range
  // is then offered for the next.
  std::strcpy(prompt_defaults[DEFAULT_INCREMENT], "5");
  show_from_block(step_block(s.begin, -1));
  find_next_tool_range();
}

void reverse_signs_command() {
  if (memory_locked()) {
    say(MESSAGE_MEMORY_LOCKED);
    return;
  }
  prompt(INPUT_PROMPT_ADDRESS_CODES);
  clear_input_line();
  set_edit_prompt_handler(on_reverse_letters_key);
}

void reverse_x_y_command() {
  if (memory_locked()) {
    say(MESSAGE_MEMORY_LOCKED);
    return;
  }
  uint8_t* m = program_memory;
  int32_t at, end;
  modify_command_range(memory_used_end, &at, &end);
  while (at < end && m[at] == '@' && m[at + 1] >= 4) {
    const int32_t block_end = at + m[at + 1];
    for (int32_t p = at + 2; p < block_end && m[p] != ';';) {
      const int16_t shown = token_display_char(m[p]);
      // Flipping the lowest bit turns one letter's code into the other's and leaves the item's
      // length as it is, so no program data has to move. Bytes 193 to 218 stay unchanged even when
      // they display as X or Y.
      if ((shown == 'X' || shown == 'Y') && !(m[p] >= 193 && m[p] <= 218)) m[p] ^= 1;
      const int32_t next = next_item(m, p);
      // An item that does not advance ends the walk of this block, which would otherwise never
      // finish.
      if (next <= p) break;
      p = next;
    }
    at = block_end;
  }
  request_edit_redraw(1);
}

// --- the replacement at the cursor ---

int16_t find_replace_target(int16_t direction) {
  int32_t item, block;
  // A search starts behind the cursor word, so a match the cursor already stands on is checked
  // here first; otherwise it would be skipped.
  if (locate_cursor_item(cursor_line, cursor_word, &item, &block) >= 1) {
    const uint8_t* m = program_memory;
    // The cursor word and the items after it, as many as the pattern has.
    uint8_t walked[block_line_buffer_size + 8];
    int32_t n = 0, p = item;
    int16_t count = 0;
    bool complete = true;
    while (count < pattern_word_count) {
      // Block heads are stepped over and not counted, so a pattern can match across the end of a
      // block.
      if (m[p] == '@') {
        p += 2;
        continue;
      }
      if (m[p] == 0) {
        complete = false;
        break;
      }
      const int32_t next = next_item(m, p);
      // The copy is limited to the buffer size; a longer run of items counts as no match at the
      // cursor and the normal search takes over.
      if (next <= p || n + (next - p) > block_line_buffer_size) {
        complete = false;
        break;
      }
      std::memcpy(walked + n, m + p, size_t(next - p));
      n += next - p;
      p = next;
      ++count;
    }
    if (complete) {
      walked[n] = 0;
      bool at_cursor = false;
      // A single letter matches by the letter displayed, whatever the value; longer texts are
      // tokenized and compared item by item.
      if (search_text_length == 1) {
        for (int32_t q = 0; q < n && !at_cursor; q = next_item(walked, q)) {
          at_cursor = token_display_char(walked[q]) == search_text[0];
          if (next_item(walked, q) <= q) break;
        }
      } else {
        std::memcpy(token_text_buffer, search_text, size_t(search_text_length));
        const int16_t k = tokenize_block_text(search_text_length);
        if (k > 0) {
          uint8_t pattern[block_line_buffer_size];
          // The tokens are copied out of the shared line buffer before the comparison.
          std::memcpy(pattern, block_line_buffer, size_t(k));
          at_cursor = match_items_at(walked, pattern, k) > 0;
        }
      }
      if (at_cursor) {
        clear_input_line();
        return 0;
      }
    }
  }
  return search_input_text(direction);
}

void answer_replace() {
  const int16_t key = get_pending_edit_key();
  if (key == 'A') {
    end_edit_prompt(0);
    clear_input_line();
    start_replace_all();
    return;
  }
  if (key == 'C') {
    clear_input_line();
    end_edit_prompt(0);
    return;
  }
  if (key == 'Y') {
    // A non-zero result means the replacement failed, and the dialogue ends there.
    if (replace_at_cursor(cursor_line, cursor_word) != 0) {
      clear_input_line();
      end_edit_prompt(0);
      return;
    }
    draw_edit_lines(0);
  }
  if (key == 'Y' || key == 'N') {
    // After Y and N alike the search moves on from the cursor. Using find_replace_target here
    // would find the word just refused once more.
    if (search_and_ask_replace(search_input_silently) == 0) {
      clear_input_line();
      end_edit_prompt(0);
    }
  }
}

// Steps within the line's block first: with four items, word 2 becomes 3, and word 3 becomes word
// 0 of the next line. When the line holds no item, both values stay as they are.
void advance_cursor_word(int16_t* line, int16_t* word) {
  int32_t item, block;
  if (locate_cursor_item(*line, 0, &item, &block) < 1) return;
  const int16_t words = count_block_items(block);
  if (*word < words - 1) {
    ++*word;
    return;
  }
  ++*line;
  *word = 0;
}

// Line and word are copies, so stepping through the words here does not move the caller's cursor.
// Returns 0 when done; otherwise the changes counted so far have been taken back.
int16_t replace_at_cursor(int16_t line, int16_t word) {
  uint8_t* m = program_memory;
  if (one_letter(search_text, search_text_length) && one_letter(replace_text, replace_text_length)) {
    int32_t item, block;
    if (locate_cursor_item(line, word, &item, &block) < 1) return -1;
    // A word the new letter cannot take (another item class, or a value out
    // of its range) stays as it is; the dialogue goes on.
    uint8_t coded;
    // The mask turns a capital letter into its place in the alphabet: 'A' gives 1 and 'X' (0x58)
    // gives 24. Only the code byte is rewritten, so the word keeps its value.
    if (letter_replaceable(item, int16_t(replace_text[0] & 0x1F), &coded)) m[item] = coded;
    return 0;
  }
  const int32_t top = edit_position;
  int16_t changes = 0;
  int16_t result = 0;
  if (replace_text_length > 0) {
    put_into_input_line(replace_text, replace_text_length);
    result = alter_word(line, word);
    if (result != 0) return result;
    ++changes;
    // The alteration may have scrolled: the cursor words count from the old top again.
    edit_position = top;
    screen_line_offsets[0] = top;
    const int16_t replaced = count_pattern_items(replace_text, replace_text_length);
    // Steps behind the words just put in. For a two-word pattern and a three-word replacement, the
    // first old word becomes three, the position moves on by three, and one deletion below removes
    // the second old word.
    for (int16_t k = 0; k < replaced; ++k) advance_cursor_word(&line, &word);
  } else {
    result = delete_word(line, word);
    if (result != 0) return result;
    ++changes;
  }
  // Starts at 1 because either branch above has already dealt with the first pattern word. The
  // position stays put, since each deletion brings the next word to it.
  for (int16_t k = 1; k < pattern_word_count && result == 0; ++k) {
    result = delete_word(line, word);
    if (result == 0) ++changes;
  }
  if (result != 0) {
    // Every change of this replacement is taken back.
    for (; changes > 0; --changes) undo_last_change();
    edit_position = top;
    screen_line_offsets[0] = top;
  }
  return result;
}

int16_t count_pattern_items(const char* text, int16_t length) {
  if (length <= 0) return 0;
  // A single letter searches for any word with that letter: one word.
  if (length == 1 && (text[0] == '#' || (text[0] >= 'A' && text[0] <= 'Z'))) return 1;
  // Tokenizing overwrites token_text_buffer and block_line_buffer, so a caller must not keep
  // anything it needs in either.
  std::memcpy(token_text_buffer, text, size_t(length));
  const int16_t n = tokenize_block_text(length);
  if (n < 1) return 0;
  int16_t count = 0;
  for (int32_t p = 0; p < n;) {
    ++count;
    // An end of block counts as one item and takes four bytes here, so it is stepped over without
    // next_item.
    if (block_line_buffer[p] == ';') {
      p += 4;
      continue;
    }
    const int32_t next = next_item(block_line_buffer, p);
    if (next <= p) break;
    p = next;
  }
  return count;
}

// --- the hooks ---

void clear_after_pass_hook() { after_pass_hook = nullptr; }
void clear_edit_cancel_handler() { edit_cancel_handler = nullptr; }
void call_edit_cancel_handler() {
  if (edit_cancel_handler) edit_cancel_handler();
}

// The replacement text itself is not wiped; its zero length is enough to make it empty.
void reset_editor_modify_words() {
  std::memset(search_text, 0, sizeof search_text);
  search_text_length = 0;
  replace_text_length = 0;
  pattern_word_count = 0;
  after_pass_hook = nullptr;
  edit_cancel_handler = nullptr;
  tool_kept_selection = {};
  tool_range_end = 0;
  tool_all = 0;
  tool_last_range = 0;
  tool_kept_end = 0;
}
