// Shared between the files of the SDL backend only.
#pragma once

#include "platform/sdl/recorder.h"
#include "platform/sdl/sdl_backend.h"

namespace sdlbackend {

const Options& options();
// The session's recorder, or null when the session is not recorded.
recorder::Recorder* recording();
// Writes what the recorder has produced so far to the recording file.
void writeRecording();

}  // namespace sdlbackend
