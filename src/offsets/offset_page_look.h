// The texts and palette bytes the offset pages share: the tool offsets page,
// the work offsets page and the combined program offsets page name their
// headings and colour their cells alike. Constants only.
#pragma once
#include <cstdint>

#include "config.h"

namespace offset_page_look {

// --- texts ---
inline constexpr int16_t HEADING_TOOL_OFFSETS = is_mill ? 88 : 62;  // LATHE: the tool geometry page's title
inline constexpr int16_t HEADING_KWZ_ON = 11;
inline constexpr int16_t LABEL_LENGTH = 73;
inline constexpr int16_t LABEL_GEOMETRY = 78;
inline constexpr int16_t LABEL_WEAR = 79;
inline constexpr int16_t LABEL_TOOL = 197;
inline constexpr int16_t LABEL_COOLANT = 203;
inline constexpr int16_t LABEL_CLNT_POS = 312;
inline constexpr int16_t LABEL_POSITION = 375;

// --- palette bytes ---
inline constexpr int16_t COLOUR_WINDOW = 243;
inline constexpr int16_t COLOUR_TEXT = 0;
inline constexpr int16_t COLOUR_CURSOR_TEXT = 192;
inline constexpr int16_t COLOUR_CURSOR_FILL = 127;
inline constexpr int16_t COLOUR_GRID = 192;
inline constexpr int16_t COLOUR_BAR = 23;

}  // namespace offset_page_look
