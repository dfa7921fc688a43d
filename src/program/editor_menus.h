// The editor's pull-down menus and prompts: the five menus of the menu bar
// (HELP, MODIFY, SEARCH, EDIT, PROGRAM) and their items, the prompt row of
// the edit pane, the prompt handler that takes the pane's keys while a
// command waits for an answer, the key filters and default texts the
// prompts share, the commands of the PROGRAM and HELP menus, the editor help
// window (window row 22) with its help text index, the key-help topic, the
// frame title operations and the small text and screen helpers they share
// with the rest of the control. Runs on the CNC thread; owns no
// battery-backed data.
#pragma once
#include <array>
#include <cstdint>

#include "config.h"
#include "executive/key_codes.h"

struct screen_window_rec;

// A prompt handler reads the focused pane's key (get_pending_edit_key) and
// returns 0 when it did not take it, any other value when it did, 100 when
// it took it and moved the cursor (the pane then redraws its lines).
using edit_prompt_fn = int16_t (*)();
inline constexpr int16_t PROMPT_RESULT_MOVED = 100;

// Key-help topics (help_topic).
inline constexpr int16_t HELP_TOPIC_QUICK_CODE_BLOCK = 6;  // a QUICK CODE block filled in
inline constexpr int16_t HELP_TOPIC_PROMPT_ENDED = 7;  // after a prompt of the editor ended
inline constexpr int16_t HELP_TOPIC_LIST = 9;          // a program list or SELECT TEXT waits
inline constexpr int16_t HELP_TOPIC_LIST_ITEM_HELP = 10;  // the help window shows a list item's help
inline constexpr int16_t HELP_TOPIC_ITEM_HELP = 11;       // ... another item's help

// editor_flags bits.
inline constexpr int16_t EDITOR_HELP_SHOWN = 0x04;  // the editor help window is shown
inline constexpr int16_t MENU_ITEM_SHOWS_LIST = 0x08;  // the chosen item shows a scrolling list

// Menus of the menu bar (current_menu) and the items the edit page's keys choose.
inline constexpr int16_t MENU_HELP = 0;
inline constexpr int16_t MENU_MODIFY = 1;
inline constexpr int16_t MENU_SEARCH = 2;
inline constexpr int16_t MENU_EDIT = 3;
inline constexpr int16_t MENU_PROGRAM = 4;
inline constexpr int16_t editor_menu_count = 5;
inline constexpr int16_t PROGRAM_ITEM_SELECT_FROM_LIST = 1;
inline constexpr int16_t PROGRAM_ITEM_DELETE_FROM_LIST = 3;
inline constexpr int16_t EDIT_ITEM_SELECT_TEXT = 1;

// Input prompt texts (get_input_prompt_text).
inline constexpr int16_t INPUT_PROMPT_NEW_NUMBER = 0;    // "ENTER NEW PROGRAM NUMBER:"
inline constexpr int16_t INPUT_PROMPT_O_CODE = 7;        // "ENTER PROGRAM O CODE:"
inline constexpr int16_t INPUT_PROMPT_SCROLL_LIST = 8;  // "SCROLL UP/DOWN, PRESS WRITE OR F2"
inline constexpr int16_t INPUT_PROMPT_DELETE_ALL = 12;  // "DELETE ALL FILES (Y/N): "
inline constexpr int16_t INPUT_PROMPT_DELETE_ONE = 13;  // "DELETE O00000 (Y/N): "
// The SEARCH and MODIFY menus' prompts.
inline constexpr int16_t INPUT_PROMPT_SEARCH_FOR = 1;       // "ENTER TEXT/ITEM TO SEARCH FOR:"
inline constexpr int16_t INPUT_PROMPT_REPLACEMENT = 2;      // "ENTER REPLACEMENT TEXT/ITEM:"
inline constexpr int16_t INPUT_PROMPT_DIRECTION = 3;        // "FORWARD OR BACKWARD (F/B) ?"
inline constexpr int16_t INPUT_PROMPT_REPLACE = 4;          // "REPLACE (YES/NO/ALL/CANCEL) ?"
inline constexpr int16_t INPUT_PROMPT_ADDRESS_CODES = 5;    // "ENTER ADDRESS CODE(S) TO CHANGE:"
inline constexpr int16_t INPUT_PROMPT_START_NUMBER = 9;     // "ENTER STARTING N-CODE NUMBER:"
inline constexpr int16_t INPUT_PROMPT_INCREMENT = 10;       // "ENTER N-CODE INCREMENT:"
inline constexpr int16_t INPUT_PROMPT_RESOLVE = 11;         // "RESOLVE OUTSIDE REFERENCES (Y/N) ?"
inline constexpr int16_t INPUT_PROMPT_RENUMBER_TOOL = 14;   // "RENUMBER (YES/NO/ALL/CANCEL) ?"

