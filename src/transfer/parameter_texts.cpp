// The parameter file's common part (its head through the lead-screw check
// word, the lead-screw blocks, the N and V word parsers), the settings file's
// writer and reader, and the line writer and reader of a destination that
// every table text uses. Each configuration's whole parameter file is
// parameter_file_mill.cpp / parameter_file_lathe.cpp. CNC thread.
#include "transfer/table_texts.h"

#include <cstring>

#include "config.h"
#include "emulator/clock_chip.h"
#include "emulator/date_time.h"
#include "emulator/host.h"
#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/controller_registers.h"
#include "executive/derived_values.h"
#include "executive/discrete_io.h"
#include "executive/parameters.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "executive/stored_tables.h"
#include "executive/text_formats.h"
#include "diagnostics/online_monitor.h"
#include "pages/settings_table.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "screen/graphics_driver.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "transfer/disk_read.h"
#include "transfer/disk_transfer.h"
#include "transfer/file_board.h"
#include "transfer/rs232.h"
#include "transfer/transfer_frame.h"

namespace {

constexpr int16_t label_sending_lead_screw = 36;  // "SENDING ?LSC"
constexpr int16_t label_lead_screw_head = 37;     // "(? LEAD SCREW COMP)"
constexpr int16_t label_settings_head = 38;       // "(SETTINGS)"
constexpr int16_t disk_text_filter = 2;           // the program-text filter of the disk reader

// The header line's per-axis kinds (the axes and common counts are the configuration's).
constexpr int16_t file_kinds = 46;
constexpr int16_t lead_screw_entries = 256;

// A line formatted and written; -1 when the writer refused it.
template <typename... A>
int16_t put_line(text_line_writer put, const char* format, const A&... args) {
  char line[160];
  format_string(line, format, args...);
  return put(line);
}
// A line whose number is formatted with one digit too many, that first digit then replaced by 'N'.
template <typename... A>
int16_t put_numbered_line(text_line_writer put, const char* format, const A&... args) {
  char line[160];
  format_string(line, format, args...);
  line[0] = 'N';
  return put(line);
}

// The text with its '?' replaced by letter.
void with_axis_letter(const char* text, char letter, char* out, size_t size) {
  size_t i = 0;
  for (; text[i] && i + 1 < size; ++i) out[i] = text[i] == '?' ? letter : text[i];
  out[i] = 0;
}

// The first motion-controller board's version field, else its version text.
void board_version(int16_t board, char* out, size_t size) {
  if (board == 1) {
    if (software_id_text[0]) format_string_n(out, size, "%.4s", software_id_text);
    else format_string_n(out, size, "%.8s", controller_version_text);
  } else {
    if (board2_version_code[0]) format_string_n(out, size, "%.4s", board2_version_code);
    else format_string_n(out, size, "%.8s", board2_version_text);
  }
}

}  // namespace

// --- destinations ---

text_line_writer line_writer_of(int16_t dest) {
  static int16_t (*const functs[2])(const char*) = {write_disk_line, write_line_rs232};
  return functs[dest == DEST_DISK ? 0 : 1];
}

int16_t receive_text_line(int16_t dest, int16_t mode, int16_t state) {
  if (dest == DEST_DISK) return mode == 1 ? disk_receive_line(1, disk_text_filter) : disk_receive_line(mode, 0);
  return serial_receive_line(mode, state);
}

void read_framed_text(int16_t dest, bool framed, text_line_taker line, void* context) {
  bool start = framed, end = false;
  for (;;) {
    const int16_t length = receive_text_line(dest, 1, start ? 1 : 0);
    if (length < 0) break;
    if (end) break;  // the end of block behind the closing '%', read and dropped
    if (token_text_buffer[0] == '%') {
      if (start) end = true;
      start = true;
      continue;
    }
    if (start && !line(length, context)) break;
  }
}

int16_t scan_line_words(int16_t length, const char* letters, int16_t unknown, text_word_taker take, void* context) {
  const char* text = token_text_buffer;
  for (int16_t i = 0; i < length;) {
    const char c = text[i];
    if (c == '\n' || c == ';') break;
    if (c == '\r' || c == ' ' || c == '\t' || c == ',') {
      ++i;
      continue;
    }
    if (c == '(') {
      const char* close = static_cast<const char*>(std::memchr(text + i, ')', size_t(length - i)));
      if (!close) return -4;
      i = int16_t(close - text + 1);
      continue;
    }
    if (c < 'A' || c > 'Z') return -5;
    if (letters && !std::strchr(letters, c)) return unknown;
    int16_t end = 0, decimals = 0;
    if (scan_number_text(int16_t(i + 1), 21, &end, &decimals) != -1) return -1;
    const int16_t count = int16_t(end - (i + 1));
    if (count > 20) return -2;
    const int16_t code = take(c, int16_t(i + 1), count, context);
    if (code != 0) return code;
    i = end;
  }
  return 0;
}

