// The PARAMETERS page's groups, axis tabs and lines. Lines name the
// parameters they show by operator number; the table holds slot + 1, found
// at compile time. The LATHE configuration shows the same common groups until its
// own tables are laid out; its AXIS and COMPENSATION tabs follow its twelve
// axes and six lead-screw tables.
#include "executive/parameter_groups.h"

#include <cstring>
#include <initializer_list>

#include "config.h"
#include "executive/parameters.h"
#include "screen/lang_texts.h"

namespace {

constexpr uint8_t kind_axis(uint8_t kind, int axis) { return uint8_t(kind | axis << 2); }

// A list line of common parameters, by operator number.
constexpr parameter_line_rec list_line(int16_t title, std::initializer_list<int16_t> numbers) {
  parameter_line_rec line{title, kind_axis(LINE_PARAMETER_LIST, parameter_common_axis), {}};
  int i = 0;
  for (int16_t n : numbers) line.entries[i++] = int16_t(parameter_slot(n) + 1);
  return line;
}
// A bit line of one common bit-switch parameter.
constexpr parameter_line_rec bits_line(int16_t title, uint8_t kind, int16_t number) {
  parameter_line_rec line{title, kind_axis(kind, parameter_common_axis), {}};
  line.entries[0] = int16_t(parameter_slot(number) + 1);
  return line;
}
constexpr bool every_entry_has_a_slot(const parameter_line_rec* lines, int count) {
  for (int l = 0; l < count; ++l)
    if (lines[l].entries[0] == 0) return false;  // parameter_slot gave -1 for a number in the line
  return true;
}

// Titles "COMMON SW 1 " to "COMMON SW 5 " (the LATHE labels lie five lower).
constexpr int16_t common_sw = is_mill ? 320 : 315;
constexpr parameter_line_rec common_lines[] = {
    bits_line(common_sw, LINE_BITS_LOW, 57),       bits_line(common_sw, LINE_BITS_HIGH, 57),       // COMMON SW 1
    bits_line(common_sw + 1, LINE_BITS_LOW, 209),  bits_line(common_sw + 1, LINE_BITS_HIGH, 209),  // COMMON SW 2
    bits_line(common_sw + 2, LINE_BITS_LOW, 278),  bits_line(common_sw + 2, LINE_BITS_HIGH, 278),  // COMMON SW 3
    bits_line(common_sw + 3, LINE_BITS_LOW, 315),  bits_line(common_sw + 3, LINE_BITS_HIGH, 315),  // COMMON SW 4
    bits_line(common_sw + 4, LINE_BITS_LOW, 737),  bits_line(common_sw + 4, LINE_BITS_HIGH, 737),  // COMMON SW 5
    list_line(333, {738, 740, 741, 742, 743, 747, 748, 758, 759, 760, 800, 801, 802, 803, 805, 806, 807, 808, 809}),
    list_line(333, {810, 811, 812, 813, 814, 815, 816, 817, 818, 819, 820, 821, 822, 823, 824, 825, 826, 827, 828,
                    829}),
};

constexpr parameter_line_rec software_lines[] = {
    list_line(326, {59, 298, 749, 750, 751, 302, 303, 314, 752, 753, 754, 299, 300, 301, 144, 222}),
    list_line(326, {221, 226, 227, 228, 715, 716, 717, 718, 719, 720, 744, 745, 746, 721}),
    list_line(335, {81, 82, 83, 84, 85, 86, 87, 88, 89, 90}),            // MACRO M CALL
    list_line(336, {91, 92, 93, 94, 95, 96, 97, 98, 99, 100}),           // MACRO G CALL
};

constexpr parameter_line_rec input_invert_lines[] = {
    bits_line(325, LINE_BITS_LOW, 734), bits_line(325, LINE_BITS_HIGH, 734),
};

constexpr parameter_line_rec system_lines[] = {
    // SPINDLE
    list_line(327, {131, 150, 70, 73, 74, 79, 239, 118, 119, 120, 600, 619, 258, 259, 586}),
    list_line(327, {586, 257, 66, 77, 80, 208, 117, 736}),
    // TOOL CHANGER
    list_line(328, {65, 60, 61, 62, 63, 702, 248, 309, 306, 307, 308, 311, 312, 704, 705, 601, 249, 250, 215}),
    list_line(328, {215, 295, 313, 223, 254, 709, 310, 710, 618, 804, 711, 761, 615, 616, 617, 322, 323, 722, 723}),
    // MISC.
    list_line(330, {58, 351, 296, 297, 76, 352, 294, 305, 730, 731, 712, 735, 732, 216, 217, 218, 219, 220, 255}),
    list_line(330, {68, 71, 72, 143, 149, 696, 697, 698, 699}),
    // GB/DOOR/CLNT
    list_line(331, {67, 75, 78, 129, 130, 142, 251, 252, 292, 293, 291, 235, 236, 237, 238, 206, 207}),
    list_line(331, {612, 253, 304, 613, 614, 603, 604, 798, 799}),
    // APC
    list_line(332, {605, 606, 708, 256, 316, 317, 318, 319, 320, 321, 727, 733}),
    list_line(332, {224, 225, 240, 241, 242, 243, 244, 245, 246, 247}),
};

static_assert(every_entry_has_a_slot(common_lines, int(std::size(common_lines))));
static_assert(every_entry_has_a_slot(software_lines, int(std::size(software_lines))));
static_assert(every_entry_has_a_slot(system_lines, int(std::size(system_lines))));

// The seven lines of an axis tab, over axis a, with the tab's five titles
// (bit switch A, bit switch B, parameters A, B and C).
struct axis_lines_rec {
  parameter_line_rec lines[7];
};
constexpr int16_t slot_of(int kind, int axis) { return int16_t(kind * parameter_axis_count + axis + 1); }
constexpr axis_lines_rec make_axis_lines(int axis, int16_t first_title) {
  axis_lines_rec t{};
  t.lines[0] = {first_title, kind_axis(LINE_BITS_LOW, axis), {slot_of(0, axis)}};                  // SWITCHES
  t.lines[1] = {first_title, kind_axis(LINE_BITS_HIGH, axis), {slot_of(0, axis)}};
  t.lines[2] = {int16_t(first_title + 1), kind_axis(LINE_BITS_LOW, axis), {slot_of(28, axis)}};    // SPARE 2
  t.lines[3] = {int16_t(first_title + 1), kind_axis(LINE_BITS_HIGH, axis), {slot_of(28, axis)}};
  t.lines[4] = {int16_t(first_title + 2), kind_axis(LINE_PARAMETER_LIST, axis), {}};
  for (int k = 1; k <= 16; ++k) t.lines[4].entries[k - 1] = slot_of(k, axis);
  t.lines[5] = {int16_t(first_title + 3), kind_axis(LINE_PARAMETER_LIST, axis), {}};
  int i = 0;
  for (int k : {17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 29, 30, 31}) t.lines[5].entries[i++] = slot_of(k, axis);
  t.lines[6] = {int16_t(first_title + 4), kind_axis(LINE_PARAMETER_LIST, axis), {}};
  for (int k = 32; k <= 43; ++k) t.lines[6].entries[k - 32] = slot_of(k, axis);
  return t;
}
// Axis index and first line title of each AXIS tab: X Y Z A B Sp U V W TT.
// LATHE: its twelve columns in axis order X Y Z A B C U V W Sp Tt Ss; the C
// and Ss tabs take line titles of the LATHE's own.
#if defined(ZELK_LATHE)
constexpr axis_lines_rec axis_lines[parameter_axis_tab_count] = {
    make_axis_lines(0, 337),  make_axis_lines(1, 342),  make_axis_lines(2, 347), make_axis_lines(3, 352),
    make_axis_lines(4, 357),  make_axis_lines(5, 730),  make_axis_lines(6, 455), make_axis_lines(7, 460),
    make_axis_lines(8, 465),  make_axis_lines(9, 362),  make_axis_lines(10, 470), make_axis_lines(11, 735),
};
constexpr int32_t axis_tab_title_ids[parameter_axis_tab_count] = {7, 8, 9, 10, 11, 19, 13, 14, 15, 12, 16, 20};
constexpr int16_t compensation_axes[compensation_axis_tab_count] = {0, 1, 2, 3, 4, 5};
constexpr int32_t compensation_title_ids[compensation_axis_tab_count] = {7, 8, 9, 10, 11, 19};
#else
constexpr axis_lines_rec axis_lines[parameter_axis_tab_count] = {
    make_axis_lines(0, 337), make_axis_lines(1, 342), make_axis_lines(2, 347), make_axis_lines(3, 352),
    make_axis_lines(4, 357), make_axis_lines(5, 362), make_axis_lines(6, 455), make_axis_lines(7, 460),
    make_axis_lines(8, 465), make_axis_lines(9, 470),
};
constexpr int32_t axis_tab_title_ids[parameter_axis_tab_count] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr int16_t compensation_axes[compensation_axis_tab_count] = {0, 1, 2, 3, 4, 7};
constexpr int32_t compensation_title_ids[compensation_axis_tab_count] = {7, 8, 9, 10, 11, 14};
#endif

constexpr int16_t compensation_label = is_mill ? 651 : 694;

// COMPENSATION: one lead-screw line for each of X Y Z A B V (LATHE: X Y Z A B C).
constexpr parameter_line_rec compensation_line(int t) {
  return {compensation_label, kind_axis(LINE_LEAD_SCREW, compensation_axes[t]), {}};
}
constexpr parameter_line_rec compensation_lines[compensation_axis_tab_count] = {
    compensation_line(0), compensation_line(1), compensation_line(2),
    compensation_line(3), compensation_line(4), compensation_line(5),
};

// The DGNOS group shows the diagnostics page: a marker, no lines.
constexpr parameter_line_rec diagnostics_marker[1] = {};

// Title texts whose numbers differ between the configurations.
constexpr int32_t dgnos_title_id = is_mill ? 384 : 407;
constexpr int16_t software_label = is_mill ? 326 : 321;
constexpr int16_t input_invert_label = is_mill ? 325 : 320;
constexpr int16_t system_screen_text = is_mill ? 7 : 5;

// Groups and axis tabs as the program starts, their cursors at the first line.
constexpr parameter_group_rec axis_tab(int t) { return {axis_tab_title_ids[t], axis_lines[t].lines, 7, nullptr, nullptr, 0, {}}; }
constexpr parameter_group_rec compensation_tab(int t) {
  return {compensation_title_ids[t], &compensation_lines[t], 1, nullptr, nullptr, 0, {}};
}
constexpr parameter_group_rec initial_groups[parameter_group_count] = {
    {1, common_lines, int16_t(std::size(common_lines)), nullptr, nullptr, 0, {}},
    {2, software_lines, int16_t(std::size(software_lines)), nullptr, nullptr, 0, {}},
    {3, input_invert_lines, int16_t(std::size(input_invert_lines)), nullptr, nullptr, 0, {}},
    {4, system_lines, int16_t(std::size(system_lines)), nullptr, nullptr, 0, {}},
    {5, nullptr, 0, parameter_axis_tabs, &parameter_axis_tab_strips[0], parameter_axis_tab_count, {}},
    {6, nullptr, 0, compensation_axis_tabs, &parameter_axis_tab_strips[1], compensation_axis_tab_count, {}},
    {dgnos_title_id, diagnostics_marker, 0, nullptr, nullptr, 0, {}},
};

}  // namespace

