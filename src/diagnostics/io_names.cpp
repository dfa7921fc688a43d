// The I/O name lookup and the DIAGNOSTICS page's name tables (CNC thread).
// Each table reads like the page's name rules: one row per rule, first match
// wins, the catch-all row last.
#include "diagnostics/io_names.h"

#include "config.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "screen/format.h"
#include "screen/lang_texts.h"
#include "screen/widget_support.h"
#include "toolchanger/tool_changer.h"

// Walks the table in order and stops at the first hit, so a narrow or conditional row must stand
// ahead of the wider row it overrides. Both ends of the range count, and the range is tested
// before the condition, so a machine condition is asked just for rows that cover n. The pointer
// returned points into the table itself. A number outside the table, such as input 0 in the first
// input table, gives null, which the caller must test before using the row.
const io_name_rule* find_io_name_rule(std::span<const io_name_rule> rules, int16_t n) {
  for (const io_name_rule& r : rules)
    if (n >= r.first && n <= r.last && (!r.applies || r.applies())) return &r;
  return nullptr;
}

// A row without a category gives its fixed text and ignores its index. Otherwise the index moves
// the I/O number onto the category's own numbering: input 5 on the disk changer row asks for 5 +
// 31 = 36. An absolute row gives the same text to its whole range, as for inputs 47-49 of a lift
// frame, which all ask for index 9.
const char* io_rule_name(const io_name_rule& rule, int16_t n) {
  if (!rule.category) return rule.fixed;
  return rule.category(int16_t(rule.absolute ? rule.index : n + rule.index));
}

// The row's own function receives the I/O number n itself, not the name index. A row without one
// calls the reader unchecked, so the caller must pass a real function for a table that has such
// rows.
int16_t io_rule_value(const io_name_rule& rule, int16_t n, int16_t (*reader)(int16_t)) {
  return rule.value ? rule.value(n) : reader(n);
}

// Just the first character counts, so a longer text that begins with '?' is unnamed too.
int16_t is_unnamed_text(const char* text) {
  char16_t first[2] = {0, 0};
  wide_units_of(text, first, 2);
  return first[0] == u'?' ? -1 : 0;
}

// Bank select 2 puts the window at k = 8 to 15, so k = 8 becomes M21 and k = 15 becomes M28, while
// k = 3 stays "Spare Output 35 ". Bank select 0 means no window at all. Both formats fill 16 cells
// for the bank's outputs, and the 17th byte holds the terminator.
void make_bank2_output_name(int16_t k, int32_t bank_select, char* out) {
  const int32_t window = 8 * (bank_select - 1);
  if (bank_select != 0 && k >= window && k < window + 8)
    format_string_n(out, 17, "M%-15d", int32_t(k - window + 21));
  else
    format_string_n(out, 17, "Spare Output %2d ", int32_t(k + 32));
}

