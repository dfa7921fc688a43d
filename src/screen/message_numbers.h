// Message-line texts by number: message n is the operator text at the
// message category base + n (get_message_text). One list, so every area that
// shows a message names it the same way.
#pragma once
#include <cstdint>

inline constexpr int16_t MESSAGE_FUNCTION_LOCKED = 0;
inline constexpr int16_t MESSAGE_SERVO_IS_OFF = 1;
inline constexpr int16_t MESSAGE_WRONG_MODE = 2;
inline constexpr int16_t MESSAGE_WAIT_OR_RESET = 3;
inline constexpr int16_t MESSAGE_DISABLED_AXIS = 4;
inline constexpr int16_t MESSAGE_INVALID_AXIS = 5;
inline constexpr int16_t MESSAGE_EMPTY = 6;
inline constexpr int16_t MESSAGE_PLEASE_WAIT = 7;
inline constexpr int16_t MESSAGE_SENDING = 8;
inline constexpr int16_t MESSAGE_WAITING = 9;
inline constexpr int16_t MESSAGE_LOADING = 10;
inline constexpr int16_t MESSAGE_RS232_ABORT = 11;
inline constexpr int16_t MESSAGE_RS232_ERROR = 12;
inline constexpr int16_t MESSAGE_FUNCTION_ABORT = 14;
inline constexpr int16_t MESSAGE_BAD_NAME = 15;
inline constexpr int16_t MESSAGE_ALARM_ON = 16;
inline constexpr int16_t MESSAGE_PROGRAM_END = 17;
inline constexpr int16_t MESSAGE_PROGRAM_IN_USE = 18;
inline constexpr int16_t MESSAGE_SYSTEM_ERROR = 19;
inline constexpr int16_t MESSAGE_INVALID_NUMBER = 20;
inline constexpr int16_t MESSAGE_TOOL_CH_LOCKED = 22;
inline constexpr int16_t MESSAGE_BLOCK_TOO_LONG = 24;
inline constexpr int16_t MESSAGE_DRYRUN_OVERRIDE = 25;
inline constexpr int16_t MESSAGE_MEMORY_LOCKED = 26;
inline constexpr int16_t MESSAGE_MEMORY_FULL = 27;
inline constexpr int16_t MESSAGE_GUARDED_CODE = 28;
inline constexpr int16_t MESSAGE_BAD_CODE = 29;
inline constexpr int16_t MESSAGE_NO_INPUT = 30;
inline constexpr int16_t MESSAGE_ONE_PROG_ONLY = 31;
inline constexpr int16_t MESSAGE_DIR_FULL = 32;
inline constexpr int16_t MESSAGE_PROG_EXISTS = 33;
inline constexpr int16_t MESSAGE_MACRO_LOCKED = 34;
inline constexpr int16_t MESSAGE_PROG_NOT_FOUND = 35;
inline constexpr int16_t MESSAGE_UNDEFINED = 39;
inline constexpr int16_t MESSAGE_NOT_AVAILABLE = 40;
inline constexpr int16_t MESSAGE_SENDING_OFFSET = 68;
inline constexpr int16_t MESSAGE_SENDING_PARS = 69;
inline constexpr int16_t MESSAGE_SENDING_SETTING = 70;
inline constexpr int16_t MESSAGE_UNDO = 72;
inline constexpr int16_t MESSAGE_O_CODE_ONLY = 73;
inline constexpr int16_t MESSAGE_NEW_PROGRAM = 75;
inline constexpr int16_t MESSAGE_SECOND_EDIT = 76;
inline constexpr int16_t MESSAGE_CAN_NOT_COPY = 77;
inline constexpr int16_t MESSAGE_END_OF_PROG = 78;
inline constexpr int16_t MESSAGE_EMPTY_PROG = 79;
inline constexpr int16_t MESSAGE_CANT_UNDO = 83;
inline constexpr int16_t MESSAGE_NOT_FOUND = 84;
inline constexpr int16_t MESSAGE_STRING_TOO_LONG = 85;
inline constexpr int16_t MESSAGE_SEARCHING = 86;
inline constexpr int16_t MESSAGE_DISPLAYS_OFF = 91;
inline constexpr int16_t MESSAGE_DELETE = 92;
inline constexpr int16_t MESSAGE_ONE_BIT_ONLY = 93;
inline constexpr int16_t MESSAGE_RANGE_ERROR = 94;
inline constexpr int16_t MESSAGE_POWER_DOWN = 97;
inline constexpr int16_t MESSAGE_DIVIDE_BY_ZERO = 98;
inline constexpr int16_t MESSAGE_M00_AFTER_M06 = 99;
inline constexpr int16_t MESSAGE_MACRO_STOP_FOUND = 100;
inline constexpr int16_t MESSAGE_RESET_FIRST = 102;
inline constexpr int16_t MESSAGE_ALTER = 107;
inline constexpr int16_t MESSAGE_SERVO_IS_ON = 108;
inline constexpr int16_t MESSAGE_NO_ZERO = 110;
inline constexpr int16_t MESSAGE_PRESS_EMG_STOP = 109;
inline constexpr int16_t MESSAGE_DISK_DONE = 114;
inline constexpr int16_t MESSAGE_DISK_WRITE = 115;
inline constexpr int16_t MESSAGE_INSUFFICIENT_DISK_SPACE = 122;
inline constexpr int16_t MESSAGE_DISK_WRITE_PROTECT = 123;
inline constexpr int16_t MESSAGE_DISK_NOT_IN_DRIVE = 124;
inline constexpr int16_t MESSAGE_DIR_NOT_FOUND = 125;
inline constexpr int16_t MESSAGE_DISK_NOT_READABLE = 126;
inline constexpr int16_t MESSAGE_FILE_NOT_FOUND = 127;
inline constexpr int16_t MESSAGE_OVERWRITE = 130;
inline constexpr int16_t MESSAGE_SENDING_VARS = 132;
inline constexpr int16_t MESSAGE_SENDING_ADDRESS_DUMP = 138;
inline constexpr int16_t MESSAGE_ADDRESS_DUMP_FINISHED = 139;  // debug data collection dump written
inline constexpr int16_t MESSAGE_EOF_FOUND = 142;
inline constexpr int16_t MESSAGE_CONVEYOR_DISABLED = 144;
inline constexpr int16_t MESSAGE_BAD_FILE_NAME = 145;
inline constexpr int16_t MESSAGE_WAITING_FOR_DATA = 147;
inline constexpr int16_t MESSAGE_ZERO_ALL = 152;  // "ZERO ALL (Y/N)?"
inline constexpr int16_t MESSAGE_REAL_TIME_CLOCK = 173;  // REAL-TIME CLOCK page title
inline constexpr int16_t MESSAGE_SERIAL_SEND_DONE = 148;
inline constexpr int16_t MESSAGE_SERIAL_RECEIVE_DONE = 149;
// PARAMETERS page: the B axis follows the TT column on this tool changer.
inline constexpr int16_t MESSAGE_USE_TT_PARAMS = 180;
inline constexpr int16_t MESSAGE_TOOL_OVERLOAD = 140;
inline constexpr int16_t MESSAGE_BAD_XL_TOOL_PKT = 154;  // "BAD XL TOOL PKT"
inline constexpr int16_t MESSAGE_LOAD_OFFSETS = 157;
inline constexpr int16_t MESSAGE_DOOR_IS_OPEN = 101;
inline constexpr int16_t MESSAGE_SETTING_104_ON = 159;
inline constexpr int16_t MESSAGE_SETTING_19_ON = 160;
inline constexpr int16_t MESSAGE_SETTING_20_ON = 161;
inline constexpr int16_t MESSAGE_ORIGIN_ALL = 169;  // "ORIGIN ALL (Y/N)?"
inline constexpr int16_t MESSAGE_REQUEST_FAILED = 171;
inline constexpr int16_t MESSAGE_PROCESSING = 172;
inline constexpr int16_t MESSAGE_NOT_AVAILABLE_RUNNING = 191;
inline constexpr int16_t MESSAGE_CUT_PROGRAM_REMOVED = 189;  // "CUT SHORT, REMOVED" after the program's name
// tool management page
inline constexpr int16_t MESSAGE_ENTER_GROUP_ID = 178;         // "Enter Group ID     "
inline constexpr int16_t MESSAGE_GROUP_EXISTS = 179;           // "Group Exists       "
inline constexpr int16_t MESSAGE_TABLE_FULL = 190;             // TABLE FULL
inline constexpr int16_t MESSAGE_OPTION_DISABLED = 141;
inline constexpr int16_t MESSAGE_SAFETY_SWITCH = 162;         // "SAFETY SWTCH"
inline constexpr int16_t MESSAGE_SAFETY_SWITCH_OVERIDE = 163;
inline constexpr int16_t MESSAGE_GRID_OFFSET_DONE = 167;
// keyboard-interface link start-up
inline constexpr int16_t MESSAGE_KEYPAD_NOT_FOUND = 185;    // "KEYPAD NOT FOUND!"
inline constexpr int16_t MESSAGE_BAD_GWELP_VERSION = 186;   // "BAD GWELP VERSION"
inline constexpr int16_t MESSAGE_IN_GWELP2_MODE = 187;      // "IN GWELP-2 MODE"
inline constexpr int16_t MESSAGE_GWELP2_MODE_FOUND = 188;   // "GWELP2 MODE FOUND"
// Machine-state panes.
inline constexpr int16_t MESSAGE_RAPID = 56;                 // "RAPID" (the rapid override label)
// spindle, coolant and conveyor keys
inline constexpr int16_t MESSAGE_SPINDLE_IN_USE = 23;
inline constexpr int16_t MESSAGE_SPINDLE_LOCKED = 48;
inline constexpr int16_t MESSAGE_GEAR_IN_USE = 104;
inline constexpr int16_t MESSAGE_LOW_COOLANT = 105;

