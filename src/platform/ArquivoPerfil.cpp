#include "platform/ArquivoPerfil.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <stdexcept>

#include "platform/Codificacao.h"
#include "platform/GravacaoSegura.h"

namespace platform {

namespace {

bool ehBranco(char c) {
    return c == ' ' || c == '\t';
}

// Only blanks: QByteArray::trimmed would also eat a CR that belongs to a value.
QByteArrayView semBrancos(QByteArrayView texto) {
    while (!texto.isEmpty() && ehBranco(texto.front())) texto = texto.sliced(1);
    while (!texto.isEmpty() && ehBranco(texto.back())) texto.chop(1);
    return texto;
}

// Text after the first ']' is ignored: "  [ Geral ] x" names "Geral". Without a closing bracket
// the line is no header, while "[]" is a header with an empty name.
std::optional<QByteArrayView> nomeDaSecao(QByteArrayView linha) {
    while (!linha.isEmpty() && ehBranco(linha.front())) linha = linha.sliced(1);
    if (!linha.startsWith('[')) return std::nullopt;
    const qsizetype fecha = linha.indexOf(']');
    if (fecha < 0) return std::nullopt;
    return semBrancos(linha.sliced(1, fecha - 1));
}

// Both views point into the parsed line, so they must not be used once that line is changed or
// removed.
struct Entrada {
    QByteArrayView chave;
    QByteArrayView valor;
};

// Splits at the first '=', so " a = b=c " gives key "a" and value "b=c". Headers are ruled out
// first because "[a=b]" also holds an '='. Comments, lines without '=' and lines with an empty key
// give none.
std::optional<Entrada> entradaDaLinha(QByteArrayView linha) {
    if (nomeDaSecao(linha)) return std::nullopt;
    const QByteArrayView inicio = semBrancos(linha);
    if (inicio.startsWith(';')) return std::nullopt;
    const qsizetype igual = linha.indexOf('=');
    if (igual < 0) return std::nullopt;
    const QByteArrayView chave = semBrancos(linha.first(igual));
    if (chave.isEmpty()) return std::nullopt;
    return Entrada{chave, semBrancos(linha.sliced(igual + 1))};
}

bool mesmoNome(QByteArrayView noArquivo, const QString& procurado) {
    const QByteArray utf8 = procurado.toUtf8();
    // Comparing bytes with ASCII case folded also matches names that do not decode.
    if (qstrnicmp(noArquivo.data(), noArquivo.size(), utf8.constData(), utf8.size()) == 0)
        return true;
    // Beyond ASCII, only names that are proper UTF-8 can be compared by letter.
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString nome = decodificador.decode(noArquivo);
    return !decodificador.hasError() && nome.compare(procurado, Qt::CaseInsensitive) == 0;
}

// One spelling for every name mesmoNome takes as the same.
QString nomeNormal(QByteArrayView nome) {
    // Stateless makes a sequence cut off at the end count as an error, where the decoder would
    // otherwise wait for more bytes.
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = decodificador.decode(nome);
    // The prefix keeps the two kinds apart: a lone byte E9 becomes "b" and é, while é in proper
    // UTF-8 becomes "u" and é.
    if (!decodificador.hasError()) return QLatin1Char('u') + texto.toCaseFolded();
    return QLatin1Char('b') + QString::fromLatin1(nome.toByteArray().toLower());
}

// A UTF-8 mark at the start of the file does not belong to the first line's text.
QByteArrayView semMarca(QByteArrayView linha) {
    return linha.startsWith("\xEF\xBB\xBF") ? linha.sliced(3) : linha;
}

bool emBranco(QByteArrayView linha) {
    return semBrancos(linha).isEmpty();
}

QByteArray linhaDeEntrada(QByteArrayView chave, QByteArrayView valor) {
    QByteArray linha;
    linha.reserve(chave.size() + 1 + valor.size());
    linha.append(chave).append('=').append(valor);
    return linha;
}

}  // namespace

ArquivoPerfil::ArquivoPerfil(const QString& caminho) : caminho_(caminho) {
    QFile arquivo(caminho_);
    // A file that cannot be opened leaves the profile empty without an error, and lookups then
    // give their defaults.
    if (!arquivo.open(QIODevice::ReadOnly)) return;
    separarLinhas(arquivo.readAll());
}

ArquivoPerfil::ArquivoPerfil(const QString& caminho, QByteArrayView dados) : caminho_(caminho) {
    separarLinhas(dados);
}

void ArquivoPerfil::separarLinhas(QByteArrayView dados) {
    qsizetype inicio = 0;
    // A final line break adds no empty line: "a\r\nb\n" gives "a" and "b". Empty lines in between
    // are kept.
    while (inicio < dados.size()) {
        qsizetype fim = dados.indexOf('\n', inicio);
        if (fim < 0) fim = dados.size();
        QByteArray linha = dados.sliced(inicio, fim - inicio).toByteArray();
        // One CR belongs to the line break; another before it stays as part of the value.
        if (linha.endsWith('\r')) linha.chop(1);
        linhas_.push_back(std::move(linha));
        inicio = fim + 1;
    }
}

// The range is half open and leaves out the header: with headers at 0 and 3, the first section is
// {1, 3}. It ends at the next header of whatever name, so sections that share a name are not
// merged.
std::optional<ArquivoPerfil::Trecho> ArquivoPerfil::trechoDaSecao(const QString& secao,
                                                                  std::size_t aPartirDe) const {
    const QString procurada = secao.trimmed();
    for (std::size_t i = aPartirDe; i < linhas_.size(); ++i) {
        const auto nome = nomeDaSecao(i == 0 ? semMarca(linhas_[i]) : linhas_[i]);
        if (!nome || !mesmoNome(*nome, procurada)) continue;
        std::size_t fim = i + 1;
        while (fim < linhas_.size() && !nomeDaSecao(linhas_[fim])) ++fim;
        return Trecho{i + 1, fim};
    }
    return std::nullopt;
}

std::optional<std::size_t> ArquivoPerfil::linhaDaChave(const Trecho& trecho,
                                                       const QString& chave) const {
    const QString procurada = chave.trimmed();
    for (std::size_t i = trecho.inicio; i < trecho.fim; ++i) {
        const auto entrada = entradaDaLinha(linhas_[i]);
        // The result is an index into linhas_, not an offset within the section.
        if (entrada && mesmoNome(entrada->chave, procurada)) return i;
    }
    return std::nullopt;
}

QString ArquivoPerfil::lerTexto(const QString& secao, const QString& chave,
                                const QString& padrao) const {
    // Existence is tested first, so a key with an empty value gives empty text and not padrao.
    if (!existeChave(secao, chave)) return padrao;
    return decodificar(lerBytes(secao, chave));
}

QByteArray ArquivoPerfil::lerBytes(const QString& secao, const QString& chave,
                                   const QByteArray& padrao) const {
    const auto trecho = trechoDaSecao(secao);
    if (!trecho) return padrao;
    const auto linha = linhaDaChave(*trecho, chave);
    if (!linha) return padrao;
    // The line parsed once in linhaDaChave, so the optional holds an entry here. The value is
    // copied because the view points into linhas_.
    return entradaDaLinha(linhas_[*linha])->valor.toByteArray();
}

int ArquivoPerfil::lerInteiro(const QString& secao, const QString& chave, int padrao) const {
    if (!existeChave(secao, chave)) return padrao;
    bool ok = false;
    const int valor = lerBytes(secao, chave).toInt(&ok, 10);
    // Empty text, "12abc" and numbers beyond int all give padrao; with base 10, "010" is ten.
    return ok ? valor : padrao;
}

bool ArquivoPerfil::existeSecao(const QString& secao) const {
    return trechoDaSecao(secao).has_value();
}

bool ArquivoPerfil::existeChave(const QString& secao, const QString& chave) const {
    const auto trecho = trechoDaSecao(secao);
    return trecho && linhaDaChave(*trecho, chave).has_value();
}

void ArquivoPerfil::gravarTexto(const QString& secao, const QString& chave, const QString& valor) {
    // A Windows-1252 value that was not edited goes back as it came.
    if (existeChave(secao, chave) && lerTexto(secao, chave) == valor) return;
    gravarBytes(secao, chave, valor.toUtf8());
}

std::vector<ArquivoPerfil::Valor> ArquivoPerfil::entradas(const QString& secao) const {
    std::vector<Valor> valores;
    const auto trecho = trechoDaSecao(secao);
    if (!trecho) return valores;
    QHash<QString, bool> vistas;
    for (std::size_t i = trecho->inicio; i < trecho->fim; ++i) {
        const auto entrada = entradaDaLinha(linhas_[i]);
        if (!entrada) continue;
        const QString nome = nomeNormal(entrada->chave);
        // Only the first line of a repeated key is listed, the same one lerBytes reads.
        if (vistas.contains(nome)) continue;
        vistas.insert(nome, true);
        valores.push_back({QString::fromUtf8(entrada->chave), entrada->valor.toByteArray()});
    }
    return valores;
}

// Indexes the section once for all the values, where gravarBytes would search it again for each.
void ArquivoPerfil::gravarVarios(const QString& secao, const std::vector<Valor>& valores) {
    if (valores.empty()) return;
    // The header has to exist before the range is taken, since the next line dereferences the
    // result unchecked.
    if (!trechoDaSecao(secao)) linhas_.push_back('[' + secao.trimmed().toUtf8() + ']');
    const Trecho trecho = *trechoDaSecao(secao);
    // Lines of the section by key (>= 0), and keys new to it (-1 - index in novas).
    // The first line of a key is the one written, as in gravarBytes: walking
    // up, it is the last one put in.
    QHash<QString, std::ptrdiff_t> linhaDe;
    // Visits fim - 1 down to inicio without the unsigned index passing below it: {2, 5} gives 4,
    // 3, 2. Each insert replaces the one before, which leaves the topmost line of a repeated key.
    for (std::size_t i = trecho.fim; i-- > trecho.inicio;) {
        const auto entrada = entradaDaLinha(linhas_[i]);
        if (entrada) linhaDe.insert(nomeNormal(entrada->chave), static_cast<std::ptrdiff_t>(i));
    }
    std::vector<QByteArray> novas;
    for (const Valor& v : valores) {
        const QByteArray chave = v.chave.trimmed().toUtf8();
        const QString nome = nomeNormal(chave);
        const auto achada = linhaDe.constFind(nome);
        if (achada == linhaDe.cend()) {
            // The first new key is stored as -1 and the second as -2, which reads back as index -1
            // - (-2) = 1.
            linhaDe.insert(nome, -1 - static_cast<std::ptrdiff_t>(novas.size()));
            novas.push_back(linhaDeEntrada(chave, v.valor));
        } else if (*achada >= 0) {
            QByteArray& linha = linhas_[static_cast<std::size_t>(*achada)];
            // The new line is complete before the assignment, so the view of the old key is still
            // valid while it is copied.
            linha = linhaDeEntrada(entradaDaLinha(linha)->chave, v.valor);
        } else {
            QByteArray& linha = novas[static_cast<std::size_t>(-1 - *achada)];
            // A new key given twice stays one line, with its first spelling and its last value:
            // "a" = 1 then "A" = 2 leaves "a=2".
            linha = linhaDeEntrada(entradaDaLinha(linha)->chave, v.valor);
        }
    }
    // Steps back over closing blank lines: with keys at 1 and 2, blanks at 3 and 4 and fim at 5,
    // the new lines go in at 3.
    std::size_t onde = trecho.fim;
    while (onde > trecho.inicio && emBranco(linhas_[onde - 1])) --onde;
    // Done last and in one go, because inserting earlier would shift the line numbers held in
    // linhaDe.
    linhas_.insert(linhas_.begin() + static_cast<std::ptrdiff_t>(onde),
                   std::make_move_iterator(novas.begin()), std::make_move_iterator(novas.end()));
}

void ArquivoPerfil::gravarInteiro(const QString& secao, const QString& chave, int valor) {
    gravarBytes(secao, chave, QByteArray::number(valor));
}

void ArquivoPerfil::gravarBytes(const QString& secao, const QString& chave,
                                const QByteArray& valor) {
    const auto trecho = trechoDaSecao(secao);
    if (!trecho) {
        // A new section goes to the end of the file with its key right below the header.
        linhas_.push_back('[' + secao.trimmed().toUtf8() + ']');
        linhas_.push_back(linhaDeEntrada(chave.trimmed().toUtf8(), valor));
        return;
    }
    if (const auto linha = linhaDaChave(*trecho, chave)) {
        // The key keeps the spelling the file gave it.
        linhas_[*linha] = linhaDeEntrada(entradaDaLinha(linhas_[*linha])->chave, valor);
        return;
    }
    // Blank lines at the end of a section separate it from the next one.
    std::size_t onde = trecho->fim;
    while (onde > trecho->inicio && emBranco(linhas_[onde - 1])) --onde;
    // When the section has only blank lines, this is the place directly under its header.
    linhas_.insert(linhas_.begin() + static_cast<std::ptrdiff_t>(onde),
                   linhaDeEntrada(chave.trimmed().toUtf8(), valor));
}

QStringList ArquivoPerfil::secoes() const {
    // Repeats are told by the bytes' one spelling: a name that is not UTF-8
    // would never equal the text it is listed as.
    QStringList nomes;
    QSet<QString> vistos;
    for (std::size_t i = 0; i < linhas_.size(); ++i) {
        const auto nome = nomeDaSecao(i == 0 ? semMarca(linhas_[i]) : linhas_[i]);
        if (!nome) continue;
        const QString normal = nomeNormal(*nome);
        if (vistos.contains(normal)) continue;
        vistos.insert(normal);
        nomes << QString::fromUtf8(*nome);
    }
    return nomes;
}

QStringList ArquivoPerfil::chaves(const QString& secao) const {
    QStringList nomes;
    const auto trecho = trechoDaSecao(secao);
    if (!trecho) return nomes;
    QSet<QString> vistas;
    for (std::size_t i = trecho->inicio; i < trecho->fim; ++i) {
        const auto entrada = entradaDaLinha(linhas_[i]);
        if (!entrada) continue;
        const QString normal = nomeNormal(entrada->chave);
        // Skips repeats by the same rule as entradas, so both list the same keys in the same
        // order.
        if (vistas.contains(normal)) continue;
        vistas.insert(normal);
        nomes << QString::fromUtf8(entrada->chave);
    }
    return nomes;
}

void ArquivoPerfil::apagarSecao(const QString& secao) {
    std::size_t aPartirDe = 0;
    while (const auto trecho = trechoDaSecao(secao, aPartirDe)) {
        aPartirDe = trecho->inicio - 1;
        linhas_.erase(linhas_.begin() + static_cast<std::ptrdiff_t>(aPartirDe),
                      linhas_.begin() + static_cast<std::ptrdiff_t>(trecho->fim));
    }
}

void ArquivoPerfil::apagarChave(const QString& secao, const QString& chave) {
    auto trecho = trechoDaSecao(secao);
    if (!trecho) return;
    // Removes every line of the key in this section; otherwise a later duplicate would become the
    // one that is read.
    while (const auto linha = linhaDaChave(*trecho, chave)) {
        linhas_.erase(linhas_.begin() + static_cast<std::ptrdiff_t>(*linha));
        // The erase moved the section's end up by one. Lines before the erased one were already
        // searched, so the range restarts at its index.
        --trecho->fim;
        trecho->inicio = *linha;
    }
}

QByteArray ArquivoPerfil::conteudo() const {
    QByteArray dados;
    // Each line gets CR LF, the last one too, so a file read with bare LF is written with CR LF.
    for (const QByteArray& linha : linhas_) dados.append(linha).append("\r\n");
    return dados;
}

void ArquivoPerfil::salvar(Acesso acesso) const {
    gravarArquivoOuFalhar(caminho_, conteudo(),
                          acesso == Acesso::SoDono ? AcessoArquivo::SoDono : AcessoArquivo::Padrao);
}

}  // namespace platform