int16_t text_word_error_alarm(int16_t code) {
  switch (code) {
    case -10: return ALARM_FILE_INVALID_V_CODE;
    case -5: return ALARM_RS232_OVERRUN;
    case -4: return ALARM_RS232_PARITY_ERROR;
    case -3: return ALARM_RS232_FRAMING_ERROR;
    case -2: return ALARM_RS232_BREAK;
    default: return ALARM_RS232_WORD_SCAN;
  }
}

// --- parameter file ---

int16_t write_parameter_file_head(text_line_writer put, int16_t rotary_count) {
  show_message(get_message_text(MESSAGE_SENDING_PARS), 1);
  char text[48];
  if (put("(PARAMETERS)") != 0) return -1;
  if (put_line(put, "(%s p %s %s)", get_version_text(), build_stamp[0], build_stamp[1]) != 0) return -1;
  if (put_line(put, "(S/N %ld)", get_setting(SETTING_SERIAL_NUMBER)) != 0) return -1;
  if (put_line(put, "(%d %d %d %d)", parameter_axis_count, file_kinds, common_parameter_count, rotary_count) != 0)
    return -1;
  if (put_line(put, "(MODEL %s)", model_name) != 0) return -1;
  if (clock_present) {
    format_current_date(text);
    if (put_line(put, "(DATE: %s)", text) != 0) return -1;
    format_current_time(text);
    if (put_line(put, "(TIME: %s)", text) != 0) return -1;
  }
  format_ticks_hms(text, uint32_t(power_on_time));
  if (put_line(put, "(RUN TIME %s)", text) != 0) return -1;
  board_version(1, text, sizeof text);
  if (put_line(put, "(TELDO#1 %s)", text) != 0) return -1;
  if (second_board_present.load()) {
    board_version(2, text, sizeof text);
    if (put_line(put, "(TELDO#2 %s)", text) != 0) return -1;
  } else if (put("(TELDO#2 N/A)") != 0) {
    return -1;
  }
  // The board's version text already has the bare "1.06" form.
  if (put_line(put, "(FLOPPY VERSION %s)", file_board_version_text) != 0) return -1;
  if (put_line(put, "(VIDEO VERSION %3d)", get_screen_metric(5)) != 0) return -1;
  if (put_line(put, "N000 V%d", table_check_words[CHECK_PARAMETERS]) != 0) return -1;
  if (put("(AXES)") != 0) return -1;
  for (int16_t s = 0; s < first_common_parameter_slot; ++s)
    if (put_line(put, "N%03d V%ld", parameter_numbers[size_t(s)], get_parameter(s)) != 0) return -1;
  if (put("(COMMON)") != 0) return -1;
  for (int16_t s = first_common_parameter_slot; s < parameter_slot_count; ++s)
    if (put_line(put, "N%03d V%ld", parameter_numbers[size_t(s)], get_parameter(s)) != 0) return -1;
  if (put_line(put, "N%04ld V%d", int32_t(1000), table_check_words[CHECK_LEAD_SCREW]) != 0) return -1;
  return 0;
}

int16_t next_parameter_line(int16_t dest, parameter_text_reader& r, int16_t& number, int32_t& value) {
  for (;;) {
    if (receive_text_line(dest, 1, r.start ? 1 : 0) < 0) return 0;
    // The line after the closing '%' (or after a bad line) is read and dropped.
    if (r.end || r.error) return 0;
    const char* line = token_text_buffer;
    if (line[0] == '%') {
      if (r.start) r.end = true;
      r.start = true;
      continue;
    }
    if (!r.start || line[0] == '(') continue;
    number = parse_number_word(line);
    if (number == -1) continue;
    if (number < 0) {
      r.error = ALARM_FILE_INVALID_N_CODE;
      continue;
    }
    int16_t value_error = 0;
    value = parse_value_word(line, &value_error);
    if (value_error) {
      r.error = ALARM_FILE_INVALID_V_CODE;
      continue;
    }
    return 1;
  }
}

