/*
 * Common pieces for the builder dialogs: a test for typed column types, upper-casing of input,
 * window frames, the SQL editor, row icons and short routes to the services that run SQL.
 * Statements go to ServicoSQL, while catalogue reads are run as work that can be cancelled on the
 * current connection. The functions keep no state between calls apart from a constant list; what
 * the editor needs while typing lives in a filter object owned by that editor.
 */
#include "builders/Comum.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>

#include <QListWidget>

#include "editor/Colorir.h"
#include "ib/Identifier.h"
#include "platform/Dialogos.h"
#include "workspace/Servico.h"
#include "workspace/ServicoConexao.h"
#include "workspace/ServicoSQL.h"
#include "workspace/Trabalho.h"

// The empty parentheses are places for the user to fill in. The list is built once and lasts as
// long as the program, so the reference stays valid.
const QStringList& TiposDeCampo() {
    static const QStringList tipos = {
        QStringLiteral("CHAR()"),   QStringLiteral("VARCHAR()"),  QStringLiteral("BLOB"),
        QStringLiteral("TIME"),     QStringLiteral("DATE"),       QStringLiteral("TIMESTAMP"),
        QStringLiteral("INTEGER"),  QStringLiteral("NUMERIC(,)"), QStringLiteral("FLOAT"),
        QStringLiteral("SMALLINT"), QStringLiteral("DECIMAL")};
    return tipos;
}

// Reads the text once, counting parentheses and skipping quoted parts. "NUMERIC(10,2)" passes
// because its comma is at depth 1; "INTEGER, X" fails at depth 0, and "CHAR(10" fails at the end
// with depth 1. Empty text passes, so callers test for it themselves. It judges the shape only,
// not whether the type exists.
bool TipoSeguro(const QString& tipo) {
    int nivel = 0;
    QChar aspa;
    for (qsizetype i = 0; i < tipo.size(); ++i) {
        const QChar c = tipo[i];
        if (!aspa.isNull()) {
            // Only the same mark ends a quoted part. A doubled mark closes and reopens it at once,
            // which leaves the result right.
            if (c == aspa) aspa = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            aspa = c;
        } else if (c == QLatin1Char('(')) {
            ++nivel;
        } else if (c == QLatin1Char(')')) {
            // Tested at each closing parenthesis, not just at the end: ")(" would otherwise
            // balance to zero and pass.
            if (--nivel < 0) return false;
        } else if (c == QLatin1Char(';') || (c == QLatin1Char(',') && nivel == 0)) {
            return false;
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('/')) && i + 1 < tipo.size() &&
                   tipo[i + 1] == (c == QLatin1Char('-') ? QLatin1Char('-') : QLatin1Char('*'))) {
            return false;
        }
    }
    return nivel == 0 && aspa.isNull();
}

void RecusarTipo(const QString& tipo) {
    platform::dialogos().erro(QStringLiteral("Tipo do campo inválido: ") + tipo);
}

void Maiusculas(QLineEdit* campo) {
    // textEdited is sent for typing and not for setText, so the setText below does not call this
    // again. setText moves the cursor to the end, hence the saved position: without it, a letter
    // typed in the middle would throw the cursor off.
    QObject::connect(campo, &QLineEdit::textEdited, campo, [campo](const QString& texto) {
        const QString maiusculo = texto.toUpper();
        if (maiusculo == texto) return;
        const int posicao = campo->cursorPosition();
        campo->setText(maiusculo);
        campo->setCursorPosition(posicao);
    });
}

void Maiusculas(QComboBox* caixa) {
    // A combo box that is not editable has no line edit and is left alone, so setEditable has to
    // come first.
    if (caixa->lineEdit()) Maiusculas(caixa->lineEdit());
}

void MolduraDialogo(QDialog* dialogo, int largura, int altura, bool fixa) {
    // Replaces all the window's flags and, as Qt does on such a change, hides a visible window, so
    // it belongs before showing. Qt::Widget is zero and adds nothing when the size is not fixed.
    dialogo->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint |
                            (fixa ? Qt::MSWindowsFixedSizeDialogHint : Qt::Widget));
    if (fixa)
        dialogo->setFixedSize(largura, altura);
    else
        dialogo->resize(largura, altura);
}

void CentrarNaTela(QWidget* janela) {
    if (QScreen* tela = QGuiApplication::primaryScreen())
        janela->move(tela->availableGeometry().center() - janela->rect().center());
}

