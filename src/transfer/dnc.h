// DNC: a program too long for program memory runs from a ring of blocks in
// the free part of program memory while it arrives over RS-232 (XMODEM
// included) or from a disk file. The ring reaches from memory_used_end at the
// start of DNC to the end of the program area; blocks keep the program-memory
// form ('@', length, items, ';', length) and the last one is followed by the
// end mark 0. When the writer wraps it leaves the mark '>' behind; readers
// that meet it continue at the ring start. Also the DNC pane, the
// active-program lines, the program display of the graphics page and the key
// poll of a graphics run.
// Threads: the reader, the pane and the read-ahead run on the CNC thread; the
// block executor (hardware-emulation thread) calls check_dnc_buffer_space
// after it retires blocks. The ring positions are atomics with one writer
// each (the reader the write position, the run-position tracking the
// position in execution); the full bit of transfer_status_word changes by
// fetch_or/fetch_and. Owns no battery-backed table (the ring is free
// program memory and survives nothing).
#pragma once
#include <atomic>
#include <cstdint>

inline constexpr uint8_t dnc_wrap_mark = '>';
inline constexpr uint16_t dnc_ring_full_bit = 0x100;  // of transfer_status_word: reading pauses
inline constexpr int32_t dnc_xon_ticks = 250;         // DC CODES: XON again after 5 s with an empty ring

// --- the ring (program-memory offsets) ---
extern std::atomic<int32_t> dnc_ring_start;  // first byte of the ring
extern std::atomic<int32_t> dnc_ring_size;   // bytes up to the end of the program area
extern std::atomic<int32_t> dnc_write_pos;   // where the next received block is stored (reader's)
extern std::atomic<int32_t> dnc_wrap_pos;    // where the last '>' was written (reader's)
extern std::atomic<int32_t> dnc_exec_pos;    // the block in execution (run-position tracking's)
// The oldest byte still needed: the block before the one in execution (or
// before the first call level's return position while a memory subprogram
// runs), published by the CNC thread with dnc_exec_pos.
extern std::atomic<int32_t> dnc_keep_pos;

// --- the reader ---
extern std::atomic<int16_t> dnc_state;  // 0 waiting for '%', 1 receiving, 2 ended, 3 program end reached
extern int16_t dnc_block_wait;          // -1 while the DNC run waits for more text (read-ahead's)
extern int16_t dnc_line_length;         // characters of the line collected in token_text_buffer
extern int16_t dnc_line_held;           // -1: a collected line waits for room in the ring
extern int32_t dnc_xon_tick;            // tick of the last XON with DC CODES
extern int32_t dnc_program_number;      // O number of the last O line received, -1 none (the trace names DNC blocks by it)

// --- the ring ---
// MODE_DNC after an execution reset: an empty ring at memory_used_end, the
// receiver started, state 0.
void start_dnc();
// The main loop's DNC step: takes characters while the ring has room, one
// line at most a pass. 0, or -1 after Ctrl-Z before the closing '%' (412).
int16_t poll_dnc_input();
// Tokenises the collected line and stores it as the next block (dropped while
// an alarm is active), then checks the room left.
void store_dnc_line();
// Wraps the writer or sets/clears the full bit from the positions. The
// executor thread passes from_executor = 1: it only updates the full bit and
// never moves the write position, which belongs to the reader.
void check_dnc_buffer_space(int16_t from_executor = 0);
// The run-position tracking's new position in execution (CNC thread).
void set_dnc_exec_pos(int32_t pos);
// The block before pos in the DNC ring (or in memory before the ring).
int32_t previous_dnc_block(int32_t pos);
int16_t dnc_receiving();  // -1 while blocks arrive (state 1), else 0

// --- keys and the pane ---
// F3 in DNC mode: disk DNC from the typed name before a program arrived or
// while the run waits for text: -1; else 0.
int16_t handle_dnc_start_key();
// The DNC pane from row 3 to the last program row: the received blocks from
// the one before the block in execution, which is highlighted.
void draw_dnc_program(int16_t key);
// -1 while the DNC pane has news to show (blocks, position or state), else 0.
int16_t dnc_display_wants_redraw();

// Draws count lines of the program from the block before offset (3 before it
// on display 3), one block a line at text column and row, the block at offset
// highlighted; in MEM, MDI and DNC the running colours of machine parameters
// 744 to 746. Returns the count of blocks drawn.
int16_t draw_program_lines(int32_t offset, int32_t spare, int16_t column, int16_t row, int16_t count);

// --- the graphics page ---
// The graphics page's program display each pass: the run position from
// memory, or the current file view at the bottom right for a device file.
int16_t refresh_program_display();
// The help window of the graphics page: 0 hides it, any other value draws
// the texts of the page's help topic (the page's help or the zoom help).
void show_dnc_help_window(int16_t show);
extern int16_t dnc_help_window_open;  // -1 while the graphics help window is shown, else 0
// The key poll of a graphics run: -1 when a display key, E-STOP, SET or 206
// waits (the run stops, the key stays queued), else 0. FEED HOLD sets and
// CYCLE START clears hold_request.
int16_t handle_dnc_key();
void clear_graphics_help_rows();     // blanks the text rows inside graphics window 4
void step_graphics_zoom(char key);   // steps the zoom counter and redraws window 4
extern int16_t graphics_zoom_step;   // the zoom counter

// Puts this area's RAM words back to their values at program start.
void reset_dnc_words();
void reset_dnc_pane_words();
