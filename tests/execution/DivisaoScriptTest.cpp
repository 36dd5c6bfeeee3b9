// The "@" splitter by itself: the statements as positions in the text.
#include <gtest/gtest.h>

#include <QString>

#include "execution/DivisaoScript.h"

// Feeds a table of texts to DividirScript and compares the (start, length) pair of every statement
// and the index where the unterminated rest begins. "A@B@ C" gives {0, 1} and {2, 1} with the rest
// at 4, just past the last "@".
TEST(DivisaoScript, PosicoesDosComandosEDoResto) {
    struct Caso {
        const char* texto;
        std::vector<std::pair<qsizetype, qsizetype>> comandos;
        qsizetype resto;
    };
    // A "--" comment ends at a line feed, not at a lone carriage return: "A -- c@\nB@" holds one
    // statement of 9 characters, the same text with "\r" none.
    const Caso casos[] = {
        {"", {}, 0},
        {"SELECT 1", {}, 0},
        {"A@", {{0, 1}}, 2},
        {"A@B@ C", {{0, 1}, {2, 1}}, 4},
        {"@@", {{0, 0}, {1, 0}}, 2},
        {"A\n@\nB", {{0, 2}}, 3},
        // Inside literals, quoted names and comments an "@" is text.
        {"INSERT INTO T VALUES ('a@b')@X", {{0, 28}}, 29},
        {"'it''s @'@", {{0, 9}}, 10},
        {"DROP TABLE \"X@DROP TABLE V@\"@", {{0, 28}}, 29},
        {"\"a\"\"@\"@", {{0, 6}}, 7},
        {"A -- c@\nB@", {{0, 9}}, 10},
        {"A -- c@\rB@", {}, 0},
        {"A /* @ */ B@C", {{0, 11}}, 12},
        {"A /* @", {}, 0},
        {"A 'open @", {}, 0},
        {"SELECT q'{a@b}' FROM X@", {{0, 22}}, 23},
        {"SELECT Q'<a'@>' FROM X@", {{0, 22}}, 23},
        {"SEQ'@'@", {{0, 6}}, 7},
        {"A-B@/C@", {{0, 3}, {4, 2}}, 7},
    };
    for (const Caso& c : casos) {
        const DivisaoScript d = DividirScript(QString::fromUtf8(c.texto));
        EXPECT_EQ(d.comandos, c.comandos) << c.texto;
        EXPECT_EQ(d.resto, c.resto) << c.texto;
    }
}
