/*
 * baseTwice doubles the inline base(), which returns 1, giving 2.
 */
#include "Base.h"
int baseTwice() { return 2 * base(); }
