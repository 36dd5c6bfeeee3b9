#pragma once
// The console's login: server, protocol, user and password.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);

    QLineEdit* edtServer;
    QComboBox* cbxProtocol;
    QLineEdit* edtUserName;
    QLineEdit* edtPassword;
    QPushButton* btnOk;
    QPushButton* btnCancelar;
};

// Password fields show "*" for each character, whatever the style's own mark.
void SenhaComAsteriscos(QLineEdit* campo);
