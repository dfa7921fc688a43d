// Stand-ins for the pallet changers until the pallet-changer area is built.
#include "pallet/pallet_changer.h"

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
// PENDING: reset the pallet state.
void reset_pallet_state() {}
// PENDING: type 2 the current pallet; a pallet pool its current entry; else the station (1..N) of the pallet axis.
int16_t get_pallet_at_machine() { return 0; }

void reset_pallet_changer_words() {
  pallet_pool_count = 0;
  pallet_fault_code = 0;
}

// PENDING: the pallet changer's inputs, outputs and states panel.
void draw_pallet_changer_io_panel() {}
