/*
 * Loads and saves three groups of settings through ArquivoPerfil: the connection with its colours,
 * the numbered list of databases, and the update and contact data. Each reader returns plain
 * values, and each writer sets its keys and then ends with salvar, asking for SoDono access.
 * Databases also carry the bytes they were read from, so that saving the list can leave untouched
 * entries as they were.
 */
#include "workspace/Configuracoes.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>

#include "platform/ArquivoPerfil.h"
#include "platform/Codificacao.h"
#include "platform/PastaPrograma.h"
#include "workspace/Rotinas.h"

// Asked anew on each call, so the path follows a later definirPastaPrograma.
QString caminhoBancoExp() {
    return platform::arquivoNaPasta(QStringLiteral("Banco.exp"));
}
QString caminhoBancosIni() {
    return platform::arquivoNaPasta(QStringLiteral("Bancos.ini"));
}

Configuracoes LerConfiguracoes(const QString& arquivo) {
    Configuracoes c;
    // The first run has no file and gets the default colours; in a file, a
    // missing key reads as empty or 0.
    if (!QFileInfo::exists(arquivo)) return c;
    platform::ArquivoPerfil perfil(arquivo);
    const QString dados = QStringLiteral("DADOS"), conf = QStringLiteral("CONF");
    c.banco = perfil.lerTexto(dados, QStringLiteral("BANCO"));
    c.usuario = perfil.lerTexto(dados, QStringLiteral("USER"));
    // Must stay the inverse of the coding GravarConfiguracoes applies, or a saved password comes
    // back changed.
    c.senha = DecodificarSenha(perfil.lerTexto(dados, QStringLiteral("SENHA")));
    // Kept as bytes in both directions, with no text decoding in between.
    c.lista = perfil.lerBytes(dados, QStringLiteral("LISTA"));
    c.fundo = perfil.lerInteiro(conf, QStringLiteral("FUNDO"), 0);
    c.texto = perfil.lerInteiro(conf, QStringLiteral("TEXTO"), 0);
    c.reser = perfil.lerInteiro(conf, QStringLiteral("RESER"), 0);
    return c;
}

void GravarConfiguracoes(const Configuracoes& c, const QString& arquivo) {
    platform::ArquivoPerfil perfil(arquivo);
    const QString dados = QStringLiteral("DADOS"), conf = QStringLiteral("CONF");
    perfil.gravarTexto(dados, QStringLiteral("BANCO"), c.banco);
    perfil.gravarTexto(dados, QStringLiteral("USER"), c.usuario);
    perfil.gravarTexto(dados, QStringLiteral("SENHA"), CodificarSenhaCompleta(c.senha));
    perfil.gravarInteiro(conf, QStringLiteral("FUNDO"), c.fundo);
    perfil.gravarInteiro(conf, QStringLiteral("TEXTO"), c.texto);
    perfil.gravarInteiro(conf, QStringLiteral("RESER"), c.reser);
    perfil.gravarBytes(dados, QStringLiteral("LISTA"), c.lista);
    perfil.salvar(platform::ArquivoPerfil::Acesso::SoDono);
}

namespace {

// Gives back the bytes that were read while they still decode to `texto`, so an unedited entry
// keeps its encoding; an edited one becomes UTF-8. Null bytes mean the entry was never read from a
// file, and its text is encoded afresh.
QByteArray bytesDe(const QString& texto, const QByteArray& lidos) {
    return !lidos.isNull() && platform::decodificar(lidos) == texto ? lidos : texto.toUtf8();
}

}  // namespace

