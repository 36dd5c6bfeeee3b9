/*
 * Fills the shared list of reserved words from a table built into the program. One function does
 * it all, and code that reads ListaReservadas() before it has run does not find these words there.
 */
#include "editor/Reservadas.h"

#include <iterator>

#include "workspace/Global.h"

// Safe to repeat: the list is replaced and not added to, so a second call leaves the same words
// and also drops entries put in by others since. Readers must bear duplicates; EntradasDaLista,
// for one, keeps both copies of a word it is given twice.
void MontarReservadas() {
    // "SET" and "VARCHAR" stand twice and "RIGTH" is spelt so: the list is kept
    // as users have always had it.
    static const char* const palavras[] = {
        "SELECT",       "ALTER",        "UPDATE",
        "INSERT",       "DELETE",       "COMMIT",
        "ROLLBACK",     "WORK",         "FROM",
        "WHERE",        "AND",          "OR",
        "SET",          "TERM",         "ON",
        "ORDER",        "GROUP",        "BY",
        "AS",           "IN",           "JOIN",
        "ALL",          "NULL",         "LEFT",
        "RIGTH",        "IS",           "NOT",
        "INNER",        "HAVING",       "PLAN",
        "INDEX",        "NATURAL",      "SORT",
        "CREATE",       "INTEGER",      "VARCHAR",
        "NUMERIC",      "DATE",         "TIMESTAMP",
        "TIME",         "SET",          "COLLATE",
        "VIEW",         "PROCEDURE",    "FUNCTION",
        "EXTERNAL",     "TRIGGER",      "DISTINCT",
        "DATABASE",     "TABLE",        "DROP",
        "INTO",         "MERGE",        "ASC",
        "DESC",         "BETWEEN",      "EXISTS",
        "LIKE",         "AFTER",        "ACTIVE",
        "INACTIVE",     "BEFORE",       "POSITION",
        "NEW",          "OLD",          "CURRENT",
        "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
        "BEGIN",        "END",          "GENERATOR",
        "VALUES",       "CHECK",        "CONSTRAINTS",
        "FOR",          "UNIQUE",       "FOREIGN",
        "KEY",          "REFERENCES",   "DECLARE",
        "VARIABLE",     "VARCHAR",      "CONSTRAINT",
        "EXECUTE",      "ADD",          "OUTER",
        "UNION",        "ANY",          "EXPORTAR",
        "XML",          "TXT",          "GDB",
        "XLS",          "ELSE",         "THEN",
        "IF",           "COUNT",        "SUM",
        "AVG",          "MIN",          "MAX",
        "CAST",         "FIRST",        "PRIOR",
        "NEXT",         "LAST",         "CASE",
        "WHEN",         "NULLIF",
    };
    QStringList lista;
    // The size comes from the array, so a word added to the table needs no other change here.
    lista.reserve(std::size(palavras));
    for (const char* p : palavras) lista << QString::fromLatin1(p);
    // The list is built aside and moved in whole, so the shared one is never half filled.
    ListaReservadas() = std::move(lista);
}
