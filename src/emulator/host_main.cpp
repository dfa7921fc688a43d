// Process entry: everything is in host_main so tests can link the same code.
#include "emulator/host.h"

int main(int argc, char** argv) { return host_main(argc, argv); }
