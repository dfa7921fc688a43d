// The PALLET SCHEDULE TABLE page (window descriptor 33, page 23) in its two
// variants, without and with a pallet pool; the pool's shelf offsets table
// opened in its help area; the changer pictures and the APC panel drawn below
// the table; the older full-screen form of the page and the schedule prompt
// routines. MILL only; runs on the CNC thread; owns no battery-backed data.
#pragma once
#include <cstdint>

struct screen_window_rec;
struct window_rec;

inline constexpr int16_t PAGE_PALLET_SCHEDULE = 23;

// Prompt texts of the schedule pages.
inline constexpr int16_t PROMPT_SCHEDULE_PALLET_1 = 193;   // 193..196 "SCHEDULE PAL #1".."#4"
inline constexpr int16_t PROMPT_UNSCHEDULE_PALLET_1 = 197; // 197..200 "UNSCHED PAL #1 ".."#4 "
inline constexpr int16_t PROMPT_HEAD_PALLET = 301;         // "PALLET"
inline constexpr int16_t PROMPT_HEAD_BLANK = 312;          // nine blanks
inline constexpr int16_t PROMPT_HEAD_LOAD = 313;           // " LOAD"
inline constexpr int16_t PROMPT_HEAD_PALLET_2 = 314;       // " PALLET"
inline constexpr int16_t PROMPT_HEAD_PROGRAM = 315;        // " PROGRAM"
inline constexpr int16_t PROMPT_HEAD_NUMBER = 316;         // "NUMBER"
inline constexpr int16_t PROMPT_HEAD_SHELF = 317;          // " SHELF"
inline constexpr int16_t PROMPT_HEAD_ORDER = 318;          // " ORDER"
inline constexpr int16_t PROMPT_HEAD_STATUS = 319;         // " STATUS"
inline constexpr int16_t PROMPT_HEAD_USAGE = 320;          // " USAGE"
inline constexpr int16_t PROMPT_HEAD_NAME = 321;           // " NAME"
inline constexpr int16_t PROMPT_HEAD_COMMENT = 322;        // " COMMENT"
inline constexpr int16_t PROMPT_F1_PUT_AWAY_LIFTER = 328;
inline constexpr int16_t PROMPT_F2_SCHEDULE_STATION = 329;
inline constexpr int16_t PROMPT_F3_PUT_AWAY_STATION = 330;
inline constexpr int16_t PROMPT_F4_GET_PALLET = 331;
inline constexpr int16_t PROMPT_ALTER_SHELF = 332;
inline constexpr int16_t PROMPT_WRITE_PRIORITY = 333;
inline constexpr int16_t PROMPT_DELETE_USAGE = 334;
inline constexpr int16_t PROMPT_WRITE_PROGRAM = 335;
inline constexpr int16_t PROMPT_DELETE_PROGRAM = 336;
inline constexpr int16_t PROMPT_ORIGIN_COLUMN = 337;       // "ORIGIN - RESET ENTIRE COLUMN"
inline constexpr int16_t PROMPT_END_LIFTER = 338;          // "END - LIFTER UP/DOWN"
inline constexpr int16_t PROMPT_F1_STATUS_MENU = 339;
inline constexpr int16_t PROMPT_INVALID_PALLET = 342;
inline constexpr int16_t PROMPT_ALREADY_UNLOADED = 343;
inline constexpr int16_t PROMPT_ABSENT_PALLET = 344;
inline constexpr int16_t PROMPT_CLEAR_SHELF = 345;
inline constexpr int16_t PROMPT_PALLET_EXISTS = 346;
inline constexpr int16_t PROMPT_INVALID_SHELF = 347;
inline constexpr int16_t PROMPT_MAKE_ORDER_ZERO = 348;
inline constexpr int16_t PROMPT_CHANGE_ORDER = 349;
inline constexpr int16_t PROMPT_PERMANENT_ITEM = 350;
inline constexpr int16_t PROMPT_TYPE_STRING = 351;
inline constexpr int16_t PROMPT_LIMITED_TO = 352;
inline constexpr int16_t PROMPT_F1_OPEN_POSITIONS = 354;
inline constexpr int16_t PROMPT_F1_CLOSE_POSITIONS = 355;
inline constexpr int16_t PROMPT_ZERO_SET_POSITION = 356;
inline constexpr int16_t PROMPT_WRITE_OFFSET = 357;
inline constexpr int16_t PROMPT_F2_CHANGE_STATUS = 358;
inline constexpr int16_t PROMPT_F3_CHANGE_TEXT = 359;
inline constexpr int16_t PROMPT_POOL_WAIT = 360;
inline constexpr int16_t PROMPT_SCHEDULE_TITLE = 361;      // "PALLET SCHEDULE TABLE"
inline constexpr int16_t PROMPT_SHELF_OFFSETS_TITLE = 362; // "PALLET POOL SHELF OFFSETS"
inline constexpr int16_t PROMPT_CHANGE_ORDER_HELP = 364;
inline constexpr int16_t PROMPT_F1_MENU_ON = 365;
inline constexpr int16_t PROMPT_F1_MENU_OFF = 366;
inline constexpr int16_t PROMPT_F4_DELETE_TEXT = 367;      // "F4 - DELETE TEXT"
inline constexpr int16_t PROMPT_MENU_OFF_SELECT = 368;
inline constexpr int16_t PROMPT_MENU_ON = 369;
inline constexpr int16_t PROMPT_CLEAR_DELETE = 370;
inline constexpr int16_t PROMPT_ADD_PROGRAM = 371;
inline constexpr int16_t PROMPT_F3_CHANGE = 372;
inline constexpr int16_t PROMPT_F4_RESET = 373;

