// Minimum-oil lubrication (NUV unit). Program commands travel through the
// motion queue as NUV blocks ('M' records with the M number as code) and are
// handed to the sequencer when the executor reaches them; the sequencer turns
// a command into a pulse mode, and the pulse generator switches the pump. The
// sequencer and the generator count in milliseconds: the periodic service
// runs them 20 times per tick. CNC thread.
#include "executive/devices/nuv.h"

#include <algorithm>

#include "emulator/hw_hooks.h"
#include "executive/controller_mailbox.h"
#include "executive/devices/spigot.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/key_codes.h"
#include "executive/machine_parameters.h"
#include "executive/mode_words.h"
#include "executive/settings_access.h"
#include "executive/setting_numbers.h"
#include "interpreter/block_parser.h"
#include "interpreter/motion_queue.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"

// Drives a minimum-oil pump in two halves that meet in the one-slot word nuv_command. The program
// side queues blocks, and execute_nuv_block copies each one's command into that slot. The setup
// keys, the reset, the power-up purge and the save and restore calls write the slot directly, and
// a later writer replaces a command still waiting. The sequencer empties the slot and picks a
// pulse mode; the generator notices the new mode and rebuilds its timing from the program's words
// or the stored times. Sequencer must run before generator, so that a command acts in the same
// millisecond.
int16_t nuv_command;
int16_t nuv_last_command;
int16_t nuv_last_nonzero_command;
int16_t nuv_reissue;
int16_t nuv_override_seen;
int16_t nuv_cycle_enable;
// Starts at 1 rather than 0, because the page keys take any other value as a running pump and
// would answer the first key with a stop.
int16_t nuv_pump_state = NUV_PUMP_STOPPED;
int16_t nuv_pulse_mode;
int16_t nuv_pulse_command;
int16_t nuv_mode_changed;
int16_t nuv_pulse_step;
int16_t nuv_squirts_left;
int16_t nuv_pump_on;
int32_t nuv_value_i, nuv_value_j, nuv_value_k;
int16_t nuv_count_k;
int16_t nuv_block_command, nuv_block_m;
nuv_restart_rec nuv_restart_record;
int16_t nuv_paused_pump_state;
int16_t nuv_saved_pump_state, nuv_saved_enable;
int16_t nuv_saved_reason;
int16_t nuv_purge_count;
int32_t nuv_on_time, nuv_off_time, nuv_countdown;
int32_t nuv_spigot_wait;
// The generator compares these with nuv_pulse_mode and nuv_pulse_command at each step; a
// difference in either one starts a new set-up.
int16_t nuv_setup_mode, nuv_setup_command;

