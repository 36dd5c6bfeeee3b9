#pragma once
// "Tabela": one table's rows (editable, in the window's own transaction), its
// structure, indexes, triggers with their sources, and a definition script
// that runs when pasted into the editor.
#include <QWidget>
#include <functional>

#include "ib/Database.h"
#include "ib/Query.h"
#include "ib/Table.h"

class ModeloTabela;
class NavegadorDados;
class QAction;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTextEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TObjetos;
struct FimDasTransacoes;
struct ScriptTabela;

class TFVTabela : public QWidget {
    Q_OBJECT
public:
    explicit TFVTabela(QWidget* parent = nullptr);
    ~TFVTabela() override;

    ib::Transaction IBTransacao;
    ib::Table IBTabela;
    ib::Query Qry;
    // A trigger to bring forward when the window shows; empty for none.
    QString TriggerEmFoco;

    NavegadorDados* DBNavigator1;
    QToolButton *SBCommit, *SBRolback, *SBCriar;
    QTabWidget* PageControl1;
    QTableView* GridDados;
    ModeloTabela* DSTabela;
    QMenu* PopupGrade;
    QAction* Criarplanilha1;
    QWidget* Panel2;
    QPlainTextEdit* DBMemo1;
    QPushButton* BitBtn1;
    QTableWidget* SGEstrutura;
    QTextEdit* RSQL;
    QTableWidget* SGridIndices;
    QTreeWidget* TVTriggers;
    QTextEdit* RETrigger;

    bool construida() const { return construida_; }
    // What the builders call after they changed the table: every tab anew.
    void Reconstruir();
    // Fills the tabs while they are not built, then brings TriggerEmFoco forward.
    void FormShow();
    void PageControl1Change();
    void AtualizarBotoes();
    void TVTriggersChange();
    void SBCommitClick();
    void SBRolbackClick();
    void SBCriarClick();
    void GridDadosCellClick(int coluna);
    void BitBtn1Click();
    void Criarplanilha1Click();

    // Rows posted in the window's transaction and not committed, or a row in edit.
    bool AlteracoesPendentes();

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void criarPaginas();
    void ligar();
    void construir();
    // The grids, the trigger tree and the script text from what was read.
    void mostrarScript(const ScriptTabela& script);
    // Runs `antes` (the end of the transaction, ...) and opens the table again.
    void reabrirTabela(const std::function<void()>& antes = {});

    // The connection closes: the window ends its transaction quietly and goes.
    void fecharComAConexao();
    void encerrarTransacao(FimDasTransacoes& fim);

    bool construida_ = false;
    bool fechandoComAConexao_ = false;
    bool carregandoMemo_ = false;
    int colunaMemo_ = -1;
};
