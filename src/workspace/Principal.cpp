#include "workspace/Principal.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <stdexcept>
#include <vector>

#include "ib/Error.h"
#include "platform/CamposTexto.h"
#include "platform/CursorDeEspera.h"
#include "platform/PastaPrograma.h"
#include "platform/TextoPlano.h"
#include "workspace/Aguarde.h"
#include "workspace/Configuracoes.h"
#include "workspace/EscolhaBanco.h"
#include "workspace/Rotinas.h"
#include "workspace/Servico.h"
#include "workspace/ServicoAdministracao.h"
#include "workspace/ServicoArvore.h"
#include "workspace/ServicoConexao.h"
#include "workspace/ServicoEditor.h"
#include "workspace/ServicoSQL.h"
#include "workspace/Trabalho.h"
#include "workspace/splash.h"

namespace {

// Commit or rollback of the main transaction on the worker, with "Cancelar": a
// server that stops answering costs the connection, never the window. A cancel
// comes as TrabalhoCancelado, the transaction as it was.
void terminarTransacao(ib::Database& banco, ib::Transaction& transacao, bool confirmar) {
    ExecutarTrabalho(
        [&] {
            if (!transacao.inTransaction()) return;
            if (confirmar)
                transacao.commit();
            else
                transacao.rollback();
        },
        CancelamentoDoBanco(banco));
}

// The QPointer turns null when the window is destroyed, so FPrincipal() gives null before the
// window exists and after it is gone, not a dangling pointer.
QPointer<TFPrincipal>& principal() {
    static QPointer<TFPrincipal> janela;
    return janela;
}

QFont courier13() {
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setPixelSize(13);
    return f;
}

QToolButton* botaoPlano(QWidget* pai, const QString& nome, const QString& dica,
                        QStyle::StandardPixmap icone) {
    auto* b = new QToolButton(pai);
    b->setObjectName(nome);
    b->setAutoRaise(true);
    b->setToolTip(dica);
    b->setIcon(pai->style()->standardIcon(icone));
    b->setIconSize(QSize(20, 20));
    return b;
}

QString avisoUltimoSQLNaoSalvo() {
    return QStringLiteral("NÃO FOI POSSÍVEL SALVAR O SQL EM ULT.SQL: O TEXTO FICOU NO EDITOR");
}

// What the windows the main window opens need of it.
class ConexaoDaJanela final : public ServicoConexao {
public:
    ib::Database& Banco() override { return janela().IBBanco; }
    ib::Transaction& Transacao() override { return janela().IBTransacao; }
    void AcrescentarMensagem(const QString& linha) override {
        janela().LBMensagens->addItem(linha);
    }
    QStringList Mensagens() override {
        QStringList linhas;
        if (const TFPrincipal* j = principal().data())
            for (int i = 0; i < j->LBMensagens->count(); ++i)
                linhas << j->LBMensagens->item(i)->text();
        return linhas;
    }
    QWidget* Janela() override { return principal().data(); }
    void FecharResultado() override { janela().QSQL.close(); }
    void RetirarDeJanelas(const QString& nome) override {
        TFPrincipal* j = principal().data();
        if (!j || !j->MenuJanelas) return;
        for (QAction* a : j->MenuJanelas->actions())
            if (a->data().toString() == nome) delete a;
    }
    void ConexaoPerdida(const QString& detalhe) override { janela().ConexaoPerdida(detalhe); }
    // With no main window (a dialog on its own) there is nothing to connect or
    // register in.
    void Conectar(const TBanco& banco) override {
        TFPrincipal* j = principal().data();
        if (!j) return;
        j->EDBanco->setText(banco.banco);
        j->EDUsuario->setText(banco.usuario);
        j->EDSenha->setText(banco.senha);
        j->SBCClick();
    }
    void RegistrarBanco(const TBanco& banco) override {
        if (TFPrincipal* j = principal().data()) j->RegistrarBanco(banco);
    }

private:
    static TFPrincipal& janela() {
        TFPrincipal* j = principal().data();
        if (!j) throw std::logic_error("Não há janela principal.");
        return *j;
    }
};

}  // namespace

TFPrincipal* FPrincipal() {
    return principal().data();
}

// Belongs to no window, so a listener can connect to it before the window exists and still receive
// the janelaCriada that the constructor emits.
AvisosPrincipal& TFPrincipal::avisos() {
    static AvisosPrincipal a;
    return a;
}

TFPrincipal::TFPrincipal(QWidget* parent) : QMainWindow(parent) {
    principal() = this;
    static ConexaoDaJanela conexao;
    Servico<ServicoConexao>::instalar(conexao);
    setObjectName(QStringLiteral("FPrincipal"));
    setWindowTitle(QStringLiteral("Vandrel - Principal"));
    criarComponentes();
    criarControles();
    criarMenus();
    resize(897, 572);
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    qApp->installEventFilter(this);
    emit avisos().janelaCriada(*this);
    FormCreate();
}

TFPrincipal::~TFPrincipal() {
    // FormDestroy: the idle handler goes with the window.
    qApp->removeEventFilter(this);
    // The callbacks capture this; once cleared, a later disconnect of IBBanco cannot call into a
    // destroyed window.
    IBBanco.beforeConnect = IBBanco.afterConnect = nullptr;
    IBBanco.beforeDisconnect = IBBanco.afterDisconnect = nullptr;
    if (principal() == this) principal() = nullptr;
}