namespace {

constexpr int16_t M_INTERNAL = 91;  // the M number of internal NUV blocks (and of M91)
constexpr int32_t squirt_min_ms = 50, squirt_max_ms = 500;
constexpr int32_t spigot_wait_ms = 4000;  // the first squirt waits this long at most for the spigot

bool fitted() { return nuv_unit_type() != 0; }
bool on_graphics() { return current_display == DISPLAY_GRAPHICS; }
bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
int32_t clamp_squirt(int32_t ms) { return std::clamp(ms, squirt_min_ms, squirt_max_ms); }
void not_available() { show_message(get_message_text(MESSAGE_NOT_AVAILABLE), -1); }

// The block's word of letter, 0 when the block has none.
int32_t block_word(char letter) {
  // A word given as 0 and an absent word both read 0 here; callers that must tell them apart use
  // block_has.
  return block_word_counts[letter_slot(letter)] > 0 ? block_word_values[letter_slot(letter)] : 0;
}
bool block_has(char letter) { return block_word_counts[letter_slot(letter)] > 0; }

// The pump output of the unit type, -1 for none (type 4).
int16_t pump_output() {
  switch (nuv_unit_type()) {
    case 1: return OUTPUT_AIR_BLAST;  // type 1 drives its pump on the air-blast output
    case 2:
    case 3: return OUTPUT_NUV_PUMP;
    default: return -1;
  }
}

void set_pulse_mode(int16_t mode, int16_t command) {
  // The flag is raised for a change of mode alone. A new command with the same mode, such as F1
  // (8) during a canned-cycle squirt (7), is caught by the generator's comparison with
  // nuv_setup_command.
  if (mode != nuv_pulse_mode) nuv_mode_changed = -1;
  nuv_pulse_mode = mode;
  nuv_pulse_command = command;
}

// The generator's set-up for a new pulse mode.
void set_up_pulses() {
  // Recorded before anything else, so that the next generator step sees no difference and does not
  // start the train over.
  nuv_setup_mode = nuv_pulse_mode;
  nuv_setup_command = nuv_pulse_command;
  nuv_mode_changed = 0;
  int32_t count = 0;
  switch (nuv_pulse_mode) {
    case 1:  // one squirt
      nuv_on_time = clamp_squirt(nuv_value_i != 0 ? nuv_value_i : nuv_canned_squirt_ms);
      nuv_off_time = 0;
      // A count of 0 still gives one squirt, because the count is tested after the pump has gone
      // off.
      count = 0;
      nuv_pump_state = NUV_PUMP_CYCLE;
      break;
    case 2: {  // periodic squirting
      nuv_on_time = clamp_squirt(nuv_value_i != 0 ? nuv_value_i : nuv_squirt_ms);
      const int32_t period = nuv_value_j != 0 ? nuv_value_j : nuv_squirt_period_ms;
      // The period runs from one squirt's start to the next: 100 ms on with a period of 1000
      // leaves 900 off.
      nuv_off_time = period - nuv_on_time;
      // An off time of 0 would be taken for a single squirt by step 13, so it must not stay 0. On
      // 100 with period 100 gives 1000 off; on 100 with period 50 gives -50, which is raised to
      // 100.
      if (nuv_off_time == 0) nuv_off_time = 1000;
      else if (nuv_off_time <= 100) nuv_off_time = 100;
      // K 0 means without end; K 3 gives three squirts, the count going 3, 2, 1, 0.
      count = nuv_count_k != 0 ? nuv_count_k : nuv_endless_count;
      nuv_pump_state = NUV_PUMP_PERIODIC;
      break;
    }
    case 3: {  // purge
      const int32_t size = par<PAR_NUV_PURGE_SIZE>(), off = par<PAR_NUV_PURGE_OFF_TIME>();
      nuv_on_time = size > 0 ? size : 800;
      nuv_off_time = off > 0 ? off : 100;
      // A purge count of 0 stands for endless, as F3 asks for; the power-up purge puts its own
      // count here.
      count = nuv_purge_count != 0 ? nuv_purge_count : nuv_endless_count;
      nuv_pump_state = NUV_PUMP_PURGING;
      break;
    }
    default:
      // Mode 0 cuts the pump at once, even in the middle of a squirt, and leaves the generator
      // idle at step 0.
      set_nuv_pump(0);
      nuv_pump_state = NUV_PUMP_STOPPED;
      nuv_pulse_step = 0;
      return;
  }
  nuv_squirts_left = int16_t(count);
  nuv_pulse_step = 1;
}

// The generator stops on its own (count spent, or a single squirt given).
void end_pulses() {
  // nuv_pump_state is left alone here. At the next step mode 0 differs from nuv_setup_mode, and
  // that set-up changes the state to stopped.
  nuv_pulse_mode = 0;
  nuv_pulse_step = 0;
  // Sound form: a command whose squirts are all given is no longer in force,
  // so the same command given again (the next hole's canned-cycle squirt,
  // F1 again, a second M102 with a count) runs again.
  nuv_reissue = -1;
}

void pump_on_for(int32_t ms) {
  set_nuv_pump(1);
  // Step 13 counts down first and tests afterwards, starting with the next call, so 50 keeps the
  // pump on for 50 calls, which is 50 ms.
  nuv_countdown = ms;
  nuv_pulse_step = 13;
}

}  // namespace

