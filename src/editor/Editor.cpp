#include "editor/Editor.h"

#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <cmath>
#include <type_traits>

#include "editor/Colorir.h"
#include "editor/Cores.h"
#include "editor/Linhas.h"
#include "editor/Lista.h"
#include "editor/Reservadas.h"
#include "editor/Texto.h"
#include "platform/Dialogos.h"
#include "workspace/Global.h"
#include "workspace/Principal.h"
#include "workspace/Servico.h"
#include "workspace/ServicoEditor.h"
#include "workspace/ServicoSQL.h"

namespace {

QPointer<TEditorPrincipal>& instancia() {
    static QPointer<TEditorPrincipal> e;
    return e;
}

// The digit of a key, with or without Shift: Qt names Shift+3 by the symbol
// the layout gives it, so the key's place on the keyboard decides too.
int digitoDaTecla(const QKeyEvent* e) {
    const int k = e->key();
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return k - Qt::Key_0;
    // X11 keycodes of the digit row, 1 to 9 and then 0.
    const quint32 codigo = e->nativeScanCode();
    if (codigo >= 10 && codigo <= 19 && QGuiApplication::platformName() == QLatin1String("xcb"))
        return codigo == 19 ? 0 : static_cast<int>(codigo) - 9;
    static const QString simbolos = QStringLiteral(")!@#$%^&*(");
    const QString t = e->text();
    if (t.size() == 1) {
        const qsizetype i = simbolos.indexOf(t[0]);
        if (i >= 0) return static_cast<int>(i);
    }
    return -1;
}

QString marcador(int digito) {
    return QLatin1Char('*') + QString::number(digito) + QLatin1Char('*');
}

// Window messages may run, but not the user's next keys: they would reach the
// editor in the middle of the change being handled.
void despacharSemEntrada() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QAction* acaoDoMenu(QMenu* menu, const char* texto) {
    for (QAction* a : menu->actions())
        if (a->text() == QLatin1String(texto)) return a;
    return nullptr;
}

}  // namespace

TEditorPrincipal* EditorPrincipal() {
    TEditorPrincipal* e = instancia().data();
    return e && &e->janela == FPrincipal() ? e : nullptr;
}

QColor CorDaPalavra() {
    TEditorPrincipal* e = EditorPrincipal();
    return e ? e->CorDePalavra : QColor(Qt::white);
}

