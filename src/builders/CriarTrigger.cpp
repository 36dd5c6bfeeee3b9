/*
 * Collects a trigger's name, event, table and body and sends them as one CREATE TRIGGER statement.
 * Each showing refills the table combo from the shared list of table names, and Comando looks the
 * chosen text up in that same list to decide how to write it. SBCriarClick sends the result and
 * leaves the dialog open if it is refused.
 */
#include "builders/CriarTrigger.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

#include "builders/Comum.h"
#include "workspace/Global.h"

TFCriarTrigger::TFCriarTrigger(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FCriarTrigger"));
    setWindowTitle(QStringLiteral("Criar Trigger"));
    MolduraDialogo(this, 688, 447, false);
    CentrarNaTela(this);
    (new QLabel(QStringLiteral("Nome da Trigger"), this))->setGeometry(8, 8, 220, 16);
    EDTrigger = new QLineEdit(QStringLiteral("NOVA_TRIGGER"), this);
    EDTrigger->setObjectName(QStringLiteral("EDTrigger"));
    EDTrigger->setMaxLength(31);
    EDTrigger->setGeometry(8, 26, 220, 24);
    Maiusculas(EDTrigger);
    (new QLabel(QStringLiteral("Disparar"), this))->setGeometry(236, 8, 200, 16);
    CBDispara = new QComboBox(this);
    CBDispara->setObjectName(QStringLiteral("CBDispara"));
    // Editable, so that an event outside the six listed ones can be typed; Comando uses the
    // current text, not the index. NoInsert keeps typed text from becoming a new entry.
    CBDispara->setEditable(true);
    CBDispara->setInsertPolicy(QComboBox::NoInsert);
    CBDispara->addItems({QString(), QStringLiteral("BEFORE INSERT"), QStringLiteral("AFTER INSERT"),
                         QStringLiteral("BEFORE UPDATE"), QStringLiteral("AFTER UPDATE"),
                         QStringLiteral("BEFORE DELETE"), QStringLiteral("AFTER DELETE")});
    // Starts on the empty first entry, so the event has to be chosen rather than silently being
    // the first in the list.
    CBDispara->setCurrentIndex(0);
    CBDispara->setGeometry(236, 26, 200, 24);
    (new QLabel(QStringLiteral("Trabela"), this))->setGeometry(444, 8, 236, 16);
    CBTabela = new QComboBox(this);
    CBTabela->setObjectName(QStringLiteral("CBTabela"));
    CBTabela->setEditable(true);
    CBTabela->setInsertPolicy(QComboBox::NoInsert);
    CBTabela->setGeometry(444, 26, 236, 24);
    RSQL = EditorSQL(this, false);
    // The body supplies its own AS; Comando adds the header lines and nothing between them and
    // this text.
    RSQL->setPlainText(QStringLiteral("AS\nBEGIN\n\nEND"));
    RSQL->setGeometry(8, 58, 672, 345);
    SBCriar = new QPushButton(QStringLiteral("Executar"), this);
    SBCriar->setGeometry(516, 411, 80, 28);
    SBCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    SBCancelar->setGeometry(600, 411, 80, 28);
    SBCriar->setAutoDefault(false);
    SBCancelar->setAutoDefault(false);
    connect(SBCriar, &QPushButton::clicked, this, &TFCriarTrigger::SBCriarClick);
    connect(SBCancelar, &QPushButton::clicked, this, &TFCriarTrigger::SBCancelarClick);
}

// The table list is filled at show time and not in the constructor, so a dialog shown again offers
// the tables known at that moment.
void TFCriarTrigger::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    FormShow();
}

void TFCriarTrigger::FormShow() {
    CBTabela->clear();
    for (const QString& t : NomesTabelas()) CBTabela->addItem(t.trimmed());
    CBTabela->setEnabled(true);
    // Qt selects the first item when one is added to an empty combo. Going back to -1 keeps a
    // table nobody chose from ending up in the statement.
    CBTabela->setCurrentIndex(-1);
    CBTabela->clearEditText();
}

// Name T1, table CLIENTE and event BEFORE INSERT give "CREATE TRIGGER T1 FOR CLIENTE", "ACTIVE
// BEFORE INSERT POSITION 0 " and then the body, with the table written as NomeParaComando returns
// it. The state and position are fixed, so a trigger made here is active and at position 0.
QString TFCriarTrigger::Comando() const {
    // A table picked from the list is the catalogue's name, quoted; a typed one goes as typed.
    QString texto = QStringLiteral("CREATE TRIGGER ") + EDTrigger->text() +
                    QStringLiteral(" FOR ") +
                    NomeParaComando(CBTabela->currentText(), NomesTabelas()) + QLatin1Char('\r') +
                    QStringLiteral("ACTIVE ") + CBDispara->currentText() +
                    QStringLiteral(" POSITION 0 ") + QLatin1Char('\r');
    // Walks the editor line by line and restores the line breaks that block text leaves out.
    for (QTextBlock b = RSQL->document()->begin(); b.isValid(); b = b.next())
        texto += b.text() + QStringLiteral("\r\n");
    return texto;
}

void TFCriarTrigger::SBCriarClick() {
    // Refused: the reason is shown and the dialog keeps the typed body.
    if (!EnviarComandos({Comando()}, true)) {
        MostrarRecusa();
        return;
    }
    accept();
}

void TFCriarTrigger::SBCancelarClick() {
    reject();
}
