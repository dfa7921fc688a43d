// The MILL's offsets text, writer and reader. The numbered form runs one line
// number through the tool offsets (N0001-N0800), the work offsets
// (N0801-N1330), the spigot positions with COOLANT SPIGOT and the pocket
// table on machines with a pocket changer; the table form writes one row per
// tool (H), work offset (G) and pocket (T) in user units. CNC thread.
#include "transfer/offsets_text.h"

#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/machine_parameters.h"
#include "executive/machine_state.h"
#include "executive/settings_access.h"
#include "executive/stored_tables.h"
#include "executive/switch_bits.h"
#include "offsets/offset_tables.h"
#include "offsets/pocket_table.h"
#include "offsets/work_offsets.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "transfer/boot_info.h"
#include "transfer/software_update.h"
#include "transfer/table_texts.h"

namespace {

constexpr int16_t status_dimensioning_head = 84;  // "(DIMENSIONING= "
constexpr int16_t pocket_table_size = 200;
// Indexed by work offset column, so column 0 is X and column 3 is A. write_work_row and
// store_offsets_row both depend on this order; changing it would put values under the wrong axis.
constexpr char axis_letters[] = "XYZABCUVWT";

bool metric() { return get_setting(SETTING_DIMENSIONING) != 0; }
bool has_pocket_changer() {
  const int16_t t = tool_changer_type();
  return t == 5 || t == 6 || t == 7 || t == 8 || t == 10;
}
bool has_spigot() { return (common_switch_1() & CS1_COOLANT_SPIGOT) != 0; }
// Pocket entries 0..last written, bounded by the table.
int16_t last_pocket() {
  // A negative tool count yields 0, so pocket entry 0, which stands for the spindle, is still
  // written. A count of 250 yields 199, the last index of the table.
  const int16_t t = number_of_tools();
  return t < 0 ? 0 : t >= pocket_table_size ? int16_t(pocket_table_size - 1) : t;
}

template <typename... A>
int16_t put_line(text_line_writer put, const char* format, const A&... args) {
  char line[200];
  format_string(line, format, args...);
  return put(line);
}
// "%05d V..." with the running number, its first digit then replaced by 'N'.
int16_t put_numbered(text_line_writer put, int32_t number, int32_t value) {
  char line[40];
  // Five digits leave a spare leading zero for the 'N' to take: 1331 is formatted as "01331" and
  // goes out as "N1331". From 10000 on, the 'N' would overwrite a real digit.
  format_string(line, "%05d V%ld", number, value);
  line[0] = 'N';
  return put(line);
}

// The work offset value as the table form shows it: negated, never -0.
double shown_work_value(int32_t stored, double divisor) { return stored == 0 ? 0.0 : -stored / divisor; }

int16_t write_numbered_form(text_line_writer put) {
  // The number runs on across the blocks, and header lines take none, so leaving out a block moves
  // the later ones down: pocket entries begin at N1531 behind a spigot block and at N1331 without
  // one. store_numbered_offset undoes exactly this arithmetic, so the two must change together.
  int32_t n = 1;
  // The column is the outer loop, so all tools of one column stand together: N0001 is column 0 of
  // the first tool and N0201 is column 1 of the same tool.
  for (int16_t column = 0; column < 4; ++column)
    for (int16_t tool = 0; tool < offset_tool_count; ++tool)
      if (put_numbered(put, n++, tool_offset_table[column][tool]) != 0) return -1;
  if (put("(COOR OFFSET)") != 0) return -1;
  for (int16_t row = 0; row < work_offset_row_count; ++row)
    for (int16_t axis = 0; axis < work_offset_axis_count; ++axis)
      if (put_numbered(put, n++, work_offset_table[row][axis]) != 0) return -1;
  if (has_spigot()) {
    if (put("(SPIGOT OFFSETS)") != 0) return -1;
    for (int16_t tool = 0; tool < offset_tool_count; ++tool)
      if (put_numbered(put, n++, coolant_positions[tool]) != 0) return -1;
  }
  if (has_pocket_changer()) {
    if (put("(POCKETS & TOOLS)") != 0) return -1;
    for (int16_t p = 0; p <= last_pocket(); ++p)
      if (put_numbered(put, n++, pocket_tool_table[p]) != 0) return -1;
    if (put("(POCKETS & FLAGS)") != 0) return -1;
    for (int16_t p = 0; p <= last_pocket(); ++p)
      if (put_numbered(put, n++, pocket_flags[p]) != 0) return -1;
  }
  return 0;
}

int16_t write_work_row(text_line_writer put, const char* head, const int32_t* values, bool g92_row) {
  char line[200];
  int16_t n = int16_t(format_string(line, "%s", head));
  for (int16_t axis = 0; axis < work_offset_axis_count; ++axis) {
    // In inch mode the linear axes carry four decimals and the rotary ones three, so a stored
    // -12500 shows as 1.2500 under X but as 12.500 under A. In metric all axes carry three.
    const bool linear = axis < 3;
    const char* format;
    double divisor;
    if (metric()) {
      format = " %c%.3f  ", divisor = 1000.0;
    } else if (g92_row) {
      format = linear ? " %c%.4f " : " %c%.3f ", divisor = linear ? 10000.0 : 1000.0;
    } else {
      format = linear ? "%c%.4f  " : "%c%.3f  ", divisor = linear ? 10000.0 : 1000.0;
    }
    // Each axis is appended behind the text so far, and the space passed shrinks by the same n, so
    // the row cannot run past the end of line.
    n = int16_t(n + format_string_n(line + n, sizeof line - size_t(n), format, axis_letters[axis],
                                    shown_work_value(values[axis], divisor)));
  }
  return put(line);
}

int16_t write_table_form(text_line_writer put) {
  const bool mm = metric();
  const bool diameter = get_setting(SETTING_TOOL_OFFSET_MEASURE) == 1;
  if (put_line(put, "%s%s", get_status_text(status_dimensioning_head), mm ? "MM)" : "INCH)") != 0) return -1;
  if (put("(LENGTH AND WEAR)") != 0) return -1;
  if (put(diameter ? "(   CLNT_P   L_GEOM   L_WEAR  DIA_GEOM  D_WEAR  FLUTES)"
                   : "(   CLNT_P   L_GEOM   L_WEAR   R_GEOM   R_WEAR  FLUTES)") != 0)
    return -1;
  const char* format = mm ? (diameter ? "H%.2d   C%.2d    L%.3f   W%.3f   D%.3f   E%.3f   F%d"
                                      : "H%.2d   C%.2d    L%.3f   W%.3f   R%.3f   E%.3f   F%d")
                          : (diameter ? "H%.2d   C%.2d    L%.4f  W%.4f  D%.4f  E%.4f  F%d"
                                      : "H%.2d   C%.2d    L%.4f  W%.4f  R%.4f  E%.4f  F%d");
  // Stored tool values are scaled by both the unit and the tool offset factor. In inch mode with a
  // factor of 1, a stored 12500 is written as 1.2500.
  const double divisor = (mm ? 1000.0 : 10000.0) * tool_offset_factor();
  for (int16_t tool = 0; tool < tool_offset_count; ++tool) {
    if (put_line(put, format, tool + 1, coolant_positions[tool], tool_offset_table[0][tool] / divisor,
                 tool_offset_table[1][tool] / divisor, tool_offset_table[2][tool] / divisor,
                 tool_offset_table[3][tool] / divisor, tool_flutes[tool]) != 0)
      return -1;
  }
  if (put("(WORK ZERO OFFSET)") != 0) return -1;
  if (put("(         X        Y        Z        A        B  )") != 0) return -1;
  for (int16_t row = 0; row < work_offset_row_count; ++row) {
    char head[16];
    // Rows of a G code: G110-G129 are rows 7-26.
    if (row < 27) {
      // Row 0 is G52, rows 1-6 are G54-G59, and row 7 gives 103 + 7 = G110. work_row_of maps the
      // codes back and has to stay its inverse.
      const int16_t g = row == 0 ? 52 : row <= 6 ? int16_t(53 + row) : int16_t(103 + row);
      format_string(head, "G%d     ", g);
    } else {
      // Row 27 becomes G154 P21, since the rows before it already went out under G110-G129.
      format_string(head, "G154 P%d ", row - 6);
    }
    if (write_work_row(put, head, work_offset_table[row], false) != 0) return -1;
  }
  int32_t g92_row[work_offset_axis_count];  // the G92 row is kept in axis units
  // Multiplying by the axis factor brings the G92 values to the unit of the work offset table, so
  // write_work_row can use the same divisors for both. store_offsets_row converts back with
  // offset_to_axis_units.
  for (int16_t axis = 0; axis < work_offset_axis_count; ++axis) g92_row[axis] = g92_offset[axis] * work_offset_factor(axis);
  if (write_work_row(put, "G92     ", g92_row, true) != 0) return -1;
  if (has_pocket_changer()) {
    if (put("(POCKETS & TOOLS)") != 0) return -1;
    // Pockets are written from T01, so entry 0, the spindle, is T01 and entry p is T(p + 1). The T
    // branch of store_offsets_row subtracts the 1 again.
    for (int16_t p = 0; p <= last_pocket(); ++p)
      if (put_line(put, "T%.2d   P%d    L%d   ", p + 1, pocket_tool_table[p], int16_t(pocket_flags[p])) != 0)
        return -1;
  }
  return 0;
}

// --- reading ---

// The words of one line.
struct offsets_line_rec {
  // Both arrays are indexed by letter - 'A'. scan_line_words lets only 'A' to 'Z' through, which
  // keeps the index within 0-25; a letter repeated on a line keeps its last value.
  bool has[26];
  int32_t value[26];
  int16_t number_letter;  // 'N', 'G', 'H' or 'T' that gave the line's number, 0 none
};

enum : int16_t { section_none = 0, section_spigot = 1, section_pockets = 2 };

// What one reading has to remember from line to line. The section decides how a running number is
// routed, and stop makes read_offsets_text end the transfer early.
struct offsets_read_rec {
  int16_t section;
  bool spigot_seen;    // a "(SPIGOT OFFSETS)" header came before
  int16_t mark;        // 0, 'R' or 'D': the text's radius or diameter mark
  bool check_seen;
  int16_t check_word;
  bool stop;
};
offsets_read_rec reading;

// When this is false the pocket values are dropped without an alarm and the reading goes on, so a
// text with pocket data still loads its other offsets.
bool pocket_loads_allowed() {
  return get_setting(SETTING_LOAD_POCKET_TABLES) == 1 || get_update_load_state() == 2;
}

// Pocket entry i of the section: the pocket's tool, then the flags behind it.
void store_pocket_value(int32_t i, int32_t value) {
  // The run holds the tools of entries 0 to t and then as many flags. With 20 tools, i = 0-20 are
  // pocket tools, i = 21 is the flag of entry 0 and i = 41 the flag of entry 20.
  const int32_t t = number_of_tools();
  if (!pocket_loads_allowed()) return;
  if (i == 0) {
    // Entry 0 is the spindle, so the separate tool_in_spindle value has to change with the table.
    pocket_tool_table[0] = int16_t(value);
    tool_in_spindle.store(int16_t(value));
  } else if (i <= t) {
    if (i < pocket_table_size) pocket_tool_table[i] = int16_t(value);
  } else if (i - t - 1 < pocket_table_size) {
    pocket_flags[i - t - 1] = char(value);
  }
}
// Entry i of a combined spigot and pocket run: 200 coolant positions, then the pocket entries.
void store_combined_value(int32_t i, int32_t value) {
  if (i < offset_tool_count) {
    if (pocket_loads_allowed()) coolant_positions[i] = int16_t(value);
    return;
  }
  store_pocket_value(i - offset_tool_count, value);
}

// A numbered line, routed by its number within the section it follows. The
// layout the writer writes comes first; the older layout (spigot and pocket
// runs from N0936) applies only to numbers the current one never writes.
void store_numbered_offset(int32_t n, int32_t value) {
  // The caller has already taken 0 as the check word and refused negative numbers, so d starts at
  // 0 and the divisions below stay inside the tables.
  const int32_t d = n - 1, t = number_of_tools();
  const int32_t pocket_run = 2 * (t + 1);
  // Tool offsets are routed by number alone, whatever section is open. N0201 gives d = 200, which
  // is column 1 of the first tool.
  if (d < 800) {
    tool_offset_table[d / 200][d % 200] = value;
    return;
  }
  if (reading.section == section_none) {
    if (d < 1330) {
      // Five axes to a row: N0806 gives d = 805, hence row 1 and axis 0, the X value of G54.
      work_offset_table[(d - 800) / 5][(d - 800) % 5] = value;
      return;
    }
  } else if (reading.section == section_spigot) {
    if (d >= 1330 && d < 1530) {
      coolant_positions[d - 1330] = int16_t(value);
      return;
    }
    // Pocket entries may follow the spigot positions without a header of their own. With 20 tools
    // the run is 42 lines long, so N1531-N1572 are accepted.
    if (d >= 1530 && d < 1330 + 200 + pocket_run) {
      store_combined_value(d - 1330, value);
      return;
    }
    if (d >= 935 && d < 1135) {
      coolant_positions[d - 935] = int16_t(value);
      return;
    }
    if (d >= 1135 && d < 1330 && d < 935 + 200 + pocket_run) {
      store_combined_value(d - 935, value);
      return;
    }
  } else {
    // The base follows the headers of the text and not the switches of this machine, because the
    // text may come from a machine with other equipment. After a spigot header N1531 is pocket
    // entry 0; without one it is N1331.
    const int32_t base = reading.spigot_seen ? 1530 : 1330;
    if (d >= base && d < base + pocket_run) {
      store_pocket_value(d - base, value);
      return;
    }
    if (d >= 935 && d < 1330 && d < 935 + pocket_run) {
      store_pocket_value(d - 935, value);
      return;
    }
  }
  // Numbers that fit no range of the open section end here. Nothing is stored, but the reading
  // continues with the next line.
  post_alarm(ALARM_RS232_NUMBER_RANGE);
}

// The work offset row of a G number, -1 for none.
int16_t work_row_of(int32_t g, const offsets_line_rec& w) {
  if (g == 52) return 0;
  if (g >= 54 && g <= 59) return int16_t(g - 53);
  if (g >= 110 && g <= 129) return work_offset_row_of_code(int16_t(g), 0);
  // P21 maps to row 27 and P99 to row 105. P values below 21 give -1, as rows 7-26 are reached
  // through G110-G129.
  if (g == 154 && w.has['P' - 'A'] && w.value['P' - 'A'] >= 21 && w.value['P' - 'A'] <= 99)
    return int16_t(w.value['P' - 'A'] + 6);
  return -1;
}

void store_offsets_row(int32_t k, const offsets_line_rec& w) {
  auto has = [&](char c) { return w.has[c - 'A']; };
  auto val = [&](char c) { return w.value[c - 'A']; };
  if (w.number_letter == 'H') {
    if (k > tool_offset_count) {
      post_alarm(ALARM_RS232_NUMBER_RANGE);
      return;
    }
    const int16_t i = int16_t(k - 1);
    // Only words present on the line are stored, so a partial row leaves the tool's other values
    // as they were.
    if (has('C')) coolant_positions[i] = int16_t(val('C'));
    if (has('L')) tool_offset_table[0][i] = val('L');
    if (has('W')) tool_offset_table[1][i] = val('W');
    // Radius and diameter share column 2. read_offsets_line has already stopped on a mark that
    // disagrees with the setting, so the value arriving here is of the kind the machine uses.
    if (has('R')) tool_offset_table[2][i] = val('R');
    if (has('D')) tool_offset_table[2][i] = val('D');
    if (has('E')) tool_offset_table[3][i] = val('E');
    if (has('F')) tool_flutes[i] = int16_t(val('F'));
    return;
  }
  if (w.number_letter == 'T') {
    if (!pocket_loads_allowed()) return;
    const int32_t p = k - 1;
    if (p > number_of_tools() || p >= pocket_table_size) {
      post_alarm(ALARM_RS232_NUMBER_RANGE);
      return;
    }
    if (has('P')) {
      pocket_tool_table[p] = int16_t(val('P'));
      if (p == 0) tool_in_spindle.store(int16_t(val('P')));
    }
    // The writer prints the flag as a number that can be negative where char is signed; the mask
    // keeps the same eight bits either way.
    if (has('L')) pocket_flags[p] = char(val('L') & 0xFF);
    return;
  }
  // An N line that carries words other than its V also ends here and stores nothing.
  if (w.number_letter != 'G') return;
  int32_t* row = nullptr;
  if (k == 92) {
    row = g92_offset;
  } else {
    if (k == 154 && !has('P')) return;  // a G154 row without its P names no row
    const int16_t r = work_row_of(k, w);
    if (r < 0) {
      post_alarm(ALARM_RS232_NUMBER_RANGE);
      return;
    }
    row = work_offset_table[r];
  }
  for (int16_t axis = 0; axis < work_offset_axis_count; ++axis) {
    if (!w.has[axis_letters[axis] - 'A']) continue;
    // The table form shows work offsets with the opposite sign, so it is turned back here: a row
    // written from a stored 12500 shows -1.2500.
    const int32_t value = -w.value[axis_letters[axis] - 'A'];
    row[axis] = row == g92_offset ? offset_to_axis_units(value, work_offset_factor(axis)) : value;
  }
}

// The words of the line in token_text_buffer; 0, or a word error -5..-1.
int16_t parse_offsets_line(int16_t length, offsets_line_rec* w) {
  std::memset(w, 0, sizeof *w);
  auto take = [](char c, int16_t start, int16_t count, void* context) -> int16_t {
    offsets_line_rec* w = static_cast<offsets_line_rec*>(context);
    // Only words already taken are known, so the N has to stand before the V for the number range
    // below to apply; otherwise last_n is -1.
    const int32_t last_n = w->has['N' - 'A'] ? w->value['N' - 'A'] : -1;
    int32_t value = 0;
    int16_t code = 0;
    bool ok;
    if (c == 'V' && last_n >= 351 && last_n <= 986)
      ok = parse_offset_value(token_text_buffer, start, count, &value, metric() ? 'A' : 'V');
    else
      // B is written with three decimals like A.
      ok = parse_address_value(token_text_buffer, start, count, &value, metric() || c == 'B' ? 'A' : c, &code, 0) == 0;
    // scan_line_words stops at the first nonzero code and returns it, so this -3 reaches
    // read_offsets_line, which turns it into an alarm.
    if (!ok) return -3;
    w->has[c - 'A'] = true;
    w->value[c - 'A'] = value;
    if (c == 'N' || c == 'G' || c == 'H' || c == 'T') w->number_letter = c;
    return 0;
  };
  return scan_line_words(length, nullptr, 0, take, w);
}

// A comment line: section headers and the unit check.
void read_comment_line(const char* line) {
  if (std::strncmp(line, "(SPIGOT OFFSETS)", 16) == 0) {
    reading.section = section_spigot;
    reading.spigot_seen = true;
  } else if (std::strncmp(line, "(POCKETS & TOOLS", 16) == 0) {
    // "(POCKETS & FLAGS)" does not match and needs no section: the flags continue the run of the
    // pocket tools, and store_pocket_value tells them apart by position.
    reading.section = section_pockets;
  } else if (std::strncmp(line, "(DIMENSION", 10) == 0) {
    // Only the table form carries this line, as its values are in user units; it comes ahead of
    // the rows, so a conflict stops the reading before any of them is stored.
    const bool inch = std::strstr(line, "INCH") != nullptr, mm = std::strstr(line, "MM") != nullptr;
    if ((inch && metric()) || (mm && !metric())) {
      show_message(get_message_text(MESSAGE_INCH_MM_CONFLICT), 0);
      reading.stop = true;
    }
  }
}

void read_offsets_line(int16_t length) {
  const char* line = token_text_buffer;
  if (line[0] == '(') {
    read_comment_line(line);
    return;
  }
  offsets_line_rec w;
  const int16_t code = parse_offsets_line(length, &w);
  // A malformed line is dropped whole and posts two alarms, but stop stays false, so the following
  // lines are still read.
  if (code < 0) {
    post_alarm(ALARM_RS232_INVALID_CODE);
    post_alarm(text_word_error_alarm(code));
    return;
  }
  static constexpr char known[] = "NGHTVXYZABCLWRDEFP";
  int16_t letters = 0;
  // Counts distinct letters. A letter missing from the list is ignored, so "N5 V3 Q1" still counts
  // as a plain N and V line.
  for (const char* c = known; *c; ++c) letters = int16_t(letters + (w.has[*c - 'A'] ? 1 : 0));
  if (letters == 0 || (letters == 1 && (w.has['N' - 'A'] || w.has['V' - 'A']))) return;
  if (w.has['R' - 'A'] || w.has['D' - 'A']) {
    reading.mark = w.has['D' - 'A'] ? 'D' : 'R';
    const bool diameter = get_setting(SETTING_TOOL_OFFSET_MEASURE) == 1;
    if ((reading.mark == 'R' && diameter) || (reading.mark == 'D' && !diameter)) {
      show_message(get_message_text(MESSAGE_RAD_DIA_CONFLICT), 0);
      reading.stop = true;
      return;
    }
  }
  const int32_t number = w.number_letter ? w.value[w.number_letter - 'A'] : -1;
  // Number 0 carries the check word, normally as "N000 V...". Without a V the C word is taken,
  // then X, which reads as 0 when absent.
  if (w.number_letter && number == 0) {
    reading.check_seen = true;
    reading.check_word = int16_t(w.has['V' - 'A'] ? w.value['V' - 'A'] : w.has['C' - 'A'] ? w.value['C' - 'A']
                                                                                           : w.value['X' - 'A']);
    return;
  }
  if (w.number_letter && number < 0) {
    post_alarm(ALARM_FILE_INVALID_N_CODE);
    return;
  }
  if (letters == 2 && w.has['N' - 'A'] && w.has['V' - 'A']) {
    store_numbered_offset(number, w.value['V' - 'A']);
    return;
  }
  if (w.number_letter == 0) return;
  store_offsets_row(number, w);
}

}  // namespace

