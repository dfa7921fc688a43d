// Stand-ins of the conversational area for parts built by later work.
#include "conversational/conversational.h"

#include "config.h"
