/*
 * Header-only base() returning 1, which View.h builds view() on.
 */
#pragma once
inline int base() { return 1; }
