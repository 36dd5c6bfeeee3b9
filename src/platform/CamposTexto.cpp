/*
 * Adapts a line edit by attaching helper objects to it: a validator that rewrites the text and a
 * style that picks the password character. Both are children of the edit and are destroyed with
 * it.
 */
#include "platform/CamposTexto.h"

#include <QLineEdit>
#include <QProxyStyle>
#include <QValidator>

namespace platform {
namespace {

class ValidadorMaiusculas : public QValidator {
public:
    using QValidator::QValidator;
    // Changes the text in place and accepts it, so no input is refused.
    State validate(QString& texto, int&) const override {
        texto = texto.toUpper();
        return Acceptable;
    }
};

class EstiloSenha : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* retorno) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, retorno);
    }
};

}  // namespace

void MaiusculasAoDigitar(QLineEdit* edit) {
    edit->setValidator(new ValidadorMaiusculas(edit));
}

void SenhaComAsteriscos(QLineEdit* edit) {
    auto* estilo = new EstiloSenha();
    // setStyle does not take ownership; the parent does.
    estilo->setParent(edit);
    edit->setStyle(estilo);
    edit->setEchoMode(QLineEdit::Password);
}

}  // namespace platform
