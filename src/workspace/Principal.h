#pragma once
// The main window: it owns the connection to the one open database and every
// component that works on it, the editor, the result grid, the message list
// and the object tree. Every other window reaches them through FPrincipal().
#include <QMainWindow>
#include <QStringList>
#include <memory>
#include <vector>

#include "ib/Database.h"
#include "ib/Query.h"
#include "ib/Services.h"
#include "ib/Table.h"
#include "platform/Dialogos.h"
#include "workspace/Global.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTableView;
class QPlainTextEdit;
class QTimer;
class QToolButton;
class QTreeWidget;

class TFPrincipal;

// What reaches the subsystems before there is a main window to connect to:
// each connects here when it installs itself, and wires its part of every
// main window as it is made.
class AvisosPrincipal : public QObject {
    Q_OBJECT
signals:
    // At the end of the main window's construction, before its FormCreate.
    void janelaCriada(TFPrincipal& janela);
};

// How the windows with a transaction of their own end it before a disconnect.
struct FimDasTransacoes {
    bool confirmar = false;  // commit, or roll back
    QStringList falhas;      // the messages of the windows that could not
    bool conexaoPerdida = false;
};

// The icons of a list, by image number.
struct ListaImagens {
    QList<QIcon> imagens;
};

class TFPrincipal : public QMainWindow {
    Q_OBJECT
public:
    explicit TFPrincipal(QWidget* parent = nullptr);
    ~TFPrincipal() override;

    // Components owned for the whole run.
    ib::Database IBBanco;
    ib::Transaction IBTransacao{&IBBanco};
    ib::Query QSQL{&IBBanco, &IBTransacao};
    ib::Query QObj{&IBBanco, &IBTransacao};
    ib::Query QObj2{&IBBanco, &IBTransacao};
    ib::Query QObj3{&IBBanco, &IBTransacao};
    ib::Transaction IBTransacaoHora{&IBBanco};
    ib::Query QHora{&IBBanco, &IBTransacaoHora};
    ib::Database IBBancoCriar;
    ib::Transaction IBTransacaoCriar{&IBBancoCriar};
    ib::Query QCriar{&IBBancoCriar, &IBTransacaoCriar};
    ib::Table IBTable{&IBBancoCriar, &IBTransacaoCriar};
    ib::ConfigService IBConfigService1;
    ib::BackupService IBBackup;
    ib::RestoreService IBRestaura;
    QTimer* Timer2;
    ListaImagens ImageList;
    ListaImagens Imagens;
    platform::OpcoesArquivo Abrir, Salvar, AbrirBanco, SaveDialog;

    static AvisosPrincipal& avisos();

    // State held for the other windows.
    QString TextoExecutado;
    QStringList MemoriaParametrosNomes;
    QStringList MemoriaParametrosValores;
    // The last disconnect could not write the editor's text to the last-SQL file.
    bool UltimoSQLNaoSalvo = false;
    // A statement ran in IBTransacao since its last commit or rollback (set by the engine).
    bool TransacaoAlterada = false;
    QByteArray ArquivoLista;  // the reserved-word list file's name
    int CorFundo = 0, CorTexto = 16, CorReser = 13;

    // Controls.
    QWidget* Panel1;
    QSplitter* Splitter1;
    QLineEdit* EDBanco;
    QToolButton* SBArquivo;
    QLineEdit* EDUsuario;
    QLineEdit* EDSenha;
    QToolButton* SBC;
    QCheckBox* CBVisualizaObj;
    QCheckBox* CBValidar;
    QTreeWidget* TVObjetos;
    QWidget* PControle;
    QToolButton *SBExecutar, *SBCommit, *SBRolback, *SBAbrir, *SBSalvar, *SpeedButton1, *SBLoc;
    QCheckBox* CBCont;
    QTabWidget* PageControl2;
    QWidget *TabSheet3, *TabSheet4;
    QListWidget* LBLinhas;
    QPlainTextEdit* RSQL;
    QTableView* GridSQL;
    QListWidget* LBMensagens;
    QStatusBar* BarraS;
    QLabel* Paineis[5];

