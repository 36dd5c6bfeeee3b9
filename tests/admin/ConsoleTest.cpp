// "Opções administrativas": the console's window, login, backup and restore,
// users, validation, statistics and properties, on the embedded engine and on
// the test server.
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include "admin/AdminFixture.h"
#include "admin/frmAdminToolU.h"
#include "admin/frmLoginU.h"
#include "admin/frmUserInformationU.h"
#include "admin/frmVerboseU.h"
#include "ib/DatabaseInfo.h"
#include "ib/Error.h"
#include "ib/Services.h"
#include "workspace/Aguarde.h"

using admintest::AdminTest;
using admintest::Lugar;
using platform::TipoCaixa;

namespace {

// Texts of one column, top to bottom, without the header. A cell that has no item counts as an
// empty text, so unset and blank cells compare equal.
QStringList coluna(QTableWidget* g, int c) {
    QStringList r;
    for (int i = 0; i < g->rowCount(); ++i) r << (g->item(i, c) ? g->item(i, c)->text() : "");
    return r;
}

// The choices offered, in their order, whichever of them is current.
QStringList itens(QComboBox* c) {
    QStringList r;
    for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
    return r;
}

// One "name|full name" entry per user. The full name joins first, middle and last name with
// spaces, so blank parts still leave their spaces: no names at all gives two spaces, and Ana with
// Souza gives "Ana  Souza".
QStringList usuarios(QTreeWidget* l) {
    QStringList r;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        r << l->topLevelItem(i)->text(0) + "|" + l->topLevelItem(i)->text(1);
    return r;
}

// Drives the console as its user would, but without showing it: console() logs in, escolher() and
// arquivo() fill the grids, and the Execute methods are called directly. A test then judges the
// outcome from three sides: the fields of the service that made the request, the lines in the
// output window held by ultimaSaida, and the boxes recorded by roteiro. An empty record means the
// command had nothing to complain about.
class ConsoleTest : public AdminTest {
protected:
    // A console logged in on `lugar` as SYSDBA, its own dialogs refused.
    std::unique_ptr<TfrmAdminTool> console(const Lugar& lugar) {
        auto c = std::make_unique<TfrmAdminTool>();
        // The embedded engine is chosen by leaving the server name empty.
        c->ServerName = lugar.tcp ? lugar.servidor.host : QString();
        c->UserName = "SYSDBA";
        c->Password = lugar.senha();
        // With server data, user and password already given, the login must not ask. A dialog here
        // fails the test and is refused at once, so it cannot block the run waiting for a person.
        c->exibirDialogo = [](QDialog& d) {
            ADD_FAILURE() << "dialog shown: " << d.windowTitle().toStdString();
            return int(QDialog::Rejected);
        };
        // The automatic login happens when the form is shown, so that handler is called directly.
        c->FormShow();
        EXPECT_TRUE(c->logado()) << roteiro->relatorio().toStdString();
        // The embedded engine lists the users of the machine's own security
        // database, which a running server may hold; only reading is tried.
        if (!lugar.tcp) roteiro->limpar();
        EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
        return c;
    }
    // Chooses a value through the grid's editor, as the user does.
    static void escolher(TfrmAdminTool& c, QTableWidget* g, int linha, const QString& valor) {
        // A grid has one combo box that serves its rows in turn. Selecting the cell comes first,
        // since it loads the combo with that row's choices; leaving the combo afterwards writes
        // the value into the grid. Setting the text before selecting would act on the wrong row.
        QComboBox* editor = nullptr;
        if (g == c.sgBackupOptions) {
            c.sgBackupOptionsSelectCell(linha, 1);
            editor = c.cbBackupOptions;
        } else if (g == c.sgRestoreOptions) {
            c.sgRestoreOptionsSelectCell(linha, 1);
            editor = c.cbRestoreOptions;
        } else if (g == c.sgValidateOptions) {
            c.sgValidateOptionsSelectCell(linha, 1);
            editor = c.cbValidateOptions;
        } else {
            // The remaining case is the properties grid: callers pass one of the four option
            // grids.
            c.sgPropertiesSelectCell(linha, 1);
            editor = c.cbProperties;
        }
        // What happens to a text outside the row's list depends on the row: the tests below expect
        // the page size to keep "abc", but Overwrite to ignore "Talvez".
        editor->setCurrentText(valor);
        if (g == c.sgBackupOptions) c.cbBackupOptionsExit();
        if (g == c.sgRestoreOptions) c.cbRestoreOptionsExit();
        if (g == c.sgValidateOptions) c.cbValidateOptionsExit();
        if (g == c.sgProperties) c.cbPropertiesExit();
    }
    // Replaces the cells of a row; the table owns the new items and deletes the old ones. The size
    // is written just where there is a second column, because the grid of backup files to restore
    // has one.
    static void arquivo(QTableWidget* g, int linha, const QString& nome,
                        const QString& tamanho = {}) {
        g->setItem(linha, 0, new QTableWidgetItem(nome));
        if (g->columnCount() > 1) g->setItem(linha, 1, new QTableWidgetItem(tamanho));
    }
    // Runs a backup into a single file with the options the grid holds at that moment. It returns
    // once the service has ended, so callers can look at the file and the output right away.
    void backup(TfrmAdminTool& c, const QString& banco, const QString& fbk) {
        c.edtBackupName->setText(banco);
        // Rows left by an earlier call would be sent as further backup files, so the grid is
        // emptied before the first row is written.
        for (int i = 0; i < c.sgBackupFiles->rowCount(); ++i) arquivo(c.sgBackupFiles, i, "");
        arquivo(c.sgBackupFiles, 0, fbk);
        c.BackupExecute();
    }
    // Counterpart of backup(): one source file, one target, options as they stand in the grid.
    // Both file grids are emptied first for the same reason.
    void restaurar(TfrmAdminTool& c, const QString& fbk, const QString& destino) {
        for (int i = 0; i < c.sgRestoreFiles->rowCount(); ++i) arquivo(c.sgRestoreFiles, i, "");
        for (int i = 0; i < c.sgRestore->rowCount(); ++i) arquivo(c.sgRestore, i, "");
        arquivo(c.sgRestoreFiles, 0, fbk);
        arquivo(c.sgRestore, 0, destino);
        c.RestoreExecute();
    }
    // The embedded engine is in the list whether or not a server exists, so tests that loop over
    // it still check something on a machine without the test server.
    static std::vector<Lugar> lugares() {
        std::vector<Lugar> r{Lugar::embutido()};
        if (testsupport::TestServer::available()) r.push_back(Lugar::doServidor());
        return r;
    }
};

// Needs neither a window nor a database: the state of the client library is passed in, so the
// refusals can be tried on a machine where the client is installed and recent.
TEST(ConsoleClient, AMissingOrOldClientIsTold) {
    const struct {
        ib::ClientState estado;
        bool usavel;
        const char* texto;
    } casos[] = {
        {ib::ClientState::Loaded, true, nullptr},
        {ib::ClientState::NotInstalled, false, "Interbase Client not installed, aborting"},
        {ib::ClientState::TooOld, false, "InterBase version less than 6 found, aborting"},
    };
    for (const auto& c : casos) {
        // A new script for each state, so that the message of one case is not counted in the next.
        platform::RoteiroDeDialogos roteiro;
        EXPECT_EQ(VerificarCliente(c.estado), c.usavel);
        // A null text stands for no box at all, which is expected for the loaded client.
        EXPECT_EQ(roteiro->textos(), c.texto ? QStringList{c.texto} : QStringList{});
    }
}

// Fixes the texts, order and start values of the window before any login. The row order matters
// beyond looks: other tests, and the console's opcao(), address an option by its row number.
TEST_F(ConsoleTest, WindowHasItsPagesGridsAndTexts) {
    // Built but not shown, so no login is attempted and the values seen are those the constructor
    // sets.
    TfrmAdminTool c;
    EXPECT_EQ(c.windowTitle(), "Opções administrativas");
    QStringList paginas;
    for (int i = 0; i < c.PageControl->count(); ++i) paginas << c.PageControl->tabText(i);
    EXPECT_EQ(paginas, (QStringList{"Usuários", "Backup", "Restore", "Validação", "Estatisticas",
                                    "Propriedades", "Log"}));
    EXPECT_EQ(c.PageControl->currentWidget(), c.tsUsers);
    QStringList menu;
    for (QAction* a : c.MainMenu->actions()) menu << a->text();
    EXPECT_EQ(menu, (QStringList{"Login", "Logout"}));
    EXPECT_EQ(coluna(c.sgBackupOptions, 0),
              (QStringList{"Format", "Metadata Only", "Garbage Collection", "Transactions in Limbo",
                           "Checksums", "Convert to Tables", "Verbose Output"}));
    EXPECT_EQ(coluna(c.sgBackupOptions, 1),
              (QStringList{"Transportable", "False", "True", "Process", "Process", "False",
                           "To Screen"}));
    // The editor beside the grid starts on the first row, with that row's name, choices and value
    // already loaded. The same is checked below for the restore and properties grids.
    EXPECT_EQ(c.pnlBackupOption->text(), "Format");
    EXPECT_EQ(itens(c.cbBackupOptions), (QStringList{"Transportable", "Non-Transportable"}));
    EXPECT_EQ(c.cbBackupOptions->currentText(), "Transportable");
    EXPECT_EQ(coluna(c.sgRestoreOptions, 0),
              (QStringList{"Page Size (Bytes)", "Overwrite", "Commit After Each Table",
                           "Create Shadow Files", "Deactivate Indices", "Validity Conditions",
                           "Verbose Output", "Use All Space"}));
    EXPECT_EQ(coluna(c.sgRestoreOptions, 1), (QStringList{"4096", "False", "False", "True", "False",
                                                          "Restore", "To Screen", "False"}));
    EXPECT_EQ(c.pnlRestoreOptionName->text(), "Page Size (Bytes)");
    EXPECT_EQ(itens(c.cbRestoreOptions), (QStringList{"1024", "2048", "4096", "8192"}));
    EXPECT_EQ(c.cbRestoreOptions->currentText(), "4096");
    EXPECT_EQ(c.sgBackupFiles->rowCount(), 11);
    EXPECT_EQ(c.sgBackupFiles->horizontalHeaderItem(0)->text(), "Filename(s)");
    EXPECT_EQ(c.sgBackupFiles->horizontalHeaderItem(1)->text(), "Size(Bytes)");
    EXPECT_EQ(c.sgRestoreFiles->columnCount(), 1);
    EXPECT_EQ(c.sgRestoreFiles->toolTip(), "Double Click to browse");
    EXPECT_EQ(c.sgRestore->horizontalHeaderItem(1)->text(), "Pages");
    EXPECT_EQ(coluna(c.sgValidateOptions, 0),
              (QStringList{"Validate Record Fragments", "Read Only Validation",
                           "Ignore Checksum Errors"}));
    EXPECT_EQ(coluna(c.sgValidateOptions, 1), (QStringList{"False", "False", "False"}));
    EXPECT_EQ(itens(c.cbStats), (QStringList{"All Options", "Data Pages", "Database Log",
                                             "Header Page", "Index Pages", "System Relations"}));
    EXPECT_EQ(coluna(c.sgProperties, 0),
              (QStringList{"Forced Writes", "Sweep Interval", "Database Dialect", "Read Only"}));
    // The properties come from a database, so the values stay blank until one has been looked up.
    EXPECT_EQ(coluna(c.sgProperties, 1), (QStringList{"", "", "", ""}));
    EXPECT_EQ(c.pnlProperties->text(), "Forced Writes");
    EXPECT_EQ(itens(c.cbProperties), (QStringList{"Enabled", "Disabled"}));
    EXPECT_EQ(c.btnApply->text(), "&Aplicar");
    EXPECT_EQ(c.btnDelete->text(), "Deletar usuátio");
    EXPECT_EQ(c.btnAdd->text(), "Novo Usuário");
    EXPECT_EQ(c.btnEdit->text(), "Editar Usuário");
    EXPECT_EQ(c.lstUsers->headerItem()->text(0), "Nome");
    EXPECT_EQ(c.lstUsers->headerItem()->text(1), "Usuário");
    // Not logged in: only Login.
    EXPECT_TRUE(c.Login->isEnabled());
    // These commands need a login, and some also a selection or a pending change; none may be
    // enabled on a new window.
    for (QAction* a : {c.Logout, c.Backup, c.Restore, c.Validate, c.Statistics, c.Lookup, c.Apply,
                       c.AddUser, c.EditUser, c.DeleteUser})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    // The button has to follow the state of its action.
    EXPECT_FALSE(c.btnBackup->isEnabled());
    TfrmVerbose v(&c);
    EXPECT_EQ(v.windowTitle(), "Retorno de Informações");
    EXPECT_EQ(v.size(), QSize(616, 423));
    TfrmLogin l;
    EXPECT_EQ(l.windowTitle(), "informações para login");
    EXPECT_EQ(itens(l.cbxProtocol), (QStringList{"Local", "NamedPipe", "SPX", "TCP"}));
    EXPECT_EQ(l.cbxProtocol->currentText(), "Local");
    EXPECT_EQ(l.edtServer->text(), "localhost");
    EXPECT_EQ(l.edtPassword->echoMode(), QLineEdit::Password);
}

// What the window shows at its fixed size: the tabs fit, no option name is
// cut, the file grids show five rows, "O&ptions:" is a mnemonic, passwords show "*".
TEST_F(ConsoleTest, EverythingFitsAndReadsAsWritten) {
    TfrmAdminTool c;
    // Showing the window may ask for a login, as the password is not set; the dialog is refused so
    // that the test goes on with a logged-out window.
    c.exibirDialogo = [](QDialog&) { return int(QDialog::Rejected); };
    c.show();
    // Sizes are final only after the pending layout and show events have run, so they are
    // processed before anything is measured.
    QCoreApplication::processEvents();
    QTabBar* abas = c.PageControl->tabBar();
    // The right edge of the last tab must lie inside the page control; otherwise the tab bar would
    // need scroll arrows to reach it.
    EXPECT_LE(abas->tabRect(abas->count() - 1).right(), c.PageControl->width());
    // Widgets on a page that is not current report themselves as not visible and may have no real
    // layout yet. So each page is brought to the front, and the grids of the other pages are
    // skipped.
    for (int i = 0; i < c.PageControl->count(); ++i) {
        c.PageControl->setCurrentIndex(i);
        QCoreApplication::processEvents();
        for (QTableWidget* g : {c.sgBackupOptions, c.sgRestoreOptions, c.sgValidateOptions,
                                c.sgProperties, c.sgStats}) {
            if (!g->isVisible()) continue;
            for (int r = 0; r < g->rowCount(); ++r)
                EXPECT_GE(g->columnWidth(0),
                          g->fontMetrics().horizontalAdvance(g->item(r, 0)->text()))
                    << g->item(r, 0)->text().toStdString();
        }
        for (QTableWidget* g : {c.sgBackupFiles, c.sgRestoreFiles, c.sgRestore}) {
            if (!g->isVisible()) continue;
            // Measured on the viewport, which leaves out the header and the scroll bars. With rows
            // of 20 pixels, for example, it has to be at least 100 pixels high.
            EXPECT_GE(g->viewport()->height(), 5 * g->rowHeight(0))
                << g->objectName().toStdString();
        }
    }
    // The label is found by its text. In a label the ampersand makes the next letter a shortcut,
    // but that works only with a buddy to receive the focus, which is what is checked next.
    QLabel* rotulo = nullptr;
    for (QLabel* l : c.tsRestore->findChildren<QLabel*>())
        if (l->text() == "O&ptions:") rotulo = l;
    ASSERT_TRUE(rotulo);
    EXPECT_EQ(rotulo->buddy(), c.sgRestoreOptions);
    TfrmLogin login;
    // The character comes from the widget's style, so a change of style could bring back the
    // platform's dot.
    EXPECT_EQ(login.edtPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter), '*');
}

