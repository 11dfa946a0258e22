// Writes the music module "Philosop.xm" and the five effect samples "w1.zub" .. "w5.zub".
#include <cstdio>
#include <string>
#include <vector>

#include "audio_dsp.h"
#include "audio_effects.h"
#include "audio_music.h"
#include "audio_xm.h"
#include "forge.h"

namespace forge {

bool writeAudio(const std::string& dir) {
  using namespace forge::audio;
  struct Effect {
    const char* file;
    std::vector<double> (*make)();
  };
  // The game loads them in this order as its click, clone, jump, flip and result sounds.
  const Effect effects[] = {
      {"w1.zub", makeClick}, {"w2.zub", makeClone}, {"w3.zub", makeJump},
      {"w4.zub", makeFlip},  {"w5.zub", makeResult},
  };
  for (const Effect& e : effects) {
    if (!forge::writeFile(dir + "/" + e.file, encodeWav(toPcm16(e.make()), kEffectRate))) return false;
  }
  bool ok = true;
  const XmModule music = composeMusic(ok);
  if (!ok) return false;
  return forge::writeFile(dir + "/Philosop.xm", encodeXm(music));
}

}  // namespace forge
