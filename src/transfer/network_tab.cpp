// The network tab of the SETTINGS page and its two browsers. The file-server
// board keeps the network configuration; the tab reads and writes each of its
// settings with one class 'V' request at a time (answer: reply 86 with the
// setting number, a result byte and the text) and lists the network's servers
// ('a') and a server's shares ('`') in pop-up browsers. Nothing waits: a
// request is posted, the reply word is looked at on each pass, and the tab
// draws what changed. The texts travel in the mailbox only; the control
// keeps them as texts. CNC thread; nothing battery-backed.
#include <cstdio>
#include <cstring>

#include "config.h"
#include "diagnostics/online_monitor.h"
#include "emulator/file_server.h"
#include "emulator/tick_count.h"
#include "executive/input_line.h"
#include "executive/key_codes.h"
#include "executive/machine_state.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "transfer/device_manager.h"
#include "transfer/disk_transfer.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"
#include "transfer/network_settings.h"

// --- operator texts (label numbers unless named otherwise) ---
namespace {
// The mill and lathe label tables number the same texts differently, so is_mill picks the number
// at compile time. A new label needs both numbers unless, like 9 and 550, it is the same in both.
constexpr int16_t LABEL_ENTER_TEXT = is_mill ? 603 : 591;
constexpr int16_t LABEL_USE_ARROWS = 9;
constexpr int16_t LABEL_HELP_MOVE = is_mill ? 611 : 602;      // PRESS UP AND DOWN CURSOR ...
constexpr int16_t LABEL_HELP_CHANGE = is_mill ? 612 : 603;    // F4 TO REFRESH SETTINGS ...
constexpr int16_t LABEL_WAITING = 550;                        // WAITING FOR COMMUNICATIONS COMPUTER ...
constexpr int16_t LABEL_FAILED_LOAD = is_mill ? 537 : 519;    // FAILED LOAD-TO SET,CYCLE POWER
constexpr int16_t LABEL_DRIVERS_NOT_LOADED = is_mill ? 556 : 539;
constexpr int16_t LABEL_TEXT_TOO_LONG = is_mill ? 548 : 530;
constexpr int16_t LABEL_SWITCH_OFF = is_mill ? 607 : 600;     // "OFF"
constexpr int16_t LABEL_SWITCH_ON = is_mill ? 608 : 599;      // "ON "
// Indexed by network_pending_access, so the order OFF, READ, FULL must match its values 0, 1 and
// 2.
constexpr int16_t LABEL_ACCESS[3] = {is_mill ? 604 : 593, is_mill ? 605 : 594, is_mill ? 606 : 601};  // OFF READ FULL
// A setup page text, fetched with get_setup_page_text; the LABEL_ numbers go through
// get_label_text.
constexpr int16_t SETUP_ACTIVE_AT_POWER_UP = is_mill ? 257 : 280;  // SETTINGS ACTIVE ON NEXT POWER UP
constexpr const char* fnc_mode_text = "Network settings not available in FNC mode";

// Groups of the rows.
constexpr int16_t GROUP_TCP_IP = is_mill ? 614 : 605;
constexpr int16_t GROUP_SHARE_SETUP = is_mill ? 621 : 612;
constexpr int16_t GROUP_SHARE_ACCESS = is_mill ? 627 : 618;
constexpr int16_t GROUP_DEVICES = is_mill ? 630 : 624;
}  // namespace

// Captions per row; the LATHE numbers are its own table's.
const network_row_rec network_row_table[network_row_count] = {
    // caption                       group               prompt             longest setting
    {is_mill ? 613 : 604, 0,                  LABEL_ENTER_TEXT, 40, 0},   // CNC NETWORK NAME
    {is_mill ? 637 : 634, GROUP_TCP_IP,       LABEL_USE_ARROWS, 3,  1},   // OBTAIN ADDRESS AUTOMATICALLY
    {is_mill ? 616 : 607, GROUP_TCP_IP,       LABEL_ENTER_TEXT, 15, 2},   // IP ADDRESS
    {is_mill ? 617 : 608, GROUP_TCP_IP,       LABEL_ENTER_TEXT, 15, 3},   // SUBNET MASK
    {is_mill ? 618 : 609, GROUP_TCP_IP,       LABEL_ENTER_TEXT, 15, 4},   // DEFAULT GATEWAY
    {is_mill ? 636 : 632, GROUP_TCP_IP,       LABEL_ENTER_TEXT, 40, 18},  // DNS SERVER
    {is_mill ? 620 : 611, GROUP_TCP_IP,       LABEL_ENTER_TEXT, 40, 6},   // DOMAIN/WORKGROUP NAME
    {is_mill ? 623 : 614, GROUP_SHARE_SETUP,  LABEL_ENTER_TEXT, 40, 8},   // REMOTE SERVER NAME
    {is_mill ? 626 : 617, GROUP_SHARE_SETUP,  LABEL_ENTER_TEXT, 40, 11},  // REMOTE SHARE PATH
    {is_mill ? 624 : 615, GROUP_SHARE_SETUP,  LABEL_ENTER_TEXT, 40, 9},   // USER NAME
    {is_mill ? 625 : 616, GROUP_SHARE_SETUP,  LABEL_ENTER_TEXT, 40, 10},  // PASSWORD
    {is_mill ? 628 : 621, GROUP_SHARE_ACCESS, LABEL_USE_ARROWS, 1,  12},  // ACCESS TO CNC SHARE
    {is_mill ? 631 : 625, GROUP_DEVICES,      LABEL_USE_ARROWS, 1,  14},  // FLOPPY ENABLED
    {is_mill ? 633 : 627, GROUP_DEVICES,      LABEL_USE_ARROWS, 1,  15},  // HARD DRIVE ENABLED
    {is_mill ? 639 : 638, GROUP_DEVICES,      LABEL_USE_ARROWS, 1,  16},  // USB DEVICE ENABLED
    {is_mill ? 634 : 628, GROUP_DEVICES,      LABEL_USE_ARROWS, 1,  17},  // NET SHARE ENABLED
};