// --- queries ---

int16_t nuv_unit_type() {
  const int32_t type = par<PAR_NUV_TYPE>();
  // A parameter outside 1..4 counts as no unit, which turns off the functions that test fitted().
  return type >= 1 && type <= 4 ? int16_t(type) : int16_t(0);
}

int16_t nuv_action_pending() { return nuv_override != 0 ? int16_t(-1) : int16_t(0); }

int16_t read_nuv_input() {
  switch (nuv_unit_type()) {
    case 1:
    // Input numbers run on from the first bank, while the second bank is read by its own index,
    // hence the 32 taken off.
    case 2: return read_input_bank2(INPUT_NUV_LOW_OIL - 32);
    case 3: return read_input_bank2(INPUT_NUV_LOW_OIL_TYPE_3 - 32);
    default: return 0;
  }
}

int16_t set_nuv_pump(int16_t cmd) {
  if (cmd == 2) return nuv_pump_on;
  // Any command other than 1 and 2 switches off.
  const int16_t on = cmd == 1 ? 1 : 0;
  if (on != nuv_pump_on) {
    const int16_t output = pump_output();
    // Type 4 has no output to write, yet nuv_pump_on still follows the generator, so its timing
    // and status work the same way.
    if (output >= 0) write_output_relay_hw(output, on);
    nuv_pump_on = on;
  }
  return nuv_pump_on;
}

void get_nuv_status(nuv_status_rec* status) {
  const int16_t output = pump_output();
  status->pump_on = nuv_pump_on ? 1 : 0;
  // Read back from the output itself, unlike pump_on, which is the generator's own word; for type
  // 4 this stays 0 while pump_on can be 1.
  status->relay = output >= 0 ? read_output(output) : int16_t(0);
  status->pulse_mode = nuv_pulse_mode;
  status->pulse_step = nuv_pulse_step;
  status->last_command = nuv_last_nonzero_command;
  status->cycle_enable = nuv_cycle_enable;
  status->pump_state = nuv_pump_state;
  status->restart_kind = nuv_restart_record.kind;
  status->squirts_left = nuv_squirts_left;
  status->override_mode = nuv_override;
  status->canned_squirt_ms = nuv_canned_squirt_ms;
  status->squirt_ms = nuv_squirt_ms;
  status->squirt_period_ms = nuv_squirt_period_ms;
}

// --- program side ---

void handle_nuv_mcode(int16_t m) {
  if (!fitted() || on_graphics()) return;
  if (restart_scan_flag == -2) {
    // The restart scan records the state instead of queueing it.
    if (m == 101) record_nuv_restart_state(1, block_word('I'), 0, 0, m);
    else if (m == 102) record_nuv_restart_state(2, block_word('I'), block_word('J'), block_word('K'), m);
    else if (m == 103) clear_nuv_restart_record();
    return;
  }
  switch (m) {
    case 101:
      queue_nuv_command(0, 0, 0, NUV_CYCLE_ON, m);
      // Tests for the presence of I, not its value, so I0 is queued as well and is clamped to 50
      // ms.
      if (block_has('I')) queue_nuv_command(block_word('I'), 0, 0, NUV_CYCLE_TIME, m);
      break;
    case 102: queue_nuv_command(block_word('I'), block_word('J'), block_word('K'), NUV_PERIODIC, m); break;
    case 103: queue_nuv_command(0, 0, 0, NUV_STOP, m); break;
    default: break;
  }
}

void handle_nuv_m91() {
  if (!fitted()) return;
  const int32_t jk = block_has('K') ? block_word('K') : block_word('J');
  // K wins over J when both are given. The block goes straight to queue_nuv_block because
  // queue_nuv_command drops command 0, and the sequencer takes 0 as no command.
  queue_nuv_block(block_word('I'), jk, block_word('P'), 0, M_INTERNAL);
}

