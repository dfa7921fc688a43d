// Texts of the installed language by number, and the category accessors.
#include "screen/lang_texts.h"

#include <cstring>

#include "config.h"
#include "screen/languages.h"
#include "screen/text_bases.h"

// Turns a text number into a pointer into the installed language block, and builds one small
// accessor per text category on top of that lookup. An accessor adds its category's base for the
// configured machine to the caller's index and hands the sum to get_lang_text, which finds the
// text through a table of offsets. The lookup state is shared: base pointer, offset table and
// count must describe the same block, and only the base pointer is tested for null. Callers get a
// pointer into the block, not a copy, so it is good only while that block stays in place.
const char* get_lang_text(int16_t n) {
  // Sound form: no text outside the installed block, and none before a language is installed.
  if (!lang_text_base || n < 0 || n >= lang_text_count) return "";
  // Table entries are four bytes each, so entry n starts at byte 4 * n: text 743 has its offset in
  // bytes 2972 to 2975. Copying the bytes out sets no alignment requirement on the table.
  uint32_t offset;
  std::memcpy(&offset, lang_offset_table + 4 * uint32_t(n), 4);
  // Offsets count from lang_text_base, not from the table.
  return lang_text_base + offset;
}

// The sum is formed as int and then narrowed to 16 bits. With base 738, index 5 gives text 743,
// while index -1 gives 737, the last text of the category before. A sum past 32767 turns negative,
// as 5758 + 32767 = 38525 becomes -27011, and so yields the empty text.
#define TEXT_ACCESSOR(fn, category) \
  const char* fn(int16_t index) { return get_lang_text(int16_t(text_category_base(category, is_mill) + index)); }

