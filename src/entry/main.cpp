// The game on the real platform: the command line, then the game itself.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/net_game.h"
#include "app/options.h"
#include "game/levels.h"
#include "platform/sdl/sdl_backend.h"

int main(int argc, char** argv) {
  GameOptions options;
  std::string problem;
  switch (parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, problem)) {
    case OptionsVerdict::Help:
      std::fputs(kUsage, stdout);
      return 0;
    case OptionsVerdict::Version:
      std::fputs(kVersionLine, stdout);
      return 0;
    case OptionsVerdict::Refused:
      std::fprintf(stderr, "%s\n", problem.c_str());
      std::fputs(kUsage, stderr);
      return 2;
    case OptionsVerdict::Play:
      break;
  }
  settleLanguage(options, LocaleVariables{std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                          std::getenv("LC_MESSAGES"), std::getenv("LANG")});
  if (!options.seedGiven) {
    // The strong levels vary their play from session to session; a recording keeps the seed.
    std::random_device device;
    options.seed = (static_cast<uint64_t>(device()) << 32) ^ device();
    options.seedGiven = true;
    options.recorded.push_back("--seed " + std::to_string(options.seed));
  }
  applyOptions(options);
  useThinkingThread();

  sdlbackend::Options platformOptions;
  platformOptions.window = options.window;
  platformOptions.silent = options.silent;
  if (!options.recordPath.empty()) platformOptions.recordPath = options.recordPath.c_str();
  platformOptions.recordedOptions = options.recorded;
  if (options.netGame) {
    // The recording replays the other side from its own lines, without a network.
    platformOptions.recordedSetup.push_back(options.netRole == net::Role::Host ? "net-script host"
                                                                               : "net-script guest");
    if (!options.recordPath.empty()) netGame.record = sdlbackend::recordLine;
  }
  if (!sdlbackend::configure(platformOptions)) return 1;
  const int status = winMain();
  // The player asked for a recording and did not get it whole: that is a failure too.
  if (!sdlbackend::finish() && status == 0) return 1;
  return status;
}
