// The M-code steps both configurations share (CNC thread, inside the
// read-ahead): the relay-with-P and user-input blocks, the indexer's clamp
// test and the words the restart and the execution reset clear. Each
// configuration's dispatcher is its own: src/interpreter/mcode_dispatch_mill.cpp
// and src/lathe/control/machine_functions.cpp.
#include "interpreter/mcode_dispatch.h"

#include "config.h"
#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/mode_words.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/block_parser.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_state.h"
#include "interpreter/run_words.h"

restart_states_rec restart_remembered_states;
int16_t last_m39_tool;

namespace {

constexpr int32_t INDEXER_CLAMPED_BIT = 0x400000;

bool has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }
int32_t word(char letter) { return block_word_values[letter_slot(letter)]; }
bool restart_scan() { return restart_mode == -2; }

// An 'M' block at the write slot with the run-time code and its arguments, committed.
void queue_m_block(int16_t code, int32_t value, int32_t length_2) {
  motion_block_rec& r = start_queue_record('M', code);
  r.value = value;
  r.length_2 = length_2;
  commit_motion_block();
}

}  // namespace

bool indexer_in_position() { return (indexer_status_word.load() & INDEXER_CLAMPED_BIT) != 0; }

void queue_output_set(int16_t m) {
  const int32_t p = word('P');
  if (!has('P') || p < 1100 || p > 1155) {
    queue_special_block(ALARM_P_DEFINITION_ERROR);
    return;
  }
  queue_m_block(m, p - 1100, 0);
}

void queue_user_input() {
  const int32_t p = word('P');
  if (has('P') && p >= 500 && p <= 599) {
    queue_m_block(109, 0, p);
    // The blocks after it may read the variable: the read-ahead waits until
    // the typed key is stored (store_input_key_variable). The restart scan
    // and the graphics simulation take no key, so they do not wait.
    if (!restart_scan() && current_display != DISPLAY_GRAPHICS) sync_marker_wait.store(SYNC_WAIT_FOR_STOP);
    return;
  }
  // The lathe raises it only when the executor reaches the place.
  if constexpr (is_mill) pending_stop_code = ALARM_INVALID_P_CODE_IN_CALL;
  queue_special_block(ALARM_INVALID_P_CODE_IN_CALL);
}

void clear_mcode_sequence_words() {
  restart_remembered_states = restart_states_rec{};
  pocket_preselect_deferred = 0;
  capture_axis = -1;
  capture_input = -1;
  sync_marker_wait.store(0);
}

void reset_mcode_dispatch_words() {
  restart_remembered_states = restart_states_rec{};
  last_m39_tool = 0;
}
