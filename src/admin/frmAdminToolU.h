#pragma once
// "Opções administrativas": the server's service manager, one page per task
// (users, backup, restore, validation, statistics, properties, log).
#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

#include "ib/Client.h"
#include "ib/Database.h"
#include "ib/Services.h"

class QAction;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTextEdit;
class QTreeWidget;
class TFPrincipal;
class TfrmVerbose;

class TfrmAdminTool : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAdminTool(QWidget* parent = nullptr);
    ~TfrmAdminTool() override;

    // Handed over by the main window before the console is shown.
    QString ServerName;
    QString UserName;
    QString Password;

    // How the console's own dialogs (login, user) are shown; modal by default.
    std::function<int(QDialog&)> exibirDialogo;

    bool logado() const { return logado_; }
    // A service run is under way: every command waits for it.
    bool ocupado() const { return ocupado_; }
    ib::Protocol protocolo() const { return protocolo_; }

    QMenuBar* MainMenu;
    QTabWidget* PageControl;
    QWidget *tsUsers, *tsBackup, *tsRestore, *tsValidate, *tsStatistics, *tsProperties, *tsLog;
    QAction *Login, *Logout, *Backup, *Restore, *Validate, *Statistics, *Lookup, *Apply, *AddUser,
        *EditUser, *DeleteUser;

    ib::SecurityService srvUsers;
    ib::BackupService srvBackup;
    ib::RestoreService srvRestore;
    ib::ValidationService srvValidate;
    ib::StatisticsService srvStats;
    ib::ConfigService srvConfig;
    ib::LogService srvLog;

    // Usuários
    QTreeWidget* lstUsers;
    QPushButton *btnAdd, *btnEdit, *btnDelete;
    // Backup
    QLineEdit* edtBackupName;
    QPushButton* btnDatabaseLookup;
    QTableWidget* sgBackupFiles;
    QTableWidget* sgBackupOptions;
    QLabel* pnlBackupOption;
    QComboBox* cbBackupOptions;
    QPushButton* btnBackup;
    // Restore
    QTableWidget* sgRestoreFiles;
    QTableWidget* sgRestore;
    QTableWidget* sgRestoreOptions;
    QLabel* pnlRestoreOptionName;
    QComboBox* cbRestoreOptions;
    QPushButton* btnRestore;
    // Validação
    QLineEdit* edtValidate;
    QTableWidget* sgValidateOptions;
    QLabel* pnlValidate;
    QComboBox* cbValidateOptions;
    QPushButton* btnValidate;
    // Estatisticas
    QLineEdit* edtStatistics;
    QTableWidget* sgStats;
    QLabel* pnlStats;
    QComboBox* cbStats;
    QPushButton* btnStatistics;
    // Propriedades
    QLineEdit* edtProperties;
    QLabel *stxDBOwner, *stxDBPages, *stxPageSize;
    QTreeWidget* lvSecondaryFiles;
    QTableWidget* sgProperties;
    QLabel* pnlProperties;
    QComboBox* cbProperties;
    QPushButton *btnLookup, *btnApply;
    // Log
    QTextEdit* edLog;

    // The output window of the last run that showed one (null once closed).
    QPointer<TfrmVerbose> ultimaSaida;

    void FormCreate();
    void FormShow();
    void AtualizarAcoes();

    void LoginExecute();
    void LogoutExecute();
    // True when the server took the login.
    bool EntrarNoServidor(const QString& servidor, const QString& protocolo, const QString& senha,
                          const QString& usuario);
    void MostrarEditorDeOpcao(QTableWidget* grade, QLabel* painel, int linha, int coluna,
                              QComboBox* editor);

    void CarregarUsuarios();
    void AddUserExecute();
    void EditUserExecute();
    void DeleteUserExecute();

    void BackupExecute();
    void btnDatabaseLookupClick();
    void RestoreExecute();
    void sgRestoreFilesDblClick();
    // Ctrl+Tab and Enter in the three file grids; true when the key was used.
    bool sgFilesKeyDown(QTableWidget* grade, QKeyEvent* tecla);
    void sgBackupOptionsSelectCell(int linha, int coluna);
    void sgRestoreOptionsSelectCell(int linha, int coluna);
    void cbBackupOptionsExit();
    void cbRestoreOptionsExit();

    void ValidateExecute();
    void StatisticsExecute();
    void LookupExecute();
    void ApplyExecute();
    void sgValidateOptionsSelectCell(int linha, int coluna);
    void sgPropertiesSelectCell(int linha, int coluna);
    void cbValidateOptionsExit();
    void cbStatsExit();
    void cbPropertiesExit();
    void cbPropertiesChange();

    // The option grids' values, by row.
    QString opcao(QTableWidget* grade, int linha) const;

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

public:
    // Escape too: the run under way still reads its service.
    void reject() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void montarUsuarios();
    void montarBackup();
    void montarRestore();
    void montarValidacao();
    void montarEstatisticas();
    void montarPropriedades();
    void montarLog();
    QList<ib::Service*> servicos();
    // Runs `trabalho` with every command off; the state comes back on every path.
    void emServico(const std::function<void()>& trabalho);
    // Reads a started service to its end; the lines go to `saida` while it is
    // open, and to `linha` always.
    void acompanhar(ib::Service& servico, const QByteArray& bloco, TfrmVerbose* saida,
                    const std::function<void(const QString&)>& linha = {});
    TfrmVerbose* novaSaida();
    // Tells the end of a run whose output window was closed before it.
    void avisarFim(TfrmVerbose* saida, bool tinhaSaida, const QString& operacao);
    QString nomeNoServidor(const QString& banco) const;
    QStringList lerLog();
    void restaurarNoLugar(const QList<ib::DatabaseFile>& arquivos, bool mostrar);
    void ligarBotao(QPushButton* botao, QAction* acao);
    void colocarEditor(QTableWidget* grade, QLabel* painel, int linha, QComboBox* editor);
    void escreverOpcao(QTableWidget* grade, QComboBox* editor, bool qualquerTexto);

    bool logado_ = false;
    bool ocupado_ = false;
    bool clienteOk_ = true;
    bool aplicar_ = false;
    bool mostrado_ = false;
    ib::Protocol protocolo_ = ib::Protocol::Local;
    QString servidor_;

public:
    // The configuration requests the last apply made, by row name, in order.
    QStringList pedidosAplicados;
};

// Made as "Opções administrativas" makes it: the server, protocol and database
// taken from the main window's fields, not yet shown.
std::unique_ptr<TfrmAdminTool> AbrirConsole(TFPrincipal& janela);

// False, after telling the user, when the client library is missing or older
// than InterBase 6's interface.
bool VerificarCliente(ib::ClientState estado);
