// Drive fault alarm codes: the motion-controller boards report a drive fault
// as a small code (fault kind and channel); this area turns it into the
// control's alarm number for that axis and fault, and keeps per board a
// short log of the last codes in battery-backed memory (shown by the debug
// pages). CNC thread (the supervision scan).
#pragma once
#include <cstdint>

// Alarm of each channel row (16) and fault kind (14 columns).
extern const int16_t drive_fault_alarm_table[16][14];

// Battery-backed log: 16 codes per board and the slot the next code goes to.
int16_t* drive_fault_log(int16_t board);          // 16 codes of board 0 or 1
int16_t& drive_fault_log_index(int16_t board);    // next slot, 0..16

// Alarm of 1-based fault code on board 0 or 1 (0 for code 89 in the first
// five ticks, which is neither mapped nor logged); logs the code.
int16_t axis_fault_alarm(int16_t code, int16_t board);
// Table entry of fault kind and row; the caller passes values inside the table.
int16_t drive_alarm(int16_t kind, int16_t row);
