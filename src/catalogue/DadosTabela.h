#pragma once
// The rows of a table data set shown in a grid, and the navigator under which
// the user moves, inserts, edits, posts, cancels and deletes them. The grid
// grows as the user scrolls, a chunk of rows at a time from the table's open
// cursor; every value is edited as text, which the server converts.
#include <QAbstractTableModel>
#include <QWidget>
#include <exception>

#include "ib/Table.h"

class QTableView;
class QToolButton;

class ModeloTabela : public QAbstractTableModel {
    Q_OBJECT
public:
    ModeloTabela(ib::Table* tabela, bool editavel, QObject* parent = nullptr);

    ib::Table* tabela() const { return tabela_; }
    // Runs `mudanca`, which opens, closes or reads the table again (ending its
    // transaction closes it too), inside a reset of the model, so that no view
    // meets rows that changed unannounced. Its errors go on to the caller once
    // the reset is over.
    template <class F>
    void recarregar(F&& mudanca) {
        beginResetModel();
        // The change may run on a worker while the window repaints: the cells
        // wait for the end of the reset.
        ocupado_ = true;
        try {
            mudanca();
        } catch (...) {
            ocupado_ = false;
            fimDoReset();
            emit dadosMudaram();
            throw;
        }
        ocupado_ = false;
        fimDoReset();
        emit dadosMudaram();
    }

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    bool setData(const QModelIndex& indice, const QVariant& valor,
                 int papel = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& pai) const override;
    void fetchMore(const QModelIndex& pai) override;

    // The navigator's commands; a refusal of the server is shown in the general
    // error box and leaves the row as it was. False when the command failed.
    bool irPara(int linha);
    bool irParaUltimo();  // reads the rest of the table
    // Shows a command's failure; a lost main connection goes through the main
    // window's lost-connection path.
    void mostrarFalha(std::exception_ptr falha) const;
    bool inserir();
    bool excluir();
    bool editar();
    bool gravar();
    bool cancelar();

signals:
    // The current row or its data changed.
    void dadosMudaram();

private:
    template <class F>
    bool tentar(F&& comando);
    // The cells (when `celulas`) and the row headers of every row may have changed.
    void avisarMudancas(bool celulas);
    // Announces the rows the table read since the model last looked (a move
    // past the rows shown reads on).
    void acompanhar();
    void fimDoReset();
    // The rows and columns the views were told of are still in the table.
    bool intacta() const;

    ib::Table* tabela_;
    bool editavel_;
    int linhas_ = 0;
    int colunas_ = 0;
    bool falhou_ = false;
    // A change is being announced: a view that asks for more rows meanwhile
    // waits for the next scroll.
    bool mudando_ = false;
    bool ocupado_ = false;
};

class NavegadorDados : public QWidget {
    Q_OBJECT
public:
    enum Botao {
        Primeiro,
        Anterior,
        Proximo,
        Ultimo,
        Inserir,
        Excluir,
        Editar,
        Gravar,
        Cancelar,
        Atualizar
    };
    NavegadorDados(ModeloTabela* modelo, QTableView* grade, QWidget* parent = nullptr);

    QToolButton* botao(Botao b) const { return botoes_[b]; }
    void clicar(Botao b);
    void atualizar();  // the buttons' states from the data set's state

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void irPara(int linha);

    ModeloTabela* modelo_;
    QTableView* grade_;
    QToolButton* botoes_[10];
};
