// Every area's RAM reset, in folder order. The calls are independent of one
// another: each only stores the start values of its own area's words.
#include "executive/control_ram.h"

#include "config.h"
#include "conversational/conversational.h"
#include "conversational/diagrams.h"
#include "conversational/field_slots.h"
#include "conversational/quick_code.h"
#include "conversational/recorder.h"
#include "conversational/soft_stops.h"
#include "conversational/template_generators.h"
#include "conversational/probing.h"
#include "conversational/tool_setup.h"
#include "conversational/work_setup.h"
#include "conversational/shape_creator.h"
#include "diagnostics/data_collection.h"
#include "diagnostics/debug_command.h"
#include "diagnostics/debug_io_pages.h"
#include "diagnostics/debug_pages.h"
#include "diagnostics/debug_windows.h"
#include "diagnostics/diagnostics_page.h"
#include "diagnostics/tool_load.h"
#include "diagnostics/address_map.h"
#include "diagnostics/online_monitor.h"
#include "diagnostics/queue_subpage.h"
#include "diagnostics/raw_data_pages.h"
#include "diagnostics/servo_pages.h"
#include "diagnostics/servo_plots.h"
#include "diagnostics/servo_words.h"
#include "emulator/clock_chip.h"
#include "emulator/date_time.h"
#include "emulator/hw_hooks.h"
#include "executive/alarm_pages.h"
#include "executive/alarms.h"
#include "executive/axis_loads.h"
#include "executive/block_builders.h"
#include "executive/travel_limits.h"
#include "executive/control_utilities.h"
#include "executive/controller_mailbox.h"
#include "executive/controller_registers.h"
#include "executive/cycle_start.h"
#include "executive/cycle_state.h"
#include "executive/derived_values.h"
#include "executive/devices/auto_door.h"
#include "executive/devices/beacon.h"
#include "executive/devices/chip_conveyor.h"
#include "executive/devices/coolant.h"
#include "executive/devices/door_hold.h"
#include "executive/devices/door_interlock.h"
#include "executive/devices/lube_monitor.h"
#include "executive/devices/door_supervision.h"
#include "executive/devices/keypad_link.h"
#include "executive/devices/nuv.h"
#include "executive/devices/pallet_restore.h"
#include "executive/devices/rotary_brakes.h"
#include "executive/devices/spigot.h"
#include "executive/devices/smoothness.h"
#include "executive/discrete_io.h"
#include "executive/display_keys.h"
#include "executive/display_update.h"
#include "executive/execution_reset.h"
#include "executive/executive_services.h"
#include "executive/global_keys.h"
#include "executive/home_actions.h"
#include "executive/input_line.h"
#include "executive/jog_away.h"
#include "executive/jog_selection.h"
#include "executive/key_history.h"
#include "executive/machine_conditions.h"
#include "executive/machine_keys.h"
#include "executive/machine_services.h"
#include "executive/machine_state.h"
#include "executive/main_loop.h"
#include "executive/mirror_image.h"
#include "executive/operating_modes.h"
#include "executive/operator_actions.h"
#include "executive/parameter_groups.h"
#include "executive/parameters.h"
#include "executive/periodic_service.h"
#include "executive/power_up.h"
#include "executive/remote_jog.h"
#include "executive/remote_jog_pages.h"
#include "executive/reset.h"
#include "executive/spindle.h"
#include "executive/startup.h"
#include "executive/stored_tables.h"
#include "executive/supervision.h"
#include "executive/timed_monitors.h"
#include "executive/cabinet_temperature.h"
#include "executive/units.h"
#include "interpreter/nonmodal_dispatch.h"
#include "interpreter/program_restart.h"
#include "interpreter/arcs.h"
#include "interpreter/axis_targets.h"
#include "interpreter/block_dispatch.h"
#include "interpreter/corner_rounding.h"
#include "interpreter/scaling_rotation.h"
#include "interpreter/move_feed.h"
#include "interpreter/block_executor.h"
#include "interpreter/block_preprocess.h"
#include "interpreter/motion_trace.h"
#include "interpreter/run_control.h"
#include "interpreter/run_tracking.h"
#include "interpreter/run_words.h"
#include "interpreter/block_parser.h"
#include "interpreter/block_words.h"
#include "interpreter/canned_cycles.h"
#include "interpreter/cutter_compensation.h"
#include "interpreter/pocket_cycle.h"
#include "interpreter/execution.h"
#include "interpreter/machine_queries.h"
#include "interpreter/macro_expressions.h"
#include "interpreter/macro_variables.h"
#include "interpreter/mcode_dispatch.h"
#include "interpreter/motion_builders.h"
#include "interpreter/motion_queue.h"
#include "interpreter/read_ahead.h"
#include "interpreter/skip_moves.h"
#include "interpreter/subprogram_calls.h"
#include "interpreter/graphics_geometry.h"
#include "interpreter/graphics_page.h"
#include "interpreter/graphics_ring.h"
#include "interpreter/graphics_simulation.h"
#include "interpreter/graphics_view.h"
#include "interpreter/modal_state.h"
#include "interpreter/motion_queue.h"
#include "interpreter/run_state.h"
#include "lathe/control/lathe_keys.h"
#include "lathe/devices/lube_monitor_lathe.h"
#include "lathe/control/lathe_reset.h"
#include "lathe/control/machine_control.h"
#include "lathe/control/main_cycle.h"
#include "lathe/control/program_run.h"
#ifndef ZELK_MILL
#include "lathe/control/lathe_supervision.h"
#include "lathe/control/motor_words.h"
#include "lathe/control/servo_power.h"
#include "lathe/control/spindle_io.h"
#endif
#include "executive/drive_faults.h"
#include "lathe/control/command_blocks.h"
#include "lathe/control/high_pressure_coolant.h"
#include "lathe/control/machine_functions.h"
#include "lathe/control/run_time_blocks.h"
#include "lathe/devices/auto_door.h"
#include "lathe/devices/presetter_arm.h"
#include "lathe/devices/rigid_tap.h"
#include "lathe/devices/turret.h"
#include "lathe/devices/turret_sequences.h"
#include "lathe/diagnostics/diagnostics_lathe.h"
#include "lathe/diagnostics/debug_views_lathe.h"
#include "lathe/devices/bar_feeder.h"
#include "lathe/devices/parts_loader.h"
#include "lathe/devices/bar_feeder_servo.h"
#include "lathe/devices/chuck.h"
#include "lathe/devices/tailstock.h"
#include "lathe/devices/tailstock_window.h"
#include "lathe/execution/motion_blocks.h"
#ifndef ZELK_MILL
#include "lathe/interpreter/cycle_engines.h"
#include "lathe/interpreter/graphics_sim.h"
#include "lathe/pages/graphics_plot.h"
#include "lathe/interpreter/gcode_dispatch.h"
#include "lathe/interpreter/macro_variables_lathe.h"
#include "lathe/pages/active_codes.h"
#include "lathe/pages/axis_states.h"
#include "lathe/pages/bar_feeder_page.h"
#include "lathe/pages/loader_page.h"
#include "lathe/interpreter/move_builders.h"
#include "lathe/interpreter/nose_comp.h"
#include "lathe/interpreter/profile_geometry.h"
#include "lathe/interpreter/single_pass_cycles.h"
#include "lathe/interpreter/threading.h"
#include "lathe/interpreter/motion_group.h"
#include "lathe/interpreter/offsets_lathe.h"
#endif
#include "lathe/pages/tool_offset_pages.h"
#include "lathe/pages/wear_pane.h"
#include "lathe/pages/work_offsets_lathe.h"
#ifndef ZELK_MILL
#include "lathe/interpreter/code_help.h"
#include "lathe/interpreter/corners.h"
#include "lathe/interpreter/profile_capture.h"
#include "lathe/interpreter/stock_removal.h"
#ifndef ZELK_MILL
#include "lathe/interpreter/stock_removal_type2.h"
#endif
#include "lathe/conversational/cycle_chamfer_radius.h"
#include "lathe/conversational/cycle_screens.h"
#include "lathe/conversational/cycle_drill.h"
#include "lathe/conversational/cycle_groove.h"
#include "lathe/conversational/cycle_thread.h"
#include "lathe/conversational/cycle_thread_repair.h"
#include "lathe/conversational/contour_code.h"
#include "lathe/conversational/cycle_turn_face.h"
#include "lathe/conversational/loader_setup.h"
#include "lathe/conversational/profile_tab.h"
#include "lathe/conversational/setup_screens.h"
#endif
#include "offsets/offset_entry.h"
#include "offsets/offset_pages.h"
#include "offsets/pocket_table.h"
#include "offsets/tool_offsets_page.h"
#include "offsets/work_offsets_page.h"
#include "offsets/combined_offsets_page.h"
#include "offsets/offset_tables.h"
#include "offsets/position_shifts.h"
#include "offsets/tool_management.h"
#include "offsets/tool_life.h"
#include "executive/pulse_timing.h"
#include "pages/factory_parameters.h"
#include "pages/maintenance_page.h"
#include "pages/machine_state_panes.h"
#include "pages/operator_pages.h"
#include "pages/parameters_page.h"
#include "pages/settings_changes.h"
#include "pages/settings_page.h"
#include "pages/axis_positions.h"
#include "pages/calculators.h"
#include "pages/help_calc_page.h"
#include "pages/input_line_pane.h"
#include "pages/position_display.h"
#include "pages/position_overlay.h"
#include "pages/position_services.h"
#include "pages/position_boxes.h"
#include "pages/position_subpages.h"
#include "pages/manual_jog.h"
#include "pages/clock_page.h"
#include "pages/macro_variables_page.h"
#include "pages/timers_pages.h"
#include "program/block_store.h"
#include "program/detokenizer.h"
#include "program/directory.h"
#include "program/directory_check.h"
#include "program/edit_cursor.h"
#include "program/edit_pages.h"
#include "program/editor_commands.h"
#include "program/editor_menus.h"
#include "program/editor_search.h"
#include "program/program_list.h"
#include "program/program_loader.h"
#include "program/program_memory.h"
#include "program/program_view.h"
#include "program/quick_code.h"
#include "program/code_help.h"
#include "program/second_edit.h"
#include "program/tokenizer.h"
#include "screen/display_task.h"
#include "screen/draw_primitives.h"
#include "screen/dual_text.h"
#include "screen/fonts.h"
#include "screen/format.h"
#include "screen/frame_buffer_driver.h"
#include "screen/graphics_driver.h"
#include "screen/language_boot.h"
#include "screen/language_loader.h"
#include "screen/languages.h"
#include "screen/message_text_editor.h"
#include "screen/popups.h"
#include "screen/screen_pass.h"
#include "screen/status_bar.h"
#include "screen/window_widget.h"
#include "screen/tab_lists.h"
#include "screen/unit_settings.h"
#include "transfer/boot_info.h"
#include "transfer/device_manager.h"
#include "transfer/disk_read.h"
#include "transfer/dnc.h"
#include "transfer/file_board.h"
#include "transfer/file_mailbox.h"
#include "transfer/file_requests.h"
#include "transfer/file_views.h"
#include "transfer/network_settings.h"
#include "transfer/offsets_text.h"
#include "transfer/program_texts.h"
#include "transfer/remote_program.h"
#include "transfer/serial_transfer.h"
#include "transfer/xmodem.h"
#include "executive/task_executive.h"
#include "executive/real_time_clock_page.h"
#include "transfer/software_update.h"
#include "pallet/pallet_changer.h"
#include "pallet/schedule_pages.h"
#include "toolchanger/apc_sequence.h"
#include "toolchanger/tool_changer.h"
#include "toolchanger/cage_changer.h"

