// Debug pages: command block pages, test grid, colour palette, the memory and
// register dumps and the ADDRESSES subpage. Every word shown from a typed or
// watched address is read through the control address map (0 when unmapped).
// Runs on the CNC thread.
#include "diagnostics/debug_pages.h"

#include <cstring>

#include "config.h"
#include "diagnostics/address_map.h"
#include "diagnostics/data_collection.h"
#include "diagnostics/debug_command.h"
#include "diagnostics/debug_windows.h"
#include "diagnostics/online_monitor.h"
#include "diagnostics/queue_subpage.h"
#include "emulator/tick_count.h"
#include "executive/discrete_io.h"
#include "executive/input_line.h"
#include "executive/executive_services.h"
#include "executive/jog_away.h"
#include "executive/key_codes.h"
#include "executive/machine_conditions.h"
#include "executive/machine_state.h"
#include "executive/units.h"
#include "interpreter/motion_queue.h"
#include "interpreter/run_state.h"
#include "program/detokenizer.h"
#include "program/block_store.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/screen_pass.h"
#include "screen/window_widget.h"

// Distance in queue slots from the read index to the slot on view, kept within -60 to 60. Up and
// Down on the queue page change it; the single block page and the ADDRESSES subpage follow it
// through viewed_slot.
int16_t queue_view_offset;
// The remaining count at the first draw that found a collection running, used as the base of the
// percentage done. Zero means no base has been taken yet.
int16_t collection_start_remaining;
uint32_t saved_address_registers[8];
uint32_t saved_data_registers[8];
motion_block_rec saved_command_block;

namespace {

// Marker passed as the kind of a word that has none; draw_block_word_line then leaves out the kind
// and the value in display units.
constexpr int16_t no_kind = 0xF0F;
constexpr char axis_letters[8] = {'X', 'Y', 'Z', 'A', 'B', 'U', 'V', 'W'};
// Runs parallel to axis_letters and gives each letter its index in the kind and target arrays of a
// block. Slot 5 is skipped, so U, the sixth letter, reads slot 6. Keep both tables in the same
// order.
constexpr int axis_slots[8] = {0, 1, 2, 3, 4, 6, 7, 8};

// Address 0 gives 0 without a lookup, and a nonzero status from the map also gives 0, so a caller
// cannot tell an unreadable word from one that holds zero.
int32_t read_mapped_long(uint32_t address) {
  uint32_t v = 0;
  if (address == 0 || read_address_long(address, &v) != 0) return 0;
  return int32_t(v);
}

// The host keeps no processor registers to capture: the save area stays as it is.
void capture_processor_registers_hw() {}

void text_at(window_rec* w, int16_t x, int16_t y, const char* text) {
  draw_window_text(w, x, y, text, int16_t(std::strlen(text)));
}

void print_at(int16_t col, int16_t row, const char* text, int16_t cells) {
  print_text_field(text, cells, col, row, 0, 0);
}

// The queue slot shown: read index + offset, brought into 0..119.
int16_t viewed_slot() {
  // With 120 slots, read index 5 and offset -60 give -55, which becomes 65; read index 100 and
  // offset 60 give 160, which becomes 40. The sum is held in 32 bits and narrowed only once it is
  // in range.
  int32_t s = motion_queue_read_index.load() + queue_view_offset;
  while (s < 0) s += motion_queue_size;
  while (s >= motion_queue_size) s -= motion_queue_size;
  return int16_t(s);
}

// True when slot s lies in the queued range (read index up to write index, across the wrap).
bool slot_queued(int16_t s) {
  const int16_t r = motion_queue_read_index.load(), w = motion_queue_write_index.load();
  // Equal indexes mean an empty queue, so no slot passes. With read index 118 and write index 3
  // the range has wrapped, and the second test accepts 118, 119, 0, 1 and 2.
  if (r <= w) return s >= r && s < w;
  return s >= r || s < w;
}

// The program text of the block a queue record came from into block_line_buffer; false when none.
bool queued_block_to_text(const motion_block_rec& b) {
  // The range tests come first, so the frame check is only asked about positions inside program
  // memory. On false, block_line_buffer has not been written here.
  if (b.memory_position <= 0 || b.memory_position >= program_memory_size || !is_block_frame_valid(b.memory_position))
    return false;
  // The text goes into the shared block_line_buffer, so the caller has to use it before another
  // block is converted.
  block_to_text(b.memory_position, -1, 0);
  return true;
}

}  // namespace

