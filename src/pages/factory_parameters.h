// Factory parameter defaults per machine model.
#pragma once
#include <cstdint>

// Writes the factory parameters of machine model `model` into the parameter table.
void set_factory_parameters(int16_t model);
