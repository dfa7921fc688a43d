// Run-control services around program execution: the resume after a feed
// hold, the rate words while the jog handle controls the feed, a letter's
// value in a common resolution and a character search in the entry line.
// CNC thread.
#pragma once
#include <cstdint>

extern int16_t controller_rate_mode;     // the rate mode sent to the controller (3: the handle sets the rate)
extern int32_t controller_handle_scale;  // the handle scale sent with it, step x 65536 / 1000

void resume_from_feed_hold();          // cycle start continues a held run
int16_t set_handle_controlled_rates(); // the handle-derived rates to the controller; 0
// The rates a held run takes back (the overrides, or the handle's rates under
// DRY RUN), and a feed hold's execution state ends; the end of a door hold and
// the resumes after a feed hold share it.
void restore_rates_after_hold();
int32_t block_word_in_common_units(int16_t letter_index);  // the letter's value, x 10 in metric
// Searches token_text_buffer from start for ch (at most 80 characters, not
// past CR or LF): -1 with the position in *out when found, else 0 with the stop position.
int16_t find_char_in_entry_line(int16_t start, char ch, int16_t* out);

// The GRID command ("GRID X" .. "GRID W", "GRID TT", "GRID" for X Y Z) typed
// in line: an axis freshly measured by the zero return gets its GRID OFFSET
// parameter from the measurement ("GRID OFSET DONE", alarm 900 in the
// history); none measured: "NO ZERO"; another word: "NOT AVAILABLE".
void apply_grid_offset_command(const char* line);

// Puts this area's RAM words back to their values at program start.
void reset_run_control_words();
