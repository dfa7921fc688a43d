// The contour of a stored lathe profile as G-code: five generators, one per
// CUT TYPE of the PROFILE tab, each writing the profile's rows as lines
// between an approach line that starts cutter compensation and a last line
// that ends it. HORIZONTAL, PROFILE and FINISH FWD run the rows forward
// (rapid point, start point, moves); VERTICAL and FINISH REV run them back
// from the last move to the start point. The roughing types bracket the
// contour with the sequence numbers N80100+n and N80200+n that their cycle
// line names as P and Q. A chamfer or corner radius at the end of a feed
// move that is followed by a feed move is written as the two pieces of its
// corner records. Every line is formatted into contour_code and handed to
// contour_line_sink. LATHE; CNC thread, inside the PROFILE tab's hand-off.
#pragma once
#include <cstdint>

// --- inputs the PROFILE tab sets before a generator runs ---
extern int16_t contour_cutter_comp;  // CUTTER COMP: 0 OFF (G40), 1 LEFT (G41), 2 RIGHT (G42)
extern int32_t contour_feed;         // FEED PER REV, linear unit per revolution (finishing types)
// The line being handed over: five values of 12 characters at most and the
// fixed words fit with room to spare.
inline constexpr int contour_code_size = 120;
extern char contour_code[contour_code_size];
// Where the lines go: append_program_line, or a test's collector.
extern int16_t (*contour_line_sink)(const char* line);

// Sequence numbers of the first and last contour line of profile n (1-10).
inline constexpr int32_t contour_first_sequence(int32_t n) { return n + 80100; }
inline constexpr int32_t contour_last_sequence(int32_t n) { return n + 80200; }

// --- the five generators, each for profile n (1-10; others write nothing) ---
void generate_horizontal_contour(int32_t n);      // G71: N P, forward, N Q
void generate_vertical_contour(int32_t n);        // G72: N P, reverse, N Q
void generate_profile_cut_contour(int32_t n);     // G73: as HORIZONTAL
void generate_finish_forward_contour(int32_t n);  // one finishing pass, forward, with the feed
void generate_finish_reverse_contour(int32_t n);  // one finishing pass, reverse, with the feed

// Puts this area's RAM words back to their values at program start.
void reset_contour_code_words();
