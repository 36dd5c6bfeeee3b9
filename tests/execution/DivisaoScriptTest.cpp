// The "@" splitter by itself: the statements as positions in the text.
#include <gtest/gtest.h>

#include <QString>

#include "execution/DivisaoScript.h"

// Runs DividirScript over literal texts and checks that each @ closes one (start, length) pair and
// that resto is where the text after the last @ begins: "A@B@ C" gives (0,1), (2,1) and 4. Blank
// and empty statements are kept.
TEST(DivisaoScript, PosicoesDosComandosEDoResto) {
    struct Caso {
        const char* texto;
        std::vector<std::pair<qsizetype, qsizetype>> comandos;
        qsizetype resto;
    };
    const Caso casos[] = {
        {"", {}, 0},
        {"SELECT 1", {}, 0},
        {"A@", {{0, 1}}, 2},
        {"A@B@ C", {{0, 1}, {2, 1}}, 4},
        {"@@", {{0, 0}, {1, 0}}, 2},
        {"A\n@\nB", {{0, 2}}, 3},
    };
    for (const Caso& c : casos) {
        const DivisaoScript d = DividirScript(QString::fromUtf8(c.texto));
        EXPECT_EQ(d.comandos, c.comandos) << c.texto;
        EXPECT_EQ(d.resto, c.resto) << c.texto;
    }
}
