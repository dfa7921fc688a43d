// Switch bits: the one list of the bits of the bit-switch parameters that
// the code tests: each axis's SWITCHES word (kind 0) and second switch word
// (kind 28), and COMMON SWITCH 1..5 (parameters 57, 209, 278, 315, 737; read
// through common_switch_1() .. common_switch_5() of machine_parameters.h).
// Each bit with its name on the PARAMETERS page, or what it selects where the
// page shows no name. A bit that means the same in both configurations has
// one name; where the LATHE gives a position a meaning of its own, that bit
// has its own name in the LATHE lists at the end (prefix L), and LATHE code
// tests those (the MILL name of the same position means nothing on a lathe).
#pragma once
#include <cstdint>

// --- axis SWITCHES (kind 0 of each axis) ---
inline constexpr int32_t SW_REV_ENCODER = 0x1;           // REV ENCODER
inline constexpr int32_t SW_REV_POWER = 0x2;             // REV POWER
inline constexpr int32_t SW_REV_PHASING = 0x4;           // REV PHASING
inline constexpr int32_t SW_DISABLED = 0x08;             // DISABLED
inline constexpr int32_t SW_Z_CH_ONLY = 0x10;            // Z CH ONLY
inline constexpr int32_t SW_AIR_BRAKE = 0x20;            // AIR BRAKE
inline constexpr int32_t SW_DISABLE_Z_T = 0x40;          // DISABLE Z T
inline constexpr int32_t SW_SERVO_HIST = 0x80;           // SERVO HIST
inline constexpr int32_t SW_INV_HOME_SW = 0x100;         // the home and limit switches read inverted
inline constexpr int32_t SW_INV_Z_CH = 0x200;            // INV Z CH
inline constexpr int32_t SW_CIRC_WRAP = 0x400;           // CIRC. WRAP.
inline constexpr int32_t SW_NO_I_IN_BRAK = 0x800;        // NO I IN BRAK
inline constexpr int32_t SW_LOW_PASS_1X = 0x1000;        // LOW PASS+1X
inline constexpr int32_t SW_LOW_PASS_2X = 0x2000;        // LOW PASS+2X
inline constexpr int32_t SW_OVERHEAT_POLARITY = 0x4000;  // OVER TEMP NC: the overheat status bit reads 1 on a fault
inline constexpr int32_t SW_CABLE_TEST = 0x8000;         // CABLE TEST
inline constexpr int32_t SW_Z_TEST_HIST = 0x10000;       // Z TEST HIST
inline constexpr int32_t SW_SCALE_FACT_X = 0x20000;      // SCALE FACT/X
inline constexpr int32_t SW_INVIS_AXIS = 0x40000;        // INVIS AXIS
inline constexpr int32_t SW_ALM_ON_LM_SW = 0x80000;      // MILL: an axis above Z alarms at its limit switch
inline constexpr int32_t SW_CK_TRAVL_LIM = 0x100000;     // CK TRAVL LIM (LATHE page: TRAVL LIMITS)
inline constexpr int32_t SW_D_FILTER_X8 = 0x400000;      // D FILTER X8
inline constexpr int32_t SW_D_FILTER_X4 = 0x800000;      // D FILTER X4
inline constexpr int32_t SW_TORQUE_ONLY = 0x1000000;     // TORQUE ONLY
inline constexpr int32_t SW_3_EREV_MREV = 0x2000000;     // 3 EREV/MREV
inline constexpr int32_t SW_2_EREV_MREV = 0x4000000;     // 2 EREV/MREV
inline constexpr int32_t SW_NON_MUX_PHAS = 0x8000000;    // NON MUX PHAS
inline constexpr int32_t SW_BRUSH_MOTOR = 0x10000000;    // BRUSH MOTOR
inline constexpr int32_t SW_LINEAR_DISPL = 0x20000000;   // MILL: LINEAR DISPL
inline constexpr int32_t SW_SCALE_X_LO = 0x40000000;     // SCALE/X LO
inline constexpr int32_t SW_SCALE_X_HI = int32_t(0x80000000u);  // SCALE/X HI

