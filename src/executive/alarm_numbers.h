// Alarm numbers: the one list of the alarms the code posts, compares or
// shows by number, each with its title from the operator texts. Every area
// takes its alarm numbers from here (post_alarm(ALARM_LOW_AIR_PRESSURE)),
// so one alarm has one name. Also the history record kinds, which share the
// alarm number space (900 and above) but are only written to the history.
#pragma once
#include <cstdint>

// --- 100 .. 199 ---
inline constexpr int16_t ALARM_NO_ALARM = 100;                  // NO ALARM (shown without a number)
inline constexpr int16_t ALARM_SERVOS_OFF = 102;                // SERVOS OFF
inline constexpr int16_t ALARM_EMERGENCY_OFF = 107;             // EMERGENCY OFF
inline constexpr int16_t ALARM_NO_INTERRUPT = 112;              // NO INTERRUPT
inline constexpr int16_t ALARM_LOW_AIR_PRESSURE = 120;          // LOW AIR PRESSURE
inline constexpr int16_t ALARM_REGEN_OVERHEAT = 122;            // REGEN OVERHEAT
inline constexpr int16_t ALARM_SPINDLE_DRIVE_FAULT = 123;       // SPINDLE DRIVE FAULT
inline constexpr int16_t ALARM_LOW_BATTERY = 124;               // LOW BATTERY
inline constexpr int16_t ALARM_GEAR_FAULT = 126;                // GEAR FAULT
inline constexpr int16_t ALARM_NO_TURRET_MARK = 127; // NO TURRET MARK
inline constexpr int16_t ALARM_SUPER_TRAVEL_MULTIPLE_AXES = 128; // SUPER TRAVEL ENABLED ON MULTIPLE AXES
inline constexpr int16_t ALARM_M_FIN_FAULT = 129;               // M FIN FAULT
inline constexpr int16_t ALARM_POWER_DOWN_FAILURE = 132;        // POWER DOWN FAILURE
inline constexpr int16_t ALARM_X_LIMIT_SWITCH = 145;            // X LIMIT SWITCH
inline constexpr int16_t ALARM_Y_LIMIT_SWITCH = 146;            // Y LIMIT SWITCH
inline constexpr int16_t ALARM_Z_LIMIT_SWITCH = 147;            // Z LIMIT SWITCH
inline constexpr int16_t ALARM_A_LIMIT_SWITCH = 148;            // A LIMIT SWITCH
inline constexpr int16_t ALARM_SPINDLE_TURNING = 149;           // SPINDLE TURNING
inline constexpr int16_t ALARM_Z_AND_TOOL_INTERLOCKED = 150; // Z AND TOOL INTERLOCKED
inline constexpr int16_t ALARM_KEYBOARD_FAILURE = 159;          // KEYBOARD FAILURE
inline constexpr int16_t ALARM_LOW_VOLTAGE = 160;               // LOW VOLTAGE
inline constexpr int16_t ALARM_SPINDLE_DIRECTION_FAULT = 169;   // SPINDLE DIRECTION FAULT (LATHE: the rigid tap)
inline constexpr int16_t ALARM_AXIS_NEEDS_SECOND_BOARD = 170;   // ENABLED AXIS NEEDS TELDO2
inline constexpr int16_t ALARM_SPINDLE_ENCODER_Z_CH_MISSING = 173;  // SPINDLE ENCODER Z CH MISSING
inline constexpr int16_t ALARM_TOOL_LOAD_EXCEEDED = 174;        // TOOL LOAD EXCEEDED
inline constexpr int16_t ALARM_OVERHEAT_SHUTDOWN = 176;         // OVERHEAT SHUTDOWN
inline constexpr int16_t ALARM_PALLET_NOT_CLAMPED = 180;        // PALLET NOT CLAMPED
inline constexpr int16_t ALARM_B_LIMIT_SWITCH = 191;            // B LIMIT SWITCH
inline constexpr int16_t ALARM_MISC_SOFTWARE_ERROR = 197;       // MISC. SOFTWARE ERROR

// --- 200 .. 299 ---
inline constexpr int16_t ALARM_PARAMETER_CRC = 201;             // PARAMETER CRC ERROR
inline constexpr int16_t ALARM_SETTING_CRC = 202;               // SETTING CRC ERROR
inline constexpr int16_t ALARM_LEAD_SCREW_CRC = 203;            // LEAD SCREW CRC ERROR
inline constexpr int16_t ALARM_OFFSET_CRC = 204;                // OFFSET CRC ERROR
inline constexpr int16_t ALARM_PROGRAMS_CRC = 205;              // PROGRAMS CRC ERROR
inline constexpr int16_t ALARM_INTERNAL_PROG_ERROR = 206;       // INTERNAL PROG ERROR
inline constexpr int16_t ALARM_ODD_PROG_BLOCK = 211;            // ODD PROG BLOCK
inline constexpr int16_t ALARM_PROGRAM_COUNT_CHANGED = 214;     // NO. OF PROGRAMS CHANGED
inline constexpr int16_t ALARM_FREE_MEMORY_PTR_CHANGED = 215;   // FREE MEMORY PTR CHANGED
inline constexpr int16_t ALARM_UNKNOWN_RUN_CODE = 245;          // UNKNOWN CODE (a device block's run-time code)
inline constexpr int16_t ALARM_STRING_TOO_LONG = 246;           // STRING TOO LONG
inline constexpr int16_t ALARM_QUEUE_ADVANCE_ERROR = 207;       // QUEUE ADVANCE ERROR
inline constexpr int16_t ALARM_PROG_DATA_BEGINS_ODD = 249;      // PROG DATA BEGINS ODD
inline constexpr int16_t ALARM_PROG_DATA_ERROR = 250;           // PROG DATA ERROR (a block out of place)
inline constexpr int16_t ALARM_PROG_DATA_STRUCT_ERROR = 251;    // PROG DATA STRUCT ERROR
inline constexpr int16_t ALARM_ELECTRONICS_OVERHEAT = 253;      // ELECTRONICS OVERHEAT
inline constexpr int16_t ALARM_SPINDLE_MOTOR_OVERHEAT = 254;    // SPINDLE MOTOR OVERHEAT
inline constexpr int16_t ALARM_NO_TOOL_IN_SPINDLE = 255;        // NO TOOL IN SPINDLE
inline constexpr int16_t ALARM_CURRENT_TOOL_UNKNOWN = 256;      // CURRENT TOOL UNKNOWN
inline constexpr int16_t ALARM_PROG_DATA_LOST = 257;            // PROG DATA ERROR (the edit position or the store's end lost)
inline constexpr int16_t ALARM_LANGUAGE_VERSION = 259;          // LANGUAGE VERSION
inline constexpr int16_t ALARM_LANGUAGE_CRC = 260;              // LANGUAGE CRC
inline constexpr int16_t ALARM_ROTARY_CRC = 261;                // ROTARY CRC ERROR
inline constexpr int16_t ALARM_CORNER_ANGLE_TOO_SMALL = 295;    // MOVE ANGLE TOO SMALL IN G01 CORNER ROUNDING
inline constexpr int16_t ALARM_C_LIMIT_SWITCH = 274;            // C LIMIT SWITCH

