// Drive fault alarm codes: the motion-controller boards report a drive fault
// as a small code (fault kind and channel); this area turns it into the
// control's alarm number for that axis and fault, and keeps per board a
// short log of the last codes in battery-backed memory (shown by the debug
// pages). CNC thread (the supervision scan).
#pragma once
#include <cstdint>

// Alarm of each channel row (16) and fault kind (14 columns).
extern const int16_t drive_fault_alarm_table[16][14];
// LATHE: rows 0-5 the first board's axes, 6-13 the second board's channels
// 0-7, 14 and 15 the first board's channels 6 and 7 (spindle, jog handle).
extern const int16_t controller_alarm_table[16][14];

// Controller channel (0-15) to the axis whose alarms it reports; 12-15 name
// themselves. Filled by build_axis_channel_map; 0 after power-up.
extern int16_t axis_channel_map[16];
// For every axis whose AXIS CHANNEL (low 16 bits) is 0-15: entry := axis;
// entries 12-15 := 12-15; a channel no axis names keeps its entry. The
// lathe's power-up parameter pass and RESET call it.
void build_axis_channel_map();

// Battery-backed log: 16 codes per board and the slot the next code goes to.
int16_t* drive_fault_log(int16_t board);          // 16 codes of board 0 or 1
int16_t& drive_fault_log_index(int16_t board);    // next slot, 0..16

// Alarm of 1-based fault code on board 0 or 1 (0 for code 89 in the first
// five ticks, which is neither mapped nor logged); logs the code.
// LATHE: the lathe table, read through axis_channel_map (but for column 11,
// the communication failure, which is the row's own).
int16_t axis_fault_alarm(int16_t code, int16_t board);
// LATHE: the alarm of fault kind (column) for axis, from the row of the
// axis's AXIS CHANNEL (low 16 bits); 239 for a channel outside 0-15.
int16_t get_axis_controller_alarm(int16_t kind, int16_t axis);
// Table entry of fault kind and row; the caller passes values inside the table.
int16_t drive_alarm(int16_t kind, int16_t row);

// Puts this area's RAM words back to their values at program start.
void reset_drive_fault_words();
