/*
 * Repairs one database in a single unattended run as soon as the window is shown: it validates,
 * sweeps, backs up, and restores the backup into a new file that takes the old one's name. The
 * show event queues FormActivate, which calls reparar; each stage runs inside passo, and the first
 * that fails ends the run. Banco, Usuario and Senha must be set before showing, because every
 * stage takes its server and login from them. executando_ keeps the window open meanwhile, since
 * messages are handled between output lines. A completed run starts the timer that closes the
 * window.
 */
#include "admin/CorrigeBanco.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "admin/Administracao.h"
#include "ib/Database.h"
#include "ib/Error.h"
#include "platform/Aplicacao.h"
#include "platform/Dialogos.h"
#include "workspace/Aguarde.h"
#include "workspace/Rotinas.h"

namespace {

// Firebird 3 makes 4096 of anything smaller; the smallest size it keeps.
constexpr int kPaginaReparo = 4096;

}  // namespace

TFCorrigeBanco::TFCorrigeBanco(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FCorrigeBanco"));
    setWindowTitle(QStringLiteral("Corrigindor banco de dados"));
    setFixedSize(325, 180);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 8, 0, 0);
    Animate1 = new Animacao(this);
    raiz->addWidget(Animate1, 0, Qt::AlignHCenter | Qt::AlignTop);
    raiz->addStretch();
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setFixedHeight(70);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    courier.setPointSize(8);
    Memo1->setFont(courier);
    QPalette cores = Memo1->palette();
    cores.setColor(QPalette::Base, palette().color(QPalette::Button));
    cores.setColor(QPalette::Text, QColor(0x80, 0, 0));
    Memo1->setPalette(cores);
    raiz->addWidget(Memo1);
    IBVa.protocol = ib::Protocol::Local;
    // No prompt is wanted in an unattended run; login() supplies the user and password to each
    // service.
    IBVa.loginPrompt = false;
    Timer1 = new QTimer(this);
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void TFCorrigeBanco::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Queued instead of called, so the show event finishes and the window can be painted before
    // the long run begins.
    if (!ativado_) QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TFCorrigeBanco::closeEvent(QCloseEvent* evento) {
    // A run stopped half way would leave its service working on the database.
    if (executando_) {
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

void TFCorrigeBanco::Timer1Timer() {
    // QTimer repeats by default, so without the stop it would fire again two seconds later.
    Timer1->stop();
    close();
}

void TFCorrigeBanco::FormActivate() {
    // Two show events may both queue a call before the first one runs; the second ends here.
    if (ativado_) return;
    ativado_ = true;
    executando_ = true;
    platform::protegido([this] { reparar(); });
    executando_ = false;
}

void TFCorrigeBanco::etapa(const QString& legenda) {
    setWindowTitle(legenda);
    // Paints the new caption now, as the attach that follows keeps this thread busy.
    QCoreApplication::processEvents();
}

void TFCorrigeBanco::mostrarLinha(const QString& linha) {
    // Replaces the text instead of appending, so the memo holds just the newest line.
    Memo1->setPlainText(linha);
}

QStringList TFCorrigeBanco::login() const {
    return {QStringLiteral("user_name=") + Usuario, QStringLiteral("password=") + Senha};
}

bool TFCorrigeBanco::passo(const QString& prefixo, const std::function<void()>& trabalho) {
    try {
        trabalho();
        return true;
    } catch (...) {
        platform::dialogos().erro(prefixo + QLatin1Char('\r') +
                                  platform::mensagemDaExcecao(std::current_exception()));
        return false;
    }
}

void TFCorrigeBanco::reparar() {
    Animate1->iniciar();
    etapa(QStringLiteral("Preparando..."));
    const LocalDoBanco local = SepararBanco(Banco);
    // The restored file takes the old one's place by a rename, which this
    // program can only do on its own machine.
    if (local.temServidor && !ServidorDestaMaquina(local.servidor))
        throw ib::Error(QStringLiteral("O reparo troca o arquivo do banco e só é feito em bancos "
                                       "desta máquina; execute-o no servidor %1.")
                            .arg(local.servidor));
    const QString backup = LerConfiguracoesAdministracao().correcao;
    IBVa.detach();
    const QString caminho = ApontarServico(IBVa, Banco);
    IBVa.databaseName = caminho;
    IBVa.params = login();
    auto linha = [this](const QString& l) { mostrarLinha(l); };

    // Each service is waited for to its end: the next one must not start on
    // a database the previous one still works on.
    if (!passo(QStringLiteral("Erro na validação"), [&] {
            // IBVa is shared by validation and sweep; it is detached before its options change,
            // and exactly one of the two flags is set for each attach.
            IBVa.detach();
            IBVa.sweepDb = false;
            IBVa.validateDb = true;
            etapa(QStringLiteral("Validação..."));
            IBVa.attach();
            IBVa.start();
            AcompanharServico(IBVa, linha);
        }))
        return;
    if (!passo(QStringLiteral("Erro na Varedura"), [&] {
            IBVa.detach();
            IBVa.validateDb = false;
            IBVa.sweepDb = true;
            etapa(QStringLiteral("Varedura..."));
            IBVa.attach();
            IBVa.start();
            AcompanharServico(IBVa, linha);
            // Lets go of the database before the backup service attaches to it.
            IBVa.detach();
        }))
        return;
    if (!passo(QStringLiteral("Erro fazendo Backup"), [&] {
            ib::BackupService b;
            etapa(QStringLiteral("Fazendo backup"));
            ApontarServico(b, Banco);
            b.databaseName = caminho;
            b.backupFiles = {{backup, 0}};
            b.params = login();
            b.verbose = true;
            b.attach();
            b.start();
            AcompanharServico(b, linha);
        }))
        return;
    // An empty std::function throws when called, hence the test.
    if (depoisDoBackup) depoisDoBackup(backup);
    if (!passo(QStringLiteral("Erro restaurando Backup"), [&] {
            etapa(QStringLiteral("Restaurando backup"));
            restaurar(backup, caminho);
        }))
        return;
    // Reached after all the steps succeeded; a failed one has already returned, so the timer is
    // not started and the error can be read.
    etapa(QStringLiteral("Concluido"));
    Animate1->parar();
    Memo1->appendPlainText(QStringLiteral("Banco anterior guardado em ") + BancoAnterior);
    Memo1->appendPlainText(QStringLiteral("2 Segundo para fechar."));
    QCoreApplication::processEvents();
    Timer1->start();
}

// The backup goes into a new file beside the database; only once that file
// is complete and opens does the old one step aside (kept) and the new one
// take its name. A restore that fails leaves the database as it was.
void TFCorrigeBanco::restaurar(const QString& backup, const QString& caminho) {
    const LocalDoBanco local = SepararBanco(Banco);
    ib::RestoreService r;
    ApontarServico(r, Banco);
    r.params = login();
    r.attach();
    // The restore creates a file under a new name, so there is nothing to overwrite.
    r.create = true;
    r.pageSize = kPaginaReparo;
    r.backupFiles = {backup};
    const QStringList antes =
        RestaurarNoLugar(r, {{caminho, 0}}, local.temServidor ? local.servidor : QString(), login(),
                         QStringLiteral(".novo-do-reparo"), QStringLiteral(".antes-do-reparo"),
                         [this](const QString& l) { mostrarLinha(l); });
    // value(0) gives an empty string when no old file existed and the list is empty, where
    // indexing would be out of range.
    BancoAnterior = antes.value(0);
}