// The callbacks set here use widgets and actions that do not exist yet, so no connection may open
// before criarControles and criarMenus have run.
void TFPrincipal::criarComponentes() {
    IBBanco.sqlDialect = 3;
    IBBanco.loginPrompt = false;
    IBBanco.beforeConnect = [this] { IBBancoBeforeConnect(); };
    IBBanco.afterConnect = [this] { IBBancoAfterConnect(); };
    IBBanco.beforeDisconnect = [this] { IBBancoBeforeDisconnect(); };
    IBBanco.afterDisconnect = [this] { IBBancoAfterDisconnect(); };
    IBBancoCriar.sqlDialect = 3;
    for (ib::Service* s :
         std::initializer_list<ib::Service*>{&IBConfigService1, &IBBackup, &IBRestaura})
        s->protocol = ib::Protocol::TCP;
    Timer2 = new QTimer(this);
    // Ten minutes in milliseconds. SBCClick also calls Timer2Timer itself, so the clock does not
    // wait for the first tick.
    Timer2->setInterval(600000);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    Timer2->start();
    const QString inicial = QDir::homePath();
    Abrir = {.titulo = QStringLiteral("Selecione a SQL para abrir"),
             .filtro = QStringLiteral("SQL|*.sql;*.txt")};
    Salvar = {.titulo = QStringLiteral("Selecione o nome para salvar"),
              .filtro = QStringLiteral("SQL|*.sql;*.txt")};
    AbrirBanco = {.titulo = QStringLiteral("Selecione o banco de dados"),
                  .filtro = QStringLiteral("Banco InterBase|*.gdb"),
                  .pastaInicial = inicial};
    SaveDialog = {.titulo = QStringLiteral("Selecione o diretório e o nome do banco a ser criado"),
                  .filtro = QStringLiteral("Banco de dados|*.gdb"),
                  .pastaInicial = inicial,
                  .nomeProposto = QStringLiteral("NOVO_BANCO.gdb")};
}

void TFPrincipal::criarControles() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* raiz = new QHBoxLayout(central);
    raiz->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, central);
    raiz->addWidget(Splitter1);
    criarPainelConexao();
    criarPainelSQL();
    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(PControle);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({257, 640});
    PControle->setEnabled(false);
    criarBarraDeStatus();

    connect(SBC, &QToolButton::clicked, this, [this] { SBCClick(); });
    connect(SBArquivo, &QToolButton::clicked, this, [this] { SBArquivoClick(); });
    connect(PageControl2, &QTabWidget::currentChanged, this, [this] { PageControl2Change(); });
    connect(GridSQL, &QTableView::clicked, this,
            [this](const QModelIndex& i) { GridSQLCellClick(i.column()); });
    connect(RSQL, &QPlainTextEdit::textChanged, this, [this] { AtualizarEstados(); });
}

