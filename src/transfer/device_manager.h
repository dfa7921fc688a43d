// The device manager's model: the device types (program memory, floppy, hard
// drive, USB device, network share) with their labels and root paths, the
// battery-backed transfer record, the listing record of each device and how a
// page of it is read (from program memory, or through the file request layer
// from a device), the memory listing with its hidden O9000-O9999 range,
// directory navigation, search, the small path and name routines the disk
// transfers and the language loader use, and the question box. Names that
// come from a device (listing entries, the work directory) pass
// check_outside_name before they join a path; the server's drive folders
// confine them again. Runs on the CNC thread; owns `file_transfer_state` in
// battery-backed memory.
#pragma once
#include <cstddef>
#include <cstdint>

#include "executive/bbu_layout.h"

struct screen_window_rec;
struct tab_list_rec;
struct popup_items_rec;

// --- device types: the index of everything kept per device ---
inline constexpr int16_t DEVICE_MEMORY = 0;
inline constexpr int16_t DEVICE_FLOPPY = 1;
inline constexpr int16_t DEVICE_HARD_DRIVE = 2;
inline constexpr int16_t DEVICE_USB = 3;
inline constexpr int16_t DEVICE_NET_SHARE = 4;
inline constexpr int16_t device_list_count = 5;   // listed devices, types 0..4
inline constexpr int16_t device_type_count = 7;   // with the two spare types
inline constexpr int16_t device_page_rows = 23;   // rows of a listing page
inline constexpr int16_t device_path_limit = 127; // characters of a directory below the root
inline constexpr int16_t usb_state_ready = 117;   // 'u': a USB medium is mounted (board type 4)

// The battery-backed transfer record (one instance at bbu::file_transfer_state).
struct file_transfer_state_rec {
  int16_t words[2];              // cleared by the reset
  uint8_t device_enables[10];    // per device type: 0 offered, 3 not offered; memory 1 after the reset
  char work_directory[512];      // of a rename; searched by the language loader and the updater
  char target_file_name[256];    // the file of a rename or delete
  char source_file_name[256];
  char source_directory[512];
  char destination_directory[512];
  uint8_t source_device;
  uint8_t destination_device;    // 0: none chosen yet (taken as the hard drive)
  uint8_t spare_bytes[2];
  int16_t spare_words[2];
};
static_assert(sizeof(file_transfer_state_rec) == bbu::file_transfer_state_size);
inline file_transfer_state_rec& file_transfer_state = bbu_ref<file_transfer_state_rec>(bbu::file_transfer_state);

// A row of a listing.
struct device_list_entry_rec {
  uint8_t is_directory;  // 0xFF directory, 0 file
  char name[128];        // memory: "Onnnnn" and the comment
  char details[35];      // size, date and time columns
  int32_t size;          // bytes
};

// The listing of one device.
struct device_list_rec {
  char directory[256];   // below the root, each level ending in "\"; empty at the root
  int16_t entry_count;   // entries of the whole directory (memory: listed programs)
  int16_t cursor_row;    // 0..22
  int16_t page_start;    // directory index shown on row 0, a multiple of 23
  int16_t open_error;    // 1 after a failed read of the device: list keys are ignored
  const char* label;     // the device's tab title
  device_list_entry_rec rows[device_page_rows];
};

// --- state ---
extern int16_t device_status_state;  // the USB state byte of the last device status answer (117 'u' .. 121)
extern int8_t usb_state;             // board type 4: 117 ready, 118 no medium, ...; 0xFF not known yet
extern uint8_t device_enables_now[device_list_count];  // working copy of the offered devices
extern uint8_t device_tab_map[device_list_count];      // device type of each tab, 0xFF after the last
extern int16_t current_device;       // device type of the current tab
extern int16_t last_listed_device;   // -1 none yet
extern device_list_rec device_lists[device_list_count];
extern int16_t hidden_first_index;   // directory index of the first O9000-O9999 program hidden by setting 23, 0 none
extern int16_t hidden_last_index;    // and of the last

