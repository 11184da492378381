#pragma once
// The training screens judge with the rules of the judging library, under the same name.
#include "judging/KpZJudging.h"
