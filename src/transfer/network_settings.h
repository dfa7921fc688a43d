// The network settings block of the file-server board: after it starts the
// server puts a block marked 'N' at mailbox offset 0; the control polls for
// it, keeps six copies of its texts and from then on counts the network as
// ready. No block within 3600 ticks raises alarm 971. Runs on the CNC thread;
// the marker byte is shared with the file-server thread (atomic, the fields
// before it are complete once it reads 'N').
#pragma once
#include <cstdint>

// --- state ---
extern int16_t network_ready;           // 1 once a block (or the server's '[' answer) was seen
extern int16_t network_status;          // 1 block read, 3 block with mode 'S', 2 no block by the deadline, 0 shown
extern int16_t network_reload_request;  // 1 asks for the block again
extern int32_t network_reply_deadline;  // tick_count by which the block must have come
extern char network_user_name[9];
extern char network_password[9];
extern char network_share_path[21];     // 20 received; the copy ends after its 18th character
extern char network_ip_address[16];
extern char network_subnet_mask[16];
extern char network_server_name[9];

// Blanks the six copies and starts the 3600-tick wait for the block.
void clear_network_settings_text();
// Takes a waiting block ('N' at offset 0) or notes that none is there; past
// the deadline (with the server ready) raises alarm 971.
void read_network_settings_reply();
// Asks the server for its block again ('U' at offset 0, command 'V').
void request_network_settings();
// The six copies back into the block and command 'N' (nothing calls it).
void send_network_settings();
// Offset 75 from NETWORK TYPE: 0 '1', 1 '2', 2 '3', 3 and 4 '4'; others leave it.
void put_network_type_in_mailbox();

// --- the network tab of the SETTINGS page (network_tab.cpp) ---
// Each network setting is read and written with a class 'V' request and
// answered with reply 86; two pop-up browsers list the network's servers and
// a server's shares. The settings page calls the tab's draw and key routines
// on every pass while the tab is shown. CNC thread; nothing battery-backed.
struct window_rec;

inline constexpr int network_row_count = 16;
inline constexpr int network_setting_count = 19;    // setting numbers 0..18
inline constexpr int network_text_size = 41;        // 40 characters and the NUL
inline constexpr int network_list_page = 12;        // names per browser page
inline constexpr int network_list_name_size = 17;   // 16 characters and the NUL
inline constexpr int16_t network_no_answer = -999;  // read_network_setting_reply before reply 86
inline constexpr int32_t network_redraw_bit = 0x10000;  // handle_network_settings_key: redraw the tab
inline constexpr int16_t network_load_requested = 255;  // network_load_index after F4
inline constexpr int16_t network_load_idle = -1;

// One row of the tab: label numbers of its caption, group (0 none) and
// prompt, the longest text WRITE accepts, and the network setting it shows.
struct network_row_rec {
  int16_t caption;
  int16_t group;
  int16_t prompt;
  int16_t longest;
  int16_t setting;
};
extern const network_row_rec network_row_table[network_row_count];

// --- tab state ---
extern char network_setting_text[network_setting_count][network_text_size];  // answered texts; "" none
extern int16_t network_address_manual;    // setting 1: 0 address obtained automatically, 1 manual
extern int16_t network_device_state[4];   // settings 14..17: 3 off, any other value on
extern int16_t network_pending_address;   // arrow choice of setting 1 not yet written, -1 none
extern int16_t network_pending_access;    // arrow choice of setting 12 (0 OFF, 1 READ, 2 FULL), -1 none
extern int32_t network_blink_deadline;    // tick of the next blink step of a pending choice
extern int16_t network_blink_phase;       // 1 while the pending choice is drawn highlighted
extern int16_t network_power_up_mark;     // 0, 1 a power-up setting was written, 2 its text is shown
extern int16_t network_setting_pending;   // 1 while a 'V' or list answer is awaited
extern char network_posted_command;       // the command byte of the awaited request
extern int16_t network_load_index;        // F4 load: next entry 0..11, 255 requested, -1 idle
extern int16_t network_tab_refresh;       // non-zero: draw the whole tab at the next pass
extern int16_t network_waiting_shown;     // the waiting text stands at (20, 320)
extern int16_t network_selected_row;      // row of the settings page's cursor, 0..15
extern window_rec* network_tab_window;    // the window the tab was drawn into last
extern int16_t network_server_browser;    // 0 closed, 1 to be opened, 2 open
extern int16_t network_share_browser;
extern int16_t network_server_index;      // selected name, counted from the list's first name
extern int16_t network_share_index;
extern int16_t network_server_count;      // names on the page answered last, 0..12
extern int16_t network_share_count;
extern char network_server_names[network_list_page][network_list_name_size];
extern char network_share_names[network_list_page][network_list_name_size];

// --- the settings page's calls ---
// Draws what changed on the tab: everything after a refresh request, the
// waiting text, the blink of a pending choice, the power-up note, one step of
// the F4 load and the status line.
void draw_network_settings_tab(window_rec* win, const char* title, const int16_t* rows, int16_t row);
// The key left to the settings page (0 when the tab used it), with
// network_redraw_bit set when the tab is to be drawn again.
int32_t handle_network_settings_key(int16_t key);
void set_network_tab_refresh(int16_t value);
int16_t get_network_tab_refresh();
const char* get_network_row_group_text();    // " - " and the selected row's group, or ""
const char* get_network_row_prompt();        // the selected row's prompt
const char* get_network_row_caption(int16_t row);  // caption of row 0..15, "" for any other

// --- requests and answers ---
// Sends setting with kind 0 read, 1 write, 2 right arrow, 3 left arrow; takes
// and clears the input line. 0 when nothing was sent or changed.
int16_t send_network_setting(int16_t setting, int16_t kind);
// Takes an answer once reply 86 is there: its result byte (0 done), or
// network_no_answer before.
int16_t read_network_setting_reply();
void request_network_server_list(int16_t first);  // command 'a' from name index first
void request_network_share_list(int16_t first);   // command '`' for the remote server name
void step_network_settings_load();  // reads the next of the twelve settings of the F4 load
void show_network_status();
void draw_network_value(int16_t row, int16_t highlighted);

// --- the browsers ---
int16_t network_browser_open();  // -1 while a browser is open, else 0
void open_server_browser();
void open_share_browser();
void close_browser();
// The browser's use of key: 0 when used, else the key.
int16_t handle_server_browser_key(int16_t key);
int16_t handle_share_browser_key(int16_t key);

void reset_network_tab_words();

// Puts this area's RAM words back to their values at program start.
void reset_network_settings_words();