// --- devices, paths and names ---
// The root of a device into out (size bytes): form 1 "/mnt/X/...", else "X:\...";
// writes nothing for an unknown type. 0, or -1 for an unknown type.
int16_t device_root_path(int16_t type, char* out, size_t size, int16_t form);
// After a DOS-form root of the network drive ("F..."), with setting 135
// (NETWORK TYPE) at 1: appends the share path without its trailing blanks and
// a "\". Called right after the root is put into path.
void append_share_prefix(char* path, size_t size);
void get_device_label(int16_t type, char* out, size_t size);  // the path label ("HARD DRV:~\")
const char* get_device_title(int16_t type);                     // the tab title ("HARD DRIVE")
// The destination device's label and directory (the hard drive when none is chosen).
void get_device_directory_path(char* out, size_t size);
// Whether the typed file exists in the destination (to_destination) or source
// directory: 0 yes, else the find-first result (-16, -999 shown).
int32_t resolve_device_file_name(int16_t to_destination);
// A find-first for the destination (or source) device and directory; its result.
int32_t check_device_directory();
int16_t check_destination_reply();  // check_device_reply for the destination device
// 1 the device is not mounted, 2 a permission reply, else 0 (boards of version 10 and above).
int16_t check_device_reply(int16_t device, device_list_rec* list, const char* text);
// find_first_file; once more after 50 ticks on the floppy and the USB device.
int32_t find_first_with_retry(const char* pattern, int16_t device);
void join_name_extension(char* name);               // board type 4: "NAME EXT" -> "NAME.EXT"
void to_forward_slashes(char* out, size_t size, const char* path);
int16_t check_file_name(const char* name);          // non-zero (shown) for a name no device takes
// check_outside_name and check_file_name for a name that goes into a system
// command text, which also refuses an apostrophe, '*' and '?' and, where the
// text leaves the name unquoted (quoted 0), a blank or a double quote: 0 good,
// non-zero after "FILE NAME INVALID".
int16_t check_command_name(const char* name, int16_t quoted);
int16_t check_memory_locked();                       // -1 (shown) while program memory is locked

// --- listings ---
// Reads one page (rows rows) of a device into list: the rows filled, -1 when
// the device cannot be read, -4 when the server stopped answering or the page
// start lies beyond the end.
int16_t read_device_listing(int16_t device, device_list_rec* list, int16_t rows, int16_t dirs_only);
int16_t list_memory_programs();                 // the memory page; the rows filled
void clear_device_lists(int16_t device);        // -1 all five
// The cursor row's directory: 2 up (or nothing to do), 1 down (or refused), 0 a file, -1 ".." at the root.
int16_t enter_directory(int16_t device);
// Finds the first row holding text: -1 found (page and row made current), 0 not found.
int16_t search_device_listing(int16_t device, device_list_rec* list, const char* text);
// The next entry of the running find as a text line into out: the length.
int16_t read_directory_entry_text(char* out, size_t size);
// Language files of the work directory of a device: names into out (up to
// 512 rows of language_entry_size), sizes into sizes; the number kept.
inline constexpr int language_entry_size = 16;
inline constexpr int16_t language_entry_limit = 512;
int16_t list_directory_files(int16_t device, char (*out)[language_entry_size], int32_t* sizes, int16_t filter);
// Memory listing row (page start + cursor row) -> directory index, and back
// (-1 for a hidden program), skipping the hidden O9000-O9999 range.
int16_t memory_row_to_index(int16_t row);
int16_t memory_index_to_row(int16_t index);

// --- routines of the listings that nothing calls ---
// Trailing blanks from position backwards become NULs: the last character left, -1 none.
int16_t trim_trailing_blanks(char* text, int16_t position);
// A listing line of a long file name into out.
void format_long_file_name(char* out, size_t size, const char* name);
// The directory index of the program numbered by the digits of a memory row's
// name (the cursor row's when name is null); -1 when no program has it.
int16_t memory_row_program_index(const char* name);

// --- start-up ---
void reset_transfer_globals();  // start-up: FNC off, no system command pending
void init_device_manager();     // power-up: the battery-backed transfer record reset

