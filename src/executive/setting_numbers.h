// Setting numbers: the one list of the operator settings the code reads or
// writes by number (get_setting(SETTING_LANGUAGE)); setting n is stored at
// index n-1 of the settings table (parameters.h). Names follow the setting's
// title on the SETTINGS page.
#pragma once
#include <cstdint>

inline constexpr int16_t SETTING_AUTO_POWER_OFF_TIMER = 1;      // minutes, 0 never
inline constexpr int16_t SETTING_PARAMETER_LOCK = 7;
inline constexpr int16_t SETTING_PROG_MEMORY_LOCK = 8;
inline constexpr int16_t SETTING_DIMENSIONING = 9;              // 0 inch, 1 metric
inline constexpr int16_t SETTING_LIMIT_RAPID_50 = 10;
inline constexpr int16_t SETTING_BAUD_RATE = 11;
inline constexpr int16_t SETTING_PARITY_SELECT = 12;         // 0 even, 1 odd, 2 none, 3 zero
inline constexpr int16_t SETTING_STOP_BIT = 13;              // 0 one, 1 two
inline constexpr int16_t SETTING_SYNCHRONIZATION = 14;       // 0 XON/XOFF, 1 RTS/CTS, 2 DC CODES, 3 XMODEM
inline constexpr int16_t SETTING_H_T_CODE_AGREEMENT = 15;
inline constexpr int16_t SETTING_FEED_OVERRIDE_LOCK = 19;
inline constexpr int16_t SETTING_X_SCREW_THERMAL_COMP = 158;  // percent; 159 Y, 160 Z follow
inline constexpr int16_t SETTING_SPINDLE_OVERRIDE_LOCK = 20;
inline constexpr int16_t SETTING_RAPID_OVERRIDE_LOCK = 21;
inline constexpr int16_t SETTING_9XXX_PROGS_EDIT_LOCK = 23;
inline constexpr int16_t SETTING_LEADER_TO_PUNCH = 24;       // 0 none, 1 blanks, other NULs
inline constexpr int16_t SETTING_EOB_PATTERN = 25;           // 0 CR LF, 1 LF, 2 LF CR CR, 3 CR
inline constexpr int16_t SETTING_SERIAL_NUMBER = 26;
inline constexpr int16_t SETTING_G91_NON_MODAL = 29;
inline constexpr int16_t SETTING_4TH_AXIS = 30;
inline constexpr int16_t SETTING_RESET_PROGRAM_POINTER = 31;
inline constexpr int16_t SETTING_COORDINATE_SYSTEM = 33;
inline constexpr int16_t SETTING_4TH_AXIS_DIAMETER = 34;       // internal units
inline constexpr int16_t SETTING_PROGRAM_RESTART = 36;
inline constexpr int16_t SETTING_RS232_DATA_BITS = 37;       // 0 seven, 1 eight
inline constexpr int16_t SETTING_AUX_AXIS_NUMBER = 38;
inline constexpr int16_t SETTING_BEEP_AT_PROGRAM_STOPS = 39;   // BEEP @M00,M01,M02,M30
inline constexpr int16_t SETTING_TOOL_OFFSET_MEASURE = 40;    // non-zero: tool offsets are diameters, 0 radii
inline constexpr int16_t SETTING_MIRROR_IMAGE_X_AXIS = 45;     // 46 Y, 47 Z, 48 A follow
inline constexpr int16_t SETTING_AUX_AXIS_SYNC = 50;         // flow of the auxiliary port, 0..3
inline constexpr int16_t SETTING_DOOR_HOLD_OVERRIDE = 51;
inline constexpr int16_t SETTING_JOG_WITHOUT_ZERO = 53;
inline constexpr int16_t SETTING_AUX_AXIS_BAUD_RATE = 54;    // baud index 0..11 of the auxiliary port
inline constexpr int16_t SETTING_DNC_FROM_MDI = 55;
inline constexpr int16_t SETTING_M30_RESTORE_DEFAULT_G = 56;
inline constexpr int16_t SETTING_T_OFS_MEAS_USES_WORK = 64;   // TOOL OFFSET MEASURE adds the work Z
inline constexpr int16_t SETTING_DPRNT_OPEN_CLOS_DCODE = 70;
inline constexpr int16_t SETTING_9XXX_PROGS_TRACE = 74;
inline constexpr int16_t SETTING_9XXX_PROGS_SINGLE_BLK = 75;
inline constexpr int16_t SETTING_SCALE_INTEGER_F = 77;         // 1..4: an integer F times 10000 .. 10
inline constexpr int16_t SETTING_5TH_AXIS = 78;
inline constexpr int16_t SETTING_5TH_AXIS_DIAMETER = 79;       // internal units
inline constexpr int16_t SETTING_MIRROR_IMAGE_B_AXIS = 80;
inline constexpr int16_t SETTING_TOOL_AT_POWER_UP = 81;
inline constexpr int16_t SETTING_LANGUAGE = 82;
inline constexpr int16_t SETTING_MAX_CORNER_ROUNDING = 85;
inline constexpr int16_t SETTING_RESET_RESETS_OVERRIDE = 88;
inline constexpr int16_t SETTING_MAX_TOOLS_TO_DISPLAY = 90;   // rows of the tool offsets page
inline constexpr int16_t SETTING_ADVANCED_JOG = 91;
inline constexpr int16_t SETTING_SCREEN_SAVER_DELAY = 100;      // minutes
inline constexpr int16_t SETTING_FEED_TO_RAPID = 101;
inline constexpr int16_t SETTING_CYC_START_FH_SAME = 103;       // cycle start and feed hold on one key
inline constexpr int16_t SETTING_JOG_HANDLE_SNGL_BLK = 104;     // jog handle runs single blocks
inline constexpr int16_t SETTING_QUICK_ROTARY_G28 = 108;
inline constexpr int16_t SETTING_WARMUP_TIME = 109;             // minutes
inline constexpr int16_t SETTING_CONVEYOR_CYCLE = 114;          // minutes
inline constexpr int16_t SETTING_CONVEYOR_ON_TIME = 115;        // minutes
inline constexpr int16_t SETTING_OFFSET_LOCK = 119;
inline constexpr int16_t SETTING_MACRO_VAR_LOCK = 120;
inline constexpr int16_t SETTING_AUTO_DOOR = 131;
inline constexpr int16_t SETTING_NETWORK_TYPE = 135;            // 0..4; 4 once a version-10 board sent its block
inline constexpr int16_t SETTING_OFFSET_CHNG_TOLERANCE = 142;  // internal units; 0 no question
inline constexpr int16_t SETTING_MACHINE_DATA_COLLECT = 143;   // non-zero: the monitor answers Q and E
inline constexpr int16_t SETTING_FEED_TO_SPINDLE = 144;
inline constexpr int16_t SETTING_LOAD_POCKET_TABLES = 155;
inline constexpr int16_t SETTING_DEFAULT_TO_FLOAT = 162;
inline constexpr int16_t SETTING_DISABLE_01_JOG = 163;
inline constexpr int16_t SETTING_DEFAULT_SMOOTHNESS = 191;
inline constexpr int16_t SETTING_BACKGROUND_COLOR = 198;
inline constexpr int16_t SETTING_HELP_SPLASH_SCREEN = 200;
inline constexpr int16_t SETTING_3D_GRAPHICS = 3;
inline constexpr int16_t SETTING_CAN_CYCLE_DELTA_Z = 22;
inline constexpr int16_t SETTING_MIRROR_IMAGE_A_AXIS = 48;
inline constexpr int16_t SETTING_GRAPH_SCALE = 65;
inline constexpr int16_t SETTING_GRAPHICS_X_OFFSET = 66;
inline constexpr int16_t SETTING_GRAPHICS_Y_OFFSET = 67;
inline constexpr int16_t SETTING_GRAPHICS_Z_OFFSET = 68;
inline constexpr int16_t SETTING_DEFAULT_G51_SCALING = 71;
inline constexpr int16_t SETTING_DEFAULT_G68_ROTATION = 72;
inline constexpr int16_t SETTING_MIRROR_IMAGE_C_AXIS = 89;
inline constexpr int16_t SETTING_WARMUP_X_DISTANCE = 110;
inline constexpr int16_t SETTING_WARMUP_Z_DISTANCE = 112;
inline constexpr int16_t SETTING_PIVOT_LENGTH = 116;
inline constexpr int16_t SETTING_TAP_RETRACT_SPEED = 130;
inline constexpr int16_t SETTING_FIRST_MAINTENANCE_INTERVAL = 167;
inline constexpr int16_t SETTING_LAST_MAINTENANCE_INTERVAL = 186;
inline constexpr int16_t SETTING_MACHINE_DATA_ECHO = 187;      // with 143: the monitor echoes while locked