// Indexed by setting number, not by row: row 5 (DNS SERVER), for example, shows entry 18. The
// on/off rows draw from network_address_manual and network_device_state instead.
char network_setting_text[network_setting_count][network_text_size];
int16_t network_address_manual;
int16_t network_device_state[4];
// 0 is a real choice here and in network_pending_access, so "nothing pending" has to be -1 and
// zeroing these words would create a choice.
int16_t network_pending_address;
int16_t network_pending_access;
int32_t network_blink_deadline;
int16_t network_blink_phase;
int16_t network_power_up_mark;
int16_t network_setting_pending;
char network_posted_command;
// Also passes through 12: all twelve entries have been stepped through and the next step ends the
// load with a redraw.
int16_t network_load_index;
int16_t network_tab_refresh;
int16_t network_waiting_shown;
int16_t network_selected_row;
window_rec* network_tab_window;
int16_t network_server_browser;
int16_t network_share_browser;
int16_t network_server_index;
int16_t network_share_index;
int16_t network_server_count;
int16_t network_share_count;
char network_server_names[network_list_page][network_list_name_size];
char network_share_names[network_list_page][network_list_name_size];

namespace {

// Network setting numbers the tab's rules name.
enum : int16_t {
  // These values travel in the mailbox, as the request letter on the way out and as the kind byte
  // of the answer, so they cannot be renumbered.
  NET_CNC_NAME = 0,
  NET_OBTAIN_ADDRESS = 1,
  NET_IP_ADDRESS = 2,
  NET_SUBNET_MASK = 3,
  NET_GATEWAY = 4,
  NET_SETTING_5 = 5,
  NET_DOMAIN = 6,
  NET_SETTING_7 = 7,
  NET_SERVER_NAME = 8,
  NET_USER_NAME = 9,
  NET_PASSWORD = 10,
  NET_SHARE_PATH = 11,
  NET_SHARE_ACCESS = 12,
  NET_SHARE_DRIVE = 13,
  NET_FLOPPY = 14,
  NET_HARD_DRIVE = 15,
  NET_USB = 16,
  NET_NET_SHARE = 17,
  NET_DNS_SERVER = 18,
};

// Answer kinds besides a setting number.
constexpr uint8_t answer_share_list = 87;
// The list answers arrive under the same reply code 86 as the settings. Their kinds lie above the
// setting numbers 0..18, so one kind byte tells them all apart.
constexpr uint8_t answer_server_list = 88;
constexpr int16_t reply_network_setting = 86;

// Request kinds of send_network_setting.
constexpr int16_t KIND_READ = 0;
// Read and write go out in the mailbox as they are. The two arrow kinds stay inside the control:
// arrow_setting turns them into a local choice or into a write.
constexpr int16_t KIND_WRITE = 1;
constexpr int16_t KIND_RIGHT = 2;
constexpr int16_t KIND_LEFT = 3;

// Also the XOR mask of the arrows: starting from 0 a switch goes 0, 3, 0, so left and right do the
// same.
constexpr int16_t device_off = 3;  // state byte of settings 14..17 that means off
constexpr int32_t blink_ticks = 20;

// The F4 load reads these, in this order.
constexpr int16_t load_order[12] = {0, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 18};

// Where the tab draws (client pixels of the settings page's content window).
constexpr int16_t caption_x = 15;
// 15 + 380 = 395, the x of the values: caption and value fields meet without overlapping, so a
// value can be redrawn without touching its caption.
constexpr int16_t caption_width = 380;
constexpr int16_t value_x = 395;
constexpr int16_t value_width = 120;
constexpr int16_t first_row_y = 40;
// Row 15 starts at 40 + 14 * 15 = 250, which keeps the rows clear of the help lines at 290 and 305
// and the note at 320.
constexpr int16_t row_step = 14;
constexpr int16_t help_x = 20;
constexpr int16_t help_y[2] = {290, 305};
// One line shared by the FNC text, the waiting text and the power-up note; drawing one replaces
// the other.
constexpr int16_t note_y = 320;
constexpr int16_t note_width = 600;
constexpr int16_t even_row_colour = 189;
constexpr int16_t value_colour = 2;
constexpr int16_t value_highlight_colour = 10;

// The browsers' popup, in text cells.
constexpr int16_t popup_col0 = 31, popup_col1 = 79, popup_row0 = 13, popup_row1 = 20;
// Four rows and a step of 16 columns put the 12 names of a page into three columns at 32, 48 and
// 64. The step equals the 16 characters of a name, so the columns touch but do not overlap.
constexpr int16_t list_col = 32, list_row = 15, list_rows = 4, list_column_step = 16;
constexpr int16_t title_colour = 113;
constexpr int16_t cancel_colour = 65;
constexpr int16_t name_colour = 7;
constexpr int16_t selected_name_colour = 71;
constexpr int16_t debug_col = 2, debug_row = 30;

uint8_t* const mailbox = file_device_mailbox;
// Handed out by pointer and rewritten by the next call that finds a group, so a caller must use or
// copy the text before then.
char network_group_text[96];  // the text get_network_row_group_text returns

// Gates what depends on the board's version: setting 18, the share list and the handling of both
// browsers need at least 10.
bool board_at_least(uint8_t major) { return file_board_version_major >= major; }

// The lock bit works inverted: a clear bit counts as locked, and then only while memory_lock_armed
// is set as well.
bool memory_lock_engaged() {
  return (keypad_switch_word.load(std::memory_order_relaxed) & KEYPAD_MEMORY_LOCK) == 0 && memory_lock_armed != 0;
}

// True from the moment the server is ready until its block is seen or the deadline has passed
// (status 2). Meanwhile the tab shows the waiting text and gives every key back unused.
bool block_awaited() { return get_file_server_ready() && network_ready == 0 && network_status != 2; }

// The row comes from the settings page and is not checked when it is stored, so an index outside
// the table gives nullptr here and callers must test for it.
const network_row_rec* selected_row() {
  int16_t r = network_selected_row;
  return r >= 0 && r < network_row_count ? &network_row_table[r] : nullptr;
}

// Writing one of these sets network_power_up_mark, which brings up the note that settings become
// active at the next power up.
bool acts_at_power_up(int16_t setting) {
  switch (setting) {
    case NET_CNC_NAME: case NET_OBTAIN_ADDRESS: case NET_IP_ADDRESS: case NET_SUBNET_MASK:
    case NET_GATEWAY: case NET_DOMAIN: case NET_USER_NAME: case NET_PASSWORD: case NET_DNS_SERVER:
      return true;
    default:
      return false;
  }
}

// These three can be read or written only while the address is set manually; send_network_setting
// refuses them otherwise.
bool is_address_setting(int16_t setting) {
  return setting == NET_IP_ADDRESS || setting == NET_SUBNET_MASK || setting == NET_GATEWAY;
}

// Settings 2, 3, 4 (and 18 on boards of version 10 on) come back with blanks
// between the numbers: the first three blanks among the first 15 characters
// become dots.
void dot_address(char* text) {
  int16_t dots = 0;
  for (int16_t i = 0; i < 15 && text[i] != 0 && dots < 3; ++i)
    if (text[i] == ' ') {
      text[i] = '.';
      ++dots;
    }
}

// Works in place; a text of nothing but blanks becomes empty.
void trim_right(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = 0;
}

// --- posting ---

void post_network_command(char command) {
  // The command byte is set last, once the request's fields and these two words are in place. The
  // byte is remembered because read_network_setting_reply has to clear the same one.
  network_setting_pending = 1;
  network_posted_command = command;
  set_mailbox_command(uint8_t(command));
}

// Posts one class 'V' request. The kind and byte fields are used in both directions: here they
// carry read/write and an extra value, in the answer the setting number and the result. The
// setting number itself goes out as the request letter.
void post_setting_request(int16_t setting, int16_t kind, uint8_t byte5, const char* old_text, const char* value) {
  // Cleared before anything is posted, so that a reply code left from an earlier request cannot be
  // taken for this answer.
  file_server_reply_code.store(0, std::memory_order_release);
  mailbox[mbox::settings_kind] = uint8_t(kind);
  mailbox[mbox::settings_byte] = byte5;
  mailbox_put_text(mbox::settings_old, mbox::settings_value, old_text);
  mailbox_put_text(mbox::settings_value, mbox::fixed_name, value);
  mailbox[mbox::request_class] = 'V';
  mailbox[mbox::request_letter] = uint8_t(setting);
  post_network_command('K');
}

// Asks for one page of names. The index of the first name travels as decimal text in the value
// field, for example "12" for the second page. The LOADING message stays until the list answer
// blanks it.
void post_list_request(char command, const char* text, int16_t first) {
  char index[8];
  std::snprintf(index, sizeof index, "%d", first);
  file_server_reply_code.store(0, std::memory_order_release);
  mailbox[mbox::settings_kind] = 0;
  mailbox[mbox::settings_byte] = 0;
  mailbox_put_text(mbox::settings_old, mbox::settings_value, text);
  mailbox_put_text(mbox::settings_value, mbox::fixed_name, index);
  post_network_command(command);
  show_message(get_message_text(MESSAGE_LOADING), 0);
}

// The tab's own redraw (1); the settings page's requests (-1) come with a
// change of row or display, which drops the pending arrow choices.
void request_redraw() { network_tab_refresh = 1; }

// --- arrows: local choices and the two device switches that go out at once ---

int16_t arrow_setting(int16_t setting, int16_t kind) {
  // For the three-way access choice; the other settings have two states and ignore the direction.
  const int16_t step = kind == KIND_RIGHT ? 1 : -1;
  switch (setting) {
    case NET_OBTAIN_ADDRESS:
      // The first arrow starts from the stored value, later ones from the pending choice: with 0
      // stored the choice goes 1, 0, 1. The stored value stays as it is until WRITE.
      network_pending_address = int16_t((network_pending_address < 0 ? network_address_manual : network_pending_address) ^ 1);
      // A deadline of now together with phase 0 makes the next pass flip to phase 1 at once, so
      // the new choice is first drawn highlighted.
      network_blink_deadline = tick_count.load(std::memory_order_relaxed);
      network_blink_phase = 0;
      break;
    case NET_SHARE_ACCESS:
      // The cycle starts from "none", not from the stored text: from -1, right gives 0 (OFF),
      // while left gives -2, which wraps to 2 (FULL). Right from 2 gives 3 and wraps to 0.
      network_pending_access = int16_t(network_pending_access + step);
      if (network_pending_access < 0) network_pending_access = 2;
      if (network_pending_access > 2) network_pending_access = 0;
      network_blink_deadline = tick_count.load(std::memory_order_relaxed);
      network_blink_phase = 0;
      break;
    // These two change the local state alone; no request goes out from here.
    case NET_FLOPPY:
    case NET_USB:
      network_device_state[setting - NET_FLOPPY] ^= device_off;
      break;
    case NET_HARD_DRIVE: {
      // Settings 14..17 map to entries 0..3 of network_device_state.
      int16_t& state = network_device_state[setting - NET_FLOPPY];
      state ^= device_off;
      // Tested after the flip, so the text describes the new state: "OFF", or the access text when
      // the drive has just been switched on. The value field carries the text of setting 13.
      const char* old_text = state == device_off ? "OFF" : network_setting_text[NET_SHARE_ACCESS];
      post_setting_request(setting, KIND_WRITE, 0, old_text, network_setting_text[NET_SHARE_DRIVE]);
      break;
    }
    case NET_NET_SHARE: {
      int16_t& state = network_device_state[setting - NET_FLOPPY];
      state ^= device_off;
      const bool on = state != device_off;
      // The new state goes out twice, as 1 or 0 in the extra byte and as ON or OFF in the value
      // field.
      post_setting_request(setting, KIND_WRITE, on ? 1 : 0, "WASTE", on ? "ON" : "OFF");
      break;
    }
    default:
      return 0;  // text rows take no arrows
  }
  // Reached only by the cases above that changed something; -1 tells the key handler so.
  request_redraw();
  return -1;
}

// The old text a request carries: most carry "WASTE"; some carry the text
// the server needs beside the value.
const char* old_text_of(int16_t setting) {
  switch (setting) {
    // Server name and share path carry each other, and so do user name and password, so each write
    // hands the board both halves of the pair.
    case NET_SERVER_NAME: return network_setting_text[NET_SHARE_PATH];
    case NET_USER_NAME: return network_setting_text[NET_PASSWORD];
    case NET_PASSWORD: return network_setting_text[NET_USER_NAME];
    case NET_SHARE_PATH: return network_setting_text[NET_SERVER_NAME];
    case NET_SHARE_ACCESS: return network_setting_text[NET_SHARE_ACCESS];
    default: return "WASTE";
  }
}

// A write stores the typed text (or the pending choice) before it goes out.
void store_written_value(int16_t setting, const char* typed) {
  // The caption asks whether the address is obtained automatically, while the word means manual: a
  // typed "OFF" therefore stores 1 and "ON" stores 0. Any other text leaves the word alone, and an
  // empty line takes the pending choice if there is one.
  if (setting == NET_OBTAIN_ADDRESS) {
    if (typed[0] == 0) {
      if (network_pending_address >= 0) network_address_manual = network_pending_address;
    } else if (std::strcmp(typed, "OFF") == 0) {
      network_address_manual = 1;
    } else if (std::strcmp(typed, "ON") == 0) {
      network_address_manual = 0;
    }
  } else if (setting == NET_SHARE_ACCESS) {
    // A pending arrow choice wins over typed text. With neither, the stored text is kept and goes
    // out again.
    if (network_pending_access >= 0)
      copy_device_text(network_setting_text[setting], network_text_size,
                       get_label_text(LABEL_ACCESS[network_pending_access]));
    else if (typed[0] != 0)
      copy_device_text(network_setting_text[setting], network_text_size, typed);
  } else if (setting >= 0 && setting < network_setting_count) {
    // An empty line is stored too, so WRITE without text clears a setting such as USER NAME. The
    // exceptions are the cases in which send_network_setting asks for a list instead.
    copy_device_text(network_setting_text[setting], network_text_size, typed);
  }
}

// --- the browsers' drawing ---

// The popup lies at fixed screen cells, whatever page viewport is set.
struct screen_viewport {
  // Create one as a local before drawing: the constructor saves the page's viewport and switches
  // to the whole screen, and the destructor puts the page's viewport back on every way out.
  int16_t x, y, width, height;
  screen_viewport() {
    get_viewport(&x, &y, &width, &height);
    reset_viewport();
  }
  ~screen_viewport() { set_viewport(x, y, width, height); }
};

void put_cells(int16_t col, int16_t row, int16_t colour, const char* text) {
  set_colour(colour);
  goto_text_cell(col, row);
  put_text(text);
}

// selected counts within the page, 0..11. All twelve cells are drawn, each padded to 16
// characters, so names and the highlight of an earlier drawing are overwritten even when fewer
// names came.
void draw_browser_names(const char (*names)[network_list_name_size], int16_t count, int16_t selected) {
  screen_viewport whole;
  for (int16_t i = 0; i < network_list_page; ++i) {
    char cell[network_list_name_size];
    std::snprintf(cell, sizeof cell, "%-16s", i < count ? names[i] : "");
    // Names run down a column first: name 5 lands in column 32 + 16 * 1 = 48, row 15 + 1 = 16.
    put_cells(int16_t(list_col + list_column_step * (i / list_rows)), int16_t(list_row + i % list_rows),
              i == selected ? selected_name_colour : name_colour, cell);
  }
}

void draw_browser_frame(const char* title) {
  screen_viewport whole;
  set_colour(name_colour);
  clear_text_rect(popup_col0, popup_row0, popup_col1, popup_row1);
  // 79 - 31 = 48 characters and the NUL. The title is padded to the full bar, and CANCEL and -Exit
  // are then written over its right end, so the order matters.
  char bar[popup_col1 - popup_col0 + 1];
  std::snprintf(bar, sizeof bar, "%-*s", popup_col1 - popup_col0, title);
  put_cells(popup_col0, popup_row0, title_colour, bar);
  put_cells(int16_t(popup_col1 - 11), popup_row0, cancel_colour, "CANCEL");
  put_cells(int16_t(popup_col1 - 5), popup_row0, title_colour, "-Exit");
  // Cells to pixels at 8 by 14 per cell: the box runs from (248, 182) to (632, 280), with the line
  // under the title at y 196.
  const int16_t x0 = popup_col0 * 8, x1 = popup_col1 * 8, y0 = popup_row0 * 14, y1 = popup_row1 * 14;
  set_colour(name_colour);
  draw_box(x0, y0, x1, y1, 0);
  draw_hline(x0, x1, int16_t(y0 + 14));
}

// Brings a selection back onto the page that came. index counts from the start of the list, count
// is the number of names on this page: index 17 with 3 names has its page at 12, and since 5 >= 3
// it becomes 14. An empty page gives the page's first index.
int16_t clamp_selection(int16_t index, int16_t count) {
  int16_t first = int16_t(index - index % network_list_page);
  if (count <= 0) return first;
  if (index - first >= count) return int16_t(first + count - 1);
  return index;
}

// Takes the list answer: count at 5, up to 12 names of 16 characters from 6;
// the entries after the count are blank.
void take_list_answer(char (*names)[network_list_name_size], int16_t* count) {
  int16_t n = mailbox[mbox::settings_byte];
  // The count byte can be up to 255; the cap keeps the copy within the twelve entries and the
  // caller's count within the page.
  if (n > network_list_page) n = network_list_page;
  *count = n;
  for (int16_t i = 0; i < network_list_page; ++i) {
    if (i < n) {
      // Names lie 16 bytes apart without a terminator, so the NUL is added after each copy.
      std::memcpy(names[i], mailbox + mbox::settings_old + 16 * i, 16);
      names[i][16] = 0;
    } else {
      std::memset(names[i], ' ', 16);
      names[i][16] = 0;
    }
  }
}

// Moves the selection of a browser; across a page boundary the page of the
// new index is asked for and the popup closes until it comes.
int16_t move_browser_selection(int16_t* index, int16_t count, int16_t key, bool server) {
  // The index counts from the start of the list while count covers one page, so position and page
  // have to be separated first. The key counts as used on every path, even when the selection
  // cannot move.
  const int16_t in_page = int16_t(*index % network_list_page);
  int16_t target = *index;
  if (key == KUP) {
    if (*index == 0) return 0;
    target = int16_t(*index - 1);
  } else if (key == KDOWN) {
    // A full page means more names may follow, so going down from its last name moves on to the
    // next page. A page with fewer than twelve names is the last one and the selection stops
    // there.
    if (in_page + 1 < count) target = int16_t(*index + 1);
    else if (count == network_list_page) target = int16_t(*index + 1);
    else return 0;
  } else if (key == KPUP) {
    // Index 15 goes to 3; on the first page the selection jumps to the first name instead.
    target = int16_t(*index < network_list_page ? 0 : *index - network_list_page);
    if (target == *index) return 0;
  } else if (key == KPDOWN) {
    if (count != network_list_page) return 0;
    // Keeps the place within the page, 5 becoming 17. If the new page turns out shorter,
    // clamp_selection corrects the index when the answer is taken.
    target = int16_t(*index + network_list_page);
  }
  const int16_t page = int16_t(*index - in_page);
  // Pages start at multiples of 12: moving up from 12 gives 11, whose page is 0, so another page
  // has to be fetched.
  const int16_t target_page = int16_t(target - target % network_list_page);
  *index = target;
  if (target_page == page) {
    if (server) draw_browser_names(network_server_names, network_server_count, int16_t(target % network_list_page));
    else draw_browser_names(network_share_names, network_share_count, int16_t(target % network_list_page));
    return 0;
  }
  // The state goes to 0 here; the list answer sets it to 1, and the key handler then opens the
  // popup again with the new page.
  close_browser();
  if (server) {
    network_server_browser = 0;
    request_network_server_list(target_page);
  } else {
    network_share_browser = 0;
    request_network_share_list(target_page);
  }
  return 0;
}

// KWRITE in a browser: the selected name, without its trailing blanks, is
// typed into the input line and written.
void write_browser_name(const char* name, int16_t setting) {
  char text[network_list_name_size];
  copy_device_text(text, sizeof text, name);
  trim_right(text);
  // send_network_setting takes its text from the input line, so the name has to go through it.
  // Anything the operator had typed there is dropped first.
  clear_input_line();
  std::memcpy(input_line, text, std::strlen(text) + 1);
  input_line_length = int16_t(std::strlen(text));
  send_network_setting(setting, KIND_WRITE);
}

}  // namespace

