// The "@" splitter: its pieces lie inside the text in order, each "@" ends one
// piece, none holds an "@", and pieces, "@"s and the rest make the text again.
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
        EXIGIR(!v.sliced(inicio, n).contains(QLatin1Char('@')));
        EXIGIR(texto[inicio + n] == QLatin1Char('@'));
        refeito += v.sliced(inicio, n);
        refeito += QLatin1Char('@');
        fim = inicio + n + 1;
    }
    EXIGIR(d.resto == fim && d.resto <= texto.size());
    EXIGIR(!v.sliced(d.resto).contains(QLatin1Char('@')));
    refeito += v.sliced(d.resto);
    EXIGIR(refeito == texto);
    EXIGIR(static_cast<qsizetype>(d.comandos.size()) == texto.count(QLatin1Char('@')));
    return 0;
}