// --- pages 10-14 ---

void draw_block_word_line(char letter, int16_t kind, int32_t value, int16_t col, int16_t row) {
  char line[64];
  // Words without a kind are printed raw. The others show the kind, the raw counts and, in
  // brackets, the counts converted for the letter's axis slot; a letter missing from axis_letters,
  // such as T, is converted with slot 0.
  if (kind == no_kind) {
    format_string(line, "%1c:    %11ld", letter, value);
  } else {
    int16_t axis = 0;
    for (int i = 0; i < 8; ++i)
      if (axis_letters[i] == letter) axis = int16_t(axis_slots[i]);
    format_string(line, "%1c: %2d %11ld (%11ld)", letter, kind, value, counts_to_display_units(value, axis));
  }
  print_at(col, row, line, 40);
}

void draw_command_block(const motion_block_rec* block, const char* title) {
  const queue_mill_words mill = read_queue_mill_words(*block);
  char line[100];
  format_string(line, "%s COMMAND BLOCK", title);
  print_at(1, 2, line, 35);
  const bool valid = block->code >= 0;
  print_at(0, 4, "BLK VALID: ", 11);
  // The tap flag is tested before validity, so a tap block reads TAP even when its code is
  // negative. Each answer is three cells wide and so covers the one before it.
  print_at(11, 4, (block->flags & BLOCK_TAP) ? "TAP" : valid ? "YES" : "NO ", 3);
  print_at(20, 4, "PREV BUSY: ", 11);
  print_at(31, 4, block->ready > 0 ? "YES " : "NO  ", 4);
  format_string(line, "NEW I MODE: %d ", block->code);
  print_at(40, 4, line, 19);
  // The value word is a tool number only when the block's letter is T; for other letters the line
  // shows 0.
  format_string(line, "TOOL NO.: %d ", block->letter == 'T' ? block->value : 0);
  print_at(60, 4, line, 20);
  for (int i = 0; i < 8; ++i)
    draw_block_word_line(axis_letters[i], block->kind[axis_slots[i]], block->target[axis_slots[i]], 3, int16_t(6 + i));
  draw_block_word_line('T', block->kind[9], block->target[9], 39, 6);
  const struct { char letter; int32_t value; } words[7] = {
      {'H', 0}, {'L', block->length_2}, {'t', mill.feed_limit}, {'I', block->centre_i},
      {'J', block->centre_j}, {'R', block->radius}, {'Q', 0}};
  for (int i = 0; i < 7; ++i) draw_block_word_line(words[i].letter, no_kind, words[i].value, 39, int16_t(7 + i));
  format_string(line, "Flags: %4x Progex: %6d Block: %5ld Flags3: %8ld", uint16_t(block->flags), block->program_index,
                block->serial, mill.flags_3);
  print_at(0, 16, line, 80);
  format_string(line, "Retract Pct:  %4x", 0);
  print_at(0, 17, line, 80);
  format_string(line, "COS SCALE: %7ld SIN SCALE: %7ld", block->cos, block->sin);
  print_at(0, 18, line, 80);
}

