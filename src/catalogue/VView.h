#pragma once
// "View": a view's definition as a CREATE VIEW script, its rows and the
// relations it reads.
#include <QWidget>

#include "ib/Query.h"
#include "ib/Table.h"

class ModeloTabela;
class QListWidget;
class QTabWidget;
class QTableView;
class QTextEdit;

class TFVView : public QWidget {
    Q_OBJECT
public:
    explicit TFVView(QWidget* parent = nullptr);

    ib::Table TIBView;  // its table name is the view, set by the opener
    ModeloTabela* DSTIBView;
    ib::Query QCamposView;

    QTabWidget* PageControl1;
    QTextEdit* RView;
    QTableView* DBGrid1;
    QListWidget* LKDependentes;

    bool construida() const { return construida_; }
    void FormActivate();
    void PageControl1Change();

protected:
    void showEvent(QShowEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    struct LeituraView {
        QString script;
        QStringList dependentes;
    };
    LeituraView lerView();

    bool construida_ = false;
    bool lendo_ = false;  // an activation while the worker reads waits for it
};
