// Debug pages for service staff: the text-mode pages 10-14 of the current
// commands display (colour palette, command block queue, the controller's and
// the saved command block, a test grid), the memory and register dumps, and
// the ADDRESSES subpage of the debug windows (data collection state, watch
// addresses and the words they name, error counters, the queued block).
// Memory is read only through the control address map: an unmapped word reads
// 0. Runs on the CNC thread; owns nothing in battery-backed memory.
#pragma once
#include <cstdint>

struct screen_window_rec;
struct motion_block_rec;

// --- state ---
extern int16_t queue_view_offset;           // view offset of the motion queue, -60..60 (shared with the monitor)
extern int16_t collection_start_remaining;  // remaining figure when the shown collection started (the 100 % mark)
extern uint32_t saved_address_registers[8]; // the register dump's save area (the host captures nothing)
extern uint32_t saved_data_registers[8];
extern motion_block_rec saved_command_block;  // page 13's block: the last block the control kept aside

inline constexpr int16_t LABEL_SAVED = 180;  // "SAVED", the title of page 13

// --- pages 10-14 (offered only by the current commands page cycling) ---
// "%1c: %2d %11ld (%11ld)" of a word in 40 cells at (col, row); "%1c:    %11ld" for kind 0xF0F.
void draw_block_word_line(char letter, int16_t kind, int32_t value, int16_t col, int16_t row);
void draw_command_block(const motion_block_rec* block, const char* title);
// Page 11; KUP/KDOWN in current_key step queue_view_offset (consumed).
void draw_command_block_queue();
void draw_test_grid();
void draw_colour_palette();
// Page 10-14 of the cycling in debug display mode (10 only with a video type).
void draw_debug_command_page(int16_t page);

// --- dumps ---
// 16 lines of 8 bytes from address: "%07lx", the bytes in hexadecimal and as characters.
void draw_memory_dump(uint32_t address);
void show_register_dump();

// --- ADDRESSES (debug subpage 13) ---
struct addresses_rec {
  int16_t rate, running, remaining, blink, state_changed;
  uint32_t watch[4];
  int16_t watch_changed[4];
  uint32_t pointers[4];
  int16_t pointer_changed[4];
  int32_t mad1, mad1_answer, mad2, mad2_answer;
  int16_t mad_changed;
  int32_t counters[5];
  int16_t counters_changed;
  int16_t queue_count, queue_read, queue_offset;
  int16_t queue_changed;
  int32_t ms_timer;  // LATHE: the millisecond timer (#3001), shown under "MS TIMER"
  int16_t ms_timer_changed;
};
void take_addresses_snapshot(addresses_rec* rec);
int16_t compare_addresses_subpage(addresses_rec* live, const addresses_rec* shown);
void draw_addresses_labels(screen_window_rec* pane);
void draw_addresses_values(screen_window_rec* pane, addresses_rec* rec, int16_t first);
int16_t filter_addresses_key(int16_t key, screen_window_rec* pane);
int16_t draw_queued_block_text(screen_window_rec* pane, int16_t start, int16_t end);

// Puts this area's RAM words back to their values at program start.
void reset_debug_pages_words();
