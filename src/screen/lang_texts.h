// Operator texts by number from the installed language block, and the
// category accessors that add a category base to an index.
#pragma once
#include <cstdint>

// Text n of the installed language (a dual text); empty when none.
const char* get_lang_text(int16_t n);
// Message-line text n (category base 738 in both configurations).
const char* get_message_text(int16_t n);
