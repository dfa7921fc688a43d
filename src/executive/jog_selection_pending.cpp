// Stand-ins for the jog axis selection until its area is built.
#include "executive/jog_selection.h"

#include "executive/operating_modes.h"
#include "executive/reset.h"

char last_jog_letter;
int16_t handle_jog_word;
uint8_t handle_axis_override;
int32_t controller_jog_word;
// PENDING: the jog code raises these while it jogs along the tool axis or an auxiliary axis.
int16_t vector_jog_active;
int16_t aux_jog_letter;

// PENDING: the per-letter refusals (disabled, unavailable, Z under the tool
// changer) and the GIMBAL SPINDLE vector letter; today only the store.
int16_t set_axis_jog_state(int16_t letter, int16_t state) {
  static constexpr char slots[10] = {'X', 'Y', 'Z', 'A', 'B', 0, 'U', 'V', 'W', 'T'};
  for (int16_t i = 0; i < 10; ++i)
    if (slots[i] && slots[i] == letter) axis_jog_states[i] = state;
  return 0;
}
// PENDING: select the jog axis by letter and compute the jog speed.
int16_t start_axis_jog(int16_t letter) {
  if (letter != ' ') last_jog_letter = char(letter);
  return 0;
}
// PENDING: jog lock off, the mode set (forced), the jog targets reloaded, the axis from the letter or input line.
void select_jog_axis(int16_t, int16_t mode, int16_t) { set_operating_mode(mode, MODE_REASON_FORCED); }
// PENDING: jog_rate := step in the jog modes, the handle rates in MEM and MDI, else the refusals.
void set_jog_step(int16_t) {}
// PENDING: the remote handle's axis selector letter.
int16_t get_jog_axis_selector() { return 0; }
// PENDING: clear the eighteen manual-motion words of both boards.
int16_t stop_manual_motion() { return 0; }
// PENDING: the remote handle's step selector.
int16_t get_jog_step_selector() { return 0; }
int32_t axis_jog_increment[10];

void reset_jog_selection_words() {
  last_jog_letter = 0;
  handle_jog_word = 0;
  handle_axis_override = 0;
  controller_jog_word = 0;
  vector_jog_active = 0;
  aux_jog_letter = 0;
  for (auto& i : axis_jog_increment) i = 0;
}