int16_t write_offsets_text(int16_t dest) {
  const text_line_writer put = line_writer_of(dest);
  show_message(get_message_text(MESSAGE_SENDING_OFFSET), 1);
  if (put("(TOOL OFFSET)") != 0) return -1;
  if (put_line(put, "N000 V%d", table_check_words[CHECK_OFFSETS]) != 0) return -1;
  return get_setting(SETTING_OFFSET_FORMAT_TYPE) == 1 ? write_table_form(put) : write_numbered_form(put);
}


int16_t read_offsets_text(int16_t dest, int16_t state) {
  // Clears section, marks and stop from an earlier reading, which would otherwise misroute the
  // first numbers or end this transfer at once.
  reading = offsets_read_rec{};
  read_framed_text(dest, state != 0, [](int16_t length, void*) {
    read_offsets_line(length);
    return !reading.stop;
  }, nullptr);
  // A stopped reading closes the transfer with mode 3, a completed one with mode 2. The stopped
  // one then returns before the check word and the work offset mirrors are touched.
  receive_text_line(dest, reading.stop ? 3 : 2, 0);
  if (reading.stop) return -1;
  // Computed from the tables as they now stand, so it must follow the reading. On a mismatch the
  // alarm is posted, yet the new values stay and the computed word is stored as theirs.
  const int16_t computed = int16_t(~offset_tables_crc());
  if (reading.check_seen && reading.check_word != computed) post_alarm(ALARM_OFFSET_CRC);
  table_check_words[CHECK_OFFSETS] = computed;
  sync_work_offset_mirrors();
  return 0;
}


void reset_offsets_text_words() {
  reading = offsets_read_rec{};
}