// Left panel: the connection and the object tree.
void TFPrincipal::criarPainelConexao() {
    Panel1 = new QWidget(Splitter1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* esquerda = new QVBoxLayout(Panel1);
    esquerda->setContentsMargins(4, 4, 4, 4);
    esquerda->setSpacing(3);
    esquerda->addWidget(new QLabel(QStringLiteral("Banco de Dados"), Panel1));
    auto* linhaBanco = new QHBoxLayout();
    EDBanco = new QLineEdit(Panel1);
    EDBanco->setObjectName(QStringLiteral("EDBanco"));
    EDBanco->setContextMenuPolicy(Qt::CustomContextMenu);
    SBArquivo = new QToolButton(Panel1);
    SBArquivo->setObjectName(QStringLiteral("SBArquivo"));
    SBArquivo->setText(QStringLiteral("..."));
    linhaBanco->addWidget(EDBanco);
    linhaBanco->addWidget(SBArquivo);
    esquerda->addLayout(linhaBanco);
    esquerda->addWidget(new QLabel(QStringLiteral("Usuário"), Panel1));
    EDUsuario = new QLineEdit(Panel1);
    EDUsuario->setObjectName(QStringLiteral("EDUsuario"));
    platform::MaiusculasAoDigitar(EDUsuario);
    esquerda->addWidget(EDUsuario);
    esquerda->addWidget(new QLabel(QStringLiteral("Senha"), Panel1));
    EDSenha = new QLineEdit(Panel1);
    EDSenha->setObjectName(QStringLiteral("EDSenha"));
    // Firebird passwords are case-sensitive: kept exactly as typed.
    platform::SenhaComAsteriscos(EDSenha);
    esquerda->addWidget(EDSenha);
    SBC = new QToolButton(Panel1);
    SBC->setObjectName(QStringLiteral("SBC"));
    SBC->setAutoRaise(true);
    SBC->setText(QStringLiteral("Conectar (F2)"));
    SBC->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    esquerda->addWidget(SBC);
    CBVisualizaObj = new QCheckBox(QStringLiteral("Visualizar objetos"), Panel1);
    CBVisualizaObj->setObjectName(QStringLiteral("CBVisualizaObj"));
    CBVisualizaObj->setChecked(true);
    CBValidar = new QCheckBox(QStringLiteral("Validar Palavras"), Panel1);
    CBValidar->setObjectName(QStringLiteral("CBValidar"));
    CBValidar->setChecked(true);
    esquerda->addWidget(CBVisualizaObj);
    esquerda->addWidget(CBValidar);
    TVObjetos = new QTreeWidget(Panel1);
    TVObjetos->setObjectName(QStringLiteral("TVObjetos"));
    TVObjetos->setHeaderHidden(true);
    TVObjetos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TVObjetos->setContextMenuPolicy(Qt::CustomContextMenu);
    esquerda->addWidget(TVObjetos, 1);
    Panel1->setMinimumWidth(120);
}

// Right panel: tools, editor and results.
void TFPrincipal::criarPainelSQL() {
    PControle = new QWidget(Splitter1);
    PControle->setObjectName(QStringLiteral("PControle"));
    auto* direita = new QVBoxLayout(PControle);
    direita->setContentsMargins(2, 2, 2, 2);
    direita->setSpacing(2);
    auto* barra = new QHBoxLayout();
    barra->setSpacing(1);
    SBExecutar = botaoPlano(PControle, QStringLiteral("SBExecutar"),
                            QStringLiteral("Executar (F9)"), QStyle::SP_MediaPlay);
    SBCommit = botaoPlano(PControle, QStringLiteral("SBCommit"), QStringLiteral("Commit (F6)"),
                          QStyle::SP_DialogApplyButton);
    SBRolback = botaoPlano(PControle, QStringLiteral("SBRolback"), QStringLiteral("Rolback (F7)"),
                           QStyle::SP_DialogCancelButton);
    SBAbrir = botaoPlano(PControle, QStringLiteral("SBAbrir"), QStringLiteral("Abir arquivo"),
                         QStyle::SP_DialogOpenButton);
    SBSalvar = botaoPlano(PControle, QStringLiteral("SBSalvar"), QStringLiteral("Salvar SQL"),
                          QStyle::SP_DialogSaveButton);
    SpeedButton1 =
        botaoPlano(PControle, QStringLiteral("SpeedButton1"),
                   QStringLiteral("Salvar select atual (Ctrl + S)"), QStyle::SP_DriveFDIcon);
    SBLoc = botaoPlano(PControle, QStringLiteral("SBLoc"), QStringLiteral("Localizar palavra (F3)"),
                       QStyle::SP_FileDialogContentsView);
    SpeedButton1->setEnabled(false);
    for (QToolButton* b : {SBExecutar, SBCommit, SBRolback, SBAbrir, SBSalvar, SpeedButton1, SBLoc})
        barra->addWidget(b);
    CBCont = new QCheckBox(QStringLiteral("Contar registros"), PControle);
    CBCont->setObjectName(QStringLiteral("CBCont"));
    barra->addSpacing(12);
    barra->addWidget(CBCont);
    barra->addStretch(1);
    direita->addLayout(barra);
    criarPaginas();
    direita->addWidget(PageControl2, 1);
}

// The pages "SQL" (the line numbers and the editor) and "Resultado" (the grid
// over the message list).
void TFPrincipal::criarPaginas() {
    PageControl2 = new QTabWidget(PControle);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    PageControl2->setDocumentMode(true);
    TabSheet3 = new QWidget();
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    auto* pagina0 = new QHBoxLayout(TabSheet3);
    pagina0->setContentsMargins(0, 0, 0, 0);
    pagina0->setSpacing(0);
    LBLinhas = new QListWidget(TabSheet3);
    LBLinhas->setObjectName(QStringLiteral("LBLinhas"));
    LBLinhas->setFont(courier13());
    LBLinhas->setEnabled(false);
    LBLinhas->setFixedWidth(44);
    LBLinhas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LBLinhas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LBLinhas->setStyleSheet(QStringLiteral("QListWidget { background: silver; color: black; }"));
    RSQL = new platform::TextoPlano(TabSheet3);
    RSQL->setObjectName(QStringLiteral("RSQL"));
    RSQL->setFont(courier13());
    RSQL->setTabChangesFocus(false);
    // Qt's word-boundary wrapping scans the rest of an unbroken word for every
    // displayed line, quadratic on one long pasted line; breaking anywhere is linear.
    RSQL->setWordWrapMode(QTextOption::WrapAnywhere);
    RSQL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RSQL->setContextMenuPolicy(Qt::CustomContextMenu);
    {
        QPalette p = RSQL->palette();
        p.setColor(QPalette::Base, Qt::black);
        p.setColor(QPalette::Text, Qt::gray);
        RSQL->setPalette(p);
    }
    pagina0->addWidget(LBLinhas);
    pagina0->addWidget(RSQL, 1);
    TabSheet4 = new QWidget();
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    auto* pagina1 = new QVBoxLayout(TabSheet4);
    pagina1->setContentsMargins(0, 0, 0, 0);
    auto* divisor = new QSplitter(Qt::Vertical, TabSheet4);
    GridSQL = new QTableView(divisor);
    GridSQL->setObjectName(QStringLiteral("GridSQL"));
    GridSQL->setContextMenuPolicy(Qt::CustomContextMenu);
    GridSQL->verticalHeader()->setDefaultSectionSize(20);
    LBMensagens = new QListWidget(divisor);
    LBMensagens->setObjectName(QStringLiteral("LBMensagens"));
    LBMensagens->setFont(courier13());
    LBMensagens->setContextMenuPolicy(Qt::CustomContextMenu);
    LBMensagens->setMouseTracking(true);
    divisor->addWidget(GridSQL);
    divisor->addWidget(LBMensagens);
    divisor->setStretchFactor(0, 1);
    divisor->setSizes({300, 97});
    pagina1->addWidget(divisor);
    PageControl2->addTab(TabSheet3, QStringLiteral("SQL"));
    PageControl2->addTab(TabSheet4, QStringLiteral("Resultado"));
}

void TFPrincipal::criarBarraDeStatus() {
    BarraS = new QStatusBar(this);
    BarraS->setObjectName(QStringLiteral("BarraS"));
    BarraS->setSizeGripEnabled(false);
    const int larguras[5] = {150, 400, 100, 100, 50};
    for (int i = 0; i < 5; ++i) {
        Paineis[i] = new QLabel(BarraS);
        Paineis[i]->setObjectName(QStringLiteral("Painel%1").arg(i));
        Paineis[i]->setFrameShape(QFrame::StyledPanel);
        Paineis[i]->setFrameShadow(QFrame::Sunken);
        Paineis[i]->setMinimumWidth(larguras[i]);
        if (i < 4) Paineis[i]->setFixedWidth(larguras[i]);
        BarraS->addPermanentWidget(Paineis[i], i == 4 ? 1 : 0);
    }
    setStatusBar(BarraS);
    definirPainel(0, QStringLiteral("DESCONECTADO"));
}

void TFPrincipal::criarMenus() {
    MenuConfiguracoes = menuBar()->addMenu(QStringLiteral("Configurações"));
    Cores1 = MenuConfiguracoes->addAction(QStringLiteral("Cores"));
    Cores1->setEnabled(false);
    MenuOpcoes = menuBar()->addMenu(QStringLiteral("Opções"));
    NovoBanco1 = MenuOpcoes->addAction(QStringLiteral("Novo Banco de dados"));
    CriarBancoVazio1 = MenuOpcoes->addAction(QStringLiteral("Criar banco vazio"));
    DER1 = MenuOpcoes->addAction(QStringLiteral("DER"));
    DER1->setEnabled(false);
    CorrigirBanco1 = MenuOpcoes->addAction(QStringLiteral("Corrigir banco"));
    LocalizarINTEG1 = MenuOpcoes->addAction(QStringLiteral("Localizar INTEG"));
    LocalizarINTEG1->setEnabled(false);
    OpesConsole1 = MenuOpcoes->addAction(QStringLiteral("Opções administrativas"));
    MenuJanelas = menuBar()->addMenu(QStringLiteral("Janelas"));
    MenuBancos = menuBar()->addMenu(QStringLiteral("Bancos"));
    MenuBancos->setToolTipsVisible(true);
    // Not the menu's own: emptying the menu keeps them.
    separadorBancos_ = new QAction(this);
    separadorBancos_->setSeparator(true);
    TodosBancos1 = new QAction(QStringLiteral("Todos os bancos..."), this);
    connect(TodosBancos1, &QAction::triggered, this, [this] { EscolherBanco(); });
    MenuVersao = menuBar()->addMenu(QStringLiteral("Versão"));
    Versao1 = MenuVersao->addAction(QStringLiteral("Versão"));
    AtualizarVersao1 = MenuVersao->addAction(QStringLiteral("AtualizarVersão"));

    PInf = new QMenu(this);
    PInf->addAction(QStringLiteral("Limpar"));
    PInf->addAction(QStringLiteral("Mostrar item"));
    PInf->addAction(QStringLiteral("CriarArquivo"));
    PMenuLista = new QMenu(this);
    QAction* abrir = PMenuLista->addAction(QStringLiteral("Abrir"));
    PMenuLista->setDefaultAction(abrir);
    for (const char* t : {"Copiar", "Create", "Delete", "Ativar", "Procurar"})
        PMenuLista->addAction(QString::fromUtf8(t));
    PRSQL = new QMenu(this);
    for (const char* t : {"Copiar", "Recortar", "Colar", "Cores", "Voltar", "Lista de comandos"})
        PRSQL->addAction(QString::fromUtf8(t));
    PopupDados = new QMenu(this);
    for (const char* t : {"Criar planilha", "Criar txt", "Criar banco"})
        PopupDados->addAction(QString::fromUtf8(t));
    PopupMenuReg = new QMenu(this);
    RegistrarEsteBanco1 = PopupMenuReg->addAction(QStringLiteral("Registrar este banco"));
    connect(RegistrarEsteBanco1, &QAction::triggered, this, [this] {
        RegistrarBanco({EDBanco->text(), EDUsuario->text(), EDSenha->text()});
    });
    connect(EDBanco, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenuReg->popup(EDBanco->mapToGlobal(p)); });
    connect(LBMensagens, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PInf->popup(LBMensagens->viewport()->mapToGlobal(p)); });
    connect(TVObjetos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PMenuLista->popup(TVObjetos->viewport()->mapToGlobal(p)); });
    connect(RSQL, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PRSQL->popup(RSQL->viewport()->mapToGlobal(p)); });
    connect(GridSQL, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupDados->popup(GridSQL->viewport()->mapToGlobal(p)); });
}