// --- 300 .. 499 ---
inline constexpr int16_t ALARM_INVALID_R_IN_ARC = 302;          // INVALID R IN G02 OR G03
inline constexpr int16_t ALARM_INVALID_XYZ_IN_ARC = 303;        // INVALID X,Y OR Z IN G02 OR G03
inline constexpr int16_t ALARM_INVALID_IJK_IN_ARC = 304;        // INVALID I,J OR K IN G02 OR G03
inline constexpr int16_t ALARM_EXCEEDED_MAX_FEEDRATE = 309;     // EXCEEDED MAX FEEDRATE
inline constexpr int16_t ALARM_INVALID_G_CODE = 310;            // INVALID G CODE
inline constexpr int16_t ALARM_UNKNOWN_CODE = 311;              // UNKNOWN CODE
inline constexpr int16_t ALARM_PROGRAM_END = 312;               // PROGRAM END
inline constexpr int16_t ALARM_X_OVER_TRAVEL_RANGE = 316;       // X OVER TRAVEL RANGE
inline constexpr int16_t ALARM_Y_OVER_TRAVEL_RANGE = 317;       // Y OVER TRAVEL RANGE
inline constexpr int16_t ALARM_Z_OVER_TRAVEL_RANGE = 318;       // Z OVER TRAVEL RANGE
inline constexpr int16_t ALARM_A_OVER_TRAVEL_RANGE = 319;       // A OVER TRAVEL RANGE
inline constexpr int16_t ALARM_NO_FEED_RATE = 320;              // NO FEED RATE
inline constexpr int16_t ALARM_AUTO_OFF = 321;                  // AUTO OFF ALARM
inline constexpr int16_t ALARM_WQF_CRC = 323;                   // WQF CRC ERROR
inline constexpr int16_t ALARM_DELAY_TIME_RANGE_ERROR = 324;    // DELAY TIME RANGE ERROR
inline constexpr int16_t ALARM_RANGE_ERROR = 331;               // RANGE ERROR
inline constexpr int16_t ALARM_H_AND_T_NOT_MATCHED = 332;       // H AND T NOT MATCHED
inline constexpr int16_t ALARM_X_AXIS_DISABLED = 333;           // X AXIS DISABLED
inline constexpr int16_t ALARM_Y_AXIS_DISABLED = 334;           // Y AXIS DISABLED
inline constexpr int16_t ALARM_Z_AXIS_DISABLED = 335;           // Z AXIS DISABLED
inline constexpr int16_t ALARM_A_AXIS_DISABLED = 336;           // A AXIS DISABLED
inline constexpr int16_t ALARM_MULTIPLE_CODES = 339;            // MULTIPLE CODES
inline constexpr int16_t ALARM_DISPLAY_QUEUE_RECORD_FULL = 343; // DISPLAY QUEUE RECORD FULL
inline constexpr int16_t ALARM_CUTTER_COMP_WITH_G18_G19 = 344;  // CUTTER COMPENSATION WITH G18 & G19
inline constexpr int16_t ALARM_MOTION_IN_G93 = 348;             // MOTION NOT ALLOWED IN G93 MODE
inline constexpr int16_t ALARM_AUX_AXIS_DISCONNECTED = 354;     // AUX AXIS DISCONNECTED
inline constexpr int16_t ALARM_MULTIPLE_AUX_AXIS = 358;         // MULTIPLE AUX AXIS
inline constexpr int16_t ALARM_TOOL_CHANGE_IN_CANNED_CYCLE = 372;  // TOOL CHANGE IN CANNED CYCLE
inline constexpr int16_t ALARM_INCH_NOT_SELECTED = 383;         // INCH IS NOT SELECTED
inline constexpr int16_t ALARM_METRIC_NOT_SELECTED = 384;       // METRIC IS NOT SELECTED
inline constexpr int16_t ALARM_INVALID_ADDRESS_FORMAT = 386;    // INVALID ADDRESS FORMAT
inline constexpr int16_t ALARM_PLANE_CHANGE_IN_G68 = 389;       // G17,G18,G19 ILLEGAL IN G68
inline constexpr int16_t ALARM_B_AXIS_DISABLED = 392;           // B AXIS DISABLED
inline constexpr int16_t ALARM_B_OVER_TRAVEL_RANGE = 394;       // B OVER TRAVEL RANGE
inline constexpr int16_t ALARM_NO_G107_ROTARY_AXIS = 395;       // NO G107 ROTARY AXIS SPECIFIED
inline constexpr int16_t ALARM_INVALID_G107_ROTARY_AXIS = 396;  // INVALID G107 ROTARY AXIS SPECIFIED
inline constexpr int16_t ALARM_AUX_AXIS_IN_G93 = 397;           // AUX AXIS IN G93 BLOCK
inline constexpr int16_t ALARM_AUX_AXIS_SERVO_OFF = 398;        // AUX AXIS SERVO OFF
inline constexpr int16_t ALARM_TOO_MANY_PROGS = 403;            // TOO MANY PROGS
inline constexpr int16_t ALARM_RS232_UNEXPECTED_END = 412;      // RS-232 UNEXPECTED END OF INPUT
inline constexpr int16_t ALARM_RS232_BUFFER_OVERFLOW = 414;     // RS-232 BUFFER OVERFLOW
inline constexpr int16_t ALARM_RS232_OVERRUN = 415;             // RS-232 OVERRUN
inline constexpr int16_t ALARM_RS232_PARITY_ERROR = 416;        // RS-232 PARITY ERROR
inline constexpr int16_t ALARM_RS232_FRAMING_ERROR = 417;       // RS-232 FRAMING ERROR
inline constexpr int16_t ALARM_RS232_BREAK = 418;               // RS-232 BREAK
inline constexpr int16_t ALARM_FILE_MARKER_MISSING = 430;       // FILE BEGINNING/END MARKER MISSING
inline constexpr int16_t ALARM_FILE_NO_PROG_NAME = 431;         // FILE NO PROG NAME
inline constexpr int16_t ALARM_FILE_ILLEGAL_PROG_NAME = 432;    // FILE ILLEGAL PROG NAME
inline constexpr int16_t ALARM_DISK_ABORT = 435;                // DISK ABORT
inline constexpr int16_t ALARM_DISK_FILE_NOT_FOUND = 436;       // DISK FILE NOT FOUND
inline constexpr int16_t ALARM_AUX_AXIS_ENABLED = 457;          // AUX AXIS IS ENABLED
inline constexpr int16_t ALARM_LINEAR_SCALES_WITHOUT_BOARD = 458;  // LINEAR SCALES ENABLED WITHOUT FOLVA
inline constexpr int16_t ALARM_WIDE_TEXT_PROGRAM_NAME = 465;   // 16-BIT TEXT NAME (a program name given as 16-bit text)
inline constexpr int16_t ALARM_ARC_WITH_UNEQUAL_SCALES = 467;   // G02 or G03 with unequal scales
inline constexpr int16_t ALARM_WQF_FAULT = 472;                 // WQF FAULT (a tool group that does not exist)
inline constexpr int16_t ALARM_ARC_NOT_ALLOWED_WITH_G143 = 474;  // G02 OR G03 NOT ALLOWED WITH G143
inline constexpr int16_t ALARM_RTC_NOT_FOUND = 475;             // RTC NOT FOUND
inline constexpr int16_t ALARM_EXTERNAL_MEMORY_BUS_ERROR = 476; // EXTERNAL MEMORY BUS ERROR
inline constexpr int16_t ALARM_USB_TIMEOUT = 486;               // USB TIMEOUT OCCURRED
inline constexpr int16_t ALARM_USB_UNMOUNTED = 487;             // USB DEVICE INAPPROPRIATELY UNMOUNTED
inline constexpr int16_t ALARM_INTERNAL_CPU_BUS_ERROR = 488;    // INTERNAL CPU BUS ERROR

