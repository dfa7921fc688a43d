// The machine I/O and data subpages of the debug windows: the discrete I/O of
// both banks (subpages 1, 2), the second board's discrete I/O (3), the axis
// input bits of both boards (4, 7), the controller's analog data and system
// data (TELDO ONE 5, TELDO TWO 6), the serial keypad inputs (9) and the IRQ
// information (15). Each subpage is a snapshot into a live record, a
// comparison with the copy last drawn that marks what changed, and a draw
// step; each debug window keeps its own pair of records. Runs on the CNC
// thread; owns nothing in battery-backed memory.
#pragma once
#include <cstddef>
#include <cstdint>

#include "screen/fonts.h"

struct screen_window_rec;
struct window_rec;

// A name field of the discrete I/O subpage: a 16-character name of either
// width, a 16-bit one being the mark, 16 units and the end word (36 bytes).
inline constexpr int io_name_field_size = 36;

// --- subpage 1: DISCRETE I/O (first bank) ---
struct discrete_io_rec {
  int16_t input_values[32];                      // row i: input i + 1
  char input_names[32][io_name_field_size];
  int16_t output_values[32];                     // row i: output i
  char output_names[32][io_name_field_size];
  int16_t input_marks[32];                       // -1: row to be redrawn
  int16_t output_marks[32];
  font_query_rec font_query;                     // height 14, width 10, style 1, character set 0
  font_select_rec* font;                         // the font found for the query
};
void take_discrete_io_snapshot(discrete_io_rec* live);
void fill_discrete_io_names(discrete_io_rec* live);
int16_t mark_discrete_input_changes(discrete_io_rec* live, const discrete_io_rec* shown);  // -1 same, 0 changed
void find_discrete_io_font(discrete_io_rec* rec);
void draw_discrete_io_headings(discrete_io_rec* rec, screen_window_rec* pane);
void draw_discrete_inputs(discrete_io_rec* rec, screen_window_rec* pane, int16_t first);
void draw_discrete_outputs(discrete_io_rec* rec, screen_window_rec* pane, int16_t first);
// Copies a name of either width into a name field, never past its end.
void copy_io_name_field(char* field, const char* name);

// --- subpage 2: DISCRETE I/O 2 (second bank) ---
struct discrete_io_2_rec {
  int16_t input_values[32];   // inputs 33-64
  int16_t output_values[24];  // outputs 32-55
  int16_t input_marks[32];
  int16_t output_marks[24];
  int16_t first_relay_output;  // (parameter 352) x 8 - 8
  int16_t end_relay_output;    // first + 8
};
void take_discrete_io_2_snapshot(discrete_io_2_rec* live);
int16_t mark_discrete_io_2_changes(discrete_io_2_rec* live, const discrete_io_2_rec* shown);  // always 0
void draw_discrete_io_2_labels(screen_window_rec* pane, discrete_io_2_rec* rec);
void draw_discrete_io_2_values(screen_window_rec* pane, discrete_io_2_rec* rec, int16_t first);

// --- subpages 4 and 7: INPUTS ONE, M2 INPUTS ---
inline constexpr int axis_input_axes = 6;  // five axes shown; the LATHE comparison covers six
struct axis_input_bits_rec {
  int16_t bits[5][axis_input_axes];  // Z channel, home switch, over heat, drive fault, cable input
  char spindle_z;                    // '1' or '0'
  char drive_bits[7];                // command bits 1, 2, 15; status bits 4, 12, 20, 28
  int16_t cable_fault, over_heat;    // from the spindle's word
  int16_t indexer[4];                // A_HA, A_HB, A_HC, A_HD
  int16_t bits_changed[5][axis_input_axes];
  int16_t spindle_z_changed;
  int16_t drive_changed[7];
  int16_t cable_fault_changed, over_heat_changed;
  int16_t indexer_changed[4];
};
void take_axis_input_snapshot(axis_input_bits_rec* rec);
int16_t compare_axis_input_bits(axis_input_bits_rec* live, const axis_input_bits_rec* shown);
void draw_axis_input_labels(screen_window_rec* pane);
void draw_axis_input_values(screen_window_rec* pane, axis_input_bits_rec* rec, int16_t full);
void take_board2_input_snapshot(axis_input_bits_rec* rec);
int16_t compare_board2_input_bits(axis_input_bits_rec* live, const axis_input_bits_rec* shown);
void draw_board2_input_labels(screen_window_rec* pane);
void draw_board2_input_values(screen_window_rec* pane, axis_input_bits_rec* rec, int16_t full);
// The key filter kept beside the input subpages, attached to no key path:
// KSEND runs the serial loopback test. variant 0 (INPUTS ONE) and 1 (M2
// INPUTS) answer the test's result (0) for KSEND, variant 2 (M2 DISCRETE I/O)
// the key; every other key is returned unchanged.
int16_t filter_serial_test_key(int16_t key, int16_t variant);

