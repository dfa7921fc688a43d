// The LATHE's turret as the emulated motion controller answers it (D20,
// D26): a motor turret (types 2 and 3) takes the time its device sequences
// take on a healthy machine, one step call a millisecond: the unclamp and
// clamp waits their TURRET LOCK DELAY (type 3: at least 200 calls), a
// rotation half the TURRET IN POS DELAY for each station it passes (each
// half of a station step comes at a quarter of its time-out) and its
// settling calls at the end; a rotation from an unknown station first
// searches the home station. The servo turret moves its axis (at once) and
// dwells, the gang tool and the tool post select at once. A completed change
// leaves the tool at the cutting position without a fault. A rotation the
// control takes back (RESET, E-STOP) leaves the turret on the last station
// it passed and tool_in_spindle at 0, as the rotation step does, so the next
// change searches home first. Hardware-emulation thread: it writes only
// tool_in_spindle and its own mechanism words; the usage count and the
// status words the sequences also touch are kept by the control as it posts
// the command (post_turret_device_command). turret_selected_tool, the
// direction mode and the settings were written before the command was
// posted (the mailbox's release and acquire order it).
#include "emulator/hw_emulation.h"
#include "executive/controller_mailbox.h"
#include "executive/discrete_io.h"
#include "executive/io_numbers.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "lathe/devices/turret.h"
#include "lathe/devices/turret_sequences.h"
#include "executive/controller_registers.h"

namespace {

constexpr uint32_t type3_least_lock_calls = 200;  // type 3 waits at least this long for unclamp and clamp
constexpr uint32_t type3_settle_calls = 75;       // type 3 after the motor stopped on the station
constexpr uint32_t type2_settle_calls = 200;      // type 2 likewise
constexpr uint32_t debounce_calls = 5;            // readings a switch must hold

// The mechanism: the station at the cutting position (0 not yet known) and
// the rotation under way.
int16_t turret_station;
struct turret_rotation_run {
  bool active = false;
  uint64_t start = 0;       // ms
  uint32_t station_ms = 0;  // time a station takes to pass
  int16_t home_from = 0;    // station the home search starts on
  int16_t home_count = 0;   // stations the home search passes (forward)
  int16_t from = 0;         // station the rotation proper starts on
  int16_t direction = 1;
  int16_t count = 0;        // stations the rotation proper passes
} turret_run;

int16_t wrap_station(int32_t s, int16_t n) {
  if (n <= 0) return 1;
  s = ((s - 1) % n + n) % n + 1;
  return int16_t(s);
}

bool motor_turret() {
  const int16_t type = tool_changer_type();
  return type == 2 || type == 3;
}

// The stations the rotation passed by now: where the turret stands.
int16_t station_reached(uint64_t now) {
  const int16_t n = number_of_tools();
  const uint64_t passed = turret_run.station_ms == 0 ? 0 : (now - turret_run.start) / turret_run.station_ms;
  if (passed <= uint64_t(turret_run.home_count)) return wrap_station(turret_run.home_from + int32_t(passed), n);
  const uint64_t on = passed - turret_run.home_count;
  const int32_t moved = on < uint64_t(turret_run.count) ? int32_t(on) : turret_run.count;
  return wrap_station(turret_run.from + turret_run.direction * moved, n);
}

// A rotation the control took back leaves the turret where it got to.
void settle_rotation(uint64_t now) {
  if (!turret_run.active) return;
  turret_station = station_reached(now);
  turret_run.active = false;
}

// Starts the rotation of a motor turret to the command's tool; its time in ms.
uint32_t start_rotation(int32_t tool, uint64_t now) {
  const int16_t n = number_of_tools();
  int32_t target = tool >= 100 ? tool / 100 : tool;
  if (target <= 0) target = n;
  else if (target > n) target = 1;
  const int16_t known = tool_in_spindle.load();
  if (turret_station < 1 || turret_station > n)
    turret_station = known >= 1 && known <= n ? turret_tool_to_position(known) : int16_t(1);
  const int16_t cur = known >= 1 && known <= n ? turret_tool_to_position(known) : int16_t(0);
  const int16_t tpos = turret_tool_to_position(int16_t(target));
  if (cur != 0 && cur == tpos) return 0;
  const bool type3 = tool_changer_type() == 3;
  const int32_t in_pos = par<LPAR_TURRET_IN_POS_DELAY>();
  turret_run = turret_rotation_run{};
  turret_run.active = true;
  turret_run.start = now;
  turret_run.station_ms = uint32_t(in_pos > 4 ? in_pos / 2 : 2) + 2 * debounce_calls;
  uint32_t extra = type3 ? type3_settle_calls : type2_settle_calls;
  turret_run.from = cur;
  if (cur == 0) {
    // The home search turns forward to station 1, then settles there.
    turret_run.home_from = turret_station;
    turret_run.home_count = int16_t((n + 1 - turret_station) % n);
    turret_run.from = 1;
    const int32_t lock = par<LPAR_TURRET_LOCK_DELAY>();
    extra += uint32_t(lock > 0 ? lock : 0) + (type3 ? type3_least_lock_calls : 0);
  } else {
    turret_run.home_from = cur;
  }
  const turret_rotation_rec way = compute_turret_rotation(turret_run.from, tpos);
  turret_run.direction = way.direction;
  turret_run.count = way.count;
  tool_in_spindle.store(0);  // between stations until the rotation ends
  return uint32_t(turret_run.home_count + turret_run.count) * turret_run.station_ms + extra;
}

}  // namespace

