// Stand-in for the factory parameter tables until the operator pages are built.
#include "pages/factory_parameters.h"

// PENDING: write the model's factory parameter values and renew the check word.
void set_factory_parameters(int16_t) {}
