// Names of the machine parameters that the machine core reads: the per-axis
// kinds, the switch bits and the common parameters by operator number. Values
// live in the parameter table of the battery-backed image and are read
// through parameters.h; nothing here keeps a copy. CNC thread.
#pragma once
#include <cstdint>

#include "executive/parameters.h"
#include "executive/switch_bits.h"

// Products and sums of stored values (parameters, settings, variables) are
// taken in 64 bits and held at the 32-bit word's limits: an extreme or
// damaged value gives the largest count or time, never a wrapped one.
constexpr int32_t held_word(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}
// The tick a period after now, for a comparison by difference (now -
// deadline): the period is held between 0 and the longest such a comparison
// tells apart, and the sum wraps as the tick count does.
constexpr int32_t held_deadline(int32_t now, int64_t period) {
  if (period < 0) period = 0;
  if (period > INT32_MAX / 2) period = INT32_MAX / 2;
  return int32_t(uint32_t(now) + uint32_t(period));
}

// Per-axis parameter kinds used by the machine core.
inline constexpr int16_t KIND_SWITCHES = 0;
inline constexpr int16_t KIND_P_GAIN = 1;
inline constexpr int16_t KIND_I_GAIN = 3;
inline constexpr int16_t KIND_RATIO = 4;             // motor counts per inch or per degree
inline constexpr int16_t KIND_MAX_TRAVEL = 5;        // steps
inline constexpr int16_t KIND_FUSE_LEVEL = 9;
inline constexpr int16_t KIND_DEAD_ZONE = 13;
inline constexpr int16_t KIND_ACC_DEC_T_CONST = 17;  // ACC/DEC T CONST: the axis's acceleration time constant
inline constexpr int16_t KIND_STEPS_PER_REVOLUTION = 11;  // LATHE: STEPS/REVOLUTION (axis 11: the secondary spindle's speed command)
inline constexpr int16_t KIND_IN_POSITION_LIMIT = 14;  // IN POSITION LIMIT of the axis
inline constexpr int16_t KIND_GRID_OFFSET = 19;
inline constexpr int16_t KIND_EXACT_STOP_DIST = 20;
inline constexpr int16_t KIND_SCREW_COMP_COEF = 23;  // LATHE: SCREW COMP. COEF. of the axis
inline constexpr int16_t KIND_SPARE_2 = 28;          // bit 0x1 linear scale, 0x40 second homing group
inline constexpr int16_t KIND_ENC_SCALE_FACTOR = 36;
inline constexpr int16_t KIND_AXIS_CHANNEL = 38;     // controller channel of the axis
inline constexpr int16_t KIND_LEAD_COMPENS_SHIFT = 42;
inline constexpr int16_t KIND_AIR_BRAKE_DELAY = 24;     // ms the rotary brake takes to release
inline constexpr int16_t KIND_SCALES_PER_REV = 33;      // scale counts per turn of a rotary axis
inline constexpr int16_t KIND_AIR_BRAKE_ON_DELAY = 43;  // ms the rotary brake takes to clamp
inline constexpr int16_t KIND_TOOL_CHANGE_OFFSET = 25;  // counts: the axis's tool-change position (X 210, Y 211, Z 64)
inline constexpr int16_t parameter_kinds = 46;

// Axis SWITCHES and second switch-word bits: switch_bits.h.

// Per-axis parameter kind of axis (0..parameter_axis_count-1).
inline int32_t get_axis_parameter(int16_t kind, int16_t axis) {
  return get_parameter(int16_t(kind * parameter_axis_count + axis));
}
inline void set_axis_parameter(int16_t kind, int16_t axis, int32_t value) {
  set_parameter(int16_t(kind * parameter_axis_count + axis), value);
}
inline int32_t axis_switches(int16_t axis) { return get_axis_parameter(KIND_SWITCHES, axis); }
inline int32_t axis_switches_2(int16_t axis) { return get_axis_parameter(KIND_SPARE_2, axis); }  // the second bit word
inline bool axis_disabled(int16_t axis) { return (axis_switches(axis) & SW_DISABLED) != 0; }

