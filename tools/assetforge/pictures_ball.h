// The glass ball of the background, shared by the background's and the ball's pictures
// (pictures_panel.cpp), drawn in pictures_ball.cpp.
#pragma once

#include "pictures.h"

namespace forge::pic::ball {

// The ball's size in its own coordinates.
constexpr int kBallW = 218, kBallH = 432;

// Brass, from k = 0 (dark) to 1 (bright): the ball's foot and the panel's accents.
Rgb brass(float k);
// The signed distance of (x, y) to plate p of the glass (0 the left, 1 the right).
float plateDist(int p, float x, float y);
// The ball with the plates' words, over a transparent surround.
Canvas drawBall(const PanelWords& words);
// The area codes of the plates ("kula_fet.pcx": 1 the left, 2 the right, where the ball's
// picture is opaque) and the plates lit (`lit`, 190 x 90), from the ball's picture.
void drawBallAreas(const Picture& ball, Picture& regions, Canvas& lit);

}  // namespace forge::pic::ball
