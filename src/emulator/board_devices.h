// The devices the emulated controller carries out: the tool changer's device
// and step commands (MILL), with the changer's mechanism whose switches
// follow the outputs the step machines switch. The step machines are the
// control's own and touch the control's words (pocket table, changer flags,
// tool in the spindle), so they run on the CNC thread, once per tick, from
// the periodic service; the emulation thread only hands a taken controller
// command over and completes it when the CNC thread reports its end. The
// mechanism's switches reach the input words through the masks below, which
// the emulation applies on every pass under the inputs a script holds.
#pragma once
#include <atomic>
#include <cstdint>

// Hand-over of one controller command between the emulation thread (posts,
// completes) and the CNC thread (runs).
inline constexpr int16_t BOARD_DEVICE_IDLE = 0;
inline constexpr int16_t BOARD_DEVICE_POSTED = 1;   // taken by the emulation; code in board_device_code
inline constexpr int16_t BOARD_DEVICE_RUNNING = 2;  // the CNC thread steps it once per tick
inline constexpr int16_t BOARD_DEVICE_DONE = 3;     // ended; the emulation completes the mailbox
extern std::atomic<int16_t> board_device_state;
extern std::atomic<int32_t> board_device_code;    // the command's device or step code
// The changer type whose commands the CNC thread carries out, 0 none: the
// emulation then completes them at once as before. Published by the CNC thread.
extern std::atomic<int16_t> board_changer_type;
// The switches of the emulated mechanism, per input bank ([0] inputs 1..32,
// [1] 33..64): bits it holds on and bits it holds off. Valid while
// board_changer_type is non-zero.
extern std::atomic<uint32_t> board_inputs_on[2];
extern std::atomic<uint32_t> board_inputs_off[2];

// The gear the emulated gearbox stands in: 0 high, 1 low. The emulation
// thread sets it when it completes a gear change at once; the CNC thread's
// mechanism sets it from the gear solenoids and reports it on the gear inputs.
extern std::atomic<int16_t> board_gear_engaged;

// Emulation thread: hands command code over to the CNC thread. False when the
// changer in force is not carried out here (the caller completes it at once).
bool post_board_device_command(int32_t code);
// Emulation thread: true once the CNC thread has ended the handed-over command.
bool board_device_command_done();
// Both: forget a command (mailbox freed by the control, emulation started).
void reset_board_devices();
// MILL, emulation thread, on the control's shift of an axis's count (command 72):
// the servo arm of changer types 6 and 10 takes the shift on its axis's
// position (the turn back unwinds a whole turn); other axes are left alone.
void shift_arm_axis_count(int16_t axis, int32_t counts);

// The same hand-over for the tool command (4) of a carousel changer (types
// 1 to 4): the CNC thread turns the emulated turret and reports the tool in
// the spindle.
extern std::atomic<int16_t> board_tool_change_state;
extern std::atomic<int16_t> board_tool_change_tool;
// Emulation thread: hands the tool command over; false when the changer in
// force is not a carousel changer run here (the caller completes it itself).
bool post_board_tool_change(int16_t tool);
// Emulation thread: true once the CNC thread has ended the tool command.
bool board_tool_change_done();

// CNC thread, every pass of the periodic service: once per tick the
// mechanism follows its outputs, the handed-over command takes a step and
// the changer's background sequence a pass.
void run_board_devices();

// Emulation thread, each pass while a changer is carried out here: the
// spindle drive's switches (first input bank) as its outputs stand.
void board_spindle_inputs(uint32_t& on, uint32_t& off);

// --- the auxiliary axis controller of a type-2 changer (MILL) ---
// CNC thread, through the auxiliary serial hooks while no line is attached
// to the port (board_devices_aux.cpp).
bool aux_controller_emulated();           // TOOL CHANGER TYPE 2 is carried out here
void aux_controller_take_byte(uint8_t byte);  // a byte the control sends
int32_t aux_controller_bytes_waiting();   // answer bytes waiting for the control
int16_t aux_controller_read_byte();       // the next answer byte, 0 none

// --- the pallet changers' step commands (MILL, command 54) ---
// The same hand-over for the rotary and lift-frame changers' pallet steps:
// the emulation posts the step code, the CNC thread runs the changer's step
// machine with the emulated turntable or frame following its outputs
// (board_devices_pallet_mill.cpp), and the emulation completes the command
// when it ends. The state words take the BOARD_DEVICE_* values.
extern std::atomic<int16_t> pallet_device_state;
extern std::atomic<int32_t> pallet_device_code;
// The pallet changer type whose steps the CNC thread carries out, 0 none
// (the emulation then completes command 54 at once). Published by the CNC thread.
extern std::atomic<int16_t> board_pallet_type;
// The switches of the pallet changer's mechanism (MILL) or the parts
// loader's rotator (LATHE) per input bank: bits held on and bits held off,
// published by the CNC thread; valid while mechanism_inputs_live is non-zero.
extern std::atomic<uint32_t> mechanism_inputs_on[2];
extern std::atomic<uint32_t> mechanism_inputs_off[2];
extern std::atomic<int16_t> mechanism_inputs_live;
// Emulation thread: hands pallet step code over; false when not carried out here.
bool post_pallet_device_step(int32_t code);
// Emulation thread: true once the CNC thread has ended the handed-over step.
bool pallet_device_step_done();
// Emulation thread, every pass: the mechanism's switches into the input
// words, under the inputs a script holds.
void apply_mechanism_inputs();
// CNC thread (MILL), every pass of the periodic service: once per tick the
// handed-over pallet step runs its controller cycles with the mechanism.
void run_pallet_board_device();
// CNC thread (MILL), once per tick of the pallet changer's device run while
// a pool is fitted: the pool's axes end their positionings and the pool's
// loader takes its passes (board_devices_pool_mill.cpp).
void run_pool_board_device();
// The pool's lifter arm stands up (its valve, output 21, on).
bool pool_lifter_arm_up();

// --- the parts loader (LATHE) ---
// CNC thread, every pass of the lathe's periodic tick: once per tick the
// loader's background sequence takes a step, the loader axes U, V and W
// stand at the targets it gives them (each move in the motion trace) and the
// gripper rotator turns while its motor runs (board_devices_lathe.cpp).
void run_loader_board_device();

// Start-up of a fresh data folder (MILL), after the factory values: the
// machine as shipped has its changer loaded, tool k in pocket k and the
// spindle empty, so a program's changes run at once.
void load_shipped_changer();
