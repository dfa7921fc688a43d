// Discrete input and output numbers: the one list of the numbers that
// read_input, read_output (discrete_io.h) and write_output_relay_hw
// (emulator/hw_hooks.h) take, each with the name the diagnostics page shows.
// Inputs 65 and above and outputs 64 and above are the spindle drive's:
// input or output 64 + n of the digital spindle drive when it is fitted,
// else input or output n of the first word.
#pragma once
#include <cstdint>

// --- inputs of the first word (1..32) ---
inline constexpr int16_t INPUT_TOOL_CHANGER_IN = 1;        // Tool Changer In
inline constexpr int16_t INPUT_TOOL_CHANGER_OUT = 2;       // Tool Changer Out
inline constexpr int16_t INPUT_TOOL_ONE_IN_POS = 3;        // Tool One In Pos.
inline constexpr int16_t INPUT_LOW_TSC_PRESSURE = 4;       // Low TSC Pressure
inline constexpr int16_t INPUT_TOOL_IN_POSITION = 5;       // Tool In Position
inline constexpr int16_t INPUT_SPINDLE_HIGH_GEAR = 6;      // Spindle Hi Gear
inline constexpr int16_t INPUT_SPINDLE_LOW_GEAR = 7;       // Spindle Low Gear
inline constexpr int16_t INPUT_EMERGENCY_STOP = 8;         // Emergency Stop
inline constexpr int16_t INPUT_DOOR_SAFETY_SWITCH = 9;     // Door/Sfty Switch
inline constexpr int16_t INPUT_M_CODE_FINISH = 10;         // M-Code Finish  *
inline constexpr int16_t INPUT_BUSS_POWER_FAULT = 11;      // Buss Pwr Fault
inline constexpr int16_t INPUT_LOW_AIR_PRESSURE = 12;      // Low Air Pressure
inline constexpr int16_t INPUT_LOW_LUBE_PRESSURE = 13;     // Low Lube Press.
inline constexpr int16_t INPUT_REGEN_OVER_HEAT = 14;       // Regen. Over Heat
inline constexpr int16_t INPUT_DRAW_BAR_OPEN = 15;         // Draw Bar Open
inline constexpr int16_t INPUT_DRAW_BAR_CLOSED = 16;       // Draw Bar Closed
inline constexpr int16_t INPUT_SPINDLE_LOCK = 17;          // Spindle Lock
inline constexpr int16_t INPUT_SPINDLE_FAULT = 18;         // Spindle Fault
inline constexpr int16_t INPUT_SPINDLE_STOPPED = 19;       // Spindle Stopped*
inline constexpr int16_t INPUT_SPINDLE_AT_SPEED = 20;      // Spindle At Spd.*
inline constexpr int16_t INPUT_LOW_TRANS_OIL_PRESSURE = 21;  // Lo Trans Oil Prs
inline constexpr int16_t INPUT_APC_DOOR = 22;              // APC Door
inline constexpr int16_t INPUT_APC_PIN_CLEAR_1 = 23;       // APC Pin Clr #1
inline constexpr int16_t INPUT_APC_PIN_CLEAR_2 = 24;       // APC Pin Clr #2
inline constexpr int16_t INPUT_TOOL_UNCLAMP_REMOTE = 25;   // Tool Unclmp Rmt*
inline constexpr int16_t INPUT_LOW_BRAKE_OIL = 26;         // A-axis brake oil low (bit 0x400000 of the input word)
inline constexpr int16_t INPUT_APC_PALLET_2_HOME = 27;     // APC Pal #2 Home
inline constexpr int16_t INPUT_APC_PALLET_1_HOME = 28;     // APC Pal #1 Home
inline constexpr int16_t INPUT_GROUND_FAULT = 29;          // Ground Fault
inline constexpr int16_t INPUT_SKIP = 30;                  // G31 Block Skip
inline constexpr int16_t INPUT_SPIGOT_POSITION = 31;       // Spigot Position
inline constexpr int16_t INPUT_CONVEYOR_OVERCURRENT = 32;  // Conveyr Overcrnt

// --- inputs of the spindle drive (64 + n) ---
inline constexpr int16_t INPUT_DRIVE_SPINDLE_FAULT = 82;   // Spindle Fault of the spindle drive
inline constexpr int16_t INPUT_DRIVE_SPINDLE_LOCK = 81;    // Spindle Lock of the spindle drive (orientation pin engaged)
inline constexpr int16_t INPUT_DRIVE_SPINDLE_STOPPED = 83; // Spindle Stopped* of the spindle drive
inline constexpr int16_t INPUT_DRIVE_SPINDLE_AT_SPEED = 84; // Spindle At Spd.* of the spindle drive (0 at speed)

