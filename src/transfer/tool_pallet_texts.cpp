// The tool-management text (the nineteen stored areas of the tool groups,
// one N/V line per entry under a header per area) and the pallet-positions
// text (the shelves' positions and pallet numbers), writers and readers, and
// the RS-232 send operations of the table texts. CNC thread.
#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/alarms.h"
#include "executive/input_line.h"
#include "executive/settings_access.h"
#include "executive/stored_tables.h"
#include "offsets/tool_management.h"
#include "pallet/pallet_changer.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "screen/status_bar.h"
#include "transfer/disk_transfer.h"
#include "transfer/offsets_text.h"
#include "transfer/table_texts.h"
#include "transfer/transfer_frame.h"

namespace {

// Both sides of the pallet text use this status text: the writer opens its unit line with it, and
// read_pallet_line recognises that line by the text's first ten characters.
constexpr int16_t status_dimensioning_head = 84;  // "(DIMENSIONING= "
constexpr int16_t pallet_table_kind = 8;           // the pallet positions among the disk tables
constexpr int16_t unknown_letter_code = -10;       // a pallet word with a letter the text has no use for

bool metric() { return get_setting(SETTING_DIMENSIONING) != 0; }

// --- tool-management sections ---

enum class entry_kind : uint8_t { u16, i16, chars };
// One record drives both directions: the writer walks the records in order, the reader finds one
// by its header. A new area therefore needs only a row here, with its entry count and kind
// matching the stored table.
struct tool_section_rec {
  const char* header;
  int16_t entries;
  entry_kind kind;
  uint32_t table;       // battery-backed offset of the table
  int16_t index_limit;  // entries index a table: values above it (or below 0) become 0, 0 none
};

// The row order is the order of sending. The reader goes by header text, so received areas may
// come in another order.
constexpr tool_section_rec tool_sections[] = {
    {"(ALLOWED TOOL USAGE)", 120, entry_kind::u16, bbu::group_allowed_usage, 0},
    {"(ALLOWED FEED TIME)", 120, entry_kind::u16, bbu::group_allowed_feed_time, 0},
    {"(ALLOWED TOTAL TIME)", 120, entry_kind::u16, bbu::group_allowed_total_time, 0},
    {"(ALLOWED HOLES)", 120, entry_kind::u16, bbu::group_allowed_holes, 0},
    {"(ALLOWED TOOL WEAR)", 120, entry_kind::u16, bbu::group_allowed_tool_wear, 0},
    {"(ALLOWED TL LOAD)", 120, entry_kind::u16, bbu::group_allowed_load, 0},
    {"(GROUP ID)", 120, entry_kind::i16, bbu::tool_group_ids, 0},
    {"(TOOL ORDER)", 120, entry_kind::i16, bbu::tool_group_rules, 0},
    {"(TOOL LOAD ACTION)", 120, entry_kind::i16, bbu::group_load_action, 0},
    {"(TOOL VIB ACTION)", 120, entry_kind::i16, bbu::group_vib_action, 0},
    {"(ADV TOOL HCODE)", 200, entry_kind::u16, bbu::group_tool_h_codes, group_tool_limit},
    {"(ADV TOOL DCODE)", 200, entry_kind::u16, bbu::group_tool_d_codes, group_tool_limit},
    {"(GROUP MAP)", 200, entry_kind::u16, bbu::tool_group_map, tool_group_limit},
    {"(TOOL LIFE)", 200, entry_kind::i16, bbu::group_tool_life, 0},
    {"(HOLE COUNT)", 200, entry_kind::i16, bbu::group_tool_use_counts, 0},
    {"(TOOL EXPIRED)", 200, entry_kind::i16, bbu::tool_expired_flags, 0},
    {"(ADV TOOL DATA)", 720, entry_kind::i16, bbu::tool_group_members, group_tool_limit},
    {"(VALID GROUP)", 1, entry_kind::i16, bbu::tool_group_count, tool_group_limit},
    {"(ADV TOOL DESCRIPTION)", 2400, entry_kind::chars, bbu::group_descriptions, 0},
};
constexpr int16_t tool_section_count = int16_t(sizeof tool_sections / sizeof tool_sections[0]);
// Position of "(VALID GROUP)" in tool_sections, counted from 0. It must follow when a row is
// inserted or removed before it.
constexpr int16_t valid_group_section = 17;

// Widening to int32 keeps each kind's sign: a stored 65535 stays 65535 as u16 but reads as -1 as
// i16. Description bytes are signed, so byte 0xE9 is sent as -23 and cast back to the same byte on
// reading.
int32_t section_value(const tool_section_rec& s, int16_t i) {
  switch (s.kind) {
    case entry_kind::u16: return bbu_array<uint16_t>(s.table)[i];
    case entry_kind::i16: return bbu_array<int16_t>(s.table)[i];
    default: return bbu_array<signed char>(s.table)[i];
  }
}
// The index is not checked here; the caller keeps it within 0..entries-1.
void set_section_value(const tool_section_rec& s, int16_t i, int32_t v) {
  switch (s.kind) {
    case entry_kind::u16: bbu_array<uint16_t>(s.table)[i] = uint16_t(v); break;
    case entry_kind::i16: bbu_array<int16_t>(s.table)[i] = int16_t(v); break;
    default: bbu_array<signed char>(s.table)[i] = static_cast<signed char>(v); break;
  }
}

// The N and V words of one line; 0, or a word error (-5..-1).
struct nv_line_rec {
  // The flags tell an absent word from one whose value is 0, since both leave 0 in the number.
  bool has_n, has_v;
  int32_t n, v;
};
// Clearing the record first means a line without words returns 0 with both flags false. If a
// letter is repeated, its last value wins.
int16_t parse_tool_management_line(int16_t length, nv_line_rec* w) {
  std::memset(w, 0, sizeof *w);
  auto take = [](char c, int16_t start, int16_t count, void* context) -> int16_t {
    nv_line_rec* w = static_cast<nv_line_rec*>(context);
    int32_t value = 0;
    int16_t code = 0;
    // In metric the number is parsed as for address 'A' whatever its letter; in inch it is parsed
    // under its own letter. The -3 ends the scan at this word.
    if (parse_address_value(token_text_buffer, start, count, &value, metric() ? 'A' : c, &code, 0) != 0) return -3;
    if (c == 'N') w->has_n = true, w->n = value;
    if (c == 'V') w->has_v = true, w->v = value;
    return 0;
  };
  // With no letter list every letter is accepted, so a word other than N or V is dropped, though
  // its number must still parse.
  return scan_line_words(length, nullptr, 0, take, w);
}

struct tool_read_rec {
  // Set by a header line and kept until the next one, so an entry line belongs to the last header
  // seen.
  int16_t section;  // -1 before the first header
  bool check_seen;
  int16_t check_word;
};

// Headers are matched before the words are scanned, because they begin with '(' and the scan would
// skip them as comments. Each accepted value goes straight into its stored table, so lines already
// taken stay stored if the text breaks off later.
void read_tool_management_line(int16_t length, tool_read_rec* read) {
  for (int16_t s = 0; s < tool_section_count; ++s) {
    const size_t n = std::strlen(tool_sections[s].header);
    if (std::strncmp(token_text_buffer, tool_sections[s].header, n) == 0) {
      read->section = s;
      return;
    }
  }
  nv_line_rec w;
  const int16_t code = parse_tool_management_line(length, &w);
  // A bad line costs only itself: the alarm is posted and reading goes on with the next line.
  if (code < 0) {
    post_alarm(ALARM_RS232_INVALID_CODE);
    return;
  }
  // Blank lines and plain comments end here, having no words.
  if (!w.has_n || !w.has_v) return;
  if (w.n < 0) {
    post_alarm(ALARM_FILE_INVALID_N_CODE);
    return;
  }
  // N0 is the check word only before the first header; after one, the same N0 is entry 0 of that
  // area.
  if (read->section < 0) {
    if (w.n == 0) read->check_seen = true, read->check_word = int16_t(w.v);
    return;
  }
  const tool_section_rec& s = tool_sections[read->section];
  // The comparison comes before the cast to 16 bits: N70000 would otherwise wrap to 4464 and could
  // hit a valid entry. The group count has a single entry, so any N from 0 up stores into entry 0,
  // while other areas drop a number past their end.
  int16_t index = int16_t(w.n < s.entries ? w.n : 0);
  if (read->section != valid_group_section && w.n >= s.entries) return;
  int32_t value = w.v;
  // Sound form: values that later index a table are kept inside it.
  if (s.index_limit && (value < 0 || value > s.index_limit)) {
    // The group count is clamped to the nearer end, so -1 gives 0 and limit + 5 gives the limit.
    // In the other areas both become 0, meaning none.
    value = read->section == valid_group_section ? (value < 0 ? 0 : s.index_limit) : 0;
    post_alarm(ALARM_WQF_CRC);
  }
  set_section_value(s, index, value);
}

// --- pallet positions ---

struct pallet_line_rec {
  // Indexed by letter minus 'A', so P is element 15. The scan passes on upper-case letters only,
  // which keeps the index within 0..25.
  bool has[26];
  int32_t value[26];
};
int16_t parse_pallet_line(int16_t length, pallet_line_rec* w) {
  std::memset(w, 0, sizeof *w);
  auto take = [](char c, int16_t start, int16_t count, void* context) -> int16_t {
    pallet_line_rec* w = static_cast<pallet_line_rec*>(context);
    int32_t value = 0;
    int16_t code = 0;
    if (parse_address_value(token_text_buffer, start, count, &value, metric() ? 'A' : c, &code, 0) != 0) return -3;
    w->has[c - 'A'] = true;
    w->value[c - 'A'] = value;
    return 0;
  };
  return scan_line_words(length, "ABCPNSV", unknown_letter_code, take, w);
}

struct pallet_read_rec {
  // stop is set by a unit conflict; it ends the line loop and makes the receive return -1 without
  // touching the check word.
  bool check_seen, stop;
  int16_t check_word;
};

void read_pallet_line(int16_t length, pallet_read_rec* read) {
  const char* line = token_text_buffer;
  // The unit line begins with '(', so it has to be recognised before the scan passes it over as a
  // comment.
  if (std::strncmp(line, get_status_text(status_dimensioning_head), 10) == 0) {
    const bool inch = std::strstr(line, "INCH") != nullptr, mm = std::strstr(line, "MM") != nullptr;
    // Positions are stored as parsed, with no conversion, so a text in the other unit is refused.
    // The writer puts this line before the shelf lines, so for its texts the conflict is found
    // before any shelf is stored. A text without a unit line is read in the current unit.
    if ((inch && metric()) || (mm && !metric())) {
      show_message(get_message_text(MESSAGE_PALLET_UNIT_CONFLICT), 0);
      read->stop = true;
    }
    return;
  }
  pallet_line_rec w;
  const int16_t code = parse_pallet_line(length, &w);
  if (code < 0) {
    post_alarm(ALARM_RS232_INVALID_CODE);
    post_alarm(text_word_error_alarm(code));
    return;
  }
  auto has = [&](char c) { return w.has[c - 'A']; };
  auto val = [&](char c) { return w.value[c - 'A']; };
  // An N word takes the whole line: N0 carries the check word wherever it stands, another number
  // raises the alarm, and shelf words on the same line are ignored.
  if (has('N')) {
    if (val('N') == 0) {
      read->check_seen = true;
      read->check_word = int16_t(val('V'));
    } else {
      post_alarm(ALARM_FILE_INVALID_N_CODE);
    }
    return;
  }
  if (!has('S')) return;
  const int32_t shelf = val('S');
  if (shelf < 0 || shelf >= shelf_count) {
    post_alarm(ALARM_FILE_INVALID_N_CODE);
    return;
  }
  // Shelves 7 and 8 hold a pallet number only; their A, B and C are not stored.
  if (shelf < shelf_position_count) {
    // Only words present on the line are stored; a shelf line such as "S2 B500" leaves A, C and
    // the pallet number as they were.
    if (has('A')) pool_shelf_offsets[shelf][0] = val('A');
    if (has('B')) pool_shelf_offsets[shelf][1] = val('B');
    if (has('C')) pool_shelf_offsets[shelf][2] = val('C');
  }
  if (has('P')) pallet_at_location[shelf] = val('P');
}

// Frame, writer, end; "SERIAL SND DONE", or "RS-232 ERROR" at the first failure.
int16_t send_table_text(int16_t dest, int16_t (*writer)(int16_t)) {
  // The steps run left to right and stop at the first failure: the writer runs only after the
  // frame has started, and the end is not sent after a failed writer.
  if (send_transfer_start(dest) != 0 || writer(dest) != 0 || send_transfer_end(dest) != 0) {
    show_message(get_message_text(MESSAGE_RS232_ERROR), 0);
    return -1;
  }
  show_message(get_message_text(MESSAGE_SERIAL_SEND_DONE), 0);
  return 0;
}

}  // namespace

