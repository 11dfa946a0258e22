// The game in the page: the options the page hands over (its parameters, already turned into the
// game's own command-line words by web/zolbax.js), the language from the browser's when none is
// given, then start-up and one pass of the main loop each time the next tick is due, called
// from the page's timer instead of a blocking loop. The strong levels think on their worker
// thread (a Web Worker with shared memory: the page is served with the cross-origin headers);
// built without threads (zolbax-single.js, for a page served without them) they search in the
// tick that posts the search, as the replay tool does, and the picture waits for them.
#include <emscripten.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/net_game.h"
#include "app/options.h"
#include "game/levels.h"
#include "io/mouse.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"

static_assert(webbackend::kCursorMaxX == kCursorMaxX && webbackend::kCursorMaxY == kCursorMaxY,
              "the backend clamps the pointer to the game's cursor range");
static_assert(webbackend::kCursorStartX == MouseState{}.cursorX &&
                  webbackend::kCursorStartY == MouseState{}.cursorY,
              "the backend hands over movement from where the game's cursor starts");

// The browser's language ("en-US"), at most size - 1 bytes; "" when it gives none.
EM_JS(void, web_browser_language, (char* out, int size), {
  var lang = (navigator.languages && navigator.languages[0]) || navigator.language || "";
  stringToUTF8(String(lang).slice(0, 64), out, size);
});

EM_JS(void, web_started, (), {
  if (Module.zolbaxPage) Module.zolbaxPage.started();
});

EM_JS(void, web_ended_main, (int status), {
  if (Module.zolbaxPage) Module.zolbaxPage.ended(status);
});

// Whether a test holds the loop (window.zolbaxTest.hold: the number of flips after which the
// page runs no pass until it is raised). Read only; nothing from the page's address reaches it.
EM_JS(int, web_held, (), {
  var test = typeof window !== "undefined" ? window.zolbaxTest : undefined;
  var page = Module.zolbaxPage;
  return test && page && typeof test.hold === "number" && (page.flips || 0) >= test.hold ? 1 : 0;
});

// The network game as the page's test reads it: the connection's state ("connecting",
// "connected", "lost", ...) and the other side's changes applied so far.
EM_JS(void, web_net, (const char* state, int applied), {
  if (Module.zolbaxPage) Module.zolbaxPage.net = { state: UTF8ToString(state), applied: applied };
});

namespace {

// Hands the network game's state to the page when it has changed.
void reportNet() {
  thread_local const char* state = nullptr;
  thread_local uint64_t applied = ~uint64_t{0};
  if (!netGame.on || (state == netStateName() && applied == netGame.applied)) return;
  state = netStateName();
  applied = netGame.applied;
  web_net(state, static_cast<int>(applied));
}

// Milliseconds between two looks while the Right arrow (or a test) holds the game.
constexpr int kHeldPollMs = 5;

void pass(void*) {
  if (webbackend::rightArrowDown() || web_held() != 0) {
    emscripten_async_call(pass, nullptr, kHeldPollMs);
    return;
  }
  const bool goesOn = mainLoopPass();
  reportNet();
  if (!goesOn) {
    shutdownApp();
    web_ended_main(exitStatus());
    return;
  }
  emscripten_async_call(pass, nullptr, static_cast<int>(msUntilNextTick()));
}

}  // namespace

int main(int argc, char** argv) {
  GameOptions options;
  std::string problem;
  switch (parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, problem)) {
    case OptionsVerdict::Help:
      platform::writeStdout(kUsage);
      web_ended_main(0);
      return 0;
    case OptionsVerdict::Version:
      platform::writeStdout(kVersionLine);
      web_ended_main(0);
      return 0;
    case OptionsVerdict::Refused:
      platform::writeStderr((problem + "\n").c_str());
      web_ended_main(2);
      return 2;
    case OptionsVerdict::Play:
      break;
  }
  // The desktop's rule on the browser's language, as if it were the locale's LANG.
  char language[80] = {0};
  web_browser_language(language, sizeof language);
  settleLanguage(options, LocaleVariables{nullptr, nullptr, nullptr,
                                          language[0] != '\0' ? language : nullptr});
  if (!options.seedGiven) {
    std::random_device device;
    options.seed = (static_cast<uint64_t>(device()) << 32) ^ device();
    options.seedGiven = true;
  }
  applyOptions(options);
#ifdef __EMSCRIPTEN_PTHREADS__
  useThinkingThread();
#endif
  if (!initApp()) {
    web_ended_main(0);
    return 0;
  }
  web_started();
  emscripten_async_call(pass, nullptr, 0);
  emscripten_exit_with_live_runtime();
  return 0;
}