void draw_command_block_queue() {
  // The key is handled before the slot is worked out, so this same draw shows the new slot. Up
  // moves towards later slots. The key is then cleared to mark it as used; other keys stay in
  // current_key.
  if (current_key == KUP || current_key == KDOWN) {
    queue_view_offset = int16_t(queue_view_offset + (current_key == KUP ? 1 : -1));
    // Stepping up from 60 gives 61, which becomes -60. In a ring of 120 slots both offsets name
    // the same slot, so the view stays put on that step and moves on with the next.
    if (queue_view_offset > 60) queue_view_offset = -60;
    if (queue_view_offset < -60) queue_view_offset = 60;
    current_key = 0;
  }
  const int16_t s = viewed_slot();
  // This is a reference into the live ring, not a copy, so each line below prints the record as it
  // stands when that line is drawn.
  const motion_block_rec& b = motion_queue[s];
  const queue_mill_words mill = read_queue_mill_words(b);
  char line[128];
  print_at(3, 5, "      COMMAND BLOCK QUEUE", 30);
  format_string(line, "  len=%3d", motion_queue_count.load());
  print_at(30, 6, line, 10);
  format_string(line, "IN QUE:%3d  THIS ITM:%3d  DE QUE:%3d", motion_queue_write_index.load(), s,
                motion_queue_read_index.load());
  print_at(3, 7, line, 36);
  format_string(line, "OP MODE:%-4d RDYQ:%-2d QUE:%-2d BLKS:%-2d", b.code, rdyq.load(),
                motion_queue_count.load() - rdyq.load(), 0);
  print_at(39, 7, line, 41);
  for (int i = 0; i < 8; ++i)
    draw_block_word_line(axis_letters[i], b.kind[axis_slots[i]], b.target[axis_slots[i]], 3, int16_t(8 + i));
  // A letter code in the range A to z is printed as a character; anything else is printed as a
  // number.
  if (b.letter >= 'A' && b.letter <= 'z') format_string(line, "M: %2c %11ld", char(b.letter), b.value);
  else format_string(line, "M: %2d %11ld", b.letter, b.value);
  print_at(39, 8, line, 40);
  const struct { char letter; int32_t value; } words[5] = {
      {'F', b.feed}, {'t', mill.feed_limit}, {'I', b.centre_i}, {'J', b.centre_j}, {'R', b.radius}};
  for (int i = 0; i < 5; ++i) draw_block_word_line(words[i].letter, no_kind, words[i].value, 39, int16_t(9 + i));
  // This line borrows the axis layout: the program index stands in the kind column and the memory
  // position in the value column.
  draw_block_word_line('C', b.program_index, b.memory_position, 39, 14);
  draw_block_word_line('I', no_kind, b.length_2, 39, 15);
  format_string(line, "LAPTR:%7ld CPTR:%7ld CFLG:%3d FLG:%4x FLG3:%8ld", 0, b.memory_position, 0, uint16_t(b.flags),
                mill.flags_3);
  print_at(3, 16, line, 77);
  // The index is the bit number in the flags word. Flags of 0x21 have bits 0 and 5 set and so show
  // END and TAP; a clear bit leaves blanks, which keeps each name in its own column.
  static constexpr const char* bit_names[9] = {" END", " BEG", " EXT", " CAN", " ATC", " TAP", " SBK", " MIR", "SKP"};
  // The names are appended with strcat, so the text left from the previous line must be cut off
  // first.
  line[0] = 0;
  for (int i = 0; i < 9; ++i) std::strcat(line, (b.flags >> i) & 1 ? bit_names[i] : "    ");
  print_at(3, 17, line, 77);
  // The order matters: the program text is fetched only for a slot inside the queued range,
  // because a record outside it is no longer, or not yet, waiting to run.
  if (slot_queued(s) && queued_block_to_text(b)) print_at(3, 18, reinterpret_cast<const char*>(block_line_buffer), 39);
  else print_at(0, 18, "", 80);
  format_string(line, "COS: %7ld SIN: %7ld", b.cos, b.sin);
  print_at(3, 19, line, 40);
  format_string(line, "maxFRte: %7ld", mill.max_feed * 60000);
  print_at(3, 20, line, 40);
  print_at(16, int16_t(get_screen_metric(4) - 6), "F2-FLOPPY, RS232-SERIAL", 40);
}

// The lines span x 0 to 639 and y 0 to 349, with the outermost ones forming the border. Columns
// are 71 apart; rows are 58 apart in two halves that meet in the adjacent pair 174 and 175.
void draw_test_grid() {
  static constexpr int16_t ys[8] = {0, 58, 116, 174, 175, 233, 291, 349};
  static constexpr int16_t xs[10] = {0, 71, 142, 213, 284, 355, 426, 497, 568, 639};
  for (int16_t y : ys) draw_line(0, y, 639, y);
  for (int16_t x : xs) draw_line(x, 0, x, 349);
}

// Draws the 256 colour numbers twice, as normal text from row 3 and inverse from row 19. Twenty
// cells fit on a row, so each block takes 13 rows and the two do not overlap.
void draw_colour_palette() {
  print_at(1, 2, "COLOR PALETTE", 13);
  char cell[8];
  for (int pass = 0; pass < 2; ++pass) {
    int16_t col = 0, row = int16_t(pass == 0 ? 3 : 3 + 16);
    for (int n = 0; n < 256; ++n) {
      // The wrap is tested before drawing: after number 19 the column is 80, so number 20 starts
      // the next row.
      if (col + 4 > 80) {
        col = 0;
        ++row;
      }
      format_string(cell, "%3d ", n);
      // The foreground is saved and put back around each cell, so the caller's colour survives the
      // page.
      const uint8_t keep = get_foreground();
      set_contrast_colour(uint8_t(n));
      goto_text_cell(col, row);
      if (pass == 0) put_text(cell);
      else put_text_inverse(cell);
      set_foreground(keep);
      col = int16_t(col + 4);
    }
  }
}

