// The offsets text: tool offsets, work offsets, coolant positions, flutes and
// the pocket table as one text, in a numbered form (one N/V line per value)
// or a table form (one row per tool, work offset and pocket), chosen by
// setting 157; the reader takes both. The LATHE's text carries its tool
// geometry and wear, tips, work offset rows, G50 shift and common row in a
// numbered layout (setting 157 = 0) or a sectioned one (H, D, G and COMM
// lines in inch or mm); its reader takes both in any mix. It also travels
// behind the line "O999999" of a program transfer. CNC thread.
#pragma once
#include <cstdint>

// Writes the text to destination dest (0 disk, 1 RS-232); -1 at the first failing line.
int16_t write_offsets_text(int16_t dest);
// With setting 156 on (and the updater not running): the line "O999999" and
// the offsets text; else nothing. 0 or -1.
int16_t save_offsets_as_program(int16_t dest);
// Reads offset lines from destination dest (1 RS-232, 0 disk); state 0 waits
// for the first '%', 1 (after "O999999") takes the first '%' as the closing
// one. Ends the line reader. 0, or -1 when a unit or (MILL) radius/diameter
// conflict stopped the read; the check word is then left as it was.
int16_t read_offsets_text(int16_t dest, int16_t state);
// Operation 6: starts the line reader, reads the text, marks the offset pages for redraw.
int16_t receive_offsets(int16_t dest);

// Puts this area's RAM words back to their values at program start.
void reset_offsets_text_words();
