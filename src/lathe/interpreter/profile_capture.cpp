// The profile capture of the stock-removal cycles (CNC thread): the copy of
// the program from the cycle block past the Q block, its normalisation one
// block per call (a ",C"/",R" block becomes the shortened move, the corner
// move and the end move with its motion code written out, as text tokenised
// again) and the word rules every profile reader shares.
#include "interpreter/block_parser.h"
#include "lathe/interpreter/profile_capture.h"

#include <cstdlib>
#include <cstring>

#include "executive/alarm_numbers.h"
#include "executive/block_builders.h"
#include "executive/machine_keys.h"
#include "executive/setting_numbers.h"
#include "executive/settings_access.h"
#include "interpreter/modal_state.h"
#include "interpreter/read_ahead.h"
#include "interpreter/subprogram_calls.h"
#include "lathe/interpreter/corners.h"
#include "lathe/interpreter/profile_internal.h"
#include "lathe/interpreter/stock_removal.h"
#include "program/detokenizer.h"
#include "program/program_memory.h"
#include "program/tokenizer.h"
#include "screen/format.h"
#include "transfer/remote_program.h"

char lathe_profile_text[profile_buffer_size];
char profile_blocks[profile_buffer_size];
int16_t profile_capture_step;
int32_t capture_parse_offset;
int32_t profile_blocks_length;
int32_t profile_size_change;
int32_t saved_p_offset, saved_q_offset;
int16_t profile_from_file;
int32_t q_line_end_in_file;
int32_t profile_p_offset, profile_q_offset, profile_read_offset;
int16_t corner_step;
int16_t corner_kind;
int16_t chamfer_requested, radius_requested;
int32_t chamfer_size, corner_radius;
int16_t end_move_has_x, end_move_has_z;
int32_t corner_block_letters;
char corner_remainder_text[corner_text_size];
int32_t corner_block_offset;
int16_t corner_motion_code;
profile_element_rec profile_element;
int32_t current_x, current_z;
int32_t last_profile_x, last_profile_z;
int16_t profile_motion_code;
int16_t profile_distance_mode;
int16_t profile_nose_code;
int32_t block_letters;
int32_t default_i, default_k;
profile_element_rec element_ring[profile_ring_size];
int16_t ring_head;
int16_t ring_enabled;
int32_t elements_read;
profile_element_rec type2_elements[type2_table_size];
int16_t type2_count;
int16_t type2_table_enabled;
int16_t type2_first_x_turn;
int32_t profile_block_end;

