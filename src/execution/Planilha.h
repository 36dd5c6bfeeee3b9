#pragma once
// The spreadsheet export of a result, made call by call on the spreadsheet
// automation (platform/AutomacaoPlanilha.h) while it is constructed.
#include <QString>

class FonteDados;

// The letters of the column of field `i` (from 1): "A" to "Z", "AA" to "EZ",
// and on in the same pattern ("FA" ... "ZZ", then "AAA"), as the spreadsheet
// names its columns.
QString LetrasColuna(int i);

class TPlanilha {
public:
    // A query's result comes with its title; a table's with its name. A
    // failing call stops the export with its message; what was written so far
    // is kept in the workbook, which is opened all the same.
    TPlanilha(FonteDados& dados, const QString& titulo, long linhasPorPlanilha = 1048576);
    QString arquivo() const { return arquivo_; }

private:
    QString arquivo_;
};