namespace {

// --- machine conditions of the rows ---
int16_t io_layout() {
  // The layout is looked at on a MILL alone; a LATHE gets 0, which keeps the rows under
  // alternative_io from applying there.
  if constexpr (is_mill) return tc_class;
  return 0;
}
bool alternative_io() { return io_layout() == 1; }
// The changer and pallet rows name MILL devices; a LATHE keeps its own names.
bool disk_tool_changer() {
  int16_t t = tool_changer_type();
  return is_mill && (t == 5 || t == 6 || t == 10);
}
bool vector_drive() { return (common_switch_3() & CS3_DIGITAL_SPINDLE_DRIVE) != 0; }
// Narrower than vector_drive, so its "SP D:Y" row for output 15 has to stay above the SPARE row
// for the same output.
bool vector_drive_del_y() { return vector_drive() && (common_switch_3() & CS3_DEL_Y_SWITCH_ENABLE); }
bool pallet_type_2() { return is_mill && pallet_changer_type() == 2; }
bool pallet_type_2_clamp() { return pallet_type_2() && !(common_switch_4() & CS4_PALLET_HARDCODE); }
bool lift_frame() { return is_mill && (pallet_changer_type() == 4 || pallet_changer_type() == 5); }
// This and lift_frame_pool split the lift frame machines by the pool count: 0 or less here, above
// 0 there. Inputs 23 and 24 therefore take their names from one set or the other.
bool lift_frame_no_pool() { return lift_frame() && pallet_pool_present() <= 0; }
bool lift_frame_pool() { return lift_frame() && pallet_pool_present() > 0; }
// Pallet changer types 2 and 3 here and type 4 in vector_tc_door exclude each other, so the two
// rows for output 1 can't compete. Both must still precede the SPARE row for outputs 1-3, which
// covers any vector drive.
bool vector_pallet_clamp() { return is_mill && vector_drive() && (pallet_changer_type() == 2 || pallet_changer_type() == 3); }
bool vector_tc_door() { return is_mill && vector_drive() && pallet_changer_type() == 4; }
bool air_shuttle() { return (common_switch_3() & CS3_AIR_DRIVE_SHUTTLE) != 0; }
// The condition doesn't test the shuttle itself. The air shuttle rows for output 21 and outputs
// 16-23 stand above the row that uses it, so that row is reached just when the air shuttle bit is
// clear.
bool pallet_2_no_shuttle() { return pallet_type_2(); }
// The option bit alone isn't enough: with bank select 0 the relays 24-26 keep their ordinary
// names.
bool relay_board() { return (common_switch_2() & CS2_MCODE_RELAY_BOARD) && par<PAR_RELAY_BANK_SELECT>() != 0; }
bool relay_board_shuttle() { return relay_board() && air_shuttle(); }

// --- values that do not come from the table's reader ---
int16_t del_y_state(int16_t) { return output15_state_byte.load() != 0 ? 1 : 0; }
// The relay bytes are numbered from output 16, so n must lie in 16-23, as the row that uses this
// ensures. Output 21 would read byte 5, the byte the APC door row reads too. Any nonzero byte
// becomes 1.
int16_t relay_state(int16_t n) { return relay_state_bytes[n - 16].load() != 0 ? 1 : 0; }
int16_t apc_door_state(int16_t) { return relay_state_bytes[5].load() != 0 ? 1 : 0; }
// Used by the alternative layout and air shuttle rows, which show the output itself instead of a
// relay state byte.
int16_t first_board_output(int16_t n) { return read_output(n); }
// Debug subpage 1 shows the relay state bytes as read (signed values) and
// SP D:Y as output 15 itself.
int16_t relay_byte(int16_t n) { return relay_state_bytes[n - 16].load(); }
// The row covers output 21 alone, so the byte is fixed at 21 - 16 = 5 and the argument goes
// unused.
int16_t apc_door_byte(int16_t) { return relay_state_bytes[5].load(); }

constexpr const char* SPARE = "SPARE           ";

// Inputs 1-32 of the first bank (n is the input number).
constexpr io_name_rule first_inputs[] = {
    {1, 16, alternative_io, get_rotary_pallet_input_name_text, -1, false, nullptr, nullptr},
    {1, 3, disk_tool_changer, get_input_name_text, 31, false, nullptr, nullptr},
    {5, 5, disk_tool_changer, get_input_name_text, 31, false, nullptr, nullptr},
    {10, 10, pallet_type_2_clamp, nullptr, 0, false, "APC Pal. Clamp *", nullptr},
    {17, 20, vector_drive, nullptr, 0, false, SPARE, nullptr},
    {17, 32, alternative_io, get_rotary_pallet_input_name_text, -1, false, nullptr, nullptr},
    {22, 22, lift_frame, nullptr, 0, false, "TC Door Open   *", nullptr},
    {23, 24, lift_frame_no_pool, get_input_name_text, 25, true, nullptr, nullptr},
    {23, 23, lift_frame_pool, nullptr, 0, false, "PPool Lifter Up ", nullptr},
    {24, 24, lift_frame_pool, nullptr, 0, false, "PPool Lift Down ", nullptr},
    {25, 25, lift_frame, nullptr, 0, false, "Op Stat Locked *", nullptr},
    {27, 27, lift_frame, nullptr, 0, false, "Pallet Up       ", nullptr},
    {28, 28, lift_frame, nullptr, 0, false, "Pallet Down    *", nullptr},
    {1, 32, nullptr, get_input_name_text, -1, false, nullptr, nullptr},
};

// Outputs 0-31 of the first bank (n is the output number), the same names on
// the DIAGNOSTICS page and debug subpage 1; each reads SP D:Y (del_y), the APC
// door (door) and the relays 16-23 (relay) its own way.
template <int16_t (*del_y)(int16_t), int16_t (*door)(int16_t), int16_t (*relay)(int16_t)>
constexpr io_name_rule first_outputs[] = {
    {15, 15, vector_drive_del_y, nullptr, 0, false, "SP D:Y          ", del_y},
    {1, 1, vector_pallet_clamp, nullptr, 0, false, "APC Pallet Clmp*", nullptr},
    {1, 1, vector_tc_door, nullptr, 0, false, "Open TC Door    ", nullptr},
    {1, 3, vector_drive, nullptr, 0, false, SPARE, nullptr},
    {15, 15, vector_drive, nullptr, 0, false, SPARE, nullptr},
    {8, 8, disk_tool_changer, nullptr, 0, false, "Disk ATC FWD    ", nullptr},
    {9, 9, disk_tool_changer, nullptr, 0, false, "Disk ATC REV    ", nullptr},
    {10, 10, disk_tool_changer, nullptr, 0, false, "Disk Carsl CW   ", nullptr},
    {11, 11, disk_tool_changer, nullptr, 0, false, "Disk Carsl CCW  ", nullptr},
    {8, 11, alternative_io, get_rotary_pallet_tc_output_text, -8, false, nullptr, nullptr},
    {8, 8, pallet_type_2, nullptr, 0, false, "APC Chain Dr Fwd", nullptr},
    {9, 9, pallet_type_2, nullptr, 0, false, "APC Chain Dr Rev", nullptr},
    {0, 15, nullptr, get_output_name_text, 0, false, nullptr, nullptr},
    // 16-23: the spigot and M-function relays, read back as the controller reports them
    {16, 23, alternative_io, get_spigot_pallet_output_name_text, -16, false, nullptr, first_board_output},
    {21, 21, air_shuttle, get_mcode_relay_output_name_text, 8, true, nullptr, first_board_output},
    {16, 23, air_shuttle, get_spigot_output_name_text, -16, false, nullptr, first_board_output},
    {21, 21, pallet_2_no_shuttle, nullptr, 0, false, "APC Door        ", door},
    {16, 23, nullptr, get_spigot_output_name_text, -16, false, nullptr, relay},
    // 24-31: the M-code relays
    {24, 31, alternative_io, get_pallet_rotate_output_name_text, -24, false, nullptr, nullptr},
    {26, 26, relay_board_shuttle, get_mcode_relay_output_name_text, 9, true, nullptr, nullptr},
    {24, 26, relay_board, get_mcode_relay_output_name_text, -24 + 10, false, nullptr, nullptr},
    {24, 31, nullptr, get_mcode_relay_output_name_text, -24, false, nullptr, nullptr},
};

// Inputs 33-64 of the second bank.
constexpr io_name_rule second_inputs[] = {
    {33, 33, lift_frame, nullptr, 0, false, "Pallet Clamped* ", nullptr},
    {34, 34, lift_frame, nullptr, 0, false, "Pallet Unclampd*", nullptr},
    {47, 49, lift_frame, get_extra_input_name_text, 9, true, nullptr, nullptr},
    {33, 64, nullptr, get_extra_input_name_text, -33, false, nullptr, nullptr},
};

// Outputs 32-55 of the second bank; "?" asks for a made name.
constexpr io_name_rule second_outputs[] = {
    {32, 39, alternative_io, get_rotary_pallet_output_name_text, -32, false, nullptr, nullptr},
    {37, 37, pallet_type_2, get_extra_output_name_text, 32, true, nullptr, nullptr},
    {39, 39, pallet_type_2, get_extra_output_name_text, 34, true, nullptr, nullptr},
    {32, 39, nullptr, get_extra_output_name_text, -32, false, nullptr, nullptr},
    {40, 55, nullptr, nullptr, 0, false, "?", nullptr},
};

// The second motion-controller board's inputs 1-32 and outputs 0-31.
constexpr io_name_rule board2_inputs[] = {
    {1, 32, nullptr, get_input_name_text, -1, false, nullptr, nullptr},
};
// No row here has a value function, so the values all come from the caller's reader. The SPARE
// rows must precede the 0-15 row, which would otherwise name outputs 1-3 and 15 on a vector drive.
constexpr io_name_rule board2_outputs[] = {
    {1, 3, vector_drive, nullptr, 0, false, SPARE, nullptr},
    {15, 15, vector_drive, nullptr, 0, false, SPARE, nullptr},
    {0, 15, nullptr, get_output_name_text, 0, false, nullptr, nullptr},
    {16, 23, nullptr, get_spigot_output_name_text, -16, false, nullptr, nullptr},
    {24, 31, nullptr, get_shuttle_pin_output_name_text, -24, false, nullptr, nullptr},
};

}  // namespace

// Row order settles overlapping conditions: with both a vector drive and the alternative layout,
// input 17 shows SPARE, because the 17-20 row stands above the 17-32 row, while input 21 takes its
// rotary pallet text.
const std::span<const io_name_rule> first_bank_input_rules{first_inputs};
// The page's readers turn the relay, door and SP D:Y bytes into 0 or 1.
const std::span<const io_name_rule> first_bank_output_rules{first_outputs<del_y_state, apc_door_state, relay_state>};
// The same rows and names with other readers: the null in first place sends SP D:Y to the table's
// reader, and the relay and door bytes keep their signed values. A change to a row of the template
// changes both tables.
const std::span<const io_name_rule> debug_output_rules{first_outputs<nullptr, apc_door_byte, relay_byte>};
const std::span<const io_name_rule> second_bank_input_rules{second_inputs};
// Outputs 40-55 yield "?", which is_unnamed_text recognises; the name then has to be made by
// make_bank2_output_name with k counted from output 32, so output 40 is k = 8.
const std::span<const io_name_rule> second_bank_output_rules{second_outputs};
const std::span<const io_name_rule> board2_input_rules{board2_inputs};
const std::span<const io_name_rule> board2_output_rules{board2_outputs};