// Status-line texts by number: status text n is get_status_text (n).
inline constexpr int16_t ST_JOG_LOCK_ON = 6, ST_JOGGING = 7, ST_DOOR_HOLD = 26, ST_FEED_HOLD = 27, ST_LOW_AIR = 28,
                         ST_TOOL_UNCLAMPED = 29, ST_RAPID = 33, ST_SINGLE_BLOCK_STOP = 34, ST_RUNNING = 35,
                         ST_MIRROR = 36, ST_B_FIN = 38, ST_FEED = 39, ST_TOOL = 40, ST_GEAR = 41, ST_DWELL = 42,
                         ST_M_FIN_STAR = 43, ST_M_FIN = 44, ST_CYCLE_DOOR = 51, ST_RESTART = 59, ST_BLANKS = 61,
                         ST_MANUAL_JOG = 69, ST_SAFETY_HOLD = 80, ST_CYCLE_SAFETY = 82, ST_LOW_LUBE = 87,
                         ST_LOW_BRAKE_OIL = 88, ST_REMOTE_JOG = 145, ST_LOW_NUV_OIL = 148;
inline constexpr int16_t ST_REPLACING = 19;  // "REPLACING:", the counter of REPLACE ALL
inline constexpr int16_t ST_INSERT_TOOL = 65, ST_CS_TO_CONTINUE = 66;  // the manual tool change prompt