void send_nuv_cycle_command() {
  if (!fitted()) return;
  // Sent under the internal number, so execute_nuv_block does not overwrite the program's I, J and
  // K with these zeros.
  queue_nuv_command(0, 0, 0, NUV_CYCLE_SQUIRT, M_INTERNAL);
}

void queue_nuv_command(int32_t value_i, int32_t value_j, int32_t value_k, int16_t command, int16_t m) {
  switch (command) {
    case NUV_ENABLE:
    case NUV_STOP:
    case NUV_PAUSE: value_i = value_j = value_k = 0; break;
    case NUV_CYCLE_ON:
    case NUV_CYCLE_SQUIRT:
    case NUV_PURGE: break;
    case NUV_CYCLE_TIME:  // I in milliseconds: inch values carry one digit more
      // An inch value of 2000 becomes 200 ms.
      if (!metric()) value_i /= 10;
      value_i = clamp_squirt(value_i);
      break;
    case NUV_PERIODIC:
      if (!metric()) {
        value_i /= 10;
        value_j /= 10;
      }
      break;
    default: return;
  }
  queue_nuv_block(value_i, value_j, value_k, command, m);
}

void queue_nuv_block(int32_t value_i, int32_t value_j, int32_t value_k, int16_t command, int16_t m) {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  // Cleared first so that nothing of the slot's former block remains; every field must be set
  // before commit_motion_block hands the block over.
  clear_motion_block(slot);
  motion_block_rec& r = motion_queue[slot];
  r.letter = 'M';
  r.code = m;
  // The three words and the command travel in fields named for other uses. Whatever reads the
  // block must take them from these same fields and pass them to execute_nuv_block in this order.
  r.value = value_i;
  r.radius = value_j;
  r.centre_i = value_k;
  r.length_2 = command;
  commit_motion_block();
}

void queue_nuv_enable() {
  if (fitted()) queue_nuv_command(0, 0, 0, NUV_ENABLE, M_INTERNAL);
}

void pause_nuv_for_tool_change() {
  if (!fitted()) return;
  // This is the state at interpretation time; when the queued pause is carried out, the sequencer
  // overwrites it with the state at that moment.
  nuv_paused_pump_state = nuv_pump_state;
  queue_nuv_command(0, 0, 0, NUV_PAUSE, M_INTERNAL);
}

void resume_nuv_after_tool_change() {
  if (!fitted()) return;
  // With override 0 or 1 nothing is queued, and the unit stays as the pause left it until another
  // command comes.
  if (nuv_override == 2) queue_nuv_command(0, 0, 0, NUV_CYCLE_ON, M_INTERNAL);
  else if (nuv_override == 3) queue_nuv_command(0, 0, 0, NUV_PERIODIC, M_INTERNAL);
}

void record_nuv_restart_state(int16_t kind, int32_t i, int32_t j, int32_t k, int16_t m) {
  // Each call replaces the whole record, so the last M101 or M102 met in the scan is the one
  // restored.
  nuv_restart_record = {kind, i, j, k, kind == 1 ? NUV_CYCLE_ON : NUV_PERIODIC, m};
}

void clear_nuv_restart_record() {
  // Outside the scan the record is kept, so the same calls made in a normal run cannot wipe it
  // before queue_nuv_restart_state has taken it.
  if (restart_scan_flag == -2) nuv_restart_record = {};
}

