/*
 * Draws the tables of the connected database as boxes of child widgets on a scrolled surface, with
 * painted lines between tables joined by foreign keys. The diagram is built on the first
 * activation: montarCaixas places the boxes and records their titles, then montarLinhas looks
 * those titles up through Ancora, so the boxes must come first. Both loops let pending events run
 * through despachar and stop once the window is no longer visible. The surface grows with each box
 * or line that needs more room.
 */
#include "diagram/DER.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "catalogue/Objetos.h"
#include "platform/Dialogos.h"
#include "workspace/Aguarde.h"
#include "workspace/Principal.h"

namespace {

const QString kTituloAguarde = QStringLiteral("Vandrel - Carregando");
const QColor kFundo(81, 81, 81);
// Room left around the last boxes and lines.
constexpr int kMargem = 16;
// Events are run at most this often while the diagram is built.
constexpr int kIntervaloDespachoMs = 30;

// Shows the wait window for the scope and removes it on every way out.
struct Espera {
    Espera() { MostrarAguarde(true, kTituloAguarde, QStringLiteral("tabelas..."), QString()); }
    ~Espera() { MostrarAguarde(false); }
    Espera(const Espera&) = delete;
    Espera& operator=(const Espera&) = delete;
};

// Reads one column from the current row to the end and closes the query, leaving it free for the
// next table. A missing column throws before any row is read.
QStringList nomes(ib::Query& q, const QString& coluna) {
    QStringList l;
    const int c = q.fieldIndexOrThrow(coluna);
    for (; !q.eof(); q.next()) l << q.asString(c).trimmed();
    q.close();
    return l;
}

}  // namespace

// ---------------------------------------------------------------------------

SuperficieDER::SuperficieDER(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Image1"));
    // A plain child widget paints its Window colour only with this set; paintEvent draws nothing
    // but the lines.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, kFundo);
    setPalette(p);
}

QPen SuperficieDER::caneta() {
    return QPen(QColor(Qt::blue), 2);
}

void SuperficieDER::adicionarLinha(const QLine& linha) {
    linhas_.push_back(linha);
    // A line may run leftwards or upwards, which gives a rectangle of negative size; normalized()
    // puts its corners in order before its right and bottom edges are used.
    cobrir(QRect(linha.p1(), linha.p2()).normalized());
}

void SuperficieDER::cobrir(const QRect& r) {
    // Only ever grows. A box with left 885, top 0, width 121 and height 194 has right 1005 and
    // bottom 193, so it asks for at least 1022 by 210.
    const QSize novo = size().expandedTo(QSize(r.right() + 1 + kMargem, r.bottom() + 1 + kMargem));
    if (novo != size()) resize(novo);
}

void SuperficieDER::desenhar(const QRect& area,
                             const std::function<void(const QLine&)>& traco) const {
    // The pen is 2 pixels wide: a line just outside the area still touches it.
    const int folga = caneta().width();
    for (const QLine& l : linhas_) {
        // The test is on the line's bounding box, so a slanted line may be passed to traco without
        // crossing the area; when painting, the clip discards it.
        const QRect caixa =
            QRect(l.p1(), l.p2()).normalized().adjusted(-folga, -folga, folga, folga);
        if (caixa.intersects(area)) traco(l);
    }
}

// Child widgets are painted above their parent, so the boxes cover whatever part of a line runs
// beneath them.
void SuperficieDER::paintEvent(QPaintEvent* evento) {
    QPainter p(this);
    p.setPen(caneta());
    desenhar(evento->rect(), [&p](const QLine& l) { p.drawLine(l); });
}

// ---------------------------------------------------------------------------

