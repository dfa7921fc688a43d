// The serial on-line monitor: the byte poll with its unlock sequence, echo,
// line editing and recall, and the one-letter commands. Memory commands reach
// memory only through the control address map; every number on a command
// line comes from the peer and is checked before it is used.
#include "diagnostics/online_monitor.h"

#include <cstdlib>
#include <cstring>

#include "diagnostics/address_map.h"
#include "emulator/host.h"
#include "emulator/tick_count.h"
#include "executive/alarms.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/devices/door_hold.h"
#include "executive/discrete_io.h"
#include "executive/executive_services.h"
#include "executive/jog_away.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/mode_words.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "executive/startup.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/macro_variables.h"
#include "interpreter/read_ahead.h"
#include "interpreter/run_state.h"
#include "pages/operator_pages.h"
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "transfer/rs232.h"
#include "transfer/transfer_frame.h"
#if ZELK_MILL
#include "toolchanger/tool_changer.h"
#else
#include "lathe/control/servo_power.h"
#endif

int16_t debug_display_mode;
int16_t monitor_unlock_count;
char monitor_line[monitor_line_limit + 1];
int16_t monitor_line_length;
int32_t block_trace_tick;
int16_t monitor_held_byte = -1;

namespace {

constexpr uint8_t CTRL_C = 3;
constexpr uint8_t BS = 8;
constexpr uint8_t LF = 10;
constexpr uint8_t CR = 13;

// Operator texts the replies use.
constexpr int16_t LABEL_MODE_MEM = is_mill ? 122 : 116;  // "(MEM)"; the modes follow it in operating-mode order
constexpr int16_t STATUS_DOOR_HOLD = 26;
constexpr int16_t STATUS_FEED_HOLD = 27;
constexpr int16_t STATUS_SINGLE_BLOCK_STOP = 34;

constexpr int16_t chain_tc_type = 7;  // the chain tool changer's TOOL CHANGER TYPE
constexpr int16_t tc_axis = 5;        // the axis slot the chain changer's carousel runs on
constexpr int16_t axis_moving_status = is_mill ? 14 : 20;

void send_line(const char* text) { write_line_rs232(text); }

void send_invalid_number() { send_line(get_message_text(MESSAGE_INVALID_NUMBER)); }

// A data-collection reply: STX, the text, ETB, no end of block.
void send_framed(const char* text) {
  send_char_rs232(MONITOR_STX);
  send_text_rs232(text);
  send_char_rs232(MONITOR_ETB);
}

// A waiting CTRL-C on the port ends a dump or a listing (the byte is taken).
// Any other byte is typed ahead for the next command line: it is held for
// the poll, and nothing behind it is looked at until the poll took it.
bool ctrl_c_waiting() {
  if (monitor_held_byte >= 0 || !serial_bytes_waiting()) return false;
  const uint8_t b = read_serial_byte();
  if (b == CTRL_C) return true;
  monitor_held_byte = b;
  return false;
}

// Ready: servos on, which needs the emergency stop released; the alarm
// pages show 102 (SERVOS OFF) while it is not.
bool ready_for_motion() { return machine_ready.load() != 0; }

// A variable number typed as decimal digits, read as hexadecimal: 0x100 is #100.
uint32_t decimal_digits_number(uint32_t v) {
  return (v / 4096) * 1000 + ((v / 256) % 16) * 100 + ((v / 16) % 16) * 10 + v % 16;
}

// Decimal number with a fraction, the whole text (blanks around it allowed).
bool parse_monitor_real(const char* text, double* out) {
  while (*text == ' ') ++text;
  if (*text == 0) return false;
  char* end = nullptr;
  *out = std::strtod(text, &end);
  if (end == text) return false;
  while (*end == ' ') ++end;
  return *end == 0;
}

// Leading decimal digits of text (no sign); 0 when there are none.
int32_t leading_decimal(const char* text) {
  int32_t v = 0;
  for (; *text >= '0' && *text <= '9'; ++text)
    if (v < 100000000) v = v * 10 + (*text - '0');
  return v;
}

// --- commands ---

void command_alarms() {
  char line[600];
  int32_t n = 0;
  if (alarm_count == 0) {
    n = format_string(line, ready_for_motion() ? "(0)" : "(1 102 )");
  } else {
    n = ready_for_motion() ? format_string(line, "(%d ", alarm_count) : format_string(line, "(%d 102", alarm_count + 1);
    for (int16_t i = 0; i < alarm_count && n >= 0; ++i)
      n += format_string_n(line + n, sizeof line - size_t(n), " %d", int32_t(alarm_list[i]));
    if (n >= 0) n += format_string_n(line + n, sizeof line - size_t(n), " )");
  }
  if (n < 0) return;
  format_string_n(line + n, sizeof line - size_t(n), " CT=%.2f", double(last_cycle_times[0]) / 50.0);
  send_line(line);
}

// B and C: one byte or one 16-bit word.
void command_store(uint32_t address, int32_t value, int16_t width) {
  const int16_t r = value < 0 ? -1
                    : width == 1 ? write_address_byte(address, uint8_t(value))
                                 : write_address_word(address, uint16_t(value));
  if (r != 0) send_invalid_number();
}

// Printable form of a dumped byte.
char printable_byte(uint8_t b) {
  int c = b;
  if (c >= 0x80 && c <= 0xBF) c -= 96;
  return (c < 32 || c > 'z') ? '@' : char(c);
}

// A dumped word as "%6d " (signed) or "%4x " (lowercase hexadecimal) put it,
// right-aligned in its field and a blank after; the characters written. A
// dump formats one word for every two bytes of memory, so it is written here
// instead of through the general formatter.
int32_t put_dump_word(char* out, uint16_t w, bool hex) {
  char digits[8];
  int32_t n = 0;
  if (hex) {
    for (uint32_t v = w; n == 0 || v != 0; v >>= 4) digits[n++] = "0123456789abcdef"[v & 15];
  } else {
    const int32_t value = int16_t(w);
    for (uint32_t v = uint32_t(value < 0 ? -value : value); n == 0 || v != 0; v /= 10) digits[n++] = char('0' + v % 10);
    if (value < 0) digits[n++] = '-';
  }
  int32_t at = 0;
  for (int32_t width = hex ? 4 : 6; width > n; --width) out[at++] = ' ';
  while (n > 0) out[at++] = digits[--n];
  out[at++] = ' ';
  out[at] = 0;
  return at;
}

// D (signed words) and H (hexadecimal words), stopping at the end of the area.
void command_dump(uint32_t address, int32_t count, bool hex) {
  const uint32_t area_end = address_area_end(address);
  if (area_end == 0) {
    send_invalid_number();
    return;
  }
  if (count < 2) count = 2;
  const uint64_t wanted = uint64_t(address) + uint32_t(count);
  const uint32_t end = wanted < area_end ? uint32_t(wanted) : area_end;
  char line[160] = "";
  int32_t n = 0;
  // The bytes of a line are read at once: the whole dump lies in one area, so
  // what a byte or word at a time would read is the same.
  uint8_t bytes[16] = {};
  uint32_t line_start = address;
  for (uint32_t a = address; a < end && uint64_t(a) + 2 <= area_end; a += 2) {
    if ((a - address) % 16 == 0) {
      if (a != address) send_line(line);
      line_start = a;
      const uint32_t readable = area_end - a < 16 ? area_end - a : 16;
      if (read_address_bytes(a, readable, bytes) != 0) std::memset(bytes, 0, sizeof bytes);
      n = format_string(line, "[%8lx] ", a);
      for (uint32_t i = a; i < a + 16 && i < end; ++i) line[n++] = printable_byte(bytes[i - a]);
      line[n++] = ' ';
      line[n] = 0;
    }
    uint16_t w = 0;
    std::memcpy(&w, bytes + (a - line_start), 2);
    n += put_dump_word(line + n, w, hex);
    if (ctrl_c_waiting()) break;
  }
  if (n > 0) send_line(line);
}

void command_macro_write(uint32_t first, bool has_value, const char* value_text) {
  if (get_setting(SETTING_MACHINE_DATA_COLLECT) == 0) return;
  const uint32_t n = decimal_digits_number(first);
  double value = 0.0;
  // The LATHE writes its tool offsets through an offset block that a running
  // program executes; an idle monitor has none, so it refuses them rather than
  // answering a write that never lands.
  const bool writable = (n >= 1 && n <= 999) || (is_mill && n >= 2001 && n <= 2800);
  if (has_value && parse_monitor_real(value_text, &value) && writable &&
      write_macro_variable(int32_t(n), float(value)) == 0)
    return;
  // Sound form: a missing or unreadable value is refused, never written as 0.
  char text[64];
  format_string(text, "MACRO, %lu, INVALID", n);
  send_framed(text);
}

// F: copies the word at address over the following words below address + count.
void command_fill(uint32_t address, int32_t count) {
  uint16_t w = 0;
  if (count < 0 || read_address_word(address, &w) != 0) {
    send_invalid_number();
    return;
  }
  if (count <= 2) return;
  // The last word written starts below address + count and may reach one byte past it.
  const uint32_t last = address + 2 * ((uint32_t(count) - 1) / 2);
  if (!address_range_valid(address, last + 2 - address, true)) {
    send_invalid_number();
    return;
  }
  for (uint32_t a = address + 2; a <= last; a += 2) write_address_word(a, w);
}

// L: stored blocks as program text from a program-memory offset.
void command_list(int32_t offset, int32_t count) {
  if (offset < 0 || offset >= program_memory_size) {
    send_invalid_number();
    return;
  }
  if (count < 1) count = 1;
  for (int32_t i = 0; i < count; ++i) {
    if (program_memory[offset] == 0 || !is_block_frame_valid(offset)) break;
    block_to_text(offset, -1, 0);
    send_line(reinterpret_cast<const char*>(block_line_buffer));
    const int32_t next = step_block(offset, 1);
    if (next <= offset || next >= program_memory_size) break;
    offset = next;
    if (ctrl_c_waiting()) break;
  }
  char text[32];
  format_string(text, "POINTER=%8lx", offset);
  send_line(text);
}

// P: the bytes of the running program from the read-ahead's position to its end.
void command_program_bytes() {
  const int16_t index = run_program_index;
  if (index < 0 || index >= directory_entries) return;
  const int32_t start = program_offsets[index];
  const int32_t length = get_program_length(start);
  if (start < 0 || length < 0) return;
  int32_t end = start + length;
  if (end > program_memory_size) end = program_memory_size;
  for (int32_t p = run_position < 0 ? end : run_position; p < end; ++p) {
    char text[8];
    format_string(text, "%03d\r", int32_t(program_memory[p]));
    if (send_text_rs232(text) != 0) return;
  }
}

bool chain_changer_busy() {
#if ZELK_MILL
  return tool_changer_type() == chain_tc_type && (axis_status_words[tc_axis].load() != 0 || chain_tc_state.tc_flags != 0);
#else
  return false;
#endif
}

// The controller status of axis a: the MILL's ten status words, the LATHE's
// twelve per-axis channel words.
int16_t moving_axis_status(int16_t a) {
#if ZELK_MILL
  return axis_status_words[a].load();
#else
  return servo_axis_status_words[a];
#endif
}

void command_run_status() {
  bool running = cycle_running != 0 || is_machine_busy() != 0 || chain_changer_busy();
  // MILL: axes 0-4 and the second board's 6-9 (5 is the chain carousel's slot);
  // LATHE: axes 0-5 and the second board's 6-11.
  const int16_t last_axis = second_board_present.load() ? (is_mill ? 9 : 11) : (is_mill ? 4 : 5);
  for (int16_t a = 0; a <= last_axis && !running; ++a)
    if ((!is_mill || a != 5) && moving_axis_status(a) == axis_moving_status) running = true;
  if (alarm_count != 0) running = false;
  char text[32];
  format_string(text, "CNC Status=%s", running ? "Running" : "Stopped");
  send_line(text);
}

// S: upwards from address to the end of its area (MONITOR_SEARCH_LIMIT).
void command_search(uint32_t address, int32_t value) {
  const uint32_t limit = address_area_end(address);
  if (limit == 0) {
    send_invalid_number();
    return;
  }
  const uint32_t width = (value >= 0 && value < 256) ? 1 : (value >= 0 && value <= 0xFFFF) ? 2 : 4;
  const uint32_t a = search_address_area(address, uint32_t(value), width);
  if (a == limit) send_line("NOT FOUND");
  char text[32];
  format_string(text, "ADDRESS=%8lx", a);
  send_line(text);
}

// A time query: ticks as hours:minutes:seconds, blanks of the fields as '0'.
void format_time_reply(char* out, size_t size, const char* label, int32_t ticks, bool wide_hours) {
  const int32_t per_second = ticks_per_second > 0 ? ticks_per_second : 50;
  const uint32_t s = uint32_t(ticks) / uint32_t(per_second);
  char digits[32];
  format_string(digits, wide_hours ? "%5u:%2u:%2u" : "%3u:%2u:%2u", s / 3600, (s / 60) % 60, s % 60);
  for (char* p = digits; *p; ++p)
    if (*p == ' ') *p = '0';
  format_string_n(out, size, "%s, %s", label, digits);
}

void program_status_reply(char* out, size_t size) {
  char program[16];
  const int32_t number = tail_program >= 0 && tail_program < directory_entries ? program_numbers[tail_program] : -1;
  if (number == mdi_program_number) format_string(program, "MDI");
  else format_string(program, "O%06ld", number);
  const uint32_t parts = uint32_t(m30_counter_1) & 0xFFFF;
  if (feed_hold_flag || jog_away_state != 0) {
    format_string_n(out, size, "PROGRAM,%s,%s,PARTS,%u", program,
                    get_status_text(door_hold_active ? STATUS_DOOR_HOLD : STATUS_FEED_HOLD), parts);
  } else if (cycle_running && single_block_stop == -1 && check_axis_faults() == 0 &&
             controller_device_command.load() == 0) {
    format_string_n(out, size, "%s", get_status_text(STATUS_SINGLE_BLOCK_STOP));
  } else if (cycle_running || is_machine_busy()) {
    format_string_n(out, size, "STATUS, BUSY");
  } else if (alarm_count != 0) {
    format_string_n(out, size, "%s", get_message_text(MESSAGE_ALARM_ON));
  } else {
    format_string_n(out, size, "PROGRAM,%s,IDLE,PARTS,%u", program, parts);
  }
}

void command_query(uint32_t query, bool has_second, int32_t second) {
  if (get_setting(SETTING_MACHINE_DATA_COLLECT) == 0) return;
  char text[128];
  switch (query) {
    case 0x100: format_string(text, "S/N, %ld", get_setting(SETTING_SERIAL_NUMBER)); break;
    case 0x101: format_string(text, "SOFTWARE, %s", get_version_text()); break;
    case 0x102: format_string(text, "MODEL, %.31s", model_name); break;
    case 0x104: format_string(text, "MODE, %s", get_label_text(int16_t(LABEL_MODE_MEM + operating_mode))); break;
    case 0x200: format_string(text, "TOOL CHANGES, %1lu", uint32_t(tool_change_count)); break;
    case 0x201: format_string(text, "USING TOOL, %1d", tool_in_spindle.load()); break;
    case 0x300: format_time_reply(text, sizeof text, "P.O. TIME", power_on_time, true); break;
    case 0x301: format_time_reply(text, sizeof text, "C.S. TIME", motion_time, true); break;
    case 0x303: format_time_reply(text, sizeof text, "LAST CYCLE", last_cycle_times[0], false); break;
    case 0x304: format_time_reply(text, sizeof text, "PREV CYCLE", last_cycle_times[1], false); break;
    case 0x402: format_string(text, "M30 #1, %u", uint32_t(m30_counter_1) & 0xFFFF); break;
    case 0x403: format_string(text, "M30 #2, %u", uint32_t(m30_counter_2) & 0xFFFF); break;
    case 0x500: program_status_reply(text, sizeof text); break;
    case 0x600: {
      const uint32_t n = decimal_digits_number(has_second ? uint32_t(second) : 0);
      float value = MACRO_VACANT;  // #751 without a waiting byte leaves it so
      if (n <= 0x7FFFFFFF && read_macro_variable(int32_t(n), &value) == 0)
        format_string(text, "MACRO, %lu, %14.6f", n, double(value));
      else
        format_string(text, "MACRO, %lu, INVALID", n);
      break;
    }
    default: format_string(text, "UNKNOWN"); break;
  }
  send_framed(text);
}

// G: the default area, or a region of decimal x y w h.
void command_screen_dump(int16_t line_length) {
  if (line_length - 1 <= 5) {
    send_screen_dump(16, 14, 640, 480, false);
    return;
  }
  int32_t v[4] = {0, 0, 640, 480};
  const char* p = monitor_line + 1;
  for (int i = 0; i < 4; ++i) {
    while (*p == ' ') ++p;
    if (*p < '0' || *p > '9') break;
    v[i] = leading_decimal(p);
    while (*p >= '0' && *p <= '9') ++p;
  }
  send_screen_dump(int16_t(v[0] > 32767 ? 32767 : v[0]), int16_t(v[1] > 32767 ? 32767 : v[1]),
                   int16_t(v[2] > 32767 ? 32767 : v[2]), int16_t(v[3] > 32767 ? 32767 : v[3]), true);
}

}  // namespace

