// The restore prompts and the pallet restore keys: after a power failure or
// an interrupted changer sequence the restore page of the pallet changer
// shows this prompt block and hands its keys here. F1 starts the tool-changer
// restore; HOME, END, UP and DOWN each try one step of bringing the pallet
// changer home and either queue it (0) or give the number of the prompt that
// says what must happen first. CNC thread; nothing battery-backed.
#pragma once
#include <cstdint>

// Prompt numbers of the restore page (prompt texts).
inline constexpr int16_t PROMPT_PRESS_RECOVER = 306;          // "PRESS 'RECOVER'"
inline constexpr int16_t PROMPT_RESTORE_CHOICE = 253;         // "Press F1 or F2 to restore the machine:"
inline constexpr int16_t PROMPT_RESTORE_TOOL_CHANGER = 254;   // "BEFORE MACHINING, THE TOOL CHANGER MUST BE RESTORED"
inline constexpr int16_t PROMPT_RESTORE_PALLET_CHANGER = 255; // "BEFORE MACHINING, THE PALLET CHANGER MUST BE RESTORED"
inline constexpr int16_t PROMPT_F1_RESTORE_TOOL_CHANGER = 256;
inline constexpr int16_t PROMPT_F2_RESTORE_PALLET_CHANGER = 257;
inline constexpr int16_t PROMPT_ROTATE_TO_PALLET_1 = 258;     // "ROTATE TO PALLET #1 (PRESS END)"
inline constexpr int16_t PROMPT_LOWER_PALLET = 259;           // "LOWER PALLET (PRESS DOWN ARROW)"
inline constexpr int16_t PROMPT_CLAMP_PALLET = 260;           // "CLAMP PALLET (PRESS PAGE DOWN)"
inline constexpr int16_t PROMPT_UNCLAMP_PALLET = 261;         // "UNCLAMP PALLET (PRESS PAGE UP)"
inline constexpr int16_t PROMPT_LIFT_PALLET = 262;            // "LIFT PALLET (PRESS UP ARROW)"
inline constexpr int16_t PROMPT_PALLET_IS_HOME = 263;         // "PALLET IS HOME"
inline constexpr int16_t PROMPT_PALLET_TO_HOME = 264;         // "PALLET TO HOME (PRESS HOME)"
inline constexpr int16_t PROMPT_JOG_A_TO_ZERO = 268;          // "JOG A TO ZERO"

// --- state ---
extern int16_t pallet_restore_needed;  // non-zero while the pallet changer must be restored
extern int16_t restore_saved_mode, restore_saved_display, restore_saved_rapid;  // what the pallet recovery saved

// --- the prompt block and F1 ---
void draw_restore_prompts();
void start_tool_changer_restore();

// --- the pallet keys: 0 queued or nothing to say, else a prompt number (HOME: -1 with Z not zeroed) ---
int16_t pallet_restore_home_key();   // HOME: Z home
int16_t pallet_restore_end_key();    // END: rotate to pallet 1
int16_t pallet_restore_up_key();     // UP: lift the pallet (step 2500)
int16_t pallet_restore_down_key();   // DOWN: lower the pallet (step 2600)

// Puts this area's RAM words back to their values at program start.
void reset_pallet_restore_words();
