#include "study/modules/KpExercisePages.h"

#include "study/modules/KpDictationPages.h"
#include "support/KpScreenSlots.h"
#include "support/KpTaskItemPages.h"

void KpExercisePages::registerAll() {
  // Each page family adds its own lines here.
  KpDictationPages::registerAll();  // passage 4, writing 6, dictation 8, "KpYuPianController"
}
