// Stand-in for the renumber passes' hook until the search and modify commands are built.
#include "program/editor_search.h"

// PENDING: after_pass_hook := none once the renumber passes run hooks.
void clear_after_pass_hook() {}
// PENDING: ask for the text to find and the direction, then search.
void find_text_command() {}
// PENDING: search again for the last text found, in the last direction.
void find_again_command() {}
// PENDING: ask for the text, its replacement and the direction, then replace match by match or all.
void find_and_replace_command() {}
// PENDING: remove every N word of the program as a background pass.
void remove_line_numbers_command() {}
// PENDING: ask for the first N number and the increment, then renumber every block.
void renumber_all_lines_command() {}
// PENDING: renumber the blocks from each tool change by the tool's number.
void renumber_by_tool_command() {}
// PENDING: ask for the address codes, then reverse their signs through the program.
void reverse_signs_command() {}
// PENDING: exchange the X and Y words through the program.
void reverse_x_y_command() {}
