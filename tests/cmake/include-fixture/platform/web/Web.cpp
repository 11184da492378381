/*
 * webTwice doubles web(), which is net() plus one: 2 * 4 = 8.
 */
#include "Web.h"
int webTwice() { return 2 * web(); }
