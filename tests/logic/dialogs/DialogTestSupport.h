// Shared pieces of the dialog logic tests: the run on its chosen host, a running game in its
// window, and its dialogs found by caption with their controls (tests/support/GameDialogs.h).
#pragma once

#include "tests/support/GameDialogs.h"
#include "tests/support/HostLooks.h"
