#include "admin/frmAdminToolU.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "admin/Administracao.h"
#include "admin/frmAdminToolComum.h"
#include "admin/frmLoginU.h"
#include "admin/frmUserInformationU.h"
#include "admin/frmVerboseU.h"
#include "ib/DatabaseInfo.h"
#include "ib/Error.h"
#include "ib/Query.h"
#include "platform/Aplicacao.h"
#include "platform/CursorDeEspera.h"
#include "platform/Dialogos.h"
#include "workspace/Principal.h"
#include "workspace/Trabalho.h"

using namespace consoleadmin;

bool VerificarCliente(ib::ClientState estado) {
    switch (estado) {
        case ib::ClientState::Loaded:
            return true;
        case ib::ClientState::NotInstalled:
            platform::dialogos().erro(QStringLiteral("Interbase Client not installed, aborting"));
            return false;
        case ib::ClientState::TooOld:
            platform::dialogos().erro(
                QStringLiteral("InterBase version less than 6 found, aborting"));
            return false;
    }
    // Reached only by a value outside the enumerators above, which counts as unusable.
    return false;
}

TfrmAdminTool::TfrmAdminTool(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmAdminTool"));
    setWindowTitle(QStringLiteral("Opções administrativas"));
    exibirDialogo = [](QDialog& d) { return d.exec(); };
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    MainMenu = new QMenuBar(this);
    Login = MainMenu->addAction(QStringLiteral("Login"));
    Logout = MainMenu->addAction(QStringLiteral("Logout"));
    raiz->setMenuBar(MainMenu);
    auto acao = [this](const char* texto) { return new QAction(QString::fromUtf8(texto), this); };
    Backup = acao("&Backup");
    Restore = acao("&Restore");
    Validate = acao("&Validate");
    Statistics = acao("&Statistics");
    Lookup = acao("&Lookup");
    Apply = acao("&Apply");
    AddUser = acao("Add User");
    EditUser = acao("Edit User");
    DeleteUser = acao("Delete User");
    PageControl = new QTabWidget(this);
    // Seven tabs fit the window's width with a narrower padding.
    PageControl->tabBar()->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 3px 5px; border: 1px solid #a0a0a0; border-bottom: none; "
        "background: #e4e4e4; } QTabBar::tab:selected { background: palette(window); }"));
    PageControl->tabBar()->setUsesScrollButtons(false);
    PageControl->tabBar()->setElideMode(Qt::ElideNone);
    raiz->addWidget(PageControl);
    montarUsuarios();
    montarBackup();
    montarRestore();
    montarValidacao();
    montarEstatisticas();
    montarPropriedades();
    montarLog();
    // The window's size is its client area plus the menu.
    setFixedSize(485, 367 + MainMenu->sizeHint().height());

    auto ligar = [this](QAction* a, void (TfrmAdminTool::*f)()) {
        connect(a, &QAction::triggered, this, [this, f] {
            // "Cancelar" is the user's choice: no box says it back.
            platform::protegido([this, f] {
                try {
                    (this->*f)();
                } catch (const TrabalhoCancelado&) {
                }
            });
            AtualizarAcoes();
        });
    };
    ligar(Login, &TfrmAdminTool::LoginExecute);
    ligar(Logout, &TfrmAdminTool::LogoutExecute);
    ligar(Backup, &TfrmAdminTool::BackupExecute);
    ligar(Restore, &TfrmAdminTool::RestoreExecute);
    ligar(Validate, &TfrmAdminTool::ValidateExecute);
    ligar(Statistics, &TfrmAdminTool::StatisticsExecute);
    ligar(Lookup, &TfrmAdminTool::LookupExecute);
    ligar(Apply, &TfrmAdminTool::ApplyExecute);
    ligar(AddUser, &TfrmAdminTool::AddUserExecute);
    ligar(EditUser, &TfrmAdminTool::EditUserExecute);
    ligar(DeleteUser, &TfrmAdminTool::DeleteUserExecute);
    for (QLineEdit* e : {edtValidate, edtStatistics, edtProperties})
        connect(e, &QLineEdit::textChanged, this, [this] { AtualizarAcoes(); });
    connect(lstUsers, &QTreeWidget::itemSelectionChanged, this, [this] { AtualizarAcoes(); });
    for (ib::Service* s : servicos()) s->loginPrompt = false;
    for (QTableWidget* g :
         {sgBackupOptions, sgRestoreOptions, sgValidateOptions, sgStats, sgProperties})
        g->viewport()->installEventFilter(this);
    for (QComboBox* c : {cbBackupOptions, cbRestoreOptions, cbValidateOptions, cbStats})
        c->setProperty("linha", 0);
    // The editors move with their rows when a grid scrolls.
    const struct {
        QTableWidget* grade;
        QLabel* painel;
        QComboBox* editor;
    } editores[] = {{sgBackupOptions, pnlBackupOption, cbBackupOptions},
                    {sgRestoreOptions, pnlRestoreOptionName, cbRestoreOptions}};
    for (const auto& e : editores)
        connect(e.grade->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, e] {
            colocarEditor(e.grade, e.painel, e.editor->property("linha").toInt(), e.editor);
        });
    FormCreate();
}

