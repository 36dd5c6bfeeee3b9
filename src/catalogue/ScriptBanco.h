#pragma once
// The definition script of a whole database, read from the catalogue with no
// window: run on an empty database it makes the same objects again. Domains,
// exceptions, generators with their values, tables with their defaults,
// nullability, character sets, collations and identity, keys (with their
// names and rules), checks, indexes, procedures (declared empty first, then
// altered with their bodies, so that they may call each other), views in
// dependency order, triggers as active or inactive as they are, and the
// descriptions. The catalogue is read in a few whole-database queries rather
// than table by table, so that a database of thousands of tables scripts fast.
#include <QString>
#include <functional>

namespace ib {
class Database;
class Transaction;
}  // namespace ib

enum class FormaScript {
    Arroba,  // the engine's script mode: every statement ends with "@"
    Isql,    // what isql runs: ";" and SET TERM around the PSQL bodies
};

// Reads the catalogue on `banco` through `transacao` (started when it is not)
// and writes the script. `andamento`, when given, hears which part is being
// read ("Tabelas", "Procedures", ...). Errors of the server go on to the caller.
QString ScriptBanco(ib::Database& banco, ib::Transaction& transacao,
                    FormaScript forma = FormaScript::Arroba,
                    const std::function<void(const QString&)>& andamento = {});