// --- row texts for the settings page ---

const char* get_network_row_caption(int16_t row) {
  if (row < 0 || row >= network_row_count) return "";
  return get_label_text(network_row_table[row].caption);
}

const char* get_network_row_group_text() {
  const network_row_rec* r = selected_row();
  if (!r || r->group == 0) return "";
  std::snprintf(network_group_text, sizeof network_group_text, " - %s", get_label_text(r->group));
  return network_group_text;
}

const char* get_network_row_prompt() {
  const network_row_rec* r = selected_row();
  return r ? get_label_text(r->prompt) : "";
}

// Any non-zero value also drops the pending arrow choices. Code in the tab that must keep them
// uses request_redraw.
void set_network_tab_refresh(int16_t value) {
  network_tab_refresh = value;
  if (value == 0) return;
  network_pending_address = -1;
  network_pending_access = -1;
}
int16_t get_network_tab_refresh() { return network_tab_refresh; }

// --- requests ---

void request_network_server_list(int16_t first) {
  post_list_request('a', network_setting_text[NET_DNS_SERVER], first);
}

// Lists the shares of the server stored in setting 8, so that name has to be stored before the
// call.
void request_network_share_list(int16_t first) {
  post_list_request('`', network_setting_text[NET_SERVER_NAME], first);
}

