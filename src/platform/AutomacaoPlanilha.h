// The spreadsheet application as the exports drive it: a visible application,
// a new workbook with the sheet "Plan1", values and font colours by cell name
// ("A1", "BC12") and the selected cell. There is no such application to drive
// here, so the workbook is written as an .xlsx file (numbers stay numbers,
// dates stay dates) and, once the export ends, opened with the desktop's
// spreadsheet program. Rows are written as they come, in constant memory: a
// row is complete once a later row is written. Beyond the 1,048,576 rows of a
// sheet the rows go on in a new sheet ("Plan2", ...), row 1 of it being the
// row after the last of the one before.
#pragma once

#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace platform {

class AutomacaoPlanilha {
public:
    // The rows of one sheet.
    static constexpr long kLinhasPorPlanilha = 1048576;

    // Starts the "application"; the workbooks go to `pasta` (made when
    // missing), the program's folder's "Planilhas" when empty. A smaller
    // sheet lets the tests reach the next sheet in a few rows.
    explicit AutomacaoPlanilha(const QString& pasta = QString(),
                               long linhasPorPlanilha = kLinhasPorPlanilha);
    // An unfinished workbook is finished (written, and opened when visible).
    ~AutomacaoPlanilha();
    AutomacaoPlanilha(const AutomacaoPlanilha&) = delete;
    AutomacaoPlanilha& operator=(const AutomacaoPlanilha&) = delete;

    void definirVisivel(bool visivel) { visivel_ = visivel; }
    bool visivel() const { return visivel_; }

    // Workbooks.Add: a new workbook "PastaN" with the sheet "Plan1", in a file
    // of a name no earlier export used, so that a workbook still open in the
    // spreadsheet program is never written over.
    void adicionarPasta();
    QString nomePastaAtiva() const;          // ActiveWorkBook.Name
    void ativarJanela(const QString& nome);  // Windows(nome).Activate
    // WorkSheets(planilha).Activate of Workbooks(pasta); throws when there is
    // no such workbook or sheet.
    void ativarPlanilha(int pasta, const QString& planilha);

    // Range(celula).Value := valor. Null and empty texts leave the cell empty;
    // integers, floating point and booleans are typed as such, QDate,
    // QDateTime and QTime as dates and times; everything else is text.
    void definirValor(const QString& celula, const QVariant& valor);
    // Range(celula).Font.Color := cor, a colour number of the spreadsheet
    // application (0xBBGGRR: 255 is red, 16711680 blue).
    void definirCorFonte(const QString& celula, int cor);
    // Range(celula).Select: the workbook opens on the last cell selected.
    void selecionar(const QString& celula);

    // Writes the workbook and, when the application is visible, opens it with
    // the desktop's spreadsheet program. Throws when the file cannot be written.
    void concluir();
    bool concluida() const { return !livro_; }

    QString arquivo() const { return arquivo_; }
    // The sheets written so far ("Plan1", "Plan2", ...).
    int planilhas() const { return static_cast<int>(folhas_.size()); }
    long linhasPorPlanilha() const { return linhasPorPlanilha_; }

    // "AB12" as a zero-based column and a one-based row; throws for a name
    // that is no cell.
    static void lerCelula(const QString& celula, int& coluna, long& linha);

private:
    struct Celula {
        int coluna = 0;
        QVariant valor;
        int cor = -1;  // -1: the default colour
    };
    enum class Numero { Nenhum, Data, DataHora, Hora };

    void exigirPasta() const;
    Celula& celulaPendente(const QString& celula);
    void escreverPendentes();
    lxw_worksheet* folha(int indice);
    lxw_format* formato(int cor, Numero numero);
    void fechar();

    QString pasta_;
    long linhasPorPlanilha_;
    bool visivel_ = false;
    lxw_workbook* livro_ = nullptr;
    QString nome_;
    QString arquivo_;
    std::vector<lxw_worksheet*> folhas_;
    std::map<std::pair<int, int>, lxw_format*> formatos_;
    // The row being filled (one-based, across sheets) and its cells: a colour
    // may come after the value, and a row goes to the file only once.
    long linhaPendente_ = 0;
    std::vector<Celula> pendentes_;
    long ultimaEscrita_ = 0;
    long selecaoLinha_ = 0;
    int selecaoColuna_ = 0;
};

}  // namespace platform
