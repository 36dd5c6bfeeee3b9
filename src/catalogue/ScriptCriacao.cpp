// The catalogue's side of ServicoScriptTabela.
#include "catalogue/ScriptCriacao.h"

#include <stdexcept>

#include "catalogue/Objetos.h"
#include "workspace/Servico.h"
#include "workspace/ServicoScriptTabela.h"

namespace {

class ScriptDoCatalogo final : public ServicoScriptTabela {
public:
    QString ScriptCreateTable(ib::Database& banco, ib::Transaction& transacao,
                              const QString& tabela, std::vector<Coluna>& colunas) override {
        // The column read below needs a running transaction; one already started by the caller is
        // used as it is.
        transacao.ensureStarted();
        TObjetos obj(&banco, &transacao);
        std::vector<ColunaTabela> lidas;
        obj.ColunasTabela(tabela, lidas);
        // No columns read is taken as no such table. The throw comes before colunas is cleared, so
        // on failure the caller keeps its old list.
        if (lidas.empty())
            throw std::runtime_error(QStringLiteral("A tabela %1 não foi encontrada.")
                                         .arg(tabela.trimmed())
                                         .toStdString());
        colunas.clear();
        // The computed flag comes from the type text alone, leading space included: " COMPUTED BY
        // (A + B)" gives true, "INTEGER" gives false.
        for (const ColunaTabela& c : lidas)
            colunas.push_back({c.nome, c.tipo.startsWith(QLatin1String(" COMPUTED BY"))});
        // The same text as TObjetos::ScriptCreateTable, without the terminator.
        QStringList linhas = FecharCreateTable(LinhasColunas(tabela, lidas), QStringLiteral(" )"));
        return linhas.join(QStringLiteral("\r\n"));
    }
};

}  // namespace

// Calls after the first return at once. The service object is static, so it outlives this function
// once installed.
void InstalarScriptCriacao() {
    static bool instalado = false;
    if (instalado) return;
    instalado = true;
    static ScriptDoCatalogo script;
    Servico<ServicoScriptTabela>::instalar(script);
}
