#pragma once
// "Novo Campo": one column added to a table of a table window.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class TFNewCampos : public QDialog {
    Q_OBJECT
public:
    explicit TFNewCampos(const QString& tabela, QWidget* parent = nullptr);

    QString Tabela;
    QComboBox* CBTabela;
    QLineEdit* EDCampo;
    QComboBox* CBTipoCampo;
    QCheckBox* CBNulo;
    QPushButton *SBConfirma, *SBCancela;

    void FormShow();
    void SBConfirmaClick();
    void SBCancelaClick();

protected:
    void showEvent(QShowEvent* evento) override;
};