namespace {

// A line of the shared part taken (true), or left to the configuration.
bool take_common_parameter_line(parameter_file_read& r, int16_t number, int32_t value) {
  if (number == 0) {
    r.check_parameters = int16_t(value);
    return true;
  }
  if (number == 1000) {
    r.check_lead_screw = int16_t(value);
    return true;
  }
  if (number == 7000) return false;  // the rotary check word: the configuration's
  r.data_seen = true;
  if (number > highest_parameter_number) return false;
  int16_t kind;
  const int16_t slot = find_parameter_slot(number, &kind);
  if (slot < 0) {
    r.bad_number = true;  // a number the configuration's table does not know stores nothing
    return true;
  }
  set_parameter(slot, value);
  (kind == 1 ? r.axis_lines : r.common_lines) += 1;
  return true;
}

}  // namespace

bool next_own_parameter_line(int16_t dest, parameter_file_read& r) {
  while (next_parameter_line(dest, r.text, r.number, r.value))
    if (!take_common_parameter_line(r, r.number, r.value)) return true;
  return false;
}

int16_t finish_parameter_file_read(int16_t dest, const parameter_file_read& r, bool sections_whole) {
  receive_text_line(dest, 2, 0);
  if (r.data_seen)
    record_alarm_history(dest == DEST_DISK ? HISTORY_PARAMETERS_LOADED_BY_DISK : HISTORY_PARAMETERS_LOADED_BY_RS232);
  if (r.axis_lines != first_common_parameter_slot || r.common_lines != common_parameter_count || !sections_whole ||
      r.bad_number)
    post_alarm(ALARM_POSSIBLY_CORRUPTED_FILE);
  if (r.text.error || !r.text.end) {
    if (r.text.error) post_alarm(r.text.error);
    return -1;
  }
  apply_machine_parameters();
  const int16_t parameters_word = int16_t(parameter_checksum());
  if (r.check_parameters == 0) post_alarm(ALARM_PARAMETER_CRC_MISSING);
  else if (r.check_parameters != parameters_word) post_alarm(ALARM_PARAMETER_CRC);
  if (r.check_lead_screw == 0) post_alarm(ALARM_LEAD_SCREW_CRC_MISSING);
  else if (r.check_lead_screw != int16_t(~lead_screw_tables_crc())) post_alarm(ALARM_LEAD_SCREW_CRC);
  table_check_words[CHECK_PARAMETERS] = parameters_word;
  table_check_words[CHECK_LEAD_SCREW] = r.check_lead_screw;
  return 0;
}

int16_t write_lead_screw_block(text_line_writer put, char letter, int32_t block, const int8_t* bytes,
                               const int16_t* words) {
  char text[48];
  with_axis_letter(get_label_text(label_sending_lead_screw), letter, text, sizeof text);
  show_message(text, 1);
  with_axis_letter(get_label_text(label_lead_screw_head), letter, text, sizeof text);
  if (put(text) != 0) return -1;
  for (int32_t i = 0; i < lead_screw_entries; ++i) {
    const int16_t entry = bytes ? int16_t(bytes[i]) : words[i];
    if (put_numbered_line(put, "%4ld V%d", 10001 + block + i, entry) != 0) return -1;
  }
  return 0;
}
int16_t parse_number_word(const char* line) {
  if (line[0] != 'N') {
    for (const char* p = line; *p; ++p)
      if (*p == 'V') return -409;
    return -1;
  }
  int16_t count = 0;
  int32_t value = 0;
  for (const char* p = line + 1; count < 7 && *p && *p != '\r' && *p != '\n' && *p != ' '; ++p, ++count) {
    // Sound form: a line number is never negative, so '-' is malformed too.
    if (*p < '0' || *p > '9') return -409;
    value = value * 10 + (*p - '0');
  }
  if (count < 1 || count > 5) return -409;
  // Sound form: a number that does not fit 16 bits is refused, not wrapped.
  if (value > 32767) return -409;
  return int16_t(value);
}

int32_t parse_value_word(const char* line, int16_t* error) {
  const char* p = line;
  while (*p && *p != 'V') {
    if (*p == '\r' || *p == '\n') break;
    ++p;
  }
  if (*p != 'V') {
    *error = -410;
    return 0;
  }
  ++p;
  bool negative = false;
  int16_t count = 0;
  int64_t value = 0;
  for (; *p && *p != '\r' && *p != '\n'; ++p, ++count) {
    if (*p == '-' && count == 0) {
      negative = true;
      continue;
    }
    if (*p < '0' || *p > '9' || count >= 11) {
      *error = -410;
      return 0;
    }
    value = value * 10 + (*p - '0');
  }
  if (count < 1 || (negative && count < 2)) {
    *error = -410;
    return 0;
  }
  if (negative) value = -value;
  // Sound form: a value outside 32 bits is refused, not wrapped; so is the
  // one value whose negation has no 32-bit word (-2147483648), which the
  // arithmetic on parameters could not take.
  if (value > INT32_MAX || value < -INT32_MAX) {
    *error = -410;
    return 0;
  }
  return int32_t(value);
}