// The single way to read or change a setting. Returns -1 when a request was posted or a choice
// changed, and 0 when the call was refused or had no effect.
int16_t send_network_setting(int16_t setting, int16_t kind) {
  char typed[input_line_size];
  // The typed text is taken and the line cleared before any check, so a refused call uses the text
  // up as well.
  copy_device_text(typed, sizeof typed, input_line);
  clear_input_line();
  if (memory_lock_engaged()) {
    show_message(get_message_text(MESSAGE_FUNCTION_LOCKED), 0);
    return 0;
  }
  // Arrows leave here, so below this line kind is read or write.
  if (kind == KIND_RIGHT || kind == KIND_LEFT) return arrow_setting(setting, kind);
  if (setting < 0 || setting >= network_setting_count) return 0;
  if (is_address_setting(setting) && network_address_manual != 1) return 0;
  if (setting == NET_DNS_SERVER && !board_at_least(10)) return 0;
  // WRITE on an empty line opens a list instead of storing an empty text: the servers on version
  // 11 alone, the shares from version 10 on. Other versions fall through and write the empty text.
  // The selection restarts at 0 because the first page is requested.
  if (kind == KIND_WRITE && typed[0] == 0) {
    if (setting == NET_SERVER_NAME && file_board_version_major == 11) {
      network_server_index = 0;
      request_network_server_list(0);
      return -1;
    }
    if (setting == NET_SHARE_PATH && board_at_least(10)) {
      network_share_index = 0;
      request_network_share_list(0);
      return -1;
    }
  }
  if (kind == KIND_WRITE) {
    // Stored before posting, because the request below is built from the stored texts.
    store_written_value(setting, typed);
    if (acts_at_power_up(setting)) network_power_up_mark = 1;
  }
  if (setting == NET_OBTAIN_ADDRESS) {
    char value[4];
    // The board gets the mode as one digit: '0' automatic, '1' manual.
    std::snprintf(value, sizeof value, "%c", char(network_address_manual + '0'));
    network_pending_address = -1;
    post_setting_request(setting, kind, 0, old_text_of(setting), value);
    // The address mode decides which address settings may be read, so the whole set is loaded
    // again after this request. load_order does not contain setting 1, so the load cannot start
    // itself over.
    network_load_index = network_load_requested;
    request_redraw();
    return -1;
  }
  // The choice has just been stored as text by store_written_value, so the blinking can end.
  if (setting == NET_SHARE_ACCESS && kind == KIND_WRITE) network_pending_access = -1;
  post_setting_request(setting, kind, 0, old_text_of(setting), network_setting_text[setting]);
  return -1;
}

