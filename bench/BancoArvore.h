#pragma once
// The large catalogue of the tree and script benchmarks: 5,000 tables (each
// with a primary key, a foreign key to the one before, a plain index and two
// triggers, one in ten inactive), 1,000 views, 3,000 procedures and 300
// generators by default.
#include <QString>

namespace bench {

struct Tamanho {
    int tabelas = 5000, views = 1000, procedures = 3000, generators = 300;
    // Two triggers and three indexes (primary key, foreign key, plain) per table.
};

// A new database at `caminho` (replacing the file) with that catalogue.
void gerarBanco(const QString& caminho, const Tamanho& t);

}  // namespace bench
