#pragma once
// What every fuzz target shares: the check that turns a broken invariant into
// a crash libFuzzer keeps, and the reading of its bytes as text.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define EXIGIR(condicao)                                                                   \
    do {                                                                                   \
        if (!(condicao)) {                                                                 \
            std::fprintf(stderr, "invariante quebrada: %s (%s:%d)\n", #condicao, __FILE__, \
                         __LINE__);                                                        \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

// UTF-8 as a rule, so that the seeds are plain text; a first byte 0xFF reads
// the rest as UTF-16 code units (little-endian), lone surrogates included,
// which no UTF-8 input can give.
inline QString textoDe(const std::uint8_t* dados, std::size_t tamanho) {
    if (tamanho > 0 && dados[0] == 0xFF) {
        QString texto;
        texto.resize(static_cast<qsizetype>((tamanho - 1) / 2));
        for (qsizetype i = 0; i < texto.size(); ++i)
            texto[i] = QChar(static_cast<char16_t>(dados[1 + 2 * i] | (dados[2 + 2 * i] << 8)));
        return texto;
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
}