// Pages 11 and 12 share the view offset, but only page 11 handles Up and Down, so page 12 shows
// the slot last chosen there. Page 10 draws nothing when screen metric 5 is zero, and an unknown
// page draws nothing at all.
void draw_debug_command_page(int16_t page) {
  switch (page) {
    case 10:
      if (get_screen_metric(5) != 0) draw_colour_palette();
      break;
    case 11: draw_command_block_queue(); break;
    case 12: draw_command_block(&motion_queue[viewed_slot()], ""); break;
    case 13: draw_command_block(&saved_command_block, get_label_text(LABEL_SAVED)); break;
    case 14: draw_test_grid(); break;
    default: break;
  }
}

// --- dumps ---

void draw_memory_dump(uint32_t address) {
  char line[96], part[8];
  for (int16_t r = 0; r < 16; ++r) {
    // Sixteen rows of eight bytes cover 128 bytes; from address 0x1000, row 3 starts at 0x1018.
    const uint32_t a = address + uint32_t(r) * 8;
    uint8_t bytes[8];
    // Bytes are read one at a time, so an unmapped one shows as 00 without losing its neighbours.
    for (uint32_t i = 0; i < 8; ++i)
      if (read_address_byte(a + i, &bytes[i]) != 0) bytes[i] = 0;
    format_string(line, "%07lx", a);
    for (uint8_t byte : bytes) {
      format_string(part, " %02x", byte);
      std::strcat(line, part);
    }
    std::strcat(line, " ");
    size_t n = std::strlen(line);
    // Control codes and bytes from 128 up become dots. These writes overwrite the terminator, so
    // it has to be set again after the loop.
    for (uint8_t byte : bytes) line[n++] = byte < 32 || byte >= 128 ? '.' : char(byte);
    line[n] = 0;
    goto_text_cell(2, int16_t(5 + r));
    put_text(line);
  }
}

// Takes over the screen and does not return until a key has been serviced; it then clears the text
// viewport, so the caller has to redraw its page. Each register line is 79 characters, just inside
// the 80 columns.
void show_register_dump() {
  capture_processor_registers_hw();
  restart_screen(80);
  char line[128], part[16];
  std::strcpy(line, "A0..A7 ");
  for (uint32_t v : saved_address_registers) {
    format_string(part, "%08lx ", v);
    std::strcat(line, part);
  }
  goto_text_cell(0, 20);
  put_text(line);
  std::strcpy(line, "D0..D7 ");
  for (uint32_t v : saved_data_registers) {
    format_string(part, "%08lx ", v);
    std::strcat(line, part);
  }
  goto_text_cell(0, 21);
  put_text(line);
  goto_text_cell(0, 22);
  put_text("Press Key");
  wait_key_serviced();
  clear_text_viewport();
}

// --- ADDRESSES ---

void take_addresses_snapshot(addresses_rec* rec) {
  // The pointers are taken from the watch addresses on each snapshot, so the upper row of the
  // display shows an address and the lower row the word found there.
  std::memcpy(sample_pointers, watch_addresses, sizeof sample_pointers);
  rec->rate = data_collection_rate;
  rec->running = data_collection_running;
  rec->remaining = data_collection_remaining;
  // Bit 5 of the tick count flips every 32 ticks, which makes the collecting message blink without
  // a timer of its own. Relaxed order is enough because no other data depends on this read.
  rec->blink = int16_t((tick_count.load(std::memory_order_relaxed) >> 5) & 1);
  std::memcpy(rec->watch, watch_addresses, sizeof rec->watch);
  std::memcpy(rec->pointers, sample_pointers, sizeof rec->pointers);
  rec->mad1 = first_controller_memory_address;
  rec->mad1_answer = 0;  // the controller's answer word: the host controller answers none
  rec->mad2 = second_controller_memory_address;
  rec->mad2_answer = 0;
  std::memcpy(rec->counters, debug_variables.error_counters, sizeof rec->counters);
  rec->queue_count = motion_queue_count.load();
  rec->queue_read = motion_queue_read_index.load();
  rec->queue_offset = queue_view_offset;
  rec->ms_timer = is_lathe ? access_ms_timer(1, 0) : 0;
}

