// The LATHE block parser's own checks (CNC thread): the feed check that the
// parser and the move builders share, and the T word of a block read by the
// turret's rules. The parser itself is src/interpreter/block_parser.cpp,
// whose LATHE steps call these; nothing here is kept in battery-backed memory.
#pragma once
#include <cstdint>

// The feed check: F below 1 gives -320; in feed per revolution (G99) the
// speed is the one given, or the commanded speed when the gear input reads
// 0, and below 1 with flag non-zero gives -390; a feed per minute (F over
// its scale, times the speed in G99) above parameter 59 x 10000 (x 25400 in
// metric) gives -309; else flag.
int16_t check_feed_rate(int16_t flag, int32_t feed, int32_t speed);
// The T word of the block: its tool by the turret's reading and check and its
// offset number (tool_offset_number); in the YASNAC system a G50 with a T alone
// chooses the tool-shift row instead (T0 none, T51.. row T - 51, T1-T50 308).
// 0 or an alarm number.
int16_t parse_t_word(int32_t t);
// The YASNAC system's G50 block with a T word and no X, Z, U or W (a tool shift, no turret index).
bool yasnac_g50_tool_shift_block();
