#pragma once
// Word audio of the sample course: "/media/audio/<word>.wav".
#include "Api.h"

void registerMediaRoutes(Api& api);
