// Jog axis selection, jog steps and the stop of manual motion: the per-axis
// jog state setter, the jog-axis choice from the keys, the input line and
// the remote handle's selectors, and the jog speed. Runs on the CNC thread.
#pragma once
#include <cstdint>

#include "executive/block_builders.h"  // queue_axis_jog_block

extern char last_jog_letter;         // letter of the last start_axis_jog other than blank
extern int16_t handle_jog_word;      // the handle's jog word; cleared when a jog key starts
extern uint8_t handle_axis_override; // the handle's axis override byte
extern int32_t controller_jog_word;  // controller jog word; high byte 0xFF while a jog key starts
extern int16_t vector_jog_active;    // 1 while X, Y and Z are jogged together along the tool axis (GIMBAL SPINDLE)
extern int16_t aux_jog_letter;       // 'C', 'U', 'V' or 'W' of a jogged auxiliary axis, else 0

int16_t set_axis_jog_state(int16_t letter, int16_t state);  // 0
int16_t start_axis_jog(int16_t letter);  // selects the jog axis by letter and computes the jog speed
// The jog-axis selection when a jog mode is entered: sets the mode (forced) and the axis.
void select_jog_axis(int16_t letter, int16_t mode, int16_t flag);
void set_jog_step(int16_t step);         // the jog-step keys
int16_t get_jog_axis_selector();         // the remote handle's axis letter, 0 off
int16_t stop_manual_motion();            // clears every manual-motion word; 0
int16_t get_jog_step_selector();       // the remote handle's step, 0 off
extern int32_t axis_jog_increment[10];  // per-axis jog-increment words

// Puts this area's RAM words back to their values at program start.
void reset_jog_selection_words();
