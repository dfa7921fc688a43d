// The command block queue subpage. Every value but the indices is drawn on
// every pass; the slot shown follows the read index by the subpage's own
// offset. The program text of a record is decoded only for a slot inside the
// occupied part of the ring and only from a valid block frame. Runs on the
// CNC thread.
#include "diagnostics/queue_subpage.h"

#include <cstring>

#include "diagnostics/debug_pages.h"
#include "executive/key_codes.h"
#include "executive/machine_services.h"
#include "executive/mode_words.h"
#include "executive/units.h"
#include "interpreter/block_executor.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#ifndef ZELK_MILL
#include "lathe/diagnostics/debug_views_lathe.h"
#endif
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "transfer/disk_transfer.h"

int16_t queue_subpage_key;

namespace {

constexpr int16_t LISTING_COMMAND_BLOCK_QUEUE = 4;  // save_table_to_disk kind of the queue listing
constexpr int16_t COLOUR_HINT = 71;
constexpr int16_t program_text_cells = 39;

constexpr char axis_row_letters[8] = {'X', 'Y', 'Z', 'A', 'B', 'U', 'V', 'W'};
constexpr int16_t axis_row_axes[8] = {0, 1, 2, 3, 4, 6, 7, 8};

void text_at(window_rec* w, int16_t x, int16_t y, const char* text) {
  draw_window_text(w, x, y, text, int16_t(std::strlen(text)));
}

void word_row(window_rec* w, char letter, int16_t kind, int32_t value, int16_t x, int16_t y) {
  char text[64];
  format_block_word_row(text, sizeof text, letter, kind, value);
  text_at(w, x, y, text);
}

void draw_labels(window_rec* w, int16_t own_page) {
  text_at(w, 16, 30, "COMMAND BLOCK QUEUE");
  text_at(w, 232, 30, "len=");
  text_at(w, 16, 44, "IN QUE:    THIS ITM:    DE QUE:    OP MODE:      RDYQ:    QUE:    BLKS:    ");
  static constexpr const char* left[8] = {"X:", "Y:", "Z:", "A:", "B:", "U:", "V:", "W:"};
  for (int16_t i = 0; i < 8; ++i) text_at(w, 16, int16_t(58 + 14 * i), left[i]);
  static constexpr const char* right[7] = {"M:", "F:", "t:", "I:", "J:", "R:", "C:"};
  for (int16_t i = 0; i < 7; ++i) text_at(w, 296, int16_t(58 + 14 * i), right[i]);
  text_at(w, 296, 170, "I:");
  text_at(w, 16, 212, "LAPTR:        CPTR:         CFLG:        FLG:      FLG3:");
  text_at(w, 16, 240, "COS:         SIN:        ");
  text_at(w, 16, 254, "maxFRte:        ");
  if (own_page) {
    set_window_colour(w, COLOUR_HINT);
    text_at(w, 16, 282, "Key SELECT PROG -> FLOPPY or key SEND -> RS232-SERIAL");
    set_window_colour(w, 0);
  }
}

// The decoded program text of a record, 39 cells, or the row cleared.
void draw_program_text(window_rec* w, const motion_block_rec& b, bool occupied) {
  const int32_t pos = b.memory_position;
  if (occupied && pos > 0 && pos < program_memory_size && is_block_frame_valid(pos)) {
    const int16_t width = program_line_width;
    program_line_width = program_text_cells;
    block_to_text(pos, 29, 0);
    program_line_width = width;
    char text[program_text_cells + 1];
    std::strncpy(text, reinterpret_cast<const char*>(block_line_buffer), program_text_cells);
    text[program_text_cells] = 0;
    clear_window_cells(w, 16, 226, 76);
    text_at(w, 16, 226, text);
  } else {
    clear_window_cells(w, 16, 226, 76);
  }
}

}  // namespace

// --- helpers ---

int16_t queue_view_slot(int16_t view_offset, int16_t read_index) {
  int32_t s = int32_t(view_offset) + read_index;
  while (s >= motion_queue_size) s -= motion_queue_size;
  while (s < 0) s += motion_queue_size;
  return int16_t(s);
}

