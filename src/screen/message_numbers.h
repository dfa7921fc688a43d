// Message-line texts by number: message n is the operator text at the
// message category base + n (get_message_text). One list, so every area that
// shows a message names it the same way.
#pragma once
#include <cstdint>

inline constexpr int16_t MESSAGE_FUNCTION_LOCKED = 0;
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
inline constexpr int16_t MESSAGE_BAD_NAME = 15;
inline constexpr int16_t MESSAGE_ALARM_ON = 16;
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
inline constexpr int16_t MESSAGE_CAN_NOT_COPY = 77;
inline constexpr int16_t MESSAGE_END_OF_PROG = 78;
inline constexpr int16_t MESSAGE_EMPTY_PROG = 79;
inline constexpr int16_t MESSAGE_CANT_UNDO = 83;
inline constexpr int16_t MESSAGE_NOT_FOUND = 84;
inline constexpr int16_t MESSAGE_DISPLAYS_OFF = 91;
inline constexpr int16_t MESSAGE_DELETE = 92;
inline constexpr int16_t MESSAGE_POWER_DOWN = 97;
inline constexpr int16_t MESSAGE_RESET_FIRST = 102;
inline constexpr int16_t MESSAGE_ALTER = 107;
inline constexpr int16_t MESSAGE_SERVO_IS_ON = 108;
inline constexpr int16_t MESSAGE_NO_ZERO = 110;
inline constexpr int16_t MESSAGE_PRESS_EMG_STOP = 109;
inline constexpr int16_t MESSAGE_OVERWRITE = 130;
inline constexpr int16_t MESSAGE_SENDING_VARS = 132;
inline constexpr int16_t MESSAGE_SENDING_ADDRESS_DUMP = 138;
inline constexpr int16_t MESSAGE_WAITING_FOR_DATA = 147;
inline constexpr int16_t MESSAGE_ZERO_ALL = 152;  // "ZERO ALL (Y/N)?"
inline constexpr int16_t MESSAGE_SERIAL_SEND_DONE = 148;
inline constexpr int16_t MESSAGE_SERIAL_RECEIVE_DONE = 149;
inline constexpr int16_t MESSAGE_LOAD_OFFSETS = 157;
inline constexpr int16_t MESSAGE_NOT_AVAILABLE_RUNNING = 191;