// Parameter by operator number, the slot found at compile time (the
// supervision reads dozens of them on every pass).
template <int16_t number>
inline int32_t par() {
  constexpr int16_t slot = parameter_slot(number);
  static_assert(slot >= 0, "not a parameter number");
  return get_parameter(slot);
}
template <int16_t number>
inline void set_par(int32_t value) {
  constexpr int16_t slot = parameter_slot(number);
  static_assert(slot >= 0, "not a parameter number");
  set_parameter(slot, value);
}

// The bit-switch words COMMON SWITCH 1..5 (parameters 57, 209, 278, 315, 737).
inline int32_t common_switch_1() { return par<57>(); }
inline int32_t common_switch_2() { return par<209>(); }
inline int32_t common_switch_3() { return par<278>(); }
inline int32_t common_switch_4() { return par<315>(); }
inline int32_t common_switch_5() { return par<737>(); }
inline void set_parameter_by_number(int16_t number, int32_t value) { set_parameter(parameter_slot(number), value); }

// Common parameters by number.
inline constexpr int16_t PAR_LEAD_COMPENS_SHIFT = 58;
inline constexpr int16_t PAR_KWZ_PROBE = 732;  // KWZ PROBE: a probe is fitted (the conversational probing tabs)
inline constexpr int16_t PAR_X_SCREW_COMP_COEF = 201;  // SCREW COMP. COEF. of X
inline constexpr int16_t PAR_Y_SCREW_COMP_COEF = 132;  // of Y
inline constexpr int16_t PAR_Z_SCREW_COMP_COEF = 133;  // of Z
inline constexpr int16_t PAR_MAX_FEED = 59;
inline constexpr int16_t PAR_Z_TOOL_CHANGE_OFFSET = 64;  // counts: Z's tool-change position
inline constexpr int16_t PAR_DRAW_BAR_OFFSET = 71;        // counts: Z moves this far when the tool is clamped
inline constexpr int16_t PAR_NUMBER_OF_TOOLS = 65;
inline constexpr int16_t PAR_LOW_AIR_DELAY = 76;
inline constexpr int16_t PAR_PRE_CHARGE_DELAY = 149;   // ms output 20 is on before the tool is released
inline constexpr int16_t PAR_SPIGOT_POSITIONS = 206;   // coolant spigot positions
// The coolant spigot and the minimum-oil unit (all times in milliseconds).
inline constexpr int16_t PAR_SPIGOT_TIMEOUT = 207;      // move, search and measurement timeout
inline constexpr int16_t PAR_SPIGOT_FWD_POS_DLY = 253;  // positioning delay forward, 0 from the measurement
inline constexpr int16_t PAR_SPIGOT_REV_POS_DLY = 304;  // positioning delay in reverse, 0 from the measurement
inline constexpr int16_t PAR_SPIGOT_TYPE = 612;         // 1: the position input alternates; else on at each position
inline constexpr int16_t PAR_SPG_FWD_MTR_DLY = 613;     // type 1: forward motor delay, 0 means 60
inline constexpr int16_t PAR_SPG_REV_MTR_DLY = 614;     // type 1: reverse motor delay, 0 means 40
inline constexpr int16_t PAR_NUV_TYPE = 696;            // minimum-oil unit type 1..4, else none
inline constexpr int16_t PAR_NUV_PURGE_SIZE = 697;      // purge squirt, 800 when not positive
inline constexpr int16_t PAR_NUV_PURGE_OFF_TIME = 698;  // pause between purge squirts, 100 when not positive
inline constexpr int16_t PAR_NUV_POWERUP_PURGE = 699;   // purge squirts at start-up, 0 none
inline constexpr int16_t PAR_MAX_TIME_NO_DISPLAY = 221;
inline constexpr int16_t PAR_A_DOOR_OPEN_ERRTIME = 251;   // non-zero: an automatic door is fitted
inline constexpr int16_t PAR_LOW_BRAKE_OIL_TIME = 291;    // seconds; non-zero: the A-axis brake oil is watched
inline constexpr int16_t PAR_MIN_BUSS_VOLTAGE = 294;
inline constexpr int16_t PAR_MAX_OVER_HEAT_TIME = 297;
inline constexpr int16_t PAR_PALLET_CHANGER_TYPE = 605;
inline constexpr int16_t PAR_BAR_FEEDER_TYPE = 611;       // LATHE: the fitted bar feeder
inline constexpr int16_t PAR_SS_LUBE_CYCLE_TIME = 616;    // LATHE: non-zero: the secondary spindle's fan runs
inline constexpr int16_t PAR_A_INDEXER_INCREMENT = 647;   // 0.001 degree; above 1 an indexer
inline constexpr int16_t PAR_B_INDEXER_INCREMENT = 648;
inline constexpr int16_t PAR_CAROUSEL_TYPE = 618;
inline constexpr int16_t PAR_PALLET_CHANGER_AXIS = 708;
inline constexpr int16_t PAR_TOOL_CHANGER_TYPE = 710;  // LATHE: the turret mechanism
inline constexpr int16_t PAR_RUNNING_RELAY = 721;
inline constexpr int16_t PAR_INPUT_INVERT = 734;      // bit n-1 inverts discrete input n
inline constexpr int32_t LINV_LOADER_DOOR_CLOSED = 0x8000;    // LATHE: INPUT INVERT bit of the loader door's closed switch
inline constexpr int32_t LINV_LOADER_DOOR_OPEN = 0x800000;     // LATHE: INPUT INVERT bit of the loader door's open switch
inline constexpr int16_t PAR_PAL_POOL_PALLETS = 740;  // pallets of a pallet pool; above 0: a pool is fitted
inline constexpr int16_t PAR_APC_CHAIN_TIME = 318;      // cycles a two-table APC chain move may take
inline constexpr int16_t PAR_APC_CHAIN_MIN_TIME = 727;  // cycles it takes at least
inline constexpr int16_t PAR_RELAY_BANK_SELECT = 352; // bank of the user M-code relays on the relay board, 0 none
inline constexpr int16_t PAR_PWR_FAULT_THRESHOLD = 730;
inline constexpr int16_t PAR_PWR_FAULT_MAX_TIME = 731;
inline constexpr int16_t PAR_HV_ENABLE_OUTPUT = 735;
inline constexpr int16_t PAR_TC_CAROUSEL_AXIS = 804;
inline constexpr int16_t PAR_A_BRAKE_DELAY = 69;          // ms dwell after the A brake is released (M11)
inline constexpr int16_t PAR_SPINDLE_STEPS_PER_REV = 79;  // spindle encoder counts per turn
inline constexpr int16_t PAR_B_BRAKE_DELAY = 175;         // ms dwell after the B brake is released (M13)
inline constexpr int16_t PAR_SPINDLE_ORIENT_OFFSET = 257; // the spindle's orientation angle
inline constexpr int16_t PAR_SHOWER_COOLANT_RELAY = 799;  // output of the shower coolant, 0 none
// The tool change's moves and waits.
inline constexpr int16_t PAR_DRAW_BAR_Z_VEL_UNCL = 72;    // feed of the draw-bar stroke of types 2-4 (on Y)
inline constexpr int16_t PAR_TOOL_CLAMP_DELAY = 249;      // ms dwell after the tool is clamped
inline constexpr int16_t PAR_TOOL_UNCLAMP_DELAY = 250;    // ms dwell after the tool is unclamped
inline constexpr int16_t PAR_TC_AIR_DR_CLEARANCE = 254;   // counts: Y (type 1) or X (side-mount) clear of the air door
inline constexpr int16_t PAR_TOOL_CHANGE_DELAY = 601;     // ms dwell before a change that starts in a running cycle
inline constexpr int16_t PAR_TC_AIR_DOOR_TYPE = 761;      // 3: the side-mount door opens by its open-and-wait pair
// The changer's device step sequences (their counters count 20 ms calls).
inline constexpr int16_t PAR_SHUTTLE_START_DELAY = 62;    // calls the shuttle may take to leave its start switch
inline constexpr int16_t PAR_SHUTTLE_STOP_DELAY = 63;     // calls it may take to reach its end switch
inline constexpr int16_t PAR_GEAR_CHANGE_DELAY = 67;      // calls one gear-change attempt may take
inline constexpr int16_t PAR_DRAW_BAR_MAX_DELAY = 68;     // calls the draw bar may take to open or close
inline constexpr int16_t PAR_SP_HIGH_G_MIN_SPEED = 73;    // speed command of the orientation in high gear
inline constexpr int16_t PAR_SP_LOW_G_MIN_SPEED = 74;     // in low gear
inline constexpr int16_t PAR_GEAR_CHANGE_SPEED = 75;      // speed command while the gear shifts
inline constexpr int16_t PAR_SP_LOCK_SETTLE_TIME = 77;    // calls the lock must stay in
inline constexpr int16_t PAR_GEAR_CH_REV_TIME = 78;       // calls the spindle rocks one way
inline constexpr int16_t PAR_GEAR_CH_SETTLE_TIME = 129;   // calls the new gear must read
inline constexpr int16_t PAR_GEAR_STROKE_DELAY = 130;     // calls the gear solenoid strokes
inline constexpr int16_t PAR_SPINDLE_P_GAIN = 177;        // the spindle drive's proportional gain
inline constexpr int16_t PAR_SPINDLE_I_GAIN = 179;        // the spindle drive's integral gain
// The side-mount changers (types 5, 6, 10); their time-outs count 20 ms calls.
inline constexpr int16_t PAR_TURRET_START_DELAY = 60;     // calls the carousel may take to leave a pocket
inline constexpr int16_t PAR_TURRET_STOP_DELAY = 61;      // calls it may take to reach the next
inline constexpr int16_t PAR_B_SWITCHES = 151;            // SWITCHES of B (the arm axis without the second board)
inline constexpr int16_t PAR_B_MAX_SPEED = 158;           // MAX SPEED of B
inline constexpr int16_t PAR_SMTC_RLY_ON_OFF_DLY = 248;   // calls between carousel relay changes
inline constexpr int16_t PAR_POCKET_UP_DN_DELAY = 306;    // calls the tool pocket may take to move
inline constexpr int16_t PAR_POCKT_UN_LOCK_DELAY = 307;   // calls it settles after
inline constexpr int16_t PAR_ARM_ROTATE_TIME = 308;       // calls the cam arm may take between stops
inline constexpr int16_t PAR_ARM_START_TIMEOUT = 309;     // calls it may take to leave a stop
inline constexpr int16_t PAR_ARM_BUMP_TIME = 311;         // ARM BUMP TIME/DEG
inline constexpr int16_t PAR_CAROUSEL_BUMP_TIME = 312;    // calls (motor) or units (servo) of a carousel bump
inline constexpr int16_t PAR_TOOL_CLEAN_1_ON = 322;       // arm positions (units) of the tool-clean blast windows
inline constexpr int16_t PAR_TOOL_CLEAN_1_OFF = 323;
inline constexpr int16_t PAR_TOOL_CLEAN_2_ON = 722;
inline constexpr int16_t PAR_TOOL_CLEAN_2_OFF = 723;
inline constexpr int16_t PAR_T_SWITCHES = 462;            // SWITCHES of T (the arm axis with the second board)
inline constexpr int16_t PAR_T_MAX_SPEED = 469;           // MAX SPEED of T
inline constexpr int16_t PAR_STG_SHTL_MAX_TIME = 615;     // calls the staging shuttle may take
inline constexpr int16_t PAR_STG_SHTL_DEBOUNCE = 616;     // MILL: calls the shuttle switch must hold its new state
inline constexpr int16_t PAR_STG_SHTL_BUMP_TIME = 617;    // calls of a shuttle bump
inline constexpr int16_t PAR_SMTC2_UNCLAMP_POS = 704;     // servo arm unclamp position (0.001 degree)
inline constexpr int16_t PAR_SMTC2_CLAMP_POS = 705;       // servo arm clamp position
inline constexpr int16_t PAR_POCKET_UP_SETTLE = 711;      // ticks the carousel waits after a pocket swap
inline constexpr int16_t PAR_SHTL_SETTLE_TIME = 295;      // calls the shuttle must stay at its in switch
inline constexpr int16_t PAR_PRE_GEAR_CHANGE_DLY = 619;   // calls between the stopped spindle and the shift
inline constexpr int16_t PAR_SHUTTLE_MIN_TIME_IN = 702;   // calls the shuttle travel takes at least
inline constexpr int16_t PAR_SMTC_DR_OUTPUT_RELY = 709;   // output of the air door, 0: output 26
inline constexpr int16_t PAR_SPINDLE_TYPE = 736;          // 2: at speed while a direction output is on
// Spindle, coolant and supervision monitors.
inline constexpr int16_t PAR_A_RATIO = 47;                 // A axis counts per degree
inline constexpr int16_t PAR_SPINDLE_ORI_DELAY = 66;       // ms the spindle-free check waits
inline constexpr int16_t PAR_MIN_SPIN_DELAY_TIME = 70;     // ms
inline constexpr int16_t PAR_MAX_SPIN_DELAY_TIME = 80;     // ms
inline constexpr int16_t PAR_LUBE_CYCLE_TIME = 117;        // ticks of low-lube signal before alarm 121
inline constexpr int16_t PAR_MAX_SPINDLE_RPM = 131;
inline constexpr int16_t PAR_HIGH_LOW_GEAR_CHANGE = 142;   // rpm from which an S word asks for high gear
inline constexpr int16_t PAR_MAX_SP_RPM_LOW_GEAR = 150;
inline constexpr int16_t PAR_SPIN_FAN_OFF_DELAY = 208;     // ticks the spindle fan runs on
inline constexpr int16_t PAR_ROTARY_AXIS_INCRMNT = 222;
inline constexpr int16_t PAR_MAX_ROT_AXIS_ALLOW = 225;
inline constexpr int16_t PAR_TSC_PISTON_SEAT = 235;        // ms
inline constexpr int16_t PAR_TSC_LOW_PR_FLT = 236;         // ms
inline constexpr int16_t PAR_TSC_CLNT_LINE_PURGE = 237;    // ms
inline constexpr int16_t PAR_CONVEYOR_TIMEOUT = 255;       // minutes
inline constexpr int16_t PAR_AUTOFEED_STEP_UP = 299;
inline constexpr int16_t PAR_AUTOFEED_STEP_DOWN = 300;
inline constexpr int16_t PAR_AUTOFEED_MIN_LIMIT = 301;
inline constexpr int16_t PAR_MAX_DOOR_OPN_SP_RPM = 586;
inline constexpr int16_t PAR_AXIS_LUBE_TYPE = 810;         // below 2 the oiler, 2 or more way lube by distance
inline constexpr int16_t PAR_AX_INTRVL_METERS = 811;
inline constexpr int16_t PAR_AX_LUBE_ON_TIME = 812;        // ms
inline constexpr int16_t PAR_AX_PRESSURE_TIME = 813;       // ticks
inline constexpr int16_t PAR_AX_PRESSURE_TIMEOUT = 814;    // ms
inline constexpr int16_t PAR_AX_LUBE_INPUT = 815;          // 0-based input
inline constexpr int16_t PAR_AX_LUBE_OUTPUT = 816;
inline constexpr int16_t PAR_SPINDLE_LUBE_TYPE = 817;      // below 2 the oiler, 2 or more spindle lube
inline constexpr int16_t PAR_SP_ROTATION_INTRVL = 818;     // thousands of revolutions
inline constexpr int16_t PAR_SP_LUBE_TIME_INTRVL = 819;    // minutes of spindle run time
inline constexpr int16_t PAR_SP_LUBE_TIME = 820;           // calls the output stays on
inline constexpr int16_t PAR_SP_LUBE_INPUT = 821;          // 0-based input
inline constexpr int16_t PAR_SP_LUBE_OUTPUT = 822;