bool queue_slot_occupied(int16_t s, int16_t read_index, int16_t write_index) {
  if (write_index != 0 && read_index <= s && s < write_index) return true;
  return write_index < read_index && (s >= read_index || s < write_index);
}

int16_t word_row_axis(char letter) {
  switch (letter) {
    case 'I': case 'X': return 0;
    case 'J': case 'Y': return 1;
    case 'K': case 'Z': case 'R': return 2;
    case 'A': return 3;
    case 'B': return 4;
    case 'C': return 5;
    case 'U': return 6;
    case 'V': return 7;
    case 'W': return 8;
    default: return 0;
  }
}

void format_block_word_row(char* out, int16_t size, char letter, int16_t kind, int32_t value) {
  if (kind == NO_WORD_KIND) {
    char text[32];
    format_string(text, "   %11ld", value);
    text[15] = 0;
    format_string_n(out, size_t(size), "%s", text);
  } else {
    format_string_n(out, size_t(size), "%2d %11ld (%11ld)", kind, value, counts_to_display_units(value, word_row_axis(letter)));
  }
}

// --- handlers ---

void take_queue_view_snapshot(queue_view_rec* rec) {
  rec->shared_offset = queue_view_offset;
  rec->read_index = motion_queue_read_index.load();
  rec->queue = motion_queue;
  rec->count = motion_queue_count.load();
  rec->rdyq = int16_t(rdyq.load());
  rec->sent = int16_t(motion_queue_sent_count.load());
  rec->blocks = int16_t(lookahead_count);
  rec->laptr = run_position;
  rec->cptr = executing_identity.memory_position.load();
  rec->cflg = controller_flags;
  rec->write_index = motion_queue_write_index.load();
  rec->line_view = block_line_buffer;
}

int16_t compare_queue_view(queue_view_rec* live, const queue_view_rec* shown) {
  const bool differs[queue_view_fields] = {
      live->shared_offset != shown->shared_offset, live->read_index != shown->read_index,
      live->queue != shown->queue,                 live->count != shown->count,
      live->rdyq != shown->rdyq,                   live->sent != shown->sent,
      live->blocks != shown->blocks,               live->laptr != shown->laptr,
      live->cptr != shown->cptr,                   live->cflg != shown->cflg,
      live->write_index != shown->write_index};
  for (int16_t i = 0; i < queue_view_fields; ++i)
    if (differs[i]) live->changed[i] = -1;
  return 0;
}