TFDER::TFDER(TFPrincipal& principal, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      QObj(&principal.IBBanco, &principal.IBTransacao),
      QObj2(&principal.IBBanco, &principal.IBTransacao),
      QTriggers(&principal.IBBanco, &principal.IBTransacao),
      QTabelas(&principal.IBBanco, &principal.IBTransacao),
      QIndicesTabela(&principal.IBBanco, &principal.IBTransacao),
      principal_(principal) {
    setObjectName(QStringLiteral("FDER"));
    setWindowTitle(QStringLiteral("FDER"));
    resize(740, 588);
    setAutoFillBackground(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, kFundo);
    setPalette(fundo);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    Localizar1 = MainMenu1->addAction(QStringLiteral("Localizar"));
    connect(Localizar1, &QAction::triggered, this, &TFDER::Localizar1Click);
    layout->setMenuBar(MainMenu1);

    Rolagem = new QScrollArea(this);
    Rolagem->setFrameShape(QFrame::NoFrame);
    // The surface keeps the size cobrir gives it, and the scroll bars follow from that; a
    // resizable widget would be fitted to the viewport instead.
    Rolagem->setWidgetResizable(false);
    Rolagem->viewport()->setPalette(fundo);
    Image1 = new SuperficieDER;
    QFont courier(QStringLiteral("Courier New"));
    courier.setPointSize(8);
    Image1->setFont(courier);
    Image1->resize(1, 1);
    Rolagem->setWidget(Image1);
    layout->addWidget(Rolagem);
    FormCreate();
}

TFDER::~TFDER() = default;

void TFDER::FormCreate() {
    naoConstruido_ = true;
}

void TFDER::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // Built once the window is on the screen, so the user sees it grow; a
    // window system that never reports the activation still gets it.
    QTimer::singleShot(0, this, &TFDER::FormActivate);
}

void TFDER::changeEvent(QEvent* evento) {
    QDialog::changeEvent(evento);
    // One opening can queue this timer as well as the one from showEvent; whichever FormActivate
    // runs second finds the flag cleared and returns.
    if (evento->type() == QEvent::ActivationChange && isActiveWindow() && naoConstruido_)
        QTimer::singleShot(0, this, &TFDER::FormActivate);
}

void TFDER::FormActivate() {
    if (!naoConstruido_) return;
    // Cleared first: the events run while building may activate the window again.
    naoConstruido_ = false;
    // Lives through both stages, so the wait window also goes away on the early return or an
    // exception.
    Espera espera;
    alturaBase_ = 0;
    contadorColuna_ = 0;
    montarCaixas();
    // The user may have closed the window while the boxes were being made; the lines are then not
    // worth reading.
    if (!isVisible()) return;
    MostrarAguarde(true, kTituloAguarde, QStringLiteral("Relacionamentos..."), QString());
    montarLinhas();
    Image1->update();
}

bool TFDER::despachar(bool agora) {
    // The timer is invalid until its first start, so the first call runs the events at once.
    // Restarting it after processEvents leaves the time spent in the events out of the interval.
    if (agora || !ultimoDespacho_.isValid() || ultimoDespacho_.elapsed() >= kIntervaloDespachoMs) {
        QCoreApplication::processEvents();
        ultimoDespacho_.start();
    }
    return isVisible();
}

// Stacks three controls below alturaBase_: the title from 16, the columns from 37 to 153 and the
// triggers from 153 to 194. With rows 250 apart, 56 pixels stay free under each box.
void TFDER::novaCaixa(TObjetos& obj, const QString& tabela) {
    const int esquerda = kColunas[contadorColuna_];
    auto* titulo = new QLineEdit(Image1);
    titulo->setReadOnly(true);
    titulo->setText(tabela);
    titulo->setCursorPosition(0);
    if (alturaTitulo_ == 0) alturaTitulo_ = titulo->sizeHint().height();
    titulo->setGeometry(esquerda, alturaBase_ + 16, 121, alturaTitulo_);

    auto* campos = new QListWidget(Image1);
    campos->setGeometry(esquerda, alturaBase_ + 37, 121, 116);
    obj.CamposTabela(QObj2, tabela);
    campos->addItems(nomes(QObj2, QStringLiteral("NOME_CAMPO")));

    auto* triggers = new QListWidget(Image1);
    triggers->setGeometry(esquerda, alturaBase_ + 153, 121, 41);
    obj.ListaTriggers(QTriggers, tabela);
    triggers->addItems(nomes(QTriggers, QStringLiteral("NOME_TRIGGER")));

    Image1->cobrir(QRect(esquerda, alturaBase_, 121, 153 + 41));
    // Children added to a parent that is already visible stay hidden until shown explicitly.
    titulo->show();
    campos->show();
    triggers->show();
    // The index is taken before push_back, so it is the position the new box is about to get.
    primeiraComTitulo_.insert(tabela.toCaseFolded(), static_cast<int>(caixas_.size()));
    caixas_.push_back({titulo, campos, triggers});
}