int16_t read_network_setting_reply() {
  // The acquire load comes before any read of the mailbox, so the answer's fields are seen as they
  // were when the code was set. Without a reply 86 nothing is changed.
  if (file_server_reply_code.load(std::memory_order_acquire) != reply_network_setting) return network_no_answer;
  const uint8_t kind = mailbox[mbox::settings_kind];
  // Read as a signed byte, so 0xFF gives -1.
  int16_t result = int8_t(mailbox[mbox::settings_byte]);
  char text[network_text_size];
  mailbox_get_text(mbox::settings_old, mbox::settings_value, text, sizeof text);
  // The text is taken over whatever result came with it; the result is left to the caller, which
  // shows a message for it.
  switch (kind) {
    case NET_CNC_NAME: case NET_SETTING_5: case NET_DOMAIN: case NET_SERVER_NAME: case NET_USER_NAME:
    case NET_PASSWORD: case NET_SHARE_PATH: case NET_SHARE_DRIVE:
      copy_device_text(network_setting_text[kind], network_text_size, text);
      break;
    case NET_OBTAIN_ADDRESS:
      // A text that does not start with a digit leaves the mode as it was.
      if (text[0] >= '0' && text[0] <= '9') network_address_manual = int16_t(text[0] - '0');
      break;
    case NET_IP_ADDRESS: case NET_SUBNET_MASK: case NET_GATEWAY:
      dot_address(text);
      copy_device_text(network_setting_text[kind], network_text_size, text);
      break;
    case NET_DNS_SERVER:
      if (board_at_least(10)) dot_address(text);
      copy_device_text(network_setting_text[kind], network_text_size, text);
      break;
    case NET_SHARE_ACCESS: {
      // The blanks are trimmed in a copy for the comparison; a text other than REMARK is stored as
      // it came.
      char plain[network_text_size];
      copy_device_text(plain, sizeof plain, text);
      trim_right(plain);
      copy_device_text(network_setting_text[kind], network_text_size,
                       std::strcmp(plain, "REMARK") == 0 ? get_label_text(LABEL_ACCESS[0]) : text);
      break;
    }
    case answer_server_list:
      take_list_answer(network_server_names, &network_server_count);
      // Needs the new count, so it follows take_list_answer. The popup is not drawn here: state 1
      // leaves that to the key handler, which opens it in the same pass.
      network_server_index = clamp_selection(network_server_index, network_server_count);
      network_server_browser = 1;
      show_message("", 0);
      result = 0;  // byte 5 of a list answer is its count, not a failure
      break;
    case answer_share_list:
      take_list_answer(network_share_names, &network_share_count);
      network_share_index = clamp_selection(network_share_index, network_share_count);
      network_share_browser = 1;
      show_message("", 0);
      result = 0;
      break;
    default:  // 7 and 14..17 are acknowledged
      break;
  }
  // Released only now that the texts and names have been copied out of the mailbox. Clearing the
  // pending word lets the next load step or block request go out.
  clear_mailbox_command(uint8_t(network_posted_command));
  file_server_reply_code.store(0, std::memory_order_release);
  network_setting_pending = 0;
  const bool list_answer = kind == answer_server_list || kind == answer_share_list;
  // During an F4 load (index 0..12) single answers do not redraw the tab; the load does it once at
  // its end. Idle (-1) and requested (255) pass the test. A list answer opens a popup and needs no
  // redraw.
  if (!list_answer && (network_load_index < 0 || network_load_index > 12)) request_redraw();
  if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) {
    char line[96];
    std::snprintf(line, sizeof line, "[%s] [%d]", text, result);
    set_colour(name_colour);
    goto_text_cell(debug_col, debug_row);
    put_text(line);
  }
  return result;
}