// With the digital spindle drive (COMMON SWITCH 3 bit 0x800, "ZELK VECTOR DRIVE").
inline bool digital_spindle_drive() { return (common_switch_3() & CS3_DIGITAL_SPINDLE_DRIVE) != 0; }

inline int16_t tool_changer_type() { return int16_t(par<PAR_TOOL_CHANGER_TYPE>()); }  // LATHE: the turret type
inline int16_t pallet_changer_type() { return int16_t(par<PAR_PALLET_CHANGER_TYPE>()); }
inline int32_t pallet_pool_present() { return par<PAR_PAL_POOL_PALLETS>(); }
inline int32_t input_invert() { return par<PAR_INPUT_INVERT>(); }
inline int16_t number_of_tools() { return int16_t(par<PAR_NUMBER_OF_TOOLS>()); }
inline int16_t bar_feeder_type() { return int16_t(par<PAR_BAR_FEEDER_TYPE>()); }  // LATHE
// LATHE: the servo bar feeder (lengths in 0.0001 in, times in calls).
inline constexpr int16_t LPAR_AUX_1_MAX_TRAVEL = 240;      // LATHE: 1ST AUX MAX TRAVEL (the push rod's far end without V)
inline constexpr int16_t LPAR_AUX_1_MIN_TRAVEL = 244;      // LATHE: 1ST AUX MIN TRAVEL
inline constexpr int16_t LPAR_MEASURE_BAR_RATE = 316;      // LATHE: MEASURE BAR RATE
inline constexpr int16_t LPAR_MEASURE_BAR_INC = 317;       // LATHE: MEASURE BAR INC
inline constexpr int16_t LPAR_GEAR_MOTOR_TIMEOUT = 318;    // LATHE: GEAR MOTOR TIMEOUT
inline constexpr int16_t LPAR_MAX_RETRACT_POS = 319;       // LATHE: MAX RETRACT POS
inline constexpr int16_t LPAR_MIN_RETRACT_DIST = 320;      // LATHE: MIN RETRACT DIST
inline constexpr int16_t LPAR_PUSH_ROD_ZERO_POS = 321;     // LATHE: PUSH ROD ZERO POS
inline constexpr int16_t LPAR_GEARMOTOR_BUMP_TIME = 322;   // LATHE: GEARMOTOR BUMP TIME
inline constexpr int16_t LPAR_PUSH_RATE = 323;             // LATHE: PUSH RATE
inline constexpr int16_t LPAR_GEAR_MOTOR_SETTLE = 324;     // LATHE: GEAR MOTOR SETTLE
inline constexpr int16_t LPAR_STANDARD_BAR_LEN = 325;      // LATHE: STANDARD BAR LEN
inline constexpr int16_t LPAR_V_MAX_TRAVEL = 395;          // LATHE: V MAX TRAVEL (STEPS), the push rod's far end with V
inline constexpr int16_t LPAR_V_TOOL_CHANGE_OFFSET = 415;  // LATHE: V TOOL CHANGE OFFSET, the push rod's near end with V
inline constexpr int16_t LPAR_QDX_ROTATOR_SETTLE = 581;    // LATHE: QDX ROTATOR SETTLE, calls to wait after home was found
inline constexpr int16_t LPAR_QDX_ROTATOR_TIME_OT = 582;    // LATHE: QDX ROTATOR TIME OT, calls allowed between two mark events
inline constexpr int16_t LPAR_QDX_MAX_POSITIONS = 583;      // LATHE: QDX MAX POSITIONS, the home search's limit (plus 2)
inline constexpr int16_t LPAR_QDX_GRIP_OPEN_TIME = 584;     // LATHE: QDX GRIP OPEN TIME, calls to wait after opening a gripper
inline constexpr int16_t LPAR_QDX_GRIP_CLOSE_TIME = 585;    // LATHE: QDX GRIP CLOSE TIME, calls to wait after closing a gripper
inline constexpr int16_t LPAR_EXTENDED_PUSH_TIME = 587;    // LATHE: EXTENDED PUSH TIME
inline constexpr int16_t LPAR_CHUCK_FACE_DISTANCE = 602;   // LATHE: CHUCK FACE DISTANCE