// Colour attributes of the page (foreground << 4 | background).
inline constexpr int16_t SCHEDULE_COLOUR_TEXT = 7;
inline constexpr int16_t SCHEDULE_COLOUR_HELP = 23;      // help lines and the pictures' lines
inline constexpr int16_t SCHEDULE_COLOUR_ROW = 39;       // the shown row
inline constexpr int16_t SCHEDULE_COLOUR_LEGACY_ROW = 56;
inline constexpr int16_t PICTURE_COLOUR_HIGHLIGHT = 71;  // the part the pallet prompt concerns
inline constexpr int16_t PICTURE_COLOUR_ROW_PALLET = 120;
inline constexpr int16_t PICTURE_COLOUR_PALLET = 192;

// --- the page's state (shared by both variants) ---
extern int16_t schedule_cursor_row;       // 0 the heading row, 1..pallet_count a pallet
extern int16_t schedule_cursor_column;    // 1..4 plain, 1..5 pool
extern int16_t schedule_shown_row, schedule_shown_column;
extern int16_t schedule_prev_row, schedule_prev_column;
extern int16_t schedule_menu_state;       // 0 none, 1 status menu, 2 shelf offsets table
extern int16_t schedule_menu_cursor;      // 0..29
extern int16_t schedule_redraw_request;   // 1 clear and redraw all, 10 table and help
extern int16_t schedule_pending_key;
extern int16_t schedule_changed;
extern int32_t schedule_no_pool, schedule_prev_no_pool;
extern int16_t schedule_full_redraw;      // -1: everything at the next drawing
extern int32_t schedule_next_snapshot_tick;
extern int16_t schedule_help_dirty;
extern int32_t schedule_menu_frame_drawn;
extern uint16_t legacy_menu_flags;        // the old pages' menu flags (the legacy pages)

// The page's draw and key operations (descriptor 33).
void draw_pallet_schedule_page(screen_window_rec* rec);
int16_t filter_pallet_schedule_key(int16_t key);
// Key code 1 (home all screens): the cursor to its first entry, menus closed.
void reset_schedule_page_cursor();
// The name of a stored status code, looked up with the code held in 0..29.
const char* pallet_status_name(int32_t code);
// A pallet's program comment (its directory entry's, up to and including
// its ")"), cut to width characters and written into out (width + 1 bytes);
// empty when no program of the number has one.
void find_pallet_comment(int32_t program, char* out, int16_t width);

// --- the pool variant (schedule_pool_page.cpp) ---
void draw_pool_schedule_page(window_rec* win, int16_t redraw);
void handle_pool_schedule_key(int16_t key);
// The shelf offsets table: axis list and cursor checked at a snapshot, drawn
// at text column x, row y, its keys.
void prepare_shelf_table();
void draw_shelf_table(int16_t x, int16_t y);
void handle_shelf_table_key(int16_t key);
// Draws (on non-zero) or erases the frame at pixels 305..456 x 70..158.
void draw_shelf_table_frame(int16_t on);
extern int16_t shelf_table_row, shelf_table_slot, shelf_table_rows;
extern int16_t shelf_table_axes[4];
extern int16_t shelf_table_axis_count, shelf_table_axis, shelf_table_first_use;

// --- pictures and the APC panel (schedule_pictures.cpp) ---
void draw_changer_picture();
void draw_pool_changer_picture(int16_t shelf_table_open);
void draw_pallet_numbers(window_rec* win, int16_t shown_row);
void draw_pool_pallet_numbers(window_rec* win, int16_t shown_row, int16_t shelf_table_open);
// The APC panel of a receiver changer from the given bit values.
struct apc_panel_values {
  uint8_t inputs[16];   // in the order of the panel's input cells
  uint8_t outputs[12];  // likewise for the outputs
  int32_t step;
};
void read_apc_panel_values(apc_panel_values* v);
void draw_apc_panel(int16_t row, const apc_panel_values* v);
void draw_apc_panel_live(int16_t row);
// The place (pixels of the page window) of pallet number k (0 and 1 on the
// plain picture, pool location k on the pool picture).
void pallet_number_place(int16_t pool, int16_t k, int16_t shelf_table_open, int16_t* x, int16_t* y);
// A pool location's circle and letter ('A' + letter, blank for -1).
void draw_shelf_letter(int16_t x, int16_t y, int16_t dx, int16_t dy, int16_t letter, int16_t col, int16_t row);
void draw_lifter_box(int16_t x, int16_t y);

// --- the legacy full-screen pages and the schedule prompts (legacy_schedule_pages.cpp) ---
void show_legacy_schedule_page();
// The older pool page's picture (seven-segment numbers), help lines and shelf positions table.
void draw_legacy_pool_picture(int16_t redraw, int16_t highlight);
void draw_legacy_pool_help(int16_t mode, int16_t menu, int16_t row);
void run_legacy_positions_table();
void close_legacy_schedule_popup();  // RESET of the pallet changer
void set_schedule_pallet_prompt(int16_t pallet, int16_t clear);
void set_unschedule_pallet_prompt(int16_t pallet, int16_t clear);
void run_none_scheduled_prompt(int16_t request);
void run_next_pallet_signal(int16_t pallet);
extern int16_t legacy_schedule_row, legacy_schedule_column;
extern int16_t legacy_pool_row, legacy_pool_column;
extern int16_t legacy_status_cursor, legacy_status_first, legacy_status_last;
extern int16_t legacy_redraw_count;

// Puts this area's RAM words back to their values at program start.
void reset_schedule_page_words();
void reset_schedule_pool_page_words();
void reset_shelf_table_words();
void reset_legacy_schedule_words();
void reset_legacy_pool_page_words();
