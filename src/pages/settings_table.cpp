// Static description of the 200 operator settings and the pages that show
// them. The kind, limit and unit tables are built from ranges that read like
// the settings list, so a row can be checked against the SETTINGS page at a
// glance. CNC thread; nothing here is stored.
#include "pages/settings_table.h"

#include <initializer_list>

#include "diagnostics/online_monitor.h"
#include "executive/discrete_io.h"
#include "executive/machine_parameters.h"
#include "executive/parameters.h"
#include "executive/setting_numbers.h"
#include "executive/switch_bits.h"
#include "screen/lang_texts.h"
#include "screen/message_numbers.h"
#include "transfer/file_board.h"
#include "transfer/file_requests.h"

namespace {

// A run of settings, first..last inclusive.
struct setting_run {
  int16_t first, last;
};
struct setting_row {
  std::initializer_list<setting_run> runs;
  int16_t kind;
  int32_t limit;
};

// Kinds and limits, one row per line of the settings list.
constexpr setting_row setting_rows[] = {
    // On/off (list 0, limit 2)
    {{{2, 8}, {10, 10}, {15, 21}, {23, 23}, {28, 29}, {31, 31}, {36, 36}, {39, 39}, {41, 42}, {45, 49}, {51, 51},
      {53, 53}, {55, 57}, {64, 64}, {69, 70}, {73, 76}, {80, 80}, {83, 83}, {86, 88}, {91, 91}, {101, 101},
      {103, 104}, {108, 108}, {118, 120}, {131, 131}, {133, 133}, {143, 144}, {155, 156}, {161, 163}, {187, 187},
      {192, 192}, {194, 194}, {200, 200}},
     0, 2},
    // List 0 with limit 1 and with limit 0
    {{{89, 89}, {92, 99}, {102, 102}}, 0, 1},
    {{{105, 107}, {132, 132}, {145, 145}, {165, 166}}, 0, 0},
    // Other lists (setting: list id, limit)
    {{{9, 9}}, 1, 2},
    {{{11, 11}}, 2, 13},
    {{{54, 54}}, 2, 12},  // 38400 is the highest choice of the auxiliary axis
    {{{12, 12}}, 3, 4},
    {{{13, 13}}, 4, 2},
    {{{14, 14}, {50, 50}}, 5, 4},
    {{{25, 25}}, 6, 4},
    {{{24, 24}}, 7, 3},
    {{{27, 27}}, 8, 4},
    {{{40, 40}}, 9, 2},
    {{{32, 32}}, 10, 3},
    {{{43, 43}, {157, 157}}, 11, 2},
    {{{58, 58}}, 12, 2},  // two of the three dialects
    {{{33, 33}}, 12, 3},
    {{{37, 37}}, 13, 2},
    {{{30, 30}, {78, 78}}, 14, 24},
    {{{77, 77}}, 15, 6},
    {{{82, 82}}, 16, 26},
    {{{84, 84}}, 17, 4},
    {{{134, 134}}, 18, 3},
    {{{135, 135}}, 19, 5},
    {{{191, 191}}, 20, 3},
    // Whole numbers
    {{{1, 1}}, SETTING_INTEGER, 10000},
    {{{26, 26}}, SETTING_INTEGER, 8380000},
    {{{38, 38}}, SETTING_INTEGER, 5},
    {{{44, 44}}, SETTING_INTEGER, 101},
    {{{81, 81}}, SETTING_INTEGER, 1000},
    {{{90, 90}}, SETTING_INTEGER, 201},
    {{{100, 100}}, SETTING_INTEGER, 100000},
    {{{109, 109}}, SETTING_INTEGER, 301},
    {{{114, 115}}, SETTING_INTEGER, 1441},
    {{{130, 130}}, SETTING_INTEGER, 10},
    {{{158, 160}}, SETTING_INTEGER, 31},
    {{{164, 164}, {193, 193}, {195, 195}}, SETTING_INTEGER, 361},
    {{{167, 186}}, SETTING_INTEGER, 100000},
    {{{196, 197}, {199, 199}}, SETTING_INTEGER, 199999},
    {{{198, 198}}, SETTING_INTEGER, 255},
    // Fixed-point values
    {{{22, 22}, {59, 63}}, SETTING_FIXED, 300000},
    {{{35, 35}}, SETTING_FIXED, 10000},
    {{{110, 112}}, SETTING_FIXED, 21},
    {{{117, 117}}, SETTING_FIXED, 990001},
    {{{121, 129}, {146, 154}}, SETTING_FIXED, 1000000},
    {{{113, 113}}, SETTING_FIXED, 0},
    // Positive fixed-point values
    {{{34, 34}, {79, 79}}, SETTING_FIXED_POSITIVE, 500001},
    {{{52, 52}}, SETTING_FIXED_POSITIVE, 300001},
    {{{65, 65}}, SETTING_FIXED_POSITIVE, 3937008},
    {{{66, 68}, {71, 71}, {188, 190}}, SETTING_FIXED_POSITIVE, 8380000},
    {{{72, 72}}, SETTING_FIXED_POSITIVE, 3600000},
    {{{85, 85}}, SETTING_FIXED_POSITIVE, 2501},
    {{{116, 116}, {142, 142}}, SETTING_FIXED_POSITIVE, 990001},
};

// LATHE rows over the common ones: G CODE SYSTEM is a letter A, B, C; TOOL
// CHANGE METHOD 0..2 (the turret reads 1 and 2); and the lathe's own settings
// among the MILL's spare ones: the tailstock clearances and distances, the
// thread's minimum cut and the C axis diameter are lengths, SPINDLE JOG RPM a
// speed, TOOL CHANGE DIRECTION an on/off switch; the canned-cycle cut depth and
// retraction and the graphics zero locations are lengths, the thread chamfer
// size and angle and POWERUP SP MAX RPM whole numbers.
constexpr setting_row lathe_setting_rows[] = {
    {{{34, 34}}, word_list_letter, 3},
    {{{113, 113}}, SETTING_INTEGER, 3},
    {{{93, 94}, {105, 107}}, SETTING_FIXED, 8380000},
    {{{99, 99}, {102, 102}}, SETTING_FIXED_POSITIVE, 8380000},
    {{{98, 98}}, SETTING_INTEGER, 100000},
    {{{97, 97}}, 0, 2},
    {{{72, 73}}, SETTING_FIXED_POSITIVE, 8380000},
    {{{90, 91}}, SETTING_FIXED, 8380000},
    {{{95, 95}}, SETTING_INTEGER, 100},
    {{{96, 96}}, SETTING_INTEGER, 91},
    {{{164, 164}}, SETTING_INTEGER, 100000},
};

// Each row's kind or limit into the 200 settings.
template <typename T, typename Rows, typename Field>
constexpr void apply_setting_rows(std::array<T, 200>& to, const Rows& rows, Field field) {
  for (const auto& row : rows)
    for (auto r : row.runs)
      for (int s = r.first; s <= r.last; ++s) to[size_t(s - 1)] = T(field(row));
}

// Settings 134-141 hold the network configuration, edited on the NETWORK page; they
// keep the kind and limit of their list when they have one, else a whole number of limit 0.
constexpr std::array<int16_t, 200> make_kinds() {
  std::array<int16_t, 200> k{};
  for (auto& v : k) v = SETTING_INTEGER;
  constexpr auto kind = [](const setting_row& row) { return row.kind; };
  apply_setting_rows(k, setting_rows, kind);
  if (is_lathe) apply_setting_rows(k, lathe_setting_rows, kind);
  return k;
}
constexpr std::array<int32_t, 200> make_limits() {
  std::array<int32_t, 200> l{};
  constexpr auto limit = [](const setting_row& row) { return row.limit; };
  apply_setting_rows(l, setting_rows, limit);
  if (is_lathe) apply_setting_rows(l, lathe_setting_rows, limit);
  return l;
}
constexpr setting_run unit_runs[] = {{22, 22},   {34, 35},   {52, 52},   {59, 63},   {65, 68},
                                     {79, 79},   {85, 85},   {110, 112}, {116, 117}, {121, 129},
                                     {142, 142}, {146, 154}};
constexpr std::array<uint8_t, 200> make_unit_flags() {
  std::array<uint8_t, 200> f{};
  for (auto r : unit_runs)
    for (int s = r.first; s <= r.last; ++s) f[size_t(s - 1)] = 1;
  if (is_lathe) f[34 - 1] = 0;  // a letter, not a dimension
  return f;
}

constexpr settings_page_rec page(int16_t title, std::initializer_list<int16_t> slots, int16_t special = 0) {
  settings_page_rec p{title, special, {}};
  size_t i = 0;
  for (int16_t s : slots) p.slots[i++] = s;
  return p;
}
constexpr settings_page_rec maintenance_defaults_page() {
  settings_page_rec p{294, 0, {}};
  for (int16_t i = 0; i < 20; ++i) p.slots[size_t(i)] = int16_t(167 + i);
  return p;
}
constexpr settings_page_rec network_page() {
  settings_page_rec p{544, 1, {}};
  for (int16_t i = 0; i < 16; ++i) p.slots[size_t(i)] = int16_t(900 + i);
  return p;
}

// Pages of each group; the titles are label texts.
constexpr settings_page_rec general_pages[] = {
#if defined(ZELK_LATHE)
    page(402, {26, 82, 81, 113, 9, 77, 33, 53, 40, 64, 198, 200}),                   // GENERAL (113: turret types 2, 3)
#else
    page(402, {26, 82, 81, 9, 77, 33, 53, 40, 64, 198, 200}),                        // GENERAL
#endif
    page(408, {90, 91, 114, 115, 116, 117, 131, 142}),                               // MISCELLANEOUS
};
constexpr settings_page_rec program_pages[] = {
    page(is_mill ? 403 : 586, {31, 36, 39, 51, 56, 118, 59, 60, 61, 62, 63, 71, 72, 73, 188, 189, 190}),  // PROGRAM 1
    page(404, {30, 34, 78, 79, 38, 164, 22, 28, 52, 57, 43, 44, 58, 85, 191}),            // PROGRAM 2
    page(405, {15, 27, 29, 32, 35, 42, 49, 86, 108, 45, 46, 47, 48, 80, 130, 133}),       // PROGRAM 3
};
constexpr settings_page_rec io_pages[] = {
    page(406, {11, 12, 13, 14, 37, 24, 25, 41, 0, 50, 54, 69, 70, 143, 187, 155, 156, 157}),  // RS-232 PORTS
    network_page(),                                                                        // NETWORK
};
constexpr settings_page_rec control_panel_pages[] = {
    page(is_mill ? 407 : 587, {6, 55, 76, 16, 17, 18, 10, 103, 104, 163, 84}),  // CONTROL PANL
    page(409, {7, 119, 120, 8, 23, 74, 75, 162}),               // EDITING
    page(410, {3, 4, 5, 65, 66, 67, 68}),                       // GRAPHICS
};
constexpr settings_page_rec system_pages[] = {
    page(411, {19, 20, 21, 87, 83, 88, 144, 101}),                                    // OVERRIDES
    page(412, {121, 122, 123, 124, 125, 126, 127, 128, 129, 192, 193, 194, 195}),     // APC PAGE 1
    page(579, {146, 147, 148, 149, 150, 151, 152, 153, 154}),                         // APC PAGE 2
    page(595, {158, 159, 160, 109, 110, 111, 112}),                                   // COMPS
    page(596, {196, 197}),                                                            // SPARE SETNGS
};
constexpr settings_page_rec maintenance_pages[] = {maintenance_defaults_page()};  // MAINT DEFLTS
constexpr settings_page_rec power_pages[] = {page(295, {1, 2, 100, 199})};        // POWER DEFAULTS

}  // namespace