uint32_t start_turret_command(int16_t command, int32_t code, int32_t tool, uint64_t now) {
  settle_rotation(now);
  if (command != 50 || !motor_turret()) return 0;
  const int32_t base = tool_changer_type() == 2 ? TURRET_MOTOR_2_BASE : TURRET_MOTOR_3_BASE;
  const int32_t lock = par<LPAR_TURRET_LOCK_DELAY>();
  const uint32_t lock_calls = uint32_t(lock > 0 ? lock : 0);
  if (code == base + 10 + TURRET_STEP_WAIT_UNCLAMPED || code == base + 10 + TURRET_STEP_WAIT_CLAMPED) {
    if (base == TURRET_MOTOR_3_BASE) return lock_calls > type3_least_lock_calls ? lock_calls : type3_least_lock_calls;
    return debounce_calls + lock_calls;
  }
  if (code == base + TURRET_STEP_ROTATE) return start_rotation(tool, now);
  return 0;
}

void watch_turret_rotation(uint64_t now) {
  if (turret_run.active && controller_mailbox.pending.load(std::memory_order_acquire) == 0) settle_rotation(now);
}

void complete_turret_command(int16_t command, int32_t code, int32_t tool) {
  const int16_t stations = number_of_tools();
  if (command == 50 && code == TURRET_SERVO_BASE + TURRET_STEP_FINISH) {
    // Select tool: 0 makes tool 1 current, a station number that tool, anything else changes nothing.
    const int16_t selected = turret_selected_tool;
    if (selected == 0) tool_in_spindle.store(1);
    else if (selected >= 1 && selected <= stations) tool_in_spindle.store(selected);
    return;
  }
  const bool rotation = command == 50 && (code == TURRET_MOTOR_2_BASE + TURRET_STEP_ROTATE ||
                                           code == TURRET_MOTOR_3_BASE + TURRET_STEP_ROTATE);
  const bool off_turret = command == 49 && (code == TURRET_GANG_TOOL || code == TURRET_TOOL_POST);
  if (!rotation && !off_turret) return;
  if (rotation) turret_run.active = false;
  // The tool of the command (T0303 may come as 303) becomes current; a
  // rotation wraps it into the stations.
  int32_t target = tool >= 100 ? tool / 100 : tool;
  if (rotation) {
    if (target <= 0) target = stations;
    else if (target > stations) target = 1;
    turret_station = turret_tool_to_position(int16_t(target));
  }
  tool_in_spindle.store(int16_t(target));
}