// --- tool management ---

int16_t write_tool_management_text(int16_t dest) {
  const text_line_writer put = line_writer_of(dest);
  show_message(get_message_text(MESSAGE_SENDING_WQF_VAR), 1);
  char line[48];
  // This line must precede the first header, as the reader takes N0 for the check word only there.
  // The stored word is sent, not one computed now.
  format_string(line, "N%.4d V%d", 0, table_check_words[CHECK_TOOL_MGMT]);
  if (put(line) != 0) return -1;
  // A full text is 5541 lines: the check word, 19 headers and 5521 entries.
  for (const tool_section_rec& s : tool_sections) {
    if (put(s.header) != 0) return -1;
    for (int16_t i = 0; i < s.entries; ++i) {
      const int32_t v = section_value(s, i);
      // Unsigned areas need %u with the widened value, so 65535 is not sent as a negative number.
      if (s.kind == entry_kind::u16) format_string(line, "N%.4d  V%u", i, uint32_t(v));
      else format_string(line, "N%.4d  V%d", i, v);
      if (put(line) != 0) return -1;
    }
  }
  return 0;
}

// A nonzero state says the caller has already read the opening '%'. The line reader must have been
// started before this call, as receive_tool_management does.
int16_t read_tool_management_text(int16_t dest, int16_t state) {
  if constexpr (is_lathe) {
    // The LATHE keeps no tool-management data from a file: its lines are read
    // and dropped, and the check word is renewed over the tables as they are.
    read_framed_text(dest, state != 0, [](int16_t, void*) { return true; }, nullptr);
    receive_text_line(dest, 2, 0);
    table_check_words[CHECK_TOOL_MGMT] = int16_t(~tool_management_checksum());
    return 0;
  }
  tool_read_rec read{-1, false, 0};
  read_framed_text(dest, state != 0, [](int16_t length, void* r) {
    read_tool_management_line(length, static_cast<tool_read_rec*>(r));
    return true;
  }, &read);
  receive_text_line(dest, 2, 0);
  // Computed after the last line, over the tables as they now stand, and complemented; the LATHE
  // branch uses the same form.
  const int16_t computed = int16_t(~tool_management_checksum());
  // A mismatch only raises the alarm: the received data stays, and the stored word is renewed to
  // match the tables. A text without a check word is accepted without comparison.
  if (read.check_seen && read.check_word != computed) post_alarm(ALARM_WQF_CRC);
  table_check_words[CHECK_TOOL_MGMT] = computed;
  return 0;
}

