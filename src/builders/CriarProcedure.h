/*
 * Declares a dialog whose Comando only reads the fields and returns the statement's text, while
 * SBCriarClick sends it and event calls FormActivate on window activation.
 */
#pragma once
// "Nova Procedure": a stored procedure's name, parameters, returns and body.
#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFCriarProcedure : public QDialog {
    Q_OBJECT
public:
    explicit TFCriarProcedure(QWidget* parent = nullptr);

    QLineEdit *EDNome, *EDParametro, *EDRetorno;
    QPlainTextEdit* RSQL;
    QPushButton *SBCriar, *SBCancelar;

    QString Comando() const;

    void FormActivate();
    void SBCriarClick();
    void SBCancelarClick();

protected:
    bool event(QEvent* evento) override;
};
