#pragma once
// "Corrigir banco": validation, sweep, a full backup and a restore of it, in
// one unattended run, with the step as the caption and the service's last
// output line below an animation.
#include <QDialog>
#include <functional>

#include "admin/TrocaDoBanco.h"
#include "ib/Services.h"

class Animacao;
class QPlainTextEdit;
class QTimer;

class TFCorrigeBanco : public QDialog {
    Q_OBJECT
public:
    explicit TFCorrigeBanco(QWidget* parent = nullptr);

    // Handed over by the main window before the window is shown.
    QString Banco;
    QString Usuario;
    QString Senha;

    Animacao* Animate1;
    QPlainTextEdit* Memo1;
    ib::ValidationService IBVa;
    QTimer* Timer1;

    // Runs between the backup and the restore with the backup file's path
    // (tests spoil the file here to make the restore fail).
    std::function<void(const QString& backup)> depoisDoBackup;
    // The restored database's page size; 0 keeps the database's own.
    int TamanhoDePagina = 0;
    // What validation and sweep reported: shown, not fatal; the backup and
    // the restore decide.
    QStringList Achados;
    // Where the database as it was before the repair was kept, once a run has
    // put the restored one in its place.
    QString BancoAnterior;

    // The repair run; once per opening of the window.
    void FormActivate();
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;

private:
    void reparar();
    void etapa(const QString& legenda);
    void mostrarLinha(const QString& linha);
    // Runs one step under its own guard; on an error shows the step's prefix,
    // CR and the message, and answers false.
    bool passo(const QString& prefixo, const std::function<void()>& trabalho);
    // Runs a validation or sweep; what it reports is noted, not fatal.
    void verificar(const QString& legenda, const QString& nome, bool varredura);
    QStringList login() const;

    bool ativado_ = false;
    bool executando_ = false;
};