// --- 500 .. 999 ---
inline constexpr int16_t ALARM_ILLEGAL_MACRO_VARIABLE = 503;    // ILLEGAL MACRO VARIABLE REFERENCE
inline constexpr int16_t ALARM_ILLEGAL_OPERATOR = 510;          // ILLEGAL OPERATOR OR FUNCTION USE
inline constexpr int16_t ALARM_ILLEGAL_MACRO_ADDRESS = 514;     // ILLEGAL MACRO ADDRESS REFERENCE
inline constexpr int16_t ALARM_TOO_MANY_CONDITIONALS = 515;     // TOO MANY CONDITIONALS IN A BLOCK
inline constexpr int16_t ALARM_CONDITIONAL_WITHOUT_THEN = 516;  // ILLEGAL CONDITIONAL OR NO THEN
inline constexpr int16_t ALARM_ILLEGAL_MACRO_EXPRESSION = 518;  // ILLEGAL MACRO EXPRESSION REFERENCE
inline constexpr int16_t ALARM_CONDITIONAL_REQUIRED = 523;      // CONDITIONAL REQUIRED PRIOR TO THEN
inline constexpr int16_t ALARM_END_WITH_NO_DO = 524;            // END FOUND WITH NO MATCHING DO
inline constexpr int16_t ALARM_COMMAND_ON_DO_END_LINE = 526;    // COMMAND FOUND ON DO/END LINE
inline constexpr int16_t ALARM_NOT_EXPECTED_OR_THEN_REQUIRED = 527;  // NOT EXPECTED OR THEN REQUIRED
inline constexpr int16_t ALARM_PARAMETER_PRECEDES_G65 = 528;    // PARAMETER PRECEDES G65
inline constexpr int16_t ALARM_ILLEGAL_G65_PARAMETER = 529;     // ILLEGAL G65 PARAMETER
inline constexpr int16_t ALARM_TOO_MANY_IJK_IN_G65 = 530;       // TOO MANY I,J, or K'S IN G65
inline constexpr int16_t ALARM_MACRO_NESTING_TOO_DEEP = 531;    // MACRO NESTING TOO DEEP
inline constexpr int16_t ALARM_MACRO_VARIABLE_UNDEFINED = 533;  // MACRO VARIABLE UNDEFINED
inline constexpr int16_t ALARM_DO_OR_END_IN_USE = 534;          // DO OR END ALREADY IN USE
inline constexpr int16_t ALARM_ILLEGAL_DPRNT = 535;             // ILLEGAL DPRNT STATEMENT
inline constexpr int16_t ALARM_RS232_ABORT_ON_DPRNT = 537;      // RS-232 ABORT ON DPRNT
inline constexpr int16_t ALARM_MATCHING_END_NOT_FOUND = 538;   // MATCHING END NOT FOUND
inline constexpr int16_t ALARM_ILLEGAL_GOTO = 539;              // ILLEGAL GOTO
// Macro expressions and macro variables.
inline constexpr int16_t ALARM_PROG_INTEGRITY_ERROR = 212;      // PROG INTEGRITY ERROR
inline constexpr int16_t ALARM_TOO_MANY_ASSIGNMENTS = 501;      // TOO MANY ASSIGNMENTS IN ONE BLOCK
inline constexpr int16_t ALARM_NOT_FIRST_TERM = 502;            // [ OR = NOT FIRST TERM IN EXPRESSN
inline constexpr int16_t ALARM_UNBALANCED_BRACKETS = 504;       // UNBALANCED BRACKETS IN EXPRESSION
inline constexpr int16_t ALARM_VALUE_STACK_ERROR = 505;         // VALUE STACK ERROR
inline constexpr int16_t ALARM_OPERAND_STACK_ERROR = 506;       // OPERAND STACK ERROR
inline constexpr int16_t ALARM_DIVISION_BY_ZERO = 508;          // DIVISION BY ZERO
inline constexpr int16_t ALARM_TERM_EXPECTED = 519;             // TERM EXPECTED
inline constexpr int16_t ALARM_OPERATOR_EXPECTED = 520;         // OPERATOR EXPECTED
inline constexpr int16_t ALARM_ILLEGAL_FUNCTIONAL_PARAMETER = 521;  // ILLEGAL FUNCTIONAL PARAMETER
inline constexpr int16_t ALARM_ILLEGAL_ASSIGNMENT = 522;        // ILLEGAL ASSIGNMENT VAR OR VALUE
inline constexpr int16_t ALARM_MACRO = 541;                     // MACRO ALARM (its description completes a macro alarm's text)
inline constexpr int16_t ALARM_U_OVER_TRAVEL_RANGE = 600;       // U OVER TRAVEL RANGE
inline constexpr int16_t ALARM_V_OVER_TRAVEL_RANGE = 601;       // V OVER TRAVEL RANGE
inline constexpr int16_t ALARM_W_OVER_TRAVEL_RANGE = 602;       // W OVER TRAVEL RANGE
inline constexpr int16_t ALARM_U_LIMIT_SWITCH = 603;            // U LIMIT SWITCH
inline constexpr int16_t ALARM_V_LIMIT_SWITCH = 604;            // V LIMIT SWITCH
inline constexpr int16_t ALARM_W_LIMIT_SWITCH = 605;            // W LIMIT SWITCH
inline constexpr int16_t ALARM_COMMAND_IN_CUTTER_COMP = 613;    // COMMAND NOT ALLOWED IN CUTTER COMPENSATION
inline constexpr int16_t ALARM_C_AXIS_DISABLED = 620;           // C AXIS DISABLED
inline constexpr int16_t ALARM_C_OVER_TRAVEL_RANGE = 621;       // C OVER TRAVEL RANGE
inline constexpr int16_t ALARM_U_AXIS_DISABLED = 664;           // U AXIS DISABLED
inline constexpr int16_t ALARM_V_AXIS_DISABLED = 665;           // V AXIS DISABLED
inline constexpr int16_t ALARM_W_AXIS_DISABLED = 666;           // W AXIS DISABLED
inline constexpr int16_t ALARM_TT_OVER_TRAVEL_RANGE = 670;      // TT or B OVER TRAVEL RANGE
inline constexpr int16_t ALARM_TT_LIMIT_SWITCH = 671;           // TT or B LIMIT SWITCH
inline constexpr int16_t ALARM_TT_AXIS_DISABLED = 683;          // TT or B AXIS DISABLED
inline constexpr int16_t ALARM_NO_LANGUAGE_FONT = 807;          // No supporting font found for language selected
inline constexpr int16_t ALARM_ILLEGAL_G1_FOR_INDEXER = 927;    // ILLEGAL G1 CODE FOR ROTARY INDEXER
inline constexpr int16_t ALARM_TOOL_SHUTTLE_NOT_AT_HOME = 928; // TOOL SHUTTLE NOT AT HOME
inline constexpr int16_t ALARM_INPUT_LINE_POWER_FAULT = 937;    // INPUT LINE POWER FAULT
inline constexpr int16_t ALARM_LANGUAGES_LOADED = 938;          // LANGUAGES LOADED (history entry of a language load)
inline constexpr int16_t ALARM_SIDE_MOUNT_CAROUSEL_ERROR = 940; // SIDE MOUNT CAROUSEL ERROR
inline constexpr int16_t ALARM_POCKET_TOOL_TABLE_ERROR = 941;   // POCKET-TOOL TABLE ERROR
inline constexpr int16_t ALARM_NON_INDEXER_POSITION = 959;      // NON-INDEXER POSITION
inline constexpr int16_t ALARM_DOOR_HOLD_OVERRIDE_ON = 968;           // DOOR HOLD OVERRIDE TURNED ON
inline constexpr int16_t ALARM_NO_INDEXERS_WITH_LINEAR_RAPIDS = 969;  // NO ROTARY INDEXERS WITH LINEAR RAPIDS
inline constexpr int16_t ALARM_NO_AXIS_IN_FEED_CODE = 970;      // NO AXIS COMMANDED IN FEED CODE
inline constexpr int16_t ALARM_FAILED_TO_LOAD = 971;            // FAILED TO LOAD (no network settings block; a file request refused)
inline constexpr int16_t ALARM_FIXTURE_CLAMP_FAILURE = 973;     // FIXTURE CLAMP FAILURE
inline constexpr int16_t ALARM_ZERO_ANGLE_MOVE = 982;           // ZERO ANGLE MOVE
inline constexpr int16_t ALARM_SCREEN_SAVE_FAULT = 987;         // SCREEN SAVE AREA FAULT
inline constexpr int16_t ALARM_SCREEN_RESTORE_FAULT = 988;      // SCREEN RESTORE AREA FAULT
inline constexpr int16_t ALARM_TOO_MANY_FILES = 997;            // TOO MANY FILES HAVE BEEN OPENED ON THE CURRENT DEVICE
inline constexpr int16_t ALARM_FILE_NOT_OPENED = 998;           // A FILE COULD NOT BE OPENED

