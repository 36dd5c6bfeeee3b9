#pragma once
// The definition script of one table, read from the catalogue, with no window:
// CREATE TABLE, primary key, unique keys, foreign keys, CHECK constraints,
// indexes and triggers. Every
// statement ends with "@", the terminator of the engine's script mode, so that
// the text runs when pasted into the editor. The table window shows it; the
// copy into another database and a script of a whole database read it too,
// section by section or statement by statement.
#include <QString>
#include <QStringList>
#include <vector>

#include "catalogue/Objetos.h"

// One index of the table and what it backs.
struct IndiceTabela {
    QString nome;
    QStringList campos;        // its segments, in order
    bool unico = false;        // RDB$UNIQUE_FLAG is 1
    bool descendente = false;  // RDB$INDEX_TYPE is 1
    bool sistema = false;      // made by the server (RDB$SYSTEM_FLAG)
    bool inativo = false;      // RDB$INDEX_INACTIVE is 1
    QString constraint;        // the constraint it backs; empty for none
    QString tipoConstraint;    // "PRIMARY KEY", "FOREIGN KEY", "UNIQUE" or empty
    QString referenciado;      // a foreign key's: the index of the referenced key
    QString expressao;         // an expression index's: its expression
};

struct TriggerTabela {
    QString nome;
    QString evento;  // EventosTrigger's words: "BEFORE INSERT", ...
    bool ativa = true;
    QString posicao;  // RDB$TRIGGER_SEQUENCE as text
    QString fonte;    // as stored (it may span lines); empty when there is none
};

struct SecaoScript {
    enum Tipo {
        CriarTabela,
        ChavePrimaria,
        ChavesUnicas,
        ChavesEstrangeiras,
        Indices,
        Triggers,
        Checks,  // after the foreign keys, only when the table has some
    };
    Tipo tipo = CriarTabela;
    // The marker lines around the section ("/** INDICES - INICIO **/", ...);
    // the CREATE TABLE has none.
    QString inicio, fim;
    // Each statement's lines, its "@" included.
    std::vector<QStringList> comandos;
    // False while the section is being read; a failure leaves it so.
    bool completa = false;
};

struct ScriptTabela {
    QString tabela;  // trimmed
    // "ON COMMIT PRESERVE ROWS" or "ON COMMIT DELETE ROWS" for a global
    // temporary table, empty for any other.
    QString temporaria;
    std::vector<ColunaTabela> colunas;
    bool indicesListados = false;         // the catalogue answered the list of indexes
    std::vector<IndiceTabela> indices;    // by name
    std::vector<TriggerTabela> triggers;  // by name; the server's CHECK triggers are left out
    // In script order. The unique key and trigger sections are there only when
    // the table has such keys or triggers.
    std::vector<SecaoScript> secoes;
    bool completo = false;

    const SecaoScript* secao(SecaoScript::Tipo tipo) const;
    // The whole text as the table window shows it, one entry per line (a
    // trigger's source is one entry, line breaks and all), markers and blank
    // lines included; of an unfinished script, what was read.
    QStringList linhas() const;
};

// Reads the script of `tabela` through `obj`'s connection and transaction into
// `script`, list operations through `consulta`, as it goes: when a catalogue
// query fails the error goes on to the caller and `script` keeps what was read.
void LerScriptTabela(TObjetos& obj, ib::Query& consulta, const QString& tabela,
                     ScriptTabela& script);
ScriptTabela LerScriptTabela(TObjetos& obj, const QString& tabela);