void step_network_settings_load() {
  // One request at a time: the next goes out only after the answer to the last has been taken.
  if (network_setting_pending) return;
  if (network_load_index >= 0 && network_load_index < 12) {
    // The result is ignored on purpose: a refused setting, such as 2, 3 or 4 in automatic mode,
    // posts nothing, so the index moves on and the next pass tries the next entry.
    send_network_setting(load_order[network_load_index], KIND_READ);
    ++network_load_index;
  } else if (network_load_index == 12) {
    // Index 12 with nothing pending means that the last answer is in, so the tab can be drawn with
    // all the new texts.
    network_load_index = network_load_idle;
    request_redraw();
  }
}

void show_network_status() {
  // Kept apart from an awaited answer: the block request would take the
  // command byte from under it.
  if (network_reload_request == 1 && !network_setting_pending) {
    show_message(get_message_text(MESSAGE_LOADING), 0);
    request_network_settings();
    return;
  }
  if (block_awaited()) {
    show_message(get_message_text(MESSAGE_LOADING), 0);
    return;
  }
  switch (network_status) {
    case 1: show_message(get_message_text(MESSAGE_DISK_DONE), 0); break;
    case 2: show_message(get_label_text(LABEL_FAILED_LOAD), 0); break;
    case 3: show_message(get_label_text(LABEL_DRIVERS_NOT_LOADED), 0); break;
    default: return;
  }
  // A reload asked for while an answer is awaited stays set and is served on a later pass.
  if (!network_setting_pending) network_reload_request = 0;
  // Each outcome is shown once; without this the message would be put up again on every pass.
  network_status = 0;
}

