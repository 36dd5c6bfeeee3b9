// vandrel-script: the whole database's definition script on standard output,
// from the same unit as the "Script do banco" command, for people who keep
// their schema in version control or check it in a pipeline.
//
//   vandrel-script DATABASE [--user U] [--password P | --password -] [--isql]
//
// Without --user and --password the client library's own ISC_USER and
// ISC_PASSWORD serve. "--password -" reads the password from the first line
// of standard input, which keeps it out of the process list.
#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "catalogue/ScriptBanco.h"
#include "ib/Database.h"
#include "ib/Error.h"

namespace {

int uso() {
    std::fputs(
        "uso: vandrel-script BANCO [--user USUARIO] [--password SENHA | --password -] [--isql]\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString banco, usuario, senha;
    bool isql = false, comSenha = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if ((a == "--user" || a == "--password") && i + 1 < argc) {
            const QString valor = QString::fromLocal8Bit(argv[++i]);
            if (a == "--user") {
                usuario = valor;
            } else {
                senha = valor;
                comSenha = true;
                // Out of sight of whoever lists the processes from now on.
                std::memset(argv[i], 'x', std::strlen(argv[i]));
            }
        } else if (a == "--isql") {
            isql = true;
        } else if (a == "--help" || a == "-h") {
            uso();
            return 0;
        } else if (!a.empty() && a[0] != '-' && banco.isEmpty()) {
            banco = QString::fromLocal8Bit(argv[i]);
        } else {
            return uso();
        }
    }
    if (banco.isEmpty()) return uso();
    if (comSenha && senha == QLatin1String("-")) {
        std::string linha;
        std::getline(std::cin, linha);
        senha = QString::fromLocal8Bit(linha.c_str());
    }

    try {
        ib::Database db;
        db.databaseName = banco;
        if (!usuario.isEmpty()) db.params << QStringLiteral("user_name=") + usuario;
        if (comSenha) db.params << QStringLiteral("password=") + senha;
        db.open();
        ib::Transaction t(&db);
        const QString script = ScriptBanco(db, t, isql ? FormaScript::Isql : FormaScript::Arroba);
        t.commit();
        db.close();
        const QByteArray bytes = script.toUtf8();
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) !=
                size_t(bytes.size()) ||
            std::fflush(stdout) != 0) {
            std::fputs("vandrel-script: a saída não pôde ser escrita\n", stderr);
            return 1;
        }
        return 0;
    } catch (const ib::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
