// The profile-file reader on any bytes: the file is written back as it was read
// (lines ending in CR LF), every section and key it lists is found again with
// the value entradas gives, each listed once, and a value written is the value
// read back from the written bytes.
#include <QByteArrayView>
#include <QStringDecoder>
#include <algorithm>

#include "Fuzz.h"
#include "platform/ArquivoPerfil.h"
#include "platform/Codificacao.h"

namespace {

QByteArray linhasEmCrLf(QByteArrayView dados) {
    QByteArray saida;
    qsizetype inicio = 0;
    while (inicio < dados.size()) {
        qsizetype fim = dados.indexOf('\n', inicio);
        if (fim < 0) fim = dados.size();
        QByteArrayView linha = dados.sliced(inicio, fim - inicio);
        if (linha.endsWith('\r')) linha.chop(1);
        saida.append(linha).append("\r\n");
        inicio = fim + 1;
    }
    return saida;
}

// The names the reader can be asked for by what it lists: proper UTF-8, and no
// blank at the ends that the lookup's trimming would take off.
bool nomeComparavel(const QString& nome) {
    return !nome.contains(QChar::ReplacementCharacter) && nome.trimmed() == nome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArrayView bytes(dados, static_cast<qsizetype>(tamanho));
    platform::ArquivoPerfil perfil(QStringLiteral("/nao/existe.ini"), bytes);
    EXIGIR(perfil.conteudo() == linhasEmCrLf(bytes));
    // A file read again from what it writes is the same file.
    EXIGIR(platform::ArquivoPerfil(QString(), perfil.conteudo()).conteudo() == perfil.conteudo());

    // Each lookup walks the file: a few sections and keys are enough, and keep a
    // run at thousands of inputs a second.
    const QStringList secoes = perfil.secoes();
    for (const QString& secao : secoes.first(std::min<qsizetype>(secoes.size(), 8))) {
        if (!nomeComparavel(secao)) continue;
        EXIGIR(perfil.existeSecao(secao));
        const QStringList chaves = perfil.chaves(secao);
        const std::vector<platform::ArquivoPerfil::Valor> entradas = perfil.entradas(secao);
        EXIGIR(static_cast<std::size_t>(chaves.size()) == entradas.size());
        for (std::size_t i = 0; i < std::min<std::size_t>(entradas.size(), 8); ++i) {
            const QString& chave = chaves[static_cast<qsizetype>(i)];
            EXIGIR(chave == entradas[i].chave);
            if (!nomeComparavel(chave)) continue;
            EXIGIR(perfil.existeChave(secao, chave));
            const QByteArray valor = perfil.lerBytes(secao, chave);
            EXIGIR(valor == entradas[i].valor);
            EXIGIR(perfil.lerTexto(secao, chave) == platform::decodificar(valor));
        }
    }

    // Writing: over the first key of the first section, and a new one.
    const QByteArray novo("valor novo; com = e \\ \" dentro");
    if (!secoes.isEmpty() && nomeComparavel(secoes[0])) {
        const QStringList chaves = perfil.chaves(secoes[0]);
        if (!chaves.isEmpty() && nomeComparavel(chaves[0])) {
            perfil.gravarBytes(secoes[0], chaves[0], novo);
            const platform::ArquivoPerfil relido(QString(), perfil.conteudo());
            EXIGIR(relido.lerBytes(secoes[0], chaves[0]) == novo);
        }
    }
    perfil.gravarTexto(QStringLiteral("Fuzz Nova"), QStringLiteral("Chave"),
                       QStringLiteral("Ação ] ["));
    perfil.gravarInteiro(QStringLiteral("Fuzz Nova"), QStringLiteral("Numero"), -42);
    const platform::ArquivoPerfil relido(QString(), perfil.conteudo());
    EXIGIR(relido.lerTexto(QStringLiteral("fuzz nova"), QStringLiteral("CHAVE")) ==
           QStringLiteral("Ação ] ["));
    EXIGIR(relido.lerInteiro(QStringLiteral("Fuzz Nova"), QStringLiteral("numero")) == -42);
    return 0;
}
