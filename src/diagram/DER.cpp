/*
 * Draws the user tables of the connected database as boxes on a scrolling surface and joins them
 * by their foreign keys. FormActivate drives the work: LerCatalogoDER fills plain records on the
 * worker, then Montar turns them into widgets and lines. All boxes are made before the first line,
 * because a line takes its ends from the boxes of both tables. The boxes are child widgets of the
 * surface, which paints just the lines itself and grows as either is added, so that the scroll
 * range follows.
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

#include "ib/Error.h"
#include "platform/Dialogos.h"
#include "workspace/Aguarde.h"
#include "workspace/Servico.h"
#include "workspace/ServicoConexao.h"
#include "workspace/Trabalho.h"

namespace {

const QString kTituloAguarde = QStringLiteral("Vandrel - Carregando");
const QColor kFundo(81, 81, 81);
// Room left around the last boxes and lines.
constexpr int kMargem = 16;

// Shows the wait window for the scope and removes it on every way out.
struct Espera {
    Espera() { MostrarAguarde(true, kTituloAguarde, QStringLiteral("tabelas..."), QString()); }
    ~Espera() { MostrarAguarde(false); }
    Espera(const Espera&) = delete;
    Espera& operator=(const Espera&) = delete;
};

// Called between the queries: the exception leaves LerCatalogoDER, and FormActivate closes the
// window on it.
void pararSePedido() {
    if (CancelamentoPedido()) throw TrabalhoCancelado();
}

}  // namespace

std::vector<TabelaDER> LerCatalogoDER(ib::Query& q1, ib::Query& q2, ib::Query& q3) {
    // The same tables, columns, triggers and keys as the per-table questions of
    // the catalogue (TObjetos), asked once each for the whole database.
    std::vector<TabelaDER> tabelas;
    // Holds positions rather than pointers, because `tabelas` may move its elements as it grows.
    QHash<QString, size_t> indice;
    InformarProgresso(QStringLiteral("tabelas..."), QString());
    q1.close();
    // The LEFT JOIN keeps a table without columns: it comes as one row with a NULL field name and
    // gets an empty list. The order by table name is needed by the loop below, which groups
    // neighbouring rows.
    q1.setSql(QStringLiteral(
        "SELECT R.RDB$RELATION_NAME, F.RDB$FIELD_NAME FROM RDB$RELATIONS R "
        "LEFT JOIN RDB$RELATION_FIELDS F ON F.RDB$RELATION_NAME = R.RDB$RELATION_NAME "
        "WHERE R.RDB$VIEW_SOURCE IS NULL AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
        "ORDER BY R.RDB$RELATION_NAME, F.RDB$FIELD_ID"));
    q1.open();
    for (; !q1.eof(); q1.next()) {
        const QString nome = q1.asString(0).trimmed();
        // A new name starts a new table. Rows (A, X), (A, Y), (B, Z) give A at position 0 with two
        // columns and B at position 1 with one.
        if (tabelas.empty() || tabelas.back().nome != nome) {
            indice.insert(nome, tabelas.size());
            tabelas.push_back({nome, {}, {}, {}});
        }
        if (!q1.isNull(1)) tabelas.back().campos << q1.asString(1).trimmed();
    }
    q1.close();
    pararSePedido();

    // Triggers with a "$" in the name and those flagged the system's (CHECK_n)
    // are the server's own.
    q2.close();
    q2.setSql(QStringLiteral(
        "SELECT RDB$RELATION_NAME, RDB$TRIGGER_NAME FROM RDB$TRIGGERS "
        "WHERE RDB$RELATION_NAME IS NOT NULL AND NOT RDB$TRIGGER_NAME LIKE '%$%' "
        "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$RELATION_NAME, RDB$TRIGGER_NAME"));
    q2.open();
    for (; !q2.eof(); q2.next()) {
        // Triggers on relations the first query left out, such as views, find no entry and are
        // dropped.
        const auto i = indice.constFind(q2.asString(0).trimmed());
        if (i != indice.constEnd()) tabelas[*i].triggers << q2.asString(1).trimmed();
    }
    q2.close();
    pararSePedido();

    InformarProgresso(QStringLiteral("Relacionamentos..."), QString());
    q3.close();
    // RDB$FOREIGN_KEY names the index a foreign key refers to, so joining RDB$INDICES to itself
    // leads to the table owning that index. Indexes that are not foreign keys have NULL there and
    // fall out of the join.
    q3.setSql(
        QStringLiteral("SELECT I.RDB$RELATION_NAME, R.RDB$RELATION_NAME FROM RDB$INDICES I "
                       "JOIN RDB$INDICES R ON R.RDB$INDEX_NAME = I.RDB$FOREIGN_KEY "
                       "ORDER BY I.RDB$RELATION_NAME, I.RDB$INDEX_NAME"));
    q3.open();
    for (; !q3.eof(); q3.next()) {
        const QString tabela = q3.asString(0).trimmed(), referida = q3.asString(1).trimmed();
        const auto i = indice.constFind(tabela);
        if (i == indice.constEnd() || referida.isEmpty()) continue;
        // One entry per key, repeats kept: two keys to the same table become two lines.
        tabelas[*i].referidas << referida;
        InformarProgresso(
            QStringLiteral("Relacionamentos..."),
            QStringLiteral("Tabela: ") + tabela + QStringLiteral("\rIndice: ") + referida);
    }
    q3.close();
    return tabelas;
}

// ---------------------------------------------------------------------------

SuperficieDER::SuperficieDER(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Image1"));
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
    // A line may run upwards or to the left, which would give a rectangle of negative size without
    // normalized().
    cobrir(QRect(linha.p1(), linha.p2()).normalized());
}

void SuperficieDER::cobrir(const QRect& r) {
    // Only ever grows. A box at (885, 0) of 121 by 194 has right() 1005 and bottom() 193, so the
    // surface becomes at least 1022 by 210.
    const QSize novo = size().expandedTo(QSize(r.right() + 1 + kMargem, r.bottom() + 1 + kMargem));
    if (novo != size()) resize(novo);
}

void SuperficieDER::desenhar(const QRect& area,
                             const std::function<void(const QLine&)>& traco) const {
    // The pen is 2 pixels wide: a line just outside the area still touches it.
    const int folga = caneta().width();
    for (const QLine& l : linhas_) {
        const QRect caixa =
            QRect(l.p1(), l.p2()).normalized().adjusted(-folga, -folga, folga, folga);
        // The test is on the bounding box, so a diagonal line may be passed on though it misses
        // the area; when painting, clipping takes care of it.
        if (caixa.intersects(area)) traco(l);
    }
}

void SuperficieDER::paintEvent(QPaintEvent* evento) {
    QPainter p(this);
    p.setPen(caneta());
    desenhar(evento->rect(), [&p](const QLine& l) { p.drawLine(l); });
}

// ---------------------------------------------------------------------------

TFDER::TFDER(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      QTabelas(&Servico<ServicoConexao>::obter().Banco(),
               &Servico<ServicoConexao>::obter().Transacao()),
      QTriggers(&Servico<ServicoConexao>::obter().Banco(),
                &Servico<ServicoConexao>::obter().Transacao()),
      QChaves(&Servico<ServicoConexao>::obter().Banco(),
              &Servico<ServicoConexao>::obter().Transacao()) {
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
    // The surface sets its own size in cobrir; a resizable widget would be fitted to the viewport
    // instead.
    Rolagem->setWidgetResizable(false);
    Rolagem->viewport()->setPalette(fundo);
    Image1 = new SuperficieDER;
    QFont courier(QStringLiteral("Courier New"));
    courier.setPointSize(8);
    // Set before any box exists; the boxes are children of the surface and inherit this font.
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
    // Built once the window is on the screen, so the wait window stands over
    // it; a window system that never reports the activation still gets it.
    QTimer::singleShot(0, this, &TFDER::FormActivate);
}

void TFDER::changeEvent(QEvent* evento) {
    QDialog::changeEvent(evento);
    if (evento->type() == QEvent::ActivationChange && isActiveWindow() && naoConstruido_)
        QTimer::singleShot(0, this, &TFDER::FormActivate);
}

void TFDER::FormActivate() {
    // The show event and the activation may each have queued a call; the later one ends here.
    if (!naoConstruido_) return;
    // Cleared first: the events run while reading may activate the window again.
    naoConstruido_ = false;
    std::vector<TabelaDER> tabelas;
    try {
        // Lives inside the try block, so the wait window is gone before any handler below closes
        // the dialog or reports an error.
        Espera espera;
        ExecutarTrabalho([&] { tabelas = LerCatalogoDER(QTabelas, QTriggers, QChaves); },
                         CancelamentoDoBanco(Servico<ServicoConexao>::obter().Banco()));
    } catch (const TrabalhoCancelado&) {
        // The user's choice: there is nothing to show.
        close();
        return;
    } catch (const ib::Error& e) {
        close();
        // A lost connection is handed to the connection service; any other database error travels
        // on to the caller, with the dialog already closed.
        if (!e.isConnectionLost()) throw;
        Servico<ServicoConexao>::obter().ConexaoPerdida(e.message());
        return;
    }
    // Closed by the program while the catalogue was read.
    if (!isVisible()) return;
    Montar(tabelas);
}

void TFDER::Montar(const std::vector<TabelaDER>& tabelas) {
    naoConstruido_ = false;
    // Four boxes to a row: table 5 goes to column 5 % 4 = 1 and row 5 / 4 = 1, that is x 295 and y
    // 250.
    for (size_t n = 0; n < tabelas.size(); ++n)
        novaCaixa(tabelas[n], kColunas[n % 4], static_cast<int>(n / 4) * kAlturaLinha);
    if (!tabelas.empty())
        setWindowTitle(QStringLiteral("DER    ") + QString::number(tabelas.size()) +
                       QStringLiteral(" Tabela(s) "));
    for (const TabelaDER& t : tabelas) {
        // Each key of a table starts 7 pixels below the one before.
        int deslocamento = 0;
        // An unknown name gives -1, for which ancora returns no point.
        const std::optional<QPoint> inicio = ancora(comNome_.value(t.nome, -1));
        for (const QString& referida : t.referidas) {
            const std::optional<QPoint> fim = ancora(comNome_.value(referida, -1));
            // A table with no box has no anchor: nothing to join.
            if (inicio && fim)
                Image1->adicionarLinha(QLine(*inicio + QPoint(0, deslocamento), *fim));
            // Advances for a key that was not drawn too, so the first three keys start 0, 7 and 14
            // pixels down in any case. Only the start moves; the end stays at the other table's
            // anchor.
            deslocamento += 7;
        }
    }
    Image1->update();
}

void TFDER::novaCaixa(const TabelaDER& tabela, int esquerda, int topo) {
    auto* titulo = new QLineEdit(Image1);
    titulo->setReadOnly(true);
    titulo->setText(tabela.nome);
    titulo->setCursorPosition(0);
    // Asked of the first title and reused for the rest, which share its font.
    if (alturaTitulo_ == 0) alturaTitulo_ = titulo->sizeHint().height();
    titulo->setGeometry(esquerda, topo + 16, 121, alturaTitulo_);

    auto* campos = new QListWidget(Image1);
    campos->setGeometry(esquerda, topo + 37, 121, 116);
    campos->addItems(tabela.campos);

    auto* triggers = new QListWidget(Image1);
    triggers->setGeometry(esquerda, topo + 153, 121, 41);
    triggers->addItems(tabela.triggers);

    // The columns list ends at 37 + 116 = 153, where the triggers list begins, and that one ends
    // at 194. This leaves 56 pixels of the 250 pixel row free.
    Image1->cobrir(QRect(esquerda, topo, 121, 153 + 41));
    // Children added to a parent that is already visible stay hidden until shown.
    titulo->show();
    campos->show();
    triggers->show();
    // The position this box is about to take in caixas_, so it must be read before the push_back.
    const int n = static_cast<int>(caixas_.size());
    const QString dobrado = tabela.nome.toCaseFolded();
    // insert would replace an earlier entry, and the first box with a title has to stay the one
    // found.
    if (!primeiraComTitulo_.contains(dobrado)) primeiraComTitulo_.insert(dobrado, n);
    // Lines join the table of that very name: "abc" and "ABC" are two tables.
    comNome_.insert(tabela.nome, n);
    caixas_.push_back({titulo, campos, triggers});
}

std::optional<QPoint> TFDER::Ancora(const QString& nome) const {
    return ancora(primeiraComTitulo_.value(nome.toCaseFolded(), -1));
}

std::optional<QPoint> TFDER::ancora(int caixa) const {
    if (caixa < 0) return std::nullopt;
    // Measured from the columns list, not from the title: a box at (295, 250) has its list at
    // (295, 287), so the anchor is (355, 287).
    const QRect g = caixas_[static_cast<size_t>(caixa)].campos->geometry();
    return QPoint(g.left() + g.width() / 2, g.top());
}

void TFDER::Localizar1Click() {
    const std::optional<QString> resposta = platform::dialogos().perguntar(
        QStringLiteral("Vandrel"), QStringLiteral("Digite a tabela desejada"), QString());
    if (!resposta) return;
    const QString procura = resposta->toUpper();
    // Every title contains the empty text, so an empty answer would stop at each box.
    if (procura.isEmpty()) return;
    for (const Caixa& c : caixas_) {
        // Matches any part of the title: "cli" becomes "CLI" and finds CLIENTES.
        if (!c.titulo->text().contains(procura)) continue;
        // The triggers list first, then the title: the whole box comes into view.
        c.triggers->setFocus();
        Rolagem->ensureWidgetVisible(c.triggers);
        c.titulo->setFocus();
        Rolagem->ensureWidgetVisible(c.titulo);
        // Saying yes goes on to the next match; after the last box the search just ends.
        if (!platform::dialogos().confirmar(QStringLiteral("Deseja continuar a pesquisa?"))) return;
    }
}

void DER1Click(QWidget* dono) {
    // On the stack, so the dialog must not be set to delete itself on closing; exec returns once
    // it is closed, also when FormActivate closes it.
    TFDER janela(dono);
    janela.setWindowState(Qt::WindowMaximized);
    janela.exec();
}