int32_t parse_monitor_hex(int16_t start, int16_t end) {
  if (start < 0) start = 0;
  if (end > monitor_line_limit) end = monitor_line_limit;
  if (end - start > 8) return -1;
  uint32_t v = 0;
  for (int16_t i = start; i < end; ++i) {
    const char c = monitor_line[i];
    if (c >= '0' && c <= '9') v = v * 16 + uint32_t(c - '0');
    else if (c >= 'A' && c <= 'F') v = v * 16 + uint32_t(c - 'A' + 10);
    else return -1;
  }
  return int32_t(v);
}

int16_t run_monitor_command() {
  monitor_line[monitor_line_limit] = 0;
  const int16_t length = int16_t(std::strlen(monitor_line));
  const char letter = monitor_line[0];

  // 1-2. the first argument, up to the first blank or comma
  int16_t separator = 1;
  while (separator < length && monitor_line[separator] != ' ' && monitor_line[separator] != ',') ++separator;
  const int32_t first = parse_monitor_hex(1, separator < length ? separator : length);
  if (first == -1) {
    send_invalid_number();
    return 0;
  }
  // 3. the rest: E's value, else the hexadecimal second argument
  const bool has_second = separator + 1 < length;
  int32_t second = 0;
  if (has_second && letter != 'E') second = parse_monitor_hex(int16_t(separator + 1), length);
  const char* rest = has_second ? monitor_line + separator + 1 : "";

  // 4. a locked monitor answers only E and Q
  if (monitor_unlock_count != MONITOR_UNLOCKED && letter != 'E' && letter != 'Q') return 0;

  const uint32_t address = uint32_t(first);
  switch (letter) {
    case 'A': command_alarms(); break;
    case 'B': command_store(address, second, 1); break;
    case 'C': command_store(address, second, 2); break;
    case 'D': command_dump(address, second, false); break;
    case 'H': command_dump(address, second, true); break;
    case 'E': command_macro_write(address, has_second, rest); break;
    case 'F': command_fill(address, second); break;
    case 'G': command_screen_dump(length); break;
    case 'I': {
      const int32_t reg = leading_decimal(monitor_line + 2);
      if (reg < 64) write_controller_register(int16_t(reg), int16_t(leading_decimal(monitor_line + 1) / 100), 'I');
      break;
    }
    case 'J':
      write_controller_register(int16_t(monitor_line[1] - '0'), int16_t(leading_decimal(monitor_line + 2)), 'J');
      break;
    case 'K': return int16_t(first);
    case 'L': command_list(first, second); break;
    case 'P': command_program_bytes(); break;
    case 'Q': command_query(address, has_second, second); break;
    case 'R': command_run_status(); break;
    case 'S': command_search(address, second); break;
    case 'T':
    case 'V': request_screen_text_dump(); break;
    default: break;
  }
  return 0;
}