const std::array<int16_t, 200> setting_kinds = make_kinds();
const std::array<int32_t, 200> setting_limits = make_limits();
const std::array<uint8_t, 200> setting_unit_flags = make_unit_flags();

// Entry v of list n is this label text + v.
const std::array<int16_t, word_list_count> setting_word_lists = {
    // The LATHE's text table holds its own labels at some of the MILL's
    // numbers, so its word lists and page titles there have lathe numbers.
    is_mill ? 239 : 248,  // 0 OFF, ON
    is_mill ? 241 : 250,  // 1 INCH, MM
    389,  // 2 baud rates
    255,  // 3 parity
    is_mill ? 259 : 252,  // 4 stop bits
    261,  // 5 synchronization
    269,  // 6 end of block
    273,  // 7 leader
    276,  // 8 shift direction
    is_mill ? 280 : 573,  // 9 radius, diameter
    282,  // 10 coolant override
    285,  // 11 cutter compensation type
    291,  // 12 dialects
    289,  // 13 data bits
    413,  // 14 rotary tables
    is_mill ? 297 : 580,  // 15 scale of integer F
    -1,   // 16 the registered languages
    450,  // 17 overload action
    is_mill ? 161 : 184,  // 18 setup-page texts: FLOPPY, NET, ZIP
    532,  // 19 network kinds
    640,  // 20 smoothness
    -2,   // 21 LATHE: the letter 'A' + value
};

