// The editor's search: with a text in the input line, UP and DOWN search the
// edited program backward and forward for it and put the cursor on the match;
// a failed search hands over to the not-found handler, which by default opens
// the program typed as "O..." (creating it) or shows "NOT FOUND". Also the
// comparison of stored words with a typed pattern (inch and metric forms of
// one amount match, a comment matches a comment that contains it), and the
// replace text the block-selection display fills from the cursor word. Runs
// on the CNC thread.
#pragma once
#include <cstdint>

inline constexpr int16_t replace_text_size = 81;  // a word of at most 80 characters and its end
extern char replace_text[replace_text_size];      // text a replace puts in place of a match

// What a failed search calls; its result is not used.
using search_not_found_fn = int16_t (*)();
extern search_not_found_fn search_not_found_handler;  // select_program_for_edit_pane_command by default

// Searches for the input line's text backward (below 1) or forward (1 and
// above) from the cursor word and puts the cursor on the match; 0 found, -1
// not found (after the not-found handler) or refused ("BAD CODE").
int16_t search_input_text(int16_t direction);
// The same with an empty message line instead of the not-found handler.
int16_t search_input_silently(int16_t direction);

// Stored bytes matched by the n pattern bytes at data (tokenised items), 0
// when they do not match.
int16_t match_items_at(const uint8_t* data, const uint8_t* pattern, int16_t n);
// 0 same code (or same letter compared byte for byte); 1 the same letter with
// the pattern in the inch form and the stored word in the metric form; 2 the
// other way round.
int16_t compare_item_codes(int16_t pattern_code, int16_t stored_code);

extern int16_t search_backward;  // -1 while the find prompts search towards the program start

// --- typed texts of the SEARCH menu ---
inline constexpr int16_t search_text_size = 256;
extern char search_text[search_text_size];  // the text to find; length 0 = none
extern int16_t search_text_length;
extern int16_t replace_text_length;         // characters of replace_text (0: replace by nothing)
extern int16_t pattern_word_count;          // stored items the replace search text tokenises to

// --- background passes (REPLACE ALL, renumbering, removal of line numbers) ---
// A pass runs as the edit prompt handler: one time slice of at most
// pass_slice_ticks per main-loop pass; any key aborts it.
using pass_fn = void (*)();
using pass_match_fn = int32_t (*)(int32_t pos);
inline constexpr int32_t pass_slice_ticks = 20;
inline constexpr int16_t reference_table_size = 768;
inline constexpr int32_t largest_line_number = 8388607;  // largest 24-bit value

extern pass_fn pass_step;           // the current step
extern pass_fn pass_finish;         // ends the pass (on completion or abort)
extern pass_match_fn pass_match;    // matched bytes at a position (0 none) of a replace pass
extern int32_t pass_deadline;       // tick_count at which the slice ends
extern int32_t pass_read_pos, pass_end;            // read position and end of the region worked on
extern int32_t pass_range_start, pass_range_end;   // matched range / reference lookup range
extern int32_t pass_write_pos;      // start of the gap of a copying pass
extern int32_t pass_growth;         // bytes still open in the gap
extern int32_t pass_edit_shift;     // growth of the text in front of the edit position
extern int32_t pass_edit_position;  // the edit position as it lies behind the gap
extern int32_t pass_counter;        // replacements made / the next N number
extern int32_t reference_table[reference_table_size];  // offsets of the marked references
extern int16_t reference_count;
extern int16_t reference_index;
extern int32_t renumber_start, renumber_end;  // the blocks renumbered
extern int32_t renumber_increment;
extern pass_fn after_pass_hook;      // run by finish_edit_pass; null none
extern pass_fn edit_cancel_handler;  // run when a renumber prompt is abandoned; null none

// The prompt handler of every pass: a pending key aborts ("FUNCTION ABORT",
// UNDO, WRITE and CANCEL are used up); else one slice of the current step.
int16_t run_edit_pass();
// Keep the kept positions (marks, the pass range, the reference table) valid
// when memory at from moves by `by`.
void shift_pass_positions(int32_t from, int32_t by);
void shift_pass_positions_in(int32_t lo, int32_t hi, int32_t by, int32_t key);
void shift_next_reference_in(int32_t lo, int32_t hi, int32_t by);
void show_replace_count();
// Frames the scratch block (head, replacement and the rest of the block) into
// blocks; 0, MESSAGE_BLOCK_TOO_LONG or MESSAGE_END_OF_PROG.
int16_t reframe_replaced_block(uint8_t* buffer, int32_t* length);
void start_replace_all();
// The blocks a MODIFY command works on: the marked blocks when they lie in
// the edited program, else that program from its first block to tail_end.
void modify_command_range(int32_t tail_end, int32_t* begin, int32_t* end);
// Negates the words whose letters the input line names, in the marked blocks
// or the whole edited program.
void reverse_signs();

// Renumbering (whole: references resolved over the whole program) and removal of N words.
void start_renumber(int16_t whole);
void collect_references();
void renumber_pass();
void collect_references_for_removal();
void remove_line_numbers_pass();
int16_t is_referenced_number(int32_t n);  // -1 when a reference targets line number n
void retarget_references(int32_t new_number, int32_t old_number);
int16_t find_next_code_word(int32_t* pos);  // -1 found, 0 at the end of the lookup range
void unmark_references();
int32_t short_value_key(int32_t v);  // a one-byte P value as a line number

// The pass callbacks and ends.
int32_t match_pattern_at(int32_t pos);
int32_t match_letter_at(int32_t pos);
int32_t replace_letter_at(int32_t pos);
// True when the word at pos may take letter (1..26), with its new code: the
// item class stays (O has only its plain form, only some letters have the
// long form) and the value fits the new letter.
bool letter_replaceable(int32_t pos, int16_t letter, uint8_t* new_code);
void end_edit_pass();
void close_gap_and_end_pass();
void finish_edit_pass();
void close_gap_and_finish_pass();

// --- helpers of the commands ---
int16_t replace_at_cursor(int16_t line, int16_t word);  // 0 replaced (or not replaceable), else failed
void advance_cursor_word(int16_t* line, int16_t* word);
int16_t count_pattern_items(const char* text, int16_t length);  // 0 when it does not tokenise
int32_t find_block_start_of_item(int32_t pos);
int16_t find_replace_target(int16_t direction);
void answer_replace();

// --- the SEARCH and MODIFY menus' commands ---
void find_text_command();
void find_again_command();
void find_and_replace_command();
void remove_line_numbers_command();
void renumber_all_lines_command();
void renumber_by_tool_command();
void reverse_signs_command();
void reverse_x_y_command();  // MILL only

// Forgets the hook that runs after a renumber pass.
void clear_after_pass_hook();

// Puts this area's RAM words back to their values at program start.
void reset_editor_search_words();
void reset_editor_pass_words();
void reset_editor_modify_words();