// Text transfers of tables and programs.
inline constexpr int16_t MESSAGE_SELECT_ALL = 82;               // "SELECT ALL"
inline constexpr int16_t MESSAGE_SENDING_PALLET = 174;          // "SENDING PALLET"
inline constexpr int16_t MESSAGE_PALLET_POSITIONS_HEAD = 175;   // "(PALLET POSITIONS)"
inline constexpr int16_t MESSAGE_PALLET_COLUMNS_HEAD = 176;     // "(SHELF-S  SLIDE-A  ROTATION-B  LIFT-C  PALLET#-P)"
inline constexpr int16_t MESSAGE_PALLET_UNIT_CONFLICT = 177;    // "(INCH/MM CONFLICT)"
inline constexpr int16_t MESSAGE_SENDING_ROTARYS = 181;         // "SENDING ROTARYS"
inline constexpr int16_t MESSAGE_INCH_MM_CONFLICT = 182;        // "INCH/MM CONFLICT"
inline constexpr int16_t MESSAGE_RAD_DIA_CONFLICT = 183;        // "RAD/DIA CONFLICT"
inline constexpr int16_t MESSAGE_SENDING_WQF_VAR = 184;         // "SENDING WQF VAR"
// --- disk program and table transfers ---
inline constexpr int16_t MESSAGE_DISK_ABORT = 113;           // "DISK ABORT"
inline constexpr int16_t MESSAGE_DISK_READ = 116;            // "DISK READ"
inline constexpr int16_t MESSAGE_DISK_DIR = 117;             // "DISK DIR"
inline constexpr int16_t MESSAGE_FLOPPY_NOT_ENABLED = 120;   // "FLPY NOT ENBLED"
inline constexpr int16_t MESSAGE_FILE_NAME_REQUIRED = 121;   // "FILE NAME REQ"
inline constexpr int16_t MESSAGE_FILE_DELETE = 153;          // "FILE DELETE"
inline constexpr int16_t MESSAGE_SORTING = 170;              // "SORTING..."

