// Key history: a ring of the last 200 key codes in battery-backed memory
// (bbu::key_history, with its write index at bbu::key_history_index), the
// KEY HISTORY page of the hidden debug mode that lists it, and its transfer
// text. Listings run from the newest entry backwards. Runs on the CNC thread.
#pragma once
#include <cstddef>
#include <cstdint>

struct window_rec;

inline constexpr int key_history_size = 200;
inline constexpr size_t key_name_text_size = 32;  // room for the longest listing text

// --- state ---
extern uint8_t key_history_changed;  // non-zero: the page redraws its entries
extern int16_t key_history_page;     // 0 or 1: the page shows entries 1-64 or 65-128

// Copy of the ring for the debug pages, laid out as 411 shorts: 0..199 the
// codes, 205..404 change marks (-1 where an entry differs from an older
// snapshot), 410 the write index.
struct key_history_snapshot_rec {
  int16_t codes[key_history_size];
  int16_t unused_a[5];
  int16_t marks[key_history_size];
  int16_t unused_b[5];
  int16_t index;
};

// --- queries ---
// The ring in battery-backed memory and its write index (0..199; a stored
// index outside that range counts as 0).
int16_t* key_history_ring();
int16_t key_history_write_index();
// Entries listed from a ring: 200 once it has wrapped, else the write index.
int16_t key_history_entry_count(const int16_t* codes, int16_t index);
// Code of entry n (1 = newest) of a ring; 0 when n is not listed.
int16_t key_history_entry(const int16_t* codes, int16_t index, int n);
// Listing text of one entry into buffer (size bytes): "(n: 'A')" for the
// codes 32-57, 65-90 and 97-122, "(n: KLEFT)" for a named code; any other
// code leaves the buffer as it was. Returns -1 when it wrote, 0 when not.
int16_t format_key_name(int16_t code, char* buffer, size_t size, int32_t seq);
// Listing line of one entry: format_key_name, or "(n: code)" for a code that
// has no listing text.
void format_key_history_line(int16_t code, char* buffer, size_t size, int32_t seq);

// --- commands ---
// Stores a key at the write index and advances it (an index outside 0..199
// first becomes 0); sets key_history_changed.
void record_key_history(int16_t code);
// Empties the ring and its index (and clears the text viewport).
void clear_key_history();
// Copies the ring and the index into record; returns record.
key_history_snapshot_rec* snapshot_key_history(key_history_snapshot_rec* record);
// Marks in newer every entry whose code differs from older (-1, others 0);
// -1 and nothing marked when both are the same record, else 0.
int16_t mark_key_history_changes(key_history_snapshot_rec* newer, const key_history_snapshot_rec* older);
// Entering debug display 15: redraw, first page.
void enter_key_history_page();

// --- page ---
void draw_key_history_page(window_rec* window, const key_history_snapshot_rec* snapshot, int16_t with_title);
// Page keys: up/down/page keys flip the page, WRITE with "CLR" clears the
// history; the key is always consumed (returns 0).
int16_t handle_key_history_key(int16_t key);

// --- transfer ---
// Writes the transfer text line by line through write_line (one call per
// line); -1 at the first line it refuses, else 0.
int16_t write_key_history_text(int16_t (*write_line)(const char* text));
// The transfer to dest 0 (the open disk file) or 1 (RS-232); -1 on a failed line.
int16_t send_key_history(int16_t dest);
// Writes the key history to the device file named on the input line.
void write_key_history_to_disk();

// Puts this area's RAM words back to their values at program start.
void reset_key_history_words();
