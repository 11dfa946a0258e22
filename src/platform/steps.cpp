// The names of the start-up steps, shared by both backends, the recorder and the replay tool.
#include <cstring>

#include "platform/platform.h"

namespace platform {

namespace {

constexpr const char* kStepNames[] = {
    "",
    "window",
    "display-create", "display-cooperative", "display-mode", "display-primary",
    "display-backbuffer",
    "input-create", "input-device", "input-format", "input-cooperative", "input-acquire",
    "sound-init",
};
constexpr int kSteps = static_cast<int>(sizeof kStepNames / sizeof kStepNames[0]);
static_assert(kSteps == static_cast<int>(Step::SoundInit) + 1, "a name for every step");

}  // namespace

const char* stepName(Step step) {
  const int index = static_cast<int>(step);
  return index >= 0 && index < kSteps ? kStepNames[index] : "";
}

Step stepNamed(const char* name) {
  if (name == nullptr || name[0] == '\0') return Step::None;
  for (int i = 1; i < kSteps; ++i) {
    if (std::strcmp(kStepNames[i], name) == 0) return static_cast<Step>(i);
  }
  return Step::None;
}

}  // namespace platform
