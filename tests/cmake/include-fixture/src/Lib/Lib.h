/*
 * Header-only lib() returning 4, used by both Lib.cpp and Word.cpp.
 */
#pragma once
inline int lib() { return 4; }
