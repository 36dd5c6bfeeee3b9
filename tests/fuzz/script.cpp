// The "@" splitter: its pieces lie inside the text in order, each terminating
// "@" ends one piece, and pieces, "@"s and the rest make the text again. Each
// piece read alone holds no terminator (a piece never ends inside a literal, a
// quoted name or a comment, so it reads alone as it read in the script), and a
// text with no quote, comment or q'...' mark ends a piece at every "@".
#include "Fuzz.h"
#include "execution/DivisaoScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QString texto = textoDe(dados, tamanho);
    const QStringView v(texto);
    const DivisaoScript d = DividirScript(v);
    QString refeito;
    qsizetype fim = 0;
    for (const auto& [inicio, n] : d.comandos) {
        EXIGIR(inicio == fim && n >= 0 && inicio + n < texto.size());
        EXIGIR(texto[inicio + n] == QLatin1Char('@'));
        EXIGIR(TerminadoresDoScript(v.sliced(inicio, n)).empty());
        refeito += v.sliced(inicio, n);
        refeito += QLatin1Char('@');
        fim = inicio + n + 1;
    }
    EXIGIR(d.resto == fim && d.resto <= texto.size());
    EXIGIR(TerminadoresDoScript(v.sliced(d.resto)).empty());
    refeito += v.sliced(d.resto);
    EXIGIR(refeito == texto);
    const auto total = static_cast<qsizetype>(d.comandos.size());
    EXIGIR(total <= texto.count(QLatin1Char('@')));
    bool simples = true;
    for (const QChar c : texto)
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('-') ||
            c == QLatin1Char('/') || c == QLatin1Char('q') || c == QLatin1Char('Q'))
            simples = false;
    if (simples) EXIGIR(total == texto.count(QLatin1Char('@')));
    return 0;
}
