// Stand-ins for the pallet changers until the pallet-changer area is built.
#include "pallet/pallet_changer.h"

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "interpreter/motion_queue.h"

// PENDING: type 3: -1 when the pallet axis is not zeroed or between stations and input 27 is on.
int16_t pallet_changer_needs_recovery() { return 0; }
// PENDING: types 4 and 5: alarm 952 and -1 while input 27 or 28 is on.
int16_t check_lift_frame_position() { return 0; }
// PENDING: the PALLET READY action of types 3-5 and its recovery hand-over.
void pallet_ready_action(int16_t) {}
// PENDING: the PALLET READY action of type 2.
void type2_pallet_ready() {}
// PENDING: the pallet schedule page's first entry.
void reset_pallet_schedule_page() {}
int16_t pallet_pool_count;
int16_t pallet_fault_code;
// PENDING: the pallet changer's reset step.
void pallet_changer_reset_step() {}
// PENDING: derive the pallet numbering.
void derive_pallet_numbering() {}
// PENDING: supervise the pallet changer.
void supervise_pallet_changer() {}
// PENDING: the pallet supervision.
void supervise_pallets() {}
// PENDING: the pallet state at power-up.
void init_pallet_state_at_power_up() {}
// PENDING: the type-3 shuttle's home inputs.
int16_t pallet_shuttle_home() { return 1; }
// PENDING: the pallet pool's zero return.
void pallet_pool_zero_return() {}
// PENDING: the zero return's own steps of pallet changer types 3, 4 and 5.
void queue_pallet_changer_home_steps() {}
// PENDING: reset the pallet state.
void reset_pallet_state() {}
// PENDING: type 2 the current pallet; a pallet pool its current entry; else the station (1..N) of the pallet axis.
int16_t pallet_at_machine_stand_in;
int16_t get_pallet_at_machine() { return pallet_at_machine_stand_in; }
// PENDING: the station (1..N, 360000 / N apart, within 1000) at which the rotary pallet axis stands, 0 none.
int16_t get_rotary_station_index() { return 0; }
// PENDING: both clamp switches clear (type 5) or set (other types): 1, else 0.
int16_t test_pallet_clamp_switches() { return 0; }
// PENDING: the changer's mode word as its sequences read it.
static int16_t pallet_changer_mode_word;
int16_t set_pallet_changer_mode(int16_t mode) {
  if (mode != 0) pallet_changer_mode_word = mode;
  return pallet_changer_mode_word;
}
// PENDING: the alert cycle (375 calls code, lamp and outputs on; 125 calls -code and off); here only the code.
void signal_pallet_fault(int16_t code, int16_t, int16_t, int16_t) { pallet_fault_code = code; }
// PENDING: put back the operating mode, display and rapid override saved when the restore page opened.
void leave_restore_page() {}

void reset_pallet_changer_words() {
  pallet_not_clamped = 0;
  pallet_pool_count = 0;
  pallet_fault_code = 0;
  pallet_at_machine_stand_in = 0;
  pallet_changer_mode_word = 0;
}

// PENDING: the pallet changer's inputs, outputs and states panel.
void draw_pallet_changer_io_panel() {}

int16_t pallet_not_clamped;

// PENDING: the pallet changer's step builder; the record is built already.
void queue_pallet_step_block(int16_t step, int32_t value) {
  const int16_t slot = motion_queue_write_index.load(std::memory_order_relaxed);
  clear_motion_block(slot);
  motion_queue[slot].letter = 'M';
  motion_queue[slot].code = 50;
  motion_queue[slot].radius = step;
  motion_queue[slot].value = value;
  commit_motion_block();
}
// PENDING: type 2 runs its operation for pallet P (alarm blocks 905, 906); other types alarm block 329.
void pallet_m14_m15_operation(int16_t) { queue_special_block(ALARM_UNDEFINED_M_CODE); }
// PENDING: type 2 its own sequence; type 3 step 200, types 4, 5 step 2400; others alarm block 329.
void pallet_m17_step() { queue_special_block(ALARM_UNDEFINED_M_CODE); }
// PENDING: type 2 its own sequence; type 3 step 100, types 4, 5 step 2300; others alarm block 329.
void pallet_m18_step() { queue_special_block(ALARM_UNDEFINED_M_CODE); }
// PENDING: alarm block 613 in cutter compensation; the change sequence of the changer type.
void pallet_change_operation(int16_t) {}
// PENDING: the type-2 changer's run-time step.
void step_pallet_sequence(int16_t) {}
// PENDING: start the program that the pallet schedule lists for the pallet at the machine.
int16_t run_program_for_pallet(int16_t) { return 0; }
// PENDING: the pallet schedule's load order, status, program number and usage count of pallets 1-6.
int16_t read_pallet_variable(int32_t, float* value) {
  *value = 0.0f;
  return 0;
}
// PENDING: set_pallet_load_order for #7501-#7506; store the status, program number or usage count.
int16_t write_pallet_variable(int32_t, int32_t) { return 0; }
// PENDING: the pallet recovery of types 3-5 and its page.
void enter_pallet_recovery(int16_t) {}
// PENDING: the next pallet of the pallet schedule.
int16_t get_next_pallet() { return 0; }
