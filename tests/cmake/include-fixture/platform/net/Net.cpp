/*
 * netTwice doubles the inline net(), which returns 3, giving 6.
 */
#include "Net.h"
int netTwice() { return 2 * net(); }