// --- outputs of the first word (0..31) ---
inline constexpr int16_t OUTPUT_POWER_SERVOS = 0;          // Power Servos
inline constexpr int16_t OUTPUT_SPINDLE_FORWARD = 1;       // Spindle Forward
inline constexpr int16_t OUTPUT_SPINDLE_REVERSE = 2;       // Spindle Reverse
inline constexpr int16_t OUTPUT_RESET_SPINDLE_DRIVE = 3;   // Reset Spind. Drv
inline constexpr int16_t OUTPUT_BRAKE_4TH_AXIS = 4;        // Brake 4th Axis
inline constexpr int16_t OUTPUT_COOLANT_PUMP = 5;          // Coolant Pump On
inline constexpr int16_t OUTPUT_AUTO_POWER_OFF = 6;        // Auto Power Off
inline constexpr int16_t OUTPUT_SPINDLE_MOTOR_FAN = 7;     // Spind. Motor Fan
inline constexpr int16_t OUTPUT_MOVE_TC_IN = 8;            // Move T.C. In
inline constexpr int16_t OUTPUT_MOVE_TC_OUT = 9;           // Move T.C. Out
inline constexpr int16_t OUTPUT_ROTATE_TC_CW = 10;         // Rotate T.C. CW
inline constexpr int16_t OUTPUT_ROTATE_TC_CCW = 11;        // Rotate T.C. CCW
inline constexpr int16_t OUTPUT_SPINDLE_HIGH_GEAR = 12;    // Spindle Hi Gear
inline constexpr int16_t OUTPUT_SPINDLE_LOW_GEAR = 13;     // Spindle Low Gear
inline constexpr int16_t OUTPUT_UNCLAMP_TOOL = 14;         // Unclamp Tool
inline constexpr int16_t OUTPUT_LOCK_SPINDLE = 15;         // Lock Spindle
inline constexpr int16_t OUTPUT_TSC_PURGE = 19;            // through-spindle coolant line purge
inline constexpr int16_t OUTPUT_TSC_PRE_CHARGE = 20;       // through-spindle coolant pre-charge (piston seat)
inline constexpr int16_t OUTPUT_BRAKE_5TH_AXIS = 22;       // Brake 5th Axis (B)
inline constexpr int16_t OUTPUT_CE_DOOR_LOCK = 23;         // CE Door Lock
inline constexpr int16_t OUTPUT_QV_SHUTTLE = 21;           // shuttle valve of the horizontal (QV) series: on in, off out
inline constexpr int16_t OUTPUT_TOOL_CHANGER_DOOR = 26;    // opens the side-mount tool changer's door
inline constexpr int16_t OUTPUT_TSC_PUMP = 27;             // through-spindle coolant pump
inline constexpr int16_t OUTPUT_GREEN_BEACON = 28;         // Green Beacon On
inline constexpr int16_t OUTPUT_RED_BEACON = 29;           // Red Beacon On

