// Stand-in for the language blocks until the operator texts are built.
#include "screen/lang_texts.h"

// PENDING: look the text up in the installed language block.
const char* get_lang_text(int16_t) { return ""; }
// PENDING: get_lang_text(738 + n).
const char* get_message_text(int16_t n) { return get_lang_text(int16_t(738 + n)); }