// ---------------------------------------------------------------------------
// Start-up and closing

void TFPrincipal::FormCreate() {
    {
        // exec() blocks and the block ends the splash's life, so the settings are read after it
        // has closed. A duration of 0 skips exec().
        TFsplash splash(this);
        if (TFsplash::duracaoMs() > 0) splash.exec();
    }
    // The idle handler: see eventFilter and agendarOcioso.
    agendarOcioso();
    // Whatever fails here leaves the window with what was read before it.
    try {
        MemoriaParametrosNomes.clear();
        MemoriaParametrosValores.clear();
        LerConfiguracoesIniciais();
        CarregarMenuBancos();
    } catch (...) {
    }
    setWindowState(windowState() | Qt::WindowMaximized);
}

// Mirrors GravarConfiguracoesFinais: a field added to one must be added to the other, or closing
// would write the struct's default over the saved value.
void TFPrincipal::LerConfiguracoesIniciais() {
    const Configuracoes c = LerConfiguracoes();
    EDBanco->setText(c.banco);
    EDUsuario->setText(c.usuario);
    EDSenha->setText(c.senha);
    ArquivoLista = c.lista;
    CorFundo = c.fundo;
    CorTexto = c.texto;
    CorReser = c.reser;
}

void TFPrincipal::GravarConfiguracoesFinais() {
    Configuracoes c;
    c.banco = EDBanco->text();
    c.usuario = EDUsuario->text();
    c.senha = EDSenha->text();
    c.fundo = CorFundo;
    c.texto = CorTexto;
    c.reser = CorReser;
    c.lista = ArquivoLista;
    GravarConfiguracoes(c);
}

void TFPrincipal::showEvent(QShowEvent* evento) {
    QMainWindow::showEvent(evento);
    // Show events come again, for instance when a minimised window is restored; without the flag
    // that would throw the user back to the SQL tab.
    if (!ativado_) {
        ativado_ = true;
        FormActivate();
    }
}

void TFPrincipal::FormActivate() {
    PageControl2->setCurrentIndex(0);
    AtualizarEstados();
}