void queue_nuv_restart_state() {
  if (!fitted()) return;
  const nuv_restart_rec r = nuv_restart_record;
  nuv_restart_record = {};  // taken: a later restart starts without it
  // An override of 1, 2 or 3 decides the state alone; the recorded M code counts just for the
  // program's own control.
  switch (nuv_override) {
    case 1: queue_nuv_command(0, 0, 0, NUV_STOP, M_INTERNAL); return;
    case 2: queue_nuv_command(0, 0, 0, NUV_CYCLE_ON, M_INTERNAL); return;
    case 3: queue_nuv_command(0, 0, 0, NUV_PERIODIC, M_INTERNAL); return;
    default: break;
  }
  // The blocks the recorded M code would have queued, so its words are scaled as they were then.
  switch (r.kind) {
    case 1:
      // The recorded M number goes along instead of 91, because execute_nuv_block stores I, J and
      // K just for blocks not numbered 91.
      queue_nuv_command(0, 0, 0, NUV_CYCLE_ON, r.m);
      if (r.i != 0) queue_nuv_command(r.i, 0, 0, NUV_CYCLE_TIME, r.m);
      return;
    case 2: queue_nuv_command(r.i, r.j, r.k, NUV_PERIODIC, r.m); return;
    default: queue_nuv_command(0, 0, 0, NUV_STOP, M_INTERNAL); return;
  }
}

// --- run time ---

void execute_nuv_block(int32_t value_i, int32_t value_j, int32_t value_k, int16_t command, int16_t m) {
  if (!fitted() || on_graphics()) return;
  // The override is tested again at execution, so M101 to M103 blocks already in the queue are
  // dropped when the override is set to off.
  if (m >= 101 && m <= 103 && nuv_override == 1) return;
  if (m != M_INTERNAL) {
    nuv_value_i = value_i;
    nuv_value_j = value_j;
    nuv_value_k = value_k;
    // Held to 30000, one below nuv_endless_count, so a large K stays a finite count and also fits
    // 16 bits: K 40000 gives 30000.
    nuv_count_k = int16_t(std::clamp(value_k, int32_t(0), int32_t(30000)));
  }
  nuv_block_command = command;
  nuv_block_m = m;
  nuv_command = command;
}

void reset_nuv_state() {
  if (!fitted() || on_graphics()) return;
  // Periodic squirting by override would otherwise go on after the reset; override 2 is kept, and
  // canned cycles still squirt under it.
  if (nuv_override == 3) nuv_override = 0;
  nuv_command = NUV_STOP;
  nuv_saved_reason = 0;
  nuv_saved_pump_state = nuv_saved_enable = 0;
  nuv_reissue = -1;  // the stop runs even when stop was the last command
}

void start_nuv_powerup_purge() {
  if (!fitted()) return;
  const int32_t squirts = par<PAR_NUV_POWERUP_PURGE>();
  // 0 must leave here, because a purge count of 0 would run without end.
  if (squirts == 0) return;
  nuv_purge_count = int16_t(std::clamp(squirts, int32_t(0), int32_t(30000)));
  nuv_command = NUV_PURGE;
}

void save_nuv_state(int16_t reason) {
  if (!fitted()) return;
  nuv_saved_reason = reason;
  nuv_saved_pump_state = nuv_pump_state;
  nuv_saved_enable = nuv_cycle_enable;
  // The stop clears the pump state and the enable flag later, in the service, so both have to be
  // copied before it.
  nuv_command = NUV_STOP;
}

void restore_nuv_state() {
  if (!fitted()) return;
  // Reasons outside 1..3 restore nothing. Periodic squirting is tried first, then the canned-cycle
  // enable; a purge under way at the save is not taken up again.
  if (nuv_saved_reason >= 1 && nuv_saved_reason <= 3) {
    if (nuv_saved_pump_state == NUV_PUMP_PERIODIC || nuv_override == 3) nuv_command = NUV_PERIODIC;
    else if (nuv_override == 2 || nuv_saved_enable) nuv_command = NUV_CYCLE_ON;
    else nuv_command = NUV_STOP;
  }
  nuv_saved_reason = 0;
}