// Manual machine operation: cold machine, automatic door, carousel.
inline constexpr int16_t PAR_A_SWITCHES = 43;              // the A axis's SWITCHES; bit 0x8 DISABLED
inline constexpr int16_t PAR_CAROUSEL_OFFSET = 215;        // 0.001 degree added to every pocket angle
inline constexpr int16_t PAR_AIR_TC_DOOR_DELAY = 223;
inline constexpr int16_t PAR_GEAR_MOTOR_TIMEOUT = 252;     // the door's start window is P252 / 20 ticks
inline constexpr int16_t PAR_COLD_SPINDLE_TEMP = 258;      // Fahrenheit
inline constexpr int16_t PAR_COLD_SPINDLE_DAYS = 259;
inline constexpr int16_t PAR_AUTO_DOOR_PAUSE = 292;        // ticks before the closing bump
inline constexpr int16_t PAR_AUTO_DOOR_BUMP = 293;         // ticks of the closing bump

// LATHE: the machine functions of the lathe's M codes and command blocks.
inline constexpr int16_t LPAR_LIVE_TOOL_STEPS = 26;       // LATHE: live-tool drive counts per turn (live-tool speed blocks)
inline constexpr int16_t LPAR_LIVE_TOOL_CHNG_DLAY = 72;   // LATHE: LIVE TOOL CHNG DLAY, ms after the change speed
inline constexpr int16_t LPAR_M_MACRO_CALL_FIRST = 81;    // LATHE: M MACRO CALL O9000 .. O9009 are 81..90
inline constexpr int16_t LPAR_LIVE_TOOL_CHNG_VEL = 143;   // LATHE: LIVE TOOL CHNG VEL, rpm after a live-tool change
inline constexpr int16_t LPAR_CHUCK_UNCLAMP_RPM = 248;
inline constexpr int16_t LPAR_X_CENTRE_LINE_DIST = 254;  // LATHE: X distance (counts) of the spindle centre line    // LATHE: CHUCK UNCLAMP RPM of the secondary chuck
inline constexpr int16_t LPAR_SPINDLE_BRAKE_DLY = 304;    // LATHE: SPINDLE BRAKE DLY, ms after the spindle clamp opens
inline constexpr int16_t LPAR_MAX_SUBSPINDLE_RPM = 353;   // LATHE: MAX SUBSPINDLE RPM, 0 none
inline constexpr int16_t LPAR_C_STEPS_PER_UNIT = 502;     // LATHE: the C axis's RATIO (steps per unit)
inline constexpr int16_t LPAR_LUBE_CHECK_DELAY = 618;     // LATHE: LUBE CHECK DELAY, calls of the oil-pressure check
inline constexpr int16_t LPAR_SUBSPINDLE_STEPS_PER_REV = 571;  // LATHE: SUBSPINDLE ST/REV, the secondary spindle's counts per turn
inline constexpr int16_t LPAR_C_AXIS_ENG_DELAY_1 = 573;   // LATHE: ms after the C-axis orientation
inline constexpr int16_t LPAR_C_AXIS_ENG_DELAY_2 = 574;   // LATHE: ms after the C-axis engage
inline constexpr int16_t LPAR_SS_ORIENT_OFFSET = 577;     // LATHE: SS ORIENT OFFSET of the secondary spindle
inline constexpr int16_t LPAR_THRD_PTCH_FACT_PPM = 575;    // LATHE: THRD PTCH FACT PPM, the threads' lead correction (ppm)
inline constexpr int16_t LPAR_CHUCK_CLOSER_TYPE = 800;    // LATHE: CHUCK CLOSER TYPE, 1 the chuck closer
inline constexpr int16_t LPAR_TURRET_IN_POS_DELAY = 60;   // LATHE: TURRET IN POS DELAY, calls a turret station step may take
inline constexpr int16_t LPAR_TURRET_LOCK_DELAY = 61;     // LATHE: TURRET LOCK DELAY, calls the turret settles after a clamp
inline constexpr int16_t LPAR_TURRET_UNLK_ERRTIME = 62;   // LATHE: TURRET UNLK ERRTIME, calls an unclamp may take
inline constexpr int16_t LPAR_TURRET_LOCK_ERRTIME = 63;   // LATHE: TURRET LOCK ERRTIME, calls a clamp may take
inline constexpr int16_t LPAR_TOOL_TURRET_OFFSET = 739;   // LATHE: TOOL TURRET OFFSET, stations between tool 1 and the home station
inline constexpr int16_t LPAR_CHAMFER_SWITCH_ANG = 713;   // LATHE: CHAMFER SWITCH ANG, 0.001 degree: X and Z swap taper roles
inline constexpr int16_t LPAR_STDY_REST_OUT_RELAY = 692;  // LATHE: STDY REST OUT RELAY, the steady rest's output
inline constexpr int16_t LPAR_STDY_REST_INP_RELAY = 693;  // LATHE: STDY REST INP RELAY, the steady-rest pedal's input (0 none)
inline constexpr int16_t LPAR_CHUCK_CLAMP_DELAY = 249;    // LATHE: CHUCK CLAMP DELAY, ms after a chuck output goes off
inline constexpr int16_t LPAR_CHUCK_UNCLAMP_DELAY = 250;  // LATHE: CHUCK UNCLAMP DELAY, ms after a chuck output goes on
inline constexpr int16_t LPAR_CHUCK_AIR_ON_DELAY = 801;   // LATHE: CHUCK AIR ON DELAY of the closer sequence (ms; counted in calls by the pedal's closer)
inline constexpr int16_t LPAR_CHUCK_CLOSER_DELAY = 802;   // LATHE: CHUCK CLOSER DELAY, the closer air on
inline constexpr int16_t LPAR_CHUCK_AIR_OFF_DELAY = 803;  // LATHE: CHUCK AIR OFF DELAY after the closer air
inline constexpr int16_t LPAR_HYD_TS_NO_MOT_TIME = 291;    // LATHE: HYD TS NO MOT. TIME, calls without motion before "no motion"
inline constexpr int16_t LPAR_HYD_TS_RTRACT_MARGN = 292;   // LATHE: HYD TS RTRACT MARGN (counts) around the retract point
inline constexpr int16_t LPAR_HYD_TS_SLOW_DISTNCE = 293;   // LATHE: HYD TS SLOW DISTNCE (counts) of the slow approach
inline constexpr int16_t LPAR_TS_HYD_RETRACT_TIME = 580;   // LATHE: TS HYD RETRACT TIME (ms) of the simple tailstock's short press
inline constexpr int16_t LPAR_HYD_TS_DRIFT_TOLER = 755;    // LATHE: HYD TS DRIFT TOLER (0.0001 units)
inline constexpr int16_t LPAR_HYD_TS_RATE_TOLER = 756;     // LATHE: HYD TS RATE TOLER (0.0001 units)
inline constexpr int16_t LPAR_HYD_TS_POS_TOLER = 757;      // LATHE: HYD TS POS TOLER (0.0001 units)
inline constexpr int16_t LPAR_SPIN_STALL_DET_DLAY = 71;  // LATHE: SPIN STALL DET DLAY, ticks the stall watch waits
inline constexpr int16_t LPAR_LOW_HYD_IGNORE_TIM = 222;   // LATHE: LOW HYD. IGNORE TIM, ticks of low hydraulic pressure allowed
inline constexpr int16_t LPAR_SS_SPIN_FAN_OFF_DEL = 617;  // LATHE: SS SPIN.FAN OFF DEL, ticks the secondary spindle's fan runs on
inline constexpr int16_t LPAR_SERVO_PO_BRK_DLY = 305;     // LATHE: SERVO PO BRK DLY, servo ticks the brakes hold after the servo power-up
inline constexpr int16_t LPAR_AUTO_DOOR_PAUSE = 235;      // LATHE: AUTO DOOR PAUSE, ticks between the closed switch and the bump
inline constexpr int16_t LPAR_AUTO_DOOR_BUMP = 236;       // LATHE: AUTO DOOR BUMP, ticks of the final closing push
inline constexpr int16_t LPAR_DOOR_OPEN_SW_DELAY = 807;   // LATHE: DOOR OPEN SW DELAY, ticks before the door outputs go off
inline constexpr int16_t LPAR_SPINDLE_REV_TIME = 118;     // LATHE: SPINDLE REV TIME, encoder counts the rigid tap reverses early
inline constexpr int16_t LPAR_SPINDLE_DECEL_DELAY = 119;  // LATHE: SPINDLE DECEL DELAY, calls of travel the braking starts early
inline constexpr int16_t LPAR_SPINDLE_ACC_DECEL = 120;    // LATHE: SPINDLE ACC/DECEL, the main spindle's speed-command acceleration
inline constexpr int16_t LPAR_RIG_TAP_FINISH_DIST = 144;  // LATHE: RIG TAP FINISH DIST, encoder counts past the bottom
inline constexpr int16_t LPAR_SS_HIGH_GR_MIN_SPD = 578;   // LATHE: SS HIGH GR MIN SPD
inline constexpr int16_t LPAR_SS_LOW_GR_MIN_SPD = 579;    // LATHE: SS LOW GR MIN SPD
inline constexpr int16_t LPAR_SS_SPINDLE_ACC_DECL = 615;  // LATHE: SS SPINDLE ACC/DECL, x 1000 the secondary spindle's braking deceleration
