// The read-ahead's words (CNC thread; sync_marker_wait is also written by the
// block executor). The read-ahead's steps come with program execution.
#include "interpreter/read_ahead.h"

int16_t read_ahead_running;
int16_t read_ahead_state;
int16_t pending_stop_code;
int16_t repeat_counts[21];
int32_t restart_block_position = -1;
std::atomic<int16_t> sync_marker_wait;
int32_t run_position;
int16_t run_program_index;

void reset_read_ahead_state() { read_ahead_state = 0; }

void reset_read_ahead_words() {
  read_ahead_running = 0;
  read_ahead_state = 0;
  pending_stop_code = 0;
  for (auto& r : repeat_counts) r = 0;
  restart_block_position = -1;
  sync_marker_wait.store(0);
  run_position = 0;
  run_program_index = 0;
}
