#pragma once
// The exports of a result: the three a text run from the editor asks for with
// its last twelve characters ("EXPORTAR XLS", "EXPORTAR TXT", "EXPORTAR GDB"),
// working on QSQL and TextoExecutado, and the table window's spreadsheet.
namespace ib {
class Table;
}

struct ServicoExportacao {
    static constexpr const char* kNome = "a exportação de resultados";
    virtual ~ServicoExportacao() = default;

    virtual void Criarplanilha1Click() = 0;
    virtual void Criartxt1Click() = 0;
    virtual void Criarbanco1Click() = 0;
    virtual void PlanilhaDaTabela(ib::Table& tabela) = 0;
};
