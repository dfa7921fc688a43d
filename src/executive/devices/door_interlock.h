// Door-interlock permissions: whether a class of machine action may run with
// the enclosure door open, decided from the door and emergency-stop inputs,
// the SAFETY CIRCUIT configuration and the door settings. Each class keeps a
// permission word that its users first recompute, then read. The door state
// word (machine_state.h) says whether the door must be opened and closed once
// before anything may move. Runs on the CNC thread; nothing battery-backed.
#pragma once
#include <cstdint>

// Interlock classes, as update_interlock_permission and get_interlock_permission take them.
inline constexpr int16_t INTERLOCK_ALL = 0;          // recompute all six
inline constexpr int16_t INTERLOCK_JOG = 1;          // the jog and handle-jog keys
inline constexpr int16_t INTERLOCK_SPINDLE = 2;      // the spindle interlock
inline constexpr int16_t INTERLOCK_HOME = 3;         // the G28 home key
inline constexpr int16_t INTERLOCK_CLASS_4 = 4;      // computed with the others; no action asks for it
inline constexpr int16_t INTERLOCK_ZERO_RETURN = 5;  // zero return, servo on, power-up homing
inline constexpr int16_t INTERLOCK_CYCLE = 6;        // the program cycle
inline constexpr int16_t INTERLOCK_DOOR_CYCLE = 7;   // demands a door cycle
inline constexpr int16_t interlock_class_count = 6;

// Permission values: -1 allowed, 0 refused, 1 allowed the restricted way the
// caller applies, -2 (spindle only) one recomputation before the commanded
// spindle speed is given back.

// --- state ---
extern int16_t interlock_permissions[interlock_class_count];  // the word of class n at n - 1
extern int16_t zeroing_pending;  // -1 from a door-cycle demand until every axis is zeroed

// --- queries ---
int16_t get_door_state();                                  // the door state word; 0: the door must be cycled
int16_t get_interlock_permission(int16_t interlock_class); // the word of class 1..6; 0 for any other class

// --- commands ---
// Recomputes the door state from the inputs, the configuration and value;
// when it changed, every permission is recomputed.
void update_door_state(int16_t value);
// Recomputes the word of class 1..6, all six for class 0, demands a door cycle
// for class 7; other classes change nothing. While the door state is 0 every
// class but 7 only clears all six.
void update_interlock_permission(int16_t interlock_class);

// Puts this area's RAM words back to their values at program start.
void reset_door_interlock_words();