// --- M codes and run-time words of a program ---
inline constexpr int16_t ALARM_TOOL_UNCLAMPED = 130;            // TOOL UNCLAMPED (LATHE: CHUCK UNCLAMPED)
inline constexpr int16_t ALARM_TOOL_NOT_CLAMPED = 131; // TOOL NOT CLAMPED
inline constexpr int16_t ALARM_MACRO_NOT_COMPLETED = 181;       // LATHE: MACRO NOT COMPLETED - SPINDLE DISABLED
inline constexpr int16_t ALARM_DOOR_OPEN = 230;                 // LATHE: DOOR OPEN (a speed asked for with the door open)
inline constexpr int16_t ALARM_TOOL_TURRET_ROTATE_FAULT = 964;   // LATHE: TOOL TURRET ROTATE FAULT (motor turrets)
inline constexpr int16_t ALARM_TURRET_CLAMP_UNCLAMP_FAULT = 965; // LATHE: TURRET CLAMP/UNCLAMP FAULT (motor turrets)
// LATHE bar feeders.
inline constexpr int16_t ALARM_SERVO_BAR_EOB_UNKNOWN = 423;      // LATHE: SERVO BAR EOB SWITCH POSITION UNKNOWN
inline constexpr int16_t ALARM_SERVO_BAR_LENGTH_UNKNOWN = 425;   // LATHE: SERVO BAR LENGTH UNKNOWN
inline constexpr int16_t ALARM_SERVO_BAR_ILLEGAL_CODE = 426;     // LATHE: SERVO BAR ILLEGAL CODE
inline constexpr int16_t ALARM_SERVO_BAR_LOAD_SWITCH = 428;      // LATHE: SERVO BAR LOAD SWITCH FAULT
inline constexpr int16_t ALARM_SERVO_BAR_MAX_BARS = 441;         // LATHE: Max. Bars Done (a job stop)
inline constexpr int16_t ALARM_SERVO_BAR_MAX_LENGTH = 442;       // LATHE: Max Length Done (a job stop)
inline constexpr int16_t ALARM_SERVO_BAR_ALREADY_NESTED = 443;   // LATHE: SERVO BAR ALREADY NESTED
inline constexpr int16_t ALARM_SERVO_BAR_SEQUENCE = 445;         // LATHE: SERVO BAR SEQUENCE FAULT
inline constexpr int16_t ALARM_SERVO_BAR_TOO_LONG = 446;         // LATHE: SERVO BAR BAR TOO LONG
inline constexpr int16_t ALARM_SERVO_BAR_EOB_SWITCH_ON = 447;    // LATHE: SERVO BAR EOB SWITCH ON
inline constexpr int16_t ALARM_SERVO_BAR_OUT_OF_BARS = 448;      // LATHE: SERVO BAR OUT OF BARS
inline constexpr int16_t ALARM_BAR_FEEDER_FAULT = 450;           // LATHE: BAR FEEDER FAULT
inline constexpr int16_t ALARM_BAR_FEEDER_SPINDLE_INTERLOCK = 451;  // LATHE: BAR FEEDER SPINDLE INTERLOCK
inline constexpr int16_t ALARM_SERVO_BAR_GEARMOTOR_TIMEOUT = 452;   // LATHE: SERVO BAR GEARMOTOR TIMEOUT
inline constexpr int16_t LALARM_BAR_740_ZERO_VALUE = 932;         // LATHE: BAR 740- ZERO VALUE
inline constexpr int16_t ALARM_BAR_MAX_PARTS = 933;              // LATHE: Max. Parts Done (a job stop)
inline constexpr int16_t ALARM_BAR_END_OF_BAR = 934;             // LATHE: End Of Bar (a job stop)
inline constexpr int16_t ALARM_BAR_740_FAULT = 935;              // LATHE: BAR 740 FAULT
inline constexpr int16_t ALARM_ILLEGAL_ASSIGNMENT_USE = 512;     // LATHE: ILLEGAL ASSIGNMENT USE (#3110-#3112 of the servo bar feeder from a program)
inline constexpr int16_t ALARM_LOADER_DOOR_SWITCH = 1127;       // LATHE: the loader door block with input 9 on (a macro-range alarm)
inline constexpr int16_t ALARM_NO_END_MOVE_FOR_CORNER = 294;    // NO END MOVE FOR G01 CHAMFER CORNER ROUNDING
inline constexpr int16_t ALARM_NO_P_CODE = 313;                 // NO P CODE IN M98, M97, M96, G47 OR G65
inline constexpr int16_t ALARM_INVALID_P_CODE_IN_CALL = 315;    // INVALID P CODE IN M97,M98,G47,M99
inline constexpr int16_t ALARM_NO_LOOP_FOR_M_CODE = 327;        // NO LOOP FOR M CODE EXCEPT M97,98
inline constexpr int16_t ALARM_INVALID_TOOL_NUMBER = 328;       // INVALID TOOL NUMBER
inline constexpr int16_t ALARM_UNDEFINED_M_CODE = 329;          // UNDEFINED M CODE
inline constexpr int16_t ALARM_M_CODE_DISABLED = 346;           // M CODE DISABLED
inline constexpr int16_t ALARM_STOP_IN_CUTTER_COMP = 349;       // PROG STOP WITHOUT CANCELING CUTTER COMPENSATION
inline constexpr int16_t ALARM_COMP_LOOK_AHEAD = 350;           // CUTTER COMPENSATION LOOK AHEAD ERROR
inline constexpr int16_t ALARM_INVALID_P_CODE = 351;            // INVALID P CODE
inline constexpr int16_t ALARM_AUX_AXIS_DISABLED = 357;         // AUX AXIS DISABLED
inline constexpr int16_t ALARM_COOLANT_LOCKED_OFF = 363;        // COOLANT LOCKED OFF
inline constexpr int16_t ALARM_NO_CIRC_INTERP_AUX_AXIS = 364;   // NO CIRC INTERP AUX AXIS
inline constexpr int16_t ALARM_P_DEFINITION_ERROR = 365;        // P DEFINITION ERROR
inline constexpr int16_t ALARM_INVALID_IJK_OR_Q = 371;          // INVALID I,J,K OR Q
inline constexpr int16_t ALARM_INVALID_CODE_IN_DNC = 373;       // INVALID CODE IN DNC
inline constexpr int16_t ALARM_SKIP_SIGNAL_FOUND = 378;         // SKIP SIGNAL FOUND
inline constexpr int16_t ALARM_SKIP_SIGNAL_NOT_FOUND = 379;     // SKIP SIGNAL NOT FOUND
inline constexpr int16_t ALARM_COMP_WITH_G103 = 387;            // CUTTER COMPENSATION NOT ALLOWED WITH G103
inline constexpr int16_t ALARM_FEATURE_DISABLED = 391;          // FEATURE DISABLED
inline constexpr int16_t ALARM_OUT_OF_TOOLS = 471;              // OUT OF TOOLS
inline constexpr int16_t ALARM_INVALID_Q_CODE = 608;            // INVALID Q CODE
inline constexpr int16_t ALARM_APC_PALLET_NOT_CLAMPED = 631;    // PALLET NOT CLAMPED
inline constexpr int16_t ALARM_APC_PAL_NUM_CONFLICT = 635;      // APC-PAL NUM CONFLICT REC & CH
inline constexpr int16_t ALARM_ATC_AXIS_VISIBLE = 904;          // ATC AXIS VISIBLE
inline constexpr int16_t ALARM_APC_NO_P_CODE = 905;             // NO P CODE IN M14, M15, M36
inline constexpr int16_t ALARM_APC_INVALID_P_CODE = 906;        // INVALID P CODE IN M14, M15, M36 OR M50
inline constexpr int16_t ALARM_APC_PROGRAM_NOT_LISTED = 909;    // APC-PROGRAM NOT LISTED
inline constexpr int16_t ALARM_APC_PROGRAM_CONFLICT = 910;      // APC-PROGRAM CONFLICT
inline constexpr int16_t ALARM_APC_NO_P_OR_Q_FOR_M49 = 913;     // APC-NO P CODE OR Q CODE FOR M49
inline constexpr int16_t ALARM_APC_INVALID_P = 914;             // APC-INVALID P CODE
inline constexpr int16_t ALARM_APC_ILLEGAL_NESTING = 915;       // APC-ILLEGAL NESTING G188 or M48
inline constexpr int16_t ALARM_INDEXER_OUT_OF_POSITION = 944;   // INDEXER OUT OF POSITION
inline constexpr int16_t ALARM_APC_INCOMPLETE_CHANGE = 954;     // APC-INCOMPLETE PALLET CHANGE
inline constexpr int16_t ALARM_APC_PIN_CLEAR_HOME_FAULT = 629;  // APC-PIN CLEAR/HOME SWITCH FAULT
inline constexpr int16_t ALARM_APC_DOOR_SWITCH_FAULT = 630;     // APC-DOOR SW FAULT-SWITCH NOT EQUAL TO SOLENOID
inline constexpr int16_t ALARM_APC_UNCLAMP_ERROR = 632;         // APC-UNCLAMP ERROR
inline constexpr int16_t ALARM_APC_CLAMP_ERROR = 633;           // APC-CLAMP ERROR
inline constexpr int16_t ALARM_APC_MISLOCATED_PALLET = 634;     // APC-MISLOCATED PALLET
inline constexpr int16_t ALARM_APC_UNLOAD_MISSED_PAL_1 = 636;   // APC UNLOAD-SWITCH MISSED PAL 1
inline constexpr int16_t ALARM_APC_UNLOAD_MISSED_PAL_2 = 637;   // APC UNLOAD-SWITCH MISSED PAL 2
inline constexpr int16_t ALARM_APC_DOOR_NOT_OPEN = 638;         // APC-DOOR NOT OPEN
inline constexpr int16_t ALARM_APC_DOOR_NOT_CLOSED = 639;       // APC-DOOR NOT CLOSED
inline constexpr int16_t ALARM_APC_UNKNOWN_CHAIN_LOCATION = 641;  // APC-UNKNOWN CHAIN LOCATION
inline constexpr int16_t ALARM_APC_PIN_CLEAR_FAULT = 642;       // APC-PIN CLEAR SWITCH FAULT
inline constexpr int16_t ALARM_APC_UNLOAD_MISSED_PAL_3 = 907;   // APC UNLOAD-SWITCH MISSED PAL 3
inline constexpr int16_t ALARM_APC_UNLOAD_MISSED_PAL_4 = 908;   // APC UNLOAD-SWITCH MISSED PAL 4
inline constexpr int16_t ALARM_APC_POSITION_AT_ZERO = 911;      // APC-PAL LOAD/UNLOAD AT ZERO
inline constexpr int16_t ALARM_APC_NO_P_OR_Q_FOR_M46 = 912;     // APC-NO P CODE OR Q CODE FOR M46
inline constexpr int16_t ALARM_APC_NEGATIVE_PRIORITY_INDEX = 916;  // APC-NEGATIVE PAL PRIORITY INDEX
inline constexpr int16_t ALARM_APC_INVALID_NUMBER_OF_PALLETS = 917;  // APC-INVALID NUMBER OF PALLETS
inline constexpr int16_t ALARM_APC_LOAD_MISSED_PAL_1 = 918;     // APC LOAD-SWITCH MISSED PAL 1
inline constexpr int16_t ALARM_APC_LOAD_MISSED_PAL_2 = 919;     // APC LOAD-SWITCH MISSED PAL 2
inline constexpr int16_t ALARM_APC_LOAD_MISSED_PAL_3 = 920;     // APC LOAD-SWITCH MISSED PAL 3
inline constexpr int16_t ALARM_APC_LOAD_MISSED_PAL_4 = 921;     // APC LOAD-SWITCH MISSED PAL 4
inline constexpr int16_t ALARM_APC_TABLE_NOT_DECLARED = 922;    // APC-TABLE NOT DECLARED
inline constexpr int16_t ALARM_APC_SOFTWARE_ERROR = 948;        // APC-SOFTWARE ERROR
inline constexpr int16_t ALARM_APC_INVALID_CHANGER_TYPE = 955;  // APC-INVALID PALLET CHANGER TYPE