// Returns the control's RAM words to their start values by calling one reset function after
// another, grouped by source folder from the conversational pages to the transfer code. It takes
// no argument, passes nothing between the calls and reports no result. What runs depends on the
// configuration: plain calls run in both, while is_mill, is_lathe and the ZELK_MILL guards select
// the rest. An area that gains RAM words needs its reset called from here, or those words keep
// their old values through a restart in the same process.
void reset_control_ram() {
  // conversational
  reset_conversational_page_words();
  // Static initialisers such as special_block_slot = -1 run once, when the process loads. A
  // restart inside the same process does not run them again, so a reset has to store the same
  // values itself. When the initialiser of a word changes, the matching line in its reset must
  // change with it, or the first start and later ones begin differently.
  reset_conversational_tabs_words();
  reset_field_slots_words();
  reset_recorder_words();
  // This function is not a template, so the compiler still checks the names in a discarded branch:
  // the headers that declare these nine functions must be included in the lathe build as well.
  // Being discarded, the calls make no reference for the linker, so the lathe build can do without
  // their definitions.
  if constexpr (is_mill) {
    reset_template_generator_words();
    reset_template_screen_words();
    reset_pocket_template_words();
    reset_engraving_template_words();
    reset_tool_setup_words();
    reset_work_setup_words();
    reset_probing_words();
    reset_probe_calibration_words();
    reset_shape_selector_words();
  }
  // From here to the end of the folder the calls are unconditional again, so both configurations
  // must link a definition for each of them, even where only one of them shows the screens.
  reset_soft_stops_words();
  reset_diagram_words();
  reset_shape_table_words();
  reset_shape_creator_view_words();
  reset_shape_boxes_words();
  reset_shape_creator_words();
  reset_shape_store_words();
  reset_quick_code_reader_words();
  reset_quick_code_output_words();
  reset_quick_code_screen_words();
  reset_quick_code_popup_words();
  reset_quick_code_game_words();
  // diagnostics
  reset_debug_windows_words();
  reset_debug_io_pages_words();
  reset_debug_command_words();
  reset_debug_pages_words();
  reset_data_collection_words();
  reset_diagnostics_page_words();
  reset_tool_load_words();
  reset_online_monitor_words();
  reset_debug_state_words();
  reset_address_map_words();
  reset_servo_plot_words();
  reset_servo_words();
  reset_servo_pages_words();
  reset_raw_data_words();
  reset_queue_subpage_words();
  // emulator
  reset_clock_chip_words();
  reset_date_time_words();
  reset_hw_hook_words();
  // executive
  reset_alarm_pages_words();
  reset_alarm_words();
  reset_axis_load_words();
  // The devices subfolder has no heading of its own; its resets are mixed in with the other
  // executive calls. A new device's reset belongs in this group, outside the lathe section unless
  // the device exists on the lathe alone.
  reset_auto_door_words();
  reset_beacon_words();
  // Sets the start of the label index to -1. find_block_target uses the index only with a wrap
  // offset of 0 or more, so no search can match -1 and the first indexed jump builds the table
  // anew. The call also zeroes the whole table, 65536 entries of three 32-bit words or 786432
  // bytes, which makes it much heavier than forget_label_index; that one changes the start alone
  // and suits a CYCLE START.
  reset_block_builder_words();
  reset_chip_conveyor_words();
  reset_control_utility_words();
  reset_controller_mailbox_words();
  reset_controller_register_words();
  reset_pulse_timing_words();
  reset_coolant_words();
  reset_cycle_start_words();
  reset_cycle_state_words();
  reset_derived_value_words();
  reset_discrete_io_words();
  reset_display_key_words();
  reset_display_update_words();
  reset_door_hold_words();
  reset_door_interlock_words();
  reset_lube_monitor_words();
  reset_door_supervision_words();
  reset_execution_reset_words();
  reset_global_key_words();
  reset_home_action_words();
  reset_input_line_words();
  reset_jog_away_words();
  reset_jog_selection_words();
  reset_key_history_words();
  reset_keypad_link_words();
  reset_machine_condition_words();
  reset_machine_key_words();
  reset_machine_service_words();
  reset_machine_state_words();
  reset_main_loop_words();
  reset_mirror_image_words();
  reset_operating_mode_words();
  reset_operator_action_words();
  reset_parameter_words();
  reset_parameter_group_words();
  reset_periodic_service_words();
  reset_power_up_words();
  // The doubled word comes from the naming pattern, reset_ then the area then _words, applied to
  // the area of executive/reset.h. The same pattern gives reset_execution_reset_words above and
  // reset_lathe_reset_words below.
  reset_reset_words();
  reset_remote_jog_words();
  reset_remote_jog_page_words();
  reset_rotary_brake_words();
  reset_nuv_words();
  reset_pallet_restore_words();
  reset_spigot_words();
  reset_smoothness_words();
  reset_travel_limit_words();
  reset_spindle_words();
  reset_startup_words();
  reset_stored_table_words();
  reset_task_executive_words();
  reset_real_time_clock_page_words();
  reset_supervision_words();
  reset_timed_monitor_words();
  // Clears the deadline alone. The next logging step finds 0 and schedules a reading 45000 ticks
  // ahead, so a step at tick 1000 sets 46000 and nothing is logged for the first 15 minutes after
  // a reset. The ring of 128 entries and its last slot are in battery-backed memory and stay as
  // they are, so the history continues behind its newest entry.
  reset_cabinet_temperature_words();
  reset_unit_words();
  // interpreter
  reset_arc_words();
  reset_axis_target_words();
  reset_block_dispatch_words();
  reset_corner_rounding_words();
  reset_block_executor_words();
  reset_block_preprocess_words();
  reset_block_parser_words();
  reset_block_word_check_words();
  reset_canned_cycle_words();
  reset_cutter_compensation_words();
  // A different function from reset_program_execution, which clear_all_memory calls while the
  // control is in use. Keep the two apart when changing either: this one belongs to the return to
  // start values.
  reset_execution_words();
  reset_machine_query_words();
  reset_macro_variable_words();
  reset_macro_expression_words();
  reset_mcode_dispatch_words();
  reset_motion_builder_words();
  // The builders read motion_queue_write_index afresh for each record, and the one slot number
  // they keep is special_block_slot, already set to -1 above. No slot number from before the
  // restart is therefore left in the builders, and the two resets could also run the other way
  // round.
  reset_motion_queue_words();
  reset_move_feed_words();
  reset_pocket_cycle_words();
  reset_read_ahead_words();
  reset_skip_move_words();
  reset_subprogram_call_words();
  reset_graphics_view_words();
  reset_graphics_ring_words();
#ifdef ZELK_MILL
  // Exactly one side of this choice is compiled. It is made by the preprocessor because the
  // headers of the lathe's simulation and plot code are included only when ZELK_MILL is not
  // defined.
  reset_graphics_simulation_words();
#else
  // The name differs from the mill's call by its shortened ending only, so take care to edit the
  // right branch.
  reset_graphics_sim_words();   // the lathe's simulation and plots
  reset_graphics_plot_words();
#endif
  reset_graphics_page_words();
  reset_graphics_geometry_words();
  reset_modal_state_words();
  reset_nonmodal_dispatch_words();
  reset_program_restart_words();
  reset_program_slot_words();
  reset_run_state_words();
  reset_run_tracking_words();
  reset_run_words();
  reset_run_control_words();
  reset_scaling_rotation_words();
  reset_motion_trace_words();
  reset_motion_trace_line_words();
  // lathe
  if constexpr (is_lathe) reset_motion_block_words();
#ifndef ZELK_MILL
  // These calls are cut out by the preprocessor and not by if constexpr, because headers such as
  // nose_comp.h and profile_geometry.h are included only without ZELK_MILL. In a mill build their
  // names would be undeclared, and even a discarded branch has to name declared functions.
  reset_nose_comp_words();
  reset_profile_geometry_words();
  reset_lathe_corner_words();
  reset_profile_capture_words();
  reset_profile_tracking_words();
  reset_stock_removal_words();
  reset_type2_words();
  reset_type2_reading_words();
  reset_pattern_cycle_words();
#endif
  // Back to if constexpr, since main_cycle.h and the headers next to it are included in both
  // builds. The condition covers one statement only: a call added below without its own is_lathe
  // test would run on the mill too, and the mill would then need its definition.
  if constexpr (is_lathe) reset_main_cycle_words();
  if constexpr (is_lathe) reset_lathe_reset_words();
  if constexpr (is_lathe) reset_high_pressure_coolant_words();
  if constexpr (is_lathe) reset_command_block_words();
  if constexpr (is_lathe) reset_machine_function_words();
  if constexpr (is_lathe) reset_run_time_block_words();
  if constexpr (is_lathe) reset_lathe_device_words();
  if constexpr (is_lathe) reset_bar_feeder_words();
  if constexpr (is_lathe) reset_bar_feeder_command_words();
  if constexpr (is_lathe) reset_short_bar_words();
  if constexpr (is_lathe) reset_servo_bar_words();
  if constexpr (is_lathe) reset_servo_bar_move_words();
#ifndef ZELK_MILL
  // Guarded by the preprocessor again, although parts_loader.h itself is included in both builds.
  // Before one of these calls moves out of the guard, check that its declaration is reached with
  // ZELK_MILL defined.
  reset_parts_loader_words();
  reset_parts_loader_sequence_words();
  reset_parts_loader_page_words();
#endif
  if constexpr (is_lathe) reset_turret_words();
  if constexpr (is_lathe) reset_lathe_tool_page_words();
#ifndef ZELK_MILL
  reset_bar_feeder_pages_words();
  reset_bar_feeder_status_box_words();
  reset_chamfer_window_words();
  reset_setup_work_words();
  reset_setup_tool_words();
  // Runs in addition to reset_auto_door_words in the executive group, not in place of it, so a
  // lathe build goes through both. The two areas have headers of the same file name, auto_door.h,
  // in different folders; include paths must name the folder.
  reset_lathe_auto_door_words();
  reset_presetter_arm_words();
  reset_rigid_tap_words();
  reset_lathe_work_offset_words();
  reset_wear_pane_words();
  reset_motor_board_words();
  reset_motor_words();  // the spindle gains of channel 11, as RESET puts them
  reset_servo_power_words();
  reset_spindle_io_words();
  reset_spindle_variation_words();
  reset_io_reader_words();
  reset_lathe_supervision_words();
  reset_door_lock_words();
  reset_global_key_lathe_words();
  reset_jog_lathe_words();
  reset_axis_state_words();
  reset_taper_jog_words();
  reset_lathe_code_help_words();
  reset_work_holding_words();
  reset_pedal_words();
  reset_chuck_closer_words();
  reset_tailstock_window_words();
  reset_tailstock_words();
  // The second lube monitor reset of a lathe build: reset_lube_monitor_words has already run
  // above. Words shared by both configurations belong in that one, as a mill build never reaches
  // this line.
  reset_lathe_lube_monitor_words();
  reset_program_run_words();
  reset_mirror_state_words();
  reset_lathe_power_up_words();
  // Two conditions apply to this call: the guard has to keep the line and is_lathe has to be true.
  // The same holds for reset_motion_group_words a few lines below, while their neighbours depend
  // on the guard alone.
  if constexpr (is_lathe) reset_lathe_move_words();
  reset_cycle_rapid_words();
  reset_cycle_feed_words();
  if constexpr (is_lathe) reset_motion_group_words();
  reset_lathe_offset_words();
  reset_lathe_dispatch_words();
  // Also an addition to a general reset, reset_macro_variable_words in the interpreter group. By
  // the time this runs the general one has finished, so should both ever store the same word, the
  // lathe's value would be the one that stays.
  reset_lathe_macro_variable_words();
  reset_bar_feeder_page_words();
  reset_loader_page_window_words();
  reset_lathe_diagnostics_words();
  reset_lathe_debug_view_words();
  reset_alarm_history_title_words();
  reset_peck_cycle_words();
  reset_single_pass_cycle_words();
  reset_threading_words();
  reset_flatting_words();
  reset_cycle_turn_words();
  reset_cycle_face_words();
  reset_cycle_chamfer_words();
  reset_cycle_radius_words();
  reset_cycle_drill_words();
  reset_cycle_groove_words();
  reset_cycle_part_off_words();
  reset_cycle_thread_words();
  reset_cycle_tap_words();
  reset_hold_state_words();
  reset_turret_sequence_words();
  reset_motor_turret_words();
  reset_tool_install_words();
  reset_cycle_thread_repair_words();
  reset_profile_tab_words();
  reset_loader_setup_words();
  reset_grid_pattern_words();
  reset_run_mode_words();
  reset_load_to_chuck_words();
  reset_unload_from_chuck_words();
  reset_contour_code_words();
#endif
  // Stands after the end of the guard and so runs in both configurations, though it follows the
  // lathe calls. Its header is executive/drive_faults.h; moving the line up into the guard would
  // drop the reset from the mill.
  reset_drive_fault_words();
  // offsets
  reset_offset_entry_words();
  // The offsets group deals with RAM. The battery-backed offset tables are zeroed by
  // clear_all_memory, from bbu::tool_offsets up to bbu::offset_tables_end, and a restart must not
  // do that, or the operator would lose the offsets at each start.
  reset_offset_page_words();
  reset_offset_table_words();
  reset_pocket_table_words();
  reset_pocket_legend_words();
  reset_tool_offsets_page_words();
  reset_work_offsets_page_words();
  reset_combined_offsets_page_words();
  reset_position_shift_words();
  reset_tool_management_words();
  reset_tool_life_words();
  reset_tool_management_page_words();
  reset_nuv_setup_page_words();
  // pages
  reset_factory_parameter_words();
  reset_spindle_readout_words();
  reset_command_status_words();
  reset_active_codes_words();
  reset_spindle_box_words();
  reset_status_pane_words();
  reset_settings_change_words();
  reset_settings_page_words();
  reset_parameters_page_words();
  reset_maintenance_page_words();
  reset_timers_page_words();
  reset_macro_variables_page_words();
  reset_clock_page_words();
  reset_axis_position_words();
  // Not to be confused with reset_calculators, which takes an argument and is called by
  // clear_all_memory with 0.
  reset_calculator_words();
  reset_help_calc_page_words();
  reset_help_text_words();
  reset_input_line_pane_words();
  reset_position_display_words();
  reset_position_overlay_words();
  reset_position_service_words();
  reset_position_box_words();
  reset_position_subpage_words();
  reset_manual_jog_words();
  // pallet
  if constexpr (is_mill) reset_pallet_changer_words();
  // The braces put fifteen calls under one test. A line added inside them is for the mill only,
  // while one placed after the closing brace runs on the lathe as well.
  if constexpr (is_mill) {
    reset_pallet_mcode_words();
    reset_pallet_gcode_words();
    reset_apc_step_words();
    reset_rotary_changer_words();
    reset_lift_frame_words();
    reset_pool_loader_words();
    reset_pool_services_words();
    reset_schedule_page_words();
    reset_schedule_pool_page_words();
    reset_shelf_table_words();
    reset_legacy_schedule_words();
    reset_legacy_pool_page_words();
    reset_pallet_fault_words();
    reset_pallet_recovery_words();
    // Listed with the pallet calls although apc_sequence.h lies in the toolchanger folder, so look
    // here and not in the toolchanger group when changing it.
    reset_apc_sequence_words();
  }
  // program
  reset_block_store_words();
  reset_detokenizer_words();
  reset_directory_words();
  reset_directory_check_words();
  reset_edit_cursor_words();
  reset_edit_page_words();
  reset_editor_command_words();
  reset_editor_menu_words();
  reset_editor_prompt_words();
  reset_editor_search_words();
  reset_editor_pass_words();
  reset_editor_modify_words();
  reset_program_loader_words();
  reset_program_list_words();
  // The label index keeps offsets into program memory and was dropped earlier by
  // reset_block_builder_words. This matters because label_index_holds compares only the program's
  // start, memory_used_end and the memory size: a program loaded after the restart that happened
  // to match all of these would otherwise be searched with the old offsets.
  reset_program_memory_words();
  reset_program_view_words();
  reset_program_window_words();
  // Separate from the five quick code resets in the conversational group. Both folders have a
  // quick_code.h, so a word added to one of them has to be reset by the function of its own
  // folder.
  reset_quick_code_words();
  // Runs in both configurations. The lathe build has called reset_lathe_code_help_words as well by
  // this point, from the guarded section.
  reset_code_help_words();
  reset_second_edit_words();
  reset_tokenizer_words();
  // screen
  reset_display_task_words();
  reset_draw_primitive_words();
  reset_dual_text_words();
  reset_font_words();
  reset_format_words();
  reset_frame_buffer_words();
  reset_graphics_driver_words();
  reset_language_boot_words();
  reset_language_files_words();
  reset_language_loader_words();
  reset_language_words();
  reset_message_text_editor_words();
  reset_page_table_words();
  reset_popup_words();
  reset_screen_pass_words();
  reset_status_bar_words();
  reset_tab_list_words();
  reset_window_widget_words();
  reset_unit_setting_words();
  // toolchanger
  if constexpr (is_mill) reset_tool_changer_words();
  // In this group the mill test is repeated on each line in place of one braced block, so lines
  // can be moved singly, but a new one must bring its own test. The calls far outnumber the three
  // toolchanger headers in the include list, so do not expect one header for each reset.
  if constexpr (is_mill) reset_tool_changer_block_words();
  if constexpr (is_mill) reset_device_sequence_words();
  if constexpr (is_mill) reset_shuttle_door_words();
  if constexpr (is_mill) reset_manual_tool_prompt_words();
  if constexpr (is_mill) reset_side_mount_words();
  if constexpr (is_mill) reset_side_mount_command_words();
  if constexpr (is_mill) reset_side_mount_carousel_words();
  if constexpr (is_mill) reset_side_mount_manual_words();
  if constexpr (is_mill) reset_chain_tc_words();
  if constexpr (is_mill) reset_chain_tc_command_words();
  if constexpr (is_mill) reset_chain_tc_background_words();
  if constexpr (is_mill) reset_chain_tc_panel_words();
  if constexpr (is_mill) reset_cage_background_words();
  if constexpr (is_mill) reset_cage_positioning_words();
  if constexpr (is_mill) reset_cage_transfer_words();
  if constexpr (is_mill) reset_cage_main_words();
  if constexpr (is_mill) reset_side_mount_panel_words();
  if constexpr (is_mill) reset_hyd_changer_words();
  if constexpr (is_mill) reset_hyd_background_words();
  if constexpr (is_mill) reset_hyd_panel_words();
  if constexpr (is_mill) reset_tc_recovery_words();
  if constexpr (is_mill) reset_tc_recovery_basic_words();
  if constexpr (is_mill) reset_tc_recovery_command_words();
  if constexpr (is_mill) reset_tc_recovery_side_mount_words();
  if constexpr (is_mill) reset_cage_recovery_words();
  if constexpr (is_mill) reset_chain_recovery_words();
  if constexpr (is_mill) reset_hyd_recovery_words();
  if constexpr (is_mill) reset_tool_pocket_table_words();
  if constexpr (is_mill) reset_tool_change_words();
  // transfer
  reset_boot_info_words();
  // No condition applies from here to the end of the function: the transfer code is reset alike on
  // the mill and the lathe, and both builds must link these functions.
  reset_device_question_words();
  reset_device_listing_words();
  reset_device_page_words();
  reset_device_selection_words();
  reset_device_display_words();
  reset_device_copy_words();
  reset_copy_to_dialog_words();
  reset_usb_status_words();
  reset_dnc_words();
  reset_dnc_pane_words();
  reset_file_board_words();
  reset_file_mailbox_words();
  reset_file_request_words();
  reset_file_view_words();
  reset_disk_read_words();
  reset_disk_transfer_words();
  reset_load_error_line_words();
  reset_remote_program_words();
  // A call of its own is needed here because reset_block_builder_words resets only the index over
  // program memory. At run time forget_label_index deals with both, by setting its own start to -1
  // and then calling forget_file_label_index.
  reset_file_label_index_words();
  reset_network_settings_words();
  reset_network_tab_words();
  reset_rs232_words();
  reset_xmodem_words();
  reset_transfer_frame_words();
  reset_offsets_text_words();
  reset_program_text_words();
  reset_aux_channel_words();
  reset_software_update_words();
}
