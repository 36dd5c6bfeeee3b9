/*
 * Sends a view's name and SELECT as a single CREATE VIEW statement. The name field and the editor
 * are read at the moment of the click, with nothing kept in between. Success closes the dialog; a
 * refusal shows the engine's reason and leaves both fields as typed.
 */
#include "builders/CriarView.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "builders/Comum.h"
#include "platform/Dialogos.h"

TFCriarView::TFCriarView(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FCriarView"));
    setWindowTitle(QStringLiteral("Nova View"));
    MolduraDialogo(this, 688, 480, false);
    (new QLabel(QStringLiteral("Nome"), this))->setGeometry(8, 8, 240, 16);
    // The suggested name can be sent as it is; the field takes at most 30 characters.
    EDnome = new QLineEdit(QStringLiteral("NOVA_VIEW"), this);
    EDnome->setObjectName(QStringLiteral("EDnome"));
    EDnome->setMaxLength(30);
    EDnome->setGeometry(8, 26, 240, 24);
    Maiusculas(EDnome);
    RSQL = EditorSQL(this, true);
    RSQL->setGeometry(8, 58, 672, 378);
    SBCriar = new QPushButton(QStringLiteral("Executar"), this);
    SBCriar->setGeometry(516, 444, 80, 28);
    SBCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    SBCancelar->setGeometry(600, 444, 80, 28);
    // Without this Enter in the name field could press a button and send an unfinished view.
    SBCriar->setAutoDefault(false);
    SBCancelar->setAutoDefault(false);
    connect(SBCriar, &QPushButton::clicked, this, &TFCriarView::SBCriarClick);
    connect(SBCancelar, &QPushButton::clicked, this, &TFCriarView::SBCancelarClick);
}

// The editor holds what follows AS: NOVA_VIEW with the body "SELECT A FROM T" is sent as "CREATE
// VIEW NOVA_VIEW AS SELECT A FROM T".
void TFCriarView::SBCriarClick() {
    // One statement, whole: an "@" in a literal or a comment of the body is text.
    if (EnviarComandos({QStringLiteral("CREATE VIEW ") + EDnome->text() + QStringLiteral(" AS ") +
                        RSQL->toPlainText()},
                       true)) {
        accept();
        return;
    }
    // Refused: the engine's messages say why, and the typed text stays.
    MostrarRecusa();
}

void TFCriarView::SBCancelarClick() {
    reject();
}