// --- second switch word (kind 28, SPARE 2) ---
inline constexpr int32_t SW2_ZERO_AXIS_TC = 0x8;         // MILL: ZERO AXIS TC: the axis goes to its tool-change position in a change
inline constexpr int32_t SW2_2ND_HOME_BTN = 0x10;        // 2ND HOME BTN
inline constexpr int32_t SW2_NEG_COMP_DIR = 0x20;        // NEG COMP DIR
inline constexpr int32_t SW2_DELAY_AXIS_0 = 0x40;        // DELAY AXIS 0: the axis homes in the second group
inline constexpr int32_t SW2_MAX_TRAV_INP = 0x80;        // MAX TRAV INP
inline constexpr int32_t SW2_TEMP_SENSOR = 0x200;        // MILL: the axis has a ball-screw temperature sensor
inline constexpr int32_t SW2_AMP_DECODE = 0x800;         // AMP  DECODE

// --- COMMON SWITCH 1 (parameter 57) ---
inline constexpr int32_t CS1_REVERSE_CRANK_DIR = 0x1;            // REVERSE CRANK DIR (the jog handle counts the other way)
inline constexpr int32_t CS1_DISABLE_TOOL_CHANGER = 0x2;         // DISABLE TOOL CHANGR
inline constexpr int32_t CS1_DISABLE_GEAR_BOX = 0x4;             // DISABLE GEAR BOX
inline constexpr int32_t CS1_RIGID_TAPPING = 0x10;               // RIGID TAPPING (the spindle speed is read)
inline constexpr int32_t CS1_POWER_OFF_AT_ESTOP = 0x8;           // POWER OFF AT E-STOP
inline constexpr int32_t CS1_SAFETY_CIRCUIT = 0x100;             // SAFETY CIRCUIT
inline constexpr int32_t CS1_COOLANT_SPIGOT = 0x800;             // COOLANT SPIGOT
inline constexpr int32_t CS1_OVER_TEMP_IS_NC = 0x1000;           // OVER TEMP IS N/C
inline constexpr int32_t CS1_NONINV_SPINDLE_STOP = 0x4000;       // NONINV SPINDLE STOP
inline constexpr int32_t CS1_SPINDLE_LOAD_MONITOR = 0x8000;      // SPIND. LOAD MONITOR
inline constexpr int32_t CS1_SPINDLE_TEMP_MONITOR = 0x10000;     // SPIND. TEMP MONITOR
inline constexpr int32_t CS1_ENABLE_ROT_AND_SCALING = 0x20000;  // ENABLE ROT & SCALNG
inline constexpr int32_t CS1_DNC_FROM_MDI = 0x40000;             // ENABLE DNC
inline constexpr int32_t CS1_ENABLE_MACRO = 0x400000;            // ENABLE MACRO
inline constexpr int32_t CS1_INVERT_SKIP = 0x800000;             // INVERT SKIP
inline constexpr int32_t CS1_HANDLE_CURSOR = 0x1000000;          // HANDLE CURSOR
inline constexpr int32_t CS1_NEGATIVE_WORK_OFFSET = 0x2000000;  // NEGATIVE WRK OFFSET
inline constexpr int32_t CS1_INV_BUSS_PWR_FAULT = 0x20000000;    // INV BUSS PWR FAULT
inline constexpr int32_t CS1_DOOR_STOP_SPINDLE = int32_t(0x80000000u);  // DOOR STOP SPINDLE (bit 31)

// --- COMMON SWITCH 2 (parameter 209) ---
inline constexpr int32_t CS2_QV_SERIES_CNC = 0x1;                // QV SERIES CNC
inline constexpr int32_t CS2_RESET_STOPS_TL_CHGR = 0x2;          // RESET STOPS TL CHGR
inline constexpr int32_t CS2_ENABLE_CHIP_CONVEYOR = 0x8;         // ENABLE CHIP CONVEYR
inline constexpr int32_t CS2_FRONT_DOOR = 0x20;                 // FRONT DOOR
inline constexpr int32_t CS2_SPIGOT_REVERSED = 0x200;            // SPIGOT KEY INVERT
inline constexpr int32_t CS2_GREEN_BEACON = 0x8000;              // GREEN BEACON
inline constexpr int32_t CS2_RED_BEACON = 0x10000;               // RED BEACON
inline constexpr int32_t CS2_REMOTE_TOOL_RELEASE = 0x100000;     // REMOTE TOOL RELEASE
inline constexpr int32_t CS2_MCODE_RELAY_BOARD = 0x800000;       // MCODE RELAY BOARD
inline constexpr int32_t CS2_TSC_ENABLE = 0x1000000;           // TSC ENABLE
inline constexpr int32_t CS2_DISABLE_JOG_TEST = 0x8000000;       // DISABLE JOG TEST (the controller skips its jog test)
inline constexpr int32_t CS2_TYPE2_PALLET_READY = 0x20000000;    // PAL READY BUTTON
inline constexpr int32_t CS2_SPINDLE_NOWAIT = int32_t(0x80000000u);  // SPINDLE NOWAIT (the running check waits for the next move)
inline constexpr int32_t CS2_NO_ZERO_CLAMP = 0x10000000;     // NO ZERO CLAMP (parameter 209)

