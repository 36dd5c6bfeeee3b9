/*
 * Serves two jobs with one window: creating a generator with a first value, or giving an existing
 * one a new value. The mode, set at construction, decides where the name comes from, whether it
 * can be edited and which statements are sent. Closing the window also takes its entry out of
 * "Janelas", which is looked up by object name, so that name must stay unique and unchanged while
 * the window is open.
 */
#include "builders/CriarGenerator.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "builders/Comum.h"
#include "ib/Identifier.h"
#include "platform/Dialogos.h"
#include "workspace/ServicoConexao.h"

namespace {

// With "FCriarGenerator" in use the next window gets "FCriarGenerator_1", then "_2". Widgets of
// the whole application are checked, hidden ones too, and a suffix becomes free when its window is
// destroyed.
QString nomeUnico(const QString& base) {
    const auto emUso = [](const QString& nome) {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == nome) return true;
        return false;
    };
    QString nome = base;
    for (int i = 1; emUso(nome); ++i) nome = base + QLatin1Char('_') + QString::number(i);
    return nome;
}

}  // namespace

TFCriarGenerator::TFCriarGenerator(Modo m, QWidget* parent)
    : QDialog(parent),
      modo(m),
      QGenerator(&Servico<ServicoConexao>::obter().Banco(),
                 &Servico<ServicoConexao>::obter().Transacao()) {
    // Each window has a name of its own: its "Janelas" entry is found by it.
    setObjectName(nomeUnico(QStringLiteral("FCriarGenerator")));
    setWindowTitle(QStringLiteral("Novo Generator"));
    MolduraDialogo(this, 289, 81, false);

    (new QLabel(QStringLiteral("Nome"), this))->setGeometry(8, 6, 190, 16);
    EDnome = new QLineEdit(this);
    EDnome->setObjectName(QStringLiteral("EDnome"));
    EDnome->setMaxLength(30);
    EDnome->setGeometry(8, 24, 190, 24);
    Maiusculas(EDnome);
    (new QLabel(QStringLiteral("Valor"), this))->setGeometry(206, 6, 75, 16);
    EDNumero = new QLineEdit(this);
    EDNumero->setObjectName(QStringLiteral("EDNumero"));
    EDNumero->setGeometry(206, 24, 75, 24);
    SBCriar = new QPushButton(QStringLiteral("Executar"), this);
    SBCriar->setGeometry(117, 52, 80, 26);
    SBCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    SBCancelar->setGeometry(201, 52, 80, 26);
    SBCriar->setAutoDefault(false);
    SBCancelar->setAutoDefault(false);
    connect(SBCriar, &QPushButton::clicked, this, &TFCriarGenerator::SBCriarClick);
    connect(SBCancelar, &QPushButton::clicked, this, &TFCriarGenerator::SBCancelarClick);
}

bool TFCriarGenerator::event(QEvent* evento) {
    const bool r = QDialog::event(evento);
    if (evento->type() == QEvent::WindowActivate) FormActivate();
    return r;
}

QString TFCriarGenerator::Nome() const {
    if (modo == Modo::Novo) return EDnome->text();
    const QString titulo = windowTitle();
    // Only the first "-" divides, so "Generator - A-B" gives "A-B". A caption without one gives an
    // empty name.
    const qsizetype traco = titulo.indexOf(QLatin1Char('-'));
    return traco < 0 ? QString() : titulo.mid(traco + 1).trimmed();
}

void TFCriarGenerator::FormActivate() {
    if (modo == Modo::Novo) {
        // Once per opening: coming back from the error box keeps what was typed.
        if (iniciado_) return;
        iniciado_ = true;
        EDnome->setEnabled(true);
        EDnome->setText(QStringLiteral("NOVO_GENERATOR"));
        EDNumero->setText(QStringLiteral("0"));
        return;
    }
    const QString nome = Nome();
    EDnome->setText(nome);
    EDnome->setEnabled(false);
    QGenerator.close();
    // GEN_ID with a step of 0 returns the current value without advancing it, and RDB$DATABASE
    // serves as a table of one row.
    QGenerator.setSql(QStringLiteral("SELECT GEN_ID(") + ib::quoteIdentifier(nome) +
                      QStringLiteral(",0) FROM RDB$DATABASE "));
    QGenerator.open();
    EDNumero->setText(QGenerator.asString(0));
    QGenerator.close();
}

void TFCriarGenerator::SBCriarClick() {
    bool inteiro = false;
    // Empty text, "12a" or a number beyond 32 bits such as 3000000000 fails here, before a
    // statement is built; negative numbers pass.
    const int valor = EDNumero->text().toInt(&inteiro);
    if (!inteiro) {
        platform::dialogos().erro(QStringLiteral("O valor digitado incorreto!"));
        EDNumero->setFocus();
        return;
    }
    // The name typed for a new generator goes as typed; an existing one's comes
    // from the catalogue. The value goes as the number it was read as.
    const QString nome = modo == Modo::Novo ? Nome() : ib::quoteIdentifier(Nome());
    QStringList comandos;
    // The generator must exist before its value can be set. For a new G with 5 the list is "CREATE
    // GENERATOR G", "SET GENERATOR G TO 5", "COMMIT"; an existing one skips the first.
    if (modo == Modo::Novo) comandos << QStringLiteral("CREATE GENERATOR ") + nome;
    comandos << QStringLiteral("SET GENERATOR ") + nome + QStringLiteral(" TO ") +
                    QString::number(valor)
             << QStringLiteral("COMMIT");
    // Refused: the reason is shown and the dialog keeps what was typed.
    if (!EnviarComandos(comandos, true)) {
        MostrarRecusa();
        return;
    }
    close();
}

void TFCriarGenerator::SBCancelarClick() {
    close();
}

void TFCriarGenerator::removerDeJanelas() {
    Servico<ServicoConexao>::obter().RetirarDeJanelas(objectName());
}

void TFCriarGenerator::closeEvent(QCloseEvent* evento) {
    removerDeJanelas();
    QDialog::closeEvent(evento);
}

// Esc ends a dialog through here without a close event, so the entry is removed here as well.
// Closing a visible dialog also passes through reject() to this method, so the removal can run
// twice for one name.
void TFCriarGenerator::done(int resultado) {
    removerDeJanelas();
    QDialog::done(resultado);
}