// Kinds of a setting in the settings table (pages/settings_table.h); 0..20 name a word list instead.
inline constexpr int16_t SETTING_INTEGER = -1;         // whole number
inline constexpr int16_t SETTING_FIXED = -2;           // four decimals in inch, three in metric
inline constexpr int16_t SETTING_FIXED_POSITIVE = -3;  // like SETTING_FIXED, negative refused
inline constexpr int16_t SETTING_MIN_F_IN_RADIUS_CC = 44;

// Settings read by the motion builders and arcs.
inline constexpr int16_t SETTING_G60_OFFSET = 35;               // G60 approach overshoot, internal units
inline constexpr int16_t SETTING_G143_GLOBAL_OFFSET = 117;      // added to every G143 tool length
inline constexpr int16_t SETTING_G51_X_AXIS_SCALE = 188;        // 189 Y, 190 Z follow
inline constexpr int16_t SETTING_PROBE_OFFSET_X_PLUS = 59;      // added to X measured moving +
inline constexpr int16_t SETTING_PROBE_OFFSET_X_MINUS = 60;     // taken off X measured moving -
inline constexpr int16_t SETTING_PROBE_OFFSET_Y_PLUS = 61;
inline constexpr int16_t SETTING_PROBE_OFFSET_Y_MINUS = 62;
inline constexpr int16_t SETTING_TOOL_PROBE_WIDTH = 63;
inline constexpr int16_t SETTING_OFFSET_FORMAT_TYPE = 157;

