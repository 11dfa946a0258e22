/*
 * Scores each kept move as its gain less the enemy's best conversion in reply, then picks the
 * highest net. The boards after a move are built as bit sets, without a new Position. Both
 * candidate order and generator state affect which equal clone wins.
 */
#include "rules/reply_search.h"

namespace rules {

int bestReply(Bits mover, Bits enemy, Bits empty) {
  // grow2 is unclipped; masking with empty also drops the padding.
  Bits candidates = grow2(enemy) & empty;
  if (!candidates) return 0;
  // For every square, the mover's stones around it, then the largest count among the
  // candidates.
  Bits planes[4];
  neighbourCounts(mover, planes);
  return mostAround(planes, candidates);
}

void searchCandidates(const Position& p, CandidateList& list) {
  list.count = 0;
  list.generated = 0;
  const Bits mine = p.mine(), theirs = p.theirs(), empty = p.empty();
  for (Bits s = mine; s; s &= s - 1) {
    const int from = lowest(s);
    for (Bits t = (neighbours(from) | jumpRing(from)) & empty; t; t &= t - 1) {
      ++list.generated;
      if (list.count == kMaxCandidates) continue;  // found, but not kept
      const int to = lowest(t);
      Candidate& c = list.moves[list.count++];
      c.from = static_cast<int8_t>(from);
      c.to = static_cast<int8_t>(to);
      c.isJump = (jumpRing(from) & bit(to)) != 0;
      const Bits turned = neighbours(to) & theirs;
      Bits after = mine | bit(to) | turned;
      Bits afterEmpty = empty & ~bit(to);
      if (c.isJump) {
        // The vacated square becomes a target for the reply, and the departed stone no longer
        // counts as convertible there.
        after &= ~bit(from);
        afterEmpty |= bit(from);
      }
      c.gain = static_cast<int8_t>((c.isJump ? 0 : 1) + popcount(turned));
      // A clone turning 2 stones gains 3; if the reply turns 4, net is -1.
      c.reply = static_cast<int8_t>(bestReply(after, theirs & ~turned, afterEmpty));
      c.net = static_cast<int8_t>(c.gain - c.reply);
    }
  }
}

int chooseCandidate(const CandidateList& list, uint32_t& rng, int& draws) {
  draws = 0;
  if (list.count == 0) return -1;
  int best = list.moves[0].net;
  int chosen = 0;
  for (int i = 0; i < list.count; ++i) {
    const Candidate& c = list.moves[i];
    if (c.net == best && !c.isJump) {
      ++draws;
      if (drawFrom(rng) % 2 == 1) chosen = i;  // an odd draw
    }
    // Tested after the tie, so a move that raises best takes no draw; swapping the tests would
    // shift the generator's sequence.
    if (c.net > best) {
      best = c.net;
      chosen = i;
    }
  }
  return chosen;
}

ReplyChoice chooseByReply(const Position& p, uint32_t& rng) {
  CandidateList list;
  searchCandidates(p, list);
  ReplyChoice choice;
  const int index = chooseCandidate(list, rng, choice.draws);
  if (index >= 0) {
    choice.found = true;
    choice.candidate = list.moves[index];
  }
  return choice;
}

}  // namespace rules