// --- the question box and the page ---
// Shows "OVERWRITE" (kinds 0, 1) or "DEL" (kind 2), the name and "(Yes/No/All)?"
// (kind 1) or "(Y/N)?", and waits for the answer. Kind 1 returns the key ('Y',
// 'N', 'A', KCANCEL or KRESET); other kinds 0 for Y and -1 otherwise.
int16_t confirm_file_overwrite(const char* name, int16_t kind);

// --- the page (LIST PROG, window descriptor 27) ---
// A resumable file operation: first -1 for its first step, 0 for each next;
// > 0 a step was started, 0 finished, < 0 stopped after its message.
using list_operation_fn = int16_t (*)(int16_t device, int16_t first);
inline constexpr int16_t KSELECT_ALL = 1133;  // host code of Ctrl with virtual key 133, passed through
inline constexpr int16_t help_item_load_languages = 500;
inline constexpr int16_t help_item_special_symbols = 501;

extern int16_t device_page_key;        // the key of the current pass
extern int16_t device_help_toggle;     // set by the first HELP, cleared by the second and by a redraw
extern int16_t pending_list_key;       // chosen in the LIST PROG HELP popup, taken on the next pass
extern int16_t leave_list_flag;        // raised by request_leave_list (0)
extern int16_t device_error_pending;   // a listing re-read failed: shown by the next tab selection
extern list_operation_fn list_operation;  // the running operation, or null
extern int8_t list_operation_state;   // 0 idle, -1 started, 1 and 2 waiting, 3 done, 4 done keeping the selection, 5 done without re-read
extern int16_t list_operation_steps;  // steps of the running operation
extern int16_t device_redraw_request;  // -1: close the popups and draw the tab strip on this pass
extern int16_t language_loader_finished;  // set when the language loader of help item 500 ended
extern int16_t listing_reread_waiting;  // a re-read waits for the answer of the operation's system command
extern uint8_t last_seen_enables[device_list_count];

void draw_device_manager_page(screen_window_rec* rec);
int16_t handle_device_manager_page_key(int16_t key);
void build_device_tabs(int16_t first);
void run_device_list_tab(int16_t redraw);
void on_device_tab_selected();
// 0 nothing to redraw, 1 redraw the rows, 2 re-read the page, -1 FNC was ended.
int16_t handle_device_list_key(int16_t key);
// Resets the device manager: transfer record, tab strip on memory, lists emptied, popups closed.
void reset_device_lists();
int16_t request_leave_list(int16_t op);  // op 0 raises the flag; op 1: -1 and cleared when raised, else 0
int16_t is_cursor_key(int16_t key);      // -1 for LEFT .. PAGE DOWN
void set_pending_list_key(int16_t key);
int16_t get_pending_list_key();
int16_t get_current_device();            // the device type of the current tab
// Makes op the running operation and runs its first step; its answer.
int16_t start_list_operation(list_operation_fn op);
tab_list_rec* get_device_tab_list();
void fill_list_prog_help_menu(popup_items_rec* area);
int16_t handle_list_prog_help_item(int16_t id);
void fill_special_symbols_menu(popup_items_rec* area);
int16_t handle_special_symbol_item(int16_t id);
// The editor's first line and edit position at the start of the current program; page 33 redrawn.
void reset_editor_view_to_program();

// --- the file operations the keys start (device_copy.cpp) ---
// Copies the selection (or the cursor file) from its device, else from the
// current device, into the destination device: programs into device files,
// device files into memory, device files to a device (one system command a
// step) or a program duplicated in memory.
int16_t copy_files(int16_t destination, int16_t first);
// copy_files into the COPY TO dialog's chosen device and browse path; when it
// ends the destination chosen before comes back.
int16_t copy_to_destination(int16_t destination, int16_t first);
// Makes the typed directory in the listed one (device_file_commands.cpp, with delete and rename).
int16_t make_directory(int16_t device, int16_t first);
// Deletes the selected files (after one question), the typed or the cursor file; one a step.
int16_t delete_files(int16_t device, int16_t first);
// Renames the cursor file or directory to the typed name.
int16_t rename_file(int16_t device, int16_t first);
// Makes the cursor file the FNC program: file view 0 on it, MEM mode, page 33 (fnc_file.cpp).
void select_fnc_file();
// Ends FNC: views closed, program-source bits cleared, the active program back on memory.
void clear_fnc_file();
// -1 when the cursor row is the active FNC file, else 0.
int16_t is_cursor_on_fnc_file();
// The COPY TO popup at its device level (the browse path emptied).
void open_copy_to_dialog();
// Fill operation of every COPY TO level: the devices, or the directories of
// the browse path under the SELECT row.
void fill_copy_to_menu(popup_items_rec* area);
// WRITE on a COPY TO item: a device or directory opens the next level, SELECT
// (or MEMORY) starts the copy, ".." goes back; -1 (the popups stay or were closed).
int16_t browse_copy_destination(int16_t item);
// The popup's wrap notice: DOWN past the last item shows the second page of
// a long directory, UP past the first item the first page again.
void handle_copy_to_item(int16_t item, int16_t code);

