#include "workspace/Global.h"

#include <memory>

#include "ib/Database.h"
#include "ib/Error.h"
#include "platform/Dialogos.h"
#include "workspace/Trabalho.h"

bool ConectarBanco(ib::Database& conexao, const QString& banco, const QString& usuario,
                   const QString& senha) {
    if (conexao.connected()) return true;
    conexao.params.clear();
    conexao.params << QStringLiteral("user_name=") + usuario << QStringLiteral("password=") + senha;
    conexao.loginPrompt = false;
    if (!banco.isEmpty()) {
        conexao.databaseName = banco;
        try {
            // The attach owns what it uses: a server that does not answer
            // leaves it to end on its own thread, which then detaches it.
            auto anexo = std::make_shared<ib::Database>();
            anexo->databaseName = conexao.databaseName;
            anexo->params = conexao.params;
            anexo->sqlDialect = conexao.sqlDialect;
            if (conexao.beforeConnect) conexao.beforeConnect();
            ExecutarTrabalhoAbandonavel(
                [anexo] {
                    anexo->open();
                    // A cancel that came while the server answered the attach.
                    if (CancelamentoPedido()) throw TrabalhoCancelado();
                },
                CancelamentoDoBanco(*anexo));
            conexao.adopt(*anexo);
        } catch (const TrabalhoCancelado&) {
            // The user gave up on the attach: nothing to tell.
        } catch (const ib::Error& e) {
            platform::dialogos().erro(
                QStringLiteral("Erro ao conectar-se com o banco especificado.") +
                QLatin1Char('\r') + e.message());
        }
    } else {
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
