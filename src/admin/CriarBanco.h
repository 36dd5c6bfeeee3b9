#pragma once
// "Novo Banco de dados": creates an empty database file and then connects the
// main window to it or registers it in the "Bancos" menu.
#include <QDialog>

#include "ib/Database.h"
#include "platform/Dialogos.h"
#include "workspace/Global.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

// The CREATE DATABASE text: user and password between double quotes, the page
// size bare, each clause on a line of its own ended by CR LF.
QString ComandoCriarBanco(const QString& banco, const QString& usuario, const QString& senha,
                          const QString& pagina);

class TFCriarBanco : public QDialog {
    Q_OBJECT
public:
    explicit TFCriarBanco(QWidget* parent = nullptr);

    QLineEdit* EDBanco;
    QToolButton* SBArquivo;
    QLineEdit* EDUsuario;
    QLineEdit* EDSenha;
    QComboBox* CBPagina;
    QCheckBox* CBRegistrar;
    QToolButton* SBC;
    QToolButton* SpeedButton1;
    platform::OpcoesArquivo SDSalvarB;
    ib::Database IBDatabase1;
    TBanco Banco;

    void SBArquivoClick();
    void SBCClick();
    void SpeedButton1Click();
};
