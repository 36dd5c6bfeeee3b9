#include "admin/CorrigeBanco.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "admin/Administracao.h"
#include "ib/Database.h"
#include "ib/Error.h"
#include "platform/Aplicacao.h"
#include "platform/Dialogos.h"
#include "workspace/Aguarde.h"
#include "workspace/Rotinas.h"
#include "workspace/Trabalho.h"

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

void TFCorrigeBanco::verificar(const QString& legenda, const QString& nome, bool varredura) {
    etapa(legenda);
    IBVa.validateDb = !varredura;
    IBVa.sweepDb = varredura;
    try {
        AcompanharServico(IBVa, IBVa.startParameters(), [this](const QString& l) {
            mostrarLinha(l);
            Achados << l.trimmed();
        });
    } catch (const TrabalhoCancelado&) {
        throw;
    } catch (...) {
        // Damage a backup and restore can mend is reported here too: shown,
        // and the repair goes on.
        const QString m = platform::mensagemDaExcecao(std::current_exception());
        for (const QString& l :
             m.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
            Achados << nome + QStringLiteral(": ") + l.trimmed();
        mostrarLinha(Achados.last());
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
    // The backup lives in a folder of the program's own, owner-only, which
    // goes with whatever is in it (a partial backup too) on every path out.
    const QFileInfo configurado(LerConfiguracoesAdministracao().correcao);
    const PastaDeTrabalho pasta(configurado.absolutePath());
    const QString backup = pasta.arquivo(configurado.fileName());
    IBVa.detach();
    const QString caminho = ApontarServico(IBVa, Banco);
    IBVa.databaseName = caminho;
    IBVa.params = login();
    AlvoDoBanco alvo;
    alvo.servidor = local.temServidor ? local.servidor : QString();
    alvo.caminho = caminho;
    alvo.login = login();
    alvo.servico = &IBVa;
    auto linha = [this](const QString& l) { mostrarLinha(l); };
    Achados.clear();

    // Nobody else may work on the database from here to the swap: what they
    // committed would stay only in the file set aside. With anyone attached
    // the repair is refused, saying who; otherwise the database is one
    // attachment's at a time (each service of the run in turn) and comes back
    // online at the end, whatever happens.
    const EstadoDoBanco antes = LerEstadoDoBanco(alvo, caminho);
    if (!antes.outras.isEmpty()) throw ib::Error(TextoDasConexoes(antes.outras));
    const QStringList inativosAntes = antes.indicesInativos;

    // Each service is waited for to its end: the next one must not start on
    // a database the previous one still works on. Validation and sweep run
    // before the database goes out of use: they decide nothing, and the
    // shorter the time in single-user maintenance the better.
    verificar(QStringLiteral("Validação..."), QStringLiteral("Validação"), false);
    verificar(QStringLiteral("Varedura..."), QStringLiteral("Varredura"), true);
    std::optional<BancoForaDeUso> foraDeUso;
    foraDeUso.emplace(alvo, true);
    if (!passo(QStringLiteral("Erro fazendo Backup"), [&] {
            ib::BackupService b;
            etapa(QStringLiteral("Fazendo backup"));
            b.copyLoginFrom(IBVa);
            b.databaseName = caminho;
            b.backupFiles = {{backup, 0}};
            b.verbose = true;
            bool fim = false;
            AcompanharServico(b, b.startParameters(), [&](const QString& l) {
                fim = fim || l.contains(QLatin1String("closing file, committing, and finishing"));
                linha(l);
            });
            PastaDeTrabalho::SoDoDono(backup);
            if (!fim) throw ib::Error(QStringLiteral("O backup não chegou ao fim."));
        }))
        return;
    if (depoisDoBackup) depoisDoBackup(backup);
    if (!passo(QStringLiteral("Erro restaurando Backup"), [&] {
            etapa(QStringLiteral("Restaurando backup"));
            // From here no attachment at all: the backup has what the file holds.
            foraDeUso->exclusivo();
            ib::RestoreService r;
            r.copyLoginFrom(IBVa);
            r.pageSize = TamanhoDePagina;
            r.backupFiles = {backup};
            Substituicao s;
            s.sufixoNovo = QStringLiteral(".novo-do-reparo");
            s.sufixoAntes = QStringLiteral(".antes-do-reparo");
            s.sufixoFalho = QStringLiteral(".reparo-falhou");
            s.inativosAntes = inativosAntes;
            const QStringList antes =
                RestaurarNoLugar(r, {{caminho, 0}}, alvo, s, &*foraDeUso, linha);
            BancoAnterior = antes.value(0);
        }))
        return;
    // The file set aside comes back online before the run says it is done.
    foraDeUso.reset();
    etapa(QStringLiteral("Concluido"));
    Animate1->parar();
    for (const QString& a : Achados)
        if (!a.isEmpty()) Memo1->appendPlainText(a);
    Memo1->appendPlainText(QStringLiteral("Banco anterior guardado em ") + BancoAnterior);
    Memo1->appendPlainText(QStringLiteral("2 Segundo para fechar."));
    QCoreApplication::processEvents();
    Timer1->start();
}