// --- subpage 3: M2 DISCRETE I/O ---
struct board2_io_rec {
  int16_t inputs[32];  // inputs 1-32
  int16_t outputs[32]; // outputs 0-31
  int16_t input_changed[32];   // -1 changed
  int16_t output_changed[32];
};
void take_board2_io_snapshot(board2_io_rec* rec);
int16_t compare_board2_io(board2_io_rec* live, const board2_io_rec* shown);
void draw_board2_io_labels(screen_window_rec* pane);
void draw_board2_io_values(screen_window_rec* pane, board2_io_rec* rec, int16_t full);

// --- subpage 9: SERIAL KEYPAD INPUTS ---
struct serial_keypad_rec {
  int16_t states[16];
  int16_t changed[16];
  font_select_rec* font;
};
void take_serial_keypad_snapshot(serial_keypad_rec* rec);
int16_t compare_serial_keypad_inputs(serial_keypad_rec* live, const serial_keypad_rec* shown);
void draw_serial_keypad_labels(serial_keypad_rec* rec, screen_window_rec* pane);
void draw_serial_keypad_values(serial_keypad_rec* rec, screen_window_rec* pane, int16_t full);
void choose_serial_keypad_font(serial_keypad_rec* rec);
const char* get_serial_keypad_input_name(int16_t n);  // 0-15 the inputs, 17 the title
int16_t test_key_not_cancel(int16_t key);             // 1 unless KCANCEL

// --- subpage 15: IRQ-INFO ---
extern int32_t irq_entry_count;        // interrupt statistics: nothing on the host writes them
extern int32_t irq_recursion_count;
extern int32_t irq_bucket_counts[8];
extern int16_t irq_page_key;           // KPUP or KPDOWN caught by the key filter, 0 none
extern int16_t irq_page_key_waiting;   // -1 while such a key waits for the draw step
struct irq_info_rec {
  const void* channels[4];  // serial channel records; none is attached on the host
  int32_t entry_count, recursion_count;
  int32_t buckets[8];
  int16_t page;             // 1 or 2
  uint8_t k_bits[32];
  int32_t rs232[3];         // busy thousands, discarded bytes, failed sends of the user port
  int16_t channel_changed[4];
  int16_t entry_changed, recursion_changed, buckets_changed, page_changed, k_bits_changed;
  int16_t rs232_changed[3];
};
void take_irq_info_snapshot(irq_info_rec* rec);
int16_t compare_irq_info(irq_info_rec* live, const irq_info_rec* shown);
void draw_irq_info_subpage(screen_window_rec* pane, irq_info_rec* rec, int16_t full);
int16_t filter_irq_info_key(int16_t key);  // -1 taken (KPUP, KPDOWN), else 0

// --- subpage 5: TELDO ONE ---
enum analog_field : int {
  AF_COOLANT, AF_DC_BUS, AF_PROC_TEMP, AF_SCREW_TEMP, AF_SP_LOAD, AF_SP_SPEED, AF_CLOCK, AF_RUN_TIME,
  AF_METERS, AF_WARMUP, AF_TOOL_CHANGES, AF_PALLET_CHANGES, analog_field_count
};
struct analog_data_rec {
  int32_t coolant_level;
  uint32_t dc_bus;
  uint32_t proc_f;
  int32_t proc_c;
  uint32_t screw_f[3];
  int32_t screw_c[3];
  uint32_t spindle_temp_f;          // LATHE: the spindle temperature in place of the screw temperatures
  int32_t spindle_temp_c;
  uint32_t spindle_load;
  int16_t spindle_direction_label;  // label number of " CW " or " CCW"
  int32_t spindle_speed;            // magnitude
  char time_text[16], date_text[16], run_text[24];
  int32_t meters[3];
  int32_t spindle_revs;
  int32_t warmup_left;              // ticks
  char warmup_text[24];
  int32_t tool_changes, pallet_changes;
  int16_t changed[analog_field_count];
};
void take_analog_data_snapshot(analog_data_rec* rec);
int16_t compare_analog_data(analog_data_rec* live, const analog_data_rec* shown);
void draw_analog_data_labels(screen_window_rec* pane);
void draw_analog_data_values(screen_window_rec* pane, analog_data_rec* rec, int16_t full);
// ticks as "%5u:%2u:%2u" hours, minutes, seconds, blanks from the fifth character on as '0'.
void format_ticks_hms(int32_t ticks, char* text);
const char* get_board2_meter_label(int16_t n);  // "U METERS:" .. "B METERS:" for 0-3, else blanks

