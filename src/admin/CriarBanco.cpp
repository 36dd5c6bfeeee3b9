/*
 * Asks for a path, a user, a password and a page size, and creates a Firebird database from them.
 * The fields are read once, when the user runs the creation, and become the text of a single
 * CREATE DATABASE statement that a worker executes. Once that returns without an error, the path
 * and login go to the shared connection service and the dialog is accepted. A failure shows a
 * message and leaves the dialog open with its fields as typed, ready for another try.
 */
#include "admin/CriarBanco.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

#include "ib/Identifier.h"
#include "platform/CamposTexto.h"
#include "workspace/Servico.h"
#include "workspace/ServicoConexao.h"
#include "workspace/Trabalho.h"

// Path, user and password pass through ib::quoteLiteral, so a quote character inside one of them
// cannot end its clause early. `pagina` goes in as it stands and must be a plain number: with
// "8192" the last line reads PAGE_SIZE 8192.
QString ComandoCriarBanco(const QString& banco, const QString& usuario, const QString& senha,
                          const QString& pagina) {
    const QString fim = QStringLiteral("\r\n");
    return QStringLiteral("CREATE DATABASE ") + ib::quoteLiteral(banco) + QLatin1Char(' ') +
           QStringLiteral("USER ") + ib::quoteLiteral(usuario, QLatin1Char('"')) + fim +
           QStringLiteral("PASSWORD ") + ib::quoteLiteral(senha, QLatin1Char('"')) + fim +
           QStringLiteral("PAGE_SIZE ") + pagina + fim;
}

