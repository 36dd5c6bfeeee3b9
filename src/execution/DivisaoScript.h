#pragma once
// The statements of an "@" script as (start, length) in its text, and where
// the text after the last "@" begins; found by scanning, the text stays whole.
#include <QStringView>
#include <utility>
#include <vector>

struct DivisaoScript {
    std::vector<std::pair<qsizetype, qsizetype>> comandos;
    qsizetype resto = 0;
};
DivisaoScript DividirScript(QStringView texto);
