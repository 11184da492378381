/*
 * Header-only net() returning 3, which Web.h builds web() on.
 */
#pragma once
inline int net() { return 3; }
