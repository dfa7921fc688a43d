// The LATHE form of the editor's code help (CNC thread): the static check of
// the block under the cursor, walked by the LATHE parser's token rules, and
// the meaning of the cursor word in the block's turning cycle. The check
// fills the help lists of program/code_help.h; the word meaning is shown on
// the help area's description row.
#pragma once
#include <cstdint>

// The G code of the block that decides the word meanings (-1 none) and its
// priority: a non-modal code 2, a threading or single-pass cycle code 1.
extern int16_t help_leading_gcode;
extern int16_t help_leading_priority;

// Clears the per-group and per-letter counts, the alarm list and the leading G code.
void clear_help_lists();
// Adds an alarm to the list: at most 10, each once; below 100 it is 300 + n.
// 320 and 309 are decided by the block's feed: none gives 320, one above
// parameter 59 x 10000 (x 25400 metric) 309, else nothing is added.
void add_help_alarm(int16_t alarm);
// Walks the block at pos of program memory as the parser reads it, without
// storing values, and lists the alarms the parser would raise.
void check_block_for_help(int32_t pos);
// Shows the meaning of the cursor word (replace_text) on the description row:
// help text 3404 + n of the LATHE table. -1 when shown, 0 when no row applies.
int16_t help_word_text();
// The help number n of a word letter in the checked block's context, -1 none.
int16_t help_word_number(char letter);

// Puts this area's RAM words back to their values at program start.
void reset_lathe_code_help_words();
