// Stand-ins for the pocket tool table until its page is built.
#include "offsets/pocket_table.h"

#include <cstring>

// PENDING: the pocket tool table in battery-backed memory, with its pocket codes.
int16_t pocket_tool_table[pocket_table_size];
// PENDING: the pocket and pocket-code entries of the tool of offset_tool_index.
void edit_tool_pocket_entry(int16_t) {}

void reset_pocket_table_words() {
  std::memset(pocket_tool_table, 0, sizeof pocket_tool_table);
}
