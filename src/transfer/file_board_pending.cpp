// Stand-in for the file-device client's board query until it is built.
#include "transfer/file_board.h"

#include <cstring>

// PENDING: clear the board type and version bytes, wait for the network
// settings (at most 3000 ticks) and re-read the board's version.
void redetect_file_board(char* out) { std::memcpy(out, "       ", 8); }