namespace {

constexpr int32_t q_block_span = 80;          // the copy takes in this many bytes past the Q offset
constexpr uint8_t TOKEN_BLOCK_DELETE = 4;     // the '!' token of a block delete
constexpr int16_t item_span = 6;              // the longest item but a comment
constexpr int16_t text_size = line_text_limit + 16;

// The words a block has given so far (X Z U W I K R, and the G groups 1, 3, 7).
struct block_seen {
  int16_t x, z, u, w, i, k, r;
  int16_t motion, distance, nose;
};
block_seen seen;

// The text of a block being rewritten (the end move with its motion code).
char rewritten_text[text_size];
int16_t rewritten;  // 1 while rewritten_text holds the block's text

const uint8_t* bytes(const char* p) { return reinterpret_cast<const uint8_t*>(p); }

// The item after the one at p, never reading past the buffer's end; -1 when
// the item cannot be stepped over inside it.
int32_t bounded_next_item(const uint8_t* d, int32_t p) {
  const int32_t size = profile_buffer_limit(reinterpret_cast<const char*>(d));
  if (p < 0 || p + item_span > size) return -1;
  if (d[p] == '(') {
    for (int32_t q = p + 1; q < size && q <= p + 2 + comment_span_limit; ++q)
      if (d[q] == ')') return (q + 2) & ~1;
    return -1;
  }
  const int32_t n = next_item(d, p);
  return n < 0 || n >= size ? -1 : n;
}

int16_t ten_power_text(char* out, int32_t value, bool metric) {
  return int16_t(metric ? format_string_n(out, 24, "%.3f", double(value) / 10000.0)
                        : format_string_n(out, 24, "%.4f", double(value) / 100000.0));
}

// Tokenises text and appends the block it gives to profile_blocks, framed
// as stored ('@', L, items, ';', L); 0 or an alarm number. *size is L.
int16_t tokenise_and_append(const char* text, int32_t* size) {
  const int32_t length = int32_t(std::strlen(text));
  if (length >= token_text_buffer_size) return LALARM_PQ_EXCEEDED_MEMORY;
  std::memcpy(token_text_buffer, text, size_t(length));
  token_text_length = int16_t(length);
  const int16_t l = tokenize_block_text(int16_t(length));
  if (l < 0) return int16_t(-l);
  // The leading ';' ends the line before: ';' 0 '@' 0, then the block's
  // items up to its own ';' (or the end of the output).
  int32_t start = 0;
  if (start + 1 < l && block_line_buffer[start] == ';') start += 2;
  if (start + 1 < l && block_line_buffer[start] == '@') start += 2;
  int32_t end = start;
  while (end < l && block_line_buffer[end] != ';') {
    const int32_t n = next_item(block_line_buffer, end);
    if (n <= end) return ALARM_UNKNOWN_CODE;
    end = n > l ? l : n;
  }
  const int32_t stored = end - start + 4;
  if (stored > block_length_limit) return ALARM_UNKNOWN_CODE;
  char block[block_length_limit + 2];
  block[0] = '@';
  block[1] = char(stored);
  std::memcpy(block + 2, block_line_buffer + start, size_t(end - start));
  block[stored - 2] = ';';
  block[stored - 1] = char(stored);
  *size = stored;
  return append_profile_bytes(0, stored - 1, block);
}

// True when the block at offset holds a G code of the turning cycles (the cycle block itself).
bool is_cycle_block(int32_t offset, const char* text) {
  const uint8_t* d = bytes(text);
  for (int32_t p = bounded_next_item(d, offset); p > 0 && d[p] != ';' && d[p] != 0; p = bounded_next_item(d, p)) {
    bool variable = false;
    if (stored_item_letter(d[p], &variable, true) == 'G' && !variable && d[p + 1] >= 70 && d[p + 1] <= 73) return true;
  }
  return false;
}

// The offset of the ';' of the block at offset, -1 when it is not reached inside the buffer.
int32_t find_block_end(int32_t offset, const char* text) {
  const uint8_t* d = bytes(text);
  for (int32_t p = bounded_next_item(d, offset); p > 0 && d[p] != 0; p = bounded_next_item(d, p))
    if (d[p] == ';') return p;
  return -1;
}

}  // namespace

// --- reader state ---

void save_reader_state(reader_state* s) {
  s->current_x = current_x, s->current_z = current_z;
  s->motion_code = profile_motion_code, s->distance_mode = profile_distance_mode, s->nose_code = profile_nose_code;
  s->default_i = default_i, s->default_k = default_k;
  s->letters = block_letters;
  s->element = profile_element;
}
void restore_reader_state(const reader_state& s) {
  current_x = s.current_x, current_z = s.current_z;
  profile_motion_code = s.motion_code, profile_distance_mode = s.distance_mode, profile_nose_code = s.nose_code;
  default_i = s.default_i, default_k = s.default_k;
  block_letters = s.letters;
  profile_element = s.element;
}

// --- items ---

int16_t stored_item_letter(uint8_t c, bool* variable, bool letters_only) {
  *variable = false;
  if (long_value_letter(c) != 0) return 'F';
  if (c >= 193 && c <= 218) {
    *variable = true;
    return int16_t(c - 128);
  }
  if (c == 94 || c == 155) return '^';
  if (c == 96 || c == 128) return '`';
  if (c >= 65 && c <= 90) return c;
  if (c > 96 && letter_class_table[c] != 0 && (c & 0x1F) != 0 && (!letters_only || (c & 0x1F) <= 26))
    return int16_t((c & 0x1F) | 0x40);
  return 0;
}