// Marks in the live record which groups differ from the shown copy, for draw_addresses_values to
// pick from. The return value is 0 whatever has changed, so the flags are the only report.
int16_t compare_addresses_subpage(addresses_rec* live, const addresses_rec* shown) {
  live->state_changed = int16_t(live->rate != shown->rate || live->running != shown->running ||
                                live->remaining != shown->remaining || live->blink != shown->blink);
  for (int i = 0; i < 4; ++i) {
    live->watch_changed[i] = int16_t(live->watch[i] != shown->watch[i]);
    // The word a pointer names may change under an unchanged pointer: always redrawn.
    live->pointer_changed[i] = 1;
  }
  live->mad_changed = int16_t(live->mad1 != shown->mad1 || live->mad2 != shown->mad2 ||
                              live->mad1_answer != shown->mad1_answer || live->mad2_answer != shown->mad2_answer);
  live->counters_changed = int16_t(std::memcmp(live->counters, shown->counters, sizeof live->counters) != 0);
  // The offset is compared too, so moving the view redraws the block text even while the queue
  // stands still.
  live->queue_changed = int16_t(live->queue_count != shown->queue_count || live->queue_read != shown->queue_read ||
                                live->queue_offset != shown->queue_offset);
  live->ms_timer_changed = int16_t(live->ms_timer != shown->ms_timer);
  return 0;
}

// Positions are fixed and must agree with those in draw_addresses_values: AD1 to AD4 stand 80
// apart from x 15, and the error names 14 apart from y 212.
void draw_addresses_labels(screen_window_rec* pane) {
  window_rec* w = &pane->window;
  set_window_opaque_text(w, 1);
  set_window_colour(w, 0);
  static constexpr struct { const char* text; int16_t x, y; } labels[] = {
      {"Ready Que ", 22, 30},  {"ACTIVE DUMP ENABLE:", 38, 72}, {"% DONE:", 134, 86},
      {"TIME REMAINING (sec):", 22, 100}, {"COLLECTION RATE (ms):", 322, 72},
      {"AD1", 15, 142}, {"AD2", 95, 142}, {"AD3", 175, 142}, {"AD4", 255, 142}, {"MAD1", 335, 142},
      {"DBZ ERR", 15, 212}, {"FPE ERR", 15, 226}, {"BUS ERR", 15, 240}, {"CHK ERR", 15, 254}, {"XLB ERR", 15, 268},
  };
  for (const auto& l : labels) text_at(w, l.x, l.y, l.text);
  if (second_board_present.load()) text_at(w, 415, 142, "MAD2");
  if constexpr (is_lathe) text_at(w, 15, 282, "MS TIMER");
}

// Draws at most 37 characters, one at a time at a pitch of 8, and stops early at a zero byte or at
// end. The result is start plus 37 however many were drawn, which is where a following line would
// begin.
int16_t draw_queued_block_text(screen_window_rec* pane, int16_t start, int16_t end) {
  window_rec* w = &pane->window;
  const int16_t width = 37;
  char one[2] = {0, 0};
  int16_t i = 0;
  for (int16_t p = start; p < end && i < width && block_line_buffer[p]; ++p, ++i) {
    uint8_t c = block_line_buffer[p];
    // Codes outside 32 to 127 are shifted by 96: 130 becomes 34 and 1 becomes 97. The shifted code
    // is written back, so block_line_buffer no longer holds the original text afterwards.
    if (c >= 128) c = uint8_t(c - 96);
    else if (c < 32) c = uint8_t(c + 96);
    block_line_buffer[p] = c;
    one[0] = char(c);
    text_at(w, int16_t(22 + 8 * i), 58, one);
  }
  return int16_t(start + width);
}

