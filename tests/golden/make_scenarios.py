#!/usr/bin/env python3
"""Writes the golden replay scenarios into tests/golden/scenarios/.

Each scenario dumps the state after every tick and takes screenshots at fixed points, so that
the golden test notices any change of a state field, a sound, a tick's timing or a pixel. The
clicks are drawn from a fixed seed; run this again only to add or change a scenario, then
refresh the expected hashes (ZOLBAX_GOLDEN_REFRESH=1, see golden_test.cpp).
"""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "scenarios")

PANEL = {
    "cols-": (56, 168), "cols+": (108, 168), "rows-": (39, 182), "rows+": (38, 218),
    "start": (179, 169), "stop": (179, 197), "quit": (179, 225),
    "r1": (115, 65), "g1": (115, 82), "b1": (115, 99),
    "r2": (221, 64), "g2": (221, 81), "b2": (221, 98),
    "humans": (990, 383), "computer": (990, 538),
}


def origin(n):
    return 437 - (65 * (n - 5)) // 2


class Script:
    def __init__(self, name):
        self.name = name
        self.lines = ["# golden scenario: " + name]
        self.shots = 0
        self.cols, self.rows = 6, 6

    def add(self, line):
        self.lines.append(line)

    def tick(self, n=1):
        for _ in range(n):
            self.add("tick")
            self.add("dump")

    def shot(self):
        self.shots += 1
        self.add("screenshot @SHOTS@/%s_%04d.png" % (self.name, self.shots))

    def click(self, x, y):
        self.add("moveto %d %d" % (x, y))
        self.add("left down")
        self.tick()
        self.add("left up")
        self.tick()

    def press(self, name):
        self.click(*PANEL[name])

    def size(self, cols, rows):
        while self.cols < cols:
            self.press("cols+"); self.cols += 1
        while self.cols > cols:
            self.press("cols-"); self.cols -= 1
        while self.rows < rows:
            self.press("rows+"); self.rows += 1
        while self.rows > rows:
            self.press("rows-"); self.rows -= 1

    def square(self, col, row):
        self.click(origin(self.cols) + 65 * col + 28, origin(self.rows) + 65 * row + 28)

    def write(self):
        with open(os.path.join(OUT, self.name + ".txt"), "w") as f:
            f.write("\n".join(self.lines) + "\n")


def random_play(s, rng, ticks, shot_every, restart_every=0, right_every=0):
    done = 0
    while done < ticks:
        kind = rng.random()
        if restart_every and rng.random() < 1.0 / restart_every:
            s.press("start"); done += 2
        elif right_every and kind < 1.0 / right_every:
            s.add("right down"); s.tick(); s.add("right up"); s.tick(); done += 2
        else:
            s.square(rng.randrange(s.cols), rng.randrange(s.rows)); done += 2
        idle = rng.randrange(0, 4)
        s.tick(idle); done += idle
        if done // shot_every != (done - 2 - idle) // shot_every:
            s.shot()


def idle():
    s = Script("idle")
    s.tick()
    s.shot()
    for _ in range(12):
        s.tick(25)
        s.shot()
    s.write()


def panel():
    s = Script("panel")
    s.tick()
    for name in ["cols+", "cols+", "rows+", "rows-", "rows-", "rows-", "rows-", "cols-",
                 "cols-", "cols-", "cols-", "cols-", "r1", "g1", "b1", "r2", "g2", "b2",
                 "humans", "computer", "humans", "start", "humans", "stop", "stop", "computer"]:
        s.press(name)
        s.shot()
    for name in ["r1", "b2", "g1"]:
        s.add("moveto %d %d" % PANEL[name])
        s.add("right down")
        s.tick(9)
        s.add("right up")
        s.tick()
        s.shot()
    for n in range(7):
        s.press("cols+"); s.press("rows+")
    s.shot()
    s.add("moveto 60 700")
    s.tick(40)
    s.add("moveto 1000 760")
    s.tick(3)
    s.shot()
    s.press("quit")
    s.write()


def game(name, seed, cols, rows, humans=False, ticks=1500, setup=(), right_every=0):
    rng = random.Random(seed)
    s = Script(name)
    for line in setup:
        s.add(line)
    s.tick()
    s.size(cols, rows)
    if humans:
        s.press("humans")
    s.press("start")
    s.shot()
    random_play(s, rng, ticks, 40, restart_every=60, right_every=right_every)
    s.shot()
    s.write()


def main():
    os.makedirs(OUT, exist_ok=True)
    idle()
    panel()
    game("computer_5x5", 5, 5, 5, ticks=2500)
    game("computer_6x6", 6, 6, 6, ticks=2000)
    game("computer_10x10", 10, 10, 10, ticks=2000)
    game("computer_8x5", 85, 8, 5, ticks=1500, right_every=7)
    game("humans_7x7", 7, 7, 7, humans=True, ticks=2500, right_every=9)
    game("humans_5x9", 59, 5, 9, humans=True, ticks=1500)
    game("layout555_pitch", 555, 7, 6, ticks=1200, setup=("layout 555", "pitch 2176"))
    game("clock_wrap", 42, 6, 6, ticks=800, setup=("clock 4294960000",))


if __name__ == "__main__":
    main()