void TFPrincipal::closeEvent(QCloseEvent* evento) {
    if (IBBanco.connected() && !platform::dialogos().confirmar(QStringLiteral(
                                   "O banco de dados esta conectado. Deseja sair realmente?"))) {
        evento->ignore();
        return;
    }
    // Every other window goes, except the colours window, which lives to the end.
    // A window that refuses (its user said No) keeps the program open, with
    // nothing committed or rolled back.
    // Closing a window may run work, whose wait window comes and goes: the list
    // is of guarded pointers, so one that went meanwhile is passed over.
    std::vector<QPointer<QWidget>> outras;
    for (QWidget* w : QApplication::topLevelWidgets()) outras.emplace_back(w);
    for (const QPointer<QWidget>& w : outras) {
        if (!w || w == this || !w->isVisible() || w->objectName() == QLatin1String("FCores"))
            continue;
        if (qobject_cast<TFAguarde*>(w.data())) continue;
        bool fechou = true;
        try {
            fechou = w->close();
        } catch (...) {
        }
        if (!fechou) {
            evento->ignore();
            return;
        }
    }
    // Pending work is committed on exit, never rolled back. A commit the server
    // refuses keeps the program open, so that the user can mend it; only a
    // connection that is gone lets the exit go on.
    if (IBTransacao.inTransaction()) {
        try {
            terminarTransacao(IBBanco, IBTransacao, true);
        } catch (const TrabalhoCancelado&) {
            // The user stopped the commit: the program stays, the work pending.
            evento->ignore();
            return;
        } catch (const ib::Error& e) {
            if (!e.isConnectionLost()) {
                platform::dialogos().erro(
                    QStringLiteral("Não foi possível confirmar as alterações (COMMIT). O "
                                   "programa continua aberto para que sejam corrigidas.\r") +
                    e.message());
                evento->ignore();
                return;
            }
            platform::dialogos().erro(TextoConexaoPerdida() + QLatin1Char('\r') + e.message());
        }
    }
    FecharConexao();
    // The disconnect could not save the editor's text: leaving now would lose it.
    if (UltimoSQLNaoSalvo && !platform::dialogos().confirmar(QStringLiteral(
                                 "Não foi possível salvar o SQL em ULT.SQL. Deseja sair mesmo "
                                 "assim? O texto do editor será perdido."))) {
        evento->ignore();
        return;
    }
    try {
        GravarConfiguracoesFinais();
    } catch (const std::exception& e) {
        platform::dialogos().erro(QString::fromUtf8(e.what()));
    }
    MemoriaParametrosNomes.clear();
    MemoriaParametrosValores.clear();
    try {
        GravarMenuBancos();
    } catch (const std::exception& e) {
        platform::dialogos().erro(QString::fromUtf8(e.what()));
    }
    emit fechando();
    evento->accept();
}

// ---------------------------------------------------------------------------
// States and keys

QString TFPrincipal::painel(int i) const {
    return Paineis[i]->text();
}

// i runs from 0 to 4. With repintar the bar is drawn at once, for texts set just before a call
// that keeps the event loop from painting.
void TFPrincipal::definirPainel(int i, const QString& texto, bool repintar) {
    Paineis[i]->setText(texto);
    if (repintar) BarraS->repaint();
}

QString TFPrincipal::textoEditor() const {
    return RSQL->toPlainText();
}

// Whether the editor holds anything but blanks, without copying its text: this
// runs on every key, and the text may be megabytes long.
bool TFPrincipal::editorTemTexto() const {
    // Stops at the first character that is not a space: in two blank lines followed by SELECT, the
    // S ends the search. Only a wholly blank text is read to its end.
    for (QTextBlock b = RSQL->document()->begin(); b.isValid(); b = b.next()) {
        const QString linha = b.text();
        for (QChar c : linha)
            if (!c.isSpace()) return true;
    }
    return false;
}

// Text changes call this by signal, but a transaction announces nothing here, so code that ends
// one has to call it, as EncerrarAlteracoes does. A blank editor on tab 0 with an open transaction
// gives Executar and Salvar off, Commit, Rolback and CBCont on.
void TFPrincipal::AtualizarEstados() {
    const bool temTexto = editorTemTexto();
    const bool pagina0 = PageControl2->currentIndex() == 0;
    SBExecutar->setEnabled(temTexto && pagina0);
    SBSalvar->setEnabled(temTexto);
    SBCommit->setEnabled(IBTransacao.inTransaction());
    SBRolback->setEnabled(IBTransacao.inTransaction());
    CBCont->setEnabled(pagina0);
}

bool TFPrincipal::ExecutarSQL(const QString& texto) {
    return Servico<ServicoSQL>::obter().ExecutarSQL(texto);
}

void TFPrincipal::SBExecutarClick() {
    Servico<ServicoSQL>::obter().Executar();
}

void TFPrincipal::PageControl2Change() {
    SBExecutar->setEnabled(PageControl2->currentIndex() == 0);
    CBCont->setEnabled(PageControl2->currentIndex() == 0);
}

void TFPrincipal::GridSQLCellClick(int coluna) {
    if (!QSQL.active() || coluna < 0 || coluna >= QSQL.fieldCount() || QSQL.recNo() < 0) return;
    if (!QSQL.fieldInfo(coluna).isBlob()) return;
    // The blob is read from the server, on the worker.
    QString texto;
    try {
        ExecutarTrabalho([&] { texto = QSQL.asString(coluna); }, CancelamentoDoBanco(IBBanco), 300);
    } catch (const TrabalhoCancelado&) {
        return;
    } catch (const ib::Error& e) {
        if (e.isConnectionLost())
            ConexaoPerdida(e.message());
        else
            platform::dialogos().erro(e.message());
        return;
    }
    platform::dialogos().mensagem(texto);
}

// Sees events of the whole application and acts on key presses whose target lies in this window,
// whichever child has the focus. Returning true stops the event before the target gets it.
bool TFPrincipal::eventFilter(QObject* alvo, QEvent* evento) {
    const QEvent::Type tipo = evento->type();
    if (tipo == QEvent::KeyPress) {
        // Qt hands a key to the QWindow before the focused widget; the cast leaves out the first,
        // so one press is not acted on twice.
        auto* w = qobject_cast<QWidget*>(alvo);
        if (w && w->window() == this && FormKeyDown(static_cast<QKeyEvent*>(evento))) return true;
    }
    // Events that may move the cursor. The filter runs before the target handles them, so reading
    // the position has to wait.
    if (tipo == QEvent::KeyRelease || tipo == QEvent::MouseButtonRelease || tipo == QEvent::FocusIn)
        agendarOcioso();
    return QMainWindow::eventFilter(alvo, evento);
}

