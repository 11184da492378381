/*
 * viewTwice doubles view(), which is base() plus one: 2 * 2 = 4.
 */
#include "View.h"
int viewTwice() { return 2 * view(); }
