// vandrel-script: the whole database's definition script on standard output,
// from the same unit as the "Script do banco" command, for people who keep
// their schema in version control or check it in a pipeline; or, with --diff,
// the statements that make a second database's definition equal to the first's.
//
//   vandrel-script DATABASE [--user U] [--password P | --password -] [--isql]
//                  [--create PATH]
//   vandrel-script --diff SOURCE TARGET [--user U] [--password P | --password -]
//                  [--target-user U] [--target-password P | --target-password -]
//                  [--isql] [--drop]
//
// Without --user and --password the client library's own ISC_USER and
// ISC_PASSWORD serve. "--password -" reads the password from the first line
// of standard input (and "--target-password -" from the next one), which
// keeps it out of the process list.
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "catalogue/ComparaEsquema.h"
#include "catalogue/ScriptBanco.h"
#include "ib/Database.h"
#include "ib/Error.h"

namespace {

int uso() {
    std::fputs(
        "uso: vandrel-script BANCO [--user USUARIO] [--password SENHA | --password -] [--isql]\n"
        "                          [--create ARQUIVO]\n"
        "     vandrel-script --diff ORIGEM DESTINO [--user USUARIO] [--password SENHA | "
        "--password -]\n"
        "                          [--target-user USUARIO] [--target-password SENHA | "
        "--target-password -]\n"
        "                          [--isql] [--drop]\n",
        stderr);
    return 2;
}

struct Acesso {
    QString usuario, senha;
    bool comSenha = false;
};

void abrir(ib::Database& db, const QString& banco, const Acesso& a) {
    db.databaseName = banco;
    if (!a.usuario.isEmpty()) db.params << QStringLiteral("user_name=") + a.usuario;
    if (a.comSenha) db.params << QStringLiteral("password=") + a.senha;
    db.open();
}

bool escrever(const QString& texto) {
    const QByteArray bytes = texto.toUtf8();
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0) {
        std::fputs("vandrel-script: a saída não pôde ser escrita\n", stderr);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList bancos;
    QString criar;
    Acesso origem, destino;
    bool isql = false, diff = false, apagar = false, destinoProprio = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool comValor = a == "--user" || a == "--password" || a == "--target-user" ||
                              a == "--target-password" || a == "--create";
        if (comValor && i + 1 < argc) {
            const QString valor = QString::fromLocal8Bit(argv[++i]);
            if (a == "--user") {
                origem.usuario = valor;
            } else if (a == "--target-user") {
                destino.usuario = valor;
                destinoProprio = true;
            } else if (a == "--create") {
                criar = valor;
            } else {
                Acesso& x = a == "--password" ? origem : destino;
                if (&x == &destino) destinoProprio = true;
                x.senha = valor;
                x.comSenha = true;
                // Out of sight of whoever lists the processes from now on.
                std::memset(argv[i], 'x', std::strlen(argv[i]));
            }
        } else if (a == "--isql") {
            isql = true;
        } else if (a == "--diff") {
            diff = true;
        } else if (a == "--drop") {
            apagar = true;
        } else if (a == "--help" || a == "-h") {
            uso();
            return 0;
        } else if (!a.empty() && a[0] != '-' && bancos.size() < 2) {
            bancos << QString::fromLocal8Bit(argv[i]);
        } else {
            return uso();
        }
    }
    if (bancos.size() != (diff ? 2 : 1) || (diff && !criar.isEmpty()) || (!diff && apagar) ||
        (!diff && destinoProprio) || (!criar.isEmpty() && !isql))
        return uso();
    std::string linha;
    if (origem.comSenha && origem.senha == QLatin1String("-")) {
        std::getline(std::cin, linha);
        origem.senha = QString::fromLocal8Bit(linha.c_str());
    }
    if (destino.comSenha && destino.senha == QLatin1String("-")) {
        std::getline(std::cin, linha);
        destino.senha = QString::fromLocal8Bit(linha.c_str());
    }
    // The target's login is the source's where it names none of its own.
    if (destino.usuario.isEmpty()) destino.usuario = origem.usuario;
    if (!destino.comSenha) {
        destino.senha = origem.senha;
        destino.comSenha = origem.comSenha;
    }

    try {
        ib::Database db;
        abrir(db, bancos[0], origem);
        ib::Transaction t(&db);
        const EsquemaBanco fonte = LerEsquema(db, t);
        t.commit();
        db.close();
        OpcoesScript opcoes;
        opcoes.forma = isql ? FormaScript::Isql : FormaScript::Arroba;
        opcoes.criarBanco = criar;
        if (!diff) return escrever(TextoScript(fonte, fonte.comandos, opcoes)) ? 0 : 1;

        ib::Database outro;
        abrir(outro, bancos[1], destino);
        ib::Transaction t2(&outro);
        const EsquemaBanco alvo = LerEsquema(outro, t2);
        t2.commit();
        outro.close();
        OpcoesComparacao comparacao;
        comparacao.apagar = apagar;
        return escrever(ScriptComparacao(fonte, alvo, comparacao, opcoes.forma)) ? 0 : 1;
    } catch (const ib::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