TEST_F(ConsoleTest, OpeningTakesServerAndDatabaseFromTheMainWindow) {
    abrir();
    const struct {
        const char* banco;
        const char* servidor;
        const char* caminho;
    } casos[] = {
        {"127.0.0.1/3051:/dados/x.fdb", "127.0.0.1/3051", "/dados/x.fdb"},
        {"10.0.0.5:C:\\Dados\\X.GDB", "10.0.0.5", "C:\\Dados\\X.GDB"},
        {"/dados/x.fdb", "", "/dados/x.fdb"},
        {"servidor:/dados/x.fdb", "", "servidor:/dados/x.fdb"},
        // A long path is kept whole: a cut one names another file.
        {"127.0.0.1:/um/caminho/bem/comprido/que/passa/de/cinquenta/caracteres/x.fdb", "127.0.0.1",
         "/um/caminho/bem/comprido/que/passa/de/cinquenta/caracteres/x.fdb"},
    };
    for (const auto& k : casos) {
        // The fields are filled before AbrirConsole, which copies them into the new console; a
        // later change in the main window would not be seen by these checks.
        janela->EDBanco->setText(k.banco);
        janela->EDUsuario->setText("SYSDBA");
        janela->EDSenha->setText("segredo");
        const std::unique_ptr<TfrmAdminTool> c = AbrirConsole(*janela);
        EXPECT_EQ(c->ServerName, k.servidor) << k.banco;
        for (QLineEdit* e : {c->edtValidate, c->edtStatistics, c->edtProperties})
            EXPECT_EQ(e->text(), k.caminho) << k.banco;
        // The backup page does not receive the path, unlike the validation, statistics and
        // properties pages.
        EXPECT_EQ(c->edtBackupName->text(), "");
        EXPECT_EQ(c->UserName, "SYSDBA");
        EXPECT_EQ(c->Password, "segredo");
    }
    EXPECT_EQ(janela->OpesConsole1->text(), "Opções administrativas");
    EXPECT_TRUE(janela->MenuOpcoes->actions().contains(janela->OpesConsole1));
}