TEditorPrincipal::TEditorPrincipal(TFPrincipal& j) : QObject(&j), janela(j) {
    setObjectName(QStringLiteral("EditorPrincipal"));
    instancia() = this;
    auto* rsql = janela.RSQL;
    rsql_ = rsql;
    // The text itself carries no colour: the design grey, the white of an
    // unticked "Validar Palavras" and the passes' colours all come from above it.
    {
        QTextCharFormat f = rsql->currentCharFormat();
        f.clearForeground();
        rsql->setCurrentCharFormat(f);
    }
    // Latin text needs no shaping, and skipping it makes laying out a long line
    // a third cheaper.
    {
        QFont f = rsql->font();
        f.setStyleStrategy(QFont::PreferNoShaping);
        rsql->setFont(f);
    }
    rsql->installEventFilter(this);
    connect(rsql, &std::remove_pointer_t<decltype(rsql)>::textChanged, this,
            [this] { RSQLChange(); });
    connect(janela.CBValidar, &QCheckBox::toggled, this, [this] { CBValidarClick(); });
    connect(janela.SBLoc, &QToolButton::clicked, this, [this] { SBLocClick(); });
    connect(janela.Cores1, &QAction::triggered, this, [this] { Cores1Click(); });
    const struct {
        const char* texto;
        void (TEditorPrincipal::*acao)();
    } itens[] = {{"Copiar", &TEditorPrincipal::Colar1Click},
                 {"Recortar", &TEditorPrincipal::Recortar1Click},
                 {"Colar", &TEditorPrincipal::Colar2Click},
                 {"Cores", &TEditorPrincipal::Cores1Click},
                 {"Voltar", &TEditorPrincipal::Voltar1Click},
                 {"Lista de comandos", &TEditorPrincipal::lista1Click}};
    for (const auto& item : itens)
        if (QAction* a = acaoDoMenu(janela.PRSQL, item.texto))
            connect(a, &QAction::triggered, this, [this, f = item.acao] { (this->*f)(); });
    janela.LBLinhas->setUniformItemSizes(true);
    // The numbers scroll with the editor alone: a line made current must not
    // move them on its own.
    janela.LBLinhas->setAutoScroll(false);
    janela.LBLinhas->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Every way the editor scrolls moves its scroll bar: wheel, keys, dragging,
    // the caret put elsewhere. The list's own range comes anew with its items.
    for (QScrollBar* barra : {rsql->verticalScrollBar(), janela.LBLinhas->verticalScrollBar()}) {
        connect(barra, &QScrollBar::valueChanged, this, [this] { AcompanharRolagem(); });
        connect(barra, &QScrollBar::rangeChanged, this, [this] { AcompanharRolagem(); });
    }
    // A page step of the scroll bar (a click in its trough) moves the editor
    // with the bar's signals held back: the text's own scroll says it, and a
    // step's value is read once the step is over.
    connect(rsql, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int dy) {
        if (dy != 0) AcompanharRolagem();
    });
    connect(rsql->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { AcompanharRolagem(); }, Qt::QueuedConnection);
    });
    // Lines wrapped anew (the editor resized, the column widened) change their
    // count with no change of the text: the numbers follow once layout is done.
    connect(rsql->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (recontagem_) return;
        recontagem_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                recontagem_ = false;
                editor::ContadorLinhas* c = editor::ContadorLinhas::de(janela.RSQL);
                if (EditorPrincipal() == this && c && c->total() != janela.LBLinhas->count())
                    AtualizarLinhas();
            },
            Qt::QueuedConnection);
    });
    if (janela.Imagens.imagens.size() < 2) {
        QStyle* s = janela.style();
        janela.Imagens.imagens = {s->standardIcon(QStyle::SP_CommandLink),
                                  s->standardIcon(QStyle::SP_FileDialogDetailedView)};
    }
}

TEditorPrincipal::~TEditorPrincipal() {
    if (instancia() == this) instancia() = nullptr;
}

// ---------------------------------------------------------------------------
// Keys

bool TEditorPrincipal::eventFilter(QObject* alvo, QEvent* evento) {
    // While the window is being destroyed its editor may still see events.
    if (alvo == rsql_ && EditorPrincipal() == this) {
        if (evento->type() == QEvent::KeyPress && !reenviando_) {
            auto* k = static_cast<QKeyEvent*>(evento);
            // The release of a key pressed elsewhere (the Enter that closed the
            // open dialog) is no key of the editor's: it colours nothing.
            teclaPressionada_ = k->key();
            if (RSQLKeyDown(k)) return true;
            if (RSQLKeyPress(k)) return true;
        } else if (evento->type() == QEvent::KeyRelease) {
            auto* k = static_cast<QKeyEvent*>(evento);
            if (!k->isAutoRepeat()) RSQLKeyUp(k);
        }
    }
    return QObject::eventFilter(alvo, evento);
}

bool TEditorPrincipal::RSQLKeyDown(QKeyEvent* e) {
    const int tecla = e->key();
    // Pressing Ctrl itself counts as holding it.
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) || tecla == Qt::Key_Control;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if (!ctrl && CtrlZ) CtrlZ->Guardar();
    if (!ctrl && tecla == Qt::Key_F3) {
        LocalizarProxima();
        return true;
    }
    if (!ctrl && tecla == Qt::Key_F9) {
        if (janela.SBExecutar->isEnabled()) janela.SBExecutar->click();
        return true;
    }
    if (!ctrl) return false;
    switch (tecla) {
        case Qt::Key_Z:
            if (CtrlZ) CtrlZ->Desfazer();
            return true;
        case Qt::Key_Y:
            janela.PosicaoCursor();
            ExcluirLinha(janela.LinhaAtual);
            return true;
        case Qt::Key_S: {
            if (Servico<ServicoSQL>::obter().SalvarUltimoSQL()) {
                janela.definirPainel(1, QString());
                janela.SpeedButton1->setEnabled(false);
            }
            return true;
        }
        case Qt::Key_D: {
            Servico<ServicoSQL>::obter().CarregarUltimoSQL();
            janela.definirPainel(1, QString());
            return true;
        }
        case Qt::Key_Space:
            AbrirListaComandos();
            return true;
        default:
            break;
    }
    const int d = digitoDaTecla(e);
    if (d < 0) return false;
    janela.PosicaoCursor();
    if (shift)
        AlternarMarcador(d);
    else
        IrParaMarcador(d);
    return true;
}