int16_t receive_tool_management(int16_t dest) {
  receive_text_line(dest, 0, 0);
  return read_tool_management_text(dest, 0);
}

// --- pallet positions ---

int16_t write_pallet_positions_text(int16_t dest) {
  const text_line_writer put = line_writer_of(dest);
  show_message(get_message_text(MESSAGE_SENDING_PALLET), 1);
  char line[96];
  if (put(get_message_text(MESSAGE_PALLET_POSITIONS_HEAD)) != 0) return -1;
  format_string(line, "N000 V%d", table_check_words[CHECK_PALLET]);
  if (put(line) != 0) return -1;
  format_string(line, "%s%s", get_status_text(status_dimensioning_head), metric() ? "MM)" : "INCH)");
  if (put(line) != 0) return -1;
  if (put(get_message_text(MESSAGE_PALLET_COLUMNS_HEAD)) != 0) return -1;
  for (int16_t s = 0; s < shelf_count; ++s) {
    // The same split as in read_pallet_line: only shelves below shelf_position_count have a row of
    // positions to send.
    if (s < shelf_position_count)
      format_string(line, "  S%d A%ld B%ld C%ld P%ld", s, pool_shelf_offsets[s][0], pool_shelf_offsets[s][1],
                    pool_shelf_offsets[s][2], pallet_at_location[s]);
    else
      format_string(line, "  S%d P%ld", s, pallet_at_location[s]);
    if (put(line) != 0) return -1;
  }
  return 0;
}

