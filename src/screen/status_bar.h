// Status bar and message line. The status bar is the screen window of page
// 14 (1016 x 36 at 4, 698): the run-state, machine-condition, hold and busy
// words, the rotary-unclamp indicator and the mirror field on its first row;
// the message line, the jog field and the four operator switches on its
// second; a blinking alarm line over the left of the first row while an
// alarm is active or the machine is not ready. The message line is the
// control's one-line channel to the operator (show_message). The drawing
// works from a snapshot taken at most every 5 ticks. Runs on the CNC
// thread; owns no battery-backed data.
#pragma once
#include <cstdint>

struct screen_window_rec;

inline constexpr int message_line_size = 132;
inline constexpr int jog_field_size = 96;  // bytes of the jog field's text

struct status_snapshot_rec {
  const char* run_state_text;  // CYCLE SFTY, CYCLE DOOR, SINGBK STOP, DNC RS232, RESTART, or null
  int16_t condition_word;      // status text number or 0
  int16_t hold_word;           // status text number or 0
  const char* busy_text;       // or null
  int16_t alarm_count;         // copy of alarm_count
  int16_t single_block;        // copies of the four operator switch flags
  int16_t dry_run;
  int16_t option_stop;
  int16_t block_delete;
  int16_t unclamp_code;        // 0..6, set by set_unclamp_indicator
  int16_t axis_jog_state[10];  // per-axis jog state words (X, Y, Z first)
  int16_t jog_axis_letter;     // jog-axis letter word
  int16_t jog_lock;            // copy of the jog-lock flag
  int16_t remote_jog;          // copy of the remote jog handle's active flag
};

extern char message_line_text[message_line_size];  // dual text on the message line; empty at start
extern int16_t message_changed;         // -1: message_line_text changed and is not drawn yet
extern int16_t status_dirty;            // -1 after show_message stored a text
extern screen_window_rec* message_window;  // the status bar's record; null until the first screen pass
extern status_snapshot_rec status_snapshot;

// Puts a text (8-bit or 16-bit dual text) on the message line; with draw_now
// non-zero the status fields are drawn at once. The text already shown
// changes nothing.
void show_message(const char* text, int16_t draw_now);
// Stores the unclamp code (0 none, 1 A, 2 B, 3 C, 4 A and B, 5 C and A, 6 C and B).
void set_unclamp_indicator(int16_t code);
void init_status_window(screen_window_rec* rec);  // second init hook of the status bar record
void draw_status_bar(screen_window_rec* rec);     // draw function of page 14
// Start state of the message line, the snapshot and the drawn copies (start-up and tests).
void reset_status_bar();

// --- steps of draw_status_bar ---
void update_status_snapshot();
void draw_status_fields(screen_window_rec* rec);
void draw_mirror_field(screen_window_rec* rec);
void draw_alarm_line(screen_window_rec* rec);
// Builds the jog field's text (jog_field_size bytes) and inverse flag; -1 when it changed.
int16_t build_jog_field(char* text, int16_t* flag);

// Puts this area's RAM words back to their values at program start.
void reset_status_bar_words();
