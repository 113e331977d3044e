#pragma once

// Test support for tests that talk to simulated modules: the simulator process and socat
// pty pairs. See simprocess.h and ptypair.h.
#include "ptypair.h"
#include "simprocess.h"
