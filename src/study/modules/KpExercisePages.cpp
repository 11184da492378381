#include "study/modules/KpExercisePages.h"

#include "support/KpScreenSlots.h"
#include "support/KpTaskItemPages.h"

void KpExercisePages::registerAll() {
  // Each page family adds its own lines here.
}