int16_t poll_online_monitor() {
  // 1-2. one waiting byte, a byte a dump held back first
  uint8_t b;
  if (monitor_held_byte >= 0) {
    b = uint8_t(monitor_held_byte);
    monitor_held_byte = -1;
  } else {
    if (!serial_bytes_waiting()) return 0;
    b = read_serial_byte();
  }
  main_loop_key_marker = 0;
  return take_monitor_byte(b);
}

int16_t take_monitor_byte(uint8_t b) {
  // 3. the unlock sequence, compared as received
  if (monitor_unlock_count < MONITOR_UNLOCKED) {
    if (b == uint8_t(monitor_unlock_sequence[monitor_unlock_count])) ++monitor_unlock_count;
    else monitor_unlock_count = 0;  // the mismatching byte does not start a new attempt
    if (monitor_unlock_count == MONITOR_UNLOCKED) {
      send_line("");
      send_line("                CAUTION!!!");
      send_line("THIS ON-LINE MONITOR SHOULD BE USED BY ZELK ONLY!");
      send_line("     USE CTRL-X TO DISABLE IT, THANK YOU.");
      monitor_line_length = 0;
      b = 0;
    }
  }

  // 4-5. upper case, echo
  if (b >= 'a' && b <= 'z') b = uint8_t(b - 'a' + 'A');
  const bool echo = monitor_unlock_count == MONITOR_UNLOCKED ||
                    (get_setting(SETTING_MACHINE_DATA_COLLECT) != 0 && get_setting(SETTING_MACHINE_DATA_ECHO) != 0);
  // The byte that completed the unlock (now 0) is not echoed.
  if (echo && b != '>' && b != 0) send_byte_rs232(b);

  // 6. the byte's action
  if (monitor_line_length < 0 || monitor_line_length > monitor_line_limit) monitor_line_length = 0;
  int16_t key = 0;
  switch (b) {
    case 0:
    case LF: break;
    case CR:
    case CTRL_C:
    case '?':
      monitor_line[monitor_line_length] = 0;
      send_line("");
      key = run_monitor_command();
      send_line("");
      send_text_rs232(">");
      if (b == CR) monitor_line_length = 0;
      else send_text_rs232(monitor_line);  // the operator continues the same line
      break;
    case BS:
      if (monitor_line_length > 0) --monitor_line_length;
      break;
    case '>': {
      const char c = monitor_line[monitor_line_length];
      if (c >= ' ' && c <= 'Z' && monitor_line_length <= monitor_recall_limit) {
        send_byte_rs232(uint8_t(c));
        ++monitor_line_length;
      }
      break;
    }
    default:
      if (b < ' ' || (b > 'Z' && b != '_')) {
        monitor_unlock_count = 0;  // CTRL-X and every other such byte lock the monitor
      } else if (monitor_line_length < monitor_line_limit) {
        monitor_line[monitor_line_length++] = char(b);
      }
      break;
  }
  return key;
}

void request_screen_text_dump() { screen_text_dump_request = -1; }

void reset_online_monitor_words() {
  debug_display_mode = 0;
  monitor_unlock_count = 0;
  std::memset(monitor_line, 0, sizeof monitor_line);
  monitor_line_length = 0;
  block_trace_tick = 0;
  monitor_held_byte = -1;
}