std::vector<BancoRegistrado> LerBancos(const QString& arquivo) {
    std::vector<BancoRegistrado> bancos;
    platform::ArquivoPerfil perfil(arquivo);
    const int quantos = perfil.lerInteiro(QStringLiteral("BANCOS"), QStringLiteral("QTBANCOS"), 0);
    // Every key read once into a table: looking each one up in the file
    // would make thousands of entries take minutes.
    QHash<QString, QByteArray> bancosDe, hintsDe;
    // Starting at -1 makes `ultimo + 1` zero when no numbered key is found, and the list comes out
    // empty.
    qint64 ultimo = -1;
    const auto entradas = perfil.entradas(QStringLiteral("BANCO"));
    for (const auto& [chave, valor] : entradas) {
        // Upper case lets a key written as "banco3" count as BANCO3.
        const QString nome = chave.toUpper();
        QHash<QString, QByteArray>* tabela = nullptr;
        QString numero;
        if (nome.startsWith(QLatin1String("BANCO"))) {
            tabela = &bancosDe;
            numero = nome.mid(5);
        } else if (nome.startsWith(QLatin1String("HINT"))) {
            tabela = &hintsDe;
            numero = nome.mid(4);
        }
        if (!tabela) continue;
        bool ok = false;
        // A key with nothing or with letters after its prefix fails the conversion and is skipped,
        // as are negative numbers.
        const qint64 i = numero.toLongLong(&ok);
        if (!ok || i < 0) continue;
        // The key as GravarBancos spells the number; the first of a number wins.
        const QString n = QString::number(i);
        // "BANCO07" converts to 7, but "7" differs from "07", so its value is not stored; it still
        // raises `ultimo` below.
        if (n == numero && !tabela->contains(n)) tabela->insert(n, valor);
        ultimo = std::max(ultimo, i);
    }
    // A damaged count must not make the program build millions of "NADA"
    // entries; what the file holds is always read.
    const qint64 limite = std::min({qint64(quantos), ultimo + 1, qint64(entradas.size())});
    // A negative count in the file makes `limite` negative; cast to size_t unclamped, it would ask
    // for an enormous reservation.
    bancos.reserve(static_cast<size_t>(std::max<qint64>(limite, 0)));
    const QByteArray nada("NADA");
    for (qint64 i = 0; i < limite; ++i) {
        const QString n = QString::number(i);
        BancoRegistrado b;
        // A number missing one of its two keys still yields an entry, with NADA in that half, so
        // later databases keep their positions. The placeholder is kept as bytes too and is
        // written out at the next save.
        b.bytesBanco = bancosDe.value(n, nada);
        b.bytesHint = hintsDe.value(n, nada);
        b.banco = platform::decodificar(b.bytesBanco);
        b.hint = platform::decodificar(b.bytesHint);
        bancos.push_back(std::move(b));
    }
    return bancos;
}

// Numbers the entries by their position in the vector, from 0, so removing a database shifts the
// numbers of those after it. The count goes in section BANCOS, the entries in section BANCO.
void GravarBancos(const std::vector<BancoRegistrado>& bancos, const QString& arquivo) {
    platform::ArquivoPerfil perfil(arquivo);
    perfil.gravarInteiro(QStringLiteral("BANCOS"), QStringLiteral("QTBANCOS"),
                         static_cast<int>(bancos.size()));
    std::vector<platform::ArquivoPerfil::Valor> valores;
    // Two values for each database, its BANCO key and its HINT key.
    valores.reserve(2 * bancos.size());
    for (size_t i = 0; i < bancos.size(); ++i) {
        const QString n = QString::number(i);
        valores.push_back(
            {QStringLiteral("BANCO") + n, bytesDe(bancos[i].banco, bancos[i].bytesBanco)});
        valores.push_back(
            {QStringLiteral("HINT") + n, bytesDe(bancos[i].hint, bancos[i].bytesHint)});
    }
    perfil.gravarVarios(QStringLiteral("BANCO"), valores);
    perfil.salvar(platform::ArquivoPerfil::Acesso::SoDono);
}

namespace {
const QString kSecaoVersao = QStringLiteral("VERSAO");
}  // namespace

ConfiguracoesVersao PadraoVersao() {
    // No digest by default: an update starts only once someone trusted has
    // put the published digest here.
    return {QStringLiteral("https://www.vandrel.com.br/arquivos/VandrelUp.exe"),
            QStringLiteral("Vandrel Sistemas"), QStringLiteral("suporte@vandrel.com.br"),
            QString()};
}

ConfiguracoesVersao LerConfiguracoesVersao(const QString& arquivo) {
    ConfiguracoesVersao c = PadraoVersao();
    if (!QFileInfo::exists(arquivo)) return c;
    platform::ArquivoPerfil perfil(arquivo);
    // Tests for the key itself, not its value: a missing key keeps the default, while one present
    // but empty replaces it with empty text.
    const auto ler = [&](const QString& chave, QString& valor) {
        if (perfil.existeChave(kSecaoVersao, chave)) valor = perfil.lerTexto(kSecaoVersao, chave);
    };
    ler(QStringLiteral("ATUALIZACAO"), c.endereco);
    ler(QStringLiteral("FABRICANTE"), c.fabricante);
    ler(QStringLiteral("EMAIL"), c.email);
    ler(QStringLiteral("SHA256"), c.sha256);
    return c;
}

// Writes all four keys, defaults included, so once saved the file's values win over any later
// change to PadraoVersao.
void GravarConfiguracoesVersao(const ConfiguracoesVersao& c, const QString& arquivo) {
    platform::ArquivoPerfil perfil(arquivo);
    perfil.gravarTexto(kSecaoVersao, QStringLiteral("ATUALIZACAO"), c.endereco);
    perfil.gravarTexto(kSecaoVersao, QStringLiteral("FABRICANTE"), c.fabricante);
    perfil.gravarTexto(kSecaoVersao, QStringLiteral("EMAIL"), c.email);
    perfil.gravarTexto(kSecaoVersao, QStringLiteral("SHA256"), c.sha256);
    perfil.salvar(platform::ArquivoPerfil::Acesso::SoDono);
}
