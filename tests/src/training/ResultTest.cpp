#include "TrainingFixture.h"
