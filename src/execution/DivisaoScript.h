#pragma once
// The statements of an "@" script as (start, length) in its text, and where
// the text after the last "@" begins; found by scanning, the text stays whole.
// An "@" ends a statement only outside string literals ('...' with '' inside,
// and q'x...x'), quoted names ("..." with "" inside) and comments (/* */, and
// -- to the end of the line): a name or a literal never ends a statement.
#include <QStringView>
#include <utility>
#include <vector>

struct DivisaoScript {
    std::vector<std::pair<qsizetype, qsizetype>> comandos;
    qsizetype resto = 0;
};
DivisaoScript DividirScript(QStringView texto);

// Where each terminating "@" of the text stands, in order.
std::vector<qsizetype> TerminadoresDoScript(QStringView texto);
