/*
 * Opens a caller's connection from plain strings, turning a refusal into an error box and a
 * boolean, and holds two string lists, shared by reference, that come into being on first use.
 */
#include "workspace/Global.h"

#include "ib/Database.h"
#include "ib/Error.h"
#include "platform/Dialogos.h"

bool ConectarBanco(ib::Database& conexao, const QString& banco, const QString& usuario,
                   const QString& senha) {
    if (conexao.connected()) return true;
    conexao.params.clear();
    conexao.params << QStringLiteral("user_name=") + usuario << QStringLiteral("password=") + senha;
    conexao.loginPrompt = false;
    if (!banco.isEmpty()) {
        conexao.databaseName = banco;
        try {
            conexao.open();
        } catch (const ib::Error& e) {
            platform::dialogos().erro(
                QStringLiteral("Erro ao conectar-se com o banco especificado.") +
                QLatin1Char('\r') + e.message());
        }
    } else {
        // Takes out the two lines just added, so user and password do not stay in the parameters.
        conexao.params.clear();
        conexao.close();
    }
    return conexao.connected();
}

QStringList& NomesTabelas() {
    static QStringList nomes;
    return nomes;
}

QStringList& ListaReservadas() {
    static QStringList palavras;
    return palavras;
}
