/*
 * Turns a query result into a fixed-width text file. The constructor asks the questions and hands
 * the work to Gravar, which settles the column layout once and then writes the title, a heading of
 * field names and one line per row. All of that text is appended to a single buffer owned by
 * Saida, which encodes it and passes it on in blocks whenever a finished line has filled it. Any
 * write failure surfaces as an exception out of Gravar, and the output is complete only after the
 * closing call.
 */
#include "execution/ArqTxt.h"

#include <QStringEncoder>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "execution/FonteDados.h"
#include "platform/Dialogos.h"
#include "platform/GravacaoSegura.h"
#include "platform/PastaPrograma.h"
#include "platform/Shell.h"
#include "workspace/Rotinas.h"

int LarguraCampo(const ib::FieldInfo& campo) {
    switch (campo.kind) {
        case ib::FieldKind::SmallInt:
        case ib::FieldKind::Integer:
        case ib::FieldKind::BigInt:
        case ib::FieldKind::Float:
        case ib::FieldKind::Double:
        case ib::FieldKind::Numeric:
        case ib::FieldKind::Date:
        case ib::FieldKind::Time:
        case ib::FieldKind::Timestamp:
        case ib::FieldKind::Unknown:
        // Not in InterBase 6: a column of one character would show "." for
        // every value.
        case ib::FieldKind::Boolean:
            return 31;
        case ib::FieldKind::Char:
        case ib::FieldKind::VarChar:
        case ib::FieldKind::Blob:
        case ib::FieldKind::TextBlob:
            // The name counts so that the heading fits: a field of size 2 called "CODIGO" gives 6,
            // and Gravar makes the column 7 wide.
            return std::max(campo.size, static_cast<int>(campo.name.size()));
        case ib::FieldKind::Array:
            return 0;
    }
    return 0;
}

QString TArqTxt::Arquivo() {
    return platform::arquivoNaPasta(QStringLiteral("Resultado.txt"));
}

namespace {

// Lines go to the file a block at a time: a result of a million rows is never
// held whole in memory as text.
class Saida {
public:
    explicit Saida(const QString& caminho) : arquivo_(caminho, platform::AcessoArquivo::SoDono) {
        if (!arquivo_.abrir()) falhar();
        bloco_.reserve(kBloco + 4096);
    }
    // Callers may keep this reference across flushes: descarregar empties the string but never
    // replaces it.
    QString& bloco() { return bloco_; }
    void fimDeLinha() {
        bloco_ += QLatin1String("\r\n");
        // Tested only at a line's end, so a block holds whole lines and a long line may take it
        // past kBloco.
        if (bloco_.size() >= kBloco) descarregar();
    }
    // Must be called last: no destructor flushes, so without it the text still in the block would
    // be lost.
    void fechar() {
        descarregar();
        if (!arquivo_.concluir()) falhar();
    }

private:
    static constexpr qsizetype kBloco = 1 << 16;
    void descarregar() {
        if (bloco_.isEmpty()) return;
        // encode() works lazily; naming QByteArray here forces the conversion before the block is
        // cleared.
        const QByteArray bytes = codificador_.encode(bloco_);
        bloco_.clear();
        if (!arquivo_.escrever(bytes)) falhar();
    }
    [[noreturn]] void falhar() {
        arquivo_.desistir();
        throw std::runtime_error(arquivo_.mensagem().toStdString());
    }

    platform::GravacaoSegura arquivo_;
    // The system's code page is the locale's encoding.
    QStringEncoder codificador_{QStringConverter::System};
    QString bloco_;
};

// A title typed over several lines keeps them, each ended as the file's are.
QString linhasDoTitulo(const QString& titulo) {
    QString t = titulo;
    // Pairs go first, so that "a\r\nb" counts one break; replacing the lone "\r" first would leave
    // two.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

}  // namespace

void TArqTxt::Gravar(FonteDados& dados, const QString& titulo, bool blobs, const QString& caminho) {
    struct Coluna {
        int campo;
        int largura;
    };
    ExigirResultado(dados);
    std::vector<Coluna> colunas;
    for (int i = 0; i < dados.campos(); ++i) {
        const ib::FieldInfo& f = dados.campo(i);
        if (!blobs && f.isBlob()) continue;
        // The extra character keeps a full-width value apart from the next column.
        colunas.push_back({i, LarguraCampo(f) + 1});
    }
    Saida saida(caminho);
    QString& linha = saida.bloco();
    linha += QStringLiteral("RESULTADO OBTIDO PELO SQL: ");
    linha += linhasDoTitulo(titulo);
    saida.fimDeLinha();
    for (const Coluna& c : colunas)
        AcrescentarAjustado(linha, dados.campo(c.campo).name, c.largura);
    saida.fimDeLinha();
    // Moves the source's own current row and leaves it past the last one.
    for (dados.primeiro(); !dados.fim(); dados.proximo()) {
        for (const Coluna& c : colunas) {
            if (dados.nulo(c.campo))
                AcrescentarAjustado(linha, QStringView(), c.largura);
            else if (dados.campo(c.campo).kind == ib::FieldKind::Blob)
                // Bytes are no text of the file's encoding: "(BLOB)", as the
                // grid and the spreadsheet show it.
                AcrescentarAjustado(linha, dados.valor(c.campo).toString(), c.largura);
            else
                AcrescentarAjustado(linha, dados.texto(c.campo), c.largura);
        }
        saida.fimDeLinha();
    }
    saida.fechar();
}

TArqTxt::TArqTxt(FonteDados& dados, const QString& titulo) {
    ExigirResultado(dados);
    auto& d = platform::dialogos();
    const bool blobs = d.confirmar(QStringLiteral("Deseja incluir os blobs?"));
    Gravar(dados, titulo, blobs, Arquivo());
    if (d.confirmar(QStringLiteral("Deseja visualizar o arquivo gerado?")))
        platform::abrirArquivo(Arquivo());
}