void draw_queue_subpage(screen_window_rec* pane, queue_view_rec* rec, int16_t full) {
  window_rec* w = &pane->window;
  set_window_colour(w, 0);
  set_window_opaque_text(w, 1);
  const int16_t own_page = get_current_page() == pane->page_id ? -1 : 0;
  if (full) draw_labels(w, own_page);
  if (rec->initialised == 0) rec->view_offset = rec->shared_offset;  // 1
  if (queue_subpage_key && own_page) {  // 2
    switch (queue_subpage_key) {
      case KUP:
        if (++rec->view_offset > queue_view_offset_limit) rec->view_offset = -queue_view_offset_limit;
        queue_subpage_key = 0;
        break;
      case KDOWN:
        if (--rec->view_offset < -queue_view_offset_limit) rec->view_offset = queue_view_offset_limit;
        queue_subpage_key = 0;
        break;
      case KHOME:
        rec->view_offset = rec->shared_offset;
        queue_subpage_key = 0;
        break;
      default: break;
    }
  }
  const int16_t s = queue_view_slot(rec->view_offset, rec->read_index);  // 3
  if (rec->initialised == 0) {
    rec->shown_slot = s;
    rec->initialised = -1;
  }
  const motion_block_rec& b = (rec->queue ? rec->queue : motion_queue)[s];
#ifdef ZELK_MILL
  const queue_mill_words mill = read_queue_mill_words(b);
#else
  // The lathe record has no third flag word: FLG3 shows 0.
  const queue_mill_words mill = {0, 0, 0};
#endif
  auto due = [&](int16_t field) { return full || rec->changed[field]; };
  char text[96];
  if (due(QV_COUNT)) {  // 4
    format_string(text, "%3ld", int32_t(rec->count));
    text_at(w, 264, 30, text);
  }
  if (due(QV_WRITE_INDEX)) {  // 5
    format_string(text, "%3d", rec->write_index);
    text_at(w, 72, 44, text);
  }
  if (full || s != rec->shown_slot) {
    format_string(text, "%3d", s);
    text_at(w, 176, 44, text);
    rec->shown_slot = s;
  }
  if (due(QV_READ_INDEX)) {
    format_string(text, "%3d", rec->read_index);
    text_at(w, 264, 44, text);
  }
  format_string(text, "%-4d", b.code);  // 6
  text_at(w, 360, 44, text);
  if (due(QV_RDYQ)) {
    format_string(text, "%-2d", rec->rdyq);
    text_at(w, 464, 44, text);
  }
  if (due(QV_SENT)) {
    format_string(text, "%-2d", rec->count - (rec->rdyq + rec->sent));
    text_at(w, 528, 44, text);
  }
  if (due(QV_BLOCKS)) {
    format_string(text, "%-2d", rec->blocks);
    text_at(w, 608, 44, text);
  }
  for (int16_t i = 0; i < 8; ++i) {  // 7
    const int16_t a = axis_row_axes[i];
    word_row(w, axis_row_letters[i], b.kind[a], b.target[a], 32, int16_t(58 + 14 * i));
  }
#ifdef ZELK_MILL
  const bool letter = (b.letter >= 'A' && b.letter <= 'Z') || (b.letter >= 'a' && b.letter <= 'z');  // 8
  if (letter) format_string(text, "%2c %11d", char(b.letter), b.value);
  else format_string(text, "%2d %11d", b.letter, b.value);
  text_at(w, 312, 58, text);
  const struct { char letter; int32_t value; } values[5] = {
      {'F', b.feed}, {'t', mill.feed_limit}, {'I', b.centre_i}, {'J', b.centre_j}, {'R', b.radius}};
  for (int16_t i = 0; i < 5; ++i) word_row(w, values[i].letter, NO_WORD_KIND, values[i].value, 312, int16_t(72 + 14 * i));
  word_row(w, 'C', b.program_index, b.memory_position, 312, 142);
  word_row(w, 'I', NO_WORD_KIND, b.serial, 312, 170);
#else
  draw_lathe_queue_value_rows(w, b);  // 8
#endif
  format_string(text, "%7ld", rec->laptr);  // 9
  text_at(w, 64, 212, text);
  format_string(text, "%7ld", rec->cptr);
  text_at(w, 176, 212, text);
  format_string(text, "%6d", rec->cflg);
  text_at(w, 288, 212, text);
  format_string(text, "%4x", uint16_t(b.flags));
  text_at(w, 384, 212, text);
  format_string(text, "%8ld", mill.flags_3);
  text_at(w, 472, 212, text);
  draw_program_text(w, b, queue_slot_occupied(s, rec->read_index, rec->write_index));  // 10
  format_string(text, "%7ld", b.cos);  // 11
  text_at(w, 56, 240, text);
  format_string(text, "%7ld", b.sin);
  text_at(w, 160, 240, text);
#ifdef ZELK_MILL
  format_string(text, "%7ld", mill.max_feed * 60000);
  text_at(w, 88, 254, text);
#else
  draw_lathe_queue_bottom_line(w, b);
#endif
  std::memset(rec->changed, 0, sizeof rec->changed);  // 12
  if (full && queue_subpage_key) run_queue_subpage_key();
}

int16_t filter_queue_subpage_key(int16_t key) {
  switch (key) {
    case KUP: case KDOWN: case KHOME: case KLOAD:
      queue_subpage_key = key;
      return 0;
    default:
      return 1;
  }
}

void run_queue_subpage_key() {
  if (queue_subpage_key == KLOAD) {
    const int32_t mode = get_operating_mode();
    if (mode == MODE_MEM || mode == MODE_MDI) save_table_to_disk(LISTING_COMMAND_BLOCK_QUEUE);
    else show_message(get_message_text(MESSAGE_WRONG_MODE), 0);
  }
  queue_subpage_key = 0;
}

void reset_queue_subpage_words() {
  queue_subpage_key = 0;
}