// --- settings the M codes and run-time words read ---
inline constexpr int16_t SETTING_POWER_OFF_AT_M30 = 2;
inline constexpr int16_t SETTING_COOLANT_OVERRIDE = 32;       // 0 OFF (locked off), 1 NORMAL, 2 IGNORE
inline constexpr int16_t SETTING_M00_AFTER_M06 = 42;
inline constexpr int16_t SETTING_SKIP_SAME_TOOL_CHANGE = 49;
inline constexpr int16_t SETTING_M30_RESETS_OVERRIDE = 83;
inline constexpr int16_t SETTING_M39_LOCKOUT = 86;
inline constexpr int16_t SETTING_ORIENT_A1_ON_M50 = 192;
inline constexpr int16_t SETTING_ORIENT_A2_ON_M50 = 194;
inline constexpr int16_t SETTING_TOOL_OVERLOAD_ACTION = 84;    // 0 alarm, 1 feed hold, 2 beep, 3 automatic feed
inline constexpr int16_t SETTING_M06_RESETS_OVERRIDE = 87;
// Text transfers of programs.
inline constexpr int16_t SETTING_ADD_SPACES_RS232_OUT = 41;   // non-zero: single blanks between words stay in sent programs
inline constexpr int16_t SETTING_SAVE_OFFSET_WITH_PROG = 156;  // non-zero: the offsets follow sent programs as "O999999"

// --- settings the non-modal codes, the calls and the program restart read ---
inline constexpr int16_t SETTING_EXACT_STOP_CANNED_XY = 57;     // EXACT STOP CANNED X-Y
inline constexpr int16_t SETTING_M99_BUMPS_M30_COUNTERS = 118;  // M99 BUMPS M30 CNTRS
inline constexpr int16_t SETTING_JOG_OR_HOME_BEFORE_TC = 132;  // LATHE: NEXT TOOL warns while X or Z is away from home
inline constexpr int16_t SETTING_REPEAT_RIGID_TAP = 133;        // REPEAT RIGID TAP (orient the spindle before a rigid tap)