// --- COMMON SWITCH 3 (parameter 278) ---
inline constexpr int32_t CS3_INVERT_GEARBOX_SIGS = 0x1;          // INVERT GEARBOX SIGS
inline constexpr int32_t CS3_CHK_HIDDN_MACRO_VAR = 0x8;          // CHK HIDDN MACRO VAR
inline constexpr int32_t CS3_TSC_PURGE_ENABLE = 0x20;            // TSC PURGE ENABLE
inline constexpr int32_t CS3_SINGLE_CLAMP_SWITCH = 0x40;         // SINGLE CLAMP SWITCH
inline constexpr int32_t CS3_DISPLAY_ACTUAL_RPM = 0x10;          // DISPLAY ACTUAL RPM
inline constexpr int32_t CS3_DIGITAL_SPINDLE_DRIVE = 0x800;      // ZELK VECTOR DRIVE
inline constexpr int32_t CS3_CONCURRENT_SPINDLE = 0x200;        // CONCURRENT SPINDLE: S, M03 and M04 act with the block's move
inline constexpr int32_t CS3_CABINET_TEMPERATURE = 0x1000;       // the cabinet temperature is read and shown
inline constexpr int32_t CS3_SPIN_MOTOR_OTEMP_NC = 0x4000;       // SPIN MOTOR OTEMP NC (the spindle motor's overheat switch)
inline constexpr int32_t CS3_AIR_DRIVE_SHUTTLE = 0x8000;         // AIR DRIVE SHUTTLE
inline constexpr int32_t CS3_ZELK_REMOTE_JOG_HDL = 0x2000;      // ZELK REMOTE JOG HDL
inline constexpr int32_t CS3_GIMBAL_SPINDLE = 0x10000;           // GIMBAL SPINDLE
inline constexpr int32_t CS3_NO_MFIN_CHECK_AT_POWER_UP = 0x20000;  // NO MFIN CHK ON P-UP
inline constexpr int32_t CS3_DEL_Y_SWITCH_ENABLE = 0x40000;       // DEL:Y SWITCH ENABLE
inline constexpr int32_t CS3_DOOR_SAFETY_SW_INV = 0x20000000;    // DOOR SAFETY SW INV
inline constexpr int32_t CS3_SWAP_A_C = 0x40000000;              // SWAP A & C

// --- COMMON SWITCH 4 (parameter 315) ---
inline constexpr int32_t CS4_NO_X_MOVE_NEXT_TOOL = 0x4;          // NO X MOVE NEXT TOOL
inline constexpr int32_t CS4_EXTRA_LARGE_TOOLS = 0x8;            // EXTRA-LARGE TOOLS
inline constexpr int32_t CS4_HIGH_SPEED_MACHINING = 0x10;       // HIGH SPD MACHINING
inline constexpr int32_t CS4_RESET_STOPS_PAL_CHG = 0x80;         // RESET STOPS PAL CHG
inline constexpr int32_t CS4_PALLET_HARDCODE = 0x400;            // PALLET HARDCODE
inline constexpr int32_t CS4_MANUAL_JOG = 0x1000;                // MANUAL JOG
inline constexpr int32_t CS4_SAFETY_SWITCH = 0x2000;             // SAFETY SWITCH
inline constexpr int32_t CS4_FOURTH_AXIS = 0x4000;               // FOURTH AXIS
inline constexpr int32_t CS4_FIFTH_AXIS = 0x8000;                // FIFTH  AXIS
inline constexpr int32_t CS4_TOOL_CAGE_DOOR = 0x10000;           // TOOL CAGE DOOR
inline constexpr int32_t CS4_VIBRATION_SENSOR = 0x20000;         // VIBRATION SENSOR
inline constexpr int32_t CS4_G28_TOOL_CHANGE_HEIGHT = 0x40000;  // a return to zero lifts Z to its tool-change position first
inline constexpr int32_t CS4_MAP_4TH_AXIS = 0x100000;            // MAP 4TH AXIS
inline constexpr int32_t CS4_APC_SEAT_WATCH = 0x400000;          // the pallet seat switch (second-bank input 18) is watched during a pallet load
inline constexpr int32_t CS4_INV_PAL_DOOR_SWITCH = 0x200000;     // INV PAL DOOR SWITCH (input 24 read as it is)
inline constexpr int32_t CS4_HIGH_SPEED_RAPIDS = 0x800000;       // rapid moves become high-speed feed moves; the rapid keys also set the controller's step divider
inline constexpr int32_t CS4_DOOR_ZEROES_GAINS = 0x2000000;      // with SAFETY CIRCUIT an open door zeroes the integral gains
inline constexpr int32_t CS4_STATUS_RELAYS = 0x4000000;          // STATUS RELAYS
inline constexpr int32_t CS4_ADVANCED_TOOL_MGMT = 0x10000000;    // ADVANCED TOOL MGMT.
inline constexpr int32_t CS4_CONVERSATIONAL = int32_t(0x80000000u);  // the conversational programming system
inline constexpr int32_t CS4_M50_CLOSES_DOOR = 0x800;        // M50 CLOSES DOOR (parameter 315)

