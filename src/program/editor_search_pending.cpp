// Stand-in for the renumber passes' hook until the search and modify commands are built.
#include "program/editor_search.h"

// PENDING: after_pass_hook := none once the renumber passes run hooks.
void clear_after_pass_hook() {}