// Four situations in order: automatic login followed by logout, a missing password with the dialog
// refused, a wrong password, and the right one. The last three share one console, so they also
// show that a failed login can be tried again.
TEST_F(ConsoleTest, LoginIsAutomaticOrAsksAndAFailedOneStaysOut) {
    REQUIRE_TEST_SERVER();
    const Lugar lugar = Lugar::doServidor();
    {
        const auto c = console(lugar);
        EXPECT_EQ(c->protocolo(), ib::Protocol::TCP);
        // Login and Logout exclude each other, and the other commands follow Logout.
        EXPECT_FALSE(c->Login->isEnabled());
        EXPECT_TRUE(c->Logout->isEnabled() && c->Backup->isEnabled() && c->Restore->isEnabled() &&
                    c->AddUser->isEnabled());
        // SYSDBA has no names stored here, so its second column holds just the two separating
        // spaces.
        EXPECT_TRUE(usuarios(c->lstUsers).contains("SYSDBA|  "));
        // The console has seven separate services, and each one needs the server and the
        // credentials. One left out would fail later, when its own page is used.
        for (ib::Service* s : std::initializer_list<ib::Service*>{
                 &c->srvUsers, &c->srvBackup, &c->srvRestore, &c->srvValidate, &c->srvStats,
                 &c->srvConfig, &c->srvLog}) {
            EXPECT_EQ(s->serverName, lugar.servidor.host);
            EXPECT_EQ(s->params, (QStringList{"user_name=SYSDBA", "password=" + lugar.senha()}));
        }
        c->LogoutExecute();
        EXPECT_TRUE(c->Login->isEnabled());
        EXPECT_FALSE(c->Backup->isEnabled() || c->Restore->isEnabled() || c->AddUser->isEnabled());
        EXPECT_EQ(usuarios(c->lstUsers).size() > 0, true);  // the list stays
    }
    // A field empty: the dialog, filled with the others.
    TfrmAdminTool c;
    c.ServerName = lugar.servidor.host;
    c.UserName = "SYSDBA";
    QStringList vistos;
    // Records what the dialog was filled with and refuses it, so no login is attempted. The
    // protocol reads TCP because a server name is present.
    c.exibirDialogo = [&](QDialog& d) {
        auto& l = dynamic_cast<TfrmLogin&>(d);
        vistos << l.edtServer->text() << l.cbxProtocol->currentText() << l.edtUserName->text()
               << l.edtPassword->text();
        return int(QDialog::Rejected);
    };
    c.FormShow();
    // The empty last entry is the missing password, the reason the dialog came up at all.
    EXPECT_EQ(vistos, (QStringList{lugar.servidor.host, "TCP", "SYSDBA", ""}));
    EXPECT_FALSE(c.logado());
    // A wrong password: told why, and still logged out.
    c.exibirDialogo = [&](QDialog& d) {
        // Only the password is typed; server, protocol and user stay as the console filled them
        // in.
        dynamic_cast<TfrmLogin&>(d).edtPassword->setText("errada");
        return int(QDialog::Accepted);
    };
    c.LoginExecute();
    EXPECT_FALSE(c.logado());
    EXPECT_TRUE(c.Login->isEnabled());
    EXPECT_FALSE(c.Backup->isEnabled());
    // Exactly one box also shows that the refused dialog before it was not reported as an error.
    ASSERT_EQ(roteiro->exibidos().size(), 1u);
    EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Erro);
    // The console's own sentence comes first, then a line break and the reason given by the
    // server. The next check looks for the server's part.
    EXPECT_TRUE(roteiro->exibidos()[0].texto.startsWith("Não foi possível entrar no servidor.\r"));
    EXPECT_TRUE(roteiro->exibidos()[0].texto.contains("user name and password"));
    // The error has been checked; the script is emptied before the login that should succeed.
    roteiro->limpar();
    c.exibirDialogo = [&](QDialog& d) {
        dynamic_cast<TfrmLogin&>(d).edtPassword->setText(lugar.senha());
        return int(QDialog::Accepted);
    };
    c.LoginExecute();
    EXPECT_TRUE(c.logado());
    // The server log is loaded as part of a successful login.
    EXPECT_FALSE(c.edLog->toPlainText().isEmpty());
}

// Round trip with the start values: backup, restore into a new file, comparison of row counts and
// checksums. It also fixes which request flags the start values stand for, which is where a
// wrongly mapped grid value would show.
TEST_F(ConsoleTest, BackupWithDefaultsShowsTheServersLinesAndRestores) {
    for (const Lugar& lugar : lugares()) {
        roteiro->limpar();
        const QString banco = lugar.employee(pasta, "origem.fdb");
        const QString fbk = lugar.arquivo(pasta, "padrao.fbk");
        const QString destino = lugar.arquivo(pasta, "restaurado.fdb");
        const auto c = console(lugar);
        backup(*c, banco, fbk);
        EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
        // Defaults send nothing but verbose output.
        EXPECT_FALSE(c->srvBackup.metadataOnly || c->srvBackup.noGarbageCollect ||
                     c->srvBackup.ignoreLimbo || c->srvBackup.ignoreChecksums ||
                     c->srvBackup.nonTransportable || c->srvBackup.convertExternalTables);
        EXPECT_TRUE(c->srvBackup.verbose);
        // The output window is reached through ultimaSaida, and it is gone if that is null; the
        // test stops here instead of reading through it.
        ASSERT_TRUE(c->ultimaSaida);
        const QStringList linhas = c->ultimaSaida->linhas();
        EXPECT_GT(linhas.size(), 20);
        EXPECT_TRUE(linhas.first().startsWith("gbak:")) << linhas.first().toStdString();
        // This line closes a backup that ran to its end, so one occurrence means complete and not
        // run twice.
        EXPECT_TRUE(linhas.filter("closing file, committing, and finishing").size() == 1)
            << linhas.join("\n").toStdString();
        EXPECT_FALSE(c->Backup->isEnabled() == false);
        // Kept to show that the restore opens an output window of its own and does not add its
        // lines to the backup's.
        TfrmVerbose* primeira = c->ultimaSaida;
        restaurar(*c, fbk, destino);
        EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
        ASSERT_TRUE(c->ultimaSaida);
        EXPECT_NE(c->ultimaSaida.data(), primeira);
        EXPECT_EQ(c->ultimaSaida->linhas().filter("finishing, closing, and going home").size(), 1);
        EXPECT_EQ(lugar.contagens(destino), lugar.contagens(banco));
        EXPECT_EQ(lugar.soma(destino), lugar.soma(banco));
        // The page size comes from the restore grid, whose start value is 4096, and not from the
        // database that was backed up.
        EXPECT_EQ(lugar.pagina(destino), 4096);
    }
}

// "Cancelar" in the middle of a backup: the service is let go, the output says
// so, and the console goes on with the next one.
TEST_F(ConsoleTest, ACancelledBackupEndsAndTheConsoleGoesOn) {
    // Prefers the server and falls back to the embedded engine, so the test runs in either case.
    const Lugar lugar =
        testsupport::TestServer::available() ? Lugar::doServidor() : Lugar::embutido();
    // The employee database alone could be backed up before anyone could press a button. The table
    // added below holds 200000 rows of 200 characters, some 40 million characters, to leave time
    // for it.
    const QString banco = lugar.employee(pasta, "grande.fdb");
    {
        ib::Database db;
        lugar.abrir(db, banco);
        ib::Transaction tr(&db);
        ib::Query q(&db, &tr);
        q.setParamCheck(false);
        q.setSql("CREATE TABLE GRANDE (ID INTEGER, TEXTO VARCHAR(200))");
        q.execSql();
        // Firebird makes a new table usable only after its creation is committed, so the insert
        // goes in a second transaction.
        tr.commit();
        q.setSql(
            "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 200000) DO BEGIN "
            "INSERT INTO GRANDE VALUES (:I, LPAD(:I, 200, 'x')); I = I + 1; END END");
        q.execSql();
        tr.commit();
    }
    const auto c = console(lugar);
    bool cancelou = false;
    QTimer cancelador;
    // The backup call below does not return until the service ends, so the click has to come from
    // inside its event loop. The timer looks every 10 milliseconds whether the moment has come.
    QObject::connect(&cancelador, &QTimer::timeout, [&] {
        TFAguarde* aguarde = AguardeAtual();
        // Waits for the visible button and for five lines of output, which prove the service is
        // really at work. The flag lets just one click through, as the timer goes on firing.
        if (cancelou || !aguarde || !aguarde->BTCancelar->isVisible() || !c->ultimaSaida ||
            c->ultimaSaida->linhas().size() < 5)
            return;
        cancelou = true;
        QTest::mouseClick(aguarde->BTCancelar, Qt::LeftButton);
    });
    cancelador.start(10);
    backup(*c, banco, lugar.arquivo(pasta, "cancelado.fbk"));
    cancelador.stop();
    // If the backup finished before the click, the checks below would prove nothing about
    // cancelling, so the test stops here.
    ASSERT_TRUE(cancelou);
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    ASSERT_TRUE(c->ultimaSaida);
    const QStringList cortado = c->ultimaSaida->linhas();
    EXPECT_EQ(cortado.last(), "Cancelado pelo usuário");
    // The closing line of gbak must be absent: a cancelled run may not look like a finished one.
    EXPECT_TRUE(cortado.filter("closing file, committing, and finishing").isEmpty())
        << cortado.join("\n").toStdString();
    // The waiting window must be gone as well; its cancel button would otherwise refer to a
    // service already released.
    EXPECT_EQ(AguardeAtual(), nullptr);
    EXPECT_TRUE(c->Backup->isEnabled());
    // The next backup runs to its end.
    backup(*c, banco, lugar.arquivo(pasta, "inteiro.fbk"));
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    ASSERT_TRUE(c->ultimaSaida);
    EXPECT_EQ(c->ultimaSaida->linhas().filter("closing file, committing, and finishing").size(), 1);
}