// --- outputs of the second word (32..63) and second-bank inputs (32 + n) ---
inline constexpr int16_t OUTPUT_AIR_BLAST = 38;            // air blast of M83 / M84
inline constexpr int16_t INPUT_AUTO_DOOR_SWITCH_2 = 37;    // second-bank input 5: the automatic door's second switch
inline constexpr int16_t OUTPUT_AUTO_DOOR_CLOSE = 48;      // automatic door closing drive (and the closing bump)
inline constexpr int16_t OUTPUT_AUTO_DOOR_OPEN = 49;       // automatic door opening drive
inline constexpr int16_t OUTPUT_AUTO_DOOR_POWER = 55;      // on through every door sequence
// The side-mount changers' arm and shuttle switches (second bank, read 0 when active) and the tool-clean blast.
inline constexpr int16_t INPUT_ARM_AT_STOP = 43;           // second-bank input 11: cam arm at a stop point
inline constexpr int16_t INPUT_ARM_AT_ORIGIN = 44;         // second-bank input 12: arm at origin
inline constexpr int16_t INPUT_ARM_AT_CLAMP = 45;          // second-bank input 13: arm at the clamp/unclamp position
inline constexpr int16_t INPUT_SHUTTLE_AWAY = 46;          // second-bank input 14: staging shuttle away from home
inline constexpr int16_t OUTPUT_TOOL_CLEAN_BLAST = 52;     // tool-clean air blast of the servo arm
// The chain changer's (type 7) arm cylinder drive out and the draw-bar unclamp.
inline constexpr int16_t OUTPUT_CHAIN_ARM_OUT = 53;        // arm cylinder out
inline constexpr int16_t OUTPUT_TOOL_UNCLAMP = 46;         // draw-bar unclamp (bit 14 of the second output word)
// The hydraulic side-mount changer's (type 8) switches and valves that no other machine names.
inline constexpr int16_t INPUT_HYD_ARM_CW = 40;            // second-bank input 8: 0 with the arm at its CW end
inline constexpr int16_t INPUT_HYD_SLIDE_MID = 41;         // second-bank input 9: 0 with the slide in the middle
inline constexpr int16_t OUTPUT_HYD_NOTCH_PIN = 32;        // pulls the magazine's notch pin (on: the magazine may turn)
inline constexpr int16_t OUTPUT_HYD_MAG_CW = 34;           // magazine motor CW
inline constexpr int16_t OUTPUT_HYD_MAG_CCW = 35;          // magazine motor CCW
inline constexpr int16_t OUTPUT_HYD_SWING_MAG = 54;        // swings the arm to the magazine

// --- outputs of the spindle drive (64 + n) ---
inline constexpr int16_t OUTPUT_DRIVE_SPINDLE_FORWARD = 65;   // Spindle Forward of the spindle drive
inline constexpr int16_t OUTPUT_DRIVE_SPINDLE_REVERSE = 66;   // Spindle Reverse of the spindle drive
inline constexpr int16_t OUTPUT_DRIVE_RESET_SPINDLE = 67;     // Reset Spind. Drv of the spindle drive
inline constexpr int16_t OUTPUT_DRIVE_LOCK_SPINDLE = 79;      // Lock Spindle of the spindle drive (orientation)

// --- the rotary brakes, the minimum-oil unit and the coolant spigot ---
inline constexpr int16_t OUTPUT_SPIGOT_REVERSE = 16;       // Move Spigot CW
inline constexpr int16_t OUTPUT_SPIGOT_FORWARD = 17;       // Move Spigot CCW
inline constexpr int16_t OUTPUT_NUV_PUMP = 36;             // minimum-oil pump of unit types 2 and 3
inline constexpr int16_t INPUT_NUV_LOW_OIL = 38;           // second-bank input 6: low oil of unit types 1 and 2 (type 1's pump is OUTPUT_AIR_BLAST)
inline constexpr int16_t INPUT_NUV_LOW_OIL_TYPE_3 = 51;    // second-bank input 19: low oil of unit type 3
inline constexpr int16_t INPUT_LIFT_FRAME_1 = 33;          // second-bank input 1 of a lift frame: on, Z may go home only with the pallet clamped
inline constexpr int16_t INPUT_LIFT_FRAME_2 = 34;          // second-bank input 2 of a lift frame: on, the pallet must be unclamped first

// --- the receiver pallet changer (pallet changer type 2) and its APC's two tables ---
// These relays and switches carry the changer's own meanings on a machine that has one. It also
// drives OUTPUT_SPINDLE_FORWARD (1) as its unclamp valve, OUTPUT_MOVE_TC_IN and OUTPUT_MOVE_TC_OUT
// (8, 9) as table 1's chain motor and OUTPUT_QV_SHUTTLE (21) as side A's door open solenoid.
// It reads INPUT_LIFT_FRAME_1 and _2 (33, 34) as table 2's pallets on the receiver and
// INPUT_HYD_SLIDE_MID (41) as side B's APC door open.
inline constexpr int16_t OUTPUT_APC_DOOR_B = 24;           // side B's (table 2's) door open solenoid
inline constexpr int16_t OUTPUT_APC_CHAIN_BRAKE = 37;      // table 1's chain brake; on through a change
inline constexpr int16_t OUTPUT_APC_CHANGE = 39;           // on through a change
inline constexpr int16_t OUTPUT_PALLET_READY_LIGHT = 18;   // the rotary and lift-frame changers' pallet-ready light
inline constexpr int16_t OUTPUT_FRAME_AIR_BLAST = 25;      // the lift frame's air blast
inline constexpr int16_t OUTPUT_APC_CHAIN_2_DIR_1 = 50;    // table 2's chain motor, direction 1
inline constexpr int16_t OUTPUT_APC_CHAIN_2_DIR_0 = 51;    // table 2's chain motor, direction 0
inline constexpr int16_t INPUT_APC_HOME_PALLET_3 = 36;     // pallet 3 home
inline constexpr int16_t INPUT_APC_HOME_PALLET_4 = 35;     // pallet 4 home
inline constexpr int16_t INPUT_APC_DOOR_B = 39;            // side B's operator door open
inline constexpr int16_t INPUT_APC_DOOR_B_CLOSED = 42;     // side B's APC door closed
inline constexpr int16_t INPUT_APC_DOOR_A_CLOSED = 48;     // side A's APC door closed (second-bank input 16)
inline constexpr int16_t INPUT_APC_PALLET_CLAMPED = 49;    // second-bank input 17 (the two-table sequence reads it as unclamped)
inline constexpr int16_t INPUT_APC_DOOR_A_OPEN = 47;       // side A's APC door open (second-bank input 15)

