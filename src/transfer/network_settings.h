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

// --- the NETWORK page of the SETTINGS page: its 16 rows (900-915) in the
// page's content area; it takes the keys while that page is current ---
struct window_rec;

// Draws the 16 rows with the row of `slot` highlighted, or the waiting text until the file board answers.
void draw_network_settings_tab(window_rec* win, const char* title, const int16_t* rows, int16_t slot);
// The key left to the settings page, 0 when the tab used it.
int16_t handle_network_settings_key(int16_t key);
void set_network_tab_refresh(int16_t flag);      // -1: fetch and draw the rows again
const char* get_network_row_label(int16_t row);  // row 900..915
const char* get_network_hint();
const char* get_network_value_hint();

// Puts this area's RAM words back to their values at program start.
void reset_network_settings_words();
