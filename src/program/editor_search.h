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
