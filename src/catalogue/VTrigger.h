#pragma once
// "Trigger": the statement of a trigger that belongs to no table (a database or
// DDL trigger), read-only, as Firebird writes it; the table window shows the
// others with their table.
#include <QWidget>

class QPlainTextEdit;

class TFVTrigger : public QWidget {
    Q_OBJECT
public:
    explicit TFVTrigger(QWidget* parent = nullptr);

    // Set by the opener before the window shows.
    QString NomeTrigger;
    QPlainTextEdit* MTrigger;

    // Reads the statement again, so that a trigger switched on or off since shows so.
    void FormShow();

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
};
