// Language blocks in the language area (the flash image): finding the list
// of blocks behind the built-in markers, checking and registering up to 25
// blocks, choosing the language at start-up from setting 82, and installing
// one language so that get_lang_text (lang_texts.h) reads its texts. Runs on
// the CNC thread; the area itself is filled by the host loaders
// (emulator/resources.h) before the control starts.
#pragma once
#include <cstdint>

#include "emulator/resources.h"

inline constexpr int language_slot_count = 25;
inline constexpr int language_name_size = 15;

// --- registered languages ---
extern uint8_t language_slot_table[language_slot_count][lang_header_size];  // header copies; offset 292 holds the block's offset in the area
extern const char* language_slots[language_slot_count];  // marker (offset 16) of each header copy, or null
// Name of each slot; one spare field after the last so that a query one past
// the count always reads an empty name.
extern char language_names[language_slot_count + 1][language_name_size];
extern int16_t language_count;      // languages registered by the last pass
extern int16_t language_next_slot;  // next free slot of the registration pass
extern const uint8_t* builtin_engraving_program;  // 20 bytes after the "__T__END" record; null when absent
extern const uint8_t* language_list_start;        // just after the "__T__FLS" marker text

// --- installed language ---
extern const uint8_t* current_language_header;  // registered header copy, or null
extern const uint8_t* lang_offset_table;        // its offset table in the area
extern const char* lang_text_base;              // its text area in the area
extern int16_t lang_text_count;                 // its number of texts, 0 while none is installed
extern uint32_t language_generation;  // +1 at every install: pages holding texts (tab strips) rebuild when it changes
extern int16_t language_choice_word;  // set to 0 by choose_language; nothing else changes it

// --- area ---
const uint8_t* get_language_area_start();  // first byte of the language area
const uint8_t* get_language_area_end();    // last byte of the language area

// --- blocks ---
// -1 valid; 0 not a block ("__T__" missing, an "__T__END" record, or a
// pointer outside the area and the slot table); 259 outside the area or
// another software version; 260 block end outside the area. With raise the
// error is posted as an alarm and 1 (259) or 0 (260) returned instead.
int16_t check_language_block(const char* marker, int16_t raise);
// Finds builtin_engraving_program and language_list_start.
void locate_language_list();
// Registers every valid, consistent block from `from` up to `to` (at most 25); returns 0.
int16_t register_languages(const uint8_t* from, const uint8_t* to);

// --- choice and installation ---
// Start-up choice: registers the blocks and installs the language of setting
// 82, else the first one; returns 0.
int16_t choose_language();
const char* get_language_marker(int16_t n);  // language_slots[n] for 0..24, else null
// Installs registered language n (setting 82 follows it); its marker, or null
// when n names no registered language or its font is missing.
const char* select_language(int16_t n);
// 0, or -1 when no font supports the language (or marker is null).
int16_t install_language(const char* marker);
// Name field of slot n (15 bytes, blank-padded, 0-terminated); n below 0
// counts as 0 and n above language_count as language_count.
const char* get_language_name(int16_t n);
int16_t get_language_choice_word();

// Puts this area's RAM words back to their values at program start.
void reset_language_words();