void handle_nuv_page_key(int16_t key) {
  if (!fitted() || key < KFUN1 || key > KFUN3) return;
  if (nuv_override == 3) return not_available();
  // While the pump runs in any mode, each of the three keys means stop, whichever of them started
  // it.
  if (nuv_pump_state != NUV_PUMP_STOPPED) {
    nuv_command = NUV_STOP;
    return;
  }
  switch (key) {
    case KFUN1: nuv_command = NUV_ONE_SQUIRT; return;
    case KFUN2:
      if (nuv_override == 2) return not_available();
      nuv_command = NUV_PERIODIC;
      return;
    default:
      // Override 3 has already been refused above, so this turns away override 2.
      if (nuv_override != 0 && nuv_override != 1) return not_available();
      nuv_purge_count = 0;  // endless until F3 again
      nuv_command = NUV_PURGE;
      return;
  }
}

// --- the millisecond service ---

void run_nuv_service() {
  if (!fitted()) return;
  step_nuv_sequencer();
  step_nuv_pulses();
}

void step_nuv_sequencer() {
  // The GRAPHICS display runs no unit; a reset asked for there is refused too.
  if (on_graphics()) return;
  // An override change replaces whatever command was waiting. nuv_override_seen starts at 0, so a
  // stored override of 1, 2 or 3 is put into force at the first step after start.
  if (nuv_override != nuv_override_seen) {
    nuv_override_seen = nuv_override;
    switch (nuv_override) {
      case 2: nuv_command = NUV_CYCLE_ENABLE; break;
      case 3: nuv_command = NUV_PERIODIC; break;
      default: nuv_command = NUV_STOP; break;
    }
    if (nuv_override == 2 || nuv_override == 3) {
      // The program's words are dropped so that the generator falls back on the stored squirt time
      // and period.
      nuv_value_i = nuv_value_j = nuv_value_k = 0;
      nuv_count_k = 0;
    }
  }
  if (nuv_reissue) {
    // 99 equals no command, so the next one passes the repeat test below, even if it arrives many
    // steps later.
    nuv_last_command = 99;
    nuv_reissue = 0;
  }
  const int16_t command = nuv_command;
  // The slot is emptied before the repeat test, so a dropped command does not linger. A
  // canned-cycle squirt (7) asked for while the previous one is still running equals the last
  // command and is dropped; once that squirt has ended, nuv_reissue lets it through.
  nuv_command = 0;
  if (command == 0 || command == nuv_last_command) return;
  nuv_last_command = nuv_last_nonzero_command = command;
  const bool cycle_squirting = nuv_pump_state == NUV_PUMP_CYCLE;
  switch (command) {
    case NUV_ENABLE:
      // A single squirt in progress is allowed to finish; periodic squirting or a purge is cut
      // off.
      if (!cycle_squirting) set_pulse_mode(0, command);
      nuv_cycle_enable = nuv_override == 2 ? 1 : 0;
      break;
    case NUV_STOP:
      set_pulse_mode(0, command);
      nuv_cycle_enable = 0;
      break;
    case NUV_PAUSE:
      nuv_paused_pump_state = nuv_pump_state;
      set_pulse_mode(0, command);
      nuv_cycle_enable = 0;
      break;
    case NUV_CYCLE_ON:
      if (!cycle_squirting) set_pulse_mode(0, command);
      nuv_cycle_enable = 1;
      break;
    case NUV_CYCLE_ENABLE:
      // Unlike NUV_CYCLE_ON, this also ends a single squirt in progress.
      set_pulse_mode(0, command);
      nuv_cycle_enable = 1;
      break;
    case NUV_CYCLE_TIME:
      if (nuv_value_i != 0) nuv_canned_squirt_ms = clamp_squirt(nuv_value_i);
      break;
    case NUV_CYCLE_SQUIRT:
      // Override 2 squirts whatever the enable flag says; with 0 or 1 the flag decides, and with 3
      // the request is ignored because the unit already squirts periodically.
      if (nuv_override == 2 || ((nuv_override == 0 || nuv_override == 1) && nuv_cycle_enable))
        set_pulse_mode(1, command);
      break;
    case NUV_ONE_SQUIRT: set_pulse_mode(1, command); break;
    case NUV_PERIODIC:
      // Override 2 keeps the unit to canned cycles, so a periodic command has no effect under it.
      if (nuv_override != 2) {
        set_pulse_mode(2, command);
        nuv_cycle_enable = 0;
      }
      break;
    case NUV_PURGE: set_pulse_mode(3, command); break;
    default: break;
  }
}