// The window flags ask for a title and the minimize and maximize buttons but no close button, so
// "Cancelar" is the visible way out.
TFCriarBanco::TFCriarBanco(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinMaxButtonsHint) {
    setObjectName(QStringLiteral("FCriarBanco"));
    setWindowTitle(QStringLiteral("Novo banco de dados"));
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(QStringLiteral("Banco de Dados"), this));
    auto* linha = new QHBoxLayout();
    EDBanco = new QLineEdit(this);
    EDBanco->setObjectName(QStringLiteral("EDBanco"));
    EDBanco->setMinimumWidth(300);
    SBArquivo = new QToolButton(this);
    SBArquivo->setObjectName(QStringLiteral("SBArquivo"));
    SBArquivo->setText(QStringLiteral("..."));
    linha->addWidget(EDBanco);
    linha->addWidget(SBArquivo);
    raiz->addLayout(linha);

    auto* grade = new QGridLayout();
    grade->addWidget(new QLabel(QStringLiteral("Usuário"), this), 0, 0);
    grade->addWidget(new QLabel(QStringLiteral("Senha"), this), 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Pagina"), this), 0, 2);
    EDUsuario = new QLineEdit(this);
    EDUsuario->setObjectName(QStringLiteral("EDUsuario"));
    // Firebird keeps user names created without quotes in upper case, so the field follows that
    // form while the user types.
    platform::MaiusculasAoDigitar(EDUsuario);
    EDSenha = new QLineEdit(this);
    EDSenha->setObjectName(QStringLiteral("EDSenha"));
    // Firebird passwords are case-sensitive: kept as typed, as in the main window.
    platform::SenhaComAsteriscos(EDSenha);
    CBPagina = new QComboBox(this);
    CBPagina->setObjectName(QStringLiteral("CBPagina"));
    // Firebird 3 makes 4096 of anything smaller: only the sizes it keeps.
    CBPagina->addItems({QStringLiteral("4096"), QStringLiteral("8192"), QStringLiteral("16384")});
    // 4096 is preselected; the list is not editable, so only one of these sizes can reach the
    // statement.
    CBPagina->setCurrentIndex(0);
    grade->addWidget(EDUsuario, 1, 0);
    grade->addWidget(EDSenha, 1, 1);
    grade->addWidget(CBPagina, 1, 2);
    raiz->addLayout(grade);

    CBRegistrar = new QCheckBox(QStringLiteral("Registrar após criar"), this);
    CBRegistrar->setObjectName(QStringLiteral("CBRegistrar"));
    raiz->addWidget(CBRegistrar);

    auto* botoes = new QHBoxLayout();
    SBC = new QToolButton(this);
    SBC->setObjectName(QStringLiteral("SBC"));
    SBC->setText(QStringLiteral("Executar"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("Cancelar"));
    for (QToolButton* b : {SBC, SpeedButton1}) {
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);

    SDSalvarB = {.titulo = QStringLiteral("Criar banco de dados"),
                 .filtro = QStringLiteral("Banco de dados|*.gdb")};
    // Passed to createDatabase along with the statement; it stays 3 for every attempt made from
    // this dialog.
    IBDatabase1.sqlDialect = 3;

    connect(SBArquivo, &QToolButton::clicked, this, [this] { SBArquivoClick(); });
    connect(SBC, &QToolButton::clicked, this, [this] { SBCClick(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

void TFCriarBanco::SBArquivoClick() {
    QString arquivo = platform::dialogos().escolherArquivoParaSalvar(SDSalvarB);
    // An empty name means the file dialog was cancelled: whatever path was already in the field
    // stays.
    if (arquivo.isEmpty()) return;
    // The comparison ignores case: "vendas.gdb" is kept, "vendas" becomes "vendas.GDB" and
    // "vendas.fdb" becomes "vendas.fdb.GDB". A path typed straight into the field does not pass
    // here and keeps its own ending.
    if (arquivo.right(4).toUpper() != QLatin1String(".GDB")) arquivo += QStringLiteral(".GDB");
    EDBanco->setText(arquivo);
}

// The statement is built in the lambda's capture, on this thread before the work starts, so the
// worker holds plain copies and never touches a widget.
void TFCriarBanco::SBCClick() {
    try {
        IBDatabase1.databaseName = EDBanco->text();
        IBDatabase1.params.clear();
        IBDatabase1.params << QStringLiteral("USER \"") + EDUsuario->text() + QLatin1Char('"')
                           << QStringLiteral("PASSWORD \"") + EDSenha->text() + QLatin1Char('"')
                           << QStringLiteral("PAGE_SIZE ") + CBPagina->currentText();
        // Filled before the creation is tried, so it keeps these values after a failure too; only
        // an accepted dialog tells that the database was made.
        Banco = {EDBanco->text(), EDUsuario->text(), EDSenha->text()};
        // On the worker: the statement is all it uses, and nothing can stop it on
        // the server, so on a server that does not answer "Cancelar" leaves it
        // to end on its own thread.
        ExecutarTrabalhoAbandonavel(
            [comando = ComandoCriarBanco(IBDatabase1.databaseName, EDUsuario->text(),
                                         EDSenha->text(), CBPagina->currentText()),
             dialeto = IBDatabase1.sqlDialect] { ib::Database::createDatabase(comando, dialeto); },
            {});
        // The parameter lines are not connection parameters: they went into
        // the statement, and must not reach an attach.
        IBDatabase1.params.clear();
        // Reached only when the work returned normally, so the service is never given a database
        // whose creation failed or was abandoned.
        ServicoConexao& conexao = Servico<ServicoConexao>::obter();
        if (CBRegistrar->isChecked())
            conexao.Conectar(Banco);
        else
            conexao.RegistrarBanco(Banco);
    } catch (const TrabalhoAbandonado&) {
        // The exception skipped the clearing above, so it is repeated here. This handler must stay
        // ahead of the catch-all, which would hide that the server may still finish the creation.
        IBDatabase1.params.clear();
        platform::dialogos().erro(
            QStringLiteral("Não criado. O servidor não respondeu; ele ainda pode criar o banco "
                           "quando voltar a responder."));
        return;
    } catch (...) {
        IBDatabase1.params.clear();
        platform::dialogos().erro(QStringLiteral("Não criado."));
        return;
    }
    accept();
}

void TFCriarBanco::SpeedButton1Click() {
    reject();
}
