// Stand-ins for the pallet changers' parts that come with the rotary and
// lift-frame pallet changers, the pallet pool, the I/O panel, the recovery and
// the pallet schedule pages.
#include "pallet/pallet_changer.h"

// PENDING: type 3: -1 when the pallet axis is not zeroed or between stations and input 27 is on.
int16_t pallet_changer_needs_recovery() { return 0; }
// PENDING: types 4 and 5: alarm 952 and -1 while input 27 or 28 is on.
int16_t check_lift_frame_position() { return 0; }
// PENDING: the PALLET READY action of types 3-5 and its recovery hand-over.
void pallet_ready_action(int16_t) {}
// PENDING: the pallet schedule page's first entry.
void reset_pallet_schedule_page() {}
// PENDING: the pallet supervision of the pool and the lift frame.
void supervise_pallets() {}
// PENDING: the type-3 shuttle's home inputs.
int16_t pallet_shuttle_home() { return 1; }
// PENDING: the pallet pool's zero return.
void pallet_pool_zero_return() {}
// PENDING: the zero return's own steps of pallet changer types 3, 4 and 5.
void queue_pallet_changer_home_steps() {}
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

void reset_pending_pallet_words() {
  pallet_changer_mode_word = 0;
}

// PENDING: the pallet changer's inputs, outputs and states panel.
void draw_pallet_changer_io_panel() {}
// PENDING: the pallet recovery of types 3-5 and its page.
void enter_pallet_recovery(int16_t) {}