void step_nuv_pulses() {
  // The set-up falls through to the switch, so without a spigot the first squirt starts in this
  // same call.
  if (nuv_mode_changed || nuv_pulse_mode != nuv_setup_mode || nuv_pulse_command != nuv_setup_command) set_up_pulses();
  switch (nuv_pulse_step) {
    case 0: return;
    case 1:  // a new pulse train
    case 10:  // with a spigot, the first squirt waits until the spigot stands at its position
      if (common_switch_1() & CS1_COOLANT_SPIGOT) {
        nuv_spigot_wait = spigot_wait_ms;
        nuv_pulse_step = 11;
      } else {
        pump_on_for(nuv_on_time);
      }
      return;
    case 11:
      // The wait ends when the counter falls below 0, when the spigot stands at a non-zero target
      // position, or when it is idle. Later squirts come from step 14 and do not wait.
      --nuv_spigot_wait;
      if (nuv_spigot_wait < 0 || (spigot_position == spigot_new_position && spigot_position != 0) ||
          spigot_mode == SPIGOT_IDLE)
        pump_on_for(nuv_on_time);
      return;
    case 12: pump_on_for(nuv_on_time); return;
    case 13:  // pump on: the squirt runs out
      if (--nuv_countdown > 0) return;
      set_nuv_pump(0);
      // An endless count drops from 30001 to 30000 and is put straight back. Finite counts start
      // at 30000 at most, so they can never match this test.
      if (--nuv_squirts_left == nuv_endless_count - 1) nuv_squirts_left = nuv_endless_count;
      // The count is tested before the off time starts, so a train ends with its last squirt and
      // not after another pause.
      if (nuv_squirts_left <= 0 || nuv_off_time == 0) return end_pulses();
      nuv_countdown = nuv_off_time;
      nuv_pulse_step = 14;
      return;
    case 14:  // pump off until the next squirt
      if (--nuv_countdown > 0) return;
      pump_on_for(nuv_on_time);
      return;
    // Mode 0 makes the next call set up a stop, which switches the pump off and returns to step 0.
    default: nuv_pulse_mode = 0; return;
  }
}

// Sets the words alone: the pump output is not written, and the battery-backed override and times
// keep their values.
void reset_nuv_words() {
  nuv_command = 0;
  nuv_last_command = nuv_last_nonzero_command = 0;
  nuv_reissue = 0;
  nuv_override_seen = 0;
  nuv_cycle_enable = 0;
  nuv_pump_state = NUV_PUMP_STOPPED;
  nuv_pulse_mode = nuv_pulse_command = 0;
  nuv_mode_changed = 0;
  nuv_pulse_step = 0;
  nuv_squirts_left = 0;
  nuv_pump_on = 0;
  nuv_value_i = nuv_value_j = nuv_value_k = 0;
  nuv_count_k = 0;
  nuv_block_command = nuv_block_m = 0;
  nuv_restart_record = {};
  nuv_paused_pump_state = 0;
  nuv_saved_pump_state = nuv_saved_enable = 0;
  nuv_saved_reason = 0;
  nuv_purge_count = 0;
  nuv_on_time = nuv_off_time = nuv_countdown = 0;
  nuv_spigot_wait = 0;
  nuv_setup_mode = nuv_setup_command = 0;
}
