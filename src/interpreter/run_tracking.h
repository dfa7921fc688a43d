// Run position tracking: the block the machine executes, as the operator
// sees it. Retires the records the controller has finished (the done index
// of the motion queue), replays the display record the parser kept with a
// slot when that slot becomes the executing one (so the active codes change
// when a block runs, not when it is read ahead), follows the executing
// program position for the program view (hiding O9000-O9999 programs unless
// settings 74 or 75 are on), finishes M30 and M02 once everything stopped and
// places cycle start. CNC thread; reads the executor's hand-over words.
#pragma once
#include <cstdint>

inline constexpr int16_t shown_word_count = 32;

// --- state ---
extern int32_t tracked_position;        // memory offset of the block seen as executing
extern int16_t tracked_program_index;
extern int16_t tracked_source_flags;
extern int16_t tracked_depth;           // nesting depth of the last retired record
extern int32_t top_level_position;      // the last tracked position at depth 0
extern int16_t top_level_program_index;
extern int16_t top_level_source_flags;
extern int32_t shown_position;          // the position last handed to the program view, -1 none
extern int16_t shown_program_index;
extern int16_t shown_source_flags;
extern int16_t hidden_macro_active;     // 1 while a hidden O9xxx program runs at depth 1
extern int16_t pending_codes_slot;      // slot replayed into the pending copies, -1 none
extern int32_t pending_position;
extern int16_t pending_program_index;
extern int16_t pending_source_flags;
extern int16_t pending_modal_codes[20];    // -1 no change
extern int32_t pending_word_values[shown_word_count];
extern uint32_t pending_word_mask;
extern int32_t shown_word_values[shown_word_count];  // the address words the active-codes display shows
// LATHE: the scale (1, 10, 100) of the F word of the executing block, which the
// feed lines format by; 1 after a reset, the modal F scale after a tracker reset.
extern int16_t f_display_scale;
extern int32_t display_record_changed;
extern int32_t last_serial;
extern int16_t program_end_seen, program_stop_seen;
extern int16_t return_to_top_request;
extern int16_t alarm_stop_mark;
extern int32_t alarm_block_position;    // the block whose alarm stopped the run, -1 none
extern int16_t alarm_block_program_index;
extern int16_t alarm_block_source_flags;
extern int16_t hold_to_run_armed;
extern int32_t handle_run_count;
// The extent of the program whose length the tracking last measured (the
// view follows the run only inside it); start -1: none kept.
struct measured_program_rec {
  int32_t start;
  int32_t length;      // as get_program_length gives it: blocks and terminator
  int32_t last_block;  // offset of its last block
  int32_t used_end;    // memory_used_end and program_memory_size when measured
  int32_t memory_size;
};
extern measured_program_rec measured_program;

// --- services ---
void replay_display_record(int16_t type, int16_t slot, int16_t target);  // type 1 replay, type 2 reset
void complete_block_hook(int16_t slot);
void finish_program_end();
int16_t is_program_cycle_active();
int16_t set_cycle_start_position();   // 0; -1 when the caller must arrange a restart from the program start
void position_program_view(int32_t position, int16_t program_index);
void get_tracked_position(int16_t* program_index, int32_t* position);
int32_t get_top_level_position();
int16_t get_tracked_depth();
int16_t is_hidden_macro_active();
int32_t get_display_record_changed();
int16_t was_program_end_seen();
int16_t was_program_stop_seen();
void clear_program_end_flags();
int32_t device_offset_of(int16_t index, int32_t position);
// The block whose alarm is about to stop the run (an alarm record the
// executor reached, or a block the read-ahead refused): the view shows it
// after the stop instead of the last identity the controller held.
void note_alarm_block(int32_t position, int16_t program_index, int16_t source_flags);

// Puts this area's RAM words back to their values at program start.
void reset_run_tracking_words();
