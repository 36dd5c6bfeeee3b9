#pragma once
// "Procedure": a stored procedure's parameter names and its stored source,
// read again each time the window becomes active.
#include <QWidget>

#include "ib/Query.h"

class QLineEdit;
class QPlainTextEdit;

class TFVProcedure : public QWidget {
    Q_OBJECT
public:
    explicit TFVProcedure(QWidget* parent = nullptr);

    QLineEdit* EDParametro;
    QLineEdit* EDRetorno;
    QPlainTextEdit* MProc;
    ib::Query Qry;

    void FormActivate();

protected:
    void showEvent(QShowEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    bool lendo_ = false;  // an activation while the worker reads waits for it
};
