// Stand-in for the minimum-oil lubrication until its area is built.
#include "executive/devices/nuv.h"

// PENDING: nuv_override 3 becomes 0, nuv_command := 2 with the re-issue flag.
void reset_nuv_state() {}
// PENDING: clear the NUV restart record.
void clear_nuv_restart_record() {}
// PENDING: start the NUV power-up purge.
void start_nuv_powerup_purge() {}
// PENDING: second-bank input 6 (types 1, 2) or 19 (type 3), else 0.
int16_t read_nuv_input() { return 0; }

// PENDING: the unit type from its parameter.
int16_t nuv_unit_type() { return 0; }
// PENDING: the unit's pending-action word.
int16_t nuv_action_pending() { return 0; }
// PENDING: the unit's stop step (pump off while the program stands).
void nuv_program_stop_step() {}
// PENDING: the unit's step before a tool change.
void nuv_before_tool_change() {}
// PENDING: the unit's step after a tool change.
void nuv_after_tool_change() {}
// PENDING: queue the unit's M91 record.
void nuv_m91_step() {}
// PENDING: queue the unit's record for M101-M103 with the block's words.
void nuv_mcode_step(int16_t) {}
// PENDING: send the unit the command of the record at the read index.
void nuv_run_step() {}
// PENDING: the unit's pump, relay, pulse and sequencer words and the stored values.
void get_nuv_status(nuv_status_rec* status) {
  *status = {};
  status->pump_state = 1;
  status->override_mode = nuv_override;
  status->canned_squirt_ms = nuv_canned_squirt_ms;
  status->squirt_ms = nuv_squirt_ms;
  status->squirt_period_ms = nuv_squirt_period_ms;
}
// PENDING: F1 one squirt (command 8), F2 periodic squirting (9), F3 purge (10), or stop; refusals "NOT AVAILABLE".
void handle_nuv_page_key(int16_t) {}
