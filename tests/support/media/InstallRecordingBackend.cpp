// Every test of a program that links the media library starts with a fresh recording backend:
// no sound device is ever opened, and a test finds the streams its screen made.
#include "TestEnv.h"
#include "media/RecordingAudioBackend.h"

namespace {
const KpTestSetUpStep installRecordingBackend([] { AudioBackend::setShared(std::make_shared<RecordingAudioBackend>()); });
}  // namespace