// Changes one option at a time, makes a backup and restores it, then looks for the effect. Where
// the option leaves a trace in the restored database, that is what is checked; where it does not,
// the field of the request is, together with an unchanged checksum of the data.
TEST_F(ConsoleTest, EachOptionHasItsEffect) {
    const Lugar lugar =
        testsupport::TestServer::available() ? Lugar::doServidor() : Lugar::embutido();
    const QString banco = lugar.employee(pasta, "opcoes.fdb");
    const auto c = console(lugar);
    // Number of indexes marked inactive in the system tables, as text, since linhas() returns
    // texts.
    auto inativos = [&](const QString& d) {
        return lugar.linhas(d, "select count(*) from rdb$indices where rdb$index_inactive = 1")
            .value(0);
    };
    // Counts the fields that carry a validation condition, leaving out the ones that belong to the
    // system.
    auto validacoes = [&](const QString& d) {
        return lugar
            .linhas(d,
                    "select count(*) from rdb$fields where rdb$validation_blr is not null and "
                    "rdb$system_flag = 0")
            .value(0);
    };
    const struct {
        const char* nome;
        bool doBackup;
        // Row of the option in its grid, counted from 0 in the order checked by the window test:
        // backup row 1 is "Metadata Only", restore row 0 is the page size.
        int linha;
        const char* valor;
        // Called after the restore with the path of the restored database.
        std::function<void(const QString& restaurado)> confere;
    } casos[] = {
        {"metadata only", true, 1, "True",
         [&](const QString& d) {
             // The default of -1 tells a table that is missing from one that is empty: without it,
             // a copy that lost EMPLOYEE would pass.
             EXPECT_EQ(lugar.contagens(d).value("EMPLOYEE", -1), 0);
             EXPECT_EQ(lugar.catalogo(d), lugar.catalogo(banco));
         }},
        {"ignore checksums", true, 4, "Ignore",
         [&](const QString& d) {
             EXPECT_TRUE(c->srvBackup.ignoreChecksums);
             // Ignoring checksums changes nothing in the copy of a sound database, so the bytes
             // sent to the service are searched for the option as well.
             EXPECT_TRUE(
                 c->srvBackup.startParameters().contains(char(isc_spb_bkp_ignore_checksums)));
             EXPECT_EQ(lugar.soma(d), lugar.soma(banco));
         }},
        {"no garbage collection", true, 2, "False",
         [&](const QString& d) {
             EXPECT_TRUE(c->srvBackup.noGarbageCollect);
             EXPECT_EQ(lugar.soma(d), lugar.soma(banco));
         }},
        {"non-transportable", true, 0, "Non-Transportable",
         [&](const QString& d) {
             EXPECT_TRUE(c->srvBackup.nonTransportable);
             EXPECT_EQ(lugar.soma(d), lugar.soma(banco));
         }},
        {"validity conditions ignored", false, 5, "Ignore",
         [&](const QString& d) {
             // The source is checked too: nine conditions there and none in the copy show that the
             // option removed them, and not that there were none to begin with.
             EXPECT_EQ(validacoes(banco), "9");
             EXPECT_EQ(validacoes(d), "0");
         }},
        {"page size 8192", false, 0, "8192",
         [&](const QString& d) { EXPECT_EQ(lugar.pagina(d), 8192); }},
        {"page size 1024 is rounded up", false, 0, "1024",
         [&](const QString& d) { EXPECT_EQ(lugar.pagina(d), 4096); }},
        {"deactivated indexes", false, 4, "True",
         [&](const QString& d) {
             // No index is inactive in the source, so any found in the copy comes from the option.
             EXPECT_EQ(inativos(banco), "0");
             EXPECT_NE(inativos(d), "0");
         }},
        {"commit after each table", false, 2, "True",
         [&](const QString& d) {
             EXPECT_TRUE(c->srvRestore.oneAtATime);
             EXPECT_EQ(lugar.soma(d), lugar.soma(banco));
         }},
        {"no shadow", false, 3, "False",
         [&](const QString& d) {
             EXPECT_TRUE(c->srvRestore.noShadow);
             EXPECT_EQ(lugar.soma(d), lugar.soma(banco));
         }},
    };
    int n = 0;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        roteiro->limpar();
        // Every run starts from the grids' start values.
        TfrmAdminTool limpo;
        for (int i = 0; i < c->sgBackupOptions->rowCount(); ++i)
            escolher(*c, c->sgBackupOptions, i, coluna(limpo.sgBackupOptions, 1)[i]);
        for (int i = 0; i < c->sgRestoreOptions->rowCount(); ++i)
            escolher(*c, c->sgRestoreOptions, i, coluna(limpo.sgRestoreOptions, 1)[i]);
        escolher(*c, k.doBackup ? c->sgBackupOptions : c->sgRestoreOptions, k.linha, k.valor);
        // Reads the value back from the grid: one the editor had ignored would let the case run
        // with the default and perhaps pass.
        EXPECT_EQ(c->opcao(k.doBackup ? c->sgBackupOptions : c->sgRestoreOptions, k.linha),
                  k.valor);
        // The backup and its restored database share a number, which goes up in the second
        // statement: o0.fbk with o0.fdb, then o1.fbk with o1.fdb.
        const QString fbk = lugar.arquivo(pasta, QString("o%1.fbk").arg(n));
        const QString destino = lugar.arquivo(pasta, QString("o%1.fdb").arg(n++));
        backup(*c, banco, fbk);
        restaurar(*c, fbk, destino);
        EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
        k.confere(destino);
    }
}

// Follows the file grids into the request: a row without a name is dropped even if it has a size,
// gaps between rows do not matter, and an empty size is sent as 0. The two backup files are then
// restored into two database files, and at the end a page size that is no number is tried.
TEST_F(ConsoleTest, FileRowsAndVerboseNoneAreTakenAsTheGridsHoldThem) {
    const Lugar lugar = Lugar::embutido();
    const QString banco = lugar.employee(pasta, "arquivos.fdb");
    const auto c = console(lugar);
    c->edtBackupName->setText(banco);
    arquivo(c->sgBackupFiles, 0, pasta.file("a.fbk"), "600000");
    // A size with no file name. Together with the blank row 1 it shows that rows 0 and 3 become
    // entries 0 and 1 of the request.
    arquivo(c->sgBackupFiles, 2, "", "123");
    arquivo(c->sgBackupFiles, 3, pasta.file("b.fbk"));
    c->BackupExecute();
    ASSERT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    ASSERT_EQ(c->srvBackup.backupFiles.size(), 2);
    EXPECT_EQ(c->srvBackup.backupFiles[0].name, pasta.file("a.fbk"));
    // The typed size goes with the first file. The second has none and sends 0, so it takes what
    // does not fit in the first.
    EXPECT_EQ(c->srvBackup.backupFiles[0].length, 600000);
    EXPECT_EQ(c->srvBackup.backupFiles[1].length, 0);
    EXPECT_TRUE(QFileInfo::exists(pasta.file("b.fbk")));
    // The second run: no output window, and only the file listed now.
    QPointer<TfrmVerbose> primeira = c->ultimaSaida;
    ASSERT_TRUE(primeira);
    // Row 6 is "Verbose Output". With "None" no window is opened, so the console must still point
    // to the one of the first run.
    escolher(*c, c->sgBackupOptions, 6, "None");
    for (int i = 0; i < 4; ++i) arquivo(c->sgBackupFiles, i, "");
    arquivo(c->sgBackupFiles, 1, pasta.file("c.fbk"));
    c->BackupExecute();
    EXPECT_EQ(c->ultimaSaida.data(), primeira.data());
    // The list of the service must be rebuilt for each run; if it were added to, the two files of
    // the first run would still be in it.
    EXPECT_EQ(c->srvBackup.backupFiles.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(pasta.file("c.fbk")));
    // Restore from the two-file backup into two files, the first limited in pages.
    arquivo(c->sgRestoreFiles, 0, pasta.file("a.fbk"));
    // A backup split over files has to be given complete and in the order it was written.
    arquivo(c->sgRestoreFiles, 1, pasta.file("b.fbk"));
    arquivo(c->sgRestore, 0, pasta.file("r1.fdb"), "300");
    arquivo(c->sgRestore, 1, pasta.file("r2.fdb"));
    c->RestoreExecute();
    ASSERT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    ASSERT_EQ(c->srvRestore.databaseFiles.size(), 2);
    // For a restore the second column is a number of pages, not bytes: the first file takes 300
    // pages and the second, with 0, the rest.
    EXPECT_EQ(c->srvRestore.databaseFiles[0].pages, 300);
    EXPECT_EQ(c->srvRestore.databaseFiles[1].pages, 0);
    EXPECT_EQ(lugar.soma(pasta.file("r1.fdb")), lugar.soma(banco));
    // A page size that is no number stops the restore with the conversion error.
    escolher(*c, c->sgRestoreOptions, 0, "abc");
    EXPECT_EQ(c->opcao(c->sgRestoreOptions, 0), "abc");
    escolher(*c, c->sgRestoreOptions, 1, "Talvez");  // not a value of the row: ignored
    EXPECT_EQ(c->opcao(c->sgRestoreOptions, 1), "False");
    c->RestoreExecute();
    EXPECT_EQ(roteiro->textos(), QStringList{"'abc' não é um número inteiro válido"});
    // The conversion fails before the service is attached, so nothing is left to be released.
    EXPECT_FALSE(c->srvRestore.attached());
}

