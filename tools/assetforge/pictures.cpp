// The sixteen pictures of the game, drawn from code and written as PCX files.
#include <cstdio>

#include "forge.h"
#include "pictures.h"

namespace forge {

namespace pic {

const Picture& PictureSet::byName(const std::string& name) const {
  for (const Picture& p : all) {
    if (p.name == name) return p;
  }
  std::fprintf(stderr, "assetforge: no picture %s\n", name.c_str());
  return all.front();
}

PictureSet buildAllPictures() {
  Picture background, ball, ballGlow, ballRegions, buttonGlow;
  buildPanel(background, ball, ballGlow, ballRegions, buttonGlow);
  Picture sheet, zoom;
  buildStones(sheet, zoom);
  Picture hand, mask, stoneOverlay, idleOverlay;
  buildHand(hand, mask, stoneOverlay, idleOverlay);
  Picture chosen, other;
  buildFaces(chosen, other);

  PictureSet set;
  // Load order of the game.
  set.all.push_back(buildFont());
  set.all.push_back(std::move(background));
  set.all.push_back(buildLineCaps());
  set.all.push_back(std::move(sheet));
  set.all.push_back(std::move(zoom));
  set.all.push_back(buildTallyStrokes());
  set.all.push_back(std::move(hand));
  set.all.push_back(std::move(mask));
  set.all.push_back(std::move(stoneOverlay));
  set.all.push_back(std::move(idleOverlay));
  set.all.push_back(std::move(ball));
  set.all.push_back(std::move(ballGlow));
  set.all.push_back(std::move(ballRegions));
  set.all.push_back(std::move(buttonGlow));
  set.all.push_back(std::move(chosen));
  set.all.push_back(std::move(other));
  return set;
}

}  // namespace pic

bool writePictures(const std::string& dir) {
  const pic::PictureSet set = pic::buildAllPictures();
  for (const pic::Picture& p : set.all) {
    if (!pic::writePcx(dir, p)) return false;
  }
  return true;
}

}  // namespace forge