// True means the key is used up. Ctrl and Alt combinations pass on to the widget; Shift is not
// tested, so Shift+F6 works as F6.
bool TFPrincipal::FormKeyDown(QKeyEvent* evento) {
    if (evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    switch (evento->key()) {
        case Qt::Key_F2:
            SBCClick();
            return true;
        // The commands themselves, whether their buttons are enabled or not: with
        // no transaction they still show the editor and say what they did.
        case Qt::Key_F6:
            // click() does nothing on a disabled button, so the signal is emitted directly. While
            // PControle is disabled the key is swallowed without effect.
            if (PControle->isEnabled()) emit SBCommit->clicked();
            return true;
        case Qt::Key_F7:
            if (PControle->isEnabled()) emit SBRolback->clicked();
            return true;
        case Qt::Key_F11:
            TVObjetos->setFocus();
            return true;
        case Qt::Key_F12:
            // With the SQL tab in front but the focus in the tree, the first press brings the
            // focus to the editor and the second goes on to the grid.
            if (PageControl2->currentIndex() == 0 && RSQL->hasFocus()) {
                PageControl2->setCurrentIndex(1);
                GridSQL->setFocus();
            } else {
                PageControl2->setCurrentIndex(0);
                RSQL->setFocus();
            }
            return true;
        default:
            return false;
    }
}

// There is no idle event here: a zero timer fires once the events that
// scheduled it have all been handled.
void TFPrincipal::agendarOcioso() {
    // Of three key releases in a row, the first starts the timer and the other two return here.
    // The flag is cleared before PosicaoCursor runs, so the next event can schedule again.
    if (ociosoAgendado_) return;
    ociosoAgendado_ = true;
    QTimer::singleShot(0, this, [this] {
        ociosoAgendado_ = false;
        PosicaoCursor();
    });
}

void TFPrincipal::PosicaoCursor() {
    const QTextCursor c = RSQL->textCursor();
    // Lines as displayed: a wrapped line counts as several.
    int linha = c.blockNumber();
    int inicio = c.block().position();
    Servico<ServicoEditor>::obter().LinhaExibida(c.position(), linha, inicio);
    LinhaAtual = linha;
    // Lines are kept from 0 and shown from 1, columns are shown from 0: after five characters of
    // the first line, Lin: 1 and Col: 5.
    definirPainel(2, QStringLiteral("Lin: ") + QString::number(LinhaAtual + 1));
    definirPainel(3, QStringLiteral("Col: ") + QString::number(c.position() - inicio));
}

// ---------------------------------------------------------------------------
// Connection

void TFPrincipal::SBCClick() {
    // Asked before the wait window shows: the question needs the user.
    if (IBBanco.connected() && !EncerrarAlteracoes()) return;
    MostrarAguarde(true, QStringLiteral("Vandrel"), QStringLiteral("Executando..."), QString());
    if (EDBanco->text().left(3) == QLatin1String("200")) CBVisualizaObj->setChecked(false);
    bool conectado = false;
    {
        platform::CursorDeEspera espera;
        if (IBBanco.connected()) {
            FecharConexao();
            conectado = false;
        } else {
            conectado = ConectarBanco(IBBanco, EDBanco->text(), EDUsuario->text(), EDSenha->text());
        }
        Timer2Timer();
        PControle->setEnabled(IBBanco.connected());
        AtualizarEstados();
    }
    if (!conectado) {
        definirPainel(0, QStringLiteral("DESCONECTADO"));
        definirPainel(1, UltimoSQLNaoSalvo ? avisoUltimoSQLNaoSalvo() : QString(), true);
    }
    MostrarAguarde(false);
}

void TFPrincipal::FecharConexao() {
    // The rollbacks and the detach on the worker, with "Cancelar": a server that
    // stops answering is given up on (the connection is cut), the window stays free.
    IBBanco.close([this](const std::function<void()>& chamadas) {
        // The worker frees the rows of every query on the connection: no window
        // that shows some of them paints until it is done.
        std::vector<QPointer<QWidget>> semPintar;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->updatesEnabled() && !qobject_cast<TFAguarde*>(w)) {
                w->setUpdatesEnabled(false);
                semPintar.emplace_back(w);
            }
        struct Repintar {
            std::vector<QPointer<QWidget>>& janelas;
            ~Repintar() {
                for (const QPointer<QWidget>& w : janelas)
                    if (w) w->setUpdatesEnabled(true);
            }
        } repintar{semPintar};
        ExecutarTrabalho(chamadas, CancelamentoDoBanco(IBBanco));
    });
}

void TFPrincipal::IBBancoBeforeConnect() {
    definirPainel(1, QStringLiteral("CONECTANDO..."), true);
}

// Runs inside IBBanco.open(). The colours are applied after the last SQL is loaded, so that they
// cover the new text, and conectado goes out at the end, when the tree, editor and fields are in
// their connected state.
void TFPrincipal::IBBancoAfterConnect() {
    TransacaoAlterada = false;
    ServicoEditor& editor = Servico<ServicoEditor>::obter();
    editor.CriarDesfazer();
    editor.CoresDaConexao();
    SBC->setText(QStringLiteral("Desconectar (F2)"));
    definirPainel(0, QStringLiteral("CONECTADO"));
    // Until the last SQL is loaded the editor holds nothing of this connection:
    // a connection lost before then must not write it over ULT.SQL.
    editorSemTextoDaConexao_ = true;
    Servico<ServicoArvore>::obter().MontarObjetos();
    // The tree's load lost the connection: the window is disconnected already.
    if (!IBBanco.connected()) {
        // Reset on this early way out too, so that the flag is true only while a connection is
        // loading.
        editorSemTextoDaConexao_ = false;
        return;
    }
    definirPainel(1, QStringLiteral("CARREGANDO ÚLTIMO SQL..."), true);
    // Text that the last disconnect could not save is newer than the file.
    if (!UltimoSQLNaoSalvo) Servico<ServicoSQL>::obter().CarregarUltimoSQL();
    editorSemTextoDaConexao_ = false;
    editor.AplicarCores();
    estadoConectado(true);
    definirPainel(1, QString(), true);
    emit conectado();
}