int16_t store_profile_word(int16_t letter, int32_t value) {
  const bool inc = profile_distance_mode == 91;
  switch (letter) {
    case 'X':
      if (seen.u) return ALARM_INVALID_G107_ROTARY_AXIS;
      if (seen.x++) return ALARM_MULTIPLE_CODES;
      current_x = inc ? current_x + value : value;
      if (end_move_has_x == 0) end_move_has_x = 1;
      break;
    case 'Z':
      if (seen.w) return ALARM_INVALID_G107_ROTARY_AXIS;
      if (seen.z++) return ALARM_MULTIPLE_CODES;
      current_z = inc ? current_z + value : value;
      if (end_move_has_z == 0) end_move_has_z = 1;
      break;
    case 'U':
      if (seen.x) return ALARM_INVALID_G107_ROTARY_AXIS;
      if (seen.u++) return ALARM_MULTIPLE_CODES;
      current_x += value;
      break;
    case 'W':
      if (seen.z) return ALARM_INVALID_G107_ROTARY_AXIS;
      if (seen.w++) return ALARM_MULTIPLE_CODES;
      current_z += value;
      break;
    case 'I':
      if (seen.i++) return ALARM_MULTIPLE_CODES;
      profile_element.centre_i = default_i = value;
      break;
    case 'K':
      if (seen.k++) return ALARM_MULTIPLE_CODES;
      profile_element.centre_k = default_k = value;
      break;
    case 'R':
      if (seen.r++) return ALARM_MULTIPLE_CODES;
      profile_element.radius = value;
      break;
    case '^':
      chamfer_requested = -1;
      chamfer_size = value;
      if (value < 0) queue_special_block(LALARM_NEGATIVE_R_OR_C);
      return 0;
    case '`':
      radius_requested = -1;
      corner_radius = value;
      if (value < 0) queue_special_block(LALARM_NEGATIVE_R_OR_C);
      return 0;
    default:
      return 0;
  }
  block_letters |= letter_bit(char(letter));
  return 0;
}

int32_t profile_buffer_limit(const char* buffer) {
  // Program memory: the profile pass and G70 read the stored program in place.
  if (reinterpret_cast<const uint8_t*>(buffer) == program_memory) return program_memory_size;
  return profile_buffer_size;
}