    // Menus.
    QMenu *MenuConfiguracoes, *MenuOpcoes, *MenuJanelas, *MenuBancos, *MenuVersao;
    QAction *Cores1, *NovoBanco1, *CriarBancoVazio1, *DER1, *CorrigirBanco1, *LocalizarINTEG1,
        *OpesConsole1, *Versao1, *AtualizarVersao1;
    QMenu *PInf, *PMenuLista, *PRSQL, *PopupDados, *PopupMenuReg;
    QAction* RegistrarEsteBanco1;

    // The status bar's panels; `repintar` paints the bar at once.
    QString painel(int i) const;
    void definirPainel(int i, const QString& texto, bool repintar = false);

    void AtualizarEstados();
    // The one way SQL is run on the user's behalf (the engine's service).
    bool ExecutarSQL(const QString& texto);
    void SBExecutarClick();
    void PageControl2Change();
    void GridSQLCellClick(int coluna);
    void SBCClick();
    void SBArquivoClick();
    void Timer2Timer();
    // Before a disconnect: when the main transaction or a window holds uncommitted
    // work, asks whether to commit it, and commits or rolls it back. False when
    // the connection is to stay (the user cancelled, or a commit was refused).
    bool EncerrarAlteracoes();
    // The attachment is gone: closes it and puts the window in the disconnected
    // state, keeping the editor's text. `avisar` shows the error box with `detalhe`.
    void ConexaoPerdida(const QString& detalhe, bool avisar = true);
    static QString TextoConexaoPerdida();
    void RegistrarBanco(const TBanco& banco);
    void ConectarRegistrado(QMenu* entrada);
    void ShutDownClick(QMenu* entrada);
    // The registered databases in menu order (top first).
    std::vector<QMenu*> entradasBancos() const;
    // The menu shows the first entries; beyond them "Todos os bancos..." opens
    // the chooser with every entry, searchable.
    static constexpr int kBancosNoMenu = 25;
    QAction* TodosBancos1 = nullptr;
    // Opens the chooser (not modal to the program's run: it returns at once).
    void EscolherBanco();

    // The text of the editor.
    QString textoEditor() const;
    bool editorTemTexto() const;

    // The window sees keys before the focused control; true when it took the key.
    bool FormKeyDown(QKeyEvent* evento);
    // Runs whenever the program has no events left to handle.
    void PosicaoCursor();
    int LinhaAtual = 0;

signals:
    // The lifecycle, for any number of listeners in any subsystem.
    void conectado();      // the after-connect steps are done
    void desconectando();  // the connection is about to close and still works
    void desconectado();   // the after-disconnect steps are done
    void fechando();       // the user's close was accepted: the window is going
    // Before a disconnect asks about uncommitted work: a window holding some sets it.
    void verificandoAlteracoes(bool& pendentes);
    // The user chose how uncommitted work ends before the disconnect.
    void encerrandoTransacoes(FimDasTransacoes& fim);
    void arvoreMontada();  // a load of the object tree ended (emitted by the tree)

protected:
    void closeEvent(QCloseEvent* evento) override;
    void showEvent(QShowEvent* evento) override;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    void criarComponentes();
    void criarControles();
    void criarPainelConexao();
    void criarPainelSQL();
    void criarPaginas();
    void criarBarraDeStatus();
    void criarMenus();
    void FormCreate();
    void FormActivate();
    // Disconnects, the client calls on the worker.
    void FecharConexao();
    void IBBancoBeforeConnect();
    void IBBancoAfterConnect();
    void IBBancoBeforeDisconnect();
    void IBBancoAfterDisconnect();
    void LerConfiguracoesIniciais();
    void GravarConfiguracoesFinais();
    void CarregarMenuBancos();
    void GravarMenuBancos();
    QMenu* novaEntradaBanco(const QString& banco, const QString& hint);
    void arrumarMenuBancos();
    QAction* separadorBancos_ = nullptr;
    void estadoConectado(bool conectado);
    void agendarOcioso();

    bool ativado_ = false;
    bool manterEditor_ = false;
    bool editorSemTextoDaConexao_ = false;  // connecting, ULT.SQL not loaded yet
    bool ociosoAgendado_ = false;
};

// The one main window of the run, or none before it is made.
TFPrincipal* FPrincipal();
