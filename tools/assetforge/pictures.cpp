// The sixteen pictures of the game, drawn from code and written as PCX files.
#include <cstdio>
#include <filesystem>
#include <future>
#include <system_error>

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

PictureSet buildAllPictures(Panel* panel) {
  Panel german = finishPanel(kGermanWords, drawPanelCanvases(kGermanWords), nullptr);
  Picture background = german.background, ball = german.ball, ballGlow = german.ballGlow,
          ballRegions = german.ballRegions, buttonGlow = german.buttonGlow;
  if (panel != nullptr) *panel = std::move(german);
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
  // The English panel is drawn alongside the German pictures; the two share nothing until
  // the English one takes the German colours.
  auto englishCanvases = std::async(std::launch::async, [] { return pic::drawPanelCanvases(pic::kEnglishWords); });
  pic::Panel german;
  const pic::PictureSet set = pic::buildAllPictures(&german);
  for (const pic::Picture& p : set.all) {
    if (!pic::writePcx(dir, p)) return false;
  }
  // The pictures with words, in English, under the names of the German ones they stand in
  // for. The area codes of the ball are the same in both languages: the game has one of them.
  const pic::Panel english = pic::finishPanel(pic::kEnglishWords, englishCanvases.get(), &german);
  const std::string englishDir = dir + "/en";
  std::error_code ec;
  std::filesystem::create_directories(englishDir, ec);
  if (ec) {
    std::fprintf(stderr, "assetforge: cannot create %s: %s\n", englishDir.c_str(), ec.message().c_str());
    return false;
  }
  for (const pic::Picture* p : {&english.background, &english.ball, &english.ballGlow, &english.buttonGlow}) {
    if (!pic::writePcx(englishDir, *p)) return false;
  }
  return true;
}

}  // namespace forge
