#pragma once
// "Criar Trigger": a trigger's name, table, event and body.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFCriarTrigger : public QDialog {
    Q_OBJECT
public:
    explicit TFCriarTrigger(QWidget* parent = nullptr);

    QLineEdit* EDTrigger;
    QComboBox* CBDispara;
    QComboBox* CBTabela;
    QPlainTextEdit* RSQL;
    QPushButton *SBCriar, *SBCancelar;

    // The one text "Executar" sends.
    QString Comando() const;

    void FormShow();
    void SBCriarClick();
    void SBCancelarClick();

protected:
    void showEvent(QShowEvent* evento) override;
};
