// The LATHE's offsets text: the tool geometry and wear of the turret's 50
// tools, the tips, the work offset rows, the G50 shift and the common row.
// Setting 157 at 0 writes the numbered layout (one N/V line per value), any
// other value the sectioned layout (one tool or row a line, in inch or mm);
// the reader takes both, line by line, in any mix. CNC thread.
#include "transfer/offsets_text.h"

#include <cstdint>
#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/machine_parameters.h"
#include "executive/position_output.h"
#include "executive/settings_access.h"
#include "executive/stored_tables.h"
#include "executive/switch_bits.h"
#include "offsets/offset_tables.h"
#include "offsets/work_offsets.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/table_texts.h"

namespace {

// Section heads of the language table.
constexpr int16_t label_tool_offset_head = 33;       // "(TOOL OFFSET)"
constexpr int16_t label_coor_offset_head = 34;       // "(COOR OFFSET)"
constexpr int16_t label_tip_offset_head = 80;        // "(TIP OFFSET)"
constexpr int16_t status_tool_geometry_head = 67;    // "(TOOL GEOMETRY)"
constexpr int16_t status_tool_wear_head = 68;        // "(TOOL WEAR)"
constexpr int16_t status_dimensioning_head = 88;     // "(DIMENSIONING="
constexpr int16_t status_work_zero_offset_head = 90;  // "(WORK ZERO OFFSET)"

// Line numbers of the numbered layout.
constexpr int32_t numbered_tool_end = 350;   // N0001-N0350: seven tool columns of 50
constexpr int32_t numbered_work_first = 351;  // N0351-N0986: the work offset rows, six axes each
constexpr int32_t numbered_work_end = 986;
constexpr int32_t numbered_tip_first = 987;  // N0987-N1036: the tips
constexpr int32_t numbered_tip_end = 1036;
// After "(TIP OFFSET)", N0501-N0550 are the tips of tools 1-50.
constexpr int32_t tip_section_first = 501, tip_section_end = 550;

// The tool columns in the order the numbered layout runs through them.
constexpr int16_t numbered_columns[tool_offset_column_count] = {
    TOOL_Z_GEOMETRY, TOOL_Z_WEAR, TOOL_X_GEOMETRY, TOOL_X_WEAR, TOOL_RADIUS_GEOMETRY, TOOL_RADIUS_WEAR, TOOL_TAPER};

constexpr char axis_letters[] = "XYZABCUVWS";
constexpr int16_t diameter_axis = 0;

bool metric() { return get_setting(SETTING_DIMENSIONING) == 1; }
bool rotary(int16_t axis) { return axis > 2 && (axis_switches(axis) & LSW_ROTARY_AXIS) != 0; }

// The running number of the numbered layout; the check-word line does not count.
int32_t numbered_line;

template <typename... A>
int16_t put_line(text_line_writer put, const char* format, const A&... args) {
  char line[200];
  format_string(line, format, args...);
  return put(line);
}

// --- writing ---

// Decimals of a length in table units (0.00001 in, 0.0001 mm): four in
// inch and three in mm, one more when the table's last digit is not 0.
// Sound form: the text then reads back as stored, so its check line holds.
int16_t length_places(int32_t v) { return int16_t((metric() ? 3 : 4) + (v % 10 != 0 ? 1 : 0)); }

// One numbered line: "%05d V%ld" with the next running number, its first
// digit then replaced by 'N'.
int16_t put_numbered(text_line_writer put, int32_t value, bool tip) {
  char line[40];
  ++numbered_line;
  if (tip) format_string(line, "%05d V%d", numbered_line, int16_t(value));
  else format_string(line, "%05d V%ld", numbered_line, value);
  line[0] = 'N';
  return put(line);
}

// Mode 1 sets the running number to `first` and writes nothing; otherwise
// the `count` entries as numbered lines. -1 at a failing line.
int16_t write_numbered_offset_lines(int16_t mode, const int32_t* table, int16_t count, int32_t first,
                                    text_line_writer put) {
  if (mode == 1) {
    numbered_line = first;
    return 0;
  }
  for (int16_t i = 0; i < count; ++i)
    if (put_numbered(put, table[i], false) != 0) return -1;
  return 0;
}

int16_t write_numbered_layout(text_line_writer put) {
  if (put(get_label_text(label_tool_offset_head)) != 0) return -1;
  if (put_line(put, "N0000 V%d", table_check_words[CHECK_OFFSETS]) != 0) return -1;
  write_numbered_offset_lines(1, nullptr, 0, 0, put);
  for (int16_t column : numbered_columns) {
    if (column == TOOL_X_GEOMETRY) {
      // The X geometry goes out as the diameter where X is programmed in diameter.
      for (int16_t tool = 0; tool < tool_offset_count; ++tool)
        if (put_numbered(put, scale_for_diameter(tool_offset_table[column][tool], diameter_axis, 0), false) != 0)
          return -1;
    } else if (write_numbered_offset_lines(0, tool_offset_table[column], tool_offset_count, 0, put) != 0) {
      return -1;
    }
  }
  if (put(get_label_text(label_coor_offset_head)) != 0) return -1;
  for (int16_t row = 0; row < work_offset_row_count; ++row)
    for (int16_t axis = 0; axis < work_offset_axis_count; ++axis) {
      const int32_t v = work_offset_table[row][axis];
      if (put_numbered(put, axis == diameter_axis ? scale_for_diameter(v, axis, 0) : v, false) != 0) return -1;
    }
  if (put(get_label_text(label_tip_offset_head)) != 0) return -1;
  for (int16_t tool = 0; tool < tool_offset_count; ++tool)
    if (put_numbered(put, tool_tips[tool], true) != 0) return -1;
  return 0;
}

// Appends the six axis fields of a row in table units to line at n.
void append_axis_fields(char* line, size_t size, int16_t n, const int32_t* values) {
  const bool mm = metric();
  for (int16_t axis = 0; axis < work_offset_axis_count; ++axis) {
    double divisor;
    if (axis <= 2) divisor = mm ? 10000.0 : 100000.0;
    // A rotary axis holds 0.001 degree: degrees in both unit modes.
    else divisor = rotary(axis) ? 1000.0 : mm ? 1000.0 : 10000.0;
    const int32_t v = axis == diameter_axis ? scale_for_diameter(values[axis], axis, 0) : values[axis];
    const int16_t places = axis <= 2 ? length_places(v) : int16_t(mm ? 3 : 4);
    const char* format = places > (mm ? 3 : 4) ? " %c%.*f " : mm ? " %c%.*f  " : " %c%.*f ";
    n = int16_t(n + format_string_n(line + n, size - size_t(n), format, axis_letters[axis], int32_t(places), v / divisor));
  }
}

int16_t put_row(text_line_writer put, const char* head, const int32_t* values) {
  char line[200];
  const int16_t n = int16_t(format_string(line, "%s", head));
  append_axis_fields(line, sizeof line, n, values);
  return put(line);
}

int16_t write_tool_geometry_lines(text_line_writer put) {
  const bool mm = metric();
  const double divisor = mm ? 10000.0 : 100000.0;
  if (put(get_status_text(status_tool_geometry_head)) != 0) return -1;
  if (put("(         X        Z      RADIUS    TAPER   TIP)") != 0) return -1;
  const char* format = mm ? "H%.2d  X%.*f   Z%.*f   R%.*f   T%.4f    P%d" : "H%.2d  X%.*f  Z%.*f  R%.*f  T%.5f   P%d";
  for (int16_t tool = 0; tool < tool_offset_count; ++tool) {
    const int32_t x = scale_for_diameter(tool_offset_table[TOOL_X_GEOMETRY][tool], diameter_axis, 0);
    const int32_t z = tool_offset_table[TOOL_Z_GEOMETRY][tool], r = tool_offset_table[TOOL_RADIUS_GEOMETRY][tool];
    if (put_line(put, format, tool + 1, int32_t(length_places(x)), x / divisor, int32_t(length_places(z)), z / divisor,
                 int32_t(length_places(r)), r / divisor, tool_offset_table[TOOL_TAPER][tool] / divisor,
                 int16_t(tool_tips[tool])) != 0)
      return -1;
  }
  return 0;
}

int16_t write_tool_wear_lines(text_line_writer put) {
  const bool mm = metric();
  const double divisor = mm ? 10000.0 : 100000.0;
  if (put(get_status_text(status_tool_wear_head)) != 0) return -1;
  if (put("(         X        Z      RADIUS )") != 0) return -1;
  const char* format = mm ? "D%.2d   X%.*f    Z%.*f    R%.*f" : "D%.2d   X%.*f   Z%.*f   R%.*f";
  for (int16_t tool = 0; tool < tool_offset_count; ++tool) {
    const int32_t x = tool_offset_table[TOOL_X_WEAR][tool], z = tool_offset_table[TOOL_Z_WEAR][tool],
                  r = tool_offset_table[TOOL_RADIUS_WEAR][tool];
    if (put_line(put, format, tool + 1, int32_t(length_places(x)), x / divisor, int32_t(length_places(z)), z / divisor,
                 int32_t(length_places(r)), r / divisor) != 0)
      return -1;
  }
  return 0;
}

// The G50 shift is kept in axis units: written in table units like the rows.
int16_t write_g50_shift_line(text_line_writer put) {
  int32_t row[work_offset_axis_count];
  for (int16_t axis = 0; axis < work_offset_axis_count; ++axis)
    row[axis] = g92_offset[axis] * work_offset_factor(axis);
  return put_row(put, "G50      ", row);
}

int16_t write_common_offset_line(text_line_writer put) { return put_row(put, "COMM     ", common_work_offset); }

int16_t write_work_offset_lines(text_line_writer put) {
  if (put(get_status_text(status_work_zero_offset_head)) != 0) return -1;
  if (put("(         X        Y        Z        A        B        C )") != 0) return -1;
  for (int16_t row = 0; row < work_offset_row_count; ++row) {
    char head[16];
    if (row <= 24) {
      // G52, G54-G59, G110, G111 and G114-G129.
      const int16_t g = row == 0 ? 52 : row <= 6 ? int16_t(53 + row) : row <= 8 ? int16_t(103 + row) : int16_t(105 + row);
      format_string(head, "G%d     ", g);
    } else {
      format_string(head, "G154 P%d ", row - 6);
    }
    if (put_row(put, head, work_offset_table[row]) != 0) return -1;
  }
  if (write_g50_shift_line(put) != 0) return -1;
  return write_common_offset_line(put);
}

int16_t write_sectioned_layout(text_line_writer put) {
  if (put_line(put, "N0000 V%d", table_check_words[CHECK_OFFSETS]) != 0) return -1;
  if (put_line(put, "%s%s", get_status_text(status_dimensioning_head), metric() ? "MM)" : "INCH)") != 0) return -1;
  if (write_tool_geometry_lines(put) != 0) return -1;
  if (write_tool_wear_lines(put) != 0) return -1;
  return write_work_offset_lines(put);
}

// --- reading ---

// Word flags of a parsed line.
enum : int32_t {
  word_n = 0x1, word_v = 0x2, word_h = 0x4, word_d = 0x8, word_g = 0x10, word_x = 0x20, word_y = 0x40,
  word_z = 0x80, word_a = 0x100, word_b = 0x200, word_c = 0x400, word_r = 0x800, word_t = 0x1000,
  word_p = 0x2000, word_comm = 0x4000
};
// Slots of the parsed values.
enum : int16_t { slot_x = 0, slot_v = 0, slot_y = 1, slot_r = 1, slot_z = 2, slot_a = 3, slot_t = 3, slot_b = 4,
                 slot_c = 5, slot_p = 6 };
constexpr int16_t unit_conflict = -6;

struct offset_read_rec {
  int32_t number;     // the last N, H, D or G read; kept from line to line
  bool number_here;   // that number came from the current line
  bool work_value;    // the line's N is 351-986: its V is a work offset entry
  int32_t flags;
  int32_t values[7];
  bool tip_section;   // a "(TIP OFFSET)" line came before
  bool check_seen;
  int16_t check_word;
  bool stop;          // a unit conflict ended the read
};
offset_read_rec reading;

// A signed decimal of the number text as a fixed-point integer of `places`
// decimals; a whole number counts in those units. False with more decimals,
// no digit or a value beyond int32.
bool read_fixed(int16_t start, int16_t count, int16_t places, int32_t* value) {
  int64_t v = 0;
  int16_t decimals = -1;
  bool negative = false, digits = false;
  for (int16_t i = start; i < start + count; ++i) {
    const char c = token_text_buffer[i];
    if (c >= '0' && c <= '9') {
      if (decimals >= 0 && ++decimals > places) return false;
      v = v * 10 + (c - '0');
      if (v > INT32_MAX) return false;
      digits = true;
    } else if (c == '.') {
      decimals = 0;
    } else if (c == '-') {
      negative = true;
    } else if (c != '+' && c != ' ') {
      return false;
    }
  }
  if (!digits) return false;
  if (decimals >= 0)
    for (int16_t i = decimals; i < places; ++i) {
      v *= 10;
      if (v > INT32_MAX) return false;
    }
  *value = int32_t(negative ? -v : v);
  return true;
}
// A whole number: no point.
bool read_whole(int16_t start, int16_t count, int32_t* value) {
  for (int16_t i = start; i < start + count; ++i)
    if (token_text_buffer[i] == '.') return false;
  return read_fixed(start, count, 0, value);
}

int16_t take_offset_word(char c, int16_t start, int16_t count, void*) {
  offset_read_rec& r = reading;
  const bool mm = metric();
  const int16_t length_places = mm ? 3 : 4;  // the axis units
  const int16_t table_places = int16_t(length_places + 1);  // X, Y, Z and R: the table's units
  int32_t value = 0;
  bool ok = true;
  auto number_word = [&](int32_t flag) {
    ok = read_whole(start, count, &value);
    r.number = value;
    r.number_here = true;
    r.flags |= flag;
  };
  switch (c) {
    case 'N':
      number_word(word_n);
      r.work_value = ok && value >= numbered_work_first && value <= numbered_work_end;
      break;
    case 'H': number_word(word_h); break;
    case 'D': number_word(word_d); break;
    case 'G': number_word(word_g); break;
    case 'V':
      if (r.work_value) {
        // A work offset entry: whole numbers as stored, a point in the axis's table decimals.
        ok = read_fixed(start, count, work_offset_decimals(int16_t((r.number - numbered_work_first) % 6)), &value);
      } else {
        ok = read_whole(start, count, &value);
      }
      r.work_value = false;
      r.values[slot_v] = value;
      r.flags |= word_v;
      break;
    case 'X': case 'Y': case 'Z': case 'R':
      // In the table's units, one decimal finer than the axis units: a fifth
      // inch decimal (fourth mm decimal) is taken as written.
      ok = read_fixed(start, count, table_places, &value);
      r.values[c == 'X' ? slot_x : c == 'Y' ? slot_y : c == 'Z' ? slot_z : slot_r] = value;
      r.flags |= c == 'X' ? word_x : c == 'Y' ? word_y : c == 'Z' ? word_z : word_r;
      break;
    case 'A': case 'B': case 'C': {
      const int16_t axis = int16_t(3 + (c - 'A'));
      ok = read_fixed(start, count, length_places, &value);
      // A rotary axis holds 0.001 degree; inch texts carry four decimals of degrees.
      if (ok && rotary(axis) && !mm) value = offset_to_axis_units(value, 10);
      r.values[axis] = value;
      r.flags |= word_a << (c - 'A');
      break;
    }
    case 'T':
      // Taper: 100000 is 1.0; the texts carry five decimals in inch, four in mm.
      ok = read_fixed(start, count, mm ? 4 : 5, &value);
      r.values[slot_t] = value;
      r.flags |= word_t;
      break;
    case 'P':
      ok = read_whole(start, count, &value);
      r.values[slot_p] = value;
      r.flags |= word_p;
      break;
    default:
      ok = read_fixed(start, count, 9, &value);  // read and ignored
      break;
  }
  return ok ? 0 : -3;
}

// The word flags of the line in token_text_buffer, or an error: -1 to -5
// a bad word, -6 a unit line that contradicts the unit setting.
int32_t parse_offset_line(int16_t length) {
  offset_read_rec& r = reading;
  char* line = token_text_buffer;
  r.flags = 0;
  r.number_here = false;
  r.work_value = false;
  if (std::strncmp(line, get_label_text(label_tip_offset_head), 12) == 0) {
    r.tip_section = true;
  } else if (std::strncmp(line, "(DIMENSION", 10) == 0) {
    const char* end = line + length;
    auto holds = [&](const char* word) {
      const size_t n = std::strlen(word);
      for (const char* p = line; p + n <= end; ++p)
        if (std::memcmp(p, word, n) == 0) return true;
      return false;
    };
    const char unit = holds("INCH") ? 'I' : holds("MM") ? 'M' : 0;
    if ((unit == 'M' && !metric()) || (unit == 'I' && metric())) return unit_conflict;
  }
  if (length >= 4 && std::strncmp(line, "COMM", 4) == 0) {
    std::memset(line, ' ', 4);
    r.flags |= word_comm;
  }
  const int16_t code = scan_line_words(length, nullptr, 0, take_offset_word, nullptr);
  return code < 0 ? code : r.flags;
}

void store_numbered_offset(int32_t number, int32_t value) {
  if (reading.tip_section && number >= numbered_work_first && number < tip_section_first) {
    post_alarm(ALARM_RS232_NUMBER_RANGE);  // no tool has these numbers after "(TIP OFFSET)"
    return;
  }
  if (reading.tip_section && number >= tip_section_first && number <= tip_section_end) {
    tool_tips[number - tip_section_first] = uint8_t(value & 0xFF);
    return;
  }
  if (number <= numbered_tool_end) {
    const int16_t column = numbered_columns[(number - 1) / tool_offset_count];
    const int16_t tool = int16_t((number - 1) % tool_offset_count);
    tool_offset_table[column][tool] =
        column == TOOL_X_GEOMETRY ? scale_for_diameter(value, diameter_axis, 1) : value;
  } else if (number <= numbered_work_end) {
    const int32_t k = number - numbered_work_first;
    const int16_t axis = int16_t(k % work_offset_axis_count);
    work_offset_table[k / work_offset_axis_count][axis] =
        axis == diameter_axis ? scale_for_diameter(value, axis, 1) : value;
  } else if (number <= numbered_tip_end) {
    tool_tips[number - numbered_tip_first] = uint8_t(value & 0xFF);
  } else {
    post_alarm(ALARM_RS232_NUMBER_RANGE);
  }
}

// The row of a G number: 0-105, -1 for the G50 shift, -2 for a G154 without
// P (nothing to store), -3 for a number or P that names no row.
int16_t work_row_of_g(int32_t g, int32_t flags, int32_t p) {
  if (g == 50) return -1;
  if (g == 52) return 0;
  if (g == 154) {
    if (!(flags & word_p)) return -2;
    return p >= 1 && p <= 99 ? int16_t(p + 6) : int16_t(-3);
  }
  int32_t row = -3;
  if (g >= 53 && g < 60) row = g - 53;
  else if (g >= 60 && g <= 111) row = g - 103;
  else if (g >= 112) row = g - 105;
  return row >= 0 && row < work_offset_row_count ? int16_t(row) : int16_t(-3);
}

void store_offset_line(int32_t number, int32_t flags, const int32_t* values) {
  if (flags & (word_h | word_d)) {
    if (number > tool_offset_count) {
      post_alarm(ALARM_RS232_NUMBER_RANGE);  // no such tool
      return;
    }
    const int16_t tool = int16_t(number - 1);
    if (flags & word_h) {
      if (flags & word_x) tool_offset_table[TOOL_X_GEOMETRY][tool] = scale_for_diameter(values[slot_x], diameter_axis, 1);
      if (flags & word_z) tool_offset_table[TOOL_Z_GEOMETRY][tool] = values[slot_z];
      if (flags & word_r) tool_offset_table[TOOL_RADIUS_GEOMETRY][tool] = values[slot_r];
      if (flags & word_t) tool_offset_table[TOOL_TAPER][tool] = values[slot_t];
      if (flags & word_p) tool_tips[tool] = uint8_t(values[slot_p] & 0xFF);
    } else {
      if (flags & word_x) tool_offset_table[TOOL_X_WEAR][tool] = values[slot_x];
      if (flags & word_z) tool_offset_table[TOOL_Z_WEAR][tool] = values[slot_z];
      if (flags & word_r) tool_offset_table[TOOL_RADIUS_WEAR][tool] = values[slot_r];
    }
    return;
  }
  int32_t* row = nullptr;
  bool axis_units = false;
  if (flags & word_g) {
    const int16_t r = work_row_of_g(number, flags, values[slot_p]);
    if (r == -2) return;
    if (r == -3) {
      post_alarm(ALARM_RS232_NUMBER_RANGE);
      return;
    }
    if (r == -1) {
      row = g92_offset;
      axis_units = true;
    } else {
      row = work_offset_table[r];
    }
  } else if (flags & word_comm) {
    row = common_work_offset;
  } else {
    return;
  }
  for (int16_t axis = 0; axis < work_offset_axis_count; ++axis) {
    if (!(flags & (word_x << axis))) continue;
    int32_t v = values[axis];
    if (axis == diameter_axis) v = scale_for_diameter(v, axis, 1);
    row[axis] = axis_units ? offset_to_axis_units(v, work_offset_factor(axis)) : v;
  }
}

// One line inside the frame; false ends the read.
bool read_offset_line(int16_t length) {
  offset_read_rec& r = reading;
  const int32_t flags = parse_offset_line(length);
  if (flags == unit_conflict) {
    show_message(get_message_text(MESSAGE_INCH_MM_CONFLICT), 0);
    r.stop = true;
    return false;
  }
  if (flags < 0) {
    post_alarm(ALARM_RS232_INVALID_CODE);
    post_alarm(text_word_error_alarm(int16_t(flags)));
    return true;
  }
  if (flags < 3) return true;  // comments, headers, a lone N or V
  if (r.number_here && r.number == 0) {
    r.check_word = int16_t(r.values[slot_v] & 0xFFFF);
    r.check_seen = true;
    return true;
  }
  if (r.number_here && r.number < 0) {
    post_alarm(ALARM_FILE_INVALID_N_CODE);
    return true;
  }
  if (flags == (word_n | word_v)) store_numbered_offset(r.number, r.values[slot_v]);
  else store_offset_line(r.number, flags, r.values);
  return true;
}

}  // namespace

int16_t write_offsets_text(int16_t dest) {
  const text_line_writer put = line_writer_of(dest);
  show_message(get_message_text(MESSAGE_SENDING_OFFSET), 1);
  numbered_line = 0;
  return get_setting(SETTING_OFFSET_FORMAT_TYPE) == 0 ? write_numbered_layout(put) : write_sectioned_layout(put);
}

int16_t read_offsets_text(int16_t dest, int16_t state) {
  reading = offset_read_rec{};
  read_framed_text(dest, state != 0, [](int16_t length, void*) { return read_offset_line(length); }, nullptr);
  receive_text_line(dest, reading.stop ? 3 : 2, 0);
  sync_work_offset_mirrors();
  if (reading.stop) return -1;  // the check word stays as it was
  const int16_t computed = int16_t(~offset_tables_crc());
  if (reading.check_seen && reading.check_word != computed) post_alarm(ALARM_OFFSET_CRC);
  table_check_words[CHECK_OFFSETS] = computed;
  return 0;
}

void reset_offsets_text_words() {
  reading = offset_read_rec{};
  numbered_line = 0;
}