int16_t walk_profile_block(int32_t offset, const char* buffer, int16_t normalising) {
  const uint8_t* d = bytes(buffer);
  seen = block_seen{};
  const int32_t size = profile_buffer_limit(buffer);
  if (offset < 0 || offset + item_span > size) return ALARM_PROGRAM_END;
  if (d[offset] != '@') return d[offset] == 0 ? ALARM_PROGRAM_END : ALARM_UNKNOWN_CODE;
  bool deleted = false;
  for (int32_t p = offset;;) {
    const int32_t from = p;
    p = bounded_next_item(d, p);
    // An item that runs out of the buffer is a block that never ends.
    if (p < 0) return from + 2 * item_span > size ? ALARM_PROGRAM_END : ALARM_UNKNOWN_CODE;
    const uint8_t c = d[p];
    if (c == 0) return ALARM_PROGRAM_END;
    if (c == ';') {
      profile_block_end = p;
      return 0;
    }
    if (deleted || c == '(' || c == '@') continue;
    if (c == '!') {
      if (d[p + 1] != TOKEN_BLOCK_DELETE) return LALARM_CODE_NOT_EXPECTED;
      if (normalising) return LALARM_NO_BLOCK_DELETE_IN_PQ;
      if (block_delete_word) deleted = true;  // the switch ends the block here
      continue;
    }
    bool variable = false;
    const int16_t letter = stored_item_letter(c, &variable, true);
    if (letter == 0) return LALARM_CODE_NOT_EXPECTED;
    if (letter == 'G') {
      if (variable || letter_class_table[c] != 2) continue;
      const int16_t g = d[p + 1];
      if (g <= 3) {
        if (seen.motion++) return ALARM_MULTIPLE_CODES;
        profile_motion_code = g;
        block_letters |= PROFILE_MOTION_CODE;
      } else if (g == 90 || g == 91) {
        if (seen.distance++) return ALARM_MULTIPLE_CODES;
        profile_distance_mode = g;
        block_letters |= PROFILE_DISTANCE_CODE;
      } else if (g == 40 || g == 41 || g == 42) {
        if (seen.nose++) return ALARM_MULTIPLE_CODES;
        if (g != 40) profile_nose_code = g;
        block_letters |= PROFILE_NOSE_CODE;
      }
      continue;
    }
    if (!normalising && letter != 'X' && letter != 'U' && letter != 'Z' && letter != 'W' && letter != 'I' &&
        letter != 'K' && letter != 'R')
      continue;
    int32_t value = 0;
    const int16_t e = variable ? read_macro_item_value(letter, p, d, &value)
                               : read_profile_value(letter_class_table[c], p, d, &value);
    if (e) return e;
    if (int16_t r = store_profile_word(letter, value)) return r;
  }
}

int32_t scan_block_codes(int32_t offset, const char* buffer) {
  const uint8_t* d = bytes(buffer);
  for (int32_t p = bounded_next_item(d, offset); p > 0; p = bounded_next_item(d, p)) {
    if (d[p] == 0) return -1;
    if (d[p] == ';') return p;
    bool variable = false;
    if (stored_item_letter(d[p], &variable, true) != 'G' || variable || letter_class_table[d[p]] != 2) continue;
    const int16_t g = d[p + 1];
    if (g <= 3) profile_motion_code = g;
    else if (g == 90 || g == 91) profile_distance_mode = g;
  }
  return -1;
}

// --- text ---

void strip_corner_words(char* text) {
  char* out = text;
  for (const char* p = text; *p != 0;) {
    const bool corner_item = p[0] == ',' && (p[1] == 'R' || p[1] == 'C');
    const bool axis_word = *p == 'X' || *p == 'Z' || *p == 'U' || *p == 'W' || *p == 'R' || *p == 'I' || *p == 'K';
    if (corner_item || axis_word) {
      p += corner_item ? 2 : 1;
      while (*p == ' ') ++p;
      if (*p == '+' || *p == '-') ++p;
      while ((*p >= '0' && *p <= '9') || *p == '.') ++p;
      while (*p == ' ') ++p;
      continue;
    }
    *out++ = *p++;
  }
  *out = 0;
}

int16_t append_profile_bytes(int32_t from, int32_t to, const char* data) {
  const int32_t n = to - from + 1;
  if (n <= 0) return 0;
  // Chamfers and radii make the normalised profile longer than the copy: a
  // block that does not fit ends the capture instead of writing past the buffer.
  if (profile_blocks_length + n > profile_buffer_size) return LALARM_PQ_EXCEEDED_MEMORY;
  std::memcpy(profile_blocks + profile_blocks_length, data + from, size_t(n));
  profile_blocks_length += n;
  return 0;
}