int16_t receive_pallet_positions(int16_t dest) {
  pallet_read_rec read{};
  receive_text_line(dest, 0, 0);
  read_framed_text(dest, false, [](int16_t length, void* r) {
    pallet_read_rec* read = static_cast<pallet_read_rec*>(r);
    read_pallet_line(length, read);
    // False ends read_framed_text at the conflicting line, leaving the rest of the text
    // unprocessed.
    return !read->stop;
  }, &read);
  // Mode 3 ends the receive without a message of its own, so the unit conflict shown by
  // read_pallet_line is not replaced by one.
  receive_text_line(dest, read.stop ? 3 : 2, 0);
  if (read.stop) return -1;
  // Unlike the tool-management word, this one is not complemented.
  const int16_t computed = int16_t(pallet_table_crc());
  if (read.check_seen && read.check_word != computed) post_alarm(ALARM_OFFSET_CRC);
  table_check_words[CHECK_PALLET] = computed;
  return 0;
}

// The disk transfer takes its file name from the input line, so the line is changed for the call
// and then put back with its length.
void transfer_pallet_file(int16_t direction) {
  char kept[input_line_size];
  std::memcpy(kept, input_line, sizeof kept);
  const int16_t kept_length = input_line_length;
  // The strict comparison leaves room for the terminating zero: "SHELF" of length 5 becomes
  // "SHELF.PAL" of length 9, with five bytes copied. A name too long for the ending is used as it
  // stands.
  if (!std::strchr(input_line, '.') && input_line_length + 4 < input_line_size) {
    std::memcpy(input_line + input_line_length, ".PAL", 5);
    input_line_length = int16_t(input_line_length + 4);
  }
  if (direction == 1) load_table_from_disk(pallet_table_kind);
  else save_table_to_disk(pallet_table_kind);
  std::memcpy(input_line, kept, sizeof kept);
  input_line_length = kept_length;
}

// --- send operations ---

int16_t send_macro_variables_rs232() { return send_table_text(DEST_RS232, write_macro_variables_text); }
int16_t send_settings(int16_t dest) { return send_table_text(dest, write_settings_file); }
int16_t send_offsets_rs232() { return send_table_text(DEST_RS232, write_offsets_text); }
int16_t send_parameters_rs232() { return send_table_text(DEST_RS232, write_parameter_file); }

// Returns 0 on success and failure alike, so the outcome shows only in the message. The input line
// is emptied in both cases.
int16_t send_tool_management_rs232() {
  if (send_transfer_start(DEST_RS232) == 0 && write_tool_management_text(DEST_RS232) == 0 &&
      send_transfer_end(DEST_RS232) == 0)
    show_message(get_message_text(MESSAGE_SERIAL_SEND_DONE), 0);
  else
    show_message(get_message_text(MESSAGE_RS232_ABORT), 0);
  clear_input_line();
  return 0;
}
