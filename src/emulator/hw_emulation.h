// The hardware-emulation thread: the 20 ms tick, the fixed emulated inputs and
// status bits, the motion-controller mailbox answered with emulated timing,
// the block executor steps while the mailbox is idle, and the restart of the
// CNC thread after it ended itself.
#pragma once
#include <atomic>
#include <cstdint>

#include "config.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/machine_state.h"

// Mailbox emulation state: 0 idle, 1 command taken, 2 waiting, 3 completing.
// Written by the emulation thread; the CNC thread reads it to tell whether it may rest.
extern std::atomic<int32_t> emulated_command_state;
// A key script's parameter store, written whole as one relaxed atomic access
// on the CNC thread; nothing for a slot outside the table. The emulation
// thread reads no parameter itself: it reads the copies of
// emulated_board_setup, taken when the parameters are applied.
void store_shared_parameter(int16_t slot, int32_t value);
extern uint64_t emulated_command_deadline;  // millisecond clock value a waiting command completes at
extern uint64_t next_tick_deadline;         // millisecond clock value of the next tick
// Inputs a test script holds (the `input` command), per bank: [0] input_word
// (inputs 1..32), [1] input_word_2 (33..64). Applied after the emulated
// pattern on every pass, so a held 0 also drops an input the pattern sets.
extern std::atomic<uint32_t> held_inputs_on[2];
extern std::atomic<uint32_t> held_inputs_off[2];

// The board's per-axis status bytes, one per axis of the configuration. The
// lathe's board sets all twelve to 0xFF on every pass; the mill's sets none.
extern std::atomic<uint8_t> emulated_axis_status_bytes[config_axis_count];

// Holds input n (1..64) at on (0 or 1) until held again; applied at once and
// on every later pass. False for a number outside 1..64.
bool hold_script_input(int16_t n, int16_t on);

// D20 (LATHE): completing a turret change (50 with code 1010, 2011 or 3011,
// 49 with 20 or 30) leaves its tool at the cutting position as the device
// sequence would without a fault (hw_emulation_lathe.cpp). code and tool
// are the command's code and tool words.
void complete_turret_command(int16_t command, int32_t code, int32_t tool);
// D26 (LATHE): the time in ms a turret command takes before it completes
// (0: at once): a motor turret's unclamp and clamp waits and its rotation,
// which starts here. now is the emulation's clock in ms.
uint32_t start_turret_command(int16_t command, int32_t code, int32_t tool, uint64_t now);
// Each pass: a rotation the control took back (it freed the mailbox) leaves
// the turret on the station it reached.
void watch_turret_rotation(uint64_t now);
// D20 (LATHE): the turret's sensors report it clamped on its station, for
// the turret type of parameter 710; inputs a script or test holds win.
void hold_turret_clamped_inputs();

// What the board knows of the control's parameters: renewed by
// apply_parameters_hw on the CNC thread whenever the machine parameters are
// applied, read by the emulation on every pass.
struct emulated_board_setup_rec {
  std::atomic<uint32_t> inv_home_switch;    // bit a: axis a's limit switch reads inverted (INV HOME SW)
  std::atomic<uint32_t> overheat_polarity;  // bit a: axis a's overheat status bit reads 1 on a fault
  std::atomic<int32_t> indexer_spacing;     // the A indexer's spacing in 0.001 degree; 0 without an indexer
  std::atomic<int32_t> a_ratio;             // A counts per degree
  std::atomic<int16_t> spindle_otemp_nc;    // LATHE: SPIN MOTOR OTEMP NC, the spindle motor switch's polarity
  std::atomic<int16_t> subspindle_otemp_nc; // LATHE: SUBSP TMP NC, the secondary spindle motor switch's polarity
  std::atomic<int32_t> spindle_counts_per_rev;  // SPINDLE STEPS/REV, the spindle encoder's counts per turn
  std::atomic<int16_t> digital_spindle_drive;   // 1: outputs 64 and up are the spindle drive's command word
  std::atomic<int16_t> changer_type;            // TOOL CHANGER TYPE (LATHE: the turret mechanism)
};
extern emulated_board_setup_rec emulated_board_setup;
// Copies the parameters the board works with (CNC thread, apply_parameters_hw).
void load_emulated_board_setup();
// Output n as the emulated board reads it (the emulation thread's helpers).
int16_t board_output(int16_t n);

// Faults and readings a test injects into the emulated board (the key
// script's `inject` command, unit tests). All zero is the healthy machine;
// an injected value is published on every pass until it is injected again.
struct emulated_board_faults_rec {
  std::atomic<int16_t> axis_fault[10];       // axis fault word of each axis; non-zero also trips its overheat bit
  std::atomic<uint32_t> limit_switches;      // bit a: axis a's limit switch tripped
  std::atomic<int32_t> axis_load[12];        // load reading of each axis table entry
  std::atomic<int16_t> load_word;            // the controller's load word
  std::atomic<int16_t> axis_state[10];       // motion state held for the axis; 0: the board's own
  std::atomic<uint8_t> hold_to_run_released; // 1: the hold-to-run key is let go
  std::atomic<uint8_t> indexer_fault;        // 1: the indexer does not report in position
  std::atomic<uint8_t> home_switch_pressed;  // 1: the keypad's home switch is pressed
  std::atomic<int16_t> spindle_load;         // the spindle drive's load reading in percent; 0 none
};
extern emulated_board_faults_rec emulated_board_faults;
// Injects fault or reading NAME ("axis-fault", "limit-switch", "axis-load",
// "axis-state", "load-word", "hold-to-run", "indexer-fault", "home-switch",
// "spindle-load", "second-board")
// at index (an axis or a load entry; -1 for the names without one) with
// value. False for an unknown name, an index out of range, or an index given
// where none belongs. In force from the emulation's next pass.
bool inject_board_fault(const char* name, int32_t index, int32_t value);
// Clears every injected fault (the healthy machine).
void clear_board_faults();
// Publishes the board's words: the healthy machine's answers with the
// injected faults over them (every pass of the thread).
void publish_board_words();

// LATHE: the spindle tap registers (spindle_tap_registers) worked from the
// emulated main spindle (hw_emulation_lathe.cpp). Each tick the encoder
// turns by the commanded speed (rpm) in the direction its outputs give
// (outputs: bit 0 forward, bit 1 reverse); the counts add up in the delta
// register until the control takes them, and a pass of the index latches
// the position within the turn and sets the index flag. A healthy gearbox
// (ratio 1.00) and speed-command scale (10000) are held every pass. A tap
// command (17, 18, 88, 89) gives the bottom: its spindle counts.
void step_spindle_tap_registers(int32_t rpm, uint32_t outputs, bool ticked);
void take_tap_command(int16_t command, int32_t spindle_counts);
void reset_spindle_tap_emulation();

// Once at thread start: the fixed inputs and status bits.
void init_hardware_emulation();
// The board's fixed input pattern, status words and bus reading, as every
// pass of the thread holds them.
void hold_emulated_inputs();
// One pass of the thread at millisecond clock value now (tests call it directly).
void hardware_emulation_pass(uint64_t now);
// True when the emulation has nothing to do before its next tick: no mailbox
// command and no queued block.
bool hardware_emulation_at_rest();
// The thread routine: passes until the host stops.
void run_hardware_emulation();