int16_t emit_corner_block(int16_t op) {
  profile_element.element_flags |= PROFILE_BY_RADIUS;
  profile_element.kind = profile_motion_code;
  profile_element.x_end = current_x;
  profile_element.z_end = current_z;
  default_i = profile_element.centre_i;
  default_k = profile_element.centre_k;
  const bool metric = get_setting(SETTING_DIMENSIONING) == 1;
  const bool with_r = profile_motion_code == 2 || profile_motion_code == 3;
  char x[24], z[24], r[24];
  ten_power_text(x, current_x, metric);
  ten_power_text(z, current_z, metric);
  ten_power_text(r, profile_element.radius < 0 ? -profile_element.radius : profile_element.radius, metric);
  char text[text_size];
  if (op == 1) {
    if (with_r) format_string(text, ";X%s Z%s R%s %s", x, z, r, corner_remainder_text);
    else format_string(text, ";X%s Z%s %s", x, z, corner_remainder_text);
  } else {
    if (with_r) format_string(text, ";G0%d X%s Z%s R%s ;", int32_t(profile_motion_code), x, z, r);
    else format_string(text, ";G0%d X%s Z%s ;", int32_t(profile_motion_code), x, z);
  }
  int32_t size = 0;
  if (int16_t e = tokenise_and_append(text, &size)) return e;
  profile_size_change += size;
  last_profile_x = current_x;
  last_profile_z = current_z;
  return 0;
}

// --- normalisation ---

int32_t normalise_profile_block(int32_t offset, const char* text) {
  chamfer_requested = radius_requested = 0;
  profile_element.centre_i = profile_element.centre_k = profile_element.radius = 0;
  profile_element.element_flags = 0;
  profile_element.source_offset = offset;
  block_letters = 0;
  // 2. The corner move.
  if (corner_step == 3) {
    if (int16_t e = profile_corner_step()) return -e;
    profile_element.source_offset = corner_block_offset;
    if (int16_t e = emit_corner_block(0)) return -e;
    corner_step = 4;
    return offset - 2;
  }
  // The cycle block heads the copy: it is kept as it stands.
  if (corner_step == 0 && is_cycle_block(offset, text)) {
    const int32_t semi = find_block_end(offset, text);
    if (semi < 0) return -ALARM_PROGRAM_END;
    if (int16_t e = append_profile_bytes(offset, semi + 1, text)) return -e;
    return semi;
  }
  const int32_t x_before = current_x, z_before = current_z;
  // 3. The items.
  if (int16_t e = walk_profile_block(offset, text, 1)) return -e;
  const int32_t semi = profile_block_end;
  const int32_t old_size = semi + 2 - offset;
  const bool requests = chamfer_requested || radius_requested;
  rewritten = 0;
  // 4. The end move after an emitted corner: its motion code written out.
  if (corner_step == 4) {
    corner_step = 0;
    if (!(block_letters & PROFILE_MOTION_CODE)) {
      block_to_text(offset, -1, 0, bytes(text));
      format_string(rewritten_text, ";G0%d %s", int32_t(corner_motion_code),
                    reinterpret_cast<const char*>(block_line_buffer));
      rewritten = 1;
      profile_motion_code = corner_motion_code;
      block_letters |= PROFILE_MOTION_CODE;
      if (!requests) {
        int32_t size = 0;
        if (int16_t e = tokenise_and_append(rewritten_text, &size)) return -e;
        profile_size_change += size - old_size;
      }
    } else if (!requests) {
      if (int16_t e = append_profile_bytes(offset, semi + 1, text)) return -e;
    }
    if (!requests) {
      last_profile_x = current_x;
      last_profile_z = current_z;
      return semi;
    }
  } else if (corner_step == 2) {
    // 5. The end move of a requested corner: the shortened move goes out first.
    if (int16_t e = profile_corner_step()) return -e;
    if (requests) end_move_has_x = end_move_has_z = 2;
    block_letters = corner_block_letters;
    if (int16_t e = emit_corner_block(1)) return -e;
    corner_step = 3;
    return offset - 2;
  }
  // 6. The block requests a corner: it is held as its stripped text.
  if (requests) {
    corner_block_letters = block_letters;
    corner_step = 1;
    if (!rewritten) block_to_text(offset, -1, 0, bytes(text));
    const char* source = rewritten ? rewritten_text + 1 : reinterpret_cast<const char*>(block_line_buffer);
    std::strncpy(corner_remainder_text, source, corner_text_size - 1);
    corner_remainder_text[corner_text_size - 1] = 0;
    strip_corner_words(corner_remainder_text);
    corner_kind = chamfer_requested ? int16_t(1) : int16_t(2);
    last_profile_x = x_before;
    last_profile_z = z_before;
    if (int16_t e = profile_corner_step()) return -e;
    if (end_move_has_x == 2) end_move_has_x = 1;
    if (end_move_has_z == 2) end_move_has_z = 1;
    corner_motion_code = profile_motion_code;
    corner_block_offset = offset;
    profile_size_change -= old_size;
    return semi;
  }
  // 7. A plain block, copied whole.
  profile_element.kind = profile_motion_code;
  profile_element.x_end = current_x;
  profile_element.z_end = current_z;
  last_profile_x = current_x;
  last_profile_z = current_z;
  if (int16_t e = append_profile_bytes(offset, semi + 1, text)) return -e;
  return semi;
}