bool TEditorPrincipal::RSQLKeyPress(QKeyEvent* e) {
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    // Typed letters go in upper case; accented letters stay as typed.
    QString texto = e->text();
    bool mudou = false;
    for (QChar& c : texto)
        if (c.unicode() >= 'a' && c.unicode() <= 'z') {
            c = QChar(c.unicode() - 32);
            mudou = true;
        }
    if (!mudou) return false;
    QKeyEvent maiuscula(QEvent::KeyPress, e->key(), e->modifiers(), texto, e->isAutoRepeat(),
                        e->count());
    reenviando_ = true;
    QCoreApplication::sendEvent(janela.RSQL, &maiuscula);
    reenviando_ = false;
    return true;
}

void TEditorPrincipal::RSQLKeyUp(QKeyEvent* e) {
    const int tecla = e->key();
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) || tecla == Qt::Key_Control;
    const bool pressionadaAqui = tecla == teclaPressionada_;
    teclaPressionada_ = 0;
    if (!ctrl && pressionadaAqui &&
        (tecla == Qt::Key_Backspace || tecla == Qt::Key_Return || tecla == Qt::Key_Enter ||
         tecla == Qt::Key_Space)) {
        const int posicao = janela.RSQL->textCursor().position();
        ColorirEditor(janela.RSQL);
        if (janela.RSQL->textCursor().position() != posicao) {
            QTextCursor c = janela.RSQL->textCursor();
            c.setPosition(posicao);
            janela.RSQL->setTextCursor(c);
        }
    }
    QPointer<TEditorPrincipal> vivo(this);
    QCoreApplication::processEvents();
    if (!vivo) return;
    AtualizarLinhas();
    QCoreApplication::processEvents();
}

void TEditorPrincipal::RSQLChange() {
    if (EditorPrincipal() != this) return;
    // The button states follow every change through the window's own handler.
    janela.definirPainel(1, QStringLiteral("Script modificado..."));
    janela.SpeedButton1->setEnabled(true);
    AtualizarLinhas();
}

// ---------------------------------------------------------------------------
// Line numbers and bookmarks

void TEditorPrincipal::linhaExibidaDoCursor(int posicao, int& linha, int& inicio) {
    editor::ContadorLinhas* c = editor::ContadorLinhas::de(janela.RSQL);
    if (!c) return;
    linha = c->linhaDaPosicao(posicao);
    editor::LinhaExibida l;
    if (c->linha(linha, &l)) inicio = l.inicio;
}

void TEditorPrincipal::AtualizarLinhas() {
    QListWidget* lb = janela.LBLinhas;
    const QFont fe = janela.RSQL->font();
    QFont fl = lb->font();
    const bool outra =
        fe.pixelSize() > 0 ? fe.pixelSize() != fl.pixelSize() : fe.pointSizeF() != fl.pointSizeF();
    if (outra) {
        if (fe.pixelSize() > 0)
            fl.setPixelSize(fe.pixelSize());
        else
            fl.setPointSizeF(fe.pointSizeF());
        lb->setFont(fl);
    }
    editor::ContadorLinhas* contador = editor::ContadorLinhas::de(janela.RSQL);
    ajustarColuna();  // the height new items take
    if ((contador ? contador->total() : 0) != lb->count()) {
        despacharSemEntrada();
        // The messages may have brought the list up to date already.
        const int linhas = contador ? contador->total() : 0;
        const int itens = lb->count();
        // A new line count takes every bookmark away. The numbers themselves
        // do not move: only the items past the shorter list come or go.
        for (int i : marcados_)
            if (i < itens) lb->item(i)->setText(QString::number(i + 1));
        marcados_.clear();
        if (linhas > itens) {
            QStringList novos;
            novos.reserve(linhas - itens);
            for (int i = itens; i < linhas; ++i) novos << QString::number(i + 1);
            lb->addItems(novos);
            for (int i = itens; i < linhas; ++i) lb->item(i)->setSizeHint(QSize(0, alturaItem_));
        } else {
            lb->model()->removeRows(linhas, itens - linhas);
        }
    }
    ajustarColuna();
    despacharSemEntrada();
    if (janela.LinhaAtual >= 0 && janela.LinhaAtual < lb->count())
        lb->setCurrentRow(janela.LinhaAtual);
    else
        lb->setCurrentRow(-1);
    AcompanharRolagem();
}

