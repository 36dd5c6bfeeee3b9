// The named-parameter scanner: every "?" it puts in stands for one name of the
// list, the names are each listed once, and a text without ":" goes out as it
// came.
#include "Fuzz.h"
#include "ib/Parameters.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QString texto = textoDe(dados, tamanho);
    const ib::TranslatedParameters t = ib::translateParameters(texto);
    EXIGIR(t.text.size() <= texto.size());
    EXIGIR(t.text.count(QLatin1Char('?')) >= t.positions.size());
    for (const QString& nome : t.positions) EXIGIR(!nome.isEmpty() && t.names.contains(nome));
    for (qsizetype i = 0; i < t.names.size(); ++i) {
        EXIGIR(t.positions.contains(t.names[i]));
        EXIGIR(t.names.indexOf(t.names[i]) == i);
    }
    if (!texto.contains(QLatin1Char(':'))) EXIGIR(t.text == texto && t.positions.isEmpty());
    return 0;
}
