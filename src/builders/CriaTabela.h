#pragma once
// "Nova Tabela": a new table's columns, primary key and foreign keys, sent to
// the execution engine as one CREATE TABLE and one ALTER TABLE per key.
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
struct ChaveEstrangeira;

class TFCriaTabela : public QDialog {
    Q_OBJECT
public:
    explicit TFCriaTabela(QWidget* parent = nullptr);

    QLineEdit* EdTabela;
    QLineEdit* EdCampo;
    QComboBox* CBTipoCampo;
    QCheckBox *CBChave, *CBNulo;
    QPushButton *SBIncluir, *SBExcluir, *SpeedButton1;
    QTreeWidget* LVCampos;
    QPushButton *SBCriar, *SBCancelar;

    void FormActivate();
    void CBChaveClick();
    void SBIncluirClick();
    void SBExcluirClick();
    void SpeedButton1Click();
    void SBCriarClick();
    void SBCancelarClick();

    // The rows of a foreign key handed over by "Criar FK", with the next group number.
    void IncluirChaveEstrangeira(const ChaveEstrangeira& fk);
    // The statements "Executar" sends, in order, from the rows as they are.
    QStringList Comandos();

protected:
    bool event(QEvent* evento) override;
};