void TEditorPrincipal::ajustarColuna() {
    QListWidget* lb = janela.LBLinhas;
    // Each number as tall as its line, so that it stays beside it down the page.
    // A shown line says it best (a coloured one may stand taller than the
    // plain font); until there is one, the font's ascent and descent, each
    // whole, as a layout takes them.
    // The top shown block from the scroll bar, which counts displayed lines: a
    // hit test at the top corner reads the characters of the whole block, a
    // long pasted line's megabytes, on every key.
    QTextDocument* doc = janela.RSQL->document();
    QTextBlock b = doc->findBlockByLineNumber(janela.RSQL->verticalScrollBar()->value());
    if (!b.isValid()) b = doc->firstBlock();
    // Laid out as the editor shows it, once; the editor then keeps the layout.
    if (b.isValid() && b.layout() && b.layout()->lineCount() == 0)
        doc->documentLayout()->blockBoundingRect(b);
    qreal linha = 0;
    if (b.layout() && b.layout()->lineCount() > 0) {
        linha = b.layout()->lineAt(0).height();
    } else if (janela.RSQL->font() != fonteDaAltura_) {
        const QFontMetricsF fm(janela.RSQL->font());
        linha = std::ceil(fm.ascent()) + std::ceil(fm.descent());
    }
    fonteDaAltura_ = janela.RSQL->font();
    if (const int altura = std::max(1, qRound(linha)); linha > 0 && altura != alturaItem_) {
        alturaItem_ = altura;
        for (int i = 0; i < lb->count(); ++i) lb->item(i)->setSizeHint(QSize(0, altura));
        lb->doItemsLayout();  // the list keeps the size of uniform items
    }
    // As wide as the widest number with a bookmark beside it: setting one never
    // narrows the editor, which would wrap its lines anew and change their
    // count. Never narrower than five digits: a widening re-wraps the whole
    // text, and a long pasted line has been laid out once already by then.
    const QFontMetricsF fm(lb->font());
    qreal digito = 0;
    for (char c = '0'; c <= '9'; ++c)
        digito = std::max(digito, fm.horizontalAdvance(QLatin1Char(c)));
    const int algarismos = std::max(5, int(QString::number(lb->count()).size()));
    qreal texto = digito * (algarismos + 1) + fm.horizontalAdvance(QStringLiteral("-**"));
    for (int i : marcados_)
        if (i < lb->count()) texto = std::max(texto, fm.horizontalAdvance(lb->item(i)->text()));
    // The item's text margins, as the style draws them, and the frame.
    const int margem = lb->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lb) + 1;
    const int largura = std::max(44, int(std::ceil(texto)) + 2 * margem + 2 * lb->frameWidth() + 2);
    if (lb->width() != largura) lb->setFixedWidth(largura);
}

void TEditorPrincipal::AcompanharRolagem() {
    if (acompanhando_ || EditorPrincipal() != this) return;
    acompanhando_ = true;
    // Both count displayed lines: the editor's scroll bar stands at its top one.
    const int topo = janela.RSQL->verticalScrollBar()->value();
    QScrollBar* barra = janela.LBLinhas->verticalScrollBar();
    // The editor scrolls its last line up to its bottom edge, the list only
    // as far as its last whole item; the list goes as far as the editor.
    if (barra->maximum() < topo) barra->setRange(barra->minimum(), topo);
    barra->setValue(topo);
    acompanhando_ = false;
}

