// Operator texts by number from the installed language block, and the
// category accessors that add their category's base (text_bases.h) to an
// index. Every text is a dual text (8-bit, or 16-bit after the 0xFFFE mark)
// in the language area; alarm texts hold the title, a 0, the description and
// an empty piece. Runs on the CNC thread.
#pragma once
#include <cstdint>

// Text n of the installed language; an empty text for a number outside the
// block or while no language is installed.
const char* get_lang_text(int16_t n);

// Category accessors: get_lang_text(base + index). The index is not compared
// with the category's size: an index beyond it reads the next category.
const char* get_one_hundreds_alarm_text(int16_t index);  // base 0
const char* get_two_hundreds_alarm_text(int16_t index);  // base 100
const char* get_three_hundreds_alarm_text(int16_t index);  // base 200
const char* get_four_hundreds_alarm_text(int16_t index);  // base 300
const char* get_five_hundreds_alarm_text(int16_t index);  // base 389
const char* get_six_hundreds_alarm_text(int16_t index);  // base 432
const char* get_seven_hundreds_alarm_text(int16_t index);  // base 531
const char* get_eight_hundreds_alarm_text(int16_t index);  // base 631
const char* get_nine_hundreds_alarm_text(int16_t index);  // base 639
const char* get_message_text(int16_t index);  // base 738
const char* get_label_text(int16_t index);  // base 930
const char* get_heading_text(int16_t index);  // base 1620 (LATHE 1670)
const char* get_status_text(int16_t index);  // base 1717 (LATHE 1739)
const char* get_setup_page_text(int16_t index);  // base 1873 (LATHE 2296)
const char* get_safety_warning_text(int16_t index);  // base 2224 (LATHE 2723)
const char* get_screen_text(int16_t index);  // base 2230 (LATHE 2729)
const char* get_gcode_description_text(int16_t index);  // base 2955 (LATHE 3001)
const char* get_mcode_description_text(int16_t index);  // base 3159 (LATHE 3205)
const char* get_gcode_error_text(int16_t index);  // base 3273 (LATHE 3361)
const char* get_address_name_text(int16_t index);  // base 3314 (LATHE 3404)
const char* get_setting_name_text(int16_t index);  // base 3343 (LATHE 3439)
const char* get_prompt_text(int16_t index);  // base 3543 (LATHE 3639)
const char* get_help_line_text(int16_t index);  // base 4064 (LATHE 3763)
const char* get_input_name_text(int16_t index);  // base 4107 (LATHE 3806)
const char* get_key_help_text(int16_t index);  // base 4145 (LATHE 3844)
const char* get_rotary_pallet_input_name_text(int16_t index);  // base 4187 (LATHE 3886)
const char* get_extra_input_name_text(int16_t index);  // base 4222 (LATHE 3921)
const char* get_axis_input_name_text(int16_t index);  // base 4261 (LATHE 3960)
const char* get_axis_input_suffix_text(int16_t index);  // base 4292 (LATHE 3991)
const char* get_output_name_text(int16_t index);  // base 4298 (LATHE 3997)
const char* get_unused_output_name_text(int16_t index);  // base 4314 (LATHE 4013)
const char* get_extra_output_name_text(int16_t index);  // base 4318 (LATHE 4017)
const char* get_rotary_pallet_output_name_text(int16_t index);  // base 4350 (LATHE 4049)
const char* get_rotary_pallet_tc_output_text(int16_t index);  // base 4382 (LATHE 4081)
const char* get_shuttle_pin_output_name_text(int16_t index);  // base 4386 (LATHE 4085)
const char* get_pallet_rotate_output_name_text(int16_t index);  // base 4395 (LATHE 4094)
const char* get_spigot_output_name_text(int16_t index);  // base 4403 (LATHE 4102)
const char* get_spigot_pallet_output_name_text(int16_t index);  // base 4414 (LATHE 4113)
const char* get_mcode_relay_output_name_text(int16_t index);  // base 4422 (LATHE 4121)
const char* get_axis_parameter_name_text(int16_t index);  // base 4435 (LATHE 4134)
const char* get_axis_extra_parameter_name_text(int16_t index);  // base 4467 (LATHE 4166)
const char* get_spindle_parameter_name_text(int16_t index);  // base 4499 (LATHE 4198)
const char* get_spindle_extra_parameter_name_text(int16_t index);  // base 4531 (LATHE 4230)
const char* get_axis_switch_bit_text(int16_t index);  // base 4563 (LATHE 4262)
const char* get_first_switch_bit_text(int16_t index);  // base 4595 (LATHE 4294)
const char* get_second_switch_bit_text(int16_t index);  // base 4627 (LATHE 4326)
const char* get_third_switch_bit_text(int16_t index);  // base 4659 (LATHE 4358)
const char* get_fourth_switch_bit_text(int16_t index);  // base 4691 (LATHE 4390)
const char* get_fifth_switch_bit_text(int16_t index);  // base 4723 (LATHE 4422)
const char* get_sixth_switch_bit_text(int16_t index);  // base 4755 (LATHE 4454)
const char* get_seventh_switch_bit_text(int16_t index);  // base 4787 (LATHE 4486)
const char* get_common_parameter_name_text(int16_t index);  // base 4819 (LATHE 4518)
const char* get_input_prompt_text(int16_t index);  // base 5096 (LATHE 4859)
const char* get_menu_item_text(int16_t index);  // base 5123 (LATHE 4886)
const char* get_function_help_text(int16_t index);  // base 5164 (LATHE 4927)
const char* get_help_menu_text(int16_t index);  // base 5693 (LATHE 5456)
const char* get_help_topic_text(int16_t index);  // base 5722 (LATHE 5485)
const char* get_reference_table_text(int16_t index);  // base 5758 (LATHE 5521)
#if defined(ZELK_LATHE)
const char* get_bar_feeder_help_text(int16_t index);  // base 2972
const char* get_first_reserved_name_text(int16_t index);  // base 4795
const char* get_second_reserved_name_text(int16_t index);  // base 4827
#endif