// --- spindle, coolant and supervision monitors ---
inline constexpr int16_t ALARM_LOW_LUBE = 121;                  // LOW LUBE OR LOW PRESSURE
inline constexpr int16_t LALARM_LOW_OIL_PRESSURE = 923;         // LATHE: LOW OIL PRESSURE (the way-lube pump's oil)
inline constexpr int16_t LALARM_SS_LOW_LUBE = 924;              // LATHE: SS LOW LUBE OR LOW PRESSURE
inline constexpr int16_t ALARM_SPINDLE_INOPERATIVE = 133;       // SPINDLE INOPERATIVE
inline constexpr int16_t ALARM_TOOL_CLAMP_FAULT = 134;          // TOOL CLAMP FAULT
inline constexpr int16_t ALARM_LOW_TSC_PRESSURE = 151;          // LOW THRU SPINDLE COOLANT
inline constexpr int16_t ALARM_LOW_TRANS_OIL = 179;             // LOW PRESSURE TRANS OIL
inline constexpr int16_t ALARM_PRECHARGE_FAILURE = 198;         // PRECHARGE FAILURE
inline constexpr int16_t ALARM_NEGATIVE_RPM = 199;              // NEGATIVE RPM
inline constexpr int16_t ALARM_DOOR_LOCK_FAILURE = 223;         // DOOR LOCK FAILURE
inline constexpr int16_t ALARM_LOW_AIR_DURING_ATC = 291;        // LOW AIR VOLUME/PRESSURE DURING ATC
inline constexpr int16_t ALARM_LOW_BRAKE_OIL = 643;             // LOW BRAKE OIL  A-AXIS
inline constexpr int16_t ALARM_LOW_WAY_LUBE = 803;              // LOW WAY LUBE
inline constexpr int16_t ALARM_GREASE_CANISTER_EMPTY = 804;     // GREASE CANISTER IS EMPTY
inline constexpr int16_t ALARM_LOW_SPINDLE_LUBE = 805;          // LOW SPINDLE LUBRICATION
inline constexpr int16_t ALARM_LOW_SPINDLE_LUBE_ACTION = 806;   // LOW SPINDLE LUBRICATION- ACTION NEEDED
// --- text transfers of tables and programs ---
inline constexpr int16_t ALARM_PARAMETER_CRC_MISSING = 262;     // PARAMETER CRC MISSING
inline constexpr int16_t ALARM_LEAD_SCREW_CRC_MISSING = 263;    // LEAD SCREW CRC MISSING
inline constexpr int16_t ALARM_ROTARY_CRC_MISSING = 264;        // ROTARY CRC MISSING
inline constexpr int16_t ALARM_MACRO_VARIABLE_FILE_CRC = 265;   // MACRO VARIABLE FILE CRC ERROR
inline constexpr int16_t ALARM_POSSIBLY_CORRUPTED_FILE = 402;   // POSSIBLE CORRUPTED FILE
inline constexpr int16_t ALARM_RS232_NO_PROG_NAME = 404;        // RS-232 NO PROG NAME
inline constexpr int16_t ALARM_RS232_ILLEGAL_PROG_NAME = 405;   // RS-232 ILLEGAL PROG NAME
inline constexpr int16_t ALARM_RS232_MISSING_CODE = 406;        // RS-232 MISSING CODE
inline constexpr int16_t ALARM_RS232_INVALID_CODE = 407;        // RS-232 INVALID CODE
inline constexpr int16_t ALARM_RS232_NUMBER_RANGE = 408;        // RS-232 NUMBER RANGE ERROR
inline constexpr int16_t ALARM_FILE_INVALID_N_CODE = 409;       // FILE INVALID N CODE
inline constexpr int16_t ALARM_FILE_INVALID_V_CODE = 410;       // FILE INVALID V CODE
inline constexpr int16_t ALARM_RS232_EMPTY_PROG = 411;          // RS-232 EMPTY PROG
inline constexpr int16_t ALARM_RS232_LOAD_NO_MEMORY = 413;      // RS-232 LOAD INSUFFICIENT MEMORY
inline constexpr int16_t ALARM_RS232_WORD_SCAN = 419;           // RS-232 WORD SCAN ERROR
// --- non-modal G codes, subprogram and macro calls ---
inline constexpr int16_t ALARM_SUBROUTINE_NESTING = 307;        // SUBROUTINE NESTING TOO DEEP
inline constexpr int16_t ALARM_SUBPROGRAM_NOT_IN_MEMORY = 314;  // SUBPROGRAM NOT IN MEMORY
inline constexpr int16_t ALARM_G04_WITHOUT_P = 326;             // G04 WITHOUT P CODE
inline constexpr int16_t ALARM_UNDEFINED_MACRO_CALL = 330;      // UNDEFINED MACRO CALL
inline constexpr int16_t ALARM_GOTO_LINE_NOT_FOUND = 337;       // GOTO OR P LINE NOT FOUND
inline constexpr int16_t ALARM_INVALID_IKQ_IN_G12 = 359;        // INVALID I,K OR Q IN G12 OR G13
inline constexpr int16_t ALARM_TOOL_CHANGER_DISABLED = 360; // TOOL CHANGER DISABLED
inline constexpr int16_t ALARM_Z_AXIS_NOT_ZEROED = 651;     // Z AXIS IS NOT ZEROED
inline constexpr int16_t ALARM_INVALID_G10_CODE = 385;          // INVALID L, P, OR R CODE IN G10

// --- G10 data setting, skip and probe moves ---
inline constexpr int16_t ALARM_MISSING_AXIS_IN_SKIP = 374;      // MISSING XYZA IN G31 OR G36
inline constexpr int16_t ALARM_MISSING_Z_OR_H_IN_G37 = 375;     // MISSING Z OR H IN G37
inline constexpr int16_t ALARM_COMP_IN_SKIP = 376;              // NO CUTTER COMPENSATION IN SKIP
inline constexpr int16_t ALARM_SKIP_IN_GRAPHICS = 377;          // NO SKIP IN GRAPH/SIM
inline constexpr int16_t ALARM_AXIS_OR_G49_IN_G37 = 380;        // X,Y,A OR G49 NOT ALLOWED IN G37
inline constexpr int16_t ALARM_LENGTH_COMP_IN_G36 = 381;        // G43,G44 NOT ALLOWED IN G36 OR G136
inline constexpr int16_t ALARM_D_REQUIRED_IN_G35 = 382;         // D CODE REQUIRED IN G35
inline constexpr int16_t ALARM_COMP_WITH_G10 = 388;             // CUTTER COMPENSATION NOT ALLOWED WITH G10
inline constexpr int16_t ALARM_SKIP_DURING_RESTART = 400;       // SKIP SIGNAL DURING RESTART