tab_list_rec parameter_axis_tab_strips[2];
parameter_group_rec parameter_axis_tabs[parameter_axis_tab_count] = {
    axis_tab(0), axis_tab(1), axis_tab(2), axis_tab(3), axis_tab(4), axis_tab(5),
    axis_tab(6), axis_tab(7), axis_tab(8), axis_tab(9),
#if defined(ZELK_LATHE)
    axis_tab(10), axis_tab(11),
#endif
};
parameter_group_rec compensation_axis_tabs[compensation_axis_tab_count] = {
    compensation_tab(0), compensation_tab(1), compensation_tab(2),
    compensation_tab(3), compensation_tab(4), compensation_tab(5),
};
parameter_group_rec parameter_groups[parameter_group_count] = {
    initial_groups[0], initial_groups[1], initial_groups[2], initial_groups[3],
    initial_groups[4], initial_groups[5], initial_groups[6],
};

const char* get_parameter_group_title(int32_t id) {
  switch (id) {
    case 1: return get_label_text(12);  // COMMON
    case 2: return get_label_text(software_label);
    case 3: return get_label_text(input_invert_label);
    case 4: return get_screen_text(system_screen_text);
    case 5: return get_label_text(13);  // AXIS
    case 6: return get_label_text(compensation_label);
    case 7: return " X ";
    case 8: return " Y ";
    case 9: return " Z ";
    case 10: return " A ";
    case 11: return " B ";
    case 12: return " Sp ";
    case 13: return " U ";
    case 14: return " V ";
    case 15: return " W ";
    case 16: return " TT ";
    case 19: return " C ";
    case 20: return " SS ";
    default: break;
  }
  if (id == dgnos_title_id) return get_label_text(int16_t(dgnos_title_id));  // DGNOS
  return nullptr;
}

void reset_parameter_group_words() {
  std::memset(parameter_axis_tab_strips, 0, sizeof parameter_axis_tab_strips);
  for (int16_t t = 0; t < parameter_axis_tab_count; ++t) parameter_axis_tabs[t] = axis_tab(t);
  for (int16_t t = 0; t < compensation_axis_tab_count; ++t) compensation_axis_tabs[t] = compensation_tab(t);
  for (int16_t g = 0; g < parameter_group_count; ++g) parameter_groups[g] = initial_groups[g];
}