// Overwrites a target twice, first from a truncated backup and then from the whole one. The
// restore is made into a new file beside the target, and the names change places only when it is
// complete; so the first attempt must leave the target intact and the second must keep the old
// file under another name.
TEST_F(ConsoleTest, OverwriteReplacesOnlyAfterACompleteRestore) {
    for (const Lugar& lugar : lugares()) {
        roteiro->limpar();
        const QString banco = lugar.employee(pasta, "fonte.fdb");
        const QString alvo = lugar.employee(pasta, "alvo.fdb");
        const auto c = console(lugar);
        {
            ib::Database db;
            lugar.abrir(db, alvo);
            ib::Transaction tr(&db);
            ib::Query q(&db, &tr);
            // Makes the target differ from the source. If both had the same content, the checksums
            // could not tell whether the file had been exchanged.
            q.setSql("delete from salary_history");
            q.execSql();
            tr.commit();
        }
        // Fingerprint of the target before any restore. It is compared twice: with the target
        // after the failure, and with the file put aside after the success.
        const QByteArray somaAlvo = lugar.soma(alvo);
        const QString fbk = lugar.arquivo(pasta, "sobre.fbk");
        escolher(*c, c->sgBackupOptions, 6, "None");
        backup(*c, banco, fbk);
        // A backup cut short: the restore fails and the target is as it was.
        const QString curto = lugar.arquivo(pasta, "curto.fbk");
        {
            QFile f(fbk), g(curto);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly) && g.open(QIODevice::WriteOnly));
            // Two thirds of the bytes, so a backup of 900000 bytes becomes one of 600000: the
            // start is valid, and the restore fails when the data runs out, not at the header.
            g.write(f.read(f.size() * 2 / 3));
        }
        escolher(*c, c->sgRestoreOptions, 1, "True");
        restaurar(*c, curto, alvo);
        ASSERT_EQ(roteiro->exibidos().size(), 1u) << lugar.tcp;
        EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Erro);
        EXPECT_EQ(lugar.soma(alvo), somaAlvo);
        // Neither working name may remain: the first belongs to the database being built, the
        // second to the old target once it has been put aside.
        EXPECT_FALSE(QFileInfo::exists(alvo + ".novo-da-restauracao"));
        EXPECT_FALSE(QFileInfo::exists(alvo + ".antes-da-restauracao"));
        roteiro->limpar();
        // A complete one takes the target's place; the old file is kept.
        restaurar(*c, fbk, alvo);
        EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
        // Restored beside the target as a new database, then swapped.
        EXPECT_TRUE(c->srvRestore.create && !c->srvRestore.replace);
        // The target now has the content of the source, that is, with the rows deleted above
        // present again.
        EXPECT_EQ(lugar.soma(alvo), lugar.soma(banco));
        EXPECT_TRUE(lugar.online(alvo));
        // The file put aside must still be usable as a database, not merely exist.
        EXPECT_TRUE(lugar.online(alvo + ".antes-da-restauracao"));
        EXPECT_EQ(lugar.soma(alvo + ".antes-da-restauracao"), somaAlvo);
        EXPECT_FALSE(QFileInfo::exists(alvo + ".novo-da-restauracao"));
        // The user learns where the old database went from the last line of the output.
        EXPECT_TRUE(c->ultimaSaida->linhas().last().startsWith("Banco anterior guardado em "));
    }
}

// "Overwrite" with a second attachment open on the target: refused, saying
// from where, and that attachment's later commit is in the file at its path.
TEST_F(ConsoleTest, OverwriteWithAnotherAttachmentIsRefusedAndLosesNothing) {
    REQUIRE_TEST_SERVER();
    const Lugar lugar = Lugar::doServidor();
    const QString banco = lugar.employee(pasta, "fonte2.fdb");
    const QString alvo = lugar.employee(pasta, "alvo2.fdb");
    const auto c = console(lugar);
    const QString fbk = lugar.arquivo(pasta, "sobre2.fbk");
    escolher(*c, c->sgBackupOptions, 6, "None");
    backup(*c, banco, fbk);
    ib::Database outra;
    // Opened before the restore starts and kept open throughout it; this is the attachment the
    // console has to notice.
    lugar.abrir(outra, alvo);
    roteiro->limpar();
    escolher(*c, c->sgRestoreOptions, 1, "True");
    restaurar(*c, fbk, alvo);
    ASSERT_EQ(roteiro->exibidos().size(), 1u) << roteiro->relatorio().toStdString();
    // The message gives the number of other connections, and the user and address of the one
    // found, so that the person can be asked to leave.
    EXPECT_TRUE(roteiro->exibidos()[0].texto.startsWith(
        "O banco está em uso por mais 1 conexão: SYSDBA de 127.0.0.1"))
        << roteiro->exibidos()[0].texto.toStdString();
    {
        // Written after the refusal, through the attachment that was open all along. Had the file
        // been exchanged, this commit would have gone into the file put aside and be missing at
        // the original path.
        ib::Transaction tr(&outra);
        ib::Query q(&outra, &tr);
        q.setSql("insert into country values ('Atlântida', 'Concha')");
        q.execSql();
        tr.commit();
    }
    outra.close();
    // Read through a new connection by path, which shows what later users of the database will
    // find.
    EXPECT_EQ(lugar.linhas(alvo, "select currency from country where country = 'Atlântida'"),
              QStringList{"Concha"});
    EXPECT_TRUE(lugar.online(alvo));
    EXPECT_FALSE(QFileInfo::exists(alvo + ".novo-da-restauracao"));
    EXPECT_FALSE(QFileInfo::exists(alvo + ".antes-da-restauracao"));
}

// A restore at a page size the keys do not fit: the index cannot be made,
// the target stays as it was, and the new file is kept under a name that says so.
TEST_F(ConsoleTest, OverwriteThatLeavesAnIndexInactiveKeepsTheTarget) {
    // The target serves as its own source here: the backup is taken from it and restored over it,
    // and the page size is the one thing that differs.
    const Lugar lugar = Lugar::embutido();
    const QString alvo = lugar.bancoComIndice(pasta, "largo.fdb", 16384, 1000, 50);
    const QString soma = lugar.somaDeT(alvo);
    const auto c = console(lugar);
    const QString fbk = pasta.file("largo.fbk");
    escolher(*c, c->sgBackupOptions, 6, "None");
    backup(*c, alvo, fbk);
    roteiro->limpar();
    escolher(*c, c->sgRestoreOptions, 1, "True");
    // With pages of 4096 an index key may take about 1024 bytes, against 4096 bytes with the
    // target's pages of 16384. The data can still be restored, but the index cannot be built.
    escolher(*c, c->sgRestoreOptions, 0, "4096");
    restaurar(*c, fbk, alvo);
    ASSERT_EQ(roteiro->exibidos().size(), 1u) << roteiro->relatorio().toStdString();
    const QString texto = roteiro->exibidos()[0].texto;
    // The message must name both the index that failed and the file that was kept, as these are
    // what the user needs to look into it.
    EXPECT_TRUE(texto.contains("T_NOME") && texto.contains(alvo + ".restauracao-falhou"))
        << texto.toStdString();
    EXPECT_EQ(lugar.somaDeT(alvo), soma);
    EXPECT_EQ(lugar.pagina(alvo), 16384);
    EXPECT_TRUE(lugar.online(alvo));
    // The rejected database is renamed from its working name and not deleted, so both working
    // names have to be free afterwards.
    EXPECT_TRUE(QFileInfo::exists(alvo + ".restauracao-falhou"));
    EXPECT_FALSE(QFileInfo::exists(alvo + ".novo-da-restauracao"));
    EXPECT_FALSE(QFileInfo::exists(alvo + ".antes-da-restauracao"));
}

