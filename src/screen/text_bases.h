// Text categories of the language blocks: the first text number and the size
// of each category in the MILL and in the LATHE block. The category accessors
// (lang_texts.h) add these bases to their index, and the build-time language
// generator (tools/) reads the same table to turn the English text tables into
// block text numbers, so the two can never disagree. A size of 0 means the
// category does not exist in that configuration.
#pragma once
#include <cstdint>

enum text_category : uint8_t {
  TC_ALARM_100,
  TC_ALARM_200,
  TC_ALARM_300,
  TC_ALARM_400,
  TC_ALARM_500,
  TC_ALARM_600,
  TC_ALARM_700,
  TC_ALARM_800,
  TC_ALARM_900,
  TC_MESSAGE,
  TC_LABEL,
  TC_HEADING,
  TC_STATUS,
  TC_SETUP_PAGE,
  TC_SAFETY_WARNING,
  TC_SCREEN,
  TC_GCODE_DESCRIPTION,
  TC_MCODE_DESCRIPTION,
  TC_GCODE_ERROR,
  TC_ADDRESS_NAME,
  TC_SETTING_NAME,
  TC_PROMPT,
  TC_HELP_LINE,
  TC_INPUT_NAME,
  TC_KEY_HELP,
  TC_ROTARY_PALLET_INPUT_NAME,
  TC_EXTRA_INPUT_NAME,
  TC_AXIS_INPUT_NAME,
  TC_AXIS_INPUT_SUFFIX,
  TC_OUTPUT_NAME,
  TC_UNUSED_OUTPUT_NAME,
  TC_EXTRA_OUTPUT_NAME,
  TC_ROTARY_PALLET_OUTPUT_NAME,
  TC_ROTARY_PALLET_TC_OUTPUT,
  TC_SHUTTLE_PIN_OUTPUT_NAME,
  TC_PALLET_ROTATE_OUTPUT_NAME,
  TC_SPIGOT_OUTPUT_NAME,
  TC_SPIGOT_PALLET_OUTPUT_NAME,
  TC_MCODE_RELAY_OUTPUT_NAME,
  TC_AXIS_PARAMETER_NAME,
  TC_AXIS_EXTRA_PARAMETER_NAME,
  TC_SPINDLE_PARAMETER_NAME,
  TC_SPINDLE_EXTRA_PARAMETER_NAME,
  TC_AXIS_SWITCH_BIT,
  TC_FIRST_SWITCH_BIT,
  TC_SECOND_SWITCH_BIT,
  TC_THIRD_SWITCH_BIT,
  TC_FOURTH_SWITCH_BIT,
  TC_FIFTH_SWITCH_BIT,
  TC_SIXTH_SWITCH_BIT,
  TC_SEVENTH_SWITCH_BIT,
  TC_COMMON_PARAMETER_NAME,
  TC_INPUT_PROMPT,
  TC_MENU_ITEM,
  TC_FUNCTION_HELP,
  TC_HELP_MENU,
  TC_HELP_TOPIC,
  TC_REFERENCE_TABLE,
  // LATHE only
  TC_BAR_FEEDER_HELP,
  TC_FIRST_RESERVED_NAME,
  TC_SECOND_RESERVED_NAME,
  TC_COUNT
};

struct text_category_rec {
  const char* name;     // name used in the text tables (resources/texts)
  int16_t mill_base;    // first text number in the MILL block
  int16_t mill_size;    // texts in the MILL block
  int16_t lathe_base;   // first text number in the LATHE block
  int16_t lathe_size;   // texts in the LATHE block
};

