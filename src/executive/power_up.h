// Power-up initialisation, homing and clear memory: the routines that put the
// control's state into a known condition. The power-up initialisation of
// start-up stage 2, the axis unit scales, the switch-off of the machine
// outputs, the zero return and the POWER UP/RESTART sequence, the machine
// model names, and clear-all-memory with the wipe of the data area. CNC
// thread; owns the model name in battery-backed memory.
#pragma once
#include <cstdint>

#include "executive/bbu_layout.h"

// --- state ---
inline char* const model_name = bbu_array<char>(bbu::model_name);  // configured model, NUL-ended
inline constexpr int16_t model_count = is_mill ? 94 : 20;  // entries of the model table
inline constexpr int16_t model_table_name_size = 8;        // bytes of a name in the model table
extern int32_t axis_count_rounding[10];  // rounding term of each axis's unit conversion
extern int16_t estop_at_power_up;        // input 8 as power-up found it
extern int16_t homing_active;            // 255 while a zero return is being queued
extern int32_t channel_words[26];        // the per-channel words power-up clears
extern int16_t remembered_display_fields[20];  // display fields remembered between drawings, 0 at power-up
extern int16_t speed_percentage_word;    // a further speed percentage, 100 from power-up
extern uint8_t device_flag_byte;         // device flag, 0 or 1; power-up mends any other value

// --- power-up ---
void power_up_initialisation();
// The first steps of the power-up initialisation, shared by both
// configurations: the program view (conversational while the work offset
// table is empty or CONVERSATIONAL is set), the program line width and memory
// size, the edit and cycle state, the alarm display and the MEM then ZERO RET
// mode.
void start_power_up_display();
// The run, jog, hold and key words, the channel words, the remembered display
// fields, the timers, the lube monitor and the beacon, then the overrides at
// 100% (rapid 50% with LIMIT RAPID 50), shared by both configurations.
void clear_power_up_run_words();
// The device steps of the power-up initialisation both configurations take:
// the controller reference word, the file board, a software update's last
// steps, the device flag mended, the tool management run words and the
// NUV state.
void start_power_up_devices();
// The last steps of the power-up initialisation, shared by both configurations.
void finish_power_up_initialisation();
// Unit scale and rounding of every axis from DIMENSIONING, the switches and
// the encoder scale factor; then the dead zones and travel limits.
void compute_axis_unit_scales();
// Switches the machine outputs to their stopped state; keep non-zero spares
// the outputs a program end or RESET leaves on.
void stop_machine_outputs(int16_t keep);

// --- homing ---
// ZERO RET: single 0 all axes, else the axis named in the input line; 0, or
// -1 when refused (its message shown, nothing queued).
int16_t run_zero_return(int16_t single, int16_t no_dwell);
// The POWER UP/RESTART key action.
void power_up_restart();
// Command 7 (gearbox start-up); -1 while a cycle runs.
int16_t post_gearbox_start();

// --- model names ---
// 1-based index of text in the model table (searched from the end), 0 when
// absent; with store non-zero model_name := text, or empty when absent.
int16_t find_model_name(const char* text, int16_t store);
// The model table search: the number (1..count) of the last entry equal to
// text, searching from the end, so a later entry wins over an earlier one of the
// same name; 0 when none is.
int16_t find_name_from_end(const char (*names)[model_table_name_size], int16_t count, const char* text);
// out := name of model n (model 1 below 1); out holds bbu::model_name_size bytes.
void copy_model_name(char* out, int16_t n);

// --- clear memory ---
void clear_all_memory(int16_t model);
// Zeroes every word from the settings up to program memory; keeps the model
// name and setting 26 (SERIAL NUMBER).
void wipe_control_data();
void clear_machine_data_words();
void set_default_overrides();
void clear_alarm_records();

// Puts this area's RAM words back to their values at program start.
void reset_power_up_words();
