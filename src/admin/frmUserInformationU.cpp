/*
 * Lets the user add or change one account of the server's security database. Configurar chooses
 * the mode: it reads an existing user into the fields or clears them for a new one, and pedido_
 * carries that choice to OkExecute. Edits to the text fields lead to OkUpdate, which enables the
 * Ok action only when a name is given and both passwords agree, and the button follows the action.
 * Server calls run through NoServidor on a fresh service object that takes its login from
 * servico_.
 */
#include "admin/frmUserInformationU.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "admin/Administracao.h"
#include "admin/frmLoginU.h"
#include "ib/Error.h"
#include "platform/Aplicacao.h"

namespace {

// What the security database keeps of a name.
constexpr int kTamanhoMaximo = 31;

}  // namespace

// The service is held by reference, so it must outlive the dialog.
TfrmUserInformation::TfrmUserInformation(QWidget* owner, ib::SecurityService& servico)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint),
      servico_(servico) {
    setObjectName(QStringLiteral("frmUserInformation"));
    setWindowTitle(QStringLiteral("Informações do Usuário"));
    setFixedSize(410, 269);
    auto* raiz = new QVBoxLayout(this);
    // textChanged also fires for setText and clear, so filling the fields in Configurar runs
    // OkUpdate several times with half-filled values; its last call there settles the state.
    auto campo = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(kTamanhoMaximo);
        connect(e, &QLineEdit::textChanged, this, [this] { OkUpdate(); });
        return e;
    };
    auto* obrigatorias = new QGroupBox(QStringLiteral("Informações obrigatorias"), this);
    auto* f1 = new QFormLayout(obrigatorias);
    edtUser = campo("edtUser");
    edtPassword = campo("edtPassword");
    SenhaComAsteriscos(edtPassword);
    edtConfirmPassword = campo("edtConfirmPassword");
    SenhaComAsteriscos(edtConfirmPassword);
    f1->addRow(QStringLiteral("Nome do usuário"), edtUser);
    f1->addRow(QStringLiteral("senha"), edtPassword);
    f1->addRow(QStringLiteral("Confirme a senha"), edtConfirmPassword);
    raiz->addWidget(obrigatorias);
    auto* opcionais = new QGroupBox(QStringLiteral("Informações opcionais"), this);
    auto* f2 = new QFormLayout(opcionais);
    edtFirstName = campo("edtFirstName");
    edtMiddleName = campo("edtMiddleName");
    edtLastName = campo("edtLastName");
    f2->addRow(QStringLiteral("Primeiro nome"), edtFirstName);
    f2->addRow(QStringLiteral("Nome do meio"), edtMiddleName);
    f2->addRow(QStringLiteral("Último nome"), edtLastName);
    raiz->addWidget(opcionais);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    Ok = new QAction(QStringLiteral("&Ok"), this);
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    raiz->addLayout(botoes);
    // The button has no rule of its own: it copies the action's enabled state. This connection
    // must stand before the OkUpdate call below, which disables Ok because the name is still
    // empty; otherwise the button would start enabled.
    connect(Ok, &QAction::changed, this, [this] { btnOk->setEnabled(Ok->isEnabled()); });
    connect(btnOk, &QPushButton::clicked, Ok, &QAction::trigger);
    connect(Ok, &QAction::triggered, this, [this] {
        OkExecute();
        accept();
    });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    OkUpdate();
}

// A name that is not found throws before a field or pedido_ is touched, so the dialog keeps its
// former content and mode.
void TfrmUserInformation::Configurar(const QString& usuario) {
    if (!usuario.isEmpty()) {
        // Asked on the worker by a copy of the service that the work owns.
        servico_.confirmLogin();
        const auto s = std::make_shared<ib::SecurityService>();
        s->copyLoginFrom(servico_);
        s->userName = usuario;
        // Shared with the work like the service, so the worker writes into a list that lives as
        // long as either side holds it.
        const auto lidos = std::make_shared<QList<ib::UserRecord>>();
        NoServidor([s, lidos] {
            s->attach();
            *lidos = s->displayUser();
            s->detach();
        });
        const QList<ib::UserRecord>& r = *lidos;
        if (r.isEmpty())
            throw ib::Error(
                QStringLiteral("The user name specified was not found in the "
                               "security database"));
        edtUser->setText(r[0].userName);
        // modifyUser is sent with the name in this field, so an edited name would point the change
        // at another user.
        edtUser->setReadOnly(true);
        // The stored password is not shown. Two empty fields are equal, so Ok is enabled at once
        // and the names can be changed alone.
        edtPassword->clear();
        edtConfirmPassword->clear();
        edtFirstName->setText(r[0].firstName);
        edtMiddleName->setText(r[0].middleName);
        edtLastName->setText(r[0].lastName);
        pedido_ = Pedido::Modificar;
    } else {
        for (QLineEdit* e :
             {edtUser, edtPassword, edtConfirmPassword, edtFirstName, edtMiddleName, edtLastName})
            e->clear();
        edtUser->setReadOnly(false);
        pedido_ = Pedido::Adicionar;
    }
    OkUpdate();
}

void TfrmUserInformation::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

// A new user starts at the name; for an existing one the name is read-only, so typing starts at
// the password.
void TfrmUserInformation::FormShow() {
    (edtUser->text().isEmpty() ? edtUser : edtPassword)->setFocus();
}

void TfrmUserInformation::OkUpdate() {
    // Two empty passwords count as equal: with a name present, that is enough to enable Ok.
    Ok->setEnabled(edtPassword->text() == edtConfirmPassword->text() && !edtUser->text().isEmpty());
}

void TfrmUserInformation::OkExecute() {
    platform::protegido([this] {
        // OkExecute is public and can be called without going through the Ok action, so the
        // comparison is made again before a request is built.
        if (edtPassword->text() != edtConfirmPassword->text())
            throw ib::Error(QStringLiteral("Passwords do not match"));
        servico_.confirmLogin();
        const auto s = std::make_shared<ib::SecurityService>();
        s->copyLoginFrom(servico_);
        s->userName = edtUser->text();
        // An empty password on modify is left out by the service, so the
        // stored one stays: Firebird 3 would store one nobody can log in with.
        s->password = edtPassword->text();
        s->firstName = edtFirstName->text();
        s->middleName = edtMiddleName->text();
        s->lastName = edtLastName->text();
        // Copied to a local, so the work on the worker does not reach into the dialog.
        const bool modificar = pedido_ == Pedido::Modificar;
        NoServidor([s, modificar] {
            s->attach();
            if (modificar)
                s->modifyUser();
            else
                s->addUser();
            s->detach();
        });
    });
}