namespace {

// Colours after each key and, for the view, upper-cases typed letters.
class FiltroEditor : public QObject {
public:
    // The editor is the filter's parent, so the filter is destroyed with it and editor_ does not
    // dangle.
    FiltroEditor(QPlainTextEdit* editor, bool maiusculas)
        : QObject(editor), editor_(editor), maiusculas_(maiusculas) {}

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        // On release the key's text is already in the editor, so the colouring sees it. The event
        // itself still goes on to the editor.
        if (evento->type() == QEvent::KeyRelease) {
            ColorirEditor(editor_);
        } else if (maiusculas_ && evento->type() == QEvent::KeyPress && !reenviando_) {
            auto* e = static_cast<QKeyEvent*>(evento);
            // Ctrl, Alt and Meta combinations are commands, not text, and pass unchanged.
            if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
                return false;
            QString texto = e->text();
            bool mudou = false;
            // Only a-z change: accented letters stay as typed.
            for (QChar& c : texto)
                if (c.unicode() >= 'a' && c.unicode() <= 'z') {
                    c = QChar(c.unicode() - 32);
                    mudou = true;
                }
            if (!mudou) return false;
            QKeyEvent maiuscula(QEvent::KeyPress, e->key(), e->modifiers(), texto,
                                e->isAutoRepeat(), e->count());
            // The new event comes through this same filter; the flag lets it straight on to the
            // editor. The original is then swallowed by returning true, or the letter would be
            // typed twice.
            reenviando_ = true;
            QCoreApplication::sendEvent(alvo, &maiuscula);
            reenviando_ = false;
            return true;
        }
        return false;
    }

private:
    QPlainTextEdit* editor_;
    bool maiusculas_;
    bool reenviando_ = false;
};

}  // namespace

QPlainTextEdit* EditorSQL(QWidget* pai, bool maiusculas) {
    auto* editor = new QPlainTextEdit(pai);
    editor->setObjectName(QStringLiteral("RSQL"));
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fonte(QStringLiteral("Courier New"));
    fonte.setPixelSize(13);
    editor->setFont(fonte);
    QPalette p = editor->palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, Qt::white);
    editor->setPalette(p);
    editor->installEventFilter(new FiltroEditor(editor, maiusculas));
    return editor;
}

bool EnviarSQL(const QString& texto) {
    return Servico<ServicoSQL>::obter().ExecutarSQL(texto);
}

// Callers capture locals by reference in the work they pass, so this has to return only after that
// work has ended.
void NoTrabalhador(const std::function<void()>& leitura) {
    // A read of the catalogue is quick: the wait window shows only for a slow
    // server, and does not take the dialog's activation (which reads again).
    ExecutarTrabalho(leitura, CancelamentoDoBanco(Servico<ServicoConexao>::obter().Banco()), 400);
}

bool EnviarComandos(const QStringList& comandos, bool atualizarArvore) {
    return Servico<ServicoSQL>::obter().ExecutarComandos(comandos, atualizarArvore);
}

// Without a window no box is opened, so code run without one is not held up waiting for an answer.
void MostrarRecusa() {
    if (!Servico<ServicoConexao>::obter().Janela()) return;
    platform::dialogos().erro(
        Servico<ServicoConexao>::obter().Mensagens().join(QStringLiteral("\r\n")));
}

// Only a name that matches the catalogue exactly, case included and outer blanks aside, is quoted.
// Other text is returned as typed, blanks too, and the server reads it by its own rules.
QString NomeParaComando(const QString& nome, const QStringList& doCatalogo) {
    const QString n = nome.trimmed();
    for (const QString& c : doCatalogo)
        if (c.trimmed() == n) return ib::quoteIdentifier(n);
    return nome;
}

QIcon ImagemDaLinha(int imagem) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    if (imagem == 1) {
        // A key: ring and blade.
        pintor.setPen(QPen(QColor(150, 110, 0), 1.5));
        pintor.setBrush(QColor(240, 200, 40));
        pintor.drawEllipse(QRectF(1.5, 4.5, 7, 7));
        pintor.drawRect(QRectF(8, 7, 7, 2));
        pintor.drawRect(QRectF(12, 9, 1.5, 3));
    } else if (imagem == 2) {
        // Two linked rings: a reference to another table.
        pintor.setPen(QPen(QColor(20, 70, 170), 2));
        pintor.setBrush(Qt::NoBrush);
        pintor.drawEllipse(QRectF(1.5, 5, 8, 6));
        pintor.drawEllipse(QRectF(6.5, 5, 8, 6));
    } else {
        // Any number other than 1 and 2 gets this plain grid with a header line, so an unknown
        // value still has an icon.
        pintor.setPen(QColor(90, 90, 90));
        pintor.setBrush(QColor(215, 225, 240));
        pintor.drawRect(QRectF(2.5, 3.5, 11, 9));
        pintor.drawLine(QPointF(2.5, 6.5), QPointF(13.5, 6.5));
    }
    return QIcon(p);
}