// --- the capture ---

namespace {

void end_capture_with(int16_t alarm) {
  queue_special_block(alarm);
  profile_capture_step = 3;
  corner_step = 0;
}

// The copy of a device file's lines from the cycle block through the Q
// block: P and Q become offsets in it, and the program goes on after the Q
// line when the cycle ends. 0, or the alarm that ends the capture (-1: the
// refused line's alarm is already queued).
int16_t copy_profile_from_file() {
  std::memset(lathe_profile_text, 0, sizeof lathe_profile_text);
  std::memset(profile_blocks, 0, sizeof profile_blocks);
  q_line_end_in_file = file_read_line_end(profile_q_offset);
  int32_t p = 0, q = 0;
  const int16_t r = copy_file_lines(profile_read_offset, profile_p_offset, profile_q_offset, &p, &q);
  profile_from_file = 1;
  saved_p_offset = profile_p_offset = p;
  saved_q_offset = profile_q_offset = q;
  return r;
}

void copy_profile() {
  if ((run_source_flags & source_from_device_mask) == source_from_device) {
    if (const int16_t r = copy_profile_from_file()) {
      profile_capture_step = 3;
      corner_step = 0;
      // A refused line has queued its own alarm; the cycle ends either way.
      if (r > 0) cancel_cycle_with_alarm(r);
      else multistep_code_state = 0;
      return;
    }
  } else {
    profile_from_file = 0;
    saved_p_offset = profile_p_offset;
    saved_q_offset = profile_q_offset;
  }
  const int32_t from = profile_from_file ? 0 : profile_read_offset;
  int32_t count = profile_q_offset + q_block_span - from;
  if (count < 0) count = 0;
  bool too_long = false;
  if (count >= profile_buffer_size) {
    count = profile_buffer_size;
    too_long = true;
  }
  if (!profile_from_file) {
    std::memset(lathe_profile_text, 0, sizeof lathe_profile_text);
    std::memset(profile_blocks, 0, sizeof profile_blocks);
    std::memcpy(lathe_profile_text, program_memory + from, size_t(count));
  }
  profile_p_offset -= from;
  profile_q_offset -= from;
  profile_read_offset = 0;
  capture_parse_offset = 0;
  profile_blocks_length = 0;
  profile_size_change = 0;
  end_move_has_x = end_move_has_z = 0;
  corner_step = 0;
  current_x = last_profile_x = start_x;
  current_z = last_profile_z = start_z;
  const int16_t motion = modal_codes[GROUP_MOTION];
  profile_motion_code = motion >= 0 && motion <= 3 ? motion : int16_t(1);
  profile_distance_mode = 90;
  profile_nose_code = 40;
  if (too_long) {
    // The copy would not fit: nothing of it is normalised.
    end_capture_with(LALARM_PQ_EXCEEDED_MEMORY);
    return;
  }
  profile_capture_step = 2;
}

}  // namespace

