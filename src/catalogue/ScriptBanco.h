#pragma once
// The definition script of a whole database, read from the catalogue with no
// window: run on an empty database it makes the same objects again. User
// collations, the character sets' default collations, external functions,
// BLOB filters, roles, domains, exceptions, generators with their values,
// tables (external ones with their file) with their defaults, nullability,
// character sets, collations and identity, keys (with their names and rules),
// package headers, procedures and functions declared empty first (so that they
// may call each other), computed columns given their expressions once every
// function and table exists, views and routine bodies each after what it reads,
// package bodies, checks, indexes, triggers as active or inactive as they are,
// grants and the descriptions. The catalogue is read in a few whole-database
// queries rather than table by table, so that a database of thousands of
// tables scripts fast.
#include <QString>
#include <functional>
#include <vector>

namespace ib {
class Database;
class Transaction;
}  // namespace ib

enum class FormaScript {
    Arroba,  // the engine's script mode: every statement ends with "@"
    Isql,    // what isql runs: ";" and SET TERM around the PSQL bodies
};

// One statement of the script, with the object it belongs to, so that two
// databases' scripts can be compared object by object.
struct ComandoEsquema {
    QString texto;
    bool psql = false;
    // "TABLE X", "VIEW V", "PROCEDURE P", "COLUMN X.C", "GRANT ..."; empty for
    // COMMIT WORK. The statements of one object share it, in order.
    QString objeto;
    // Only for a comparison, never written in the script: one column's own
    // definition ("COLUMN" objects), whose table is written whole.
    bool soComparacao = false;
    // Written as it is, with no terminator: a line of "--" comments.
    bool soTexto = false;
    // A column's parts, for a comparison: its table and name, its type as a
    // declaration writes it, its default, whether it refuses nulls, whether it
    // is computed, its domain when it is the user's.
    QString tabela, coluna, tipo, padrao, dominio;
    bool notNull = false, calculada = false;
    int posicao = 0;   // a column's, from 1
    QString desfazer;  // a grant's REVOKE
};

struct EsquemaBanco {
    int dialeto = 3;
    int tamanhoPagina = 0;
    QString charset;    // the database's default character set; empty for NONE
    QString collation;  // its default collation, when not the character set's own
    std::vector<ComandoEsquema> comandos;  // in script order, COMMIT WORK included
};

// Reads the whole definition of `banco` through `transacao` (started when it
// is not). `andamento`, when given, hears which part is being read
// ("Tabelas", "Procedures", ...). Errors of the server go on to the caller.
EsquemaBanco LerEsquema(ib::Database& banco, ib::Transaction& transacao,
                        const std::function<void(const QString&)>& andamento = {});

struct OpcoesScript {
    FormaScript forma = FormaScript::Arroba;
    // The isql form only: a CREATE DATABASE of this file with the source's page
    // size, character set and collation right after SET NAMES.
    QString criarBanco;
};

// The statements as a script in either form. The isql form starts with the
// dialect and SET NAMES UTF8 and puts every terminator on a line of its own.
QString TextoScript(const EsquemaBanco& esquema, const std::vector<ComandoEsquema>& comandos,
                    const OpcoesScript& opcoes);

// LerEsquema and TextoScript of what it read.
QString ScriptBanco(ib::Database& banco, ib::Transaction& transacao, const OpcoesScript& opcoes,
                    const std::function<void(const QString&)>& andamento = {});
QString ScriptBanco(ib::Database& banco, ib::Transaction& transacao,
                    FormaScript forma = FormaScript::Arroba,
                    const std::function<void(const QString&)>& andamento = {});

// A column's or parameter's type as a declaration writes it, from RDB$FIELDS'
// numbers (dialect 1's scaled DOUBLE PRECISION as NUMERIC).
QString TipoDeclarado(int tipo, int subtipo, int escala, int precisao, int comprimento,
                      int segmento);
