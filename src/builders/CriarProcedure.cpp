/*
 * Collects a name, optional input and output parameters and a body, and sends them as one CREATE
 * PROCEDURE statement. Comando joins the fields into the text, and SBCriarClick sends it and
 * closes the dialog only if it was accepted. The body editor starts with an empty AS BEGIN END
 * block and is restyled whenever the window becomes active.
 */
#include "builders/CriarProcedure.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

#include "builders/Comum.h"
#include "workspace/Servico.h"
#include "workspace/ServicoEditor.h"

// The two parameter fields take free text that Comando puts between parentheses, so the user types
// the declarations without them.
TFCriarProcedure::TFCriarProcedure(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FCriarProcedure"));
    setWindowTitle(QStringLiteral("Nova Procedure"));
    MolduraDialogo(this, 686, 426, false);
    (new QLabel(QStringLiteral("Nome Procedure"), this))->setGeometry(8, 8, 200, 16);
    EDNome = new QLineEdit(this);
    EDNome->setObjectName(QStringLiteral("EDNome"));
    EDNome->setGeometry(8, 26, 200, 24);
    (new QLabel(QStringLiteral("Parametros (separe com virgura os parametros)"), this))
        ->setGeometry(216, 8, 462, 16);
    EDParametro = new QLineEdit(this);
    EDParametro->setObjectName(QStringLiteral("EDParametro"));
    EDParametro->setGeometry(216, 26, 462, 24);
    (new QLabel(QStringLiteral("Retornos (separe com virgura os parametros)"), this))
        ->setGeometry(216, 54, 462, 16);
    EDRetorno = new QLineEdit(this);
    EDRetorno->setObjectName(QStringLiteral("EDRetorno"));
    EDRetorno->setGeometry(216, 72, 462, 24);
    for (QLineEdit* e : {EDNome, EDParametro, EDRetorno}) Maiusculas(e);
    RSQL = EditorSQL(this, false);
    // The AS belongs to the editable text: Comando adds no AS of its own, and a body without it
    // gives an incomplete statement.
    RSQL->setPlainText(QStringLiteral("AS\nBEGIN\n\nEND"));
    RSQL->setGeometry(8, 104, 670, 278);
    SBCriar = new QPushButton(QStringLiteral("Executar"), this);
    SBCriar->setGeometry(514, 390, 80, 28);
    SBCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    SBCancelar->setGeometry(598, 390, 80, 28);
    // Keeps Enter in one of the line edits from pressing a button, which Qt's default for dialog
    // buttons would allow.
    SBCriar->setAutoDefault(false);
    SBCancelar->setAutoDefault(false);
    connect(SBCriar, &QPushButton::clicked, this, &TFCriarProcedure::SBCriarClick);
    connect(SBCancelar, &QPushButton::clicked, this, &TFCriarProcedure::SBCancelarClick);
}

// Restyling on activation rather than once in the constructor lets the editor pick up a font or
// background changed while another window was in front.
bool TFCriarProcedure::event(QEvent* evento) {
    const bool r = QDialog::event(evento);
    if (evento->type() == QEvent::WindowActivate) FormActivate();
    return r;
}

void TFCriarProcedure::FormActivate() {
    // This editor wears the main editor's background and font.
    Servico<ServicoEditor>::obter().VestirComoEditor(*RSQL, false);
}

// Builds the statement from the fields as they stand and changes nothing. With name P, parameters
// "A INTEGER" and no returns the text is "CREATE PROCEDURE P", then " (A INTEGER) ", then the body
// lines AS, BEGIN, an empty one and END.
QString TFCriarProcedure::Comando() const {
    QString texto = QStringLiteral("CREATE PROCEDURE ") + EDNome->text() + QLatin1Char('\r');
    // A blank or all-space field leaves its whole clause out, since empty parentheses would not be
    // a valid parameter list. The same holds for RETURNS below.
    if (!EDParametro->text().trimmed().isEmpty())
        texto +=
            QStringLiteral(" (") + EDParametro->text() + QStringLiteral(") ") + QLatin1Char('\r');
    if (!EDRetorno->text().trimmed().isEmpty())
        texto += QStringLiteral(" RETURNS (") + EDRetorno->text() + QStringLiteral(")") +
                 QLatin1Char('\r');
    // One text block is one line of the editor; block text carries no line break, so it is put
    // back here.
    for (QTextBlock b = RSQL->document()->begin(); b.isValid(); b = b.next())
        texto += b.text() + QStringLiteral("\r\n");
    return texto;
}

void TFCriarProcedure::SBCriarClick() {
    // Refused: the reason is shown (the message list is behind this dialog), and
    // the typed text stays.
    if (EnviarComandos({Comando()}, true)) {
        accept();
        return;
    }
    MostrarRecusa();
}

void TFCriarProcedure::SBCancelarClick() {
    reject();
}