// Menu texts (get_menu_item_text): the item texts are their ids, then these.
inline constexpr int16_t MENU_TEXT_PROGRAM = 30;
inline constexpr int16_t MENU_TEXT_EDIT = 31;
inline constexpr int16_t MENU_TEXT_SEARCH = 32;
inline constexpr int16_t MENU_TEXT_MODIFY = 33;
inline constexpr int16_t MENU_TEXT_HELP = 35;
inline constexpr int16_t MENU_TEXT_HELP_STATUS = 36;  // "      [PAGE UP/PAGE DOWN]"
inline constexpr int16_t MENU_TEXT_END_OF_HELP = 37;  // "     -- END OF HELP --"
inline constexpr int16_t MENU_TEXT_HELP_LINES = 41;   // first line of the help texts

// Jog-handle steps as menu keys; they arrive under the codes of the Z jog keys.
inline constexpr int16_t KEY_HANDLE_FORWARD = KJOGZP;  // 140
inline constexpr int16_t KEY_HANDLE_BACK = KJOGZM;     // 141

// --- the menu tables ---
inline constexpr int16_t ITEM_CREATE_NEW_PROGRAM = 0;
inline constexpr int16_t ITEM_SELECT_FROM_LIST = 1;
inline constexpr int16_t ITEM_FIND_AND_REPLACE = 16;
inline constexpr int16_t ITEM_REVERSE_X_Y = 21;  // MILL only
inline constexpr int16_t ITEM_HOW_TO_USE = 27;
inline constexpr int16_t editor_help_index_count = 32;

// One menu item: its id (the text get_menu_item_text (id) and the help block
// of the id), its flags (MENU_ITEM_SHOWS_LIST) and the command it runs.
struct menu_item_rec {
  uint8_t id;
  uint8_t flags;
  uint16_t spare;
  void (*action)();  // null: the item is in no menu and never runs
};

// One pull-down menu: its title text, the item it opens on, its items (consecutive records).
struct editor_menu_rec {
  uint8_t title_id;
  uint8_t remembered;  // the item selected when the menu opens; the menus write it back
  uint8_t count;
  uint8_t width;       // characters
  const menu_item_rec* items;
};

inline constexpr int16_t editor_menu_item_count = is_mill ? 28 : 27;
extern const std::array<menu_item_rec, editor_menu_item_count> editor_menu_items;  // in id order
extern editor_menu_rec editor_menus[editor_menu_count];                // HELP, MODIFY, SEARCH, EDIT, PROGRAM
// Offset of each item's help block in the help texts; block k ends where k+1 starts.
extern const int16_t editor_help_index[editor_help_index_count];

inline constexpr int16_t prompt_default_count = 4;
inline constexpr int16_t prompt_default_size = 20;
inline constexpr int16_t screen_rect_save_cells = 1200;  // characters save_screen_rect keeps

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
extern int16_t last_open_menu;              // menu whose item list is shown
extern int16_t last_highlighted_item;       // item the help window was last opened for
extern int32_t menu_handle_accumulator;     // jog-handle counts gathered for menu steps
extern char prompt_defaults[prompt_default_count][prompt_default_size];  // 0: start N, 1: N increment
extern int16_t new_program_status;          // CREATE NEW PROGRAM: 0 go on, 1 refused, -1 abandoned
extern char frame_title_copy[];             // save copy of frame_title

