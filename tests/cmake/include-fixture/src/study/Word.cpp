/*
 * wordTwice sums twice word(), lib() and web(): 2 * 5 + 4 + 4 = 18.
 */
#include "Word.h"
#include "Lib/Lib.h"
#include "web/Web.h"
int wordTwice() { return 2 * word() + lib() + web(); }
