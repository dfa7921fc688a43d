// The pocket tool table: which tool sits in which pocket of the tool changer
// and the pocket codes that reserve room for large and heavy tools, kept in
// battery-backed memory; the POCKET TOOL TABLE page (page 57) that shows and
// edits them, and the same edits addressed by tool from the pocket columns of
// the PROGRAM TOOL OFFSETS page. The tool changer reads the tables when it
// chooses a pocket. Runs on the CNC thread. The LATHE has no pocket changer:
// its page stays an empty window and the tool-side edit does nothing.
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"

struct screen_window_rec;

inline constexpr int16_t pocket_table_size = 200;    // entry 0 the spindle, 1..199 the pockets
inline constexpr int16_t pockets_per_screen = 84;    // 6 columns of 14
inline constexpr int16_t pocket_screen_rows = 14;
inline constexpr int16_t pocket_screen_columns = 6;

// --- battery-backed tables (in place) ---
// Tool number held by each entry, 0 empty.
inline int16_t* const pocket_tool_table = bbu_array<int16_t>(bbu::pocket_tool_table);
// Pocket code of each entry: ' ' normal, '-' reserved empty beside a large
// tool, 'L' large, 'l' small tool in a pocket reserved for the large tool in
// the spindle, 'H' heavy, 'h' heavy small tool in such a pocket. The spindle
// entry holds ' ', 'H' or 'L'.
inline char* const pocket_flags = bbu_array<char>(bbu::pocket_flags);

// --- page state ---
extern int16_t pocket_page_cursor;       // cursor pocket 0..number of pockets
extern int16_t pocket_page_screen;       // screen page shown: cursor pocket / 84
extern int16_t pocket_page_pending_key;  // taken by the key function, carried out by the draw function
extern int16_t pocket_page_full_redraw;  // -1: draw the whole page
extern int8_t pocket_legend_flag;        // -1 while the page's legend view is selected, else 0 (nothing sets it yet)

// NUMBER OF TOOLS as far as the table reaches (0..199).
int16_t pocket_count();

// --- page 57 ---
void draw_pocket_tool_table_page(screen_window_rec* rec);  // draws only while page 57 has the keys
int16_t filter_pocket_table_key(int16_t key);

// Window descriptor 36: the heavy and large tool legend while pocket_legend_flag is set.
void draw_pocket_legend_window(screen_window_rec* rec);

// --- edits (refusals show their message and change no table) ---
// ORIGIN (by the input line: "3" clears the codes, "0" empties the table after
// 'Y', empty or "1" sequences it after 'Y') or WRITE / F1 on the cursor pocket.
void edit_pocket_table_entry(int16_t key);
// The pocket entry (a number: the pocket to put the tool in) or the pocket
// code entry for the tool of offset_tool_index, by key (WRITE, F1, F2 or ORIGIN).
void edit_tool_pocket_entry(int16_t key);

// Puts this area's RAM words back to their values at program start.
void reset_pocket_table_words();
void reset_pocket_legend_words();
