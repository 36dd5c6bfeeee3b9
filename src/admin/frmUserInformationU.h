#pragma once
// One user of the server's security database, added or changed.
#include <QDialog>

#include "ib/Services.h"

class QAction;
class QLineEdit;
class QPushButton;

class TfrmUserInformation : public QDialog {
    Q_OBJECT
public:
    TfrmUserInformation(QWidget* owner, ib::SecurityService& servico);

    enum class Pedido { Adicionar, Modificar };

    QLineEdit* edtUser;
    QLineEdit* edtPassword;
    QLineEdit* edtConfirmPassword;
    QLineEdit* edtFirstName;
    QLineEdit* edtMiddleName;
    QLineEdit* edtLastName;
    QAction* Ok;
    QPushButton* btnOk;
    QPushButton* btnCancelar;

    // For a user name: that user, to be modified; for none: a new user.
    void Configurar(const QString& usuario);
    Pedido pedido() const { return pedido_; }

    void FormShow();
    void OkUpdate();
    // Makes the request; an error is shown and the dialog still closes with
    // OK, so the console's list shows what the server holds.
    void OkExecute();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    ib::SecurityService& servico_;
    Pedido pedido_ = Pedido::Adicionar;
};
