#pragma once
// The result grid's model: the rows of the user's query as they are fetched.
// A Firebird cursor only goes forward, so the grid grows by pulling the next
// thousand rows from the open cursor as the user scrolls; cells become text
// only when the view asks for them.
#include <QAbstractTableModel>

#include "ib/Query.h"

class QTableView;

class ModeloResultado : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloResultado(ib::Query& consulta, QObject* parent = nullptr);

    // Shows what the query holds now: its columns and the rows fetched so far,
    // or nothing when it is closed. Called after every run and whenever the
    // query's result may have gone (commit, rollback, disconnect).
    void recarregar();
    // Shows nothing, without asking the query anything: before the worker
    // takes the query's rows away (a disconnect).
    void soltar();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    ib::Query& consulta() const { return consulta_; }

    // Reads the rest of the result on the worker, behind the wait window: a
    // "Cancelar" keeps the rows read so far (the cursor stays open for more).
    // Returns the index of the last row held, -1 for none.
    int lerAteOFim();

signals:
    // Fetching on failed (a lost connection, a row the server refused to give);
    // the grid stops growing and the window reports the message.
    void falhaAoBuscar(const QString& mensagem, bool conexaoPerdida);

private:
    // The rows and columns the view was told of are still in the query.
    bool consultaIntacta() const;

    ib::Query& consulta_;
    int linhas_ = 0;
    int colunas_ = 0;
    bool falhou_ = false;
    // The worker is adding rows: the view's questions wait for it.
    bool ocupado_ = false;
    // A change is being announced: whoever reacts to it by asking for more rows
    // waits for the next scroll, instead of fetching everything in a cascade.
    bool mudando_ = false;
};

// Ctrl+End in `grade` goes to the last row of the whole result (read on to it
// with lerAteOFim), in the current column.
void LigarUltimaLinha(QTableView* grade, ModeloResultado* modelo);
