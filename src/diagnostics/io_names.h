// Names of the discrete inputs and outputs as the diagnostics pages show them.
// A name comes from a table of rules tried in order, the first that covers the
// I/O number and whose machine condition holds giving the name: a text of a
// name category, a fixed 16-cell name, or "?" for a name to be made from the
// output number. A row may also say where the value comes from. The
// DIAGNOSTICS page and the debug I/O subpages share this lookup and the first
// bank's output names. Runs on the CNC thread; holds no state.
#pragma once
#include <cstdint>
#include <span>

struct io_name_rule {
  int16_t first, last;              // I/O numbers the row covers
  bool (*applies)();                // machine condition; null: always
  const char* (*category)(int16_t); // name category accessor; null: the fixed name
  int16_t index;                    // accessor index: n + index, or index itself when absolute
  bool absolute;
  const char* fixed;                // the name when category is null
  int16_t (*value)(int16_t n);      // value of I/O n; null: the table's reader
};

// The first row that covers n and applies; null when none does.
const io_name_rule* find_io_name_rule(std::span<const io_name_rule> rules, int16_t n);
// The name that row gives to n.
const char* io_rule_name(const io_name_rule& rule, int16_t n);
// The value of n by the row, or by `reader` when the row names none.
int16_t io_rule_value(const io_name_rule& rule, int16_t n, int16_t (*reader)(int16_t));
// -1 when a name text stands for "no name": its first character is '?', in an
// 8-bit or a 16-bit text.
int16_t is_unnamed_text(const char* text);
// The made name of second-bank output 32 + k (17 bytes): "M%d" padded to 16
// cells inside the eight-output window of the user M-code relays (bank select
// p: outputs 8 (p - 1) .. 8 p - 1 of the bank), else "Spare Output %2d ".
void make_bank2_output_name(int16_t k, int32_t bank_select, char* out);

// --- the DIAGNOSTICS page's tables ---
extern const std::span<const io_name_rule> first_bank_input_rules;    // inputs 1-32
extern const std::span<const io_name_rule> first_bank_output_rules;   // outputs 0-31
// Debug subpage 1's outputs 0-31: the page's names, the relay bytes as read.
extern const std::span<const io_name_rule> debug_output_rules;
extern const std::span<const io_name_rule> second_bank_input_rules;   // inputs 33-64
extern const std::span<const io_name_rule> second_bank_output_rules;  // outputs 32-55
extern const std::span<const io_name_rule> board2_input_rules;        // second board's inputs 1-32
extern const std::span<const io_name_rule> board2_output_rules;       // second board's outputs 0-31
