/*
 * Builds the login dialog and gives password fields an asterisk as their mask. The dialog only
 * collects server, protocol, user and password; it checks none of them and contacts no server, and
 * its two buttons just close it as accepted or rejected. SenhaComAsteriscos is a free function
 * that works on any line edit, by wrapping a style of the same name in a proxy that changes a
 * single hint.
 */
#include "admin/frmLoginU.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QVBoxLayout>

namespace {

class EstiloDeSenha : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint dica, const QStyleOption* opcao, const QWidget* widget,
                  QStyleHintReturn* retorno) const override {
        // Qt expects the mask as a character code, here 42; every other hint goes on to the base
        // style.
        if (dica == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(dica, opcao, widget, retorno);
    }
};

}  // namespace

void SenhaComAsteriscos(QLineEdit* campo) {
    campo->setEchoMode(QLineEdit::Password);
    // The proxy owns its base style; the field owns the proxy.
    auto* estilo = new EstiloDeSenha(QStyleFactory::create(campo->style()->name()));
    // setStyle does not take ownership, so without this parent the proxy would outlive the field.
    // The base is freshly created because the proxy takes it over, and the style in use may be
    // shared by the whole application.
    estilo->setParent(campo);
    campo->setStyle(estilo);
}

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("informações para login"));
    auto* raiz = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    edtServer = new QLineEdit(QStringLiteral("localhost"), this);
    edtServer->setObjectName(QStringLiteral("edtServer"));
    cbxProtocol = new QComboBox(this);
    cbxProtocol->setObjectName(QStringLiteral("cbxProtocol"));
    cbxProtocol->addItems({QStringLiteral("Local"), QStringLiteral("NamedPipe"),
                           QStringLiteral("SPX"), QStringLiteral("TCP")});
    // Starts on "Local", with "localhost" already in the server field.
    cbxProtocol->setCurrentIndex(0);
    edtUserName = new QLineEdit(this);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    SenhaComAsteriscos(edtPassword);
    campos->addRow(QStringLiteral("Servidor"), edtServer);
    campos->addRow(QStringLiteral("Protocolo"), cbxProtocol);
    campos->addRow(QStringLiteral("Nome do Usuário"), edtUserName);
    campos->addRow(QStringLiteral("Senha"), edtPassword);
    raiz->addLayout(campos);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setDefault(true);
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    botoes->addWidget(btnOk);
    botoes->addWidget(btnCancelar);
    raiz->addLayout(botoes);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}