TfrmAdminTool::~TfrmAdminTool() = default;

// The services that get the server, protocol and login at each entry and have their prompt
// switched off. A service added to the window but not to this list would be attached without any
// of that.
QList<ib::Service*> TfrmAdminTool::servicos() {
    return {&srvUsers, &srvBackup, &srvRestore, &srvValidate, &srvStats, &srvConfig, &srvLog};
}

// The action owns the enabled state and the button copies it on each changed signal. Both start
// enabled, so they agree before the first signal. Enable or disable the action, not the button, or
// the next change undoes it.
void TfrmAdminTool::ligarBotao(QPushButton* botao, QAction* acao) {
    connect(botao, &QPushButton::clicked, acao, &QAction::trigger);
    connect(acao, &QAction::changed, botao,
            [botao, acao] { botao->setEnabled(acao->isEnabled()); });
}

void TfrmAdminTool::montarLog() {
    tsLog = new QWidget;
    PageControl->addTab(tsLog, QStringLiteral("Log"));
    auto* l = new QVBoxLayout(tsLog);
    l->setContentsMargins(0, 0, 0, 0);
    // Filled by EntrarNoServidor with the log read at login. lerLog reads the log again for a
    // validation but leaves this text alone.
    edLog = new QTextEdit(tsLog);
    edLog->setObjectName(QStringLiteral("edLog"));
    edLog->setReadOnly(true);
    edLog->setAcceptRichText(false);
    edLog->setLineWrapMode(QTextEdit::NoWrap);
    edLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    l->addWidget(edLog);
}

void TfrmAdminTool::FormCreate() {
    clienteOk_ = VerificarCliente(ib::Client::state());
    // Without a usable client the program cannot go on.
    if (!clienteOk_) QCoreApplication::exit(1);
    // The tab is chosen before anyone has logged in; AtualizarAcoes then disables whatever needs a
    // login.
    PageControl->setCurrentWidget(tsUsers);
    logado_ = false;
    AtualizarAcoes();
}

void TfrmAdminTool::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (!clienteOk_) {
        // Queued so that the show event is over before the window closes.
        QTimer::singleShot(0, this, [this] { close(); });
        return;
    }
    // Tested here and again inside the timer, because the window may be shown twice before the
    // first queued call runs. FormShow must run once: it starts the login.
    if (!mostrado_)
        QTimer::singleShot(0, this, [this] {
            if (!mostrado_) FormShow();
        });
}

void TfrmAdminTool::FormShow() {
    // Set before the login, whose dialog handles events of its own; a show event arriving
    // meanwhile must not start a second login.
    mostrado_ = true;
    platform::protegido([this] { LoginExecute(); });
    AtualizarAcoes();
    QCoreApplication::processEvents();
}

void TfrmAdminTool::closeEvent(QCloseEvent* evento) {
    // A run under way still reads its service; the console goes when it ends.
    if (ocupado_) {
        evento->ignore();
        return;
    }
    QDialog::closeEvent(evento);
}

void TfrmAdminTool::reject() {
    // Escape reaches a dialog through reject without a close event, so the test made in closeEvent
    // is needed here too.
    if (ocupado_) return;
    QDialog::reject();
}

// The one place that decides which actions are enabled. Call it after changing ocupado_, logado_,
// aplicar_ or a field it reads. Login is offered only while logged out and the other actions,
// Apply excepted, only while logged in; Apply goes by aplicar_, which an edit in the properties
// grid raises and ApplyExecute lowers.
void TfrmAdminTool::AtualizarAcoes() {
    const bool livre = !ocupado_;
    const bool pronto = livre && logado_;
    Login->setEnabled(livre && !logado_);
    Logout->setEnabled(pronto);
    Backup->setEnabled(pronto);
    Restore->setEnabled(pronto);
    Validate->setEnabled(pronto && !edtValidate->text().isEmpty());
    Statistics->setEnabled(pronto && !edtStatistics->text().isEmpty());
    Lookup->setEnabled(pronto && !edtProperties->text().isEmpty());
    Apply->setEnabled(livre && aplicar_);
    const QTreeWidgetItem* usuario = lstUsers->currentItem();
    // A tree can keep a current item after its selection is cleared, so having a current item is
    // not enough for editing or deleting.
    const bool selecionado = usuario && usuario->isSelected();
    AddUser->setEnabled(pronto);
    EditUser->setEnabled(pronto && selecionado);
    // SYSDBA, Firebird's administrator account, cannot be deleted from here. Column 0 holds the
    // user name.
    DeleteUser->setEnabled(pronto && selecionado && usuario->text(0) != QLatin1String("SYSDBA"));
}

