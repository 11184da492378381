/*
 * web() adds one to net() from net/Net.h, so it returns 4.
 */
#pragma once
#include "net/Net.h"
inline int web() { return net() + 1; }
