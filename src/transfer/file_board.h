// The file-server board as the file-device client knows it: its type and
// version, and the query that finds them again. Runs on the CNC thread.
#pragma once

// Forgets the board's type and version and asks the board again, waiting at
// most 3000 ticks for its network settings; writes seven blanks into out
// (8 bytes with the terminator).
void redetect_file_board(char* out);