// Firebird 3 refuses a validation that finds damage with a summary: the
// output window shows it and the server-log lines of that run.
TEST_F(ConsoleTest, ValidationOfADamagedFileListsItsProblems) {
    REQUIRE_TEST_SERVER();
    const Lugar lugar = Lugar::doServidor();
    const QString banco = lugar.bancoComIndice(pasta, "estragado.fdb", 8192, 40, 20000);
    // Damages the file directly on disk, before the console opens it. A result above zero is
    // required, since with no page changed the validation would rightly find nothing.
    ASSERT_GT(admintest::danificarPagina(banco, 8192, 7, 128, 1, false), 0);
    const auto c = console(lugar);
    c->edtValidate->setText(banco);
    c->ValidateExecute();
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    ASSERT_TRUE(c->ultimaSaida);
    const QStringList l = c->ultimaSaida->linhas();
    // The heading is the same as for a sound database; what follows it is what differs.
    EXPECT_EQ(l.value(0), "Database - " + banco);
    // The summary; its counts ("Number of index page errors") are left out by
    // Firebird 3 now and then under load, so the summary line is what is asked.
    EXPECT_FALSE(l.filter("Summary of validation errors").isEmpty()) << l.join("\n").toStdString();
    // The server log's lines of this run: what is wrong, and where.
    EXPECT_FALSE(l.filter(QRegularExpression("Index \\d+ is corrupt on page \\d+")).isEmpty())
        << l.join("\n").toStdString();
    // Accepts any count that does not begin with 0. The exact number is left open because it
    // depends on what the damage leads to.
    EXPECT_FALSE(l.filter(QRegularExpression("Validation finished: [1-9]\\d* errors")).isEmpty());
    // The sentence for a sound database must not appear along with the problems.
    EXPECT_TRUE(l.filter("No database validation errors were found.").isEmpty());
}

TEST_F(ConsoleTest, BrowsingAndKeysOfTheFileGrids) {
    TfrmAdminTool c;
    // Before a login the protocol is the local one.
    QStringList escolhidos;
    // Fifteen names, more than the eleven rows the backup grid starts with, so that filling the
    // restore grid cannot rely on a short list. The grid ends with one row per file.
    for (int i = 0; i < 15; ++i) escolhidos << QString("/b/%1.gbk").arg(i);
    roteiro->escolherArquivos(escolhidos);
    c.sgRestoreFilesDblClick();
    EXPECT_EQ(c.sgRestoreFiles->rowCount(), 15);
    EXPECT_EQ(coluna(c.sgRestoreFiles, 0), escolhidos);
    ASSERT_EQ(roteiro->exibidos().size(), 1u);
    EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::AbrirArquivos);
    EXPECT_EQ(roteiro->exibidos()[0].texto, "Backup files (*.gbk)|*.gbk|All files (*.*)|*.*");
    // The next check reads box 0, so the box of the first dialog is cleared.
    roteiro->limpar();
    roteiro->escolherArquivo("/d/banco.gdb");
    c.btnDatabaseLookupClick();
    EXPECT_EQ(c.edtBackupName->text(), "/d/banco.gdb");
    EXPECT_EQ(roteiro->exibidos()[0].texto, "(*.gdb) InterBase Database|*.gdb|(*.*) All Files|*.*");
    roteiro->limpar();

    QTableWidget* g = c.sgBackupFiles;
    // Hands the key straight to the handler, so neither focus nor a visible window is needed. The
    // result says whether the handler took the key.
    auto tecla = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, k, m);
        return c.sgFilesKeyDown(g, &e);
    };
    g->setCurrentCell(0, 0);
    // Enter moves on from a cell just when it holds something; in an empty one the key is not
    // taken and the position stays.
    EXPECT_FALSE(tecla(Qt::Key_Return));  // empty cell
    EXPECT_EQ(g->currentColumn(), 0);
    // Ctrl+Tab goes through the cells in reading order: from row 0, column 0 to column 1, then to
    // column 0 of row 1.
    EXPECT_TRUE(tecla(Qt::Key_Tab, Qt::ControlModifier));
    EXPECT_EQ(g->currentColumn(), 1);
    EXPECT_TRUE(tecla(Qt::Key_Tab, Qt::ControlModifier));
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(g->currentColumn(), 0);
    // The last cell of the last of eleven rows. Enter here adds a twelfth row and goes to its
    // first cell, so the list of files can grow without limit from the fixed start size.
    g->setCurrentCell(10, 1);
    arquivo(g, 10, "x", "5");
    EXPECT_TRUE(tecla(Qt::Key_Return));
    EXPECT_EQ(g->rowCount(), 12);
    EXPECT_EQ(g->currentRow(), 11);
    EXPECT_EQ(g->currentColumn(), 0);
}

// The service reads backup files from the disk of the server, while a file dialog would show the
// disk of this machine; names chosen there could mean nothing to the server.
TEST_F(ConsoleTest, BrowsingBackupFilesOverTcpIsRefused) {
    REQUIRE_TEST_SERVER();
    const auto c = console(Lugar::doServidor());
    c->sgRestoreFilesDblClick();
    EXPECT_EQ(roteiro->textos(), QStringList{"Can Only broswe local machine"});
    EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Mensagem);
}

// While a service runs the event loop keeps turning, so the user can still click. The test uses
// one pass of that loop to look at the commands, close the output window and try to close the
// console, then checks how the run ended.
TEST_F(ConsoleTest, ARunningServiceHoldsTheCommandsAndAClosedWindowStillHearsTheEnd) {
    const Lugar lugar = Lugar::embutido();
    const QString banco = lugar.employee(pasta, "ocupado.fdb");
    {
        // Rows enough for the backup to run over many reads of its output, so
        // that the event loop turns while it runs whatever the machine's speed.
        ib::Database db;
        lugar.abrir(db, banco);
        ib::Transaction tr(&db);
        ib::Query q(&db, &tr);
        q.setSql(QStringLiteral("CREATE TABLE MUITAS (ID INTEGER, TEXTO VARCHAR(200))"));
        q.execSql();
        tr.commit();
        q.setSql(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < "
                           "200000) DO BEGIN INSERT INTO MUITAS VALUES (:I, LPAD('', 200, "
                           "'x')); I = I + 1; END END"));
        q.execSql();
        tr.commit();
    }
    const auto c = console(lugar);
    QStringList habilitadas;
    bool fechou = false;
    int terminou = 0;
    // Counts how often the dialog finishes. It must stay at 0, as reject() during a run is to be
    // ignored.
    QObject::connect(c.get(), &QDialog::finished, [&] { ++terminou; });
    // Runs at the first pass of the event loop inside the backup.
    QTimer::singleShot(0, [&] {
        // Collects the commands that are wrongly enabled, so that a failure lists them by name.
        for (QAction* a : {c->Login, c->Logout, c->Backup, c->Restore, c->AddUser})
            if (a->isEnabled()) habilitadas << a->text();
        // The close happens with the service still writing to that window; the run has to cope
        // with the window being gone.
        if (c->ultimaSaida) fechou = c->ultimaSaida->close();
        // The console stays while the run goes on.
        c->reject();
        QCloseEvent fechar;
        // Sent directly, to cover the title bar's close button apart from reject(), which is what
        // the Escape key calls.
        QCoreApplication::sendEvent(c.get(), &fechar);
        EXPECT_FALSE(fechar.isAccepted());
    });
    backup(*c, banco, pasta.file("ocupado.fbk"));
    // Also shows that the timer ran during the backup: if it had not, this flag would still be
    // false.
    EXPECT_TRUE(fechou);
    EXPECT_TRUE(habilitadas.isEmpty()) << habilitadas.join(",").toStdString();
    EXPECT_EQ(terminou, 0);
    // The pointer to the closed window has become null by itself, which is how the console can
    // tell there is nowhere left to write.
    EXPECT_FALSE(c->ultimaSaida);
    // With the output window closed, the end of the run is announced in a message box instead.
    EXPECT_EQ(roteiro->textos(), QStringList{"A operação \"Backup\" terminou."});
    EXPECT_TRUE(c->Backup->isEnabled());
    // Restoring the backup shows that closing the window did not cut it short.
    restaurar(*c, pasta.file("ocupado.fbk"), pasta.file("ocupado2.fdb"));
    EXPECT_EQ(lugar.soma(pasta.file("ocupado2.fdb")), lugar.soma(banco));
}

// Removes a test's user whatever the test did.
struct SemUsuario {
    // A reference, so the place has to outlive this object; in the test it is declared first and
    // therefore destroyed last.
    const Lugar& lugar;
    QString nome;
    // Uses a service of its own, not the console's, since the test may have stopped at any point.
    // Errors are swallowed: after a successful test the user no longer exists, and an exception
    // leaving a destructor would end the program.
    ~SemUsuario() {
        try {
            ib::SecurityService s;
            s.protocol = ib::Protocol::TCP;
            s.serverName = lugar.servidor.host;
            s.params = {"user_name=SYSDBA", "password=" + lugar.senha()};
            s.attach();
            s.userName = nome;
            s.deleteUser();
        } catch (const ib::Error&) {
        }
    }
};

// Tries a real login on the server with the given password. This is the proof the tests use that
// an account or a password exists, independent of what the console lists. A refusal arrives as an
// exception and becomes false.
bool entra(const Lugar& lugar, const QString& usuario, const QString& senha) {
    ib::Service s;
    s.protocol = ib::Protocol::TCP;
    s.serverName = lugar.servidor.host;
    s.params = {"user_name=" + usuario, "password=" + senha};
    try {
        s.attach();
        return s.attached();
    } catch (const ib::Error&) {
        return false;
    }
}

// Finds a user by the exact name in the first column and makes it both current and selected, as a
// click would. Gives null when the name is not listed, so callers assert on it before using a
// command that needs a selection.
QTreeWidgetItem* selecionar(TfrmAdminTool& c, const QString& nome) {
    for (int i = 0; i < c.lstUsers->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = c.lstUsers->topLevelItem(i);
        if (item->text(0) != nome) continue;
        c.lstUsers->setCurrentItem(item);
        item->setSelected(true);
        return item;
    }
    return nullptr;
}

