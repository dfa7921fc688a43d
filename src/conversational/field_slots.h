// What the conversational template screens share: the field slot that ties
// an input field to its help text and its four neighbours, the focus and its
// keys, the WRITE commit, and the hand-off of the generated lines (CYCLE
// START into the MDI program and run; recorder output into O90000), with the
// return to conversational jog once the machine has come to rest. CNC thread.
#pragma once
#include <cstdint>

struct input_field_rec;
struct toggle_widget_rec;

inline constexpr int16_t SLOT_NUMBER = 1;  // a numeric input field
inline constexpr int16_t SLOT_TOGGLE = 2;  // a two-state field
inline constexpr int32_t RECORDER_PROGRAM_NUMBER = 90000;
inline constexpr int16_t RECORDER_OUTPUT_KEY = 2000;  // a template's key when the recorder asks for output
inline constexpr int template_line_size = 256;  // the longest generated line with its ending; the input line's size

struct conv_field_slot_rec {
  void* widget;  // input_field_rec (kind 1) or toggle_widget_rec (kind 2)
  int16_t kind;  // SLOT_*; other values: skipped when drawing and committing
  const char* help;
  const char* hint_inch;
  const char* hint_metric;
  conv_field_slot_rec* up;
  conv_field_slot_rec* down;
  conv_field_slot_rec* left;
  conv_field_slot_rec* right;
  int16_t help_disabled = 0;  // non-zero: the slot's help is not shown (the lathe profile screens)
};

// --- common to both configurations ---
// Stores the typed value into the slot's field (kind 1); other kinds: nothing.
void commit_field(conv_field_slot_rec* slot);
// Inserts one generated line at the editor's cursor (";" added when missing)
// and rebuilds the display. 0, or -1 when the editor refused it (reported).
int16_t append_template_line(const char* text);
// Makes O90000 (created anew) the current program with its first line; -1,
// or 0 when refused (memory locked, O90000 current, not created): nothing written.
int16_t open_recorder_program();

// --- the mill's template screens ---
extern conv_field_slot_rec* conv_current_slot;  // the focused slot of the screen shown

// One template screen as the common frame sees it.
struct template_screen_rec {
  conv_field_slot_rec* slots;
  int16_t slot_count;
  void (*set_up)();                     // builds slots and widgets, points conv_current_slot at the first
  void (*draw_picture)(conv_field_slot_rec* focused);  // the picture with the focused field's highlight
  // The template's checks; 0 lets the hand-off go on, else it stops (after its own message).
  int16_t (*check)();
  // Fills lines[0..] (template_line_size each) with the program; the count,
  // or -1 when the program does not fit max_lines (nothing is written).
  int16_t (*format_lines)(char (*lines)[template_line_size], int16_t max_lines);
  int16_t run_pending;  // 1 from a hand-off until one second after the machine came to rest
  int32_t start_tick;
};
inline constexpr int16_t template_lines_max = 512;  // lines of one hand-off (a face plan of 250 passes)

// Whether the axes were all zeroed at the last pass of a template screen
// (the run prompt is drawn when they become so).
extern bool run_prompt_zeroed;
// Puts the template screens' RAM words back to their values at program start.
void reset_template_screen_words();
// The content callback pattern of every template screen (first -1 on entry).
void run_template_screen(template_screen_rec* screen, int16_t first);
// The return to conversational jog one second after the machine came to rest
// from a hand-off (every call); -1 in the call that returned, else 0.
int16_t return_when_at_rest(template_screen_rec* screen);
// The generator's hand-off frame (every call; acts on KSTART or RECORDER_OUTPUT_KEY).
void run_template_handoff(template_screen_rec* screen);
// MDI with a fresh empty MDI program as the editor's target.
void enter_mdi_for_template_run();
// Puts this area's RAM words back to their values at program start.
void reset_field_slots_words();