// Draws into the window remembered by the last draw call and does nothing before there is one.
// Values left at nullptr below appear as asterisks.
void draw_network_value(int16_t row, int16_t highlighted) {
  window_rec* w = network_tab_window;
  if (!w || row < 0 || row >= network_row_count) return;
  const int16_t setting = network_row_table[row].setting;
  const char* value = nullptr;
  switch (setting) {
    case NET_OBTAIN_ADDRESS: {
      int16_t manual = network_pending_address >= 0 ? network_pending_address : network_address_manual;
      // 1 means manual, so the question "obtained automatically" is answered with OFF.
      value = get_label_text(manual == 1 ? LABEL_SWITCH_OFF : LABEL_SWITCH_ON);
      break;
    }
    case NET_IP_ADDRESS: case NET_SUBNET_MASK: case NET_GATEWAY:
      // In automatic mode the stored addresses are hidden behind the asterisks.
      if (network_address_manual == 1) value = network_setting_text[setting];
      break;
    case NET_PASSWORD:
      // The password can be read on the screen only with the debug display on.
      if (debug_display_mode == DEBUG_DISPLAY_MODE_ON) value = network_setting_text[setting];
      break;
    case NET_SHARE_ACCESS:
      value = network_pending_access >= 0 ? get_label_text(LABEL_ACCESS[network_pending_access])
                                          : network_setting_text[setting];
      break;
    case NET_FLOPPY: case NET_HARD_DRIVE: case NET_USB: case NET_NET_SHARE:
      value = get_label_text(network_device_state[setting - NET_FLOPPY] == device_off ? LABEL_SWITCH_OFF
                                                                                       : LABEL_SWITCH_ON);
      break;
    default:
      value = network_setting_text[setting];
      break;
  }
  // An empty text looks the same as a hidden one.
  if (!value || value[0] == 0) value = "********";
  // Room for 40 characters, the added blank and the NUL.
  char field[network_text_size + 2];
  copy_device_text(field, network_text_size, value);
  std::strcat(field, " ");
  // Even rows are painted on their own colour, so the window's background is saved here and put
  // back after drawing.
  const int32_t background = w->background;
  set_window_background(w, (row & 1) ? background : even_row_colour);
  set_window_colour(w, highlighted ? value_highlight_colour : value_colour);
  draw_window_field_text(w, value_x, int16_t(first_row_y + row_step * row), field, value_width, 0);
  set_window_background(w, background);
}

void draw_network_settings_tab(window_rec* win, const char*, const int16_t* rows, int16_t row) {
  // Remembered even when win is null, since the key handler and draw_network_value work with these
  // two words.
  network_tab_window = win;
  network_selected_row = row;
  if (!win) return;
  const int32_t background = win->background;
  const bool fnc = fnc_active == 1;
  // An open browser lies over the rows: they wait until it closes.
  const bool browser_open = network_server_browser == 2 || network_share_browser == 2;
  if (network_tab_refresh && !browser_open) {
    set_window_colour(win, 0);
    if (fnc) {
      draw_window_field_text(win, help_x, note_y, fnc_mode_text, note_width, 0);
    } else if (network_load_index == network_load_requested) {
      // The F4 load starts here and nowhere else, so whoever sets 255 must also request a redraw.
      // In FNC mode the request stays waiting.
      network_load_index = 0;
    }
    for (int16_t r = 0; r < network_row_count; ++r) {
      char caption[96];
      // The number in front of the caption comes from the page's own row table, or is the setting
      // number when none is given.
      std::snprintf(caption, sizeof caption, " %3d %s", rows ? rows[r] : network_row_table[r].setting,
                    get_network_row_caption(r));
      set_window_colour(win, 0);
      set_window_background(win, (r & 1) ? background : even_row_colour);
      draw_window_field_text(win, caption_x, int16_t(first_row_y + row_step * r), caption, caption_width, 0);
      set_window_background(win, background);
    }
    set_window_colour(win, 0);
    draw_window_field_text(win, help_x, help_y[0], get_label_text(LABEL_HELP_MOVE), note_width, 0);
    draw_window_field_text(win, help_x, help_y[1], get_label_text(LABEL_HELP_CHANGE), note_width, 0);
    for (int16_t r = 0; r < network_row_count; ++r) draw_network_value(r, r == row);
    // The selected row has just been drawn highlighted, so the next blink step draws it plain.
    network_blink_phase = 1;
    // Puts the power-up note back in line to be drawn; clearing network_waiting_shown below does
    // the same for the waiting text.
    if (network_power_up_mark == 2) network_power_up_mark = 1;
    network_waiting_shown = 0;
    network_tab_refresh = 0;
  }
  if (block_awaited()) {
    if (!network_waiting_shown) {
      set_window_colour(win, 0);
      draw_window_field_text(win, help_x, note_y, get_label_text(LABEL_WAITING), note_width, 0);
      network_waiting_shown = 1;
    }
    // Until the block is there, no blink, load step or status message runs.
    return;
  }
  if (network_waiting_shown) {
    draw_window_field_text(win, help_x, note_y, "", note_width, 0);
    network_waiting_shown = 0;
  }
  if (fnc) return;
  const network_row_rec* r = selected_row();
  // A choice blinks only while the cursor is on its own row.
  const bool pending_choice = r && ((r->setting == NET_OBTAIN_ADDRESS && network_pending_address >= 0) ||
                                    (r->setting == NET_SHARE_ACCESS && network_pending_access >= 0));
  const int32_t now = tick_count.load(std::memory_order_relaxed);
  if (pending_choice && !browser_open && now - network_blink_deadline >= 0) {
    network_blink_deadline = now + blink_ticks;
    network_blink_phase = int16_t(network_blink_phase ^ 1);
    draw_network_value(row, network_blink_phase);
  }
  // The note is for boards below version 12. Mark 2 keeps it from being drawn again on every pass.
  if (network_power_up_mark == 1 && file_board_version_major < 12) {
    set_window_colour(win, 0);
    draw_window_field_text(win, help_x, note_y, get_setup_page_text(SETUP_ACTIVE_AT_POWER_UP), note_width, 0);
    network_power_up_mark = 2;
  }
  // Before the status on purpose: if this posts a request, show_network_status sees it pending and
  // holds a block request back.
  step_network_settings_load();
  show_network_status();
}

