// The editor's pull-down menus and prompts: the prompt row of the edit pane,
// the prompt handler that takes the pane's keys while a command waits for an
// answer, the menu bar and the help window as the edit page calls them, the
// key-help topic, and the small text helpers they share with the rest of the
// control. Runs on the CNC thread.
#pragma once
#include <cstdint>

// A prompt handler reads the focused pane's key (get_pending_edit_key) and
// returns 0 when it did not take it, any other value when it did, 100 when
// it took it and moved the cursor (the pane then redraws its lines).
using edit_prompt_fn = int16_t (*)();
inline constexpr int16_t PROMPT_RESULT_MOVED = 100;

// Key-help topics (help_topic).
inline constexpr int16_t HELP_TOPIC_PROMPT_ENDED = 7;  // after a prompt of the editor ended
inline constexpr int16_t HELP_TOPIC_LIST = 9;          // a program list or SELECT TEXT waits

// editor_flags bits.
inline constexpr int16_t EDITOR_HELP_SHOWN = 0x04;  // the editor help window is shown
inline constexpr int16_t MENU_ITEM_SHOWS_LIST = 0x08;  // the chosen item shows a scrolling list

// Menus of the menu bar (current_menu) and the items the edit page's keys choose.
inline constexpr int16_t MENU_EDIT = 3;
inline constexpr int16_t MENU_PROGRAM = 4;
inline constexpr int16_t PROGRAM_ITEM_SELECT_FROM_LIST = 1;
inline constexpr int16_t PROGRAM_ITEM_DELETE_FROM_LIST = 3;
inline constexpr int16_t EDIT_ITEM_SELECT_TEXT = 1;

// Input prompt texts (get_input_prompt_text).
inline constexpr int16_t INPUT_PROMPT_SCROLL_LIST = 8;  // "SCROLL UP/DOWN, PRESS WRITE OR F2"

inline constexpr int16_t prompt_row_cells = 34;  // cells of the prompt row and of the row above it

// --- state ---
extern edit_prompt_fn edit_prompt_handler;  // takes the pane's keys while a command waits; null none
extern int16_t edit_prompt_idle_calls;      // -1: the handler runs also on passes without a key
extern int16_t help_topic;                  // topic of the key-help line of the page in use; 5 and 6
                                            // the block-selection views (6: a QUICK CODE block filled in)
extern int16_t prompt_row_kind;             // 0 none, 1 or 2 a prompt shown; above 3 stored as given
extern char prompt_row_text[prompt_row_cells + 1];  // the prompt shown
extern int16_t editor_flags;                // EDITOR_HELP_SHOWN, MENU_ITEM_SHOWS_LIST
extern int16_t menu_bar_redraw;             // non-zero: the pane updates its help and menu overlay once
extern int16_t current_menu;                // menu of the menu bar the items point at, 0..4
extern int16_t current_menu_item;           // item of current_menu

// --- the prompt handler ---
edit_prompt_fn set_edit_prompt_handler(edit_prompt_fn fn);  // installs fn; returns it
// No handler, no idle calls; the help window closes when it was shown.
void end_edit_prompt_handler();
// Hands the pane's key to the handler (never F1, nor UNDO while the help
// window is shown); the handler's result, 0 when it was not called.
int16_t run_edit_prompt(int16_t key);
// Ends a prompt: the prompt row (kind as show_edit_prompt), the handler, topic 7.
void end_edit_prompt(int16_t kind);
// The prompt row: kind 0 blanks it, 1 and 2 print text (the row above blanked),
// 3 forgets it without drawing, above 3 only stored.
void show_edit_prompt(int16_t kind, const char* text);

// --- the menu bar and the help window ---
void open_menu_bar();
void close_editor_menus();            // every popup closed, help window too; the focused pane redrawn
bool is_menu_open();
int16_t handle_menu_key(int16_t key);  // -1 consumed, else 0
// Makes item of menu the current one and the item the menu remembers.
void make_menu_item_current(int16_t menu, int16_t item);
void open_editor_help(int16_t set_title);
void close_editor_help();
void handle_editor_help_key(int16_t key, int16_t redraw);

// --- text helpers ---
// Pads a dual text in place with blanks up to width characters (cells for a
// 16-bit text) and ends it; a longer text is left as it is; a 16-bit text
// with a negative width becomes the empty 16-bit text. Returns the new length.
int16_t pad_text_to_width(char* text, int16_t width);

// Put this area's RAM words back to their values at program start.
void reset_editor_prompt_words();
void reset_editor_menu_words();
