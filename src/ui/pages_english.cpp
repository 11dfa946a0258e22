// The pages of the glass ball in English: the rules, which also say how a game ends, and
// the information page, line for line where the German one has its blocks.
#include "ui/pages_english.h"

// The header's extern declaration gives this constant array external linkage; without that include
// it would be private to this source. The numbers at the line ends are indices, 0 to 83. One entry
// too many does not compile, but one too few leaves a null pointer at the end, so change
// kEnglishRulesLines together with the text. No line is longer than 20 characters, and leading
// blanks centre the words: OR has (20 - 2) / 2 = 9. The colour lines describe pressButton, which
// raises a step, and lowerButton, which lowers it; edit them if those change.
const char* const kEnglishRulesText[kEnglishRulesLines] = {
    " ZOLBAX V1.0 RULES",  // 0
    "",  // 1
    " CHOOSING PLAYERS:",  // 2
    "    THE BUTTONS",  // 3
    "  FACE + COMPUTER",  // 4
    "         OR",  // 5
    "    FACE + FACE",  // 6
    " CHOOSE WHO PLAYS.",  // 7
    "",  // 8
    "   STONE COLOURS:",  // 9
    "THE RGB BUTTONS SET",  // 10
    " THE (R)ED, (G)REEN",  // 11
    "AND (B)LUE SHARE OF",  // 12
    "     THE STONES",  // 13
    "  LEFT CLICK: (+)",  // 14
    "  RIGHT CLICK: (-)",  // 15
    "",  // 16
    "    BOARD SIZE:",  // 17
    "THE (+), (-) BUTTONS",  // 18
    " SET THE WIDTH AND",  // 19
    "   THE HEIGHT OF",  // 20
    "     THE BOARD",  // 21
    "",  // 22
    "  AIM OF THE GAME:",  // 23
    " TO OWN MORE STONES",  // 24
    " THAN THE OPPONENT",  // 25
    "     AT THE END",  // 26
    "",  // 27
    "       MOVES:",  // 28
    " THERE ARE 2 KINDS",  // 29
    "      OF MOVES",  // 30
    "",  // 31
    "1.  CLONING A STONE",  // 32
    "A NEW STONE OF YOUR",  // 33
    "  OWN GROWS ON THE",  // 34
    "   TARGET SQUARE.",  // 35
    " YOU CLONE A STONE",  // 36
    "WHEN YOU MOVE IT NO",  // 37
    "MORE THAN 1 SQUARE.",  // 38
    "   THESE ARE THE",  // 39
    "  BRIGHTLY MARKED",  // 40
    "      SQUARES.",  // 41
    "",  // 42
    "2.     JUMPING",  // 43
    "  THE STONE LEAVES",  // 44
    "  ITS START SQUARE",  // 45
    "  AND LANDS ON THE",  // 46
    "   TARGET SQUARE.",  // 47
    "  YOU JUMP WITH A",  // 48
    "STONE WHEN YOU MOVE",  // 49
    " IT 2 SQUARES AWAY.",  // 50
    "   THESE ARE THE",  // 51
    "   DARKER MARKED",  // 52
    "      SQUARES.",  // 53
    "",  // 54
    " ENEMY STONES NEXT",  // 55
    "TO THE TARGET SQUARE",  // 56
    "  OF A CLONE OR A",  // 57
    "   JUMP ARE TAKEN",  // 58
    "       OVER.",  // 59
    "",  // 60
    "   END OF A GAME:",  // 61
    " WHEN THE PLAYER TO",  // 62
    " MOVE HAS NO MOVE,",  // 63
    "THE OTHER SIDE GETS",  // 64
    "EVERY EMPTY SQUARE.",  // 65
    "  THEN THE COUNTS",  // 66
    "DECIDE: MORE STONES",  // 67
    " WIN, EQUAL COUNTS",  // 68
    "    ARE A DRAW.",  // 69
    "   A SIDE WITH NO",  // 70
    "   STONES LOSES.",  // 71
    " F1 SHOWS EVERY KEY",  // 72
    "",  // 73
    " WELL, THAT IS ALL",  // 74
    "",  // 75
    " WHOEVER BEATS THE",  // 76
    "COMPUTER 20 TIMES IN",  // 77
    " A ROW IS IN FOR A",  // 78
    "    SURPRISE...",  // 79
    "       :-)))",  // 80
    "",  // 81
    "",  // 82
    "(C) 2026 ZOLBAX TEAM",  // 83
};
const char* const kEnglishInfoText[kEnglishInfoLines] = {
    "    ZOLBAX V1.0",  // 0
    " OF MARCH 14, 2026",  // 1
    "",  // 2
    " ZOLBAX IS FREEWARE",  // 3
    " AND COSTS NOTHING.",  // 4
    "  YOU MAY COPY IT",  // 5
    " AND PASS IT ON TO",  // 6
    "  YOUR FRIENDS, AS",  // 7
    "  LONG AS ALL THE",  // 8
    "   FILES STAY AS",  // 9
    "     THEY ARE.",  // 10
    "   SELLING IT IS",  // 11
    "    NOT ALLOWED.",  // 12
    "     HAVE FUN!",  // 13
    "",  // 14
    "FOR THE RULES, CLICK",  // 15
    " RULES ABOVE. EVERY",  // 16
    "KEY: PRESS F1 (HELP)",  // 17
    "",  // 18
    "  WHAT IS ZOLBAX?",  // 19
    "  A BOARD GAME FOR",  // 20
    "TWO PLAYERS, AT ONE",  // 21
    "  TABLE, OR ALONE",  // 22
    "    AGAINST THE",  // 23
    "     COMPUTER.",  // 24
    " EVERY MOVE CLONES",  // 25
    " OR JUMPS A STONE,",  // 26
    "   AND THE ENEMY",  // 27
    " STONES AROUND THE",  // 28
    " SQUARE IT LANDS ON",  // 29
    "   CHANGE COLOUR.",  // 30
    " WHOEVER OWNS MORE",  // 31
    " STONES AT THE END",  // 32
    "       WINS.",  // 33
    " THE BOARD HAS 5 TO",  // 34
    "10 SQUARES EACH WAY",  // 35
    "  AND YOU SET THE",  // 36
    "   COLOURS OF THE",  // 37
    "  STONES YOURSELF.",  // 38
    "A GAME TAKES ONLY A",  // 39
    "  FEW MINUTES, BUT",  // 40
    "      BEWARE:",  // 41
    "   IT IS QUICKLY",  // 42
    "    ADDICTIVE...",  // 43
    "",  // 44
    "    PROGRAMMERS,",  // 45
    "     LISTEN UP:",  // 46
    "ZOLBAX IS WRITTEN IN",  // 47
    "  C++ AND OPEN TO",  // 48
    "  ANYONE WHO WANTS",  // 49
    "    TO JOIN IN.",  // 50
    " NEW IDEAS, BETTER",  // 51
    "   GRAPHICS OR A",  // 52
    " CLEVERER COMPUTER",  // 53
    "    OPPONENT ARE",  // 54
    "  ALWAYS WELCOME.",  // 55
    "  SPEAK UP IN THE",  // 56
    "   ISSUE TRACKER!",  // 57
    "",  // 58
    "  GREETINGS GO TO:",  // 59
    "        SDL",  // 60
    "     SDL MIXER",  // 61
    "        GCC",  // 62
    "       CMAKE",  // 63
    "       DEBIAN",  // 64
    "       LINUX",  // 65
    "     LIBMODPLUG",  // 66
    "       X.ORG",  // 67
    "       LIBPNG",  // 68
    "        ZLIB",  // 69
    "        ALSA",  // 70
    "     PULSEAUDIO",  // 71
    "        GIT",  // 72
    "        MESA",  // 73
    "      GNU MAKE",  // 74
    "        BASH",  // 75
    "    ALL PLAYERS",  // 76
    "",  // 77
    " CODE: ZOLBAX TEAM",  // 78
    "  ART: ZOLBAX TEAM",  // 79
    " IDEA: ZOLBAX TEAM",  // 80
    " HELP: ZOLBAX TEAM",  // 81
    "MUSIC: ZOLBAX TEAM",  // 82
    "",  // 83
    "  A BIG THANK YOU",  // 84
    "  TO THE MUSICIANS",  // 85
    "OF THE TEAM FOR THE",  // 86
    "  MUSIC THAT GOES",  // 87
    "    WITH ZOLBAX.",  // 88
    "",  // 89
    " AND NOW: HAVE FUN",  // 90
    "      PLAYING!",  // 91
    "",  // 92
    " QUESTIONS AND BUGS",  // 93
    "GO TO THE PROJECT'S",  // 94
    "",  // 95
    "   ISSUE TRACKER.",  // 96
    "  WRITE IN GERMAN",  // 97
    "    OR ENGLISH.",  // 98
    "",  // 99
    "",  // 100
    "    LINK TIP 1:",  // 101
    "        SDL",  // 102
    "MAKES WINDOWS, MOUSE",  // 103
    "  AND SOUND EASY.",  // 104
    "",  // 105
    "    LINK TIP 2:",  // 106
    "     LIBMODPLUG",  // 107
    "  PLAYS THE MUSIC",  // 108
    "     OF ZOLBAX.",  // 109
    "",  // 110
    "",  // 111
    "(C) 2026 ZOLBAX TEAM",  // 112
    "",  // 113
};
