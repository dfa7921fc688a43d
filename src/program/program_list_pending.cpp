// Stand-in for the delete half of the program list until it is built.
#include "program/program_list.h"

// PENDING: LIST_MODE_DELETE, help topic 9, open the list and install the
// delete handler that asks "DELETE O00000 (Y/N): " or "DELETE ALL FILES (Y/N): ".
void delete_from_list_command() {}