// --- LATHE meanings of inputs ---
inline constexpr int16_t LINPUT_DRIVE_SPINDLE_AT_SPEED = 79;  // LATHE: Spindle At Spd.* of the spindle drive (the rigid tap)
inline constexpr int16_t LINPUT_TOOL_SETTER_ARM = 23;      // LATHE: tool setter arm down (with TL SET PROBE)
inline constexpr int16_t LINPUT_CHUCK_PEDAL = 25;         // LATHE: the main chuck's foot pedal (0 while pressed)
inline constexpr int16_t LINPUT_SUB_CHUCK_PEDAL = 22;      // LATHE: the sub-spindle chuck's foot pedal (0 while pressed); the tailstock's foot switch
// LATHE turret inputs (read_input): servo turret types 0/1, motor turret types 2 and 3.
inline constexpr int16_t LINPUT_TURRET_UNLOCKED = 1;       // LATHE: "Tool Turret Unl." (type 2: 0 at home; type 3: 1 clamped)
inline constexpr int16_t LINPUT_TURRET_LOCKED = 2;         // LATHE: "T. Turret Locked" (type 2: 0 on a station)
inline constexpr int16_t LINPUT_TURRET_SLOW_UNCLAMP = 3;   // LATHE: "Tur. Slow/Unclmp" of the type-2 turret
inline constexpr int16_t LINPUT_C_AXIS_ENGAGED = 5;        // LATHE: the C axis drive is engaged (with C AXIS DRIVE)
// LATHE inputs of the second bank (read_input_bank2).
// Inputs 9 and 10 of the second bank mean what the machine has fitted: the
// way lube and the secondary spindle's lube switches on a machine with SS
// lube, the gripper rotator's mark and home on a parts loader.
inline constexpr int16_t LINPUT2_WAY_LUBE_ROTATOR_MARK = 9;   // LATHE: the way lube's switch (SS lube); the rotator's mark (0 on a mark)
inline constexpr int16_t LINPUT2_SS_LUBE_ROTATOR_HOME = 10;   // LATHE: the secondary spindle's lube switch; the rotator's home (0 at home)
inline constexpr int16_t LINPUT2_TOOL_RELEASED = 16;       // LATHE: the remote tool release confirmed; on a parts loader the loader door's open switch (active low unless INPUT INVERT 0x800000)
inline constexpr int16_t LINPUT2_TURRET_STATION_MARK = 17; // LATHE: the type-3 turret's station mark
inline constexpr int16_t LINPUT2_TURRET_HOME = 18;         // LATHE: 0 at the type-3 turret's home station
inline constexpr int16_t LINPUT2_LOADER_PAUSE = 5;         // LATHE: the parts loader's pause request (SAFETY CIRCUIT), else its door fault signal
inline constexpr int16_t LINPUT2_LOADER_DOOR_CLOSED = 15;  // LATHE: the loader door's closed switch (active low unless INPUT INVERT 0x8000)
inline constexpr int16_t LINPUT_LOW_TRANS_OIL = 15;        // LATHE: low transmission oil pressure
inline constexpr int16_t LINPUT_LOW_HYDRAULIC = 21;        // LATHE: LOW HYDRAULIC PRESS
inline constexpr int16_t LINPUT_BAR_LOAD_SWITCH = 27;      // LATHE: the servo bar feeder's load bar switch
inline constexpr int16_t LINPUT_BAR_PUSH_ROD_SWITCH = 28;  // LATHE: the servo bar feeder's push rod switch; the feeder's fault input (CHK BARFEED STATUS)
inline constexpr int16_t LINPUT_BAR_END_OF_BAR = 31;       // LATHE: the bar feeders' end-of-bar switch; the spindle interlock input (CHK BF SPIND I-LOCK)
inline constexpr int16_t LINPUT_REMOTE_TOOL_RELEASE = 48;  // LATHE: remote tool release button (second-bank input 16), 0 pressed