// The editor help window (window row 22).
extern int16_t help_first_text;    // get_menu_item_text index of the shown block's first line
extern int16_t help_line_count;    // index of the block's last line
extern int16_t help_top_line;      // first line shown
extern int16_t help_redraw;        // -1: draw the text on the next draw call
extern int16_t help_scrolled;      // -1 after a scroll key
extern int16_t help_colour;        // text colour: 7 for 30 ticks after a scroll, else 0
extern int32_t help_colour_until;  // tick_count + 30 at the last scroll
extern int16_t help_saved_topic;   // help_topic while the window is shown

// --- the prompt handler ---
edit_prompt_fn set_edit_prompt_handler(edit_prompt_fn fn);  // installs fn; returns it
// No handler, no idle calls; the help window closes when it was shown.
void end_edit_prompt_handler();
// True for the keys a handler never receives: F1, and UNDO while the help window is shown.
bool prompt_withholds_key(int16_t key);
// Hands the pane's key to the handler (never F1, nor UNDO while the help
// window is shown); the handler's result, 0 when it was not called.
int16_t run_edit_prompt(int16_t key);
// Ends a prompt: the prompt row (kind as show_edit_prompt), the handler, topic 7.
void end_edit_prompt(int16_t kind);
// The prompt row: kind 0 blanks it, 1 and 2 print text (the row above blanked),
// 3 forgets it without drawing, above 3 only stored.
void show_edit_prompt(int16_t kind, const char* text);

// --- key filters of the prompts (the handler's result) ---
int16_t on_write_key(void (*fn)());         // WRITE runs fn; UNDO closes the prompt
int16_t on_yanc_key(void (*fn)());          // Y, A, N or C runs fn; UNDO closes the prompt
int16_t on_yes_no_key(void (*fn)(int16_t key));  // Y or N runs fn (key); UNDO closes and cancels
// The find prompts' direction: 'B' backward, 'F' forward, UNDO ends the prompt.
int16_t filter_find_direction(void (*action)(int16_t direction));
void clear_prompt_default(int16_t k);
void load_prompt_default(int16_t k);  // the default text into the input line (empty: the line emptied)

// --- the menu bar ---
void open_menu_bar();
void open_menu_items();
void close_editor_menus();            // every popup closed, help window too; the focused pane redrawn
bool is_menu_open();
int16_t handle_menu_key(int16_t key);  // -1 consumed, else 0
// Jog-handle movement as KEY_HANDLE_FORWARD or KEY_HANDLE_BACK once it
// reaches threshold counts (HANDLE CURSOR only, not while the handle drives
// an override); else 0.
int16_t handle_steps_to_key(int16_t threshold);
// Makes item of menu the current one and the item the menu remembers.
void make_menu_item_current(int16_t menu, int16_t item);
int16_t current_menu_item_id();  // id of the item current_menu and current_menu_item point at
void set_menu_bar_redraw(int16_t value);
int16_t get_menu_bar_redraw();

// --- the PROGRAM and HELP menus' commands ---
void create_program_command();
void duplicate_program_command();
void swap_programs_command();
void switch_side_command();
void how_to_use_editor_command();
// CREATE NEW PROGRAM from the typed "O" number; true when the prompt is done
// (created, or abandoned after "MEMORY FULL" or "DIR FULL").
bool create_program_from_input();

// --- the editor help window ---
bool editor_help_shown();
void open_editor_help(int16_t set_title);  // the help block of the current item; set_title: its text as frame title
void close_editor_help();
void handle_editor_help_key(int16_t key, int16_t redraw);
void draw_editor_help_window(screen_window_rec* rec);

// --- frame title ---
void set_frame_title_from_menu();  // the current item's text (item 1's off the edit display)
void clear_frame_title();
void save_frame_title();
void restore_frame_title();

// --- screen rectangles under a popup (text cells) ---
// Keeps the characters and pixels of columns x1..x2-1, rows y1..y2-1: the
// pixel slot handle, or -1 after alarm 987 (too large, or no free slot).
int16_t save_screen_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void restore_screen_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t handle);

// --- text helpers ---
// Pads a dual text in place with blanks up to width characters (cells for a
// 16-bit text) and ends it; a longer text is left as it is; a 16-bit text
// with a negative width becomes the empty 16-bit text. Returns the new length.
int16_t pad_text_to_width(char* text, int16_t width);

// Put this area's RAM words back to their values at program start.
void reset_editor_prompt_words();
void reset_editor_menu_words();