// --- COMMON SWITCH 5 (parameter 737) ---
inline constexpr int32_t CS5_LOCK_OUT_KBD_TL_CHG = 0x1;          // LOCK OUT KBD TL CHG
inline constexpr int32_t CS5_EXTENDED_MEMORY = 0x4;              // EXTENDED MEMORY
inline constexpr int32_t CS5_WORKLIGHT_VIA_GWELP = 0x80;         // WORKLIGHT VIA GWELP
inline constexpr int32_t CS5_INV_APC_HFRAME_DOWN = 0x8;      // INV APC HFRAME DOWN (parameter 737)
inline constexpr int32_t CS5_INV_APC_HFRAME_UP = 0x10;       // INV APC HFRAME UP
inline constexpr int32_t CS5_INV_APC_TBAR_CLMP = 0x20;       // INV APC TBAR CLMP
inline constexpr int32_t CS5_INV_APC_TBAR_UNCLMP = 0x40;     // INV APC TBAR UNCLMP

// --- bits the M codes read ---
inline constexpr int32_t CS1_M19_SPINDLE_ORIENT = 0x200000;      // M19 SPINDLE ORIENT. (M19 takes P and R)
inline constexpr int32_t CS3_NO_SHUTTLE_STEPS_1 = 0x1000000;     // the M39 turret rotation has no shuttle steps
inline constexpr int32_t CS3_NO_SHUTTLE_STEPS_2 = 0x2000000;
inline constexpr int32_t CS3_TL_CHGR_DOOR_SWITCH = 0x800000;    // TL CHGR DOOR SWITCH (input 22 on while the changer door is closed)
inline constexpr int32_t CS4_NO_AUTO_DOOR_AT_M30 = 0x80000;      // the automatic door does not open at M30
inline constexpr int32_t CS4_DOOR_INPUT_ON_BANK_2 = 0x200;       // the door also reads second-bank input 5

// --- spindle, coolant and supervision monitors ---
inline constexpr int32_t CS1_TRANS_OIL_LOW_PRESS = 0x4000000;    // TRANS OIL LOW PRESS
inline constexpr int32_t CS1_OILER_ON_OFF = 0x10000000;          // OILER ON/OFF
inline constexpr int32_t CS2_CNVR_DOOR_HOLD_OVRD = 0x20000;      // CNVR DOOR HOLD OVRD
inline constexpr int32_t CS2_DISABLE_COOLANT_IN = 0x40000;       // DISABLE COOLANT IN
inline constexpr int32_t CS3_SPINDLE_DRIVE_LOCK = 0x80;          // SPINDLE DRIVE LOCK
inline constexpr int32_t CS3_5_AXIS_TOFS_X = 0x100000;           // 5 AXIS TOFS -X
inline constexpr int32_t CS3_5_AXIS_TOFS_Y = 0x200000;           // 5 AXIS TOFS -Y
inline constexpr int32_t CS3_B_C_5_AXES = 0x400000;              // B+C 5 AXES
inline constexpr int32_t CS4_FAEMAT_SPINDLE = 0x20;              // FAEMAT SPINDLE
// --- bits the subprogram and macro calls and the program restart read ---
inline constexpr int32_t CS2_PRE_ORIENT_TAP = 0x2000;            // PRE-ORIENT TAP (G174/G184 orient the spindle first)
inline constexpr int32_t CS2_ALIAS_M_PROGRAM_RESTART = 0x4000000;  // ALIAS M PROGRSTART (M-code macros run in a restart scan)
inline constexpr int32_t CS4_ALIAS_M_GRAPHICS = 0x1;             // ALIS M GRPHC (M-code macros run on the GRAPHICS display)
// --- bits the disk transfers read ---
inline constexpr int32_t CS2_FLOPPY_ENABLE = 0x200000;           // FLOPPY ENABLE (disk transfers allowed)