// --- subpage 6: TELDO TWO ---
enum teldo_two_group : int {
  TG_SPINDLE_SPEED, TG_CLOCK, TG_DC_BUS, TG_PROC_TEMP, TG_PALLET_CHANGES, TG_TOOL_CHANGES, TG_TEXTS,
  TG_BUILD_STAMP, TG_SPINDLE_LOAD, teldo_two_group_count
};
struct teldo_two_rec {
  uint32_t spindle_load;
  int32_t spindle_speed;
  int16_t spindle_direction_label;  // 0: none (LATHE: the sub-spindle's " CW " or "CCW")
  char time_text[16], date_text[16];
  int32_t run_time;                 // ticks
  int32_t next_clock_refresh;       // tick
  int32_t tool_changes;
  uint32_t dc_bus;
  uint32_t proc_f;
  int32_t proc_c;
  int16_t proc_present;
  int32_t pallet_changes;
  char version_text[8];             // seven characters from the sixth on
  char board2_version[10];
  char file_board_version[24];
  int16_t video_type;
  char model[32];
  int16_t board_state[2];           // file board ready, major version
  char bios_text[24];
  char stamp[5][16];
  int16_t changed[teldo_two_group_count];
};
void take_teldo_two_snapshot(teldo_two_rec* rec);
int16_t compare_teldo_two(teldo_two_rec* live, const teldo_two_rec* shown);  // -1 same, 0 changed
void draw_teldo_two(screen_window_rec* pane, teldo_two_rec* rec, int16_t full);

// --- the subpage index's handlers (debug_io_subpages.cpp) ---
// Each debug window's live and shown record of subpage n; false when n is none of these.
bool debug_io_subpage_record(int16_t window, int16_t n, void** live, void** shown, size_t* size);
void discrete_io_subpage_snapshot(int16_t window, void* live);
int16_t discrete_io_subpage_compare(void* live, const void* shown);
void discrete_io_subpage_draw(screen_window_rec* pane, void* live, int16_t first);
void discrete_io_2_subpage_snapshot(int16_t window, void* live);
int16_t discrete_io_2_subpage_compare(void* live, const void* shown);
void discrete_io_2_subpage_draw(screen_window_rec* pane, void* live, int16_t first);
void board2_io_subpage_snapshot(int16_t window, void* live);
int16_t board2_io_subpage_compare(void* live, const void* shown);
void board2_io_subpage_draw(screen_window_rec* pane, void* live, int16_t first);
void inputs_one_subpage_snapshot(int16_t window, void* live);
int16_t inputs_one_subpage_compare(void* live, const void* shown);
void inputs_one_subpage_draw(screen_window_rec* pane, void* live, int16_t first);
void m2_inputs_subpage_snapshot(int16_t window, void* live);
int16_t m2_inputs_subpage_compare(void* live, const void* shown);
void m2_inputs_subpage_draw(screen_window_rec* pane, void* live, int16_t first);
void teldo_one_subpage_snapshot(int16_t window, void* live);
int16_t teldo_one_subpage_compare(void* live, const void* shown);
void teldo_one_subpage_draw(screen_window_rec* pane, void* live, int16_t first);
void teldo_two_subpage_snapshot(int16_t window, void* live);
int16_t teldo_two_subpage_compare(void* live, const void* shown);
void teldo_two_subpage_draw(screen_window_rec* pane, void* live, int16_t first);
void serial_keypad_subpage_snapshot(int16_t window, void* live);
int16_t serial_keypad_subpage_compare(void* live, const void* shown);
void serial_keypad_subpage_draw(screen_window_rec* pane, void* live, int16_t first);
void irq_info_subpage_snapshot(int16_t window, void* live);
int16_t irq_info_subpage_compare(void* live, const void* shown);
void irq_info_subpage_draw(screen_window_rec* pane, void* live, int16_t first);
int16_t irq_info_subpage_key(int16_t window, int16_t key);

// --- drawing shared by these subpages ---
// Test hook: when set, each text these subpages draw is also handed to it
// with its client position.
extern void (*debug_io_text_recorder)(int16_t x, int16_t y, const char* text);
void debug_io_text(window_rec* win, int16_t x, int16_t y, const char* text);
// A one-character-wide field (left-aligned), as the value columns use.
void debug_io_field(window_rec* win, int16_t x, int16_t y, const char* text);

// Puts this area's RAM words back to their values at program start.
void reset_debug_io_pages_words();