void TFPrincipal::IBBancoBeforeDisconnect() {
    definirPainel(1, QStringLiteral("DESCONECTANDO..."), true);
    // Sent while the connection is still open, so listeners can finish what they have on it.
    emit desconectando();
}

// Runs on each close of IBBanco, whether from F2, ConexaoPerdida, ConectarRegistrado or the exit,
// so the clean-up belongs here. If the text cannot be saved, UltimoSQLNaoSalvo stays true: the
// next connection then leaves the file unread and closeEvent asks before letting the text go.
void TFPrincipal::IBBancoAfterDisconnect() {
    TransacaoAlterada = false;
    // Failures here are ignored: the connection is gone whatever happens.
    try {
        SBC->setText(QStringLiteral("Conectar (F2)"));
        definirPainel(0, QStringLiteral("DESCONECTADO"));
        TVObjetos->clear();
        // A text that could not be saved stays in the editor: emptying it would lose it.
        if (!editorSemTextoDaConexao_) {
            UltimoSQLNaoSalvo = !Servico<ServicoSQL>::obter().SalvarUltimoSQL();
            // manterEditor_ spares the text on screen only; it has been written to the file all
            // the same.
            if (!UltimoSQLNaoSalvo && !manterEditor_) RSQL->clear();
        }
        estadoConectado(false);
        definirPainel(1, UltimoSQLNaoSalvo ? avisoUltimoSQLNaoSalvo() : QString());
        Servico<ServicoEditor>::obter().LiberarDesfazer();
    } catch (...) {
    }
    // Outside the try, so that listeners hear of the disconnect even if the clean-up failed.
    emit desconectado();
}

QString TFPrincipal::TextoConexaoPerdida() {
    return QStringLiteral(
        "A conexão com o banco de dados foi perdida. As alterações não confirmadas foram "
        "perdidas.");
}

bool TFPrincipal::EncerrarAlteracoes() {
    bool pendentes = TransacaoAlterada && IBTransacao.inTransaction();
    emit verificandoAlteracoes(pendentes);
    if (!pendentes) return true;
    const platform::Resposta3 resposta = platform::dialogos().confirmarOuCancelar(
        QStringLiteral("Existem alterações não confirmadas. Deseja confirmá-las (COMMIT) antes de "
                       "desconectar?"));
    if (resposta == platform::Resposta3::Cancelar) return false;
    FimDasTransacoes fim;
    fim.confirmar = resposta == platform::Resposta3::Sim;
    try {
        terminarTransacao(IBBanco, IBTransacao, fim.confirmar);
        TransacaoAlterada = false;
    } catch (const TrabalhoCancelado&) {
        // The user stopped it: the connection stays, the work pending.
        AtualizarEstados();
        return false;
    } catch (const ib::Error& e) {
        if (!e.isConnectionLost()) {
            platform::dialogos().erro(
                QStringLiteral("Não foi possível confirmar as alterações (COMMIT). A conexão "
                               "continua aberta.\r") +
                e.message());
            AtualizarEstados();
            return false;
        }
        fim.conexaoPerdida = true;
        fim.falhas << e.message();
    }
    if (!fim.conexaoPerdida) emit encerrandoTransacoes(fim);
    AtualizarEstados();
    if (fim.conexaoPerdida) {
        // Nothing is left to save; the user learns that the work is gone.
        if (fim.confirmar)
            platform::dialogos().erro(TextoConexaoPerdida() + QLatin1Char('\r') +
                                      fim.falhas.join(QLatin1Char('\r')));
        return true;
    }
    if (!fim.falhas.isEmpty()) {
        platform::dialogos().erro(
            QStringLiteral("Não foi possível confirmar as alterações (COMMIT). A conexão continua "
                           "aberta.\r") +
            fim.falhas.join(QLatin1Char('\r')));
        return false;
    }
    return true;
}

// Brings the window to its disconnected state without passing through SBCClick, so it disables
// PControle and sets the panels itself. If IBBanco is closed already, the close is skipped and the
// rest still done.
void TFPrincipal::ConexaoPerdida(const QString& detalhe, bool avisar) {
    if (IBBanco.connected()) {
        platform::CursorDeEspera espera;
        // The dead attachment is closed; the editor keeps what the user typed.
        // Here, not on the worker: a dead attachment answers at once, and this
        // runs deep in handlers (a model's fetch, a window's command) that a
        // wait window's events must not run under.
        manterEditor_ = true;
        // manterEditor_ matters during this call alone: IBBancoAfterDisconnect runs inside it,
        // saves the text and leaves it on screen.
        IBBanco.close();
        manterEditor_ = false;
    }
    TransacaoAlterada = false;
    PControle->setEnabled(false);
    AtualizarEstados();
    // Has to follow the close, whose handler writes panels 0 and 1 too.
    definirPainel(0, QStringLiteral("DESCONECTADO"));
    definirPainel(1, QStringLiteral("CONEXÃO COM O BANCO PERDIDA"), true);
    if (avisar) platform::dialogos().erro(TextoConexaoPerdida() + QLatin1Char('\r') + detalhe);
}

// The fields are locked while connected, so they go on showing the database in use, and closeEvent
// saves them from there.
void TFPrincipal::estadoConectado(bool conectado) {
    for (QWidget* w : std::initializer_list<QWidget*>{EDBanco, SBArquivo, EDUsuario, EDSenha})
        w->setEnabled(!conectado);
    NovoBanco1->setEnabled(!conectado);
    DER1->setEnabled(conectado);
    LocalizarINTEG1->setEnabled(conectado);
}

void TFPrincipal::SBArquivoClick() {
    const QString arquivo = platform::dialogos().escolherArquivoParaAbrir(AbrirBanco);
    if (!arquivo.isEmpty()) EDBanco->setText(arquivo);
}

