// The two-wire bus: the master driver as the board runs it, and the emulated
// bus controller under it. The controller (clock stand-in back end) follows
// the register protocol of the board's controller: setting the master bit
// starts a transfer, clearing it stops one, a byte written to the data
// register while transmitting is an address, a register number or data; a
// read of the data register while receiving starts the next byte. Only the
// clock chip answers, at 0xD0. The null bus keeps plain registers, so every
// byte wait ends with its time-out. Runs on the CNC thread.
#include "emulator/two_wire_bus.h"

#include "emulator/clock_chip.h"
#include "emulator/platform/platform.h"

bus_backend two_wire_backend = bus_backend::clock_stand_in;

namespace {

enum class bus_phase : uint8_t { idle, address, reg, write, read, ignored };

uint8_t registers[40];      // the register block (every fourth byte used)
bus_phase phase;            // what the next data byte means
uint8_t chip_pointer;       // the chip's register pointer, 0-7
bool chip_written;          // the chip took data in this transfer

uint8_t& reg_byte(int reg) { return registers[reg]; }

void controller_write_control(uint8_t value) {
  uint8_t old = reg_byte(bus_reg_control);
  uint8_t& status = reg_byte(bus_reg_status);
  if (!(value & bus_enable)) {
    status &= uint8_t(~bus_busy);
    phase = bus_phase::idle;
  } else if ((value & bus_master) && !(old & bus_master)) {  // start
    status |= bus_busy;
    phase = bus_phase::address;
    chip_written = false;
    clock_stand_in_latch();
  } else if (!(value & bus_master) && (old & bus_master)) {  // stop
    status &= uint8_t(~bus_busy);
    if (chip_written) clock_stand_in_stop();
    chip_written = false;
    phase = bus_phase::idle;
  } else if ((value & bus_repeat) && (value & bus_master)) {  // repeated start
    phase = bus_phase::address;
  }
  reg_byte(bus_reg_control) = uint8_t(value & ~bus_repeat);
}

void controller_write_data(uint8_t value) {
  reg_byte(bus_reg_data) = value;
  uint8_t& status = reg_byte(bus_reg_status);
  if (!(status & bus_busy) || !(reg_byte(bus_reg_control) & bus_transmit)) return;
  switch (phase) {
    case bus_phase::address:
      if ((value & 0xFE) == clock_chip_address) {
        phase = (value & 1) ? bus_phase::read : bus_phase::reg;
        status &= uint8_t(~bus_no_ack_seen);
      } else {
        phase = bus_phase::ignored;
        status |= bus_no_ack_seen;
      }
      break;
    case bus_phase::reg:
      chip_pointer = value & 7;
      phase = bus_phase::write;
      break;
    case bus_phase::write:
      clock_stand_in_write(chip_pointer, value);
      chip_pointer = (chip_pointer + 1) & 7;
      chip_written = true;
      break;
    default:
      break;
  }
  status |= bus_byte_done;
}

uint8_t controller_read_data() {
  uint8_t value = reg_byte(bus_reg_data);
  uint8_t& status = reg_byte(bus_reg_status);
  if ((status & bus_busy) && phase == bus_phase::read && !(reg_byte(bus_reg_control) & bus_transmit)) {
    reg_byte(bus_reg_data) = clock_stand_in_read(chip_pointer);
    chip_pointer = (chip_pointer + 1) & 7;
    status |= bus_byte_done;
  }
  return value;
}

}  // namespace

uint8_t read_bus_register(int reg) {
  if (reg < 0 || reg >= int(sizeof registers)) return 0;
  if (two_wire_backend == bus_backend::clock_stand_in && reg == bus_reg_data) return controller_read_data();
  return registers[reg];
}

void write_bus_register(int reg, uint8_t value) {
  if (reg < 0 || reg >= int(sizeof registers)) return;
  if (two_wire_backend == bus_backend::null_bus) {
    registers[reg] = value;
    return;
  }
  switch (reg) {
    case bus_reg_control:
      controller_write_control(value);
      break;
    case bus_reg_status:  // the busy bit belongs to the bus
      registers[reg] = uint8_t((registers[reg] & bus_busy) | (value & ~bus_busy));
      break;
    case bus_reg_data:
      controller_write_data(value);
      break;
    default:
      registers[reg] = value;
      break;
  }
}