void TEditorPrincipal::AlternarMarcador(int digito) {
    QListWidget* lb = janela.LBLinhas;
    const QString m = marcador(digito);
    std::vector<int> com;
    for (int i : marcados_)
        if (i < lb->count() && lb->item(i)->text().contains(m)) com.push_back(i);
    if (com.empty()) {
        const int i = janela.LinhaAtual;
        if (i < 0 || i >= lb->count()) return;
        lb->item(i)->setText(QString::number(i + 1) + QLatin1Char('-') + m);
        marcados_.insert(i);
        return;
    }
    for (int i : com) {
        lb->item(i)->setText(QString::number(i + 1));
        marcados_.erase(i);
    }
}

void TEditorPrincipal::irParaLinha(int linha) {
    editor::ContadorLinhas* c = editor::ContadorLinhas::de(janela.RSQL);
    editor::LinhaExibida l;
    if (!c || !c->linha(linha, &l)) return;
    QTextCursor cur = janela.RSQL->textCursor();
    cur.setPosition(l.inicio);
    janela.RSQL->setTextCursor(cur);
    janela.RSQL->ensureCursorVisible();
}

void TEditorPrincipal::IrParaMarcador(int digito) {
    QListWidget* lb = janela.LBLinhas;
    const QString m = marcador(digito);
    const std::set<int> marcados = marcados_;
    for (int i : marcados) {
        if (i >= lb->count() || !lb->item(i)->text().contains(m)) continue;
        irParaLinha(i);
        lb->setCurrentRow(i);
    }
}

void TEditorPrincipal::ExcluirLinha(int linha) {
    editor::ContadorLinhas* c = editor::ContadorLinhas::de(janela.RSQL);
    editor::LinhaExibida l;
    if (!c || !c->linha(linha, &l)) return;
    QTextDocument* doc = janela.RSQL->document();
    int de = l.inicio, ate = l.inicio + l.tamanho;
    // The line goes with one line break: the one after it, or, for the last
    // line of the text, the one before it.
    if (l.ultimaDoBloco) {
        if (ate < doc->characterCount() - 1)
            ++ate;
        else if (de > 0)
            --de;
    }
    QTextCursor cur = janela.RSQL->textCursor();
    cur.setPosition(de);
    cur.setPosition(ate, QTextCursor::KeepAnchor);
    cur.removeSelectedText();
    janela.RSQL->setTextCursor(cur);
}

// ---------------------------------------------------------------------------
// Colours

void TEditorPrincipal::CoresDaConexao() {
    CorDeFundo = CorDaLista(janela.CorFundo);
    CorDePalavra = CorDaLista(janela.CorTexto);
}

void TEditorPrincipal::AplicarCores() {
    QPalette p = janela.RSQL->palette();
    p.setColor(QPalette::Base, CorDeFundo);
    janela.RSQL->setPalette(p);
    janela.RSQL->moveCursor(QTextCursor::End);
    AtualizarLinhas();
}

void TEditorPrincipal::CBValidarClick() {
    if (janela.CBValidar->isChecked()) return;
    QPalette p = janela.RSQL->palette();
    p.setColor(QPalette::Text, Qt::white);
    janela.RSQL->setPalette(p);
    DescolorirEditor(janela.RSQL);
}

void TEditorPrincipal::Cores1Click() {
    TFCores* d = FCores();
    if (!d) d = new TFCores(&janela);
    auto selecionar = [](QComboBox* caixa, int indice) {
        caixa->setCurrentIndex(indice >= 0 && indice < kCoresNaLista ? indice : -1);
    };
    selecionar(d->CorFundo, janela.CorFundo);
    selecionar(d->CorTexto, janela.CorTexto);
    selecionar(d->CorReservada, janela.CorReser);
    QPointer<TFCores> dialogo(d);
    d->exec();
    if (!dialogo || !CoresConfirmadas) return;
    if (const int i = d->CorFundo->currentIndex(); i >= 0) {
        CorDeFundo = CorDaLista(i);
        janela.CorFundo = i;
    }
    if (const int i = d->CorTexto->currentIndex(); i >= 0) {
        CorDePalavra = CorDaLista(i);
        janela.CorTexto = i;
    }
    AplicarCores();
}

// ---------------------------------------------------------------------------
// Find

void TEditorPrincipal::SBLocClick() {
    const QString sugestao = janela.RSQL->textCursor().selectedText().trimmed();
    const std::optional<QString> resposta = platform::dialogos().perguntar(
        QStringLiteral("Vandrel"), QStringLiteral("Digite a palavra desejada"), sugestao);
    PalavraProcurada = resposta.value_or(sugestao).toUpper();
    LocalizarProxima();
}