// One row per category, in the order of the language block.
inline constexpr text_category_rec text_categories[TC_COUNT] = {
    //  name                           MILL base size   LATHE base size
    {"alarm_100",                       0,    100,      0,    100},
    {"alarm_200",                       100,  100,      100,  100},
    {"alarm_300",                       200,  100,      200,  100},
    {"alarm_400",                       300,  89,       300,  89},
    {"alarm_500",                       389,  43,       389,  43},
    {"alarm_600",                       432,  99,       432,  99},
    {"alarm_700",                       531,  100,      531,  100},
    {"alarm_800",                       631,  8,        631,  8},
    {"alarm_900",                       639,  99,       639,  99},
    {"message",                         738,  192,      738,  192},
    {"label",                           930,  690,      930,  740},
    {"heading",                         1620, 97,       1670, 69},
    {"status",                          1717, 156,      1739, 557},
    {"setup_page",                      1873, 351,      2296, 427},
    {"safety_warning",                  2224, 6,        2723, 6},
    {"screen",                          2230, 725,      2729, 243},
    {"gcode_description",               2955, 204,      3001, 204},
    {"mcode_description",               3159, 114,      3205, 156},
    {"gcode_error",                     3273, 41,       3361, 43},
    {"address_name",                    3314, 29,       3404, 35},
    {"setting_name",                    3343, 200,      3439, 200},
    {"prompt",                          3543, 521,      3639, 124},
    {"help_line",                       4064, 43,       3763, 43},
    {"input_name",                      4107, 38,       3806, 38},
    {"key_help",                        4145, 42,       3844, 42},
    {"rotary_pallet_input_name",        4187, 35,       3886, 35},
    {"extra_input_name",                4222, 39,       3921, 39},
    {"axis_input_name",                 4261, 31,       3960, 31},
    {"axis_input_suffix",               4292, 6,        3991, 6},
    {"output_name",                     4298, 16,       3997, 16},
    {"unused_output_name",              4314, 4,        4013, 4},
    {"extra_output_name",               4318, 32,       4017, 32},
    {"rotary_pallet_output_name",       4350, 32,       4049, 32},
    {"rotary_pallet_tc_output",         4382, 4,        4081, 4},
    {"shuttle_pin_output_name",         4386, 9,        4085, 9},
    {"pallet_rotate_output_name",       4395, 8,        4094, 8},
    {"spigot_output_name",              4403, 11,       4102, 11},
    {"spigot_pallet_output_name",       4414, 8,        4113, 8},
    {"mcode_relay_output_name",         4422, 13,       4121, 13},
    {"axis_parameter_name",             4435, 32,       4134, 32},
    {"axis_extra_parameter_name",       4467, 32,       4166, 32},
    {"spindle_parameter_name",          4499, 32,       4198, 32},
    {"spindle_extra_parameter_name",    4531, 32,       4230, 32},
    {"axis_switch_bit",                 4563, 32,       4262, 32},
    {"first_switch_bit",                4595, 32,       4294, 32},
    {"second_switch_bit",               4627, 32,       4326, 32},
    {"third_switch_bit",                4659, 32,       4358, 32},
    {"fourth_switch_bit",               4691, 32,       4390, 32},
    {"fifth_switch_bit",                4723, 32,       4422, 32},
    {"sixth_switch_bit",                4755, 32,       4454, 32},
    {"seventh_switch_bit",              4787, 32,       4486, 32},
    {"common_parameter_name",           4819, 277,      4518, 277},
    {"input_prompt",                    5096, 27,       4859, 27},
    {"menu_item",                       5123, 41,       4886, 41},
    {"function_help",                   5164, 529,      4927, 529},
    {"help_menu",                       5693, 29,       5456, 29},
    {"help_topic",                      5722, 36,       5485, 36},
    {"reference_table",                 5758, 341,      5521, 341},
    {"bar_feeder_help",                 0,    0,        2972, 29},
    {"first_reserved_name",             0,    0,        4795, 32},
    {"second_reserved_name",            0,    0,        4827, 32},
};

// Texts in the English block of each configuration.
inline constexpr int16_t mill_text_count = 6099;
inline constexpr int16_t lathe_text_count = 5862;

// Base and size of a category in one configuration.
constexpr int16_t text_category_base(text_category c, bool mill) {
  return mill ? text_categories[c].mill_base : text_categories[c].lathe_base;
}
constexpr int16_t text_category_size(text_category c, bool mill) {
  return mill ? text_categories[c].mill_size : text_categories[c].lathe_size;
}

// The categories of each configuration tile the block without gaps or
// overlaps, apart from the LATHE-only ones that sit inside the range the
// LATHE screen and common-parameter categories leave free.
constexpr bool text_categories_tile(bool mill, int16_t count) {
  int16_t next = 0;
  for (int c = 0; c <= TC_REFERENCE_TABLE; ++c) {
    if (text_category_base(text_category(c), mill) != next) return false;
    next = int16_t(next + text_category_size(text_category(c), mill));
    if (!mill && c == TC_SCREEN) next = int16_t(next + 29);               // bar feeder help
    if (!mill && c == TC_COMMON_PARAMETER_NAME) next = int16_t(next + 64);  // reserved names
  }
  return next == count;
}
static_assert(text_categories_tile(true, mill_text_count));
static_assert(text_categories_tile(false, lathe_text_count));
static_assert(text_categories[TC_BAR_FEEDER_HELP].lathe_base == 2729 + 243);
static_assert(text_categories[TC_FIRST_RESERVED_NAME].lathe_base == 4518 + 277);
static_assert(text_categories[TC_SECOND_RESERVED_NAME].lathe_base == 4795 + 32);