// Manual machine operation: jog selection, cycle start, machine keys, automatic door.
inline constexpr int16_t MESSAGE_MACHINE_LOCKED = 21;      // "MACHINE LOCKED"
inline constexpr int16_t MESSAGE_SHUTTLE_IN = 55;          // "SHUTTLE IN"
inline constexpr int16_t MESSAGE_AUX_AXIS_BUSY = 95;       // "AUX AXIS BUSY"
inline constexpr int16_t MESSAGE_NOT_IN_DRYRUN = 96;       // "NOT IN DRYRUN"
inline constexpr int16_t MESSAGE_REQUIRED = 112;           // "REQUIRED" (after "TNNN ")
inline constexpr int16_t MESSAGE_ARM_NOT_AT_ORGN = 150;    // "ARM NOT AT ORGN"
inline constexpr int16_t MESSAGE_ARM_NOT_LEVEL = 164;     // "ARM NOT LEVEL  "
inline constexpr int16_t MESSAGE_DOOR_NOT_CLOSED = 158;    // "DOOR NOT CLOSED"
inline constexpr int16_t MESSAGE_DOOR_IS_CLOSED = 168;     // "DOOR IS CLOSED"
inline constexpr int16_t SETUP_WARMUP_WARNING = 33;
// LATHE meanings of message numbers (the lathe tool pages).
inline constexpr int16_t LMESSAGE_ENTER_DIAM = 151;        // "ENTER DIAM"
inline constexpr int16_t LMESSAGE_PROBE_IN_WAY = 154;      // "PROBE IN WAY"
inline constexpr int16_t LMESSAGE_PROBE_IS_DOWN = 146;     // "PROBE IS DOWN"
inline constexpr int16_t LMESSAGE_EXIT_BG_EDIT = 129;      // "EXIT BG EDIT"
inline constexpr int16_t LMESSAGE_X_IN_THE_WAY = 133;      // "X IN THE WAY"
inline constexpr int16_t LMESSAGE_CHUCK_UNCLAMPED = 141;   // "CHUCK UNCLAMPED"
inline constexpr int16_t LST_TS_NOT_AT_PART = 65;          // status text "TS NOT AT PART"
inline constexpr int16_t LST_MANUAL_AXES = 66;             // status text "-MAN" after the handwheel axes
inline constexpr int16_t SETUP_LIMITED = 42;               // setup text " LIMITED" after limited axes
inline constexpr int16_t LMESSAGE_CHK_TOOL_CLEAR = 155;    // "CHK TOOL CLEAR."        // setup texts 33-37: the cold-machine warning's five lines

