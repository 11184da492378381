#pragma once
// The app's random numbers: arc4random() and arc4random_uniform() of the C library, which draws
// them from the system's generator (getrandom) and leaves no state for a forked child to repeat.
#include <cstdlib>