// --- driver ---

static int16_t wait_for_status(uint8_t bit, bool set) {
  uint64_t deadline = platform::now_ms() + bus_timeout_ms;
  while (((read_bus_register(bus_reg_status) & bit) != 0) != set)
    if (platform::now_ms() > deadline) return -1;
  return 0;
}

int16_t wait_bus_free() { return wait_for_status(bus_busy, false); }
int16_t wait_byte_done() { return wait_for_status(bus_byte_done, true); }

static void clear_byte_done() {
  write_bus_register(bus_reg_status, uint8_t(read_bus_register(bus_reg_status) & ~bus_byte_done));
}

int16_t reset_bus() {
  write_bus_register(bus_reg_reset, 0);
  write_bus_register(bus_reg_control, 0x00);
  write_bus_register(bus_reg_control, 0xA0);
  read_bus_register(bus_reg_data);
  write_bus_register(bus_reg_status, 0);
  write_bus_register(bus_reg_control, 0x00);
  write_bus_register(bus_reg_control, 0x80);
  return wait_bus_free();
}

int16_t init_bus() {
  write_bus_register(bus_reg_frequency, 18);
  write_bus_register(bus_reg_own_address, 90);
  write_bus_register(bus_reg_control, 0xA8);
  return reset_bus();
}

int16_t bus_start() {
  if (wait_bus_free()) return -1;
  uint8_t control = read_bus_register(bus_reg_control);
  write_bus_register(bus_reg_control, uint8_t(control | bus_transmit));
  write_bus_register(bus_reg_control, uint8_t(control | bus_transmit | bus_master));
  return 0;
}

int16_t bus_repeat_start() {
  write_bus_register(bus_reg_control, uint8_t(read_bus_register(bus_reg_control) | bus_repeat));
  return 0;
}

int16_t bus_stop() {
  write_bus_register(bus_reg_control, bus_enable);
  int16_t r = wait_bus_free();
  clear_byte_done();
  return r;
}

int16_t bus_send_byte(uint8_t byte) {
  write_bus_register(bus_reg_data, byte);
  int16_t r = wait_byte_done();
  clear_byte_done();
  return r;
}

int16_t bus_send_address(uint8_t address) { return bus_send_byte(address); }
int16_t bus_send_register(uint8_t reg) { return bus_send_byte(reg); }

int16_t bus_receive_byte(uint8_t* out) {
  uint8_t value = read_bus_register(bus_reg_data);
  if (read_bus_register(bus_reg_status) & bus_busy) {
    if (wait_byte_done()) {
      *out = 255;
      return -1;
    }
    clear_byte_done();
  }
  *out = value;
  return 0;
}

// A failed step leaves the bus stopped, so the next transfer can start.
static int16_t bus_failed() {
  bus_stop();
  return -1;
}

int16_t bus_read(uint8_t device, int first, int count, uint8_t* buffer) {
  if (bus_start()) return -1;
  if (bus_send_address(device) || bus_send_register(uint8_t(first))) return bus_failed();
  bus_repeat_start();
  if (bus_send_address(uint8_t(device + 1))) return bus_failed();
  write_bus_register(bus_reg_control, uint8_t(read_bus_register(bus_reg_control) & ~bus_transmit));
  uint8_t dummy;
  if (bus_receive_byte(&dummy)) return bus_failed();
  for (int i = 0; i < count; ++i) {
    if (i == count - 2)
      write_bus_register(bus_reg_control, uint8_t(read_bus_register(bus_reg_control) | bus_no_ack));
    if (i == count - 1 && bus_stop()) return -1;
    if (bus_receive_byte(&buffer[first + i])) return bus_failed();
  }
  return 0;
}

int16_t bus_write(uint8_t device, int first, int count, const uint8_t* buffer) {
  if (bus_start()) return -1;
  if (bus_send_address(device) || bus_send_register(uint8_t(first))) return bus_failed();
  for (int i = 0; i < count; ++i)
    if (bus_send_byte(buffer[first + i])) return bus_failed();
  return bus_stop();
}