// Follows one account through its life: added, edited, an edit cancelled, a deletion refused and
// then confirmed. After the steps that matter, the list shows what the console believes and
// entra() what the server really has.
TEST_F(ConsoleTest, UsersAreAddedEditedAndDeletedOnTheTestServer) {
    REQUIRE_TEST_SERVER();
    const Lugar lugar = Lugar::doServidor();
    // The process id keeps runs that share the server from using the same account. The name stays
    // well under the limit of 31 characters: eight for the prefix, plus the digits.
    const QString nome = "CONSOLE_" + QString::number(QCoreApplication::applicationPid());
    // Declared before the console, so the account is removed after the console is gone, on an
    // early exit too.
    const SemUsuario limpeza{lugar, nome};
    const auto c = console(lugar);
    EXPECT_FALSE(c->EditUser->isEnabled());
    ASSERT_TRUE(selecionar(*c, "SYSDBA"));
    EXPECT_TRUE(c->EditUser->isEnabled());
    // SYSDBA may be edited but not deleted from here; for the account created below, both are
    // allowed.
    EXPECT_FALSE(c->DeleteUser->isEnabled());

    // Adding: every field empty and editable; Ok only while the passwords match.
    c->exibirDialogo = [&](QDialog& d) {
        // The cast is to a reference, so a dialog of another kind throws instead of passing
        // unnoticed.
        auto& u = dynamic_cast<TfrmUserInformation&>(d);
        EXPECT_EQ(u.windowTitle(), "Informações do Usuário");
        EXPECT_EQ(u.pedido(), TfrmUserInformation::Pedido::Adicionar);
        EXPECT_FALSE(u.edtUser->isReadOnly());
        for (QLineEdit* e : {u.edtUser, u.edtPassword, u.edtConfirmPassword, u.edtFirstName,
                             u.edtMiddleName, u.edtLastName}) {
            EXPECT_EQ(e->text(), "");
            // Firebird 3 stores names of up to 31 characters; the same limit is set on the
            // password fields.
            EXPECT_EQ(e->maxLength(), 31);
        }
        EXPECT_FALSE(u.Ok->isEnabled());  // no name yet
        u.edtUser->setText(nome);
        u.edtPassword->setText("primeira");
        EXPECT_FALSE(u.Ok->isEnabled());
        u.edtConfirmPassword->setText("primeira");
        EXPECT_TRUE(u.Ok->isEnabled());
        // The button must follow the action, whose state was just checked.
        EXPECT_TRUE(u.btnOk->isEnabled());
        u.edtFirstName->setText("Ana");
        u.edtLastName->setText("Souza");
        // Triggers the action as the button would; the dialog then sends the request itself, and
        // its result tells the console whether to refresh the list.
        u.Ok->trigger();
        return u.result();
    };
    c->AddUserExecute();
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    // Two spaces between the names, because the empty middle name keeps its separators.
    EXPECT_TRUE(usuarios(c->lstUsers).contains(nome + "|Ana  Souza"));
    EXPECT_TRUE(entra(lugar, nome, "primeira"));

    // Editing: the name read only, empty passwords, the stored names.
    ASSERT_TRUE(selecionar(*c, nome));
    EXPECT_TRUE(c->DeleteUser->isEnabled());
    c->exibirDialogo = [&](QDialog& d) {
        auto& u = dynamic_cast<TfrmUserInformation&>(d);
        EXPECT_EQ(u.pedido(), TfrmUserInformation::Pedido::Modificar);
        EXPECT_EQ(u.edtUser->text(), nome);
        EXPECT_TRUE(u.edtUser->isReadOnly());
        EXPECT_EQ(u.edtPassword->text(), "");
        EXPECT_EQ(u.edtConfirmPassword->text(), "");
        EXPECT_EQ(u.edtFirstName->text(), "Ana");
        EXPECT_EQ(u.edtMiddleName->text(), "");
        // These texts were read back from the server, so they also confirm that the names were
        // stored when the user was added.
        EXPECT_EQ(u.edtLastName->text(), "Souza");
        EXPECT_TRUE(u.Ok->isEnabled());  // both empty: the same text
        u.edtPassword->setText("x");
        EXPECT_FALSE(u.Ok->isEnabled());
        // Going back to empty makes the two fields equal again, and an empty password means
        // leaving the stored one alone.
        u.edtPassword->clear();
        // The middle name is the one change sent, which lets the checks below tell it from the
        // fields that should stay.
        u.edtMiddleName->setText("Maria");
        u.Ok->trigger();
        return u.result();
    };
    c->EditUserExecute();
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    EXPECT_TRUE(usuarios(c->lstUsers).contains(nome + "|Ana Maria Souza"));
    // The empty password was left out: the stored one still logs in.
    EXPECT_TRUE(entra(lugar, nome, "primeira"));

    // Cancelling sends nothing and does not refresh.
    c->lstUsers->topLevelItem(0)->setText(1, "marcado");
    c->exibirDialogo = [](QDialog&) { return int(QDialog::Rejected); };
    ASSERT_TRUE(selecionar(*c, nome));
    c->EditUserExecute();
    EXPECT_EQ(c->lstUsers->topLevelItem(0)->text(1), "marcado");

    // Deleting: asked first; No keeps the user.
    ASSERT_TRUE(selecionar(*c, nome));
    roteiro->responderNao();
    c->DeleteUserExecute();
    // The account still accepts its password, so answering No sent nothing to the server.
    EXPECT_TRUE(entra(lugar, nome, "primeira"));
    roteiro->responderSim();
    // The selection is made again before the command, which deletes whichever user is selected.
    ASSERT_TRUE(selecionar(*c, nome));
    c->DeleteUserExecute();
    // The same question twice, once for each attempt; the script was not cleared in between.
    EXPECT_EQ(roteiro->textos(), (QStringList{"Are you certain you wish to delete this user?",
                                              "Are you certain you wish to delete this user?"}));
    EXPECT_FALSE(usuarios(c->lstUsers).join(",").contains(nome));
    EXPECT_FALSE(entra(lugar, nome, "primeira"));
}

TEST_F(ConsoleTest, NamesLongerThan31CharactersCannotBeTyped) {
    ib::SecurityService s;
    // The service is never attached: the limit belongs to the fields and needs no server.
    TfrmUserInformation u(nullptr, s);
    for (QLineEdit* e : u.findChildren<QLineEdit*>()) {
        // Typed key by key, as a person would. Of 32 characters the last is refused, leaving 31.
        QTest::keyClicks(e, QString(32, 'A'));
        EXPECT_EQ(e->text().size(), 31) << e->objectName().toStdString();
    }
}

// ---- validation, statistics, properties ----

QMap<QString, QString> cabecalho(const QStringList& linhas) {
    QMap<QString, QString> r;
    for (const QString& l : linhas) {
        const QStringList partes = l.trimmed().split(QRegularExpression("\\t+"));
        if (partes.size() == 2) r[partes[0].trimmed()] = partes[1].trimmed();
    }
    return r;
}

// Asks Firebird's own command line tool for the header of the file. It does not pass through the
// console or its services, so it serves as an independent reference.
QStringList fbstat(const QString& arquivo) {
    QProcess p;
    p.start("fbstat", {"-h", arquivo});
    // A non-fatal check, as the fatal kind cannot be used in a function that returns a value.
    // After a failure the output is empty or partial, and the caller's comparisons fail in turn.
    EXPECT_TRUE(p.waitForFinished(60000));
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n');
}

// Validates twice, first with the start values and then with two options on, and looks at both the
// flags of the request and the report.
TEST_F(ConsoleTest, ValidationOfASoundDatabaseFindsNoErrors) {
    for (const Lugar& lugar : lugares()) {
        roteiro->limpar();
        const QString banco = lugar.employee(pasta, "valida.fdb");
        const auto c = console(lugar);
        c->edtValidate->setText(banco);
        EXPECT_TRUE(c->Validate->isEnabled());
        c->ValidateExecute();
        EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
        // The start values ask for a plain validation; the three options map to the other flags,
        // which must stay off.
        EXPECT_TRUE(c->srvValidate.validateDb);
        EXPECT_FALSE(c->srvValidate.full || c->srvValidate.checkDb ||
                     c->srvValidate.ignoreChecksum);
        ASSERT_TRUE(c->ultimaSaida);
        const QStringList l = c->ultimaSaida->linhas();
        // The next checks index the first four lines directly, so a shorter report has to stop the
        // test.
        ASSERT_GE(l.size(), 4);
        EXPECT_EQ(l[0], "Database - " + banco);
        EXPECT_EQ(l[1], "");
        EXPECT_EQ(l[2], "No database validation errors were found.");
        // Firebird 3's report is in the server's log, shown from there.
        EXPECT_TRUE(l[3].startsWith("O Firebird 3 grava o resultado desta validação no log"))
            << l.join("\n").toStdString();
        EXPECT_FALSE(l.filter("Validation finished: 0 errors").isEmpty())
            << l.join("\n").toStdString();
        // Fragments and read only send full and check-only together.
        escolher(*c, c->sgValidateOptions, 0, "True");
        escolher(*c, c->sgValidateOptions, 1, "True");
        escolher(*c, c->sgValidateOptions, 2, "Sim");  // not a value: ignored
        // The first two rows changed; the third kept "False" because the text it was given is not
        // one of its choices.
        EXPECT_EQ(coluna(c->sgValidateOptions, 1), (QStringList{"True", "True", "False"}));
        c->ValidateExecute();
        EXPECT_TRUE(c->srvValidate.validateDb && c->srvValidate.full && c->srvValidate.checkDb);
        EXPECT_EQ(c->ultimaSaida->linhas().value(2), "No database validation errors were found.");
    }
}