void draw_addresses_values(screen_window_rec* pane, addresses_rec* rec, int16_t first) {
  window_rec* w = &pane->window;
  set_window_opaque_text(w, 1);
  set_window_colour(w, 0);
  char text[48];
  if (first || rec->queue_changed) {
    // The old text is blanked first, except during feed hold, when it stays until new text is
    // drawn over it.
    if (!feed_hold_flag) text_at(w, 22, 58, "                                     ");
    const int16_t s = viewed_slot();
    if (slot_queued(s) && queued_block_to_text(motion_queue[s]))
      draw_queued_block_text(pane, 0, int16_t(std::strlen(reinterpret_cast<const char*>(block_line_buffer))));
  }
  if (first || rec->state_changed) {
    format_string(text, "%d", rec->rate);
    text_at(w, 545, 72, text);
    if (!rec->running) {
      // Dropping the base while collection is off makes the next run take a fresh one.
      collection_start_remaining = 0;
      text_at(w, 200, 72, "OFF");
      text_at(w, 322, 86, "#3099=N COLLECT  KSEND WRITE");
      text_at(w, 322, 100, "N=delay in msec");
    } else {
      if (collection_start_remaining == 0) collection_start_remaining = rec->remaining;
      text_at(w, 200, 72, "ON ");
      // Both texts are padded to cover the hint that stands here while collection is off.
      text_at(w, 322, 86, rec->blink ? "                            " : "COLLECTING DATA...          ");
      text_at(w, 322, 100, "               ");
      // With a base of 200 and 50 remaining this gives 100 - 5000 / 200 = 75. Multiplying first
      // keeps the integer division from rounding down to 0, and a base of zero gives 0 instead of
      // a division by zero.
      const int32_t done = collection_start_remaining ? 100 - rec->remaining * 100 / collection_start_remaining : 0;
      text_at(w, 200, 86, "     ");
      format_string(text, "%d", done);
      text_at(w, 200, 86, text);
      // The number has no fixed width, so going from 100 to 99 would leave a stray digit without
      // this blanking.
      text_at(w, 200, 100, "     ");
      format_string(text, "%d", rec->remaining);
      text_at(w, 200, 100, text);
    }
  }
  for (int i = 0; i < 4; ++i) {
    const int16_t x = int16_t(15 + 80 * i);
    if (first || rec->watch_changed[i]) {
      format_string(text, "%08lx", rec->watch[i]);
      text_at(w, x, 156, text);
    }
    if (first || rec->pointer_changed[i]) {
      // The word is read here, at draw time, and not in the snapshot, which holds only its
      // address.
      format_string(text, "%08lx", uint32_t(read_mapped_long(rec->pointers[i])));
      text_at(w, x, 170, text);
    }
  }
  if (first || rec->mad_changed) {
    format_string(text, "%08lx", uint32_t(rec->mad1));
    text_at(w, 335, 156, text);
    format_string(text, "%08lx", uint32_t(rec->mad1 ? rec->mad1_answer : 0));
    text_at(w, 335, 170, text);
    if (second_board_present.load()) {
      format_string(text, "%08lx", uint32_t(rec->mad2));
      text_at(w, 415, 156, text);
      format_string(text, "%08lx", uint32_t(rec->mad2 ? rec->mad2_answer : 0));
      text_at(w, 415, 170, text);
    }
  }
  if (first || rec->counters_changed)
    for (int i = 0; i < 5; ++i) {
      format_string(text, "%08lx", uint32_t(rec->counters[i]));
      text_at(w, 130, int16_t(212 + 14 * i), text);
    }
  if (is_lathe && (first || rec->ms_timer_changed)) {
    format_string(text, "%08lx", uint32_t(rec->ms_timer));
    text_at(w, 130, 282, text);
  }
}

// On the write key this runs the debug words even without a pane; the pane is needed only to show
// the resulting value. Cancel returns with the held keys untouched. Any other key, write included,
// is cleared from both windows and from current_key, yet is still returned to the caller.
int16_t filter_addresses_key(int16_t key, screen_window_rec* pane) {
  if (key == KWRITE) {
    uint32_t value = 0;
    if (run_debug_words(DEBUG_WORDS_OTHERS | DEBUG_WORDS_CHANGING, &value) && pane) {
      char text[16];
      format_string(text, "%08lx", value);
      text_at(&pane->window, 22, 282, text);
    }
  }
  if (key == KCANCEL) return key;
  debug_window_key = 0;
  second_debug_window_key = 0;
  current_key = 0;
  return key;
}

// Returns the page state to its start: the view sits on the read index, and no percentage base is
// held.
void reset_debug_pages_words() {
  queue_view_offset = 0;
  collection_start_remaining = 0;
  std::memset(saved_address_registers, 0, sizeof saved_address_registers);
  std::memset(saved_data_registers, 0, sizeof saved_data_registers);
  saved_command_block = motion_block_rec{};
}