const std::array<settings_group_rec, settings_group_count> settings_page_groups = {{
    {402, general_pages, 2},        // GENERAL
    {374, program_pages, 3},        // PROGRAM
    {650, io_pages, 2},             // I/O
    {652, control_panel_pages, 3},  // CONTROL PANEL
    {14, system_pages, 5},          // SYSTEM
    {653, maintenance_pages, 1},    // MAINTENANCE
    {654, power_pages, 1},          // POWER SETTINGS
}};

int16_t get_setting_type(int16_t index) {
  if (index < 0 || index >= 200) return SETTING_INTEGER;
  return setting_kinds[size_t(index)];
}

bool setting_in_thousandths(int16_t number) {
  // Sound form: the G51 axis scales are factors in thousandths, as the G51
  // code reads them and as their factory value 1000 (1.0) says, so they show
  // and take three decimals in inch mode too, like setting 71.
  return number == SETTING_DEFAULT_G51_SCALING || number == SETTING_DEFAULT_G68_ROTATION ||
         (number >= SETTING_G51_X_AXIS_SCALE && number <= SETTING_G51_X_AXIS_SCALE + 2);
}

bool setting_within_limit(int16_t, int32_t value, int32_t limit) {
  // Compared in 64 bits: -INT32_MIN does not fit.
  int64_t v = value;
  return v >= 0 ? v < limit : -v < limit;
}

