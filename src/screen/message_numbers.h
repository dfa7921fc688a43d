// Message-line texts by number: message n is the operator text at the
// message category base + n (get_message_text). One list, so every area that
// shows a message names it the same way.
#pragma once
#include <cstdint>

inline constexpr int16_t MESSAGE_FUNCTION_LOCKED = 0;
inline constexpr int16_t MESSAGE_WRONG_MODE = 2;
inline constexpr int16_t MESSAGE_WAIT_OR_RESET = 3;
inline constexpr int16_t MESSAGE_INVALID_AXIS = 5;
inline constexpr int16_t MESSAGE_EMPTY = 6;
inline constexpr int16_t MESSAGE_PLEASE_WAIT = 7;
inline constexpr int16_t MESSAGE_SENDING = 8;
inline constexpr int16_t MESSAGE_RS232_ABORT = 11;
inline constexpr int16_t MESSAGE_SYSTEM_ERROR = 19;
inline constexpr int16_t MESSAGE_INVALID_NUMBER = 20;
inline constexpr int16_t MESSAGE_BLOCK_TOO_LONG = 24;
inline constexpr int16_t MESSAGE_DRYRUN_OVERRIDE = 25;
inline constexpr int16_t MESSAGE_MEMORY_FULL = 27;
inline constexpr int16_t MESSAGE_UNDEFINED = 39;
inline constexpr int16_t MESSAGE_SENDING_OFFSET = 68;
inline constexpr int16_t MESSAGE_SENDING_PARS = 69;
inline constexpr int16_t MESSAGE_SENDING_SETTING = 70;
inline constexpr int16_t MESSAGE_DISPLAYS_OFF = 91;
inline constexpr int16_t MESSAGE_RESET_FIRST = 102;
inline constexpr int16_t MESSAGE_SERVO_IS_ON = 108;
inline constexpr int16_t MESSAGE_PRESS_EMG_STOP = 109;
inline constexpr int16_t MESSAGE_SENDING_VARS = 132;
inline constexpr int16_t MESSAGE_SENDING_ADDRESS_DUMP = 138;
inline constexpr int16_t MESSAGE_SERIAL_SEND_DONE = 148;
inline constexpr int16_t MESSAGE_NOT_AVAILABLE_RUNNING = 191;