// Each line defines one function declared in the header, so the names must match there or callers
// will not link.
TEXT_ACCESSOR(get_one_hundreds_alarm_text, TC_ALARM_100)
TEXT_ACCESSOR(get_two_hundreds_alarm_text, TC_ALARM_200)
TEXT_ACCESSOR(get_three_hundreds_alarm_text, TC_ALARM_300)
TEXT_ACCESSOR(get_four_hundreds_alarm_text, TC_ALARM_400)
TEXT_ACCESSOR(get_five_hundreds_alarm_text, TC_ALARM_500)
TEXT_ACCESSOR(get_six_hundreds_alarm_text, TC_ALARM_600)
TEXT_ACCESSOR(get_seven_hundreds_alarm_text, TC_ALARM_700)
TEXT_ACCESSOR(get_eight_hundreds_alarm_text, TC_ALARM_800)
TEXT_ACCESSOR(get_nine_hundreds_alarm_text, TC_ALARM_900)
TEXT_ACCESSOR(get_message_text, TC_MESSAGE)
TEXT_ACCESSOR(get_label_text, TC_LABEL)
TEXT_ACCESSOR(get_heading_text, TC_HEADING)
TEXT_ACCESSOR(get_status_text, TC_STATUS)
TEXT_ACCESSOR(get_setup_page_text, TC_SETUP_PAGE)
TEXT_ACCESSOR(get_safety_warning_text, TC_SAFETY_WARNING)
TEXT_ACCESSOR(get_screen_text, TC_SCREEN)
TEXT_ACCESSOR(get_gcode_description_text, TC_GCODE_DESCRIPTION)
TEXT_ACCESSOR(get_mcode_description_text, TC_MCODE_DESCRIPTION)
TEXT_ACCESSOR(get_gcode_error_text, TC_GCODE_ERROR)
TEXT_ACCESSOR(get_address_name_text, TC_ADDRESS_NAME)
TEXT_ACCESSOR(get_setting_name_text, TC_SETTING_NAME)
TEXT_ACCESSOR(get_prompt_text, TC_PROMPT)
TEXT_ACCESSOR(get_help_line_text, TC_HELP_LINE)
TEXT_ACCESSOR(get_input_name_text, TC_INPUT_NAME)
TEXT_ACCESSOR(get_key_help_text, TC_KEY_HELP)
TEXT_ACCESSOR(get_rotary_pallet_input_name_text, TC_ROTARY_PALLET_INPUT_NAME)
TEXT_ACCESSOR(get_extra_input_name_text, TC_EXTRA_INPUT_NAME)
TEXT_ACCESSOR(get_axis_input_name_text, TC_AXIS_INPUT_NAME)
TEXT_ACCESSOR(get_axis_input_suffix_text, TC_AXIS_INPUT_SUFFIX)
TEXT_ACCESSOR(get_output_name_text, TC_OUTPUT_NAME)
TEXT_ACCESSOR(get_unused_output_name_text, TC_UNUSED_OUTPUT_NAME)
TEXT_ACCESSOR(get_extra_output_name_text, TC_EXTRA_OUTPUT_NAME)
TEXT_ACCESSOR(get_rotary_pallet_output_name_text, TC_ROTARY_PALLET_OUTPUT_NAME)
TEXT_ACCESSOR(get_rotary_pallet_tc_output_text, TC_ROTARY_PALLET_TC_OUTPUT)
TEXT_ACCESSOR(get_shuttle_pin_output_name_text, TC_SHUTTLE_PIN_OUTPUT_NAME)
TEXT_ACCESSOR(get_pallet_rotate_output_name_text, TC_PALLET_ROTATE_OUTPUT_NAME)
TEXT_ACCESSOR(get_spigot_output_name_text, TC_SPIGOT_OUTPUT_NAME)
TEXT_ACCESSOR(get_spigot_pallet_output_name_text, TC_SPIGOT_PALLET_OUTPUT_NAME)
TEXT_ACCESSOR(get_mcode_relay_output_name_text, TC_MCODE_RELAY_OUTPUT_NAME)
TEXT_ACCESSOR(get_axis_parameter_name_text, TC_AXIS_PARAMETER_NAME)
TEXT_ACCESSOR(get_axis_extra_parameter_name_text, TC_AXIS_EXTRA_PARAMETER_NAME)
TEXT_ACCESSOR(get_spindle_parameter_name_text, TC_SPINDLE_PARAMETER_NAME)
TEXT_ACCESSOR(get_spindle_extra_parameter_name_text, TC_SPINDLE_EXTRA_PARAMETER_NAME)
TEXT_ACCESSOR(get_axis_switch_bit_text, TC_AXIS_SWITCH_BIT)
TEXT_ACCESSOR(get_first_switch_bit_text, TC_FIRST_SWITCH_BIT)
TEXT_ACCESSOR(get_second_switch_bit_text, TC_SECOND_SWITCH_BIT)
TEXT_ACCESSOR(get_third_switch_bit_text, TC_THIRD_SWITCH_BIT)
TEXT_ACCESSOR(get_fourth_switch_bit_text, TC_FOURTH_SWITCH_BIT)
TEXT_ACCESSOR(get_fifth_switch_bit_text, TC_FIFTH_SWITCH_BIT)
TEXT_ACCESSOR(get_sixth_switch_bit_text, TC_SIXTH_SWITCH_BIT)
TEXT_ACCESSOR(get_seventh_switch_bit_text, TC_SEVENTH_SWITCH_BIT)
TEXT_ACCESSOR(get_common_parameter_name_text, TC_COMMON_PARAMETER_NAME)
TEXT_ACCESSOR(get_input_prompt_text, TC_INPUT_PROMPT)
TEXT_ACCESSOR(get_menu_item_text, TC_MENU_ITEM)
TEXT_ACCESSOR(get_function_help_text, TC_FUNCTION_HELP)
TEXT_ACCESSOR(get_help_menu_text, TC_HELP_MENU)
TEXT_ACCESSOR(get_help_topic_text, TC_HELP_TOPIC)
TEXT_ACCESSOR(get_reference_table_text, TC_REFERENCE_TABLE)
#if defined(ZELK_LATHE)
TEXT_ACCESSOR(get_bar_feeder_help_text, TC_BAR_FEEDER_HELP)
TEXT_ACCESSOR(get_first_reserved_name_text, TC_FIRST_RESERVED_NAME)
TEXT_ACCESSOR(get_second_reserved_name_text, TC_SECOND_RESERVED_NAME)
#endif