// --- LATHE meanings of the outputs its machine functions switch ---
inline constexpr int16_t LOUTPUT_SPINDLE_CLAMP = 4;        // LATHE: main spindle clamp (M14 on, M15 off)
inline constexpr int16_t LOUTPUT_TURRET_UNCLAMP = 20;      // LATHE: "Tool Turret Out " (on = unclamp)
inline constexpr int16_t LOUTPUT_TURRET_CW = 16;          // LATHE: "Tool Turret CW  " of the type-2 turret's motor
inline constexpr int16_t LOUTPUT_TURRET_CCW = 17;         // LATHE: "Tool Turret CCW " of the type-2 turret's motor
inline constexpr int16_t LOUTPUT_TURRET_3_UNCLAMPED = 37; // LATHE: on while the type-3 turret stands unclamped
inline constexpr int16_t LOUTPUT_RELAY_M51 = 24;           // LATHE: first user relay of M51-M54 / M61-M64 without the relay board; also the remote tool release pulse and, with output 10, the automatic door's opening
inline constexpr int16_t LOUTPUT_RELAY_M121 = 108;         // LATHE: first relay of M121-M124 without the relay board
inline constexpr int16_t LOUTPUT_PARTS_CATCHER = 25;       // LATHE: parts catcher (M36 on, M37 off); on SUBSPINDLE machines also the secondary spindle's motor fan
inline constexpr int16_t LOUTPUT_BAR_EXTEND_PUSHER = 1;    // LATHE: the servo bar feeder's pusher extended; on a parts loader on while a loader command runs
inline constexpr int16_t LOUTPUT_LOADER_GRIPPER_1 = 2;     // LATHE: the parts loader's gripper 1 (open by RAW GRIPPER)
inline constexpr int16_t LOUTPUT_LOADER_GRIPPER_2 = 3;     // LATHE: the parts loader's gripper 2 (open by FINISH GRIPR)
// LATHE: the two directions of a device motor: the type-3 turret's motor (A
// reverse, B forward), the servo bar feeder's gear motor (A towards the
// load rod, B towards the load bar) and the parts loader's gripper rotator
// (A negative, B positive).
inline constexpr int16_t LOUTPUT_DEVICE_MOTOR_A = 8;
inline constexpr int16_t LOUTPUT_DEVICE_MOTOR_B = 9;
inline constexpr int16_t LOUTPUT_BAR_FEEDER_PUSH = 38;     // LATHE: the bar feeder's push relay (M12 on, M13 off); the chuck closer's air with CHUCK CLOSER TYPE 1
inline constexpr int16_t LOUTPUT_LOADER_DOOR = 52;         // LATHE: the door of the loader's door block (code 485)
inline constexpr int16_t LOUTPUT_MAIN_CHUCK = 14;          // LATHE: the main chuck's solenoid (clamped by setting 92)
inline constexpr int16_t LOUTPUT_SUB_SPINDLE_CHUCK = 39;    // LATHE: the sub-spindle chuck's solenoid (clamped by setting 122)
inline constexpr int16_t LOUTPUT_TAILSTOCK_HIGH_PRESSURE = 19;  // LATHE: the hydraulic tailstock's high pressure (fast motions)
inline constexpr int16_t LOUTPUT_TAILSTOCK_REVERSE = 21;    // LATHE: the tailstock away from the spindle
inline constexpr int16_t LOUTPUT_TAILSTOCK_FORWARD = 22;    // LATHE: the tailstock towards the spindle
inline constexpr int16_t LOUTPUT_TRANS_OIL_PUMP = 7;       // LATHE: transmission oil pump
inline constexpr int16_t LOUTPUT_AUTO_DOOR_MOTOR = 10;     // LATHE: automatic door opening, with output 24
inline constexpr int16_t LOUTPUT_AUTO_DOOR_CLOSE = 11;     // LATHE: automatic door closing, with output 24
inline constexpr int16_t LOUTPUT_HPC_PUMP = 27;            // LATHE: high-pressure coolant pump