// Manual machine operation.
inline constexpr int32_t CS2_NO_Z_HOME_IN_TL_CHG = 0x40;       // NO Z HOME IN TL CHG
inline constexpr int32_t CS2_TL_CHG_RECOV_KEYPAD = 0x400000;   // TL CHG RECOV KEYPAD: KPOFF is the recovery key
inline constexpr int32_t CS2_AUX_JOG_NACC = 0x2000000;         // AUX JOG NACC
// The rotary tables.
inline constexpr int32_t CS5_ROTARY_INDEX_BUTTON = 0x2;        // ROTARY INDEX BUTTON

// --- bits that mean the same in both configurations, not listed above ---
inline constexpr int32_t CS1_REV_SPINDLE_ENCODER = 0x20;         // REV SPINDLE ENCODER
inline constexpr int32_t CS1_EXACT_STOP_MODE_CHG = 0x80;         // EXACT STOP MODE CHG
inline constexpr int32_t CS1_SPIN_DRV_LIN_ACCEL = 0x200;         // SPIN DRV LIN ACCEL
inline constexpr int32_t CS1_ENABLE_BKGRND_EDIT = 0x80000;       // ENABLE BKGRND EDIT
inline constexpr int32_t CS1_ENABLE_GROUND_FAULT = 0x100000;     // ENABLE GROUND FAULT
inline constexpr int32_t CS1_QUICK_CODE = 0x8000000;             // QUICK CODE
inline constexpr int32_t CS1_SPINDLE_ENCODER_2 = 0x40000000;     // SPINDLE ENCODER #2
inline constexpr int32_t CS2_REVERSE_CONVEYOR = 0x1000;          // REVERSE CONVEYOR
inline constexpr int32_t CS3_DEL_Y_SWITCH_ON_FLY = 0x80000;      // DEL:Y SWITCH ON FLY
inline constexpr int32_t CS3_INV_SPIND_SPD_DECEL = int32_t(0x80000000u);  // INV SPIND SPD DECEL
inline constexpr int32_t CS4_RND5_KWZ_ALL = 0x20000000;          // RND5 KWZ ALL
inline constexpr int32_t CS4_RND5_KWZ_HANDWHEEL = 0x40000000;    // RND5 KWZ HANDWHEEL

// ===== LATHE meanings =====
// Positions the LATHE names apart from the MILL, each list under the MILL
// prefix with an L in front. Only LATHE code tests them.

// --- axis SWITCHES ---
inline constexpr int32_t LSW_DIAMETER_PRG = 0x80000;      // DIAMETER PRG: the axis is programmed and shown in diameter
inline constexpr int32_t LSW_NO_LIMSW_ALM = 0x200000;     // NO LIMSW ALM
inline constexpr int32_t LSW_ROTARY_AXIS = 0x20000000;    // ROTARY AXIS

// --- second switch word ---
inline constexpr int32_t LSW2_TH_SNSR_COMP = 0x8;         // TH SNSR COMP
inline constexpr int32_t LSW2_NO_ZERO_HOME = 0x100;       // NO ZERO/HOME: the zero return leaves the axis out

// --- COMMON SWITCH 2 ---
inline constexpr int32_t LCS2_LATHE_TC = 0x1;             // LATHE T.C.
inline constexpr int32_t LCS2_T_SUBROUTINE = 0x400;       // T SUBROUTINE
inline constexpr int32_t LCS2_M27_28_CONVEYOR = 0x2000;   // M27-28 CONVEYOR
inline constexpr int32_t LCS2_TC_FWD_CW = 0x80000;        // T.C. FWD CW
inline constexpr int32_t LCS2_HPC_ENABLE = 0x1000000;     // HPC ENABLE (high-pressure coolant)
inline constexpr int32_t LCS2_RAPID_EXSTOP = 0x8000000;   // RAPID EXSTOP
inline constexpr int32_t LCS2_HYDRAULICS = 0x20000000;    // HYDRAULICS
inline constexpr int32_t LCS2_STALL_DETECT = 0x40000000;  // STALL DETECT