// --- settings the disk transfers read ---
inline constexpr int16_t SETTING_CONNECTION_TYPE = 134;  // 0 FLOPPY, 1 NET, 2 ZIP, 3 HARD, 4 COMFLASH: the device DISK DIR names
// Manual machine operation: the lock-outs of the machine keys.
inline constexpr int16_t SETTING_FRONT_PANEL_LOCK = 6;
inline constexpr int16_t SETTING_DRY_RUN_LOCK_OUT = 16;
inline constexpr int16_t SETTING_OPT_STOP_LOCK_OUT = 17;
inline constexpr int16_t SETTING_BLOCK_DELETE_LOCK_OUT = 18;
inline constexpr int16_t SETTING_TOOL_RELEASE_LOCK_OUT = 76;
// Tool-path graphics.
inline constexpr int16_t SETTING_GRAPHICS_RAPID_PATH = 4;   // rapids drawn dashed
inline constexpr int16_t SETTING_GRAPHICS_DRILL_POINT = 5;  // a cross where a Z-only feed drills

// --- the rotary tables ---
inline constexpr int16_t SETTING_ROTARY_INCREMENT = 164;       // degrees of one index
inline constexpr int16_t SETTING_APC_PAL_1_LOAD_X = 121;     // APC PAL. 1 LOAD X; 122-128 the other pallet 1 and 2 positions
inline constexpr int16_t SETTING_APC_PAL_12_SAFE_X = 129;    // APC PAL. 1 & 2 SAFE X: the safe zone's lower bound
inline constexpr int16_t SETTING_APC_PAL_3_LOAD_X = 146;     // APC PAL. 3 LOAD X; 147-153 the other pallet 3 and 4 positions
inline constexpr int16_t SETTING_APC_PAL_34_SAFE_X = 154;    // APC PAL. 3 & 4 SAFE X: the safe zone's upper bound
inline constexpr int16_t SETTING_POOL_CHANGER_ANGLE = 151;   // the pallet pool rotation's angle at the changer (0.001 degree)
inline constexpr int16_t SETTING_A1_PALLET_CHG_POS = 193;      // degrees: A1 table's pallet-change position
inline constexpr int16_t SETTING_A2_PALLET_CHG_POS = 195;      // degrees: A2 table's pallet-change position