// --- copy state ---
extern uint8_t copy_to_flag;               // set while copy_to_destination runs copy_files
extern int16_t copy_remembered_program;    // selected program before a copy of selected programs
extern int16_t copy_duplicate;             // the cursor file copied under the typed name in its directory
extern int16_t copy_loading_file;          // -1 while a device file is read into memory: its name is the source's
extern char copy_browse_path[256];         // COPY TO: directories entered, each ending in "\"
extern int16_t copy_chosen_device;         // COPY TO: the destination device, -1 none
extern uint8_t saved_destination_device;   // the destination before a COPY TO copy
extern char saved_destination_directory[512];
extern device_list_rec copy_browse_list;   // COPY TO: 16 rows, directories only
extern char copy_select_label[58];         // COPY TO: the SELECT row
extern uint8_t copy_device_level;          // COPY TO: the device level is the top popup
void reset_device_copy_words();            // the copy's RAM words at program start
void reset_copy_to_dialog_words();        // the COPY TO dialog's RAM words at program start
// Opens the SAVE AND LOAD popup of the device tables (save_load_popup.cpp).
void open_save_and_load_popup();
void fill_save_load_menu(popup_items_rec* area);  // 16 items at 180, 55, 360 wide, with help lines
// Runs item value (0..8 save, 9..15 load) on the typed name, or for a load
// without one on the highlighted file; closes the popups, re-reads the page
// after a save. Returns 0.
int16_t run_save_load_item(int16_t value);

// --- display ---
void draw_device_listing(int16_t device, int16_t usb, device_list_rec* list, int16_t unused);
void draw_device_summary(int16_t is_device, int16_t count);
void draw_active_program_box();
void draw_current_directory(device_list_rec* list, int16_t x, int16_t y);
void draw_usb_status_lines(int16_t column, const char* line1, const char* line2);
// Board 12.03 and later: the floppy and USB capacity lines from the 16-byte record.
void draw_device_capacity(int16_t unused, const uint8_t* capacity);
void draw_device_open_error(const char* name, int16_t kind);
void draw_waiting_for_server(int16_t clear);
void show_device_message(const char* text);
void show_device_hint(const char* text, int16_t flag);
void refresh_device_hint();  // the box is drawn again (the tab strip drew over its top)
void clear_device_status_area();
void finish_device_page_draw();
// The text a listing row shows (cut at 70 characters) into out.
void format_listing_row(char* out, size_t size, int16_t device, const device_list_rec* list, int16_t row);
// The memory summary text ("   1 PROGRAM", "  3 PROGRAMS  97% FREE (...)") into out.
void format_memory_summary(char* out, size_t size, int16_t count);
// The current-directory text of draw_current_directory into out.
void format_current_directory(char* out, size_t size, const char* title, const char* directory);
extern char device_hint_text[256];    // the text the hint box shows
extern char device_summary_text[96];  // the summary line as last drawn
extern char device_selection_text[96];  // the selection line as last drawn