// --- history record kinds, written by other areas ---
inline constexpr int16_t HISTORY_PARAMETER_CHANGED = 900;       // A PARAMETER HAS BEEN CHANGED
inline constexpr int16_t HISTORY_PARAMETERS_LOADED_BY_DISK = 901;   // PARAMETERS HAVE BEEN LOADED BY DISK
inline constexpr int16_t HISTORY_PARAMETERS_LOADED_BY_RS232 = 902;  // PARAMETERS HAVE BEEN LOADED BY RS232
inline constexpr int16_t HISTORY_MACHINE_POWERED_UP = 903;      // CNC MACHINE POWERED UP
inline constexpr int16_t HISTORY_WEAR_OFFSET_CHANGED = 958;     // TOOL OFS WEAR HAS BEEN CHANGED

// Manual machine operation: machine keys, automatic door, auxiliary axes.
inline constexpr int16_t ALARM_SHUTTLE_FAULT = 125;              // SHUTTLE FAULT (LATHE: TOOL TURRET FAULT)
inline constexpr int16_t ALARM_AUTOMATIC_DOOR_FAULT = 238;       // AUTOMATIC DOOR FAULT
inline constexpr int16_t ALARM_TOOL_CHANGER_FAULT = 266;         // TOOL CHANGER FAULT
inline constexpr int16_t ALARM_AUX_AXIS_FAULT_1 = 352;           // 351 + the channel's fault state (1..3)
inline constexpr int16_t ALARM_AUX_AXIS_POSITION_MISMATCH = 355; // AUX AXIS POSITION MISMATCH
inline constexpr int16_t ALARM_AUX_AXIS_TRAVEL_LIMIT = 356;      // AUX AXIS TRAVEL LIMIT
inline constexpr int16_t ALARM_NO_VALID_POCKETS = 421;           // NO VALID POCKETS
inline constexpr int16_t ALARM_POCKET_TABLE_ERROR = 422; // POCKET TABLE ERROR
inline constexpr int16_t ALARM_TOOL_ARM_FAULT = 622;             // TOOL ARM FAULT
inline constexpr int16_t ALARM_TOOL_POCKET_SLIDE_ERROR = 626;    // TOOL POCKET SLIDE ERROR
inline constexpr int16_t ALARM_ATC_SWITCH_FAULT = 694;           // ATC SWITCH FAULT
inline constexpr int16_t ALARM_ATC_PARAMETER_ERROR = 698; // ATC PARAMETER ERROR
// The changer's device step sequences (the controller side of command 180).
inline constexpr int16_t ALARM_SHUTTLE_IN_FAULT = 113;            // SHUTTLE IN FAULT (LATHE: TURRET UNLOCK FAULT)
inline constexpr int16_t ALARM_SHUTTLE_OUT_FAULT = 114;           // SHUTTLE OUT FAULT (LATHE: TURRET LOCK FAULT)
inline constexpr int16_t ALARM_TURRET_ROTATE_FAULT = 115;         // TURRET ROTATE FAULT
inline constexpr int16_t ALARM_SPINDLE_ORIENTATION_FAULT = 116;   // SPINDLE ORIENTATION FAULT
inline constexpr int16_t ALARM_SPINDLE_HIGH_GEAR_FAULT = 117;     // SPINDLE HIGH GEAR FAULT
inline constexpr int16_t ALARM_SPINDLE_LOW_GEAR_FAULT = 118;      // SPINDLE LOW GEAR FAULT
inline constexpr int16_t ALARM_SPINDLE_ORIENTATION_LOST = 143;    // SPINDLE ORIENTATION LOST
inline constexpr int16_t ALARM_SPINDLE_NOT_TURNING = 186;         // SPINDLE NOT TURNING
inline constexpr int16_t ALARM_TOOL_DOOR_OUT_OF_POSITION = 267;   // TOOL DOOR OUT OF POSITION
inline constexpr int16_t ALARM_TOOL_USAGE_ALARM = 362;            // TOOL USAGE ALARM
inline constexpr int16_t ALARM_ATC_ARM_POSITIONING_ERROR = 628;   // ATC ARM POSITIONING ERROR
inline constexpr int16_t ALARM_CAROUSEL_POSITIONING_ERROR = 625;  // CAROUSEL POSITIONING ERROR
inline constexpr int16_t ALARM_ATC_ARM_MOTION_PROCESS_TIMEOUT = 627;  // ATC ARM MOTION PROCESS TIMEOUT
inline constexpr int16_t ALARM_TOOL_CAROUSEL_AXIS_NOT_ZEROED = 700;  // TOOL CAROUSEL AXIS NOT ZEROED
inline constexpr int16_t ALARM_TOOL_SHUTTLE_MOVE_COMMAND_ERROR = 929;  // TOOL SHUTTLE MOVE COMMAND ERROR
inline constexpr int16_t ALARM_TOOL_SHUTTLE_MOVE_ERROR = 931;     // TOOL SHUTTLE MOVE ERROR
inline constexpr int16_t ALARM_SERVO_TOOL_CAROUSEL_AXIS_DISABLED = 932;  // SERVO TOOL CAROUSEL AXIS IS DISABLED
inline constexpr int16_t ALARM_CAROUSEL_POSITION_TIMEOUT = 942;   // CAROUSEL POSITION TIMEOUT

// --- the coolant spigot ---
inline constexpr int16_t ALARM_COOLANT_SPIGOT_FAILURE = 196;     // COOLANT SPIGOT FAILURE
// Programs run and viewed from device files.
inline constexpr int16_t ALARM_FILE_EMPTY_PROG = 433;             // FILE EMPTY PROG
inline constexpr int16_t ALARM_DISK_FILE_OFFSET_NOT_FOUND = 961;  // DISK FILE OFFSET NOT FOUND
inline constexpr int16_t ALARM_FNC_FILE_NOT_FOUND = 972;          // FNC FILE NOT FOUND

