/*
 * Exits 0 when view() reached through uikit/View.h gives 2, otherwise 1.
 */
#include "uikit/View.h"
int main() { return view() == 2 ? 0 : 1; }