// Handles events of several children: focus leaving an editor stores its value, keys in the file
// grids move between cells, a viewport's resize repositions its editor, and a double click on the
// backup files opens the file dialog. Returning true keeps the event from the child; the rest goes
// on to QDialog.
bool TfrmAdminTool::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::FocusOut) {
        // Opening the combo's own list is not leaving it.
        if (static_cast<QFocusEvent*>(evento)->reason() != Qt::PopupFocusReason) {
            if (objeto == cbBackupOptions) cbBackupOptionsExit();
            if (objeto == cbRestoreOptions) cbRestoreOptionsExit();
            if (objeto == cbValidateOptions) cbValidateOptionsExit();
            if (objeto == cbProperties) cbPropertiesExit();
            if (objeto == cbStats) cbStatsExit();
        }
    } else if (evento->type() == QEvent::KeyPress) {
        // A key the grid method used is swallowed here; otherwise the grid would act on it as well
        // and move a second time.
        for (QTableWidget* g : {sgBackupFiles, sgRestoreFiles, sgRestore})
            if (objeto == g && sgFilesKeyDown(g, static_cast<QKeyEvent*>(evento))) return true;
    } else if (evento->type() == QEvent::Resize) {
        // The editors follow their rows when the grids get their sizes.
        const struct {
            QTableWidget* grade;
            QLabel* painel;
            QComboBox* editor;
        } editores[] = {{sgBackupOptions, pnlBackupOption, cbBackupOptions},
                        {sgRestoreOptions, pnlRestoreOptionName, cbRestoreOptions},
                        {sgValidateOptions, pnlValidate, cbValidateOptions},
                        {sgStats, pnlStats, cbStats},
                        {sgProperties, pnlProperties, cbProperties}};
        // A filter sees the event before the viewport does, when the columns still have their old
        // widths. The zero timer places the editor after the new layout, and the lambda copies e
        // because the array is gone by then.
        for (const auto& e : editores)
            if (objeto == e.grade->viewport())
                QTimer::singleShot(0, this, [this, e] {
                    colocarEditor(e.grade, e.painel, e.editor->property("linha").toInt(), e.editor);
                });
    } else if (evento->type() == QEvent::MouseButtonDblClick &&
               objeto == sgRestoreFiles->viewport()) {
        platform::protegido([this] { sgRestoreFilesDblClick(); });
        // Swallowed so that the grid does not also open its own cell editor.
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

// ---- login ----

void TfrmAdminTool::LoginExecute() {
    TfrmLogin d(this);
    d.edtUserName->setText(UserName);
    d.edtPassword->setText(Password);
    // The opener gives a server name only for a remote database, hence TCP.
    if (!ServerName.isEmpty()) {
        d.edtServer->setText(ServerName);
        d.cbxProtocol->setCurrentText(QStringLiteral("TCP"));
    }
    auto campo = [](const QString& t) { return !t.trimmed().isEmpty(); };
    // With all four fields filled the login goes ahead without showing the dialog; a single blank
    // one, spaces included, brings it up. That lets the console opened from the main window use
    // the login already typed there.
    if (campo(d.edtServer->text()) && campo(d.cbxProtocol->currentText()) &&
        campo(d.edtUserName->text()) && campo(d.edtPassword->text())) {
        EntrarNoServidor(d.edtServer->text(), d.cbxProtocol->currentText(), d.edtPassword->text(),
                         d.edtUserName->text());
    } else if (exibirDialogo(d) == QDialog::Accepted) {
        EntrarNoServidor(d.edtServer->text(), d.cbxProtocol->currentText(), d.edtPassword->text(),
                         d.edtUserName->text());
    }
    AtualizarAcoes();
}

void TfrmAdminTool::LogoutExecute() {
    // Lowers the flag and nothing more. The services keep their server and params, which the next
    // EntrarNoServidor replaces.
    logado_ = false;
    AtualizarAcoes();
}

bool TfrmAdminTool::EntrarNoServidor(const QString& servidor, const QString& protocolo,
                                     const QString& senha, const QString& usuario) {
    const std::optional<ib::Protocol> p = ib::protocolFromName(protocolo);
    if (!p) {
        platform::dialogos().erro(QStringLiteral("Protocolo desconhecido: ") + protocolo);
        return false;
    }
    for (ib::Service* s : servicos()) {
        s->detach();
        s->serverName = servidor;
        s->protocol = *p;
        s->params = {QStringLiteral("user_name=") + usuario, QStringLiteral("password=") + senha};
    }
    protocolo_ = *p;
    servidor_ = servidor;
    // The console counts as logged in only once the server took the login:
    // reading its log is the first thing asked of it. Every command waits
    // meanwhile; a server that does not answer is left with "Cancelar".
    ocupado_ = true;
    AtualizarAcoes();
    try {
        const QStringList linhas = lerLog();
        edLog->setPlainText(linhas.join(QLatin1Char('\n')));
    } catch (const TrabalhoCancelado&) {
        ocupado_ = false;
        logado_ = false;
        AtualizarAcoes();
        return false;
    } catch (...) {
        ocupado_ = false;
        logado_ = false;
        AtualizarAcoes();
        platform::dialogos().erro(QStringLiteral("Não foi possível entrar no servidor.\r") +
                                  platform::mensagemDaExcecao(std::current_exception()));
        return false;
    }
    logado_ = true;
    platform::protegido([this] {
        try {
            CarregarUsuarios();
        } catch (const TrabalhoCancelado&) {
        }
    });
    ocupado_ = false;
    AtualizarAcoes();
    return true;
}

QStringList TfrmAdminTool::lerLog() {
    QStringList linhas;
    AcompanharServico(srvLog, srvLog.startParameters(),
                      [&linhas](const QString& l) { linhas << l; });
    return linhas;
}

// ---- option editors ----

void TfrmAdminTool::MostrarEditorDeOpcao(QTableWidget* grade, QLabel* painel, int linha, int coluna,
                                         QComboBox* editor) {
    Q_UNUSED(coluna);
    // The row is -1 when a grid has no current cell.
    if (linha < 0 || linha >= grade->rowCount()) return;
    painel->setText(texto(grade, linha, 0));
    const QString valor = texto(grade, linha, 1);
    // A value missing from the list gives -1 and is set as text instead. A typed page size of
    // 16384, for example, is not among 1024 to 8192 and would otherwise show as blank.
    const int i = editor->findText(valor, Qt::MatchExactly);
    editor->setCurrentIndex(i);
    if (i < 0) editor->setEditText(valor);
    // Records which row the editor now stands for; escreverOpcao reads it to know where the value
    // goes.
    editor->setProperty("linha", linha);
    // Scrolling comes before placing, since visualRect depends on the scroll position.
    grade->scrollToItem(grade->item(linha, 1));
    colocarEditor(grade, painel, linha, editor);
    // The value is stored when focus leaves the editor, so the editor must have the focus first.
    editor->setFocus();
}

void TfrmAdminTool::colocarEditor(QTableWidget* grade, QLabel* painel, int linha,
                                  QComboBox* editor) {
    const QRect nome = grade->visualRect(grade->model()->index(linha, 0));
    const QRect celulaValor = grade->visualRect(grade->model()->index(linha, 1));
    // One pixel is taken off each side so the grid lines stay visible: a cell 100 wide and 20 high
    // gives a widget of 98 by 18.
    painel->setGeometry(nome.adjusted(1, 1, -1, -1));
    editor->setGeometry(celulaValor.adjusted(1, 1, -1, -1));
    painel->show();
    editor->show();
}

void TfrmAdminTool::escreverOpcao(QTableWidget* grade, QComboBox* editor, bool qualquerTexto) {
    const QVariant v = editor->property("linha");
    // No row was assigned to this editor yet, so there is nowhere to write.
    if (!v.isValid()) return;
    const int linha = v.toInt();
    const QString t = editor->currentText();
    // Text outside the list is dropped and the cell keeps its previous value, unless the caller
    // accepts free text. The execute methods compare cells with exact words, so "Tru" must not get
    // into one.
    if (!qualquerTexto && editor->findText(t, Qt::MatchExactly) < 0) return;
    if (QTableWidgetItem* item = grade->item(linha, 1)) item->setText(t);
}

QString TfrmAdminTool::opcao(QTableWidget* grade, int linha) const {
    return texto(grade, linha, 1);
}

// ---- running a service ----

void TfrmAdminTool::emServico(const std::function<void()>& trabalho) {
    // Set before the work begins, because events handled between output lines could otherwise
    // start a second action or close the window in the middle of this one.
    ocupado_ = true;
    AtualizarAcoes();
    // Remembers the previous run's output window. If this run is cancelled before opening its own,
    // ultimaSaida still points to the old one, and the comparison keeps the cancel message out of
    // it.
    const QPointer<TfrmVerbose> anterior = ultimaSaida;
    platform::protegido([&] {
        platform::CursorDeEspera cursor(Qt::BusyCursor);
        try {
            trabalho();
        } catch (const TrabalhoCancelado&) {
            // The user's choice: this run's output window says so, no box.
            if (ultimaSaida && ultimaSaida != anterior)
                ultimaSaida->adicionar(QStringLiteral("Cancelado pelo usuário"));
        }
    });
    // Follows the guarded call, so the actions come back after a run that failed as well.
    ocupado_ = false;
    AtualizarAcoes();
}

TfrmVerbose* TfrmAdminTool::novaSaida() {
    // Each run gets its own window, so output from earlier runs is not overwritten. The user can
    // close it while the service is still read, which is why callers hold it in a QPointer.
    auto* s = new TfrmVerbose(this);
    s->show();
    ultimaSaida = s;
    return s;
}

void TfrmAdminTool::acompanhar(ib::Service& servico, const QByteArray& bloco, TfrmVerbose* saida,
                               const std::function<void(const QString&)>& linha) {
    // A window closed early shows no more lines; the service still runs to its end.
    const QPointer<TfrmVerbose> janela(saida);
    AcompanharServico(servico, bloco, [&](const QString& l) {
        if (linha) linha(l);
        if (janela) janela->adicionar(l);
    });
}

void TfrmAdminTool::avisarFim(TfrmVerbose* saida, bool tinhaSaida, const QString& operacao) {
    // Speaks up only when an output window was opened and has since been closed. While it is open
    // the user sees the end there, and a run that had none finishes silently.
    if (tinhaSaida && !saida)
        platform::dialogos().informar(QStringLiteral("A operação \"%1\" terminou.").arg(operacao));
}

QString TfrmAdminTool::nomeNoServidor(const QString& banco) const {
    // Builds the connection string for a direct database connection. For server srv and path
    // C:\a.gdb, TCP gives srv:C:\a.gdb, SPX gives srv@C:\a.gdb and named pipes give
    // \\srv\C:\a.gdb; the local protocol uses the path alone. Services do not need it, because
    // they hold the server name separately. Passing both values to one arg call keeps a "%2"
    // inside the server name from being replaced.
    switch (protocolo_) {
        case ib::Protocol::TCP:
            return QStringLiteral("%1:%2").arg(servidor_, banco);
        case ib::Protocol::SPX:
            return QStringLiteral("%1@%2").arg(servidor_, banco);
        case ib::Protocol::NamedPipe:
            return QStringLiteral("\\\\%1\\%2").arg(servidor_, banco);
        case ib::Protocol::Local:
            break;
    }
    return banco;
}

// ---- opening ----

std::unique_ptr<TfrmAdminTool> AbrirConsole(TFPrincipal& janela) {
    // The caller owns the console through the pointer although the main window is its parent;
    // destroying it first is fine, as Qt then removes it from the parent's children.
    auto console = std::make_unique<TfrmAdminTool>(&janela);
    const QString banco = janela.EDBanco->text();
    QString caminho = banco, servidor;
    // A numeric address before the colon is a server; anything else (a path,
    // a host name) is taken whole as the database.
    const int doisPontos = static_cast<int>(banco.indexOf(QLatin1Char(':')));
    // Only the first character is tested for a digit. "10srv:C:\a.gdb" splits at the first colon
    // into server 10srv and path C:\a.gdb, and the drive's own colon stays in the path. "C:\a.gdb"
    // begins with a letter and is taken whole.
    if (!banco.isEmpty() && banco[0] >= QLatin1Char('0') && banco[0] <= QLatin1Char('9') &&
        doisPontos >= 0) {
        caminho = banco.mid(doisPontos + 1).trimmed();
        servidor = banco.left(doisPontos).trimmed();
    }
    for (QLineEdit* e : {console->edtValidate, console->edtStatistics, console->edtProperties})
        e->setText(caminho);
    // LoginExecute reads these three when the console is first shown, so they have to be set
    // before the caller shows it.
    console->ServerName = servidor;
    console->UserName = janela.EDUsuario->text();
    console->Password = janela.EDSenha->text();
    return console;
}