// --- selection buffer and active program ---
inline constexpr int16_t selection_slot_count = 128;
inline constexpr int16_t selection_name_size = 82;
struct selection_slot_rec {
  int16_t key;                      // overall listing index (memory: directory index); -1 free
  char name[selection_name_size];
  int32_t size;                     // bytes
};
struct selection_buffer_rec {
  int16_t device;                   // -1 none
  char label[64];
  char directory[256];
  selection_slot_rec slots[selection_slot_count];
  int16_t count;
  int16_t used;                     // -1 after the first selection; never cleared
  int16_t iterator;                 // slot position of next_selected_file
};
struct active_program_rec {
  int16_t device;
  int32_t program;                  // directory index on memory, -1 for a device file
  char directory[256];
  char file_name[128];
};
extern selection_buffer_rec selection_buffer;
extern selection_buffer_rec saved_selection_buffer;  // UNDO's copy
extern active_program_rec active_program;

// Adds or removes one file: 0 changed, -1 refused (buffer full, bad name).
int16_t toggle_file_selection(int16_t device, const char* directory, int16_t page_start, int16_t row,
                              const char* name, int32_t size, int16_t draw);
void clear_file_selection();
void restore_file_selection();
// Mode 1 from the first slot, 2 after the last returned: the slot's key, -1 at the end.
int16_t next_selected_file(int16_t mode, char* name, int32_t* size);
void select_all_files(int16_t device, const char* directory);
// The text up to the first blank (at most 80 characters) into out: -1 when "<DIR>" follows, else 0.
int16_t split_listing_name(const char* text, char* out);
void set_selection_source(int16_t device, const char* label);
int16_t get_selection_count();
int16_t get_selection_device();
const char* get_selection_label();
const char* get_selection_directory();
void draw_selection_marks(int16_t device, const char* directory, int16_t page_start, int16_t active_row);
void draw_row_mark(int16_t on, int16_t row, int16_t kind, int16_t device);
void set_active_program(int16_t device, int32_t program, const char* directory, const char* name);
int16_t get_active_device();
const char* get_active_directory();
const char* get_active_file_name();
int32_t get_active_program_row();
// Nothing calls these three: a key among the selected keys (0xFF, else 0), and
// the 8- and 16-pixel glyph painters (position in pixels, or in 8 x 14 cells
// when cells is set; erase clears the glyph; keep_background leaves clear bits; invert the 16-bit one).
uint8_t is_key_selected(int16_t key);
void paint_glyph_8(const uint8_t* rows, int16_t x, int16_t y, int16_t cells, int16_t erase, int16_t keep_background);
void paint_glyph_16(const uint16_t* rows, int16_t x, int16_t y, int16_t cells, int16_t erase, int16_t keep_background,
                    int16_t invert);

// --- USB media state and device status ---
extern int16_t usb_query_pending;     // a status query was not answered in time
extern int32_t usb_deadline;          // tick when a pending query is given up
extern uint8_t usb_write_protected;
extern uint8_t usb_medium_kind_4;     // programs are not run from this medium
extern double usb_size;               // bytes; -1 unknown
extern double device_free_space;      // bytes; -1 unknown
extern int16_t write_protect_shown;
extern int32_t usb_mount_deadline;
extern int16_t usb_mount_aborted;
extern int32_t status_poll_next;
extern int16_t status_poll_alarm;
extern int16_t status_poll_count;
extern int16_t usb_refresh_request;   // a file operation changed the USB medium: show its state again
extern char usb_status_text[2][2][24];  // the two lines of the two columns as last drawn

double query_device_status();                 // free bytes, or -1
int16_t check_usb_present();                  // 0xFF when a medium is ready, else 0
int16_t post_device_command_and_wait(char command);  // the reply, 0 none
void show_usb_media_status();
void on_usb_media_missing();
int16_t check_write_protected();              // 1 (shown) on a protected medium
int16_t step_usb_mount(int16_t device, int16_t first);
// The two size lines of a ready medium into the two buffers.
void format_usb_sizes(double size, double free_space, char* size_line, char* free_line, size_t n);

// Puts the question box's RAM words back to their values at program start.
void reset_device_question_words();
// Put the page's, the selection's and the USB state's RAM words back to their values at program start.
void reset_device_page_words();
void reset_device_selection_words();
void reset_usb_status_words();
void reset_device_display_words();
// Puts the listings' RAM words back to their values at program start.
void reset_device_listing_words();

// Copies text into out, cut to size - 1 characters and NUL-ended (a null
// text gives an empty one); the device manager's names and titles.
void copy_device_text(char* out, size_t size, const char* text);