// Has to be called on every pass, with key 0 when none was pressed: answers are collected and
// waiting browsers opened here. A browser gets the key before the rows do, and a key it has used
// arrives below as 0.
int32_t handle_network_settings_key(int16_t key) {
  if (fnc_active == 1 || block_awaited()) return key;
  if (network_setting_pending) {
    int16_t result = read_network_setting_reply();
    // A list answer returns 0, so its count is not reported as a failure.
    if (result != 0 && result != network_no_answer) show_message(get_message_text(MESSAGE_FILE_NOT_FOUND), 0);
  }
  if (board_at_least(10)) {
    if (network_server_browser == 1) open_server_browser();
    if (network_server_browser == 2 && key) {
      if (key == KCANCEL || key == KRESET) {
        close_browser();
        network_server_browser = 0;
        key = 0;
      } else {
        key = handle_server_browser_key(key);
      }
    }
    if (network_share_browser == 1) open_share_browser();
    if (network_share_browser == 2 && key) {
      if (key == KCANCEL || key == KRESET) {
        close_browser();
        network_share_browser = 0;
        key = 0;
      } else {
        key = handle_share_browser_key(key);
      }
    }
  }
  if (key == 0) return network_tab_refresh ? network_redraw_bit : 0;
  const network_row_rec* r = selected_row();
  int16_t sent = 0;
  switch (key) {
    case KLEFT:
    case KRIGHT:
      if (r) sent = send_network_setting(r->setting, key == KRIGHT ? KIND_RIGHT : KIND_LEFT);
      break;
    case KWRITE:
      if (!r) break;
      // Checked before sending, because send_network_setting does not know the row's limit. A text
      // that is too long is discarded, not cut.
      if (input_line_length > r->longest) {
        show_message(get_label_text(LABEL_TEXT_TOO_LONG), 0);
        clear_input_line();
        break;
      }
      sent = send_network_setting(r->setting, KIND_WRITE);
      break;
    case KFUN1:
      // Only notes the wish; show_network_status sends the request once no setting answer is
      // awaited.
      network_reload_request = 1;
      forget_applied_connection_type();
      break;
    case KFUN4:
      network_load_index = network_load_requested;
      // Forces the redraw that turns 255 into index 0 and so starts the load.
      sent = -1;
      break;
    default:
      break;  // left to the settings page
  }
  // Any other key drops the pending arrow choices (after WRITE has taken them).
  if (key != KLEFT && key != KRIGHT) {
    if (network_pending_address >= 0 || network_pending_access >= 0) sent = -1;
    network_pending_address = -1;
    network_pending_access = -1;
  }
  if (sent) request_redraw();
  // The bit lies above the 16 bits of a key code, so one return value can carry both the redraw
  // and an unused key.
  const int32_t redraw = network_tab_refresh ? network_redraw_bit : 0;
  switch (key) {
    // These count as used even when nothing was sent, so the settings page does not act on them
    // too.
    case KLEFT: case KRIGHT: case KWRITE: case KFUN1: case KFUN4: return redraw;
    default: return redraw | key;
  }
}

// --- the browsers ---

int16_t network_browser_open() { return network_server_browser == 2 || network_share_browser == 2 ? -1 : 0; }

void open_server_browser() {
  draw_browser_frame("Network Servers");
  draw_browser_names(network_server_names, network_server_count, int16_t(network_server_index % network_list_page));
  network_server_browser = 2;
}

void open_share_browser() {
  char title[48];
  // The server name is cut at 22 characters to leave room for the rest of the title.
  std::snprintf(title, sizeof title, "%.22s - Shared Drives", network_setting_text[NET_SERVER_NAME]);
  draw_browser_frame(title);
  draw_browser_names(network_share_names, network_share_count, int16_t(network_share_index % network_list_page));
  network_share_browser = 2;
}

// Leaves the browser state words alone; each caller sets its own to 0.
void close_browser() {
  screen_viewport whole;
  set_colour(name_colour);
  clear_text_rect(popup_col0, popup_row0, popup_col1, int16_t(popup_row1 + 1));
  restart_screen(80);
}

int16_t handle_server_browser_key(int16_t key) {
  switch (key) {
    case KUP:
    case KDOWN:
    case KPUP:
    case KPDOWN:
      return move_browser_selection(&network_server_index, network_server_count, key, true);
    // Swallowed, so that the page beneath does not react while the popup is open.
    case KLEFT:
    case KRIGHT:
    case KHOME:
    case KEND:
      return 0;
    case KWRITE:
      // Closed before the write, so the popup is gone when the new request and its redraw come.
      close_browser();
      network_server_browser = 0;
      if (network_server_count > 0)  // an empty list has no name to take
        write_browser_name(network_server_names[network_server_index % network_list_page], NET_SERVER_NAME);
      return 0;
    default:
      return key;
  }
}

int16_t handle_share_browser_key(int16_t key) {
  switch (key) {
    case KUP:
    case KDOWN:
      return move_browser_selection(&network_share_index, network_share_count, key, false);
    case KLEFT:
    case KRIGHT:
    case KHOME:
    case KEND:
    // The page keys do nothing in this list; another page is reached with up and down across the
    // page's edge.
    case KPUP:
    case KPDOWN:
      return 0;
    case KWRITE:
      close_browser();
      network_share_browser = 0;
      if (network_share_count == 0) return 0;  // an empty list has no name to take
      write_browser_name(network_share_names[network_share_index % network_list_page], NET_SHARE_PATH);
      // A new share path also calls for the server's block again. That request waits in
      // show_network_status until the answer to the write just posted has been taken.
      network_reload_request = 1;
      forget_applied_connection_type();
      return 0;
    default:
      return key;
  }
}

void reset_network_tab_words() {
  std::memset(network_setting_text, 0, sizeof network_setting_text);
  network_address_manual = 0;
  std::memset(network_device_state, 0, sizeof network_device_state);
  // -1, not 0: zero would count as a pending choice and blink on the tab.
  network_pending_address = -1;
  network_pending_access = -1;
  network_blink_deadline = 0;
  network_blink_phase = 0;
  network_power_up_mark = 0;
  network_setting_pending = 0;
  network_posted_command = 0;
  network_load_index = network_load_idle;
  network_tab_refresh = 0;
  network_waiting_shown = 0;
  network_selected_row = 0;
  network_tab_window = nullptr;
  network_server_browser = 0;
  network_share_browser = 0;
  network_server_index = 0;
  network_share_index = 0;
  network_server_count = 0;
  network_share_count = 0;
  std::memset(network_server_names, 0, sizeof network_server_names);
  std::memset(network_share_names, 0, sizeof network_share_names);
  network_group_text[0] = 0;
}
