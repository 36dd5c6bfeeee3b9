// The editor's lexer on any text: its runs cover the text in order without
// overlap, runs of one line never repeat a class side by side, words are
// classed as classeDaPalavra classes them, and estadoAoFim agrees with linha
// on the state every line leaves.
#include <QStringList>

#include "Fuzz.h"
#include "editor/Lexico.h"

namespace {
const Lexico& lexico() {
    static const Lexico l(
        {QStringLiteral("SELECT"), QStringLiteral("from"), QStringLiteral(" WHERE "),
         QStringLiteral("CREATE"), QStringLiteral("X"), QStringLiteral("RDB$DATABASE"),
         QStringLiteral("NAO-PALAVRA"), QStringLiteral("Ação")},
        {QStringLiteral("EMPLOYEE"), QStringLiteral("select"), QStringLiteral("T_1")});
    return l;
}

bool ehPalavra(Classe c) {
    return c == Classe::Palavra || c == Classe::Reservada || c == Classe::Tabela;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QString texto = textoDe(dados, tamanho);
    const Lexico& l = lexico();
    const QChar* p = texto.constData();
    const qsizetype n = texto.size();

    const std::vector<Trecho> todos = AnalisarTexto(l, texto);
    qsizetype fim = 0;
    for (const Trecho& t : todos) {
        EXIGIR(t.inicio == fim);
        EXIGIR(t.tamanho > 0);
        fim = t.inicio + t.tamanho;
        EXIGIR(fim <= n);
    }
    EXIGIR(fim == n);

    // Line by line, as the editor colours them.
    Lexico::Estado estado = Lexico::Normal;
    std::vector<Trecho> linha;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && p[i] != QLatin1Char('\n') && p[i] != QChar::ParagraphSeparator) continue;
        const qsizetype m = i - inicio;
        linha.clear();
        const Lexico::Estado depois = l.linha(p + inicio, m, estado, linha);
        EXIGIR(Lexico::estadoAoFim(p + inicio, m, estado) == depois);
        qsizetype ate = 0;
        for (std::size_t k = 0; k < linha.size(); ++k) {
            const Trecho& t = linha[k];
            EXIGIR(t.inicio == ate && t.tamanho > 0);
            if (k > 0) EXIGIR(linha[k - 1].classe != t.classe);
            if (ehPalavra(t.classe))
                EXIGIR(l.classeDaPalavra(p + inicio + t.inicio, t.tamanho) == t.classe);
            ate = t.inicio + t.tamanho;
        }
        EXIGIR(ate == m);
        estado = depois;
        inicio = i + 1;
    }
    return 0;
}
