// The edit pages of EDIT mode: two program panes side by side, the ACTIVE
// PROGRAM pane on the left (window row 20) and the INACTIVE PROGRAM pane on
// the right (row 21). One pane has the keys (the focus); EDIT pressed on the
// edit display moves it to the other pane. Each pane keeps its program,
// cursor, top line and marks in its own record and its own line tables; the
// right pane's draw installs its tables and context and puts the left
// pane's back when it ends, so between passes the editor's cursor state is
// always the left pane's. Also entering EDIT, the display that belongs to
// each mode and the cursor memory of the editor's program commands. Runs on
// the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

struct screen_window_rec;

// One pane's program and cursor, kept relative to its program's start.
struct edit_pane_rec {
  int32_t index;         // directory index of the pane's program; -1 the pane is empty
  int16_t cursor_line;
  int16_t cursor_word;
  int16_t cursor_char;
  int16_t shown_blocks;  // screen_line_count
  int32_t top_offset;    // edit_position - start of the program
  int32_t marks_begin;   // block_selection.begin - start; begin not below end: no marks
  int32_t marks_end;     // block_selection.end - start
  int32_t number;        // program number, to find the program again after the directory changed
};

// A cursor position the editor's program commands come back to.
struct pane_cursor_memory_rec {
  int32_t number;  // program number; cursor_memory_free when free
  int32_t top_offset;
  int16_t cursor_line;
  int16_t cursor_word;
  int16_t cursor_char;
};

inline constexpr int16_t LEFT_PANE = 1;
inline constexpr int16_t RIGHT_PANE = 2;
inline constexpr int16_t PAGE_EDIT_LEFT = 6;   // page of the left pane (window row 20)
inline constexpr int16_t PAGE_EDIT_RIGHT = 8;  // page of the right pane (window row 21)
inline constexpr int32_t cursor_memory_free = -2;

// Literal texts of the panes.
inline constexpr char active_program_title[] = "ACTIVE PROGRAM";
inline constexpr char inactive_program_title[] = "INACTIVE PROGRAM";
inline constexpr char background_editor_title[] = "BACKGROUND EDITOR";
inline constexpr char simulate_hint[] = "CYCLE START TO SIMULATE";
inline constexpr char use_main_editor_text[] = "USE MAIN EDITOR FOR SIMULATION";
inline constexpr char not_available_running_text[] = "NOT AVAILABLE WHEN RUNNING";

// --- state ---
extern edit_pane_rec left_pane;
extern edit_pane_rec right_pane;
extern int16_t edit_focus;             // pane with the keys: LEFT_PANE or RIGHT_PANE
extern int16_t edit_page_id;           // page switched to for EDIT: 6 left focus, 8 right focus
extern int16_t edit_entry_mode;        // operating mode at the last enter_edit_mode
extern int16_t pane_redraw_mask;       // bit 0 redraw the left pane's lines, bit 1 the right pane's
extern int16_t edit_redraw_countdown;  // pane draws left that redraw fully (2 = both panes once)
extern int16_t left_pending_key;       // key stored by the left pane's key function for its next draw
extern int16_t right_pending_key;      // ... the right pane's
extern int16_t edit_page_entered;      // -1 after the display changed away from the edit display
extern int16_t edit_simulation_flag;   // 0 idle, -1 after Cycle Start in the left pane started a simulation
extern pane_cursor_memory_rec pane_cursor_memory[2];  // for text column 1, for any other column

// --- modes and displays ---
// The EDIT key (flag set: from the display keys, where a running cycle opens
// the background editor); returns the operating mode.
int16_t enter_edit_mode(int16_t flag);
void show_display_for_mode();  // the display of the operating mode after a mode change
// DISPLAY_PROGRAM; the program view redrawn when another display was shown.
// Returns the display shown before.
int16_t show_main_display();
void mark_edit_page_entered();  // change_display leaves the edit display
// Leaving the edit display: the two panes swap the editor's context, so the
// program it points at may be the unfocused pane's, which is not stored last.
// The other displays edit the program stored last: the context is put on it
// (its first line) when it points elsewhere.
void settle_edit_context_on_tail();
// The simulation flag; with clear set it goes back to idle.
int16_t get_edit_simulation_flag(int16_t clear);

// --- the panes (window rows 20 and 21) ---
void draw_active_pane(screen_window_rec* rec);
void draw_inactive_pane(screen_window_rec* rec);
int16_t active_pane_key(int16_t key);    // the key left over, 0 when consumed
int16_t inactive_pane_key(int16_t key);
// The keys common to both panes; the key left for the editor, 0 when consumed.
int16_t handle_edit_page_key(int16_t key);
int16_t get_pending_edit_key();  // the focused pane's pending key
// Asks for a redraw: 0 both panes fully, 1 the focused pane, 2 the other, 3 both.
void request_edit_redraw(int16_t kind);

// --- pane contexts ---
void save_pane_context(int16_t pane);     // LEFT_PANE or RIGHT_PANE
void restore_pane_context(int16_t pane);
void open_program_in_pane(int16_t index);  // the focused pane takes directory entry index
// Selects the program typed in the input line ("O...") for the focused pane;
// -1 when selected, 0 when not.
int16_t select_program_for_pane();
void swap_edit_panes();
// True when the pane without the focus (in JOG the right pane) has marked blocks.
bool other_pane_has_selection();
// The marks of the pane without the focus as absolute offsets.
void get_other_pane_selection(int32_t* begin, int32_t* end);
// edit_position kept on a block start inside tail_program.
void keep_edit_position_in_program();
// Wide layout, no idle prompt calls, no cancel handler, the program list closed.
void reset_edit_layout();

// --- cursor memory ---
void save_pane_cursor_memory();  // on the edit display only
void clear_left_cursor_memory(int16_t blank);   // blank: the left half of the text rows too
void clear_right_cursor_memory(int16_t blank);  // blank: the right half

// Puts this area's RAM words back to their values at program start.
void reset_edit_page_words();
