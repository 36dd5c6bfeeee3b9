#include "workspace/Configuracoes.h"

#include <QFileInfo>
#include <algorithm>

#include "platform/ArquivoPerfil.h"
#include "platform/PastaPrograma.h"
#include "workspace/Rotinas.h"

QString caminhoBancoExp() { return platform::arquivoNaPasta(QStringLiteral("Banco.exp")); }
QString caminhoBancosIni() { return platform::arquivoNaPasta(QStringLiteral("Bancos.ini")); }

Configuracoes LerConfiguracoes(const QString& arquivo) {
    Configuracoes c;
    // The first run has no file and gets the default colours; in a file, a
    // missing key reads as empty or 0.
    if (!QFileInfo::exists(arquivo)) return c;
    platform::ArquivoPerfil perfil(arquivo);
    const QString dados = QStringLiteral("DADOS"), conf = QStringLiteral("CONF");
    c.banco = perfil.lerTexto(dados, QStringLiteral("BANCO"));
    c.usuario = perfil.lerTexto(dados, QStringLiteral("USER"));
    c.senha = DecodificarSenha(perfil.lerTexto(dados, QStringLiteral("SENHA")));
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
    perfil.gravarTexto(dados, QStringLiteral("SENHA"), CodificarSenha(c.senha));
    perfil.gravarInteiro(conf, QStringLiteral("FUNDO"), c.fundo);
    perfil.gravarInteiro(conf, QStringLiteral("TEXTO"), c.texto);
    perfil.gravarInteiro(conf, QStringLiteral("RESER"), c.reser);
    perfil.gravarBytes(dados, QStringLiteral("LISTA"), c.lista);
    perfil.salvar(platform::ArquivoPerfil::Acesso::SoDono);
}

namespace {
constexpr int kMaximoBancos = 1000;
}  // namespace

std::vector<BancoRegistrado> LerBancos(const QString& arquivo) {
    std::vector<BancoRegistrado> bancos;
    platform::ArquivoPerfil perfil(arquivo);
    const int quantos = perfil.lerInteiro(QStringLiteral("BANCOS"), QStringLiteral("QTBANCOS"), 0);
    // A damaged count must not make the program build millions of "NADA"
    // entries: nothing is read past the last entry the file really has.
    int ultimo = -1;
    for (const QString& chave : perfil.chaves(QStringLiteral("BANCO"))) {
        const QString nome = chave.trimmed().toUpper();
        bool ok = false;
        int i = -1;
        if (nome.startsWith(QLatin1String("BANCO"))) i = nome.mid(5).toInt(&ok);
        else if (nome.startsWith(QLatin1String("HINT"))) i = nome.mid(4).toInt(&ok);
        if (ok && i > ultimo) ultimo = i;
    }
    const int limite = std::min({quantos, ultimo + 1, kMaximoBancos});
    for (int i = 0; i < limite; ++i) {
        const QString n = QString::number(i);
        bancos.push_back({perfil.lerTexto(QStringLiteral("BANCO"), QStringLiteral("BANCO") + n, QStringLiteral("NADA")),
                          perfil.lerTexto(QStringLiteral("BANCO"), QStringLiteral("HINT") + n, QStringLiteral("NADA"))});
    }
    return bancos;
}

void GravarBancos(const std::vector<BancoRegistrado>& bancos, const QString& arquivo) {
    platform::ArquivoPerfil perfil(arquivo);
    perfil.gravarInteiro(QStringLiteral("BANCOS"), QStringLiteral("QTBANCOS"), static_cast<int>(bancos.size()));
    for (size_t i = 0; i < bancos.size(); ++i) {
        const QString n = QString::number(i);
        perfil.gravarTexto(QStringLiteral("BANCO"), QStringLiteral("BANCO") + n, bancos[i].banco);
        perfil.gravarTexto(QStringLiteral("BANCO"), QStringLiteral("HINT") + n, bancos[i].hint);
    }
    perfil.salvar(platform::ArquivoPerfil::Acesso::SoDono);
}
