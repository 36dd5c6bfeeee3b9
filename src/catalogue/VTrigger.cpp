/*
 * Shows the source of one trigger in a read-only editor. Each show event runs FormShow, which has
 * TObjetos build the script on the worker and afterwards puts the text into the editor and colours
 * it. NomeTrigger is read at that moment, so it has to hold the name by then.
 */
#include "catalogue/VTrigger.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

#include "catalogue/ComandosObjetos.h"
#include "catalogue/Objetos.h"
#include "platform/Aplicacao.h"
#include "workspace/Servico.h"
#include "workspace/ServicoConexao.h"
#include "workspace/Trabalho.h"

TFVTrigger::TFVTrigger(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(NomeUnicoDeJanela(QStringLiteral("FVTrigger")));
    setWindowTitle(QStringLiteral("Trigger"));
    resize(600, 360);
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    MTrigger = new QPlainTextEdit(this);
    MTrigger->setObjectName(QStringLiteral("MTrigger"));
    MTrigger->setReadOnly(true);
    MTrigger->setLineWrapMode(QPlainTextEdit::NoWrap);
    raiz->addWidget(MTrigger);
}

void TFVTrigger::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    ProtegidoNaConexao([this] { FormShow(); });
}

void TFVTrigger::FormShow() {
    ServicoConexao& conexao = Servico<ServicoConexao>::obter();
    // Read on the worker, with "Cancelar"; shown here afterwards.
    QStringList script;
    // The lambda only fills `script` and touches no widget; capturing by reference works because
    // the text is used after this call has returned.
    ExecutarTrabalho(
        [&] {
            TObjetos obj(&conexao.Banco(), &conexao.Transacao());
            script = obj.ScriptTrigger(NomeTrigger);
        },
        CancelamentoDoBanco(conexao.Banco()), 300);
    MTrigger->setPlainText(script.join(QLatin1Char('\n')));
    CoresDoEditor(MTrigger);
}

void TFVTrigger::closeEvent(QCloseEvent* evento) {
    // Nothing may be thrown out of a Qt event handler, so a failure to unregister is swallowed and
    // the window still closes.
    try {
        RemoverJanela(this);
    } catch (...) {
    }
    evento->accept();
}
