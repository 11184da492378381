/*
 * libTwice is twice lib() plus view(): 2 * 4 + 2 = 10.
 */
#include "Lib.h"
#include "uikit/View.h"
int libTwice() { return 2 * lib() + view(); }
