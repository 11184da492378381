/*
 * Header-only word() returning 5, which Word.cpp doubles in wordTwice.
 */
#pragma once
inline int word() { return 5; }