void TFPrincipal::Timer2Timer() {
    if (!IBBanco.connected()) return;
    // Read on a worker like any other call to the server: a server that stops
    // answering must not freeze the window, and "Cancelar" shows if it is slow.
    // While other work holds the connection this timer waits for it (the
    // work's hold on the program's timers), and so does the read itself.
    QDateTime agora;
    try {
        ExecutarTrabalho(
            [&] {
                QHora.close();
                QHora.setSql(QStringLiteral("SELECT CURRENT_TIMESTAMP FROM RDB$DATABASE "));
                QHora.open();
                agora = QHora.value(0).toDateTime();
                // The clock's own transaction ends here: a snapshot held open for ten
                // minutes at a time would keep the server from collecting garbage.
                IBTransacaoHora.commit();
            },
            CancelamentoDoBanco(IBBanco), 500);
        definirPainel(4, QStringLiteral("Data e hora do Servidor: ") +
                             agora.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    } catch (const ConexaoDesfeita& e) {
        // The user let the silent server go: the window shows it at once.
        if (IBBanco.connected()) ConexaoPerdida(e.message(), false);
    } catch (...) {
        // The clock stays as it was; a lost connection is found by the next
        // statement, as before.
    }
}

// ---------------------------------------------------------------------------
// Registered databases

QMenu* TFPrincipal::novaEntradaBanco(const QString& banco, const QString& hint) {
    // MenuBancos owns the entry, but the caller has to add it to the menu. The hint is stored as
    // the action's data, from which GravarMenuBancos and ConectarRegistrado read it back; the two
    // tips are for display.
    auto* entrada = new QMenu(banco, MenuBancos);
    entrada->menuAction()->setToolTip(hint);
    entrada->menuAction()->setStatusTip(hint);
    entrada->menuAction()->setData(hint);
    QAction* conectar = entrada->addAction(QStringLiteral("Conectar"));
    QAction* desligar = entrada->addAction(QStringLiteral("ShutDown"));
    connect(conectar, &QAction::triggered, this, [this, entrada] { ConectarRegistrado(entrada); });
    connect(desligar, &QAction::triggered, this, [this, entrada] { ShutDownClick(entrada); });
    return entrada;
}

namespace {
// The bytes an entry's caption and hint were read from (see BancoRegistrado).
constexpr char kBytesBanco[] = "vandrelBytesBanco";
constexpr char kBytesHint[] = "vandrelBytesHint";
}  // namespace

void TFPrincipal::CarregarMenuBancos() {
    MenuBancos->clear();
    // Each entry goes to the top, so the menu lists the file backwards: built
    // from the last entry down, without moving what is already there.
    const std::vector<BancoRegistrado> bancos = LerBancos();
    for (auto b = bancos.rbegin(); b != bancos.rend(); ++b) {
        QMenu* entrada = novaEntradaBanco(b->banco, b->hint);
        entrada->setProperty(kBytesBanco, b->bytesBanco);
        entrada->setProperty(kBytesHint, b->bytesHint);
        MenuBancos->addMenu(entrada);
    }
    arrumarMenuBancos();
}

void TFPrincipal::arrumarMenuBancos() {
    // A menu of thousands of entries would be laid out in columns wider than
    // the screen: the rest are reached through the chooser.
    const std::vector<QMenu*> entradas = entradasBancos();
    for (size_t i = 0; i < entradas.size(); ++i)
        entradas[i]->menuAction()->setVisible(i < static_cast<size_t>(kBancosNoMenu));
    MenuBancos->removeAction(separadorBancos_);
    MenuBancos->removeAction(TodosBancos1);
    if (entradas.size() > static_cast<size_t>(kBancosNoMenu)) {
        TodosBancos1->setText(QStringLiteral("Todos os bancos (%1)...")
                                  .arg(static_cast<qulonglong>(entradas.size())));
        MenuBancos->addAction(separadorBancos_);
        MenuBancos->addAction(TodosBancos1);
    }
}

void TFPrincipal::EscolherBanco() {
    auto* escolha = new TFEscolhaBanco(*this, this);
    escolha->setAttribute(Qt::WA_DeleteOnClose);
    escolha->open();
}

std::vector<QMenu*> TFPrincipal::entradasBancos() const {
    std::vector<QMenu*> entradas;
    for (QAction* a : MenuBancos->actions())
        if (a->menu()) entradas.push_back(a->menu());
    return entradas;
}

// The menu is the list: entries are written in menu order. One made by RegistrarBanco has no byte
// properties, so both arrays are empty and its texts are what there is to write.
void TFPrincipal::GravarMenuBancos() {
    std::vector<BancoRegistrado> bancos;
    for (QMenu* e : entradasBancos())
        bancos.push_back({e->title(), e->menuAction()->data().toString(),
                          e->property(kBytesBanco).toByteArray(),
                          e->property(kBytesHint).toByteArray()});
    GravarBancos(bancos);
}

void TFPrincipal::RegistrarBanco(const TBanco& banco) {
    for (QMenu* e : entradasBancos())
        if (e->title() == banco.banco) return;
    MenuBancos->addMenu(novaEntradaBanco(
        banco.banco, banco.usuario + QLatin1Char('|') + CodificarSenhaCompleta(banco.senha)));
    arrumarMenuBancos();
}

void TFPrincipal::ConectarRegistrado(QMenu* entrada) {
    if (IBBanco.connected()) {
        if (!platform::dialogos().confirmar(
                QStringLiteral("Para Conectar-se com este banco você precisa desconectar-se do "
                               "atual. Continuar?")))
            return;
        if (!EncerrarAlteracoes()) return;
        FecharConexao();
    }
    const QString hint = entrada->menuAction()->data().toString();
    const int barra = hint.indexOf(QLatin1Char('|'));
    EDBanco->setText(entrada->title());
    EDUsuario->setText(barra < 0 ? hint : hint.left(barra));
    EDSenha->setText(barra < 0 ? QString() : DecodificarSenha(hint.mid(barra + 1).trimmed()));
    SBCClick();
}

void TFPrincipal::ShutDownClick(QMenu* entrada) {
    Servico<ServicoAdministracao>::obter().DesligarBanco(entrada);
}