// --- DPRNT output ---
inline constexpr int16_t SETTING_DPRNT_LEADING_SPACES = 69;    // 1: the blanks of a formatted DPRNT value are sent
// --- the canned drilling cycles ---
inline constexpr int16_t SETTING_G76_G77_SHIFT_DIR = 27;          // 0 +X, 1 -X, 2 +Y, 3 -Y: the bore shift of Q
inline constexpr int16_t SETTING_CAN_CYCLE_ACT_WITHOUT_XY = 28;   // a cycle block without X/Y drills where the tool is
inline constexpr int16_t SETTING_G83_RETRACT_ABOVE_R = 52;        // a full peck retract goes this far above R
// --- G68 rotation ---
inline constexpr int16_t SETTING_G68_INCREMENTAL_ANGLE = 73;   // on: G91 G68 R adds to the angle in force
// --- cutter compensation ---
inline constexpr int16_t SETTING_CUTTER_COMP_TYPE = 43;     // non-zero: entry and exit moves go straight to the offset point
inline constexpr int16_t SETTING_CUTTER_COMPENSATION = 58;  // non-zero: arcs at outside corners, 0 extended lines
// --- LATHE meanings ---
inline constexpr int16_t LSETTING_GRAPH_Z_ZERO_LOCATION = 90;  // LATHE: GRAPH Z ZERO LOCATION, added to a tool's Z on the GRAPHICS display
inline constexpr int16_t LSETTING_GRAPH_X_ZERO_LOCATION = 91;  // LATHE: GRAPH X ZERO LOCATION, added to a tool's X on the GRAPHICS display
inline constexpr int16_t LSETTING_TOOL_CHANGE_DIRECTION = 97;  // LATHE: non-zero: the turret's direction mode is 17 after M2
inline constexpr int16_t LSETTING_C_AXIS_DIAMETER = 102;       // LATHE: C AXIS DIAMETER, the part's diameter for C moves' feed
inline constexpr int16_t LSETTING_TS_RETRACT_DISTANCE = 105;   // LATHE: TS RETRACT DISTANCE beyond the hold point (M22)
inline constexpr int16_t LSETTING_TS_ADVANCE_DISTANCE = 106;   // LATHE: TS ADVANCE DISTANCE beyond the hold point (M21)
inline constexpr int16_t LSETTING_TS_HOLD_POINT = 107;         // LATHE: TS HOLD POINT of the hydraulic tailstock
inline constexpr int16_t LSETTING_TOOL_CHANGE_METHOD = 113;    // LATHE: 1 or 2: turret types 2 and 3 have 50 stations
inline constexpr int16_t LSETTING_TS_AT_PART_FOR_CS = 145;  // LATHE: TS AT PART FOR CS, CYCLE START wants the tailstock at the part
inline constexpr int16_t LSETTING_SPINDLE_JOG_RPM = 98;       // LATHE: SPINDLE JOG RPM, the speed of the spindle-jog key
inline constexpr int16_t LSETTING_FOOT_PEDAL_LOCK_OUT = 76;    // LATHE: FOOT PEDAL LOCK OUT, the three pedals locked
inline constexpr int16_t LSETTING_CHUCK_CLAMPING = 92;         // LATHE: CHUCK CLAMPING, 0: clamped while output 14 is off
inline constexpr int16_t LSETTING_SS_CHUCK_CLAMPING = 122;     // LATHE: SS CHUCK CLAMPING, the same for output 39
inline constexpr int16_t LSETTING_TAILSTOCK_X_CLEARANCE = 93;  // LATHE: TAILSTOCK X CLEARANCE (axis units)
inline constexpr int16_t LSETTING_TAILSTOCK_Z_CLEARANCE = 94;  // LATHE: TAILSTOCK Z CLEARANCE (axis units)
inline constexpr int16_t LSETTING_FOOT_PEDAL_TS_ALARM = 121;  // LATHE: FOOT PEDAL TS ALARM, 439 also outside a cycle
inline constexpr int16_t LSETTING_MIRROR_IMAGE_Z_AXIS = 47;    // LATHE: MIRROR IMAGE Z AXIS, Z inverted after every mirror reset
inline constexpr int16_t LSETTING_SSV_VARIATION = 165;         // LATHE: SSV VARIATION (RPM), the speed variation's swing
inline constexpr int16_t LSETTING_SSV_CYCLE = 166;             // LATHE: SSV CYCLE (0.1)SECS, the speed variation's period in 100-step counts
inline constexpr int16_t LSETTING_PROBE_OFFSET_Z_PLUS = 61;    // LATHE: PROBE OFFSET Z+, the probe face a tool touches moving Z-
inline constexpr int16_t LSETTING_PROBE_OFFSET_Z_MINUS = 62;   // LATHE: PROBE OFFSET Z-, the probe face a tool touches moving Z+
inline constexpr int16_t LSETTING_POWERUP_SP_MAX_RPM = 164;    // LATHE: POWERUP SP MAX RPM, non-zero: both spindles' limit at start-up
inline constexpr int16_t LSETTING_THREAD_FINISH_ALLOWANCE = 86;  // LATHE: THREAD FINISH ALLOWNC (axis units): G76's last passes
inline constexpr int16_t LSETTING_THREAD_CHAMFER_SIZE = 95;      // LATHE: THREAD CHAMFER SIZE, the pull-out in thousandths of the lead
inline constexpr int16_t LSETTING_THREAD_CHAMFER_ANGLE = 96;     // LATHE: THREAD CHAMFER ANGLE (degrees) of the pull-out
inline constexpr int16_t LSETTING_THREAD_MINIMUM_CUT = 99;       // LATHE: THREAD MINIMUM CUT (axis units) of a G76 pass
inline constexpr int16_t LSETTING_CAN_CYCLE_CUT_DEPTH = 72;     // LATHE: CAN CYCLE CUT DEPTH of G71/G72 without D (base units)
inline constexpr int16_t LSETTING_CAN_CYCLE_RETRACTION = 73;    // LATHE: CAN CYCLE RETRACTION of G71/G72 (base units)