namespace {

uint32_t input_bit(int16_t n) { return 1u << (31 - input_bit_map[n]); }

// Sets the bits of on and clears those of off in one input word, leaving
// the inputs held by a script or test as they are held.
void hold_level(std::atomic<uint32_t>& word, int bank, uint32_t on, uint32_t off) {
  const uint32_t held = held_inputs_on[bank].load(std::memory_order_acquire) |
                        held_inputs_off[bank].load(std::memory_order_acquire);
  if (const uint32_t set = on & ~held) word.fetch_or(set);
  if (const uint32_t clear = off & ~held) word.fetch_and(~clear);
}

}  // namespace

void hold_turret_clamped_inputs() {
  switch (tool_changer_type()) {
    case 0: case 1: case 4:  // servo turret: not unlocked, locked
      hold_level(input_word, 0, input_bit(LINPUT_TURRET_LOCKED), input_bit(LINPUT_TURRET_UNLOCKED));
      break;
    case 2:  // motor turret, bank 1: on a station, clamped
      hold_level(input_word, 0, 0, input_bit(LINPUT_TURRET_LOCKED) | input_bit(LINPUT_TURRET_SLOW_UNCLAMP));
      break;
    case 3:  // motor turret, bank 2: clamped, no station mark under way
      hold_level(input_word, 0, input_bit(LINPUT_TURRET_UNLOCKED), 0);
      hold_level(input_word_2, 1, 0, input_bit(LINPUT2_TURRET_STATION_MARK));
      break;
    default: break;
  }
}

// --- the spindle tap registers ---

namespace {

constexpr int32_t ticks_per_minute = 3000;    // 50 ticks a second
constexpr int32_t healthy_gear_ratio = 100;   // 1.00
constexpr int32_t healthy_speed_scale = 10000;
int64_t spindle_turn_fraction;  // rpm x counts per turn not yet a whole count (in 1/3000 counts)
int32_t spindle_turn_position;  // counts within the turn, 0 .. counts per turn - 1

}  // namespace

void step_spindle_tap_registers(int32_t rpm, uint32_t outputs, bool ticked) {
  spindle_tap_registers_rec& t = spindle_tap_registers;
  for (int s = 0; s < 2; ++s) {
    t.gear_ratio[s].store(healthy_gear_ratio, std::memory_order_relaxed);
    t.speed_scale[s].store(healthy_speed_scale, std::memory_order_relaxed);
  }
  if (!ticked) return;
  const int32_t per_turn = emulated_board_setup.spindle_counts_per_rev.load(std::memory_order_relaxed);
  const int32_t sign = outputs == 1 ? 1 : outputs == 2 ? -1 : 0;
  if (per_turn <= 0 || sign == 0 || rpm <= 0) return;
  spindle_turn_fraction += int64_t(rpm) * per_turn;
  const int32_t moved = int32_t(spindle_turn_fraction / ticks_per_minute);
  spindle_turn_fraction %= ticks_per_minute;
  if (moved == 0) return;
  t.delta_counts[0].fetch_add(sign * moved, std::memory_order_relaxed);
  // The index passes when the turn is completed either way.
  const int64_t next = int64_t(spindle_turn_position) + int64_t(sign) * moved;
  int64_t within = next % per_turn;
  if (within < 0) within += per_turn;
  if (next >= per_turn || next < 0) {
    t.latched_position[0].store(int32_t(within), std::memory_order_relaxed);
    t.index_flag[0].store(1, std::memory_order_relaxed);
  }
  spindle_turn_position = int32_t(within);
}

void take_tap_command(int16_t command, int32_t spindle_counts) {
  if (command == 17 || command == 18 || command == 88 || command == 89)
    spindle_tap_registers.tap_bottom.store(spindle_counts, std::memory_order_relaxed);
}

void reset_spindle_tap_emulation() {
  spindle_turn_fraction = 0;
  spindle_turn_position = 0;
  spindle_tap_registers_rec& t = spindle_tap_registers;
  for (int s = 0; s < 2; ++s) {
    t.delta_counts[s].store(0);
    t.latched_position[s].store(0);
    t.index_flag[s].store(0);
  }
  t.tap_bottom.store(0);
}
