// The APC sequence step word that controller commands 212 (table 1, side A)
// and 213 (table 2, side B) carry out, and the two-table pallet change step
// machine that defines each step: a chain moves the pallets between the
// receiver and the changer's two tables, each with a door, switches and
// chain motor outputs. The step machine runs on the controller side: the
// emulated controller hands commands 212 and 213 to the CNC thread, which
// runs it once per controller cycle until it ends
// (src/emulator/board_devices_pallet_mill.cpp).
#pragma once
#include <cstdint>

extern int32_t apc_sequence_step;     // the step; 0 none ("APC Seq")
extern int32_t apc_step_countdown;    // passes left in the current step
extern int32_t apc_chain_window;      // countdown below which a chain move counts as long enough
extern int32_t apc_seat_watch;        // second-bank input 18 during a load: 0 not seen, 1 seen off, 2 failed
extern int8_t apc_other_table;        // the table not served
extern int16_t machine_step_code;     // the machine step being carried out; 0 when the sequence ends

void set_apc_sequence_step(int32_t step);
int32_t get_apc_sequence_step();
// One step for table t (1 or 2): 0 while the step waits or continues, 1 when the sequence ended or failed.
int16_t run_two_table_pallet_step(int16_t t);

// The signals of table t; a table other than 1 or 2 posts 922, stops the
// sequence and switches no output.
int16_t read_apc_pin_clear_switch(int16_t t, int16_t first);
int16_t read_apc_position_switch(int16_t t, int16_t first);
int16_t read_apc_door_switch(int16_t t, int16_t open);
int16_t read_apc_hold_switch(int16_t t);
void set_apc_door_valve(int16_t t, int16_t close);
void set_apc_chain_motor(int16_t t, int16_t on, int16_t dir);
void release_apc_chain_brake(int16_t t);
void set_apc_unclamp_valve(int16_t on);
void stop_two_table_sequence(int16_t t);

// Puts this area's RAM words back to their values at program start.
void reset_apc_sequence_words();
