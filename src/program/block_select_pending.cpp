// Stand-in for the block selection display until it is built.
#include "program/block_select.h"

// PENDING: true while the block-selection display (select text) is shown.
bool block_select_display_active() { return false; }