int16_t setting_index_if_shown(int16_t number) {
  if constexpr (is_lathe) {
    // TOOL CHANGE METHOD only for turret types 2 and 3; no other setting is hidden.
    if (number < 1 || number > 200) return -1;
    if (number == LSETTING_TOOL_CHANGE_METHOD) {
      const int16_t turret = tool_changer_type();
      if (turret != 2 && turret != 3) return -1;
    }
    return int16_t(number - 1);
  }
  int32_t pallet_axis = get_parameter_by_number(PAR_PALLET_CHANGER_AXIS);
  bool second_board = second_board_present.load() != 0;
  int16_t changer = tool_changer_type();
  if (number == 78 || number == 79) {
    if (pallet_axis == 4) return -1;
    if (!second_board && (changer == 3 || changer == 7 || changer == 6 || changer == 10)) return -1;
  }
  if ((number == 30 || number == 34) && pallet_axis == 3) return -1;
  if (number >= 192 && number <= 195 && !(common_switch_4() & CS4_MAP_4TH_AXIS)) return -1;
  return int16_t(number - 1);
}

const char* get_setting_display_name(int16_t index) {
  int16_t number = int16_t(index + 1);
  if constexpr (is_lathe) {
    // Setting 50 takes message 163 under COMMON SWITCH 4 bit 0x2000 (the text is empty in English).
    if (number == SETTING_AUX_AXIS_SYNC && (common_switch_4() & LCS4_SETTING_50_NAME))
      return get_message_text(MESSAGE_SAFETY_SWITCH_OVERIDE);
    return get_setting_name_text(index);
  }
  if (number == SETTING_DOOR_HOLD_OVERRIDE && (common_switch_4() & CS4_SAFETY_SWITCH))
    return get_message_text(MESSAGE_SAFETY_SWITCH_OVERIDE);
  if (number == SETTING_MIRROR_IMAGE_B_AXIS && (common_switch_4() & CS4_MAP_4TH_AXIS))
    return get_setting_name_text(SETTING_MIRROR_IMAGE_A_AXIS - 1);
  if (number == SETTING_MIRROR_IMAGE_A_AXIS && (common_switch_3() & CS3_SWAP_A_C))
    return get_setting_name_text(SETTING_MIRROR_IMAGE_C_AXIS - 1);
  return get_setting_name_text(index);
}

int16_t count_group_pages(int16_t group) {
  if (group < 0 || group >= settings_group_count) return 0;
  int16_t n = settings_page_groups[size_t(group)].page_count;
  if (group == settings_group_system && debug_display_mode != DEBUG_DISPLAY_MODE_ON) --n;
  if (group == settings_group_io && file_board_version_major < 11) --n;
  return n;
}