void run_profile_capture() {
  if (profile_capture_step == 1) {
    copy_profile();
    return;
  }
  if (profile_capture_step != 2) return;
  int32_t r = normalise_profile_block(capture_parse_offset, lathe_profile_text);
  if (r >= 0 && corner_step == 1) {
    corner_step = 2;
    r = normalise_profile_block(r + 2, lathe_profile_text);  // the end move: the shortened move
    if (r >= 0) r = normalise_profile_block(r + 2, lathe_profile_text);  // the corner move
  }
  if (r < 0) {
    end_capture_with(int16_t(-r));
    return;
  }
  if (r < profile_q_offset) {
    capture_parse_offset = r + 2;
    return;
  }
  profile_capture_step = 3;
  profile_q_offset += profile_size_change;
  profile_blocks_length = 0;
}

const char* profile_source_text() {
  return profile_from_file ? lathe_profile_text : reinterpret_cast<const char*>(program_memory);
}

int16_t copy_file_lines(int32_t from, int32_t p, int32_t q, int32_t* p_at, int32_t* q_at) {
  const int32_t kept_position = get_file_program_position();
  const int32_t kept_block = device_block_position;
  int32_t at = from, n = 0;
  int16_t result = 0;
  // The lines are read one after another, as the run reads them: one seek to
  // the first, not a seek to each line and another to find where it ends.
  seek_file_program(from);
  for (;;) {
    const int16_t r = read_next_file_block();
    if (r < 0) {
      result = r == -3 ? ALARM_PROG_DATA_LOST : int16_t(-1);
      break;
    }
    const int32_t length = file_block_buffer[1];
    if (n + length > profile_buffer_size) {
      result = LALARM_PQ_EXCEEDED_MEMORY;
      break;
    }
    if (at == p) *p_at = n;
    if (at == q) *q_at = n;
    std::memcpy(lathe_profile_text + n, file_block_buffer, size_t(length));
    n += length;
    if (at >= q) break;
    const int32_t next = get_file_program_position();
    if (next <= at) {
      result = ALARM_PROG_DATA_LOST;
      break;
    }
    at = next;
  }
  // The cycle block's line back in the block buffer, the file where it read on.
  read_file_program_block_at(kept_block);
  seek_file_program(kept_position);
  return result;
}

void reset_profile_capture_words() {
  profile_from_file = 0;
  q_line_end_in_file = 0;
  std::memset(lathe_profile_text, 0, sizeof lathe_profile_text);
  std::memset(profile_blocks, 0, sizeof profile_blocks);
  profile_capture_step = 0;
  capture_parse_offset = 0;
  profile_blocks_length = 0;
  profile_size_change = 0;
  saved_p_offset = saved_q_offset = 0;
  profile_p_offset = profile_q_offset = profile_read_offset = 0;
  corner_step = 0;
  corner_kind = 0;
  chamfer_requested = radius_requested = 0;
  chamfer_size = corner_radius = 0;
  end_move_has_x = end_move_has_z = 0;
  corner_block_letters = 0;
  std::memset(corner_remainder_text, 0, sizeof corner_remainder_text);
  corner_block_offset = 0;
  corner_motion_code = 0;
  profile_element = profile_element_rec{};
  current_x = current_z = 0;
  last_profile_x = last_profile_z = 0;
  profile_motion_code = 0;
  profile_distance_mode = 90;
  profile_nose_code = 40;
  block_letters = 0;
  default_i = default_k = 0;
  for (auto& e : element_ring) e = profile_element_rec{};
  ring_head = 0;
  ring_enabled = 0;
  elements_read = 0;
  for (auto& e : type2_elements) e = profile_element_rec{};
  type2_count = 0;
  type2_table_enabled = 0;
  type2_first_x_turn = -1;
  profile_block_end = 0;
  std::memset(rewritten_text, 0, sizeof rewritten_text);
  rewritten = 0;
  seen = block_seen{};
}