// Compares the console's header report with that of fbstat, then runs the other choices of the
// list. Their reports are checked just for having content and an end.
TEST_F(ConsoleTest, HeaderStatisticsMatchFbstat) {
    const Lugar lugar = Lugar::embutido();
    const QString banco = lugar.employee(pasta, "stats.fdb");
    const QMap<QString, QString> esperado = cabecalho(fbstat(banco));
    // Makes sure the reference could be read: if it were empty, there would be nothing to compare
    // with.
    ASSERT_TRUE(esperado.contains("Page size"));
    const auto c = console(lugar);
    c->edtStatistics->setText(banco);
    // Position 3 is "Header Page" in the order fixed by the window test; the same text has to
    // appear in the grid beside the list.
    c->cbStats->setCurrentIndex(3);
    EXPECT_EQ(c->sgStats->item(0, 1)->text(), "Header Page");
    c->StatisticsExecute();
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    EXPECT_TRUE(c->srvStats.headerPages);
    EXPECT_FALSE(c->srvStats.dataPages || c->srvStats.indexPages || c->srvStats.systemRelations ||
                 c->srvStats.dbLog);
    const QStringList l = c->ultimaSaida->linhas();
    EXPECT_EQ(l.first(), "Database Stats - " + banco);
    EXPECT_EQ(l.last(), "Done");
    const QMap<QString, QString> visto = cabecalho(l);
    // A selection of header entries that do not change between the two readings of an idle
    // database.
    for (const char* chave : {"Page size", "ODS version", "Oldest transaction", "Next transaction",
                              "Database dialect", "Attributes", "Creation date"})
        EXPECT_EQ(visto.value(chave), esperado.value(chave)) << chave;
    // Each other choice has its report; the database log is refused by Firebird 3.
    for (int i : {0, 1, 4, 5}) {
        c->cbStats->setCurrentIndex(i);
        c->StatisticsExecute();
        EXPECT_EQ(c->ultimaSaida->linhas().last(), "Done") << i;
        EXPECT_GT(c->ultimaSaida->linhas().size(), 3) << i;
    }
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    c->cbStats->setCurrentIndex(2);
    c->StatisticsExecute();
    ASSERT_EQ(roteiro->exibidos().size(), 1u);
    EXPECT_EQ(roteiro->exibidos()[0].tipo, TipoCaixa::Erro);
}

// Reads the properties, changes them in steps and reads them back, on each engine in turn. Two
// rules are at stake: just the changed rows are sent, and the read only row is placed where the
// other changes can still be written, last when turning it on and first when turning it off.
TEST_F(ConsoleTest, PropertiesLookupMatchesFbstatAndApplySendsOnlyTheChanges) {
    for (const Lugar& lugar : lugares()) {
        roteiro->limpar();
        const QString banco = lugar.employee(pasta, "props.fdb");
        const QMap<QString, QString> esperado = cabecalho(fbstat(banco));
        ib::DatabaseInfo info;
        {
            // The block closes this connection before the console starts, so it cannot get in the
            // way of the changes made there.
            ib::Database db;
            lugar.abrir(db, banco);
            info = ib::DatabaseInfo::read(db);
        }
        const auto c = console(lugar);
        c->edtProperties->setText(banco);
        // Before a lookup nothing is known: no value shows, not even "Enabled".
        EXPECT_EQ(c->cbProperties->currentText(), "");
        // Before a lookup the dialect row has no value: no item, no error.
        escolher(*c, c->sgProperties, 2, "");
        EXPECT_EQ(c->cbProperties->currentIndex(), -1);
        EXPECT_FALSE(c->Apply->isEnabled());
        c->LookupExecute();
        EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
        EXPECT_EQ(c->stxPageSize->text(), esperado.value("Page size"));
        EXPECT_EQ(c->stxDBPages->text(), QString::number(info.pagesAllocated));
        EXPECT_EQ(c->stxDBOwner->text(), "SYSDBA");
        // Row by row: forced writes from the attributes fbstat prints, the sweep interval read by
        // the test's own connection, the dialect from fbstat, and a database that is not read
        // only.
        EXPECT_EQ(
            coluna(c->sgProperties, 1),
            (QStringList{
                esperado.value("Attributes").contains("force write") ? "Enabled" : "Disabled",
                QString::number(info.sweepInterval), esperado.value("Database dialect"), "False"}));
        EXPECT_EQ(c->lvSecondaryFiles->topLevelItemCount(), 0);
        // A lookup fills the grid but is not a change by the user, so there is nothing to apply
        // yet.
        EXPECT_FALSE(c->Apply->isEnabled());

        // Only the sweep interval changed: one request, and Apply off after.
        escolher(*c, c->sgProperties, 1, "5000");
        EXPECT_TRUE(c->Apply->isEnabled());
        c->ApplyExecute();
        EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
        // The names of the requests sent in this run, in order. The three untouched rows must not
        // be among them.
        EXPECT_EQ(c->pedidosAplicados, QStringList{"Sweep Interval"});
        EXPECT_FALSE(c->Apply->isEnabled());
        // A sweep interval that is no number changes nothing, read only included.
        escolher(*c, c->sgProperties, 3, "True");
        // Two changes are now pending, one valid and one not.
        escolher(*c, c->sgProperties, 1, "muito");
        c->ApplyExecute();
        EXPECT_EQ(roteiro->textos(), QStringList{"'muito' não é um número inteiro válido"});
        // The number is converted before the first request goes out, so a bad one cannot leave
        // half of the changes applied.
        EXPECT_TRUE(c->pedidosAplicados.isEmpty());
        // The changes are still pending, so the user can correct the number and apply again.
        EXPECT_TRUE(c->Apply->isEnabled());
        // Read only with another change: the other first, read only last.
        roteiro->limpar();
        escolher(*c, c->sgProperties, 1, "6000");
        c->ApplyExecute();
        EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
        // "Read Only" was chosen before the failed attempt and is still pending. It goes last
        // because the sweep interval could not be written once the database is read only.
        EXPECT_EQ(c->pedidosAplicados, (QStringList{"Sweep Interval", "Read Only"}));
        {
            // Reads the result through a connection of its own instead of trusting the console's
            // grid.
            ib::Database db;
            lugar.abrir(db, banco);
            const ib::DatabaseInfo depois = ib::DatabaseInfo::read(db);
            EXPECT_TRUE(depois.readOnly);
            EXPECT_EQ(depois.sweepInterval, 6000);
        }
        roteiro->limpar();
        c->LookupExecute();
        // Leaves out the first row, forced writes, which has not been touched so far.
        EXPECT_EQ(coluna(c->sgProperties, 1).mid(1), (QStringList{"6000", "3", "True"}));
        // Back to read-write first: a read-only database takes no other change.
        escolher(*c, c->sgProperties, 3, "False");
        escolher(*c, c->sgProperties, 0, "Disabled");
        c->ApplyExecute();
        EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
        // The order is now reversed: with the database read only, forced writes can be changed
        // only after that has been undone.
        EXPECT_EQ(c->pedidosAplicados, (QStringList{"Read Only", "Forced Writes"}));
        ib::Database db;
        lugar.abrir(db, banco);
        const ib::DatabaseInfo fim = ib::DatabaseInfo::read(db);
        EXPECT_FALSE(fim.readOnly);
        EXPECT_FALSE(fim.forcedWrites);
    }
}

// Looks up the same database twice and expects a single entry. The list must be emptied on each
// lookup; if it were added to, the file would appear twice.
TEST_F(ConsoleTest, SecondaryFilesAreListedOnceAfterTwoLookups) {
    const Lugar lugar = Lugar::embutido();
    const QString segundo = pasta.file("multi.fd2");
    const QString banco = pasta.file("multi.fdb");
    // Creates a database in two files, the second taking over at page 1000; the employee database
    // used elsewhere has no secondary file to list.
    ib::Database::createDatabase("CREATE DATABASE '" + banco +
                                 "' USER 'SYSDBA' PASSWORD 'masterkey' FILE '" + segundo +
                                 "' STARTING AT PAGE 1000");
    const auto c = console(lugar);
    c->edtProperties->setText(banco);
    c->LookupExecute();
    c->LookupExecute();
    EXPECT_TRUE(roteiro->exibidos().empty()) << roteiro->relatorio().toStdString();
    ASSERT_EQ(c->lvSecondaryFiles->topLevelItemCount(), 1);
    EXPECT_EQ(c->lvSecondaryFiles->topLevelItem(0)->text(0), segundo);
    // The second column is the page where the file starts, the same number given when it was
    // created.
    EXPECT_EQ(c->lvSecondaryFiles->topLevelItem(0)->text(1), "1000");
}

}  // namespace
