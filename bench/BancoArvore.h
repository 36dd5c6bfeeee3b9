#pragma once
// The large catalogue of the tree and script benchmarks: 5,000 tables (each
// with a primary key, a foreign key to the one before, a plain index and two
// triggers, one in ten inactive), 1,000 views, 3,000 procedures and 300
// generators by default.
#include <QString>
#include <optional>

#include "BenchSupport.h"

namespace bench {

struct Tamanho {
    int tabelas = 5000, views = 1000, procedures = 3000, generators = 300;
    // Two triggers and three indexes (primary key, foreign key, plain) per table.
};

// What both benchmarks take: --rows N scales the whole catalogue to N tables,
// --catalogue FILE keeps the database in FILE between runs. Empty when the
// arguments are wrong (the caller prints its usage).
struct Argumentos {
    Tamanho tamanho;
    QString guardado;
};
std::optional<Argumentos> lerArgumentos(const Options& opt);

// A new database at `caminho` (replacing the file) with that catalogue.
void gerarBanco(const QString& caminho, const Tamanho& t);

}  // namespace bench
