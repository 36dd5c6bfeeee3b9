#pragma once
// The statements that make one database's definition (the target's) equal to
// another's (the source's), from the two catalogues as LerEsquema reads them:
// new objects created, changed ones altered where Firebird can (columns'
// types, defaults and nullability, views, routines, packages, triggers,
// exceptions, sequences' increments, comments, grants), dropped and made
// again where it cannot (constraints, indexes), in the source's script order,
// which is a dependency order; what the source no longer has goes first, in
// the target's order reversed. Definitions only: no rows are compared. A
// table, column or sequence the source no longer has is written commented
// out, with a warning, unless `apagar`; a type change that may not fit every
// stored value, or a NOT NULL that a stored null would refuse, is marked.
// A column Firebird cannot retype in place is copied into a new one: every
// stored value is tried against the new type at the script's start, and what
// reads the old column (indexes, keys and the keys that reference them,
// checks, views and what reads them, the table's triggers) is dropped before
// the copy and made again from the source's definition after it; a routine
// that reads it is emptied meanwhile rather than dropped.
#include <QString>
#include <vector>

#include "catalogue/ScriptBanco.h"

struct OpcoesComparacao {
    bool apagar = false;  // drop the tables, columns and sequences the source does not have
};

// The statements in order, COMMIT WORK between the stages; none when the two
// definitions are the same.
std::vector<ComandoEsquema> ComandosComparacao(const EsquemaBanco& origem,
                                               const EsquemaBanco& destino,
                                               const OpcoesComparacao& opcoes);

// The same as a script in either form; empty when the two are the same.
QString ScriptComparacao(const EsquemaBanco& origem, const EsquemaBanco& destino,
                         const OpcoesComparacao& opcoes, FormaScript forma);
