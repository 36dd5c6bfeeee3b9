#pragma once
// Reads back a written .xlsx with unzip and Qt's XML reader: the sheets in
// order, each cell's type, value, font colour and number format.
#include <QString>
#include <map>
#include <vector>

namespace testsupport {

struct CelulaXlsx {
    QString tipo;     // the "t" attribute: "inlineStr", "s", "b", or "" for a number
    QString valor;    // the text, or the number as written
    QString cor;      // font colour as ARGB ("FFFF0000"), "" for the default
    QString formato;  // number format code, "" for General
};

struct PlanilhaXlsx {
    QString nome;
    std::map<QString, CelulaXlsx> celulas;  // by name ("A1")
    QString selecao;                        // the active cell, "" when none is set
    int linhas = 0;                         // <row> elements
};

struct LivroXlsx {
    std::vector<PlanilhaXlsx> planilhas;
    int ativa = 0;  // index of the active sheet
    QString erro;   // what went wrong reading it; empty when it was read
};

LivroXlsx lerXlsx(const QString& caminho);

}  // namespace testsupport
