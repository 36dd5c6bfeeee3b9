/*
 * Shows one stored procedure in a read-only window: the names of its input and output parameters
 * and its stored source. The procedure's name is taken from the window title, so the title has to
 * be set before the window is shown. Showing or activating the window leads to FormActivate, which
 * runs the catalogue queries on a worker into local strings and then copies them into the widgets.
 */
#include "catalogue/VProcedure.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "catalogue/ComandosObjetos.h"
#include "catalogue/Objetos.h"
#include "platform/Aplicacao.h"
#include "workspace/Servico.h"
#include "workspace/ServicoConexao.h"
#include "workspace/Trabalho.h"

TFVProcedure::TFVProcedure(QWidget* parent)
    : QWidget(parent, Qt::Window),
      Qry(&Servico<ServicoConexao>::obter().Banco(),
          &Servico<ServicoConexao>::obter().Transacao()) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(NomeUnicoDeJanela(QStringLiteral("FVProcedure")));
    setWindowTitle(QStringLiteral("Procedure"));
    setFixedSize(688, 453);
    // rect() has to hold the final size here, so the fixed size is set first.
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    raiz->addWidget(new QLabel(QStringLiteral("Parametros"), this));
    const auto edicao = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        e->setFixedWidth(679);
        return e;
    };
    EDParametro = edicao("EDParametro");
    raiz->addWidget(EDParametro);
    raiz->addWidget(new QLabel(QStringLiteral("Retornos"), this));
    EDRetorno = edicao("EDRetorno");
    raiz->addWidget(EDRetorno);
    MProc = new QPlainTextEdit(this);
    MProc->setObjectName(QStringLiteral("MProc"));
    MProc->setReadOnly(true);
    MProc->setLineWrapMode(QPlainTextEdit::NoWrap);
    MProc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MProc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MProc->setFixedHeight(365);
    raiz->addWidget(MProc);
}

void TFVProcedure::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    FormActivate();
}

void TFVProcedure::changeEvent(QEvent* evento) {
    QWidget::changeEvent(evento);
    // This event also comes when the window loses activation; the second test lets through the
    // gain alone.
    if (evento->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TFVProcedure::FormActivate() {
    if (lendo_) return;
    // Work on the connection is under way: the texts are read when it ends.
    if (TrabalhoEmAndamento()) {
        // A window that is no longer active drops the retry, since its next activation reads
        // anyway. The timer is tied to this object, so deleting the window cancels it.
        QTimer::singleShot(200, this, [this] {
            if (isActiveWindow()) FormActivate();
        });
        return;
    }
    // Without the connection (it was lost) the texts stay as they were.
    if (!Qry.database() || !Qry.database()->connected()) return;
    const QString titulo = windowTitle();
    // Takes what follows the first dash: "Procedure - CALC" has it at index 10, which leaves
    // "CALC" after trimming. With no dash, -1 + 1 = 0 takes the whole title.
    const QString p = CompletarNome31(titulo.mid(titulo.indexOf(QLatin1Char('-')) + 1).trimmed());
    lendo_ = true;
    ProtegidoNaConexao([&] {
        // Clears the flag on an exception too; left set, it would turn away later activations.
        struct Fim {
            bool& lendo;
            ~Fim() { lendo = false; }
        } fim{lendo_};
        QString corpo, entrada, saida;
        // On the worker, with "Cancelar"; the widgets are filled here afterwards.
        ExecutarTrabalho(
            [&] {
                TObjetos obj(Qry.database(), Qry.transaction());
                obj.ListaProcedures(Qry, p);
                const int c = Qry.fieldIndexOrThrow(QStringLiteral("CORPO_PROCEDURE"));
                corpo = Qry.eof() || Qry.isNull(c) ? QString() : Qry.asString(c);
                const auto nomes = [this] {
                    QString texto;
                    const int n = Qry.fieldIndexOrThrow(QStringLiteral("NOME_PARAMETRO"));
                    for (; !Qry.eof(); Qry.next())
                        texto += Qry.asString(n).trimmed() + QStringLiteral(", ");
                    // "A, B, " is trimmed to "A, B," and loses its last comma; chopping an empty
                    // text does nothing.
                    texto = texto.trimmed();
                    texto.chop(1);
                    return texto;
                };
                obj.ParametrosEntrada(Qry, p);
                entrada = nomes();
                obj.ParametrosSaida(Qry, p);
                saida = nomes();
                Qry.close();
            },
            CancelamentoDoBanco(*Qry.database()), 300);
        // An exception from the worker's reads skips these lines, so the previous texts stay.
        MProc->setPlainText(corpo);
        EDParametro->setText(entrada);
        EDRetorno->setText(saida);
    });
    CoresDoEditor(MProc);
}

void TFVProcedure::closeEvent(QCloseEvent* evento) {
    try {
        RemoverJanela(this);
    } catch (...) {
    }
    evento->accept();
}
