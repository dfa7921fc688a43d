// Counters of what the program costs, read by the benchmark under bench/:
// the screen area the CNC thread draws, the frames the window shows and the
// time from start to the first composed screen. With --stats FILE each
// reading is appended to FILE as one line; without it nothing is written.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

// Pixels of the rectangles the drawing operations reported (CNC thread adds,
// any thread reads). A full-screen redraw adds 1024 x 768.
extern std::atomic<uint64_t> screen_drawn_pixels;
// Milliseconds from program start to the end of the first screen pass; -1 before.
extern std::atomic<int64_t> first_screen_ms;

// Milliseconds since the program started.
int64_t run_time_ms();
// Sets the file the readings go to (before the threads start).
void set_run_stats_file(const std::string& path);
// Appends "LABEL ms=.. first_screen_ms=.. drawn_px=.. frames=.. ticks=.." to the file.
void write_run_stats(const char* label);
// Pass boundary (CNC thread): notes the first composed screen once the first
// screen pass has run.
void note_screen_composed();
