#pragma once
// The creation statement of one table, as the catalogue reads it, for the
// subsystems that rebuild a table elsewhere (the copy of a result into another
// database).
#include <QString>
#include <vector>

namespace ib {
class Database;
class Transaction;
}  // namespace ib

struct ServicoScriptTabela {
    static constexpr const char* kNome = "o script de criação de tabelas";
    virtual ~ServicoScriptTabela() = default;

    struct Coluna {
        QString nome;
        bool calculada = false;  // COMPUTED BY: the server fills it
    };
    // CREATE TABLE with the table's own columns, types and nullability (no
    // keys, indexes or triggers), read on the given connection; the columns in
    // `colunas`. Throws when the catalogue cannot tell.
    virtual QString ScriptCreateTable(ib::Database& banco, ib::Transaction& transacao,
                                      const QString& tabela, std::vector<Coluna>& colunas) = 0;
};
