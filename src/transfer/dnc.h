// DNC: a program too long for program memory runs from a ring of blocks in
// the free part of program memory while it arrives over RS-232 or from a disk
// file. Readers that meet the wrap mark '>' continue at the ring start.
// Runs on the CNC thread.
#pragma once
#include <cstdint>

inline constexpr uint8_t dnc_wrap_mark = '>';
extern int32_t dnc_ring_start;  // program-memory offset of the first block of the ring

// The block before pos in the DNC ring (or in memory before the ring).
int32_t previous_dnc_block(int32_t pos);
extern int16_t dnc_state;           // 2 receiving, 3 the end of the program seen
extern int16_t dnc_block_wait;      // -1 while the DNC run waits for more text
extern int32_t dnc_write_position;  // where the next received block is stored

// The DNC program display: handles key (0 none) and draws the received blocks.
void handle_dnc_display_key(int16_t key);
// -1 while the DNC display has new blocks to show, else 0.
int16_t dnc_display_wants_redraw();

// Draws count lines of the program from the block before offset (3 before it
// on display 3), one block a line at text column and row, the block at offset
// highlighted; in MEM, MDI and DNC the running colours of machine parameters
// 744 to 746. Returns the count of blocks drawn.
int16_t draw_program_lines(int32_t offset, int32_t spare, int16_t column, int16_t row, int16_t count);

// The key poll of a graphics run between simulation steps: non-zero for the
// keys that end the run (the display keys 144-151, E-STOP, SET, 206), which
// stay queued for the main loop; FEED HOLD sets and CYCLE START clears
// hold_request.
int16_t handle_dnc_key();
// The graphics help window: 0 closes it, any other value opens it with the
// help lines of the current help_topic.
void show_dnc_help_window(int16_t show);
extern int16_t dnc_help_window_open;  // -1 while the graphics help window is shown, else 0

// Puts this area's RAM words back to their values at program start.
void reset_dnc_words();
