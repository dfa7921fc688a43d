// The command block queue subpage (debug subpage 18, tab "Q/LOOKAHEAD"):
// one record of the motion queue field by field with the queue's indices
// and counters, stepped through relative to the read index, and the queue
// listing written to a disk file with LOAD. Runs on the CNC thread; owns
// nothing in battery-backed memory.
#pragma once
#include <cstdint>

struct screen_window_rec;
struct motion_block_rec;

inline constexpr int16_t queue_view_offset_limit = 60;  // the view offset runs -60..60
inline constexpr int16_t NO_WORD_KIND = 0x0F0F;         // a word row without a kind
inline constexpr int16_t queue_view_fields = 11;        // snapshot fields with a changed flag

// Field indices of the changed flags.
enum : int16_t {
  QV_SHARED_OFFSET, QV_READ_INDEX, QV_QUEUE, QV_COUNT, QV_RDYQ, QV_SENT, QV_BLOCKS, QV_LAPTR, QV_CPTR, QV_CFLG,
  QV_WRITE_INDEX
};

struct queue_view_rec {
  int16_t shared_offset;           // queue_view_offset of the on-line monitor
  int16_t read_index;              // "DE QUE"
  const motion_block_rec* queue;   // the queue's first slot
  int16_t count;                   // "len="
  int16_t rdyq;                    // "RDYQ"
  int16_t sent;                    // records sent and not yet retired
  int16_t blocks;                  // "BLKS"
  int32_t laptr;                   // "LAPTR": where the read-ahead reads next
  int32_t cptr;                    // "CPTR": the executing record's program position
  int16_t cflg;                    // "CFLG"
  int16_t write_index;             // "IN QUE"
  const uint8_t* line_view;        // the text line the decoded block goes to
  int16_t view_offset;             // the subpage's offset from the read index, -60..60
  int16_t shown_slot;              // "THIS ITM" drawn last
  int16_t initialised;             // 0 until the first drawing, then -1
  int16_t changed[queue_view_fields];  // -1: the field changed
};

// --- state ---
extern int16_t queue_subpage_key;  // key the filter caught, 0 none

// --- handlers ---
void take_queue_view_snapshot(queue_view_rec* rec);  // the fields down to line_view
// Marks the fields that differ; 0 (a change) on every pass.
int16_t compare_queue_view(queue_view_rec* live, const queue_view_rec* shown);
void draw_queue_subpage(screen_window_rec* pane, queue_view_rec* rec, int16_t full);
// KUP, KDOWN, KHOME and KLOAD are caught (0); every other key 1 (not taken).
int16_t filter_queue_subpage_key(int16_t key);
// LOAD: the queue listing to a disk file in MEM and MDI, else "WRONG MODE";
// queue_subpage_key is cleared for any key.
void run_queue_subpage_key();

// --- helpers ---
// The slot shown for view offset and read index, brought into 0..119.
int16_t queue_view_slot(int16_t view_offset, int16_t read_index);
// True when slot s holds a queued record (between the read and the write index).
bool queue_slot_occupied(int16_t s, int16_t read_index, int16_t write_index);
// Axis whose units a word row with this letter converts to.
int16_t word_row_axis(char letter);
// The text of a word row: "   %11ld" (kind NO_WORD_KIND, 15 characters at
// most) or "%2d %11ld (%11ld)" with the value in the letter's axis units.
void format_block_word_row(char* out, int16_t size, char letter, int16_t kind, int32_t value);

// The words of a queue record that only the MILL record has, as the queue
// pages show them: the second feed word ('t'), the third flag word and the
// maximum feed (counts per millisecond). MILL body in queue_words_mill.cpp;
// the LATHE body (src/lathe/diagnostics/raw_data_queue_lathe.cpp) gives 0 for
// all three, and the LATHE queue subpage draws the lathe record's own rows.
struct queue_mill_words {
  int32_t feed_limit;
  int32_t flags_3;
  int32_t max_feed;
};
queue_mill_words read_queue_mill_words(const motion_block_rec& b);

// Puts this area's RAM words back to their values at program start.
void reset_queue_subpage_words();
