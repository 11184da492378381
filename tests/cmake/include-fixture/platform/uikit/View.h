/*
 * view() adds one to base() from foundation/Base.h, so it returns 2.
 */
#pragma once
#include "foundation/Base.h"
inline int view() { return base() + 1; }