// --- COMMON SWITCH 3 ---
inline constexpr int32_t LCS3_HYDRAULIC_TAILSTOCK = 0x40;    // HYDRAULIC TAILSTOCK
inline constexpr int32_t LCS3_CHUCK_OPEN_CSTART = 0x100;     // CHUCK OPEN CSTART
inline constexpr int32_t LCS3_TL_SET_PROBE = 0x400;          // TL SET PROBE
inline constexpr int32_t LCS3_SUBSP_TMP_NC = 0x8000;         // SUBSP TMP NC
inline constexpr int32_t LCS3_CHK_BARFEED_STATUS = 0x100000; // CHK BARFEED STATUS
inline constexpr int32_t LCS3_CHK_BF_SPIND_ILOCK = 0x200000; // CHK BF SPIND I-LOCK
inline constexpr int32_t LCS3_LIVE_TOOLING = 0x1000000;      // LIVE TOOLING
inline constexpr int32_t LCS3_SUBSPINDLE = 0x2000000;        // SUBSPINDLE
inline constexpr int32_t LCS3_C_AXIS_DRIVE = 0x4000000;      // C AXIS DRIVE
inline constexpr int32_t LCS3_TOLKA_ENABLE = 0x10000000;     // TOLKA ENABLE

// --- COMMON SWITCH 4 ---
inline constexpr int32_t LCS4_NO_SPIND_CAN_CYCLE = 0x2;        // NO SPIND CAN CYCLE
inline constexpr int32_t LCS4_DOOR_OPEN_SWITCH = 0x20;         // DOOR OPEN SWITCH (MILL: CS4_DOOR_INPUT_ON_BANK_2)
inline constexpr int32_t LCS4_SIMPLE_TAILSTOCK = 0x40;         // SIMPLE TAILSTOCK
inline constexpr int32_t LCS4_BRUSHLESS_BARFEEDER = 0x80;      // BRUSHLESS BARFEEDER
inline constexpr int32_t LCS4_AUTO_PARTS_LOADER = 0x200;       // AUTO PARTS LOADER
inline constexpr int32_t LCS4_ZERORET_ON_C_ENGAGE = 0x400;     // ZERORET ON C ENGAGE
inline constexpr int32_t LCS4_SETTING_92_ENABLE = 0x800;       // SETING 92 ENABLE
inline constexpr int32_t LCS4_SETTING_50_NAME = 0x2000;        // bit 13 (shown UNUSED): setting 50 takes message 163 as its name
inline constexpr int32_t LCS4_SS_REV_SPIND_ENCODER = 0x10000;  // SS REV SPIND ENCODR
inline constexpr int32_t LCS4_SS_VEC_DRIVE_ENCODER = 0x20000;  // SS VEC DRIVE ENCODR
inline constexpr int32_t LCS4_SS_VEC_DRIVE = 0x40000;          // SS VEC DRIVE
inline constexpr int32_t LCS4_SS_DEL_Y_SWITCH_ENABLE = 0x80000;   // SS D:Y SWITCH ENABL
inline constexpr int32_t LCS4_SS_DEL_Y_SWITCH_ON_FLY = 0x100000;  // SS DY SWITCH ON FLY
inline constexpr int32_t LCS4_SS_IN_SPD_DC = 0x200000;         // SS IN SPD DC
inline constexpr int32_t LCS4_SS_DISABLE_GEARBOX = 0x400000;   // SS DISABLE GEARBOX
inline constexpr int32_t LCS4_VERT_TURNING_CENTER = 0x800000;  // VERT TURNING CENTER
inline constexpr int32_t LCS4_SS_INVERT_GEARBOX = 0x1000000;   // SS INVERT GEARBOX
inline constexpr int32_t LCS4_POWER_DISCONN_RELAY = 0x2000000;  // POWER DISCONN RELAY
inline constexpr int32_t LCS4_SS_NONINV_SPD_STOP = 0x8000000;  // SS NONINV SPD STOP
