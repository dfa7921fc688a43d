// LATHE factory defaults: the values set_factory_parameters (pages/
// factory_parameters.h) writes in the LATHE configuration. Until the lathe's
// model table is built, a stand-in writes model 1's telling values and what
// X and Z need to home and move. CNC thread (the host calls it once before
// the CNC thread starts when no memory image exists).
#pragma once
#include <cstdint>

// The LATHE branch of set_factory_parameters: parameters, settings and
// maintenance due points of lathe model `model`, into tables the caller
// cleared.
void set_lathe_factory_stand_in(int16_t model);
