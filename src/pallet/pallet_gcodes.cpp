// G188 (call the program the pallet schedule lists for the pallet on the
// machine) and M46 Pp Qq (continue at line p when pallet q is on the
// machine), read ahead one step at a time between marker blocks so that the
// pallet is read once the machine has really arrived at this point of the
// program. CNC thread, inside the non-modal G-code dispatcher.
#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/mode_words.h"
#include "interpreter/block_parser.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "pallet/pallet_changer.h"
#include "screen/format.h"
#include "screen/lang_texts.h"

int32_t g188_program;
int32_t m46_line;
int16_t m46_pallet;

namespace {

constexpr int16_t G188_CODE = 188;
constexpr int16_t M46_CODE = 301;
constexpr int16_t PALLET_JUMP_BLOCK = 46;  // run-time code of the jump
constexpr int16_t SCHEDULE_MARKER = 100;   // the subprogram marker around the steps

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }

void queue_marker() {
  clear_motion_block(motion_queue_write_index.load(std::memory_order_relaxed));
  queue_subprogram_marker(SCHEDULE_MARKER);
}

void check_m46_words() {
  const int16_t comp = modal_codes[GROUP_CUTTER_COMP];
  if (operating_mode == MODE_DNC && call_stack_depth == 0) queue_special_block(ALARM_INVALID_CODE_IN_DNC);
  else if (!has('P') || !has('Q')) queue_special_block(ALARM_APC_NO_P_OR_Q_FOR_M46);
  else if (p_word_decimal_flag != 0) queue_special_block(ALARM_APC_INVALID_P);
  else if (comp == 41 || comp == 42) queue_special_block(ALARM_COMMAND_IN_CUTTER_COMP);
  else if (word('Q') > pallet_count || word('Q') < 1) queue_special_block(ALARM_APC_PAL_NUM_CONFLICT);
  else {
    m46_line = word('P');
    m46_pallet = int16_t(word('Q'));
  }
}

void fetch_loaded_pallet_program() {
  if (current_pallet > 0 && current_pallet <= MAX_SCHEDULE_PALLETS) g188_program = pallet_program[current_pallet - 1];
}

void start_scheduled_pallet_program() {
  if (current_pallet < 1) print_text_field(get_prompt_text(PROMPT_NONE_SCHEDULED), 40, 1, 22, 0, 0);
  else if (call_stack_depth > 0) queue_special_block(ALARM_APC_ILLEGAL_NESTING);
  else if (g188_program > 0) call_subprogram(g188_program);
}

void queue_m46_jump() {
  if (m46_pallet != current_pallet) return;
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.letter = 'M';
  r.code = PALLET_JUMP_BLOCK;
  r.value = m46_line;
  r.length_2 = m46_pallet;
  commit_motion_block();
}

}  // namespace

int16_t run_pallet_gcode(int16_t code) {
  const int16_t type = pallet_changer_type();
  if (type < 2 || type > 5) {
    multistep_code_state = 0;
    return 1;
  }
  if (sync_marker_wait.load() > 0) return 0;
  switch (multistep_code_state) {
    case 1:
      queue_marker();
      queue_sync_marker_block();
      multistep_code_state = 2;
      if (code == M46_CODE) check_m46_words();
      return 0;
    case 2:
      if (code == G188_CODE) {
        if (type == 2) check_apc_switches();
        else current_pallet = get_pallet_at_machine();
        fetch_loaded_pallet_program();
      }
      multistep_code_state = 3;
      return 0;
    case 3:
      if (current_display != DISPLAY_GRAPHICS && current_pallet != 0) {
        if (code == G188_CODE) start_scheduled_pallet_program();
        else queue_m46_jump();
      }
      multistep_code_state = 4;
      return 0;
    case 4:
      queue_sync_marker_block();
      multistep_code_state = 5;
      return 0;
    case 5:
      queue_marker();
      multistep_code_state = 0;
      return 1;
    default: multistep_code_state = 0; return 1;
  }
}

void reset_pallet_gcode_words() {
  g188_program = 0;
  m46_line = 0;
  m46_pallet = 0;
}