void TFDER::montarCaixas() {
    TObjetos obj(&principal_.IBBanco, &principal_.IBTransacao);
    obj.ListaTabelas(QObj);
    const int coluna = QObj.fieldIndexOrThrow(QStringLiteral("NOME_TABELA"));
    int quantas = 0;
    for (; !QObj.eof(); QObj.next()) {
        novaCaixa(obj, QObj.asString(coluna).trimmed());
        // After the fourth box the column returns to 0 and the base moves down: the fifth table
        // has its left edge at 0 and its title at 250 + 16 = 266.
        if (++contadorColuna_ == 4) {
            contadorColuna_ = 0;
            alturaBase_ += kAlturaLinha;
        }
        ++quantas;
        setWindowTitle(QStringLiteral("DER    ") + QString::number(quantas) +
                       QStringLiteral(" Tabela(s) "));
        // The first box is shown at once; later ones wait for the interval in despachar.
        if (!despachar(quantas == 1)) return;
    }
    QObj.close();
    despachar(true);
}

void TFDER::montarLinhas() {
    TObjetos obj(&principal_.IBBanco, &principal_.IBTransacao);
    obj.ListaTabelas(QTabelas);
    const int coluna = QTabelas.fieldIndexOrThrow(QStringLiteral("NOME_TABELA"));
    for (; !QTabelas.eof(); QTabelas.next()) {
        const QString tabela = QTabelas.asString(coluna).trimmed();
        int deslocamento = 0;
        obj.ListaIndices(QIndicesTabela, tabela);
        const int indice = QIndicesTabela.fieldIndexOrThrow(QStringLiteral("NOME_INDICE"));
        for (; !QIndicesTabela.eof(); QIndicesTabela.next()) {
            const QString referida =
                obj.TabelaReferenciada(QIndicesTabela.asString(indice)).trimmed();
            MostrarAguarde(
                true, kTituloAguarde, QStringLiteral("Relacionamentos..."),
                QStringLiteral("Tabela: ") + tabela + QStringLiteral("\rIndice: ") + referida);
            // An index for which no referred table is found draws no line and leaves the offset
            // unchanged.
            if (referida.isEmpty()) continue;
            const std::optional<QPoint> inicio = Ancora(tabela);
            const std::optional<QPoint> fim = Ancora(referida);
            // A table with no box has no anchor: nothing to join.
            if (inicio && fim)
                Image1->adicionarLinha(QLine(*inicio + QPoint(0, deslocamento), *fim));
            // Each referring index starts 7 pixels below the one before, so the third starts 14
            // pixels under the anchor and lines to the same table stay apart. Their far ends are
            // not shifted.
            deslocamento += 7;
        }
        QIndicesTabela.close();
        if (!despachar()) return;
    }
    QTabelas.close();
}

std::optional<QPoint> TFDER::Ancora(const QString& nome) const {
    const auto i = primeiraComTitulo_.constFind(nome.toCaseFolded());
    if (i == primeiraComTitulo_.constEnd()) return std::nullopt;
    // Geometry is relative to the surface, the same coordinates the lines are painted in. The
    // first box gives 0 + 121 / 2 = 60 across and 37 down.
    const QRect g = caixas_[static_cast<size_t>(*i)].campos->geometry();
    return QPoint(g.left() + g.width() / 2, g.top());
}

void TFDER::Localizar1Click() {
    const std::optional<QString> resposta = platform::dialogos().perguntar(
        QStringLiteral("Vandrel"), QStringLiteral("Digite a tabela desejada"), QString());
    if (!resposta) return;
    const QString procura = resposta->toUpper();
    if (procura.isEmpty()) return;
    for (const Caixa& c : caixas_) {
        // Matches any part of a title, in the order the boxes were made: "ped" becomes "PED" and
        // finds ITENS_PEDIDO. The user is asked after each hit whether to go on.
        if (!c.titulo->text().contains(procura)) continue;
        // The triggers list first, then the title: the whole box comes into view.
        c.triggers->setFocus();
        Rolagem->ensureWidgetVisible(c.triggers);
        c.titulo->setFocus();
        Rolagem->ensureWidgetVisible(c.titulo);
        if (!platform::dialogos().confirmar(QStringLiteral("Deseja continuar a pesquisa?"))) return;
    }
}

void DER1Click(TFPrincipal& principal) {
    TFDER janela(principal, &principal);
    janela.setWindowState(Qt::WindowMaximized);
    // exec returns only after the event handlers under it have unwound, so closing the window
    // during a build just hides it, and janela outlives the FormActivate still running.
    janela.exec();
}