// --- DPRNT output and the M95 sleep ---
inline constexpr int16_t ALARM_DOOR_OPEN_AT_M95_START = 268;      // DOOR OPEN @ M95 START
inline constexpr int16_t ALARM_COMMAND_ON_DPRNT_LINE = 536;       // COMMAND FOUND ON DPRNT LINE
// G47 engraving.
inline constexpr int16_t ALARM_MISSING_PARENTHESIS = 244;         // MISSING (...)
// Canned drilling cycles, rigid tapping and bolt-hole patterns.
inline constexpr int16_t ALARM_INVALID_Q_IN_CANNED_CYCLE = 305;     // INVALID Q IN CANNED CYCLE
inline constexpr int16_t ALARM_INVALID_IJKQ_IN_CANNED_CYCLE = 306;  // INVALID I,J,K, OR Q IN CANNED CYCL
inline constexpr int16_t ALARM_INVALID_OR_MISSING_E_CODE = 347;     // INVALID OR MISSING E CODE
inline constexpr int16_t ALARM_MISSING_IKL_IN_PATTERN = 366;        // MISSING I,K OR L IN G70,G71 OR G72
inline constexpr int16_t ALARM_NO_SPINDLE_SPEED = 390;              // NO SPINDLE SPEED
inline constexpr int16_t ALARM_INVALID_MOTION_IN_G74_G84 = 393;     // INVALID MOTION IN G74 OR G84
// --- G01 chamfer and corner rounding ---
inline constexpr int16_t ALARM_CHAMFER_DISTANCE = 293;        // INVALID CHAMFER OR CORNER ROUNDING DISTANCE IN G01
inline constexpr int16_t ALARM_CORNER_PLANE_CHANGE = 296;     // INVALID PLANE SELECTION IN G01 CHAMFER OR CORNER ROUNDING
inline constexpr int16_t ALARM_ATC_SHUTTLE_OUT_OF_POSITION = 299; // ATC SHUTTLE OUT OF POSITION
inline constexpr int16_t ALARM_ATC_TOOL_ARM_FAULT = 269;          // TOOL ARM FAULT (chain changer shuttle)
inline constexpr int16_t ALARM_ATC_SHUTTLE_OVERSHOOT = 297;       // ATC SHUTTLE OVERSHOOT
inline constexpr int16_t ALARM_ATC_DOUBLE_ARM_POSITION = 298;     // ATC DOUBLE ARM OUT OF POSITION (LATHE: CHUCK INCOMPLETE)
inline constexpr int16_t ALARM_ATC_ARM_CYLINDER_TIMEOUT = 695;    // ATC DOUBLE-ARM CYLINDER TIME OUT
inline constexpr int16_t ALARM_ATC_MOTOR_TIMEOUT = 696;           // ATC MOTOR TIME OUT
inline constexpr int16_t ALARM_ATC_MOTOR_FAULT = 697;             // ATC MOTOR FAULT
inline constexpr int16_t ALARM_INVALID_CORNER_TANGENT = 401;  // INVALID TANGENT IN GROUP 1 CORNER ROUNDING OR CHAMFERING
// Cutter radius compensation and the pocket cycle G150.
inline constexpr int16_t ALARM_QUEUE_CUTTER_COMP_ERROR = 209;       // QUEUE CUTTER COMP ERROR
inline constexpr int16_t ALARM_CUTTER_COMP_BEGINS_ON_ARC = 340;     // CUTTER COMPENSATION BEGINS WITH G02 OR G03
inline constexpr int16_t ALARM_CUTTER_COMP_ENDS_ON_ARC = 341;       // CUTTER COMPENSATION END WITH G02 OR G03
inline constexpr int16_t ALARM_CUTTER_COMP_INTERFERENCE = 367;      // CUTTER COMPENSATION INTERFERENCE
inline constexpr int16_t ALARM_TOOL_TOO_BIG = 369;                  // TOOL TOO BIG
inline constexpr int16_t ALARM_POCKET_DEFINITION_ERROR = 370;       // POCKET DEFINITION ERROR
inline constexpr int16_t ALARM_UNKNOWN_CODE_IN_POCKET = 532;        // UNKNOWN CODE IN POCKET PATTERN
// The device manager and its USB status poll.
inline constexpr int16_t ALARM_USB_RESET_OCCURRED = 485;          // USB RESET OCCURRED
inline constexpr int16_t ALARM_UNABLE_TO_FNC = 963;               // UNABLE TO FNC FROM THIS DEVICE
// LATHE: the M19 angle and the C axis of a block.
inline constexpr int16_t ALARM_INVALID_R_IN_M19 = 345;            // INVALID R VALUE IN M19 OR G105
inline constexpr int16_t ALARM_C_AXIS_NOT_ENGAGED = 454;          // C AXIS NOT ENGAGED
inline constexpr int16_t ALARM_G112_ENDS_WITHOUT_CANCEL_COMP = 455;  // G112 BLOCK ENDS W/O CANCEL CUTTER COMP
// LATHE: the move builders (LALARM_: a number the MILL list names otherwise).
inline constexpr int16_t LALARM_ILLEGAL_SPIRAL_MOTION = 371;       // LATHE: ILLEGAL SPIRAL MOTION (an arc's radius below its third axis's travel)
inline constexpr int16_t LALARM_ARC_AXIS_CONFLICT = 396;           // LATHE: X with U or Z with W in an arc (or G10)
// LATHE: tool-nose compensation.
inline constexpr int16_t LALARM_GROOVE_TOO_SMALL = 368;            // LATHE: GROOVE TOO SMALL (two elements reversing onto each other)
inline constexpr int16_t LALARM_NO_INTERSECTION_TO_OFFSETS = 615;  // LATHE: NO INTERSECTION TO OFFSETS IN CC
inline constexpr int16_t ALARM_CONFLICTING_AXES = 484;            // LATHE: CONFLICTING AXES
inline constexpr int16_t ALARM_INVALID_A_CODE = 606;              // LATHE: INVALID A CODE
inline constexpr int16_t ALARM_INVALID_CODE_IN_G112 = 623;        // LATHE: INVALID CODE IN G112
inline constexpr int16_t LALARM_EXCEEDED_MAX_FEED_PER_REV = 629;   // LATHE: EXCEEDED MAX FEED PER REV
// LATHE: the block preparation's over-travel of U, V and W (the second board's channels 0-2).
inline constexpr int16_t LALARM_U_OVER_TRAVEL_RANGE = 462;         // LATHE: U over travel (TELDO2 CH0 OVER TRAVEL RANGE)
inline constexpr int16_t LALARM_V_OVER_TRAVEL_RANGE = 463;         // LATHE: V over travel (TELDO2 CH1 OVER TRAVEL RANGE)
inline constexpr int16_t LALARM_W_OVER_TRAVEL_RANGE = 464;         // LATHE: W over travel (TELDO2 CH2 OVER TRAVEL RANGE)
inline constexpr int16_t LALARM_RPM_TOO_HIGH_TO_UNCLAMP = 171;     // LATHE: RPM TOO HIGH TO UNCLAMP (run-time chuck unclamp)
inline constexpr int16_t LALARM_DOOR_OPEN_SPINDLE_TURNING = 172;    // LATHE: DOOR IS OPEN AND SPINDLE IS TURNING
// LATHE: the hydraulic tailstock.
inline constexpr int16_t LALARM_TAILSTOCK_EXCESSIVE_DRIFT = 370;      // LATHE: TAILSTOCK EXCESSIVE DRIFT
inline constexpr int16_t LALARM_TAILSTOCK_UNDERSHOOT = 437;           // LATHE: TAILSTOCK UNDERSHOOT
inline constexpr int16_t LALARM_TAILSTOCK_MOVED_WHILE_HOLDING = 438;  // LATHE: TAILSTOCK MOVED WHILE HOLDING PART
inline constexpr int16_t LALARM_TAILSTOCK_FOUND_NO_PART = 439;        // LATHE: TAILSTOCK FOUND NO PART
inline constexpr int16_t LALARM_TAILSTOCK_MUST_BE_ZEROED = 996;       // LATHE: TAIL STOCK MUST BE ZERO RETURNED
// LATHE: the G-code dispatcher and the offsets.
inline constexpr int16_t ALARM_INVALID_TOOL_OFFSET = 308;        // LATHE: INVALID TOOL OFFSET (T offset number, G50 T1-T50)
inline constexpr int16_t ALARM_C_AXIS_ENGAGED = 453;             // LATHE: C AXIS ENGAGED
inline constexpr int16_t LALARM_CYCLE_TYPE_I = 611;             // LATHE: G71/G72 TYPE I ALARM (an alarm record's tag)
inline constexpr int16_t LALARM_CYCLE_TYPE_II = 612;            // LATHE: G71/G72 TYPE II ALARM (an alarm record's tag)
inline constexpr int16_t LALARM_NOT_ALLOWED_IN_G14 = 624;        // LATHE: COMMAND NOT ALLOWED IN G14 MODE (G87, G88)
inline constexpr int16_t LALARM_MISSING_ADDRESS_CODE = 617;       // LATHE: MISSING ADDRESS CODE
inline constexpr int16_t LALARM_INVALID_ADDRESS_VALUE = 618;      // LATHE: INVALID ADDRESS VALUE
inline constexpr int16_t LALARM_INVALID_D_CODE = 397;             // LATHE: INVALID D CODE (a cycle's D word)
// LATHE: the P-Q cycles G70-G73.
inline constexpr int16_t LALARM_INVALID_CODE_IN_CANNED_CYCLE = 395;  // LATHE: INVALID CODE IN CANNED CYCLE (an M word; no move between P and Q)
inline constexpr int16_t LALARM_INVALID_U_CODE = 399;              // LATHE: INVALID U CODE (the one-block G71)
inline constexpr int16_t LALARM_INVALID_W_CODE = 607;              // LATHE: INVALID W CODE (the one-block G72)
inline constexpr int16_t LALARM_NON_MONOTONOUS_X = 602;            // LATHE: NON-MONOTONOUS PQ BLOCKS IN X
inline constexpr int16_t LALARM_NON_MONOTONOUS_Z = 603;            // LATHE: NON-MONOTONOUS PQ BLOCKS IN Z
inline constexpr int16_t LALARM_NON_MONOTONOUS_ARC = 604;          // LATHE: NON-MONOTONOUS ARC IN PQ BLOCK
inline constexpr int16_t LALARM_PQ_CYCLE_ACTIVE = 616;             // LATHE: CANNED CYCLE USING P & Q IS ACTIVE
inline constexpr int16_t LALARM_DOMAIN_NESTING = 610;              // LATHE: G71/G72 DOMAIN NESTING EXCEEDED (type II)
inline constexpr int16_t LALARM_STROKE_EXCEEDS_START = 619;        // LATHE: STROKE EXCEEDS START POSITION (type II)
// LATHE: threading.
inline constexpr int16_t ALARM_INVALID_GEOMETRY = 473;           // LATHE: INVALID GEOMETRY (a thread pull-out as long as the thread)
inline constexpr int16_t LALARM_INVALID_TOOL_NOSE_ANGLE = 605;    // LATHE: INVALID TOOL NOSE ANGLE (G76's A outside 0..120)
inline constexpr int16_t ALARM_NO_TAP_TRAVEL = 93;               // LATHE: a tap feed without X or Z travel (the tap builders' result)
// LATHE: chamfer and corner rounding, the profile capture of the stock-removal cycles.
inline constexpr int16_t LALARM_IK_CHAMFER_AXIS_MISMATCH = 655;   // LATHE: MISMATCH AXIS WITH I,K CHAMFERING
inline constexpr int16_t LALARM_INVALID_IKR_IN_G01 = 656;         // LATHE: INVALID I, K, OR R IN G01
inline constexpr int16_t LALARM_NOT_G01_AFTER_CHAMFER = 657;      // LATHE: NOT G01 AFTER CHAMFERING OR CORNER ROUNDING
inline constexpr int16_t LALARM_INVALID_MOVE_AFTER_CHAMFER = 658; // LATHE: INVALID MOVE AFTER CHAMFERING
inline constexpr int16_t LALARM_NOT_ONE_AXIS_CHAMFER = 659;       // LATHE: NOT ONE AXIS MOVE WITH CHAMFERING
inline constexpr int16_t LALARM_CODE_NOT_EXPECTED = 600;          // LATHE: CODE NOT EXPECTED IN THIS CONTEXT
inline constexpr int16_t LALARM_MAX_PQ_BLOCKS = 601;              // LATHE: MAXIMUM PQ BLOCKS EXCEEDED
inline constexpr int16_t LALARM_PQ_EXCEEDED_MEMORY = 800;         // LATHE: P AND Q EXCEEDED MEMORY
inline constexpr int16_t LALARM_NO_BLOCK_DELETE_IN_PQ = 801;      // LATHE: NO BLOCK DELETES BETWEEN P AND Q
inline constexpr int16_t LALARM_NEGATIVE_R_OR_C = 802;            // LATHE: NEGATIVE R AND C VALUES NOT ALLOWED
// LATHE: the supervision tick and the axis and motor mapping.
inline constexpr int16_t LALARM_DOOR_FAULT = 127;                 // LATHE: DOOR FAULT (the automatic door did not open)
inline constexpr int16_t LALARM_LOW_HYDRAULIC_PRESSURE = 134;     // LATHE: LOW HYDRAULIC PRESSURE
inline constexpr int16_t LALARM_SPINDLE_STALLED = 198;            // LATHE: SPINDLE STALLED
inline constexpr int16_t LALARM_PROBE_ARM_DOWN_WHILE_RUNNING = 216;  // LATHE: PROBE ARM DOWN WHILE RUNNING (the tool presetter arm)
inline constexpr int16_t LALARM_GROUND_FAULT_DETECTED = 175;      // LATHE: GROUND FAULT DETECTED (the servo power sequence)
inline constexpr int16_t ALARM_JOG_HANDLE_TRANSITION_FAULT = 231; // JOG HANDLE TRANSITION FAULT
inline constexpr int16_t ALARM_JOG_HANDLE_CABLE_FAULT = 233;      // JOG HANDLE CABLE FAULT
inline constexpr int16_t ALARM_PARAMETER_CONFLICT = 456;          // LATHE: PARAMETER CONFLICT (an axis channel)
inline constexpr int16_t ALARM_QDX_DOOR_FAULT = 459;              // LATHE: QDX DOOR FAULT (the parts loader's door)
inline constexpr int16_t ALARM_QDX_ILLEGAL_CODE = 460;            // LATHE: QDX ILLEGAL CODE (a loader axis other than U, V, W)
inline constexpr int16_t ALARM_QDX_GRIPPER_TIMEOUT = 461;         // LATHE: QDX GRIPPER TIMEOUT (the gripper rotator found no mark)
inline constexpr int16_t ALARM_LOADER_DOOR_TIMEOUT = 1002;        // LATHE: the loader door missed its switch in time (a macro-range alarm)
inline constexpr int16_t ALARM_LOADER_DOOR_NOT_OPEN = 1128;       // LATHE: the loader is inside and its door is not open (a macro-range alarm)
inline constexpr int16_t ALARM_SUBSPINDLE_MOTOR_OVERHEAT = 728;   // LATHE: S-AXIS MOTOR OVERHEAT TELDO2
// Controller alarm codes the alarm table has no alarm for.
inline constexpr int16_t ALARM_UNKNOWN_CONTROLLER_ALARM = 239;   // UNKNOWN TELDO1 ALARM (first board)
inline constexpr int16_t ALARM_UNUSED_SECOND_BOARD_ERROR = 799;  // UNUSED TELDO2 ERROR (second board)
// The rotary and lift-frame pallet changers and the pallet pool.
inline constexpr int16_t ALARM_APC_PALLET_UNCLAMP_TIMEOUT = 172;   // APC-PALLET UNCLAMP TIMEOUT
inline constexpr int16_t ALARM_APC_LOW_AIR_PRESSURE = 644;         // APC-LOW AIR PRESSURE
inline constexpr int16_t ALARM_APC_LIFT_FRAME_DOWN_TIMEOUT = 945;  // APC-LIFT FRAME DOWN TIMEOUT
inline constexpr int16_t ALARM_APC_PALLET_CLAMP_TIMEOUT = 946;     // APC-PALLET CLAMP TIMEOUT
inline constexpr int16_t ALARM_APC_LIFT_UNCLAMP_TIMEOUT = 947;     // APC-PALLET UNCLAMP TIMEOUT (lift frame)
inline constexpr int16_t ALARM_APC_AXIS_VISIBLE = 949;             // APC-AXIS VISIBLE
inline constexpr int16_t ALARM_APC_ILLEGAL_SWITCHES_FRAME = 950;   // APC-ILLEGAL SWITCH CONDITION, LIFT FRAME
inline constexpr int16_t ALARM_APC_ILLEGAL_SWITCHES_CLAMP = 951;   // APC-ILLEGAL SWITCH CONDITION, PALLET CLAMP
inline constexpr int16_t ALARM_APC_MISLOCATED_LIFT_FRAME = 952;    // APC-MISLOCATED LIFT FRAME
inline constexpr int16_t ALARM_APC_MISLOCATED_PALLET_CLAMP = 953;  // APC-MISLOCATED PALLET CLAMP
inline constexpr int16_t ALARM_APC_LIFT_FRAME_UP_TIMEOUT = 956;    // APC-LIFT FRAME UP TIMEOUT
inline constexpr int16_t ALARM_APC_CLAMP_SWITCH_FAULT = 957;       // APC-CLAMP SWITCH FAULT
inline constexpr int16_t ALARM_POOL_SWITCH_FAULT = 974;            // PALLET POOL-SWITCH FAULT
inline constexpr int16_t ALARM_POOL_LIFT_ARM_FAULT = 975;          // PALLET POOL-LIFT ARM FAULT
inline constexpr int16_t ALARM_POOL_INVALID_PALLET = 976;          // PALLET POOL-INVALID PALLET
inline constexpr int16_t ALARM_POOL_PALLET_TABLE_FAULT = 977;      // PALLET POOL-PALLET TABLE FAULT
inline constexpr int16_t ALARM_POOL_INVALID_OFFSETS = 978;         // PALLET POOL-INVALID OFFSETS
inline constexpr int16_t ALARM_POOL_AXIS_VISIBLE = 979;            // PALLET POOL-AXIS VISIBLE
inline constexpr int16_t ALARM_POOL_CHANGER_OUT_OF_POSITION = 980; // PALLET POOL-PALLET CHANGER OUT OF POSITION
inline constexpr int16_t ALARM_POOL_LIFTER_IN_DANGER_ZONE = 981;   // PALLET POOL-LIFTER ARM IN DANGER ZONE