int16_t find_parameter_slot(int16_t number, int16_t* kind) {
  for (int16_t s = 0; s < parameter_slot_count; ++s) {
    if (parameter_numbers[size_t(s)] != number) continue;
    *kind = s < first_common_parameter_slot ? 1 : 2;
    return s;
  }
  *kind = 0;
  return -1;
}

int16_t rotary_table_of_number(int16_t number) {
  if (number < 7001 || number > 9246) return -1;
  const int16_t digits = int16_t(number % 100);
  // Sound form: digits 00 name no value of the table (N7100 would alias N7046).
  if (digits < 1 || digits > rotary_table_values) return -1;
  return int16_t((number - 7000) / 100 + 1);
}

// --- settings file ---

int16_t write_settings_file(int16_t dest) {
  const text_line_writer put = line_writer_of(dest);
  show_message(get_message_text(MESSAGE_SENDING_SETTING), 1);
  if (put(get_label_text(label_settings_head)) != 0) return -1;
  if (put_line(put, "N000 V%d", table_check_words[CHECK_SETTINGS]) != 0) return -1;
  for (int16_t s = 1; s <= setting_count; ++s)
    if (put_numbered_line(put, "%4d V%ld", 1000 + s, get_setting(s)) != 0) return -1;
  return 0;
}

namespace {

// One settings line after the first '%'.
void scan_settings_line(const char* line, bool* check_seen, int16_t* check_word) {
  enum { none, number_word, value_word } word = none;
  int32_t number = 0, value = 0;
  bool number_seen = false, value_seen = false, value_negative = false;
  const bool complete = scan_table_line(
      line, "NV0123456789-",
      [&](char c) {
        if (c == 'N') {
          word = number_word, number = 0, number_seen = true;
        } else if (c == 'V') {
          word = value_word, value = 0, value_seen = true, value_negative = false;
        } else if (c >= '0' && c <= '9') {
          if (word == none) {
            post_alarm(ALARM_RS232_MISSING_CODE);
            return false;
          }
          if (word == number_word) number = number * 10 + (c - '0');
          else value = value * 10 + (c - '0');
          if (number > setting_count || value > 999999) {
            post_alarm(ALARM_RS232_NUMBER_RANGE);
            return false;
          }
        } else if (c == '-') {
          if (word == number_word) {
            post_alarm(ALARM_FILE_INVALID_N_CODE);
            return false;
          }
          if (word == none) {
            post_alarm(ALARM_RS232_MISSING_CODE);
            return false;
          }
          if (value_negative) {
            post_alarm(ALARM_FILE_INVALID_V_CODE);
            return false;
          }
          value_negative = true;
        }
        return true;
      },
      [&] { word = none; });
  if (!complete || !number_seen) return;  // an empty line stores nothing either
  const int32_t signed_value = value_negative ? -value : value;
  if (number == 0) {
    *check_seen = true;
    *check_word = int16_t(signed_value);
    return;
  }
  const int16_t s = int16_t(number);
  // The magnitude stays below the setting's limit; settings without one (0) take any value.
  const int32_t limit = setting_limits[size_t(s - 1)];
  if (!value_seen || (limit > 0 && value >= limit)) {
    post_alarm(ALARM_FILE_INVALID_V_CODE);
    return;
  }
  if (s == SETTING_PARAMETER_LOCK || s == SETTING_SERIAL_NUMBER) return;
  // The MILL keeps setting 116 out of a file outside the debug display; the LATHE takes it.
  if (is_mill && s == SETTING_PIVOT_LENGTH && debug_display_mode != DEBUG_DISPLAY_MODE_ON) return;
  set_setting(s, signed_value);
}

}  // namespace

int16_t receive_settings(int16_t dest) {
  struct check_rec {
    bool seen;
    int16_t word;
  } check{false, 0};
  receive_text_line(dest, 0, 0);
  read_framed_text(dest, false, [](int16_t, void* c) {
    check_rec* check = static_cast<check_rec*>(c);
    scan_settings_line(token_text_buffer, &check->seen, &check->word);
    return true;
  }, &check);
  receive_text_line(dest, 2, 0);
  const int16_t computed = int16_t(settings_checksum());
  if (check.seen && check.word != computed) post_alarm(ALARM_SETTING_CRC);
  table_check_words[CHECK_SETTINGS] = computed;
  mark_page_for_redraw(-1);
  return 0;
}
