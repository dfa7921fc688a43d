// The two-wire serial bus of the control board: a byte-wise master driver for
// the board's bus controller (start, address, register, data bytes, repeated
// start, stop), each wait bounded by a 40 ms time-out (two ticks) on the
// millisecond clock. On the host the controller's registers are emulated by
// one of two back ends: the clock stand-in, a controller with the clock chip
// (clock_chip.h) behind it at address 0xD0; or the null bus, plain registers
// with nothing behind them, on which every transfer times out. Runs on the
// CNC thread.
#pragma once
#include <cstdint>

// Controller registers: byte offsets into the register block (4-byte stride).
inline constexpr int bus_reg_own_address = 0;  // set-up value 90
inline constexpr int bus_reg_frequency = 4;    // set-up value 18
inline constexpr int bus_reg_control = 8;
inline constexpr int bus_reg_status = 12;
inline constexpr int bus_reg_data = 16;
inline constexpr int bus_reg_reset = 32;       // cleared by reset_bus

// Control bits.
inline constexpr uint8_t bus_enable = 0x80;         // idle / stop when alone
inline constexpr uint8_t bus_master = 0x20;         // set: start
inline constexpr uint8_t bus_transmit = 0x10;       // set: sending, clear: receiving
inline constexpr uint8_t bus_no_ack = 0x08;         // no acknowledge on the next byte
inline constexpr uint8_t bus_repeat = 0x04;         // repeated start
// Status bits.
inline constexpr uint8_t bus_busy = 0x20;
inline constexpr uint8_t bus_byte_done = 0x02;
inline constexpr uint8_t bus_no_ack_seen = 0x01;    // the addressed device did not answer

inline constexpr int32_t bus_timeout_ms = 40;  // two ticks of 20 ms

enum class bus_backend : uint8_t { clock_stand_in, null_bus };
extern bus_backend two_wire_backend;  // which controller answers the registers

// --- register access (the emulated controller) ---
uint8_t read_bus_register(int reg);
void write_bus_register(int reg, uint8_t value);

// --- driver: 0 on success, -1 on a time-out ---
int16_t wait_bus_free();
int16_t wait_byte_done();
int16_t reset_bus();
int16_t init_bus();
int16_t bus_start();
int16_t bus_repeat_start();
int16_t bus_stop();
int16_t bus_send_byte(uint8_t byte);
int16_t bus_send_address(uint8_t address);
int16_t bus_send_register(uint8_t reg);
int16_t bus_receive_byte(uint8_t* out);  // out is 255 after a time-out
// count registers from first into buffer[first ...] of the device at address.
int16_t bus_read(uint8_t device, int first, int count, uint8_t* buffer);
int16_t bus_write(uint8_t device, int first, int count, const uint8_t* buffer);