void TEditorPrincipal::LocalizarProxima() {
    if (PalavraProcurada.isEmpty()) return;
    QTextCursor c = janela.RSQL->textCursor();
    // From the character before the caret: a word the caret just passed the
    // end of is not found again, one of a single letter is.
    const int de = std::max(0, c.position() - 1);
    const qsizetype achado = editor::textoBruto(janela.RSQL).indexOf(PalavraProcurada, de);
    if (achado < 0) return;
    c.setPosition(static_cast<int>(achado + PalavraProcurada.size()));
    janela.RSQL->setTextCursor(c);
}

// ---------------------------------------------------------------------------
// Command list and pop-up menu

void TEditorPrincipal::AbrirListaComandos() {
    if (ListaAberta) return;
    ListaAberta = true;
    QPointer<TEditorPrincipal> vivo(this);
    auto* lista = new TLista(janela.RSQL, janela.Imagens.imagens);
    QPointer<TLista> guarda(lista);
    QEventLoop espera;
    connect(lista, &TLista::fechada, &espera, [this, &espera] {
        ListaAberta = false;
        espera.quit();
    });
    connect(lista, &QObject::destroyed, &espera, &QEventLoop::quit);
    // Its words belong to the connection: it closes before the editor's text
    // is saved and emptied, so nothing it holds can go into the next text.
    connect(&janela, &TFPrincipal::desconectando, lista, &TLista::fechar);
    lista->preencher(ListaReservadas(), NomesTabelas());
    // The rest of the window keeps working while the list is open.
    if (ListaAberta) espera.exec();
    delete guarda.data();
    if (vivo) ListaAberta = false;
}

void TEditorPrincipal::Colar1Click() {
    janela.RSQL->copy();
}
void TEditorPrincipal::Recortar1Click() {
    janela.RSQL->cut();
}
void TEditorPrincipal::Colar2Click() {
    janela.RSQL->paste();
}
void TEditorPrincipal::Voltar1Click() {
    janela.RSQL->undo();
}

// ---------------------------------------------------------------------------

namespace {

// The editor as the main window reaches it; all of it works on the one editor
// of the one main window.
class EditorDaJanela final : public ServicoEditor {
public:
    void CriarDesfazer() override {
        editor().CtrlZ = std::make_unique<TCtrlZ>(editor().janela.RSQL);
    }
    void LiberarDesfazer() override { editor().CtrlZ.reset(); }
    void GuardarDesfazer() override {
        if (editor().CtrlZ) editor().CtrlZ->Guardar();
    }
    void CoresDaConexao() override { editor().CoresDaConexao(); }
    void AplicarCores() override { editor().AplicarCores(); }
    void MontarReservadas() override { ::MontarReservadas(); }
    void LinhaExibida(int posicao, int& linha, int& inicio) override {
        editor().linhaExibidaDoCursor(posicao, linha, inicio);
    }
    void VestirComoEditor(QWidget& alvo, bool comTexto) override {
        const TEditorPrincipal* e = EditorPrincipal();
        if (!e) return;
        const QWidget* rsql = e->janela.RSQL;
        alvo.setFont(rsql->font());
        QPalette p = alvo.palette();
        p.setColor(QPalette::Base, rsql->palette().color(QPalette::Base));
        if (comTexto) p.setColor(QPalette::Text, rsql->palette().color(QPalette::Text));
        alvo.setPalette(p);
    }

private:
    static TEditorPrincipal& editor() {
        TEditorPrincipal* e = EditorPrincipal();
        if (!e) throw std::logic_error("O editor foi chamado sem a janela principal.");
        return *e;
    }
};

}  // namespace

void InstalarEditor() {
    static EditorDaJanela servico;
    static bool instalado = false;
    if (instalado) return;
    instalado = true;
    Servico<ServicoEditor>::instalar(servico);
    QObject::connect(&TFPrincipal::avisos(), &AvisosPrincipal::janelaCriada,
                     [](TFPrincipal& janela) {
                         MontarReservadas();
                         new TEditorPrincipal(janela);
                     });
}
