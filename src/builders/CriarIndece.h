#pragma once
// "Criar indice": an index on the table of a table window.
#include <QDialog>

#include "ib/Query.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class TFCriarIndece : public QDialog {
    Q_OBJECT
public:
    explicit TFCriarIndece(const QString& tabela, QWidget* parent = nullptr);

    QString Tabela;
    QLineEdit* EDNome;
    QComboBox* CBCampo;
    QListWidget* LKCampos;
    QPushButton *SBIncluir, *SBExcluir, *SBCriar, *SBCancelar;
    ib::Query Qry;

    // True once "Executar" sent the statement.
    bool enviado() const { return enviado_; }

    void FormActivate();
    void SBIncluirClick();
    void SBExcluirClick();
    void SBCriarClick();
    void SBCancelarClick();

protected:
    bool event(QEvent* evento) override;

private:
    bool enviado_ = false;
};