// Tool-path graphics: what the simulation of each record does, and the GRAPHICS page.
inline constexpr int16_t MESSAGE_COOLANT_ON = 41;       // "COOLANT ON"
inline constexpr int16_t MESSAGE_COOLANT_OFF = 42;      // "COOLANT OFF"
inline constexpr int16_t MESSAGE_SPINDLE_HIGH = 43;     // "SPINDLE HIGH"
inline constexpr int16_t MESSAGE_SPINDLE_LOW = 44;      // "SPINDLE LOW"
inline constexpr int16_t MESSAGE_SPINDLE_CCW = 45;      // "SPINDLE CCW"
inline constexpr int16_t MESSAGE_SPINDLE_STOP = 46;     // "SPINDLE STOP"
inline constexpr int16_t MESSAGE_SPINDLE_ORI = 47;      // "SPINDLE ORI"
inline constexpr int16_t MESSAGE_TURRET_IN = 49;        // "TURRET IN"
inline constexpr int16_t MESSAGE_TURRET_OUT = 50;       // "TURRET OUT"
inline constexpr int16_t MESSAGE_TOOL_CLAMP = 51;       // "TOOL CLAMP"
inline constexpr int16_t MESSAGE_TOOL_UNCLAMP = 52;     // "TOOL UNCLAMP"
inline constexpr int16_t MESSAGE_SEL_HI_GEAR = 53;      // "SEL HI GEAR"
inline constexpr int16_t MESSAGE_SEL_LOW_GEAR = 54;     // "SEL LOW GEAR"
inline constexpr int16_t MESSAGE_LINEAR = 58;           // "LINEAR"
inline constexpr int16_t MESSAGE_CIRCULAR = 59;         // "CIRCULAR"
inline constexpr int16_t MESSAGE_RIGID_TAP = 60;        // "RIGID TAP"
inline constexpr int16_t MESSAGE_M97_FOUND = 61;        // "M97 FOUND"
inline constexpr int16_t MESSAGE_M98_FOUND = 62;        // "M98 FOUND"
inline constexpr int16_t MESSAGE_M99_FOUND = 63;        // "M99 FOUND"
inline constexpr int16_t MESSAGE_M30_FOUND = 64;        // "M30 FOUND"
inline constexpr int16_t MESSAGE_M00_FOUND = 65;        // "M00 FOUND"
inline constexpr int16_t MESSAGE_M01_FOUND = 66;        // "M01 FOUND"
inline constexpr int16_t MESSAGE_M02_FOUND = 67;        // "M02 FOUND"
inline constexpr int16_t MESSAGE_DWELL_FOUND = 87;      // "DWELL FOUND"
inline constexpr int16_t MESSAGE_SPEED_COMD = 88;       // "SPEED COMD"
inline constexpr int16_t MESSAGE_JOG_COMD = 89;         // "JOG COMD"
inline constexpr int16_t MESSAGE_NO_ZOOM_IN_3D = 90;    // "NO ZOOM IN 3D"
inline constexpr int16_t MESSAGE_SPINDLE_CW = 103;      // "SPINDLE CW"
inline constexpr int16_t MESSAGE_M96_FOUND = 128;       // "M96 FOUND"
inline constexpr int16_t SETUP_FIND_TOOL = 0;           // setup texts of the GRAPHICS page: "FIND TOOL "
inline constexpr int16_t SETUP_Y_SIZE = 1;              // "Y-SIZE:"
inline constexpr int16_t SETUP_GRAPHICS_KEYS = 2;       // "F1:HELP F2:ZOOM F3:SLOWER F4:FASTER"
inline constexpr int16_t SETUP_ZOOM_KEYS = 3;           // "F1:HELP  WRITE:ZOOM DONE      "
inline constexpr int16_t SETUP_TOOL = 13;               // "TOOL:"
inline constexpr int16_t SETUP_RETURN_TO_EDITOR = 17;   // "PRESS RESET TO RETURN TO EDITOR"
inline constexpr int16_t SETUP_DNC_GRAPHICS_KEYS = 28;  // "F1:HELP F2:ZOOM F3:DISK F4:PROG"
inline constexpr int16_t HEADING_EXECUTION_SPEED = 83;        // "EXECUTION SPEED:" (MILL headings)
inline constexpr int16_t HEADING_EXECUTION_SPEED_LATHE = 55;  // the same text among the LATHE headings
// DNC, programs run from device files and their file views.
inline constexpr int16_t MESSAGE_DNC_PROG_READY = 36;    // "DNC PROG READY"
inline constexpr int16_t MESSAGE_DNC_END_FOUND = 37;     // "DNC END FOUND"
inline constexpr int16_t MESSAGE_NO_DNC_PROG_YET = 38;   // "NO DNC PROG YET"
inline constexpr int16_t MESSAGE_WAIT = 57;              // "WAIT..."
inline constexpr int16_t MESSAGE_LAST_KEY_ERASED = 80;   // "LAST KEY ERASED"
